#!/bin/sh
# Le rejoueur dit ce qui ne va pas : une bataille laissée par une course du robot se rejoue, la même à
# une autre version est refusée, et une empreinte de composant changée dans le fichier est un écart dont
# il nomme le pas et le composant.
#   rejeu_ecart.sh ROBOT_SH PROGRAMME REJOUEUR DOSSIER [OPTIONS DU ROBOT...]
set -eu
robot_sh="$1"
programme="$2"
rejoueur="$3"
dossier="$4"
shift 4
rm -rf "$dossier"
mkdir -p "$dossier"
KERVO_JOURNAL_BATAILLES="$dossier/batailles" "$robot_sh" "$programme" "$dossier/robot" "" "$@" >/dev/null
b="$dossier/batailles/bataille_1.json"
[ -f "$b" ] || { echo "aucune bataille laissée par le robot"; exit 1; }
"$rejoueur" "$b" || { echo "la bataille ne se rejoue pas telle quelle"; exit 1; }
# Une autre version.
sed 's/"version":[0-9]*/"version":1/' "$b" >"$dossier/version.json"
if "$rejoueur" "$dossier/version.json" 2>"$dossier/version.txt"; then echo "version 1 acceptée"; exit 1; fi
grep -q "version 1" "$dossier/version.txt" || { echo "refus sans la version :"; cat "$dossier/version.txt"; exit 1; }
# La première empreinte de l'artillerie (6e composant) changée : l'écart est dit au premier pas relevé.
sed -E 's/"empreintes_composants":\[\[([0-9]+),([0-9]+),([0-9]+),([0-9]+),([0-9]+),[0-9]+,/"empreintes_composants":[[\1,\2,\3,\4,\5,7,/' \
  "$b" >"$dossier/ecart.json"
cmp -s "$b" "$dossier/ecart.json" && { echo "empreinte non changée"; exit 1; }
if "$rejoueur" "$dossier/ecart.json" 2>"$dossier/ecart.txt"; then echo "écart non vu"; exit 1; fi
grep -q "dès le pas 30, premier composant qui diffère : artillerie" "$dossier/ecart.txt" ||
  { echo "écart mal dit :"; cat "$dossier/ecart.txt"; exit 1; }
# Un fichier tronqué.
head -c 200 "$b" >"$dossier/tronque.json"
if "$rejoueur" "$dossier/tronque.json" 2>"$dossier/tronque.txt"; then echo "fichier tronqué accepté"; exit 1; fi
grep -q "^\[kervo\] rejeu : " "$dossier/tronque.txt" || { echo "refus muet"; exit 1; }
echo "rejeu, version refusée, écart d'un composant et fichier tronqué dits"
