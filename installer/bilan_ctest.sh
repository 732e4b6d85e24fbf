#!/usr/bin/env bash
# Le bilan d'un journal de ctest : « réussis échoués » (le dernier bilan du journal), ou rien.
# bilan_ctest.sh JOURNAL
set -euo pipefail
ligne=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1 || true)
[[ -n "$ligne" ]] || exit 1
echoues=$(echo "$ligne" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
total=$(echo "$ligne" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
echo "$((total - echoues)) $echoues"
