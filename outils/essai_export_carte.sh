#!/bin/bash
# Essai de l'exécutable outil_export_carte dans un dossier utilisateur jetable.
set -u
outil="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
export HOME="$d/home"
mkdir -p "$HOME" "$d/sortie"
echec() { echo "ÉCHEC : $*"; exit 1; }

sortie=$("$outil" --sortie "$d/sortie/carte.json") || echec "code de sortie non nul"
sortie=${sortie##*$'\n'}  # le résumé est la dernière ligne
[[ "$sortie" =~ ^"carte exportée : $d/sortie/carte.json ("[0-9]+" bois, "[0-9]+" maisons)"$ ]] || echec "résumé : $sortie"
"$outil" --sortie "$d/sortie/carte2.json" >/dev/null || echec "second export"
cmp -s "$d/sortie/carte.json" "$d/sortie/carte2.json" || echec "deux exports différents"
head -c 8 "$d/sortie/carte.json" | grep -q '^{"pas":' || echec "début du fichier"

# Sans chemin après « --sortie » : le fichier par défaut de l'utilisateur.
"$outil" --sortie >/dev/null || echec "export par défaut"
cmp -s "$HOME/.local/share/Kervo/carte.json" "$d/sortie/carte.json" || echec "fichier par défaut"

# Un chemin impossible : message et code d'échec.
if "$outil" --sortie "$d/absent/carte.json" >/dev/null 2>"$d/err"; then echec "succès annoncé sur un chemin impossible"; fi
grep -q "$d/absent/carte.json" "$d/err" || echec "chemin impossible non signalé"
echo "outil_export_carte : ok"
