#!/bin/sh
# Une bataille du robot d'essai se rejoue depuis sa graine et son journal des ordres : le scénario passe
# (robot.sh) en laissant chaque bataille qu'il a jouée (KERVO_JOURNAL_BATAILLES), puis la première est
# rejouée sans robot ni joueur et donne les mêmes empreintes aux mêmes pas.
#   robot_rejeu.sh ROBOT_SH PROGRAMME REJOUEUR DOSSIER [OPTIONS DU ROBOT...]
set -eu
robot_sh="$1"
programme="$2"
rejoueur="$3"
dossier="$4"
shift 4
rm -rf "$dossier"
mkdir -p "$dossier"
KERVO_JOURNAL_BATAILLES="$dossier/batailles" "$robot_sh" "$programme" "$dossier/robot" "" "$@"
premiere="$dossier/batailles/bataille_1.json"
[ -f "$premiere" ] || { echo "aucune bataille laissée par le robot"; exit 1; }
"$rejoueur" "$premiere"
