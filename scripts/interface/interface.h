#pragma once
// L'interface de la bataille : barres, panneaux, fil des messages, écran de fin.
#include <string>

#include "scripts/combat/composant.h"

namespace jeu {

class Interface : public ComposantBataille {
 public:
  Interface();

  // Raison affichée sur l'écran de fin (réécrite par la racine après un retrait).
  std::string lbl_fin_raison;
};

}  // namespace jeu
