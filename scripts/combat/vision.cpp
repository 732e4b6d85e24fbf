#include "scripts/combat/vision.h"

namespace jeu {

Vision::Vision() : ComposantBataille("Vision") {
  // Tourne aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
}

// Appelé par le démarrage de la bataille ; le calcul de la visibilité arrive avec la détection.
void Vision::calculer() {}

}  // namespace jeu
