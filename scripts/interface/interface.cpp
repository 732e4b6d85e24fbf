#include "scripts/interface/interface.h"

namespace jeu {

Interface::Interface() : ComposantBataille("Interface") {
  // Tourne aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
}

}  // namespace jeu
