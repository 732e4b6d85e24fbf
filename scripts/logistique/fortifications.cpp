#include "scripts/logistique/fortifications.h"

namespace jeu {

Fortifications::Fortifications() : ComposantBataille("Fortifications") {}

}  // namespace jeu
