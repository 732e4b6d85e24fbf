#pragma once
// Appui hors carte.
// Ébauche : aucune donnée ; l'appui hors carte de la grande carte viendra avec le travail sur l'appui.
#include "scripts/combat/composant.h"

namespace jeu {

class AppuiHorsCarte : public ComposantBataille {
 public:
  AppuiHorsCarte();
};

}  // namespace jeu
