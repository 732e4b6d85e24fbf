#!/usr/bin/env bash
# Échoue si le programme lié au noyau dépend de SDL, d'OpenGL ou d'epoxy.
set -euo pipefail
if ldd "$1" | grep -E 'libSDL|libGL[.X]|libOpenGL|libepoxy|libEGL'; then
  echo "erreur : le noyau du moteur est lié à une bibliothèque d'affichage" >&2
  exit 1
fi
