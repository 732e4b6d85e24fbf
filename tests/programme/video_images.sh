#!/bin/sh
# Une course de présentation avec un affichage sur le pilote vidéo KERVO_ROBOT_PILOTE (p. ex.
# « offscreen »), sous un HOME jetable : elle va jusqu'au bout, sort sur 0, imprime la ligne attendue,
# n'écrit pas de rapport, et ses images sont exactement celles attendues, dans l'ordre.
#   video_images.sh PROGRAMME DOSSIER "" MOTIF IMAGES [OPTIONS DU ROBOT...]
# Le troisième argument, vide, tient la place de celui de robot.sh : robot_en_ligne.sh la lance de même
# contre le serveur d'essai. IMAGES : les noms des images (sans leur numéro), séparés par des virgules.
set -eu
programme="$1"
dossier="$2"
[ -z "$3" ] || { echo "troisième argument non vide : « $3 »"; exit 1; }
motif="$4"
images="$5"
shift 5
[ -n "${KERVO_ROBOT_PILOTE:-}" ] || { echo "KERVO_ROBOT_PILOTE manque : une course de présentation se dessine"; exit 1; }
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-presentation-XXXXXX")
trap 'rm -rf "$maison"' EXIT
rm -rf "$dossier"
mkdir -p "$dossier"
code=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$KERVO_ROBOT_PILOTE" SDL_AUDIODRIVER=dummy HOME="$maison" \
  "$programme" --autotest "$@" --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
ligne=$(grep -a -- "$motif" "$dossier/sortie.txt" || true)
[ "$code" -eq 0 ] || { echo "sortie $code"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
[ -n "$ligne" ] || { echo "la course n'a pas imprimé « $motif »"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
echo "$ligne"
[ ! -f "$dossier/rapport.txt" ] || { echo "la course de présentation a écrit un rapport"; exit 1; }
# Les images dans l'ordre de leur numéro, sans lui.
vu=$(cd "$dossier" && ls -- *.png 2>/dev/null | sort -n | sed 's/^[0-9]*_//; s/\.png$//' | paste -sd, -)
[ "$vu" = "$images" ] || { echo "images : $vu"; echo "attendues : $images"; exit 1; }
for f in "$dossier"/*.png; do
  [ "$(head -c 8 "$f" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "pas une image PNG : $f"; exit 1; }
done
echo "images : $vu"
