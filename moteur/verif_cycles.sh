#!/usr/bin/env bash
# Échoue si le graphe des inclusions d'un arbre de sources a un cycle : entre dossiers (moteur/noyau →
# moteur/maths → moteur/noyau) ou entre en-têtes (a.h → b.h → a.h).
# Arguments : la racine du dépôt, le dossier lu (moteur par défaut), puis des groupes « nom=d1,d2 » :
# les sous-dossiers d'un groupe forment une seule couche, qui peut s'inclure elle-même.
set -euo pipefail
racine="${1:-$(dirname "$0")/..}"
dossier="${2:-moteur}"
groupes="${*:3}"
cd "$racine"

# Une arête par inclusion « dossier/… » : « fichier inclus ».
aretes=$(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"'"$dossier"'/[^"]+"' "$dossier" --include='*.h' --include='*.cpp' |
  sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/ /; s/"$//' || true)

# Cherche un cycle (tri topologique, puis remontée dans ce qui reste) ; l'affiche et rend 1.
cycle() {
  awk -v quoi="$1" '
    $1 != $2 { if (!((($1) SUBSEP ($2)) in vu)) { vu[$1, $2] = 1; n[$1]; n[$2]; succ[$1] = succ[$1] " " $2; ++deg[$2] } }
    END {
      for (x in n) if (!deg[x]) pile[++h] = x
      while (h > 0) {
        x = pile[h--]; fait[x] = 1
        k = split(succ[x], s, " ")
        for (i = 1; i <= k; ++i) if (--deg[s[i]] == 0) pile[++h] = s[i]
      }
      for (x in n) if (!fait[x]) { depart = x; break }
      if (depart == "") exit 0
      # Chaque noeud restant a un prédécesseur restant : on remonte jusqu à revoir un noeud ;
      # pred[ordre[i]] = ordre[i + 1], donc le cycle se lit x → ordre[m] → … → x.
      for (a in vu) { split(a, p, SUBSEP); if (!fait[p[1]] && !fait[p[2]]) pred[p[2]] = p[1] }
      x = depart
      while (!(x in chemin)) { chemin[x] = ++m; ordre[m] = x; x = pred[x] }
      texte = x
      for (i = chemin[x] + 1; i <= m; ++i) texte = ordre[i] " → " texte
      print "cycle d\047inclusions (" quoi ") : " x " → " texte > "/dev/stderr"
      exit 1
    }'
}

statut=0
# En-têtes : seuls les .h peuvent être inclus.
echo "$aretes" | awk '$1 ~ /\.h$/' | cycle "en-têtes" || statut=1
# Dossiers : moteur/a/… → moteur/b/… (les fichiers posés à la racine du dossier ne comptent pas), chaque
# sous-dossier d'un groupe lu sous le nom du groupe.
echo "$aretes" | awk -v groupes="$groupes" '
  BEGIN {
    n = split(groupes, g, " ")
    for (i = 1; i <= n; ++i) {
      split(g[i], nv, "="); k = split(nv[2], membres, ",")
      for (j = 1; j <= k; ++j) couche[membres[j]] = nv[1]
    }
  }
  function nom(d) { return d in couche ? couche[d] : d }
  { split($1, a, "/"); split($2, b, "/"); if (a[3] != "" && b[3] != "") print nom(a[2]), nom(b[2]) }' |
  cycle "dossiers" || statut=1
exit $statut
