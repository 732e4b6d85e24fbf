#include "scripts/interface/gestes.h"

namespace jeu {

Gestes::Gestes() : ComposantBataille("Gestes") {
  // Tourne aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
}

}  // namespace jeu
