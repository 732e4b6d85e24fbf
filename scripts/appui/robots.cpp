#include "scripts/appui/robots.h"

#include "scripts/combat/unite.h"

namespace jeu {

Robots::Robots() : ComposantBataille("Robots") {}

// Appelé par le démarrage de la bataille ; l'état des robots arrive avec les robots terrestres.
void Robots::preparer() {}

bool Robots::est_robot(const Unite* u) { return u && u->donnees->robot; }

}  // namespace jeu
