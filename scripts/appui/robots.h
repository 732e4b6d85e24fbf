#pragma once
// Robots terrestres : batteries, mines, origines des fibres, veille des sections.
// Ébauche : seuls le compteur `refus_dogue` et `preparer` (vide) existent ; les robots terrestres viendront avec le travail sur l'appui (sans ticket ouvert).
#include "scripts/combat/composant.h"

namespace jeu {

class Robots : public ComposantBataille {
 public:
  Robots();

  // Engagements refusés aux robots armés.
  int refus_dogue = 0;

  // État de départ des robots déjà sur la carte.
  void preparer();
};

}  // namespace jeu
