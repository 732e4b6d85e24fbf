#!/bin/sh
# La course filmée des sections, le vrai programme sans affichage (temps virtuel), sous un HOME jetable :
# elle va jusqu'au bout, sort sur 0 et imprime son nombre de bonds.
#   video_sections.sh PROGRAMME DOSSIER
set -eu
programme="$1"
dossier="$2"
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-video-XXXXXX")
trap 'rm -rf "$maison"' EXIT
rm -rf "$dossier"
mkdir -p "$dossier"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" \
  "$programme" --autotest --seul-video-sections --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
ligne=$(grep -a 'AUTOTEST vidéo sections : [0-9]* bonds' "$dossier/sortie.txt" || true)
[ "$code" -eq 0 ] || { echo "sortie $code"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
[ -n "$ligne" ] || { echo "pas de nombre de bonds imprimé"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
echo "$ligne"
# Une course filmée ne prend aucune image et n'écrit aucun rapport.
[ ! -f "$dossier/rapport.txt" ] || { echo "la course filmée a écrit un rapport"; exit 1; }
