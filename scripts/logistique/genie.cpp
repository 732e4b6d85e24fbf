#include "scripts/logistique/genie.h"

namespace jeu {

Genie::Genie() : ComposantBataille("Genie") {}

}  // namespace jeu
