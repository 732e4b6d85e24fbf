#!/usr/bin/env bash
# Échoue si l'un des programmes donnés dépend de SDL, d'OpenGL ou d'epoxy (ou n'existe pas).
# verif_noyau.sh [-m "ce qui est vérifié"] programme...
set -euo pipefail
quoi="le noyau du moteur"
if [[ "${1:-}" == "-m" ]]; then
  quoi="$2"
  shift 2
fi
if [[ $# -eq 0 ]]; then
  echo "erreur : aucun programme à vérifier" >&2
  exit 2
fi
for p in "$@"; do
  if [[ ! -f "$p" ]]; then
    echo "erreur : programme introuvable : $p" >&2
    exit 2
  fi
  if ldd "$p" | grep -E 'libSDL|libGL[.X]|libOpenGL|libepoxy|libEGL'; then
    echo "erreur : $quoi tire une bibliothèque d'affichage ($(basename "$p"))" >&2
    exit 1
  fi
done
