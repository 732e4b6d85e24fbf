#include "scripts/combat/sections.h"

namespace jeu {

Sections::Sections() : ComposantBataille("Sections") {}

// Appelés par le démarrage de la bataille ; le regroupement arrive avec les sections.
void Sections::former(const std::vector<Unite*>&) {}
void Sections::former_compagnie(const std::vector<Unite*>&) {}

}  // namespace jeu
