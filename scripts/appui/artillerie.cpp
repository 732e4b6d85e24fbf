#include "scripts/appui/artillerie.h"

namespace jeu {

Artillerie::Artillerie() : ComposantBataille("Artillerie") {}

}  // namespace jeu
