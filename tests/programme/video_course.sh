#!/bin/sh
# Une course filmée, le vrai programme sous un HOME jetable : elle va jusqu'au bout, sort sur 0, imprime la
# ligne attendue et n'écrit ni rapport ni image à elle.
#   video_course.sh PROGRAMME DOSSIER OPTION MOTIF [AUTRES OPTIONS DU ROBOT...]
# Sans KERVO_ROBOT_PILOTE : sans affichage (temps virtuel), aucune image. Avec lui (p. ex. « offscreen »),
# la course a un affichage sur ce pilote vidéo : seule l'image de l'ouverture, prise sur la base arrière
# avant que la course ne commence, est écrite.
set -eu
programme="$1"
dossier="$2"
option="$3"
motif="$4"
shift 4
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-video-XXXXXX")
trap 'rm -rf "$maison"' EXIT
rm -rf "$dossier"
mkdir -p "$dossier"
code=0
if [ -n "${KERVO_ROBOT_PILOTE:-}" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$KERVO_ROBOT_PILOTE" SDL_AUDIODRIVER=dummy HOME="$maison" \
    "$programme" --autotest "$option" "$@" --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
else
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" \
    "$programme" --autotest "$option" "$@" --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
fi
ligne=$(grep -a -- "$motif" "$dossier/sortie.txt" || true)
[ "$code" -eq 0 ] || { echo "sortie $code"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
[ -n "$ligne" ] || { echo "la course n'a pas imprimé « $motif »"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
echo "$ligne"
[ ! -f "$dossier/rapport.txt" ] || { echo "la course filmée a écrit un rapport"; exit 1; }
images=$(cd "$dossier" && ls -- *.png 2>/dev/null || true)
if [ -n "${KERVO_ROBOT_PILOTE:-}" ]; then
  [ "$images" = "01_t3_base_arriere_depart.png" ] || { echo "images écrites : $images"; exit 1; }
else
  [ -z "$images" ] || { echo "la course filmée a pris des images : $images"; exit 1; }
fi
