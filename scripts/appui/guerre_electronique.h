#pragma once
// Guerre électronique : brouillage, fréquences, relais.
// Ébauche : aucune donnée ; brouillage, fréquences et liaisons radio viendront avec le travail sur la guerre électronique.
#include "scripts/combat/composant.h"

namespace moteur {
class Canevas;
class Camera3D;
}  // namespace moteur

namespace jeu {

class GuerreElectronique : public ComposantBataille {
 public:
  GuerreElectronique();
  // Ébauche : les relèvements goniométriques dessinés sur la surcouche arrivent avec la guerre électronique.
  virtual void dessiner(moteur::Canevas& cv, const moteur::Camera3D& cam, double echelle_ui) {}
};

}  // namespace jeu
