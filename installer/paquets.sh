#!/usr/bin/env bash
# Installe les paquets Debian de installer/paquets.txt qui manquent (appelé par les autres scripts).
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
  if [[ $(id -u) -eq 0 ]]; then
    sudo_=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo_=(sudo)
  else
    echo "[kervo] sudo introuvable : installez ces paquets en root (apt-get install ${manquants[*]}), puis relancez" >&2
    exit 1
  fi
  "${sudo_[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${manquants[@]}"
fi
