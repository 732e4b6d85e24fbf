#!/bin/sh
# Le vrai programme en « --mesure » (ou « --vue ») sur le pilote offscreen, sous un HOME jetable : sortie 0,
# les lignes attendues dans l'ordre, autant d'images dans le dossier des captures et rien d'autre.
# Le dossier des captures n'existe pas encore : le programme le crée (et ses parents).
# « vue_impossible » : le dossier ne peut pas être créé (un fichier à sa place) ; la sortie est non nulle.
set -eu
programme="$1"
mode="$2"
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-$mode-XXXXXX")
trap 'rm -rf "$maison"' EXIT
captures="$maison/captures/essai"
case "$mode" in
  mesure)
    # Le robot crée lui-même le dossier (et ses parents).
    set -- --mesure
    attendu='Mesure : départ = [0-9.]* images/s
Mesure : près = [0-9.]* images/s
Mesure : ensemble = [0-9.]* images/s
Mesure : ensemble sans brouillard = [0-9.]* images/s
Mesure : vue subjective = [0-9.]* images/s'
    images='01_mesure_départ.png
02_mesure_près.png
03_mesure_ensemble.png
04_mesure_ensemble_sans_brouillard.png
05_mesure_vue_subjective.png'
    filtre='^\[kervo\] Mesure : '
    ;;
  vue)
    set -- --vue
    attendu='vue 0 : [0-9.]* images/s
vue 1 : [0-9.]* images/s
vue 2 : [0-9.]* images/s
vue 3 : [0-9.]* images/s'
    images='vue_0.png
vue_1.png
vue_2.png
vue_3.png'
    filtre='^\[kervo\] vue [0-9] : '
    ;;
  vue_impossible)
    mkdir -p "$maison/captures"
    : >"$captures"
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HOME="$maison" \
      "$programme" --vue --captures "$captures/dedans" >"$maison/sortie" 2>&1 &&
      { echo "sortie nulle malgré des images impossibles à écrire"; cat "$maison/sortie"; exit 1; }
    grep -q "^\[kervo\] dossier des captures impossible à créer : $captures/dedans" "$maison/sortie" ||
      { echo "avertissement du dossier absent"; cat "$maison/sortie"; exit 1; }
    [ "$(grep -c '^\[kervo\] capture impossible à écrire : ' "$maison/sortie")" -eq 4 ] ||
      { echo "quatre captures impossibles attendues"; cat "$maison/sortie"; exit 1; }
    echo "vue_impossible : sortie non nulle, quatre captures signalées"
    exit 0
    ;;
  *) echo "mode inconnu : $mode"; exit 2 ;;
esac
# « ~ » en tête : le dossier personnel (ici le HOME jetable).
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HOME="$maison" \
  "$programme" "$@" --captures "~/captures/essai" >"$maison/sortie" 2>&1 ||
  { echo "sortie non nulle ($?)"; cat "$maison/sortie"; exit 1; }
lignes=$(grep "$filtre" "$maison/sortie" | sed 's/^\[kervo\] //')
echo "$lignes"
nombre=$(echo "$attendu" | wc -l)
[ "$(echo "$lignes" | wc -l)" -eq "$nombre" ] || { echo "$nombre lignes attendues"; cat "$maison/sortie"; exit 1; }
n=1
echo "$attendu" | while IFS= read -r motif; do
  echo "$lignes" | sed -n "${n}p" | grep -qx "$motif" || { echo "ligne $n : « $motif » attendu"; exit 1; }
  n=$((n + 1))
done
trouve=$(ls "$captures")
[ "$trouve" = "$(echo "$images" | sort)" ] || { echo "images :"; echo "$trouve"; exit 1; }
for f in $images; do
  [ "$(head -c 8 "$captures/$f" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "$f n'est pas un PNG"; exit 1; }
done
echo "$mode : $nombre lignes, $nombre images"
