#include "scripts/appui/appui_hors_carte.h"

namespace jeu {

AppuiHorsCarte::AppuiHorsCarte() : ComposantBataille("AppuiHorsCarte") {}

}  // namespace jeu
