#!/bin/sh
# Un scénario en ligne du robot contre le serveur d'essai de la fixture ctest « serveur_essai » :
#   robot_en_ligne.sh ROBOT_SH PROGRAMME DOSSIER DOSSIER_SERVEUR [OPTIONS DU ROBOT...]
# L'adresse vient du port écrit par la fixture ; le certificat épinglé est celui qu'elle a généré (jamais
# copié dans les données du jeu).
set -eu
robot="$1"
programme="$2"
dossier="$3"
serveur="$4"
shift 4
port=$(cat "$serveur/port")
exec "$robot" "$programme" "$dossier" "" "$@" --serveur "https://127.0.0.1:$port" \
  --certificat-serveur "$serveur/reseau/serveur_essai.crt"
