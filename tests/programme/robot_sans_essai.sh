#!/bin/sh
# Le scénario du serveur contre un serveur qui n'est pas un serveur d'essai (« essai » faux) : il note
# l'échec de la liaison et n'envoie rien d'autre que la demande d'état.
#   robot_sans_essai.sh DEMARRER ARRETER SERVEUR PROGRAMME DOSSIER
set -eu
demarrer="$1"
arreter="$2"
serveur="$3"
programme="$4"
dossier="$5"
rm -rf "$dossier"
mkdir -p "$dossier"
"$demarrer" "$serveur" "$dossier/serveur" --sans-essai
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-robot-XXXXXX")
trap '"$arreter" "$dossier/serveur"; rm -rf "$maison"' EXIT
port=$(cat "$dossier/serveur/port")
code=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" "$programme" --autotest --moitie 15 \
  --serveur "https://127.0.0.1:$port" --certificat-serveur "$dossier/serveur/reseau/serveur_essai.crt" \
  --captures "$dossier" >"$dossier/sortie.txt" 2>&1 || code=$?
rapport="$dossier/rapport.txt"
[ -f "$rapport" ] || { echo "pas de rapport.txt"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
cat "$rapport"
[ "$code" -eq 1 ] && [ "$(tail -n 1 "$rapport")" = "RÉSULTAT : ECHEC" ] || { echo "sortie $code"; exit 1; }
# Un seul contrôle joué, celui de la liaison, en échec ; les onze autres annoncés, notés non joués.
grep -q "^\[ECHEC\] Serveur d'essai joint en HTTPS" "$rapport" || { echo "la liaison n'est pas notée en échec"; exit 1; }
! grep -q '^\[\(OK\|SAUTÉ\)' "$rapport" || { echo "un contrôle noté réussi ou sauté"; exit 1; }
non_joues=$(grep -c "^\[ECHEC\] .*(non joué : pas un serveur d'essai" "$rapport" || true)
[ "$non_joues" -eq 11 ] || { echo "$non_joues contrôles notés non joués, 11 attendus"; exit 1; }
# Le serveur n'a reçu que la demande d'état (le certificat étranger ne passe pas la poignée de main).
"$arreter" "$dossier/serveur"
trap 'rm -rf "$maison"' EXIT
requetes=$(grep -c '^\[kervo-serveur\] [A-Z]* /' "$dossier/serveur/journal" || true)
etats=$(grep -c '^\[kervo-serveur\] GET /v1/etat ' "$dossier/serveur/journal" || true)
echo "[kervo] requêtes reçues par le serveur : $requetes (dont $etats demandes d'état)"
[ "$requetes" -eq 1 ] && [ "$etats" -eq 1 ] || { cat "$dossier/serveur/journal"; exit 1; }
