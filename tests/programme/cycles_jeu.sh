#!/bin/sh
# La vérification des couches du jeu sur un petit arbre jetable : elle refuse un cycle entre dossiers
# et un cycle entre en-têtes, et laisse passer les inclusions croisées d'un groupe déclaré.
# Arguments : le vérificateur, puis les groupes donnés à la vraie vérification.
set -eu
verif="$1"
shift
arbre=$(mktemp -d "${TMPDIR:-/tmp}/kervo-cycles-XXXXXX")
trap 'rm -rf "$arbre"' EXIT
mkdir -p "$arbre/scripts/champ" "$arbre/scripts/combat" "$arbre/scripts/logistique" "$arbre/scripts/commun"
ecrire() { f="$arbre/scripts/$1"; shift; : >"$f"; for i in "$@"; do echo "#include \"scripts/$i\"" >>"$f"; done; }

# Les trois dossiers de la bataille s'incluent entre eux ; le champ est dessous.
ecrire champ/sol.h
ecrire combat/unite.h champ/sol.h
ecrire combat/unite.cpp combat/unite.h logistique/convoi.h
ecrire logistique/convoi.h
ecrire logistique/convoi.cpp logistique/convoi.h combat/unite.h
sortie=$("$verif" "$arbre" scripts "$@" 2>&1) || { echo "arbre sain refusé : $sortie"; exit 1; }

# Le champ qui inclut une unité referme un cycle entre dossiers.
ecrire champ/sol.cpp champ/sol.h combat/unite.h
if sortie=$("$verif" "$arbre" scripts "$@" 2>&1); then echo "cycle champ → bataille non vu"; exit 1; fi
echo "$sortie" | grep -q "cycle d'inclusions (dossiers) : .*champ" || { echo "message inattendu : $sortie"; exit 1; }
echo "refusé comme attendu : $sortie"
rm "$arbre/scripts/champ/sol.cpp"

# Deux en-têtes d'un même dossier qui s'incluent l'un l'autre.
ecrire commun/a.h commun/b.h
ecrire commun/b.h commun/a.h
if sortie=$("$verif" "$arbre" scripts "$@" 2>&1); then echo "cycle a.h → b.h non vu"; exit 1; fi
echo "$sortie" | grep -q "cycle d'inclusions (en-têtes) : .*commun/a.h" || { echo "message inattendu : $sortie"; exit 1; }
echo "refusé comme attendu : $sortie"
