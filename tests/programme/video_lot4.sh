#!/bin/sh
# La course filmée des systèmes sans équipage, le vrai programme sans affichage (temps virtuel), sous un
# HOME jetable : elle va jusqu'au bout, sort sur 0 et imprime ses mines posées et les frappes de
# l'Aiguille (au moins une de chaque : le Semeur a posé son champ, l'Aiguille a frappé le char).
#   video_lot4.sh PROGRAMME DOSSIER
set -eu
programme="$1"
dossier="$2"
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-video-XXXXXX")
trap 'rm -rf "$maison"' EXIT
rm -rf "$dossier"
mkdir -p "$dossier"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" \
  "$programme" --autotest --seul-video-lot4 --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
ligne=$(grep -a 'AUTOTEST vidéo lot 4 : [0-9]* mines posées, [0-9]* frappe(s) de l.Aiguille' "$dossier/sortie.txt" || true)
[ "$code" -eq 0 ] || { echo "sortie $code"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
[ -n "$ligne" ] || { echo "la course ne dit pas son bout"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
echo "$ligne"
mines=$(echo "$ligne" | sed 's/.*: \([0-9]*\) mines.*/\1/')
frappes=$(echo "$ligne" | sed 's/.*posées, \([0-9]*\) frappe.*/\1/')
[ "$mines" -ge 1 ] || { echo "aucune mine posée"; exit 1; }
[ "$frappes" -ge 1 ] || { echo "l'Aiguille n'a pas frappé"; exit 1; }
# Une course filmée ne prend aucune image et n'écrit aucun rapport.
[ ! -f "$dossier/rapport.txt" ] || { echo "la course filmée a écrit un rapport"; exit 1; }
