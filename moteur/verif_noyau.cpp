// Programme minimal lié au seul noyau du moteur : sa liste de bibliothèques est vérifiée.
#include "moteur/noyau/journal.h"

int main() {
  moteur::journal("noyau");
  return 0;
}
