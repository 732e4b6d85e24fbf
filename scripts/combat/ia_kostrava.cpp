#include "scripts/combat/ia_kostrava.h"

namespace jeu {

IAKostrava::IAKostrava() : ComposantBataille("IAKostrava") {}

}  // namespace jeu
