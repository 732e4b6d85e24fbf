#include "scripts/combat/champ_vue.h"

namespace jeu {

ChampVue::ChampVue() : ComposantBataille("ChampVue") {
  // Tourne aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
}

}  // namespace jeu
