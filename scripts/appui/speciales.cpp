#include "scripts/appui/speciales.h"

#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/civils.h"

namespace jeu {

Speciales::Speciales() : ComposantBataille("Speciales") {}

bool Speciales::renseigne(int camp, const Unite& cible) const {
  if (cible.camp == camp || cible.aerien || !cible.vivant || cible.deguise) return false;
  const Civils* c = jeu ? jeu->civils.get() : nullptr;
  return c && c->renseigne(camp, cible);
}

}  // namespace jeu
