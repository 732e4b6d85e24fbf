#pragma once
// Guerre électronique : brouillage, fréquences, relais.
#include "scripts/combat/composant.h"

namespace jeu {

class GuerreElectronique : public ComposantBataille {
 public:
  GuerreElectronique();
};

}  // namespace jeu
