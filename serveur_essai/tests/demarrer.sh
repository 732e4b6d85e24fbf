#!/usr/bin/env bash
# Démarre le serveur d'essai des ctests en ligne : demarrer.sh PROGRAMME DOSSIER [OPTIONS DU SERVEUR...]. Port choisi par le
# système, lu sur la ligne « prêt » et écrit dans DOSSIER/port ; base neuve à chaque démarrage.
set -euo pipefail
programme="$1"
dossier="$2"
shift 2
mkdir -p "$dossier"
# Un serveur resté d'une exécution interrompue est arrêté d'abord.
"$(dirname "${BASH_SOURCE[0]}")/arreter.sh" "$dossier"
"$programme" --generer-certificat "$dossier/reseau"
rm -f "$dossier/port" "$dossier/sortie" "$dossier/journal" "$dossier"/essai.sqlite*
# Détaché : ses sorties vont dans des fichiers, jamais dans celles de ctest.
# Tous les essais en ligne partagent ce serveur : bien plus de 60 comptes créés par minute quand ils tournent
# en parallèle.
setsid "$programme" --port 0 --creations-par-minute 100000 --base "$dossier/essai.sqlite" --certificat "$dossier/reseau/serveur_essai.crt" \
  --cle "$dossier/reseau/serveur_essai.cle" "$@" >"$dossier/sortie" 2>"$dossier/journal" </dev/null &
pid=$!
echo "$pid" >"$dossier/pid"
# Jusqu'à la ligne « prêt » ou la fin du serveur.
while :; do
  if ligne=$(grep -m1 -a '^\[kervo-serveur\] prêt : https://127\.0\.0\.1:[0-9]* ' "$dossier/sortie"); then
    port="${ligne#*https://127.0.0.1:}"
    port="${port%% *}"
    echo "$port" >"$dossier/port.tmp"
    mv "$dossier/port.tmp" "$dossier/port"
    echo "[kervo] serveur d'essai prêt sur le port $port"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "[kervo] le serveur d'essai s'est arrêté avant d'être prêt :"
    cat "$dossier/journal"
    exit 1
  fi
  sleep 0.05
done
