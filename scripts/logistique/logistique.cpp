#include "scripts/logistique/logistique.h"

namespace jeu {

Logistique::Logistique() : ComposantBataille("Logistique") {}

// Appelé par le démarrage de la bataille ; les bases et convois arrivent avec la logistique.
void Logistique::preparer() {}

}  // namespace jeu
