#!/bin/sh
# Un scénario du robot d'essai, le vrai programme sans affichage (temps virtuel), sous un HOME jetable,
# ses captures et son rapport dans le dossier de l'essai.
#   robot.sh PROGRAMME DOSSIER MANQUANTS [OPTIONS DU ROBOT...]
# MANQUANTS vide : il passe sur une sortie 0 et un « rapport.txt » qui finit par « RÉSULTAT : OK ».
# MANQUANTS « _anciens,_tranche3 » (les scénarios pas encore construits de cette exécution) : chaque
# contrôle en échec doit être l'un d'eux, chacun exactement une fois, et au moins un autre contrôle passe.
# Avec KERVO_ROBOT_PILOTE (p. ex. « offscreen »), la course a un affichage sur ce pilote vidéo : captures
# écrites et contrôles des pixels joués ; en temps réel, ou à pas fixe avec « --horloge-fixe » (le rapport
# dit alors le temps virtuel).
# Avec KERVO_ROBOT_EXIGE (le début du nom d'un contrôle), ce contrôle doit être noté « [OK] » au rapport :
# ni sauté, ni absent.
# Avec KERVO_REJOUEUR (le programme rejouer_bataille), chaque bataille que la course a ouverte est laissée
# dans DOSSIER/batailles et rejouée depuis sa graine et son journal : l'essai échoue sur la première qui
# ne redonne pas les mêmes empreintes, ou quand la course n'en a laissé aucune.
set -eu
programme="$1"
dossier="$2"
manquants="$3"
shift 3
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-robot-XXXXXX")
trap 'rm -rf "$maison"' EXIT
rm -rf "$dossier"
mkdir -p "$dossier"
debut=$(date +%s%N)
code=0
if [ -n "${KERVO_REJOUEUR:-}" ]; then
  KERVO_JOURNAL_BATAILLES="$dossier/batailles"
  export KERVO_JOURNAL_BATAILLES
fi
if [ -n "${KERVO_ROBOT_PILOTE:-}" ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$KERVO_ROBOT_PILOTE" SDL_AUDIODRIVER=dummy HOME="$maison" \
    "$programme" --autotest "$@" --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
else
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" \
    "$programme" --autotest "$@" --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
fi
fin=$(date +%s%N)
echo "[kervo] robot $* : sortie $code en $(( (fin - debut) / 1000000 )) ms de temps mural"
rapport="$dossier/rapport.txt"
[ -f "$rapport" ] || { echo "pas de rapport.txt"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
cat "$rapport"
# Le rapport finit par un saut de ligne, sa dernière ligne est le résultat.
[ "$(tail -c 1 "$rapport" | od -An -tx1 | tr -d ' ')" = "0a" ] || { echo "rapport sans saut de ligne final"; exit 1; }
horloge_fixe=0
for o in "$@"; do [ "$o" = "--horloge-fixe" ] && horloge_fixe=1; done
if [ -z "${KERVO_ROBOT_PILOTE:-}" ] || [ "$horloge_fixe" -eq 1 ]; then
  # Sans affichage ou à pas fixe : temps virtuel, ou temps réel pour une course en ligne.
  grep -q '^Temps \(virtuel\|réel\) : ' "$rapport" || { echo "le rapport ne dit pas son temps"; exit 1; }
fi
if [ -n "${KERVO_ROBOT_PILOTE:-}" ]; then
  ls "$dossier"/*.png >/dev/null 2>&1 || { echo "aucune capture avec l'affichage"; exit 1; }
  # Avec un affichage, les contrôles qui lisent les pixels les mesurent.
  if grep -q '^\[SAUTÉ\] .*pixels non mesurés' "$rapport"; then
    echo "un contrôle de pixels sauté avec un affichage :"
    grep '^\[SAUTÉ\] .*pixels non mesurés' "$rapport"
    exit 1
  fi
fi
# Une image par seconde n'est jugée qu'en temps réel : à pas fixe ou sans affichage, aucune n'est notée
# réussie.
if [ -z "${KERVO_ROBOT_PILOTE:-}" ] || [ "$horloge_fixe" -eq 1 ]; then
  if grep '^\[OK\]' "$rapport" | grep -q 'images par seconde'; then
    echo "une cadence notée réussie sans être mesurée :"
    grep '^\[OK\]' "$rapport" | grep 'images par seconde'
    exit 1
  fi
fi
if [ -n "${KERVO_ROBOT_EXIGE:-}" ]; then
  grep -qF "[OK]    ${KERVO_ROBOT_EXIGE}" "$rapport" || {
    echo "contrôle exigé pas noté réussi : ${KERVO_ROBOT_EXIGE}"
    grep -F "${KERVO_ROBOT_EXIGE}" "$rapport" || true
    exit 1
  }
fi
derniere=$(tail -n 1 "$rapport")
if [ -z "$manquants" ]; then
  [ "$code" -eq 0 ] || { echo "sortie $code"; exit 1; }
  [ "$derniere" = "RÉSULTAT : OK" ] || { echo "dernière ligne : $derniere"; exit 1; }
  if [ -n "${KERVO_REJOUEUR:-}" ]; then
    ls "$dossier"/batailles/bataille_*.json >/dev/null 2>&1 || { echo "aucune bataille laissée par la course"; exit 1; }
    for b in "$dossier"/batailles/bataille_*.json; do
      echo "rejeu de $(basename "$b") :"
      "$KERVO_REJOUEUR" "$b" || { echo "$(basename "$b") ne se rejoue pas à l'identique"; exit 1; }
    done
  fi
  exit 0
fi
[ "$code" -eq 1 ] && [ "$derniere" = "RÉSULTAT : ECHEC" ] || { echo "sortie $code, « $derniere »"; exit 1; }
attendu=$(echo "$manquants" | tr ',' '\n' | sed 's/^/[ECHEC] Scénario pas encore construit : /' | sort)
vu=$(grep '^\[ECHEC\]' "$rapport" | sed 's/ (.*//' | sort)
[ "$vu" = "$attendu" ] || { echo "contrôles en échec :"; echo "$vu"; echo "attendus (scénarios pas encore construits) :"; echo "$attendu"; exit 1; }
grep -q '^\[OK\]' "$rapport" || { echo "aucun contrôle construit n'a passé"; exit 1; }
echo "seuls les scénarios pas encore construits échouent : $manquants"
