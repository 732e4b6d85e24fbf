#include "scripts/logistique/fortifications.h"

#include "scripts/combat/unite.h"

namespace jeu {

Fortifications::Fortifications() : ComposantBataille("Fortifications") {}

bool Fortifications::peut(const Unite* u) {
  return u && u->vivant && u->est_infanterie() && !u->aerien && u->commandable() && !u->deguise;
}

}  // namespace jeu
