#pragma once
// Détection et brouillard de guerre : qui voit qui, dernières positions connues des ennemis.
#include <array>
#include <map>
#include <cstdint>
#include <glm/glm.hpp>

#include "scripts/combat/composant.h"

namespace jeu {

class Vision : public ComposantBataille {
 public:
  Vision();

  // Brouillard de guerre en service (coupé pour les vues de contrôle).
  bool actif = true;
  // Dernières positions connues des unités ennemies par le joueur (identité -> point).
  std::map<std::uint64_t, glm::vec3> derniere_pos;

  // Un passage de calcul de la visibilité.
  void calculer();
};

}  // namespace jeu
