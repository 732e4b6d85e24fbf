#pragma once
// Drone de vue subjective guidé par fibre.
#include "scripts/combat/composant.h"

namespace jeu {

class Aiguille : public ComposantBataille {
 public:
  Aiguille();

  // Drones des équipes de pilotes et panneau de préparation.
  void preparer();
};

}  // namespace jeu
