#pragma once
// Drone de vue subjective guidé par fibre.
// Ébauche : seul `preparer` (vide) existe ; les équipes de drones à fibre, leur vol et leur vue viendront avec le travail sur l'appui.
#include "scripts/combat/composant.h"

namespace jeu {

class Aiguille : public ComposantBataille {
 public:
  Aiguille();

  // Drones des équipes de pilotes et panneau de préparation.
  void preparer();
};

}  // namespace jeu
