#include "scripts/combat/champ_vue.h"

#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"

namespace jeu {

ChampVue::ChampVue() : ComposantBataille("ChampVue") {
  // Tourne aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
}

// Le calcul du calque arrive avec le champ de vue ; le bouton bascule déjà son état.
void ChampVue::basculer_calque() {
  calque_actif = !calque_actif;
  calque_texte.clear();
}

Unite* ChampVue::unite_calque() const {
  if (!jeu) return nullptr;
  for (Unite* u : unites_de(jeu->selection))
    if (u && u->vivant && !u->aerien && !u->est_fixe()) return u;
  return nullptr;
}

}  // namespace jeu
