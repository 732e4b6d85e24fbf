#!/bin/sh
# Une course filmée, le vrai programme sans affichage (temps virtuel), sous un HOME jetable : elle va
# jusqu'au bout, sort sur 0, imprime la ligne attendue et n'écrit ni image ni rapport.
#   video_course.sh PROGRAMME DOSSIER OPTION MOTIF
set -eu
programme="$1"
dossier="$2"
option="$3"
motif="$4"
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-video-XXXXXX")
trap 'rm -rf "$maison"' EXIT
rm -rf "$dossier"
mkdir -p "$dossier"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" \
  "$programme" --autotest "$option" --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
ligne=$(grep -a -- "$motif" "$dossier/sortie.txt" || true)
[ "$code" -eq 0 ] || { echo "sortie $code"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
[ -n "$ligne" ] || { echo "la course n'a pas imprimé « $motif »"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
echo "$ligne"
[ ! -f "$dossier/rapport.txt" ] || { echo "la course filmée a écrit un rapport"; exit 1; }
if ls "$dossier"/*.png >/dev/null 2>&1; then echo "la course filmée a pris des images"; exit 1; fi
