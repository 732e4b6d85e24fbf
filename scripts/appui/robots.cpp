#include "scripts/appui/robots.h"

#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"

namespace jeu {

Robots::Robots() : ComposantBataille("Robots") {}

// Appelé par le démarrage de la bataille ; le reste de l'état des robots arrive avec les robots
// terrestres. Le câble d'un robot filoguidé part d'où il se trouve au départ.
void Robots::preparer() {
  if (!jeu) return;
  for (Unite* u : jeu->liste_unites())
    if (est_robot(u)) u->fibre_origine = u->position();
}

bool Robots::est_robot(const Unite* u) { return u && u->donnees->robot; }

}  // namespace jeu
