#!/usr/bin/env bash
# Prépare la machine et construit le jeu dans build/ (appelé par ./jouer et ./tester).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

manquants=()
while read -r p; do
  [[ -z "$p" || "$p" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    manquants+=("$p")
  fi
done < "$racine/installer/paquets.txt"

if ((${#manquants[@]})); then
  echo "[kervo] installation des paquets manquants : ${manquants[*]}"
  if [[ $(id -u) -eq 0 ]]; then sudo_=(); else sudo_=(sudo); fi
  "${sudo_[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${manquants[@]}"
fi

type_construction="${KERVO_CONSTRUCTION:-RelWithDebInfo}"
if [[ ! -f "$racine/build/build.ninja" ]]; then
  cmake -S "$racine" -B "$racine/build" -G Ninja -DCMAKE_BUILD_TYPE="$type_construction"
fi
cmake --build "$racine/build" -j"$(nproc)"
