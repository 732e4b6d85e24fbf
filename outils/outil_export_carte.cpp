// outil_export_carte : écrit la petite carte générée en JSON (« --sortie CHEMIN », sinon « carte.json »
// dans le dossier de l'utilisateur) puis quitte.
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "scripts/champ/export_carte.h"

int main(int argc, char** argv) {
  moteur::Arguments::definir(argc, argv);
  moteur::Arbre arbre;
  arbre.racine().creer<jeu::ExportCarte>();
  return arbre.executer();
}
