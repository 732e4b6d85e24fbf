/*
 * Answers whether a unit is chosen by scanning the implementation's list.
 */
#include "scripts/combat/porte_selection.h"

#include <algorithm>

namespace jeu {

bool PorteSelection::contient(const Unite& u) const {
  const std::vector<moteur::Lien<Unite>>& v = unites();
  // Compares addresses, so a null link never matches.
  return std::any_of(v.begin(), v.end(), [&u](const moteur::Lien<Unite>& l) { return l.get() == &u; });
}

}  // namespace jeu
