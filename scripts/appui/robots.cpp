#include "scripts/appui/robots.h"

namespace jeu {

Robots::Robots() : ComposantBataille("Robots") {}

// Appelé par le démarrage de la bataille ; l'état des robots arrive avec les robots terrestres.
void Robots::preparer() {}

}  // namespace jeu
