#include "scripts/enligne/reseau.h"

#include "scripts/base/campagne.h"

namespace jeu {

Reseau::Reseau() : moteur::Noeud("Reseau") {
  regler_mode(moteur::ModeTraitement::toujours);
  // Les sauvegardes des autres arbres (essais côte à côte) et celles d'une campagne hors de l'arbre ne sont
  // pas les nôtres.
  Campagne::sauvegarde_annoncee().connecter(this, [this](const Campagne& c, const moteur::Json& instantane) {
    if (en_ligne() && arbre() && c.arbre() == arbre()) base_modifiee(instantane);
  });
}

void Reseau::base_modifiee(const moteur::Json& instantane) { base_en_attente = instantane; }

}  // namespace jeu
