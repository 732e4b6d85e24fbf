/*
 * Replaces the player's selection as a whole, or drops one unit from it and reports whether it was
 * selected.
 */
#include "scripts/interface/selection.h"

#include <algorithm>

#include "scripts/combat/unite.h"

namespace jeu {

void Selection::poser(const std::vector<Unite*>& liste) {
  _unites.clear();
  for (Unite* u : liste) _unites.emplace_back(u);
}

bool Selection::oublier(const Unite& u) {
  // Read before the erase, which would make the answer false.
  const bool choisie = contient(u);
  // Les liens rompus partent avec elle.
  _unites.erase(std::remove_if(_unites.begin(), _unites.end(),
                               [&u](const moteur::Lien<Unite>& l) { return !l.valide() || l.get() == &u; }),
                _unites.end());
  return choisie;
}

}  // namespace jeu
