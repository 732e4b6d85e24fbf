#include "scripts/appui/speciales.h"

namespace jeu {

Speciales::Speciales() : ComposantBataille("Speciales") {}

}  // namespace jeu
