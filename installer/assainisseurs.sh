#!/usr/bin/env bash
# Construit les essais sous AddressSanitizer et UndefinedBehaviorSanitizer dans build-san/ et les
# lance tous ; le moindre rapport d'un assainisseur fait échouer l'essai. Les options sont celles
# de ctest (un filtre -R par exemple).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$racine/installer/paquets.sh"
"$racine/installer/configurer.sh" "$racine/build-san" -DKERVO_ASSAINISSEURS=ON
cmake --build "$racine/build-san" -j"${KERVO_TACHES:-$(nproc)}"
cd "$racine/build-san"
journal="$(mktemp)"
trap 'rm -f "$journal"' EXIT
if ctest --output-on-failure --no-tests=error -j"${KERVO_TACHES:-$(nproc)}" "$@" 2>&1 | tee "$journal"; then
  exit 0
fi
# Le contrôle des fuites plante parfois lui-même en arrêtant les fils à la sortie du programme
# (« Tracer caught signal », sans rapport de fuite) : si chaque essai tombé l'a été ainsi, ils sont
# relancés une fois ; un rapport d'assainisseur, lui, fait échouer.
tombes=$(grep -c '\*\*\*Failed\|\*\*\*Exception\|\*\*\*Timeout' "$journal" || true)
traceur=$(grep -c 'Tracer caught signal' "$journal" || true)
if grep -q 'ERROR: \(AddressSanitizer\|LeakSanitizer: detected\)\|runtime error:' "$journal" || [ "$traceur" -lt "$tombes" ]; then
  exit 1
fi
echo "[kervo] assainisseurs : $tombes essai(s) tombé(s) sur un plantage du contrôle des fuites, relancé(s)"
exec ctest --output-on-failure --rerun-failed
