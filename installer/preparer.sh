#!/usr/bin/env bash
# Prépare la machine et construit le jeu dans build/ (appelé par ./jouer et ./tester).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$racine/installer/paquets.sh"
"$racine/installer/configurer.sh" "$racine/build"
cmake --build "$racine/build" -j"${KERVO_TACHES:-$(nproc)}"
