// Programme lié à la seule bibliothèque du jeu : sa liste de bibliothèques est vérifiée à la
// construction (ni SDL, ni GL, ni epoxy). Il n'est jamais lancé ; les services et les écrans qu'il
// nomme tirent presque tout le jeu dans l'édition des liens.
#include "moteur/noyau/arbre.h"
#include "scripts/combat/principal.h"
#include "scripts/ecrans.h"

int main() {
  moteur::Arbre arbre;
  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  return arbre.ecran_connu("principal") ? 0 : 1;
}
