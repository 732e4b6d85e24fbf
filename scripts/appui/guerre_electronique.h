#pragma once
// Guerre électronique : brouillage, fréquences, relais.
// Ébauche : aucune donnée ; brouillage, fréquences et liaisons radio viendront avec le travail sur la guerre électronique (sans ticket ouvert).
#include "scripts/combat/composant.h"

namespace jeu {

class GuerreElectronique : public ComposantBataille {
 public:
  GuerreElectronique();
};

}  // namespace jeu
