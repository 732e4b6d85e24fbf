#!/bin/sh
# Le vrai programme avec une option mal tapée (« --partie_rapide ») à côté de « --simulation », sous un
# HOME jetable : un seul avertissement qui la nomme et donne la liste des options lues, puis le jeu tourne.
set -eu
programme="$1"
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-option-XXXXXX")
trap 'rm -rf "$maison"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" "$programme" --simulation --partie_rapide \
  >"$maison/sortie" 2>"$maison/erreurs" || { echo "sortie non nulle ($?)"; cat "$maison/sortie" "$maison/erreurs"; exit 1; }
lignes=$(grep -c 'option' "$maison/erreurs" || true)
[ "$lignes" -eq 1 ] || { echo "un avertissement attendu, $lignes trouvés"; cat "$maison/erreurs"; exit 1; }
grep -q '^\[kervo\] option inconnue ignorée : « --partie_rapide » ; options lues : .*--partie-rapide' "$maison/erreurs" ||
  { echo "avertissement absent ou incomplet"; cat "$maison/erreurs"; exit 1; }
for o in --vue --mesure --captures --rendu --simulation --autotest; do
  grep -q -- "$o" "$maison/erreurs" || { echo "$o absent de la liste"; exit 1; }
done
[ -f "$maison/.local/share/Kervo/simulation.txt" ] || { echo "la simulation n'a pas tourné"; exit 1; }
sed 's/^/  /' "$maison/erreurs"
