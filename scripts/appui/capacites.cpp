#include "scripts/appui/capacites.h"

#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"

namespace jeu {

Capacites::Capacites() : ComposantBataille("Capacites") {}

bool Capacites::sous_brouillage_total(const Unite& u) const {
  if (brouillage_t <= 0.0 || !jeu || u.camp == jeu->joueur) return false;
  const double r = Factions::val("brouillage_rayon", faction_joueur());
  for (const Unite* s : unites_de(jeu->unites)) {
    if (!s || !s->vivant || s->camp != jeu->joueur || s->type != "sirene") continue;
    const glm::vec2 d = s->pos2d() - u.pos2d();
    if (glm::dot(d, d) <= r * r) return true;
  }
  return false;
}

}  // namespace jeu
