#pragma once
// Contre-batterie : radars et ripostes sur les départs localisés.
// Ébauche : aucune donnée ; radars, repérage au son et ripostes viendront avec le travail sur l'artillerie (sans ticket ouvert).
#include "scripts/combat/composant.h"

namespace jeu {

class ContreBatterie : public ComposantBataille {
 public:
  ContreBatterie();
};

}  // namespace jeu
