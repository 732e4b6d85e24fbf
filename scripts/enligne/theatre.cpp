#include "scripts/enligne/theatre.h"

namespace jeu {

Theatre::Theatre() : moteur::Noeud("Theatre") { regler_mode(moteur::ModeTraitement::toujours); }

}  // namespace jeu
