#pragma once
// Contre-batterie : radars et ripostes sur les départs localisés.
#include "scripts/combat/composant.h"

namespace jeu {

class ContreBatterie : public ComposantBataille {
 public:
  ContreBatterie();
};

}  // namespace jeu
