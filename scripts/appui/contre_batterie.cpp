#include "scripts/appui/contre_batterie.h"

namespace jeu {

ContreBatterie::ContreBatterie() : ComposantBataille("ContreBatterie") {}

}  // namespace jeu
