#pragma once
// Champ de ligne de vue et calque de couvert dessinés sur le sol.
#include "scripts/combat/composant.h"

namespace jeu {

class ChampVue : public ComposantBataille {
 public:
  ChampVue();

  // Calque de couvert affiché sur le sol.
  bool calque_actif = false;
};

}  // namespace jeu
