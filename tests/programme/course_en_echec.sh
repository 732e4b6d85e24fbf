#!/bin/sh
# Une course (filmée ou de présentation) qui ne peut pas partir, le vrai programme sans affichage, sous un
# HOME jetable : elle le dit sur la console et sort en échec, sans rapport, au lieu de s'arrêter comme
# après une course complète.
#   course_en_echec.sh PROGRAMME DOSSIER MOTIF [OPTIONS DU ROBOT...]
set -eu
programme="$1"
dossier="$2"
motif="$3"
shift 3
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-echec-XXXXXX")
trap 'rm -rf "$maison"' EXIT
rm -rf "$dossier"
mkdir -p "$dossier"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" \
  "$programme" --autotest "$@" --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
[ "$code" -eq 1 ] || { echo "sortie $code, 1 attendu"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
ligne=$(grep -a -- "$motif" "$dossier/sortie.txt" || true)
[ -n "$ligne" ] || { echo "la course n'a pas imprimé « $motif »"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
echo "$ligne"
if grep -a -q -- ' : fin$' "$dossier/sortie.txt"; then echo "la course dit être allée au bout"; exit 1; fi
[ ! -f "$dossier/rapport.txt" ] || { echo "la course a écrit un rapport"; exit 1; }
