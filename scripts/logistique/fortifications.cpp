#include "scripts/logistique/fortifications.h"

#include "scripts/combat/unite.h"

namespace jeu {

Fortifications::Fortifications() : ComposantBataille("Fortifications") {}

double Fortifications::discretion(const Unite& u) const {
  if (!u.fortif || u.fortif->palier < 2) return 0.0;
  const glm::vec3 d = u.position() - u.fortif->pos;
  return glm::length(glm::vec2(d.x, d.z)) <= 6.0 ? 150.0 : 0.0;
}

}  // namespace jeu
