#pragma once
// Champ de ligne de vue et calque de couvert dessinés sur le sol.
#include <string>

#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

class ChampVue : public ComposantBataille {
 public:
  ChampVue();

  // Calque de couvert affiché sur le sol.
  bool calque_actif = false;
  std::string calque_texte;
  // Le bouton « Terrain » de l'interface.
  void basculer_calque();
  // L'unité du calque : la première de la sélection encore là, vivante, au sol et non fixe.
  Unite* unite_calque() const;
};

}  // namespace jeu
