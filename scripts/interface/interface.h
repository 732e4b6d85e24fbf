#pragma once
// L'interface de la bataille : barres, panneaux, fil des messages, écran de fin.
#include <string>

#include "moteur/maths/couleur.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Interface : public ComposantBataille {
 public:
  Interface();

  // Raison affichée sur l'écran de fin (réécrite par la racine après un retrait).
  std::string lbl_fin_raison;

  // Une ligne du fil des messages, écrite aussi au journal (le fil lui-même arrive avec l'interface).
  void message(const std::string& texte, const moteur::Couleur& couleur = moteur::Couleur{1.0f, 1.0f, 1.0f});
  // Le panneau des unités choisies, refait depuis la sélection.
  void maj_selection() {}
};

}  // namespace jeu
