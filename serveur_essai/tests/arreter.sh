#!/usr/bin/env bash
# Arrête le serveur d'essai démarré par demarrer.sh (SIGTERM : fin propre, base close) : arreter.sh DOSSIER.
set -uo pipefail
dossier="$1"
[[ -f "$dossier/pid" ]] || exit 0
pid="$(cat "$dossier/pid")"
# Seulement s'il s'agit bien de notre serveur (un pid peut resservir).
if [[ -r "/proc/$pid/cmdline" ]] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q "serveur_essai.*--base $dossier/essai.sqlite"; then
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
fi
rm -f "$dossier/pid" "$dossier/port"
