#!/bin/sh
# Une commande contre un serveur d'essai à elle seule, démarré dans DOSSIER_SERVEUR et arrêté après elle :
# ni son horloge avancée ni ses coupures ne touchent le serveur de la fixture, elle tourne à côté des autres.
#   serveur_prive.sh DEMARRER ARRETER SERVEUR DOSSIER_SERVEUR COMMANDE [ARGUMENTS...]
# La commande reçoit en plus « --serveur » et « --certificat-serveur » (le certificat que ce serveur a généré).
set -eu
demarrer="$1"
arreter="$2"
serveur="$3"
dossier="$4"
shift 4
"$demarrer" "$serveur" "$dossier"
trap '"$arreter" "$dossier"' EXIT
port=$(cat "$dossier/port")
"$@" --serveur "https://127.0.0.1:$port" --certificat-serveur "$dossier/reseau/serveur_essai.crt"
