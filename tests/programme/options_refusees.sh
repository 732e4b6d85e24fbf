#!/bin/sh
# Le vrai programme sans affichage, sous un HOME jetable, sur une table de lignes de commande fautives :
# chacune sort avec le code attendu et un avertissement « [kervo] » qui nomme la faute ; une valeur
# refusée (code 2) arrête tout avant qu'un fichier soit touché.
#   options_refusees.sh PROGRAMME
set -u
programme="$1"
travail=$(mktemp -d "${TMPDIR:-/tmp}/kervo-options-XXXXXX")
trap 'rm -rf "$travail"' EXIT
echecs=0

# cas CODE MOTIF ARGUMENTS... : MOTIF est une expression de grep sur la ligne qui suit « [kervo] ».
cas() {
  attendu="$1"
  motif="$2"
  shift 2
  maison="$travail/maison"
  rm -rf "$maison"
  mkdir -p "$maison"
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" "$programme" "$@" \
    >"$travail/sortie" 2>&1 </dev/null || code=$?
  texte="$*"
  if [ "$code" -ne "$attendu" ]; then
    echo "ÉCHEC « $texte » : sortie $code au lieu de $attendu"; sed 's/^/    /' "$travail/sortie"; echecs=$((echecs + 1)); return
  fi
  if [ "$(grep -c "^\[kervo\] $motif" "$travail/sortie")" -ne 1 ]; then
    echo "ÉCHEC « $texte » : un avertissement « $motif » attendu"; sed 's/^/    /' "$travail/sortie"; echecs=$((echecs + 1)); return
  fi
  if [ "$attendu" -eq 2 ] && [ -n "$(ls -A "$maison")" ]; then
    echo "ÉCHEC « $texte » : des fichiers écrits malgré le refus"; ls -AR "$maison"; echecs=$((echecs + 1)); return
  fi
  echo "ok « $texte » : $code, $(grep "^\[kervo\] $motif" "$travail/sortie")"
}

for v in abc -1 31 99 1e3 0x10 12abc ' 3' 99999999999; do
  cas 2 "option refusée : « --moitie » : « $v » n.est pas une partie du robot$" --autotest --moitie "$v"
done
# Une valeur manquante, puis une valeur vide.
manque='option refusée : « \(.*\) » attend une valeur (.*), aucune donnée$'
cas 2 "$manque" --autotest --moitie
cas 2 "$manque" --autotest --moitie --seul-calme
cas 2 "$manque" --autotest --captures
cas 2 "$manque" --autotest --rendu
cas 2 "$manque" --serveur
cas 2 'option refusée : « --captures » attend une valeur (DOSSIER), reçu une valeur vide$' --autotest --captures ""
cas 2 'option refusée : « --moitie » attend une valeur (N), reçu une valeur vide$' --autotest --moitie ""
cas 2 'option refusée : « --rendu » : « 12x » n.est pas une taille LxH' --autotest --rendu 12x
cas 2 'option refusée : « --rendu » : « 0x0 » n.est pas une taille LxH' --simulation --rendu 0x0
cas 2 'option refusée : « --rendu » : « 1280×720 » n.est pas une taille LxH' --vue --rendu "1280×720"
# Sans affichage, les vues et la mesure n'écriraient aucune image : refusées.
cas 1 '--vue demande un affichage, et aucun n.est disponible : aucune image écrite$' --vue
cas 1 '--mesure demande un affichage, et aucun n.est disponible : aucune image écrite$' --mesure --captures "$travail/c"
[ ! -e "$travail/c" ] || { echo "ÉCHEC : --mesure sans affichage a créé son dossier"; echecs=$((echecs + 1)); }

# « --simulation » sans dossier où écrire (un fichier à la place du dossier du jeu) : en échec.
simulation_sans_dossier() {
  maison="$travail/maison_sim"
  rm -rf "$maison"
  mkdir -p "$maison/.local/share"
  : >"$maison/.local/share/Kervo"
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" "$programme" --simulation \
    >"$travail/sortie" 2>&1 </dev/null || code=$?
  if [ "$code" -eq 0 ]; then echo "ÉCHEC --simulation sans dossier : sortie 0"; tail -n 5 "$travail/sortie"; echecs=$((echecs + 1)); return; fi
  grep -q '^\[kervo\] simulation : rapport impossible à écrire' "$travail/sortie" ||
    { echo "ÉCHEC --simulation sans dossier : rapport non signalé"; tail -n 5 "$travail/sortie"; echecs=$((echecs + 1)); return; }
  echo "ok « --simulation » sans dossier : $code"
}
simulation_sans_dossier

[ "$echecs" -eq 0 ] || { echo "$echecs cas en échec"; exit 1; }
echo "toutes les lignes de commande fautives refusées"
