#pragma once
// Appui hors carte.
#include "scripts/combat/composant.h"

namespace jeu {

class AppuiHorsCarte : public ComposantBataille {
 public:
  AppuiHorsCarte();
};

}  // namespace jeu
