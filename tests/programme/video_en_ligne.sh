#!/bin/sh
# Une course filmée en ligne contre le serveur d'essai de la fixture ctest « serveur_essai » :
#   video_en_ligne.sh VIDEO_SH DOSSIER_SERVEUR PROGRAMME DOSSIER OPTION MOTIF
# L'adresse vient du port écrit par la fixture ; le certificat épinglé est celui qu'elle a généré.
set -eu
video="$1"
serveur="$2"
shift 2
port=$(cat "$serveur/port")
exec "$video" "$@" --serveur "https://127.0.0.1:$port" --certificat-serveur "$serveur/reseau/serveur_essai.crt"
