#!/bin/sh
# Le vrai programme en « --simulation », sans affichage, sous un HOME jetable : sortie 0, rapport imprimé
# et écrit avec exactement deux sections, fichier de travail effacé, deux passes identiques.
set -eu
programme="$1"
maison=$(mktemp -d "${TMPDIR:-/tmp}/kervo-simulation-XXXXXX")
trap 'rm -rf "$maison"' EXIT
dossier="$maison/.local/share/Kervo"

passe() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$maison" "$programme" --simulation >"$maison/sortie$1" 2>&1 ||
    { echo "sortie non nulle ($?)"; cat "$maison/sortie$1"; exit 1; }
  [ -f "$dossier/simulation.txt" ] || { echo "simulation.txt absent"; exit 1; }
  [ ! -e "$dossier/simulation.json" ] || { echo "simulation.json non effacé"; exit 1; }
  sections=$(grep -c '^Après ' "$dossier/simulation.txt")
  [ "$sections" -eq 2 ] || { echo "$sections sections au lieu de 2"; exit 1; }
  grep -qx 'Après 10 min de jeu (20 min de base) :' "$dossier/simulation.txt" || { echo "section de 1200 s absente"; exit 1; }
  grep -qx 'Après 30 min de jeu (60 min de base) :' "$dossier/simulation.txt" || { echo "section de 3600 s absente"; exit 1; }
  grep -q '^Simulation de la base arrière seule (Ligue d.Arvel, vitesse ×2)' "$maison/sortie$1" ||
    { echo "rapport non imprimé"; exit 1; }
  mv "$dossier/simulation.txt" "$maison/rapport$1"
}

passe 1
passe 2
cmp -s "$maison/rapport1" "$maison/rapport2" || { echo "deux passes, deux rapports différents"; diff "$maison/rapport1" "$maison/rapport2"; exit 1; }
echo "simulation : rapport de $(wc -l <"$maison/rapport1") lignes, deux passes identiques"
