#include "moteur/noyau/arguments.h"
#include "moteur/noyau/journal.h"

int main(int argc, char** argv) {
  moteur::Arguments::definir(argc, argv);
  moteur::journal("Ostrevalden : démarrage");
  return 0;
}
