// Programme minimal lié au seul noyau du moteur : sa liste de bibliothèques est vérifiée.
#include "moteur/noyau/arbre.h"

int main() {
  moteur::Arbre arbre;
  arbre.executer_images(2, 1.0 / 60.0);
  return arbre.images() == 2 ? 0 : 1;
}
