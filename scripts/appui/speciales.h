#pragma once
// Forces spéciales et munitions rôdeuses.
// Ébauche : seul le compteur `evitees` existe (augmenté par les munitions rôdeuses, ticket 15) ; les forces spéciales viendront avec le travail sur l'appui.
#include "scripts/combat/composant.h"

namespace jeu {

class Speciales : public ComposantBataille {
 public:
  Speciales();

  // Frappes abandonnées à cause de civils proches.
  int evitees = 0;
};

}  // namespace jeu
