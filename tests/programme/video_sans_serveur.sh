#!/bin/sh
# Les courses filmées en ligne contre un serveur qui n'est pas un serveur d'essai (« essai » faux) : elles
# ne peuvent pas commencer, le disent et sortent en échec, sans rapport ni image, au lieu de finir comme une
# course jouée jusqu'au bout.
#   video_sans_serveur.sh DEMARRER ARRETER SERVEUR PROGRAMME DOSSIER
set -eu
demarrer="$1"
arreter="$2"
serveur="$3"
programme="$4"
dossier="$5"
rm -rf "$dossier"
mkdir -p "$dossier"
"$demarrer" "$serveur" "$dossier/serveur" --sans-essai
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-video-XXXXXX")
trap '"$arreter" "$dossier/serveur"; rm -rf "$maison"' EXIT
port=$(cat "$dossier/serveur/port")
for option in --seul-video-lot2 --seul-video-lot3; do
  nom=${option#--seul-video-}
  sortie="$dossier/sortie_$nom.txt"
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" "$programme" --autotest "$option" \
    --serveur "https://127.0.0.1:$port" --certificat-serveur "$dossier/serveur/reseau/serveur_essai.crt" \
    --captures "$dossier/$nom" >"$sortie" 2>&1 || code=$?
  ligne=$(grep -a "course filmée sans rien de joué : serveur d'essai injoignable" "$sortie" || true)
  [ "$code" -eq 1 ] || { echo "$option : sortie $code"; tail -n 30 "$sortie"; exit 1; }
  [ -n "$ligne" ] || { echo "$option : la raison n'est pas écrite"; tail -n 30 "$sortie"; exit 1; }
  echo "$option : $ligne"
  [ ! -f "$dossier/$nom/rapport.txt" ] || { echo "$option : un rapport écrit"; exit 1; }
  if grep -a -q "AUTOTEST vidéo .* : début" "$sortie"; then echo "$option : la course a commencé"; exit 1; fi
done
