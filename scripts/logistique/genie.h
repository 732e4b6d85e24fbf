#pragma once
// Génie de campagne : épaulements, fosses, barbelés, déminage, postes et ponts.
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Épaulement pour char.
struct Epaulement {
  int camp = 0;
  glm::vec3 pos{0.0f};
  Unite* occupant = nullptr;
};

// Ordre de travaux d'une unité.
struct Chantier {
  std::string travail;
  glm::vec3 point{0.0f};
};

class Genie : public ComposantBataille {
 public:
  Genie();

  // Mode de pose armé, "" sans mode.
  std::string mode;
  std::vector<std::shared_ptr<Epaulement>> epaulements;

  // Rayon de discrétion d'une unité dans son épaulement, silencieuse depuis plus de 10 s ; 0 sinon.
  double discretion(const Unite& u) const;
};

}  // namespace jeu
