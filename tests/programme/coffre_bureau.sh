#!/bin/sh
# Lance des essais dans une session D-Bus à eux, avec un Service des secrets réel (gnome-keyring
# déverrouillé dans un HOME jetable) : coffre_bureau.sh PROGRAMME [ARGUMENTS…]
set -eu
if [ -z "${KERVO_COFFRE_SESSION:-}" ]; then
  export KERVO_COFFRE_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
HOME=$(mktemp -d "${TMPDIR:-/tmp}/kervo-coffre-XXXXXX")
export HOME
trap 'rm -rf "$HOME"' EXIT
mkdir -p "$HOME/.local/share/keyrings"
printf essai | gnome-keyring-daemon --unlock --components=secrets >/dev/null
"$@"
