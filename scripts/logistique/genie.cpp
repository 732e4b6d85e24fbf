#include "scripts/logistique/genie.h"

#include "scripts/combat/unite.h"

namespace jeu {

Genie::Genie() : ComposantBataille("Genie") {}

double Genie::discretion(const Unite& u) const {
  return u.epaulement && u.epaulement->occupant == &u && u.a_tire_depuis > 10.0 ? 300.0 : 0.0;
}

}  // namespace jeu
