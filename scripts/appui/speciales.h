#pragma once
// Forces spéciales et munitions rôdeuses.
#include "scripts/combat/composant.h"

namespace jeu {

class Speciales : public ComposantBataille {
 public:
  Speciales();

  // Frappes abandonnées à cause de civils proches.
  int evitees = 0;
};

}  // namespace jeu
