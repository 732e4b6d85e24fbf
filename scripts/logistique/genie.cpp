#include "scripts/logistique/genie.h"

#include "scripts/combat/unite.h"

namespace jeu {

Genie::Genie() : ComposantBataille("Genie") {}

double Genie::discretion(const Unite& u) const {
  return u.epaulement && u.epaulement->occupant == &u && u.a_tire_depuis > 10.0 ? 300.0 : 0.0;
}

std::shared_ptr<Epaulement> Genie::epaulement_libre(const glm::vec3& p, double rayon) const {
  for (const auto& e : epaulements) {
    const Unite* o = e->occupant.get();
    if (o && o->vivant) continue;
    if (glm::length(glm::vec2(e->pos.x - p.x, e->pos.z - p.z)) <= rayon) return e;
  }
  return nullptr;
}

}  // namespace jeu
