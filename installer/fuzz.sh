#!/usr/bin/env bash
# Construit les cibles libFuzzer (clang) dans build-fuzz/ et les lance pour un nombre borné
# d'exécutions depuis leur petit corpus de départ (fuzz/corpus/<cible>) : un plantage fait échouer.
# KERVO_FUZZ_ESSAIS règle le nombre d'exécutions par cible (20 000 par défaut).
# Puis, sur la bibliothèque du jeu que clang vient de construire, la même bataille rapide jouée par
# le programme d'empreintes construit avec GCC (build/) et avec clang : les empreintes doivent être
# les mêmes, image pour image.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-fuzz"
essais="${KERVO_FUZZ_ESSAIS:-20000}"
if [[ ! -f "$construction/build.ninja" ]]; then
  cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKERVO_FUZZ=ON >/dev/null
fi
cmake --build "$construction" -j"${KERVO_TACHES:-$(nproc)}" --target fuzz_json fuzz_sauvegarde empreintes_bataille

# Le fuzz n'écrit que dans un dossier jetable (HOME compris) ; le corpus de départ reste intact.
travail="$(mktemp -d "${TMPDIR:-/tmp}/kervo-fuzz-XXXXXX")"
trap 'rm -rf "$travail"' EXIT
statut=0
for cible in json sauvegarde; do
  mkdir -p "$travail/$cible"
  cp "$racine/fuzz/corpus/$cible/"* "$travail/$cible/"
  echo "[kervo] fuzz : $cible, $essais exécutions"
  if ! (cd "$travail" && HOME="$travail" TMPDIR="$travail" "$construction/fuzz/fuzz_$cible" -runs="$essais" -max_len=65536 \
          -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$travail/$cible" >"$travail/$cible.log" 2>&1); then
    echo "[kervo] fuzz : $cible a trouvé un plantage"
    tail -n 60 "$travail/$cible.log"
    mkdir -p "$racine/build-fuzz/plantages"
    cp "$travail"/crash-* "$travail"/timeout-* "$travail"/oom-* "$racine/build-fuzz/plantages/" 2>/dev/null || true
    statut=1
  fi
done

# La même graine, la même bataille avec les deux compilateurs.
"$racine/installer/configurer.sh" "$racine/build"
cmake --build "$racine/build" -j"${KERVO_TACHES:-$(nproc)}" --target empreintes_bataille
mkdir -p "$travail/empreintes"
echo "[kervo] empreintes : la même bataille sous GCC et clang"
for compilateur in gcc clang; do
  dossier="$racine/build"
  [[ "$compilateur" == clang ]] && dossier="$construction"
  # Les fuites sont l'affaire de la moitié sous assainisseurs ; ici, seulement les empreintes.
  if ! (cd "$travail" && HOME="$travail/empreintes" ASAN_OPTIONS=detect_leaks=0 \
          "$dossier/tests/empreintes_bataille" >"$travail/empreintes_$compilateur.txt" 2>"$travail/empreintes_$compilateur.log"); then
    echo "[kervo] empreintes : la bataille sous $compilateur a échoué"
    tail -n 40 "$travail/empreintes_$compilateur.log"
    statut=1
  fi
done
if ! diff "$travail/empreintes_gcc.txt" "$travail/empreintes_clang.txt"; then
  echo "[kervo] empreintes : GCC et clang ne jouent pas la même bataille"
  statut=1
else
  echo "[kervo] empreintes : $(wc -l <"$travail/empreintes_gcc.txt") empreintes identiques"
fi
exit "$statut"
