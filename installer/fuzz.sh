#!/usr/bin/env bash
# Construit les cibles libFuzzer (clang) dans build-fuzz/ et les lance pour un nombre borné
# d'exécutions depuis leur petit corpus de départ (fuzz/corpus/<cible>) : un plantage fait échouer.
# KERVO_FUZZ_ESSAIS règle le nombre d'exécutions par cible (20 000 par défaut).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-fuzz"
essais="${KERVO_FUZZ_ESSAIS:-20000}"
if [[ ! -f "$construction/build.ninja" ]]; then
  cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKERVO_FUZZ=ON >/dev/null
fi
cmake --build "$construction" -j"${KERVO_TACHES:-$(nproc)}" --target fuzz_json fuzz_sauvegarde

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
exit "$statut"
