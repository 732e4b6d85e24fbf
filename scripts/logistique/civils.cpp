#include "scripts/logistique/civils.h"

namespace jeu {

Civils::Civils() : ComposantBataille("Civils") {}

}  // namespace jeu
