#include "scripts/appui/guerre_electronique.h"

namespace jeu {

GuerreElectronique::GuerreElectronique() : ComposantBataille("GuerreElectronique") {}

}  // namespace jeu
