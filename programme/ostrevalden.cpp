// Ostrevalden : programme principal.
#include <csignal>

#include "moteur/noyau/arbre.h"
#include "moteur/noyau/arguments.h"
#include "moteur/noyau/journal.h"

namespace {
volatile std::sig_atomic_t interruption = 0;
void sur_interruption(int) { interruption = 1; }

// Traduit Ctrl-C en demande de fermeture, comme la croix de la fenêtre.
class GardeInterruption : public moteur::Noeud {
 public:
  GardeInterruption() : Noeud("GardeInterruption") { regler_mode(moteur::ModeTraitement::toujours); }
  void traiter(double) override {
    if (interruption) {
      interruption = 0;
      arbre()->demander_fermeture();
    }
  }
};
}  // namespace

int main(int argc, char** argv) {
  moteur::Arguments::definir(argc, argv);
  std::signal(SIGINT, sur_interruption);
  std::signal(SIGTERM, sur_interruption);
  moteur::Arbre arbre;
  arbre.racine().creer<GardeInterruption>();
  moteur::journal("aucun affichage : exécution sans fenêtre (Ctrl-C pour quitter)");
  return arbre.executer();
}
