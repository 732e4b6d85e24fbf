#include "scripts/appui/artillerie.h"

#include "scripts/combat/unite.h"

namespace jeu {

Artillerie::Artillerie() : ComposantBataille("Artillerie") {}

bool Artillerie::est_piece(const Unite* u) { return u && u->vivant && u->donnees->artillerie; }

}  // namespace jeu
