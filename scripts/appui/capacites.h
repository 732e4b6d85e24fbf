#pragma once
// Capacités de faction et barre des boutons d'action.
#include "scripts/combat/composant.h"

namespace jeu {

class Capacites : public ComposantBataille {
 public:
  Capacites();

  // Secondes de brouillage total restantes, 0 hors brouillage.
  double brouillage_t = 0.0;
};

}  // namespace jeu
