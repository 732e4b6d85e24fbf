#!/bin/sh
# Lance des essais dans une session D-Bus à eux, avec un Service des secrets réel (gnome-keyring
# déverrouillé dans un HOME jetable) : coffre_bureau.sh PROGRAMME [ARGUMENTS…]
# Le HOME jetable est posé avant le bus : un démon que le bus lancerait de lui-même ne verrait jamais le
# dossier de l'utilisateur ; et les essais attendent que le démon déverrouillé tienne le nom du service.
set -eu
if [ -z "${KERVO_COFFRE_SESSION:-}" ]; then
  export KERVO_COFFRE_SESSION=1
  HOME=$(mktemp -d "${TMPDIR:-/tmp}/kervo-coffre-XXXXXX")
  export HOME
  trap 'rm -rf "$HOME"' EXIT
  mkdir -p "$HOME/.local/share/keyrings"
  unset XDG_RUNTIME_DIR
  code=0
  dbus-run-session -- "$0" "$@" || code=$?
  exit "$code"
fi
printf essai | gnome-keyring-daemon --unlock --components=secrets >/dev/null
pris=0
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
    pris=1
    break
  fi
  sleep 0.1
done
[ "$pris" -eq 1 ] || { echo "[kervo] coffre_bureau : le Service des secrets ne s'est pas annoncé sur le bus"; exit 1; }
"$@"
