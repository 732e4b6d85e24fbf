#!/bin/sh
# Le robot sans affichage se rejoue à l'identique : deux exécutions de la même course, chacune sous un
# HOME jetable, écrivent la même console (heures du rapport et durées murales mises à part).
#   robot_repete.sh PROGRAMME DOSSIER [OPTIONS DU ROBOT...]
set -eu
programme="$1"
dossier="$2"
shift 2
rm -rf "$dossier"
mkdir -p "$dossier"
for n in 1 2; do
  maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-repete-XXXXXX")
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" \
    "$programme" --autotest "$@" --captures "$dossier/$n" >"$dossier/sortie$n.txt" 2>&1 || code=$?
  rm -rf "$maison"
  [ "$code" -eq 0 ] || { echo "exécution $n : sortie $code"; tail -n 20 "$dossier/sortie$n.txt"; exit 1; }
  # Ce qui dépend de l'horloge murale : l'heure du rapport, la durée réelle, les millisecondes.
  sed -e 's/Kervo — [0-9T:-]*/Kervo — HEURE/' -e 's/Durée réelle : [0-9]* s/Durée réelle : N s/' \
      -e 's/[0-9][0-9]* ms/N ms/g' -e "s|$dossier/$n|DOSSIER|g" "$dossier/sortie$n.txt" >"$dossier/propre$n.txt"
done
if ! diff "$dossier/propre1.txt" "$dossier/propre2.txt" >"$dossier/ecarts.txt"; then
  echo "les deux exécutions diffèrent :"
  head -n 30 "$dossier/ecarts.txt"
  exit 1
fi
echo "deux exécutions identiques ($(wc -l <"$dossier/propre1.txt") lignes)"
