#!/usr/bin/env bash
# Prépare la machine et construit le jeu dans build/ (appelé par ./jouer et ./tester).
# Des cibles en arguments : seulement elles (./jouer ne construit ni essais ni bancs) ; sinon tout.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$racine/installer/paquets.sh"
"$racine/installer/configurer.sh" "$racine/build"
cibles=()
for c in "$@"; do cibles+=(--target "$c"); done
cmake --build "$racine/build" -j"${KERVO_TACHES:-$(nproc)}" "${cibles[@]}"
