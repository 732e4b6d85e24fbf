#include "scripts/appui/aiguille.h"

namespace jeu {

Aiguille::Aiguille() : ComposantBataille("Aiguille") {
  // Tourne aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
}

// Appelé par le démarrage de la bataille ; les drones des équipes arrivent avec le drone à fibre.
void Aiguille::preparer() {}

}  // namespace jeu
