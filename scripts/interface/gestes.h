#pragma once
// Couche des gestes : souris, clavier et doigts changés en ordres de la bataille.
#include "moteur/base/objet.h"

#include "scripts/combat/composant.h"

namespace jeu {

class CameraCommandement;

class Gestes : public ComposantBataille {
 public:
  Gestes();

  // La caméra de commandement, donnée par la racine à la création.
  moteur::Lien<CameraCommandement> cam;
};

}  // namespace jeu
