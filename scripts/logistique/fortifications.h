#pragma once
// Retranchement de l'infanterie : positions creusées et leurs paliers.
// Ébauche : seule la liste `positions` (vide) existe ; le retranchement de l'infanterie viendra avec le travail sur le génie (sans ticket ouvert).
#include <array>
#include <memory>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Position retranchée d'infanterie.
struct PositionRetranchee {
  glm::vec3 pos{0.0f};
  moteur::Lien<Unite> occupant;  // l'unité peut être détruite dans la position
  std::array<bool, 2> vue{false, false};  // le camp a vu la position
  int palier = 0;
};

class Fortifications : public ComposantBataille {
 public:
  Fortifications();

  std::vector<std::shared_ptr<PositionRetranchee>> positions;

  // Rayon de discrétion d'une unité à moins de 6 m de son retranchement creusé jusqu'à la tranchée
  // (palier 2) ou plus ; 0 sinon.
  double discretion(const Unite& u) const;
};

}  // namespace jeu
