#pragma once
// Robots terrestres : batteries, mines, origines des fibres, veille des sections.
// Ébauche : seuls le compteur `refus_dogue` et `preparer` (vide) existent ; les robots terrestres viendront avec le travail sur l'appui.
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

class Robots : public ComposantBataille {
 public:
  Robots();

  // Engagements refusés aux robots armés.
  int refus_dogue = 0;

  // État de départ des robots déjà sur la carte.
  void preparer();

  // Un robot terrestre : le type porte le drapeau « robot ».
  static bool est_robot(const Unite* u);
  // Ébauches : les blessés perdus et la veille des sections arrivent avec les robots terrestres.
  virtual void robot_detruit(Unite& u) {}
  double mult_avance(const Unite& u) const { return 1.0; }
};

}  // namespace jeu
