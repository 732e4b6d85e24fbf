#!/usr/bin/env bash
# Configure un dossier de construction s'il ne l'est pas : configurer.sh DOSSIER [options CMake...].
# ccache sert de lanceur du compilateur quand il est installé (il n'est jamais exigé).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dossier="$1"
shift
if [[ ! -f "$dossier/build.ninja" ]]; then
  lanceur=()
  if command -v ccache >/dev/null 2>&1; then lanceur=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S "$racine" -B "$dossier" -G Ninja -DCMAKE_BUILD_TYPE="${KERVO_CONSTRUCTION:-RelWithDebInfo}" \
    "${lanceur[@]}" "$@"
fi
