#!/bin/sh
# Un scénario en ligne dont le serveur d'essai s'arrête à une étape nommée : ce qui suit doit le dire. Le
# robot, sous KERVO_ROBOT_ARRET_SERVEUR=ETAPE, écrit DOSSIER/arreter_serveur en arrivant à l'étape et attend ;
# l'essai arrête alors le serveur (le sien, démarré dans DOSSIER/serveur), retire le fichier, et le robot
# reprend sans serveur. L'essai passe quand l'étape a été atteinte, que le programme sort en échec (1) et que
# sa sortie ou son rapport porte MOTIF (une expression de grep).
#   robot_arret_serveur.sh DEMARRER ARRETER SERVEUR PROGRAMME DOSSIER ETAPE MOTIF [OPTIONS DU ROBOT...]
set -eu
demarrer="$1"
arreter="$2"
serveur="$3"
programme="$4"
dossier="$5"
etape="$6"
motif="$7"
shift 7
rm -rf "$dossier"
mkdir -p "$dossier"
"$demarrer" "$serveur" "$dossier/serveur"
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-arret-XXXXXX")
trap '"$arreter" "$dossier/serveur"; rm -rf "$maison"' EXIT
port=$(cat "$dossier/serveur/port")
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" KERVO_ROBOT_ARRET_SERVEUR="$etape" \
  "$programme" --autotest "$@" --serveur "https://127.0.0.1:$port" \
  --certificat-serveur "$dossier/serveur/reseau/serveur_essai.crt" --captures "$dossier" \
  >"$dossier/sortie.txt" 2>&1 &
pid=$!
arrete=0
while kill -0 "$pid" 2>/dev/null; do
  if [ "$arrete" -eq 0 ] && [ -f "$dossier/arreter_serveur" ]; then
    "$arreter" "$dossier/serveur"
    rm -f "$dossier/arreter_serveur"
    arrete=1
    echo "[kervo] serveur d'essai arrêté à l'étape « $etape »"
  fi
  sleep 0.1
done
code=0
wait "$pid" || code=$?
[ "$arrete" -eq 1 ] || { echo "l'étape « $etape » n'a pas été atteinte"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
[ ! -f "$dossier/rapport.txt" ] || cat "$dossier/rapport.txt"
[ "$code" -eq 1 ] || { echo "sortie $code, un échec attendu"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
if [ -f "$dossier/rapport.txt" ]; then
  [ "$(tail -n 1 "$dossier/rapport.txt")" = "RÉSULTAT : ECHEC" ] || { echo "le rapport ne finit pas en échec"; exit 1; }
fi
ligne=$(cat "$dossier/sortie.txt" "$dossier/rapport.txt" 2>/dev/null | grep -a -- "$motif" || true)
[ -n "$ligne" ] || { echo "ni la sortie ni le rapport ne portent « $motif »"; tail -n 30 "$dossier/sortie.txt"; exit 1; }
echo "$ligne"
