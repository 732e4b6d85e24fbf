#include "scripts/appui/capacites.h"

namespace jeu {

Capacites::Capacites() : ComposantBataille("Capacites") {}

}  // namespace jeu
