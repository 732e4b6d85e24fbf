#pragma once
// Forces spéciales et munitions rôdeuses.
// Ébauche : seul le compteur `evitees` existe (augmenté par les munitions rôdeuses, ticket 15) ; les forces spéciales viendront avec le travail sur l'appui.
#include "scripts/combat/composant.h"

namespace jeu {
class Unite;
}

namespace jeu {

class Speciales : public ComposantBataille {
 public:
  Speciales();

  // Frappes abandonnées à cause de civils proches.
  int evitees = 0;
  // Le camp connaît la cible par le renseignement : pour l'instant par les habitants d'un secteur
  // qu'un incident civil a ouvert pour lui (les règles des forces spéciales viendront avec elles).
  bool renseigne(int camp, const Unite& cible) const;
};

}  // namespace jeu
