#!/bin/sh
# Deux exécutions du robot sans affichage, chacune sous un HOME jetable, laissent les mêmes fichiers à
# l'octet près : son rapport et ses captures, et les sauvegardes du dossier du jeu (son horloge virtuelle
# part d'une date fixe, l'heure du rapport comprise). Seule la ligne « Durée réelle », mesurée au mur, est
# mise à part du rapport. Le robot n'y laisse rien de ses propres essais (copies mises de côté).
#   robot_identiques.sh PROGRAMME DOSSIER [OPTIONS DU ROBOT...]
set -eu
programme="$1"
dossier="$2"
shift 2
rm -rf "$dossier"
mkdir -p "$dossier"
for n in 1 2; do
  maison="$dossier/maison$n"
  mkdir -p "$maison"
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" \
    "$programme" --autotest "$@" --captures "$dossier/captures$n" >"$dossier/sortie$n.txt" 2>&1 || code=$?
  [ "$code" -eq 0 ] || { echo "exécution $n : sortie $code"; tail -n 20 "$dossier/sortie$n.txt"; exit 1; }
done
for n in 1 2; do
  r="$dossier/captures$n/rapport.txt"
  [ -f "$r" ] || { echo "exécution $n : pas de rapport"; exit 1; }
  [ "$(grep -c '^Durée réelle : [0-9]* s$' "$r")" -eq 1 ] || { echo "exécution $n : durée réelle absente"; exit 1; }
  grep -v '^Durée réelle : [0-9]* s$' "$r" >"$dossier/rapport$n.txt"
  rm "$r"
done
cmp "$dossier/rapport1.txt" "$dossier/rapport2.txt" ||
  { echo "les deux rapports diffèrent :"; diff "$dossier/rapport1.txt" "$dossier/rapport2.txt" | head -n 30; exit 1; }
jeu1="$dossier/maison1/.local/share/Kervo"
[ -d "$jeu1" ] && [ -n "$(ls -A "$jeu1")" ] || { echo "aucune sauvegarde écrite"; exit 1; }
for paire in "captures1 captures2" "maison1 maison2"; do
  set -- $paire
  diff -r "$dossier/$1" "$dossier/$2" >"$dossier/ecarts.txt" 2>&1 ||
    { echo "les deux exécutions diffèrent ($1, $2) :"; head -n 30 "$dossier/ecarts.txt"; exit 1; }
done
restes=$(find "$dossier/maison1" -name '*.illisible-*' -o -name '*.original-*' -o -name 'migration_essai*')
[ -z "$restes" ] || { echo "le robot a laissé ses fichiers d'essai :"; echo "$restes"; exit 1; }
echo "deux exécutions, mêmes fichiers : $(cd "$dossier/maison1" && find . -type f | wc -l) fichier(s) du jeu, $(ls "$dossier/captures1" | wc -l) du robot"
