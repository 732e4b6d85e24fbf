#include "scripts/enligne/commandement.h"

#include "moteur/noyau/arbre.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

Commandement::Commandement() : moteur::Noeud("Commandement") { regler_mode(moteur::ModeTraitement::toujours); }

double Commandement::effet(const std::string& cle) const {
  if (!effets.is_object() || effets.empty()) return 1.0;
  const auto* r = arbre() ? arbre()->service<Reseau>() : nullptr;
  if (!r || !r->en_ligne()) return 1.0;
  return moteur::json_reel(effets, cle, 1.0);
}

}  // namespace jeu
