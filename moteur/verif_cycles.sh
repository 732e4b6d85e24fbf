#!/usr/bin/env bash
# Échoue si le graphe des inclusions du moteur a un cycle : entre dossiers (moteur/noyau → moteur/maths
# → moteur/noyau) ou entre en-têtes (a.h → b.h → a.h). Argument : la racine du dépôt.
set -euo pipefail
racine="${1:-$(dirname "$0")/..}"
cd "$racine"

# Une arête par inclusion « moteur/… » : « fichier inclus ».
aretes=$(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"moteur/[^"]+"' moteur --include='*.h' --include='*.cpp' |
  sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/ /; s/"$//')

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
# Dossiers : moteur/a/… → moteur/b/… (les fichiers posés à la racine de moteur/ ne comptent pas).
echo "$aretes" | awk '{ split($1, a, "/"); split($2, b, "/"); if (a[3] != "" && b[3] != "") print a[2], b[2] }' |
  cycle "dossiers" || statut=1
exit $statut
