#!/usr/bin/env bash
# Construit les cibles libFuzzer (clang) dans build-fuzz/ et les lance pour un nombre borné
# d'exécutions depuis leur petit corpus de départ (fuzz/corpus/<cible>) : un plantage fait échouer.
# KERVO_FUZZ_ESSAIS règle le nombre d'exécutions par cible (20 000 par défaut ; pour la cible aux
# grandes collections, KERVO_FUZZ_ESSAIS_GRANDES, 300, en KERVO_FUZZ_DUREE_GRANDES secondes au plus). Le journal d'une
# cible qui échoue est gardé dans build-fuzz/plantages/ avec ses entrées fautives.
# Puis, sur la bibliothèque du jeu que clang vient de construire, la même bataille rapide jouée par
# le programme d'empreintes construit avec GCC (build/) et avec clang : les empreintes doivent être
# les mêmes, image pour image. Finit sur « [kervo] fuzz : bilan RÉUSSIS ÉCHOUÉS (exécutions et
# couverture de chaque cible ; empreintes) ».
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-fuzz"
essais="${KERVO_FUZZ_ESSAIS:-20000}"
# La cible aux grandes collections fabrique des sauvegardes de plusieurs Mo à chaque exécution : moins
# d'exécutions, et une durée bornée.
essais_grandes="${KERVO_FUZZ_ESSAIS_GRANDES:-300}"
duree_grandes="${KERVO_FUZZ_DUREE_GRANDES:-240}"
cibles=(json sauvegarde grandes_collections)
if [[ ! -f "$construction/build.ninja" ]]; then
  cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DKERVO_FUZZ=ON >/dev/null
fi
cmake --build "$construction" -j"${KERVO_TACHES:-$(nproc)}" --target "${cibles[@]/#/fuzz_}" empreintes_bataille

# Le fuzz n'écrit que dans un dossier jetable (HOME compris) ; le corpus de départ reste intact.
travail="$(mktemp -d "${TMPDIR:-/tmp}/kervo-fuzz-XXXXXX")"
trap 'rm -rf "$travail"' EXIT
statut=0
reussies=0
echouees=0
details=()
for cible in "${cibles[@]}"; do
  mkdir -p "$travail/$cible"
  cp "$racine/fuzz/corpus/$cible/"* "$travail/$cible/"
  options=(-runs="$essais" -max_len=65536)
  [[ "$cible" == grandes_collections ]] && options=(-runs="$essais_grandes" -max_len=256 -max_total_time="$duree_grandes")
  echo "[kervo] fuzz : $cible, ${options[0]#-runs=} exécutions"
  journal="$travail/$cible.log"
  if (cd "$travail" && HOME="$travail" TMPDIR="$travail" "$construction/fuzz/fuzz_$cible" "${options[@]}" \
        -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 "$travail/$cible" >"$journal" 2>&1); then
    reussies=$((reussies + 1))
  else
    echo "[kervo] fuzz : $cible a trouvé un plantage"
    tail -n 60 "$journal"
    mkdir -p "$construction/plantages"
    cp "$journal" "$construction/plantages/$cible.log"
    cp "$travail"/crash-* "$travail"/timeout-* "$travail"/oom-* "$construction/plantages/" 2>/dev/null || true
    echo "[kervo] fuzz : journal gardé dans $construction/plantages/$cible.log"
    echouees=$((echouees + 1))
    statut=1
  fi
  faites=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$journal" | grep -o '[0-9]*$' | tail -n 1 || true)
  couverture=$(grep -o 'cov: [0-9]*' "$journal" | grep -o '[0-9]*$' | tail -n 1 || true)
  details+=("$cible : ${faites:-?} exécutions, couverture ${couverture:-?}")
done

# La même graine, la même bataille avec les deux compilateurs.
"$racine/installer/configurer.sh" "$racine/build"
cmake --build "$racine/build" -j"${KERVO_TACHES:-$(nproc)}" --target empreintes_bataille
mkdir -p "$travail/empreintes"
echo "[kervo] empreintes : la même bataille sous GCC et clang"
empreintes=1
for compilateur in gcc clang; do
  dossier="$racine/build"
  [[ "$compilateur" == clang ]] && dossier="$construction"
  # Les fuites sont l'affaire de la moitié sous assainisseurs ; ici, seulement les empreintes.
  if ! (cd "$travail" && HOME="$travail/empreintes" ASAN_OPTIONS=detect_leaks=0 \
          "$dossier/tests/empreintes_bataille" >"$travail/empreintes_$compilateur.txt" 2>"$travail/empreintes_$compilateur.log"); then
    echo "[kervo] empreintes : la bataille sous $compilateur a échoué"
    tail -n 40 "$travail/empreintes_$compilateur.log"
    empreintes=0
  fi
done
if ! diff "$travail/empreintes_gcc.txt" "$travail/empreintes_clang.txt"; then
  echo "[kervo] empreintes : GCC et clang ne jouent pas la même bataille"
  empreintes=0
fi
if ((empreintes)); then
  echo "[kervo] empreintes : $(wc -l <"$travail/empreintes_gcc.txt") empreintes identiques"
  reussies=$((reussies + 1))
  details+=("empreintes GCC et clang identiques")
else
  statut=1
  echouees=$((echouees + 1))
  details+=("empreintes GCC et clang différentes")
fi
detail=$(printf '%s ; ' "${details[@]}")
echo "[kervo] fuzz : bilan $reussies $echouees (${detail% ; })"
exit "$statut"
