#include "scripts/logistique/fortifications.h"

#include "scripts/combat/unite.h"

namespace jeu {

Fortifications::Fortifications() : ComposantBataille("Fortifications") {}

bool Fortifications::peut(const Unite* u) {
  return u && u->vivant && u->est_infanterie() && !u->aerien && u->commandable() && !u->deguise;
}

double Fortifications::discretion(const Unite& u) const {
  if (!u.fortif || u.fortif->palier < 2) return 0.0;
  const glm::vec3 d = u.position() - u.fortif->pos;
  return glm::length(glm::vec2(d.x, d.z)) <= 6.0 ? 150.0 : 0.0;
}

void Fortifications::liberer(Unite& u) {
  if (u.fortif && u.fortif->occupant == &u) u.fortif->occupant = nullptr;
  u.fortif.reset();
}

std::shared_ptr<PositionRetranchee> Fortifications::position_libre(const glm::vec3& p, const Unite* u,
                                                                   double rayon) const {
  std::shared_ptr<PositionRetranchee> r;
  double d_min = rayon;
  for (const auto& pos : positions) {
    const Unite* o = pos->occupant.get();
    if (o && o->vivant && o != u) continue;
    const double d = glm::length(glm::vec2(pos->pos.x - p.x, pos->pos.z - p.z));
    if (d <= d_min) {
      d_min = d;
      r = pos;
    }
  }
  return r;
}

}  // namespace jeu
