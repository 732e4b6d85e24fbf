#pragma once
// Ce que les débris demandent au noeud détruit : la hauteur du sol sous un point du monde. Une
// unité de la bataille y répond par son terrain ; tout autre noeud n'a pas de sol connu.
#include <optional>

namespace jeu {

class SurLeSol {
 public:
  virtual ~SurLeSol() = default;
  virtual std::optional<float> hauteur_sol(float x, float z) const = 0;
};

}  // namespace jeu
