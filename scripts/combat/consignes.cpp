#include "scripts/combat/consignes.h"

namespace jeu {

Consignes::Consignes() : ComposantBataille("Consignes") {}

}  // namespace jeu
