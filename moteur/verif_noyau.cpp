// Programme minimal lié au seul noyau du moteur : sa liste de bibliothèques est vérifiée.
// Il touche à chaque partie du noyau pour que l'éditeur de liens les garde toutes.
#include "moteur/chemins/aetoile_grille.h"
#include "moteur/donnees/json.h"
#include "moteur/noyau/arbre.h"
#include "moteur/reseau/client_https.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/scene.h"
#include "moteur/ui/etiquette.h"

int main() {
  moteur::Arbre arbre;
  arbre.racine().creer<moteur::Etiquette>();
  arbre.racine().creer<moteur::ClientHttps>();
  arbre.racine().creer<moteur::Camera3D>()->regler_courante();
  arbre.racine().creer<moteur::InstanceMaillage>();
  moteur::AEtoileGrille grille;
  grille.dimensionner(2, 2);
  arbre.executer_images(2, 1.0 / 60.0);
  return arbre.images() == 2 && !moteur::json_lire("{}").is_discarded() ? 0 : 1;
}
