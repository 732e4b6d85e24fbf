#!/usr/bin/env bash
# Échoue si le graphe des inclusions d'un arbre de sources a un cycle : entre dossiers (moteur/noyau →
# moteur/maths → moteur/noyau) ou entre en-têtes (a.h → b.h → a.h) ; et, quand l'ordre des couches est
# déclaré, si un dossier inclut une couche de même rang ou de rang plus haut.
# Arguments : la racine du dépôt, le dossier lu (moteur par défaut), puis des mots :
#  - « nom=d1,d2 » : les sous-dossiers d'un groupe forment une seule couche, qui peut s'inclure elle-même ;
#  - « rangs=a:b+c:d » : l'ordre des couches, de la plus basse à la plus haute (« + » : même rang) ; une
#    couche n'inclut que des rangs plus bas, et tout sous-dossier doit y avoir son rang ;
#  - « tolere=f1,f2 » : fichiers qui incluent encore contre l'ordre, tolérés en attendant leur remise en
#    ordre ; ces inclusions sortent du graphe. Un fichier toléré qui n'en a plus fait échouer : la liste
#    se vide à mesure.
set -euo pipefail
racine="${1:-$(dirname "$0")/..}"
dossier="${2:-moteur}"
groupes=""
rangs=""
toleres=""
for mot in "${@:3}"; do
  case "$mot" in
    rangs=*) rangs="${mot#rangs=}" ;;
    tolere=*) toleres="${mot#tolere=}" ;;
    *=*) groupes="$groupes $mot" ;;
    *) echo "argument inconnu : $mot" >&2; exit 2 ;;
  esac
done
cd "$racine"

# Une arête par inclusion « dossier/… » : « fichier inclus ».
aretes=$(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"'"$dossier"'/[^"]+"' "$dossier" --include='*.h' --include='*.cpp' |
  sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/ /; s/"$//' || true)

# Chaque arête entre couches, « couche_a couche_b fichier inclus » (les fichiers posés à la racine du
# dossier ne comptent pas), chaque sous-dossier d'un groupe lu sous le nom du groupe.
couches=$(echo "$aretes" | awk -v groupes="$groupes" '
  BEGIN {
    n = split(groupes, g, " ")
    for (i = 1; i <= n; ++i) {
      split(g[i], nv, "="); k = split(nv[2], membres, ",")
      for (j = 1; j <= k; ++j) couche[membres[j]] = nv[1]
    }
  }
  function nom(d) { return d in couche ? couche[d] : d }
  NF == 2 { split($1, a, "/"); split($2, b, "/"); if (a[3] != "" && b[3] != "") print nom(a[2]), nom(b[2]), $1, $2 }')

statut=0
# L'ordre déclaré : une inclusion vers une couche de même rang ou plus haute est refusée (et reste dans le
# graphe : le cycle qu'elle ferme est nommé aussi), sauf d'un fichier toléré (retirée alors du graphe).
if [ -n "$rangs" ]; then
  couches=$(echo "$couches" | awk -v rangs="$rangs" -v toleres="$toleres" '
    BEGIN {
      n = split(rangs, r, ":")
      for (i = 1; i <= n; ++i) { k = split(r[i], m, "+"); for (j = 1; j <= k; ++j) rang[m[j]] = i }
      k = split(toleres, t, ","); for (j = 1; j <= k; ++j) tolere[t[j]] = 1
    }
    NF == 0 { next }
    {
      for (i = 1; i <= 2; ++i) if (!($i in rang) && !($i in sans_rang)) {
        sans_rang[$i] = 1; print "couche sans rang déclaré : " $i > "/dev/stderr"; faute = 1
      }
      if ($1 == $2 || !($1 in rang) || !($2 in rang) || rang[$1] > rang[$2]) { print; next }
      if ($3 in tolere) { utile[$3] = 1; next }
      print "inclusion contre l\047ordre des couches : " $3 " → " $4 " (" $1 ", rang " rang[$1] " ; " $2 ", rang " rang[$2] ")" > "/dev/stderr"
      faute = 1
      print
    }
    END {
      for (f in tolere) if (!(f in utile)) {
        print "fichier toléré qui n\047inclut plus contre l\047ordre (à retirer de la liste) : " f > "/dev/stderr"; faute = 1
      }
      exit faute
    }') || statut=1
fi

# Cherche un cycle (tri topologique, puis remontée dans ce qui reste) ; l'affiche et rend 1.
cycle() {
  awk -v quoi="$1" '
    NF >= 2 && $1 != $2 { if (!((($1) SUBSEP ($2)) in vu)) { vu[$1, $2] = 1; n[$1]; n[$2]; succ[$1] = succ[$1] " " $2; ++deg[$2] } }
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

# En-têtes : seuls les .h peuvent être inclus.
echo "$aretes" | awk '$1 ~ /\.h$/' | cycle "en-têtes" || statut=1
# Dossiers.
echo "$couches" | cycle "dossiers" || statut=1
exit $statut
