#!/bin/sh
# La vérification des couches du jeu sur un petit arbre jetable : elle refuse un cycle entre dossiers
# et un cycle entre en-têtes, et laisse passer les inclusions croisées d'un groupe déclaré ; selon l'ordre
# des rangs déclaré, elle refuse qu'une couche inclue plus haut qu'elle ou à son rang, et un dossier sans
# rang ; un fichier toléré passe tant qu'il inclut contre l'ordre, et pas au-delà.
# Arguments : le vérificateur, puis les groupes et les rangs donnés à la vraie vérification.
set -eu
verif="$1"
shift
arbre=$(mktemp -d "${TMPDIR:-/tmp}/kervo-cycles-XXXXXX")
trap 'rm -rf "$arbre"' EXIT
mkdir -p "$arbre/scripts/champ" "$arbre/scripts/combat" "$arbre/scripts/logistique" "$arbre/scripts/commun" \
  "$arbre/scripts/enligne" "$arbre/scripts/ecran_base" "$arbre/scripts/interface"
ecrire() { f="$arbre/scripts/$1"; shift; : >"$f"; for i in "$@"; do echo "#include \"scripts/$i\"" >>"$f"; done; }

# Les trois dossiers de la bataille s'incluent entre eux ; le champ est dessous.
ecrire champ/sol.h
ecrire combat/unite.h champ/sol.h
ecrire combat/unite.cpp combat/unite.h logistique/convoi.h
ecrire logistique/convoi.h
ecrire logistique/convoi.cpp logistique/convoi.h combat/unite.h
# Les services lisent la bataille ; l'écran de la base lit les services.
ecrire enligne/reseau.h
ecrire enligne/reseau.cpp enligne/reseau.h combat/unite.h
ecrire ecran_base/ecran.h
ecrire ecran_base/ecran.cpp ecran_base/ecran.h enligne/reseau.h combat/unite.h
ecrire interface/hud.cpp combat/unite.h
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

# Refusé par les rangs : le texte attendu, puis les mots de plus donnés au vérificateur.
refuse() {
  attendu="$1"; shift
  if sortie=$("$verif" "$arbre" scripts "$@" 2>&1); then echo "non refusé ($attendu)"; exit 1; fi
  echo "$sortie" | grep -qF "$attendu" || { echo "message inattendu : $sortie"; exit 1; }
  echo "refusé comme attendu : $sortie"
}
rm "$arbre/scripts/commun/a.h" "$arbre/scripts/commun/b.h"
sortie=$("$verif" "$arbre" scripts "$@" 2>&1) || { echo "arbre sain refusé : $sortie"; exit 1; }

# La bataille qui inclut un service en ligne : un rang plus haut.
ecrire combat/unite.cpp combat/unite.h enligne/reseau.h
refuse "inclusion contre l'ordre des couches : scripts/combat/unite.cpp → scripts/enligne/reseau.h" "$@"
# Toléré nommément, il passe ; un fichier toléré remis en ordre fait échouer tant qu'il reste dans la liste.
sortie=$("$verif" "$arbre" scripts "$@" tolere=scripts/combat/unite.cpp 2>&1) || { echo "fichier toléré refusé : $sortie"; exit 1; }
ecrire combat/unite.cpp combat/unite.h
refuse "fichier toléré qui n'inclut plus contre l'ordre (à retirer de la liste) : scripts/combat/unite.cpp" "$@" \
  tolere=scripts/combat/unite.cpp

# L'interface de la bataille et l'écran de la base, du même rang, ne s'incluent pas.
ecrire interface/hud.cpp combat/unite.h ecran_base/ecran.h
refuse "inclusion contre l'ordre des couches : scripts/interface/hud.cpp → scripts/ecran_base/ecran.h" "$@"
ecrire interface/hud.cpp combat/unite.h

# Un dossier que l'ordre ne place pas.
mkdir -p "$arbre/scripts/nouveau"
ecrire nouveau/x.cpp commun/b.h
refuse "couche sans rang déclaré : nouveau" "$@"
