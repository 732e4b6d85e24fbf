#include "scripts/logistique/civils.h"

#include <cmath>

namespace jeu {

Civils::Civils() : ComposantBataille("Civils") {}

bool Civils::proche(const glm::vec3& p, double rayon) const {
  for (const Civil& c : civils)
    if (c.etat != "mort" && c.etat != "abrite" && std::hypot(double(c.pos.x) - p.x, double(c.pos.z) - p.z) <= rayon)
      return true;
  return false;
}

}  // namespace jeu
