#pragma once
// Consignes permanentes des unités et seuils de repli.
#include <memory>
#include <vector>

#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Groupe d'unités qui partagent un seuil de repli.
struct GroupeRepli {
  std::vector<Unite*> membres;
  double seuil = 0.0;
};

class Consignes : public ComposantBataille {
 public:
  Consignes();

  std::vector<std::shared_ptr<GroupeRepli>> groupes;
};

}  // namespace jeu
