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
exec ctest --output-on-failure --no-tests=error -j"${KERVO_TACHES:-$(nproc)}" "$@"
