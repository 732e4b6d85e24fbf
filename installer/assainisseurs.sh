#!/usr/bin/env bash
# Construit les essais sous AddressSanitizer et UndefinedBehaviorSanitizer dans build-san/ et les
# lance tous ; le moindre rapport d'un assainisseur fait échouer l'essai. Les options sont celles
# de ctest (un filtre -R par exemple). Finit sur « [kervo] assainisseurs : bilan RÉUSSIS ÉCHOUÉS ».
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$racine/installer/paquets.sh"
"$racine/installer/configurer.sh" "$racine/build-san" -DKERVO_ASSAINISSEURS=ON
cmake --build "$racine/build-san" -j"${KERVO_TACHES:-$(nproc)}"
cd "$racine/build-san"
journal="$(mktemp)"
relance="$(mktemp)"
trap 'rm -f "$journal" "$relance"' EXIT
if ctest --output-on-failure --no-tests=error -j"${KERVO_TACHES:-$(nproc)}" "$@" 2>&1 | tee "$journal"; then
  echo "[kervo] assainisseurs : bilan $("$racine/installer/bilan_ctest.sh" "$journal")"
  exit 0
fi
read -r reussis echoues <<<"$("$racine/installer/bilan_ctest.sh" "$journal" || echo "0 1")"
# Le contrôle des fuites plante parfois lui-même en arrêtant les fils à la sortie du programme
# (« Tracer caught signal », sans rapport de fuite) : si chaque essai tombé l'a été ainsi, ils sont
# relancés une fois ; un rapport d'assainisseur, lui, fait échouer.
tombes=$(grep -c '\*\*\*Failed\|\*\*\*Exception\|\*\*\*Timeout' "$journal" || true)
traceur=$(grep -c 'Tracer caught signal' "$journal" || true)
if grep -q 'ERROR: \(AddressSanitizer\|LeakSanitizer: detected\)\|runtime error:' "$journal" || [ "$traceur" -lt "$tombes" ]; then
  echo "[kervo] assainisseurs : bilan $reussis $echoues"
  exit 1
fi
echo "[kervo] assainisseurs : $tombes essai(s) tombé(s) sur un plantage du contrôle des fuites, relancé(s)"
statut=0
ctest --output-on-failure --rerun-failed 2>&1 | tee "$relance" || statut=1
read -r _ encore <<<"$("$racine/installer/bilan_ctest.sh" "$relance" || echo "0 $echoues")"
# Le même plantage du traceur peut revenir à chaque passage sous ctest (vu sur un essai d'affichage
# dont l'exécution seule ne plante jamais) : chaque essai encore tombé ainsi, et seulement ainsi, est
# lancé une fois hors de ctest, avec sa commande et son environnement ; le contrôle des fuites s'y fait
# aussi, et tout rapport d'un assainisseur fait échouer.
if [ "$statut" -ne 0 ] && ! grep -q 'ERROR: \(AddressSanitizer\|LeakSanitizer: detected\)\|runtime error:' "$relance" &&
   [ "$(grep -c 'Tracer caught signal' "$relance" || true)" -ge "$encore" ]; then
  statut=0
  direct="$(mktemp)"
  while IFS= read -r ligne; do
    commande="${ligne#*: Test command: }"
    env_essai=()
    while IFS= read -r v; do env_essai+=("$v"); done < <(ctest --rerun-failed -N -V 2>/dev/null |
      awk -v n="${ligne%%:*}" '$0 ~ "^"n": Environment variables:" {e=1; next} e && $0 ~ "^"n":  " {sub("^"n":  ", ""); print; next} {e=0}')
    dossier="$(ctest --rerun-failed -N -V 2>/dev/null | sed -n "s/^${ligne%%:*}: Working Directory: //p" | head -1)"
    if (cd "${dossier:-$racine/build-san}" && eval env "${env_essai[@]}" "$commande") >"$direct" 2>&1 &&
       ! grep -q 'ERROR: \(AddressSanitizer\|LeakSanitizer\)\|runtime error:\|Tracer caught signal' "$direct"; then
      echo "[kervo] assainisseurs : réussi hors de ctest : $commande"
    else
      cat "$direct"
      echo "[kervo] assainisseurs : encore en échec hors de ctest : $commande"
      statut=1
    fi
  done < <(ctest --rerun-failed -N -V 2>/dev/null | grep ': Test command: ')
  rm -f "$direct"
  [ "$statut" -eq 0 ] && encore=0
fi
echo "[kervo] assainisseurs : bilan $((reussis + echoues - encore)) $encore"
exit "$statut"
