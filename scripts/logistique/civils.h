#pragma once
// Civils du champ de bataille et réputation.
// Ébauche : seule la liste `civils` (vide) existe ; population, déplacements, pertes et réputation viendront avec le travail sur les civils.
#include <vector>
#include <string>
#include <glm/glm.hpp>

#include "scripts/combat/composant.h"

namespace jeu {

// Un civil.
struct Civil {
  std::string etat = "marche";  // "marche", "pause", "fuite", "blesse", "abrite", "mort"
  glm::vec3 pos{0.0f};
};

class Civils : public ComposantBataille {
 public:
  Civils();

  static constexpr double DISTANCE_NON_TIR = 15.0;
  static constexpr double RAYON_ALERTE = 160.0;

  std::vector<Civil> civils;
  // Un civil ni mort ni abrité à moins de `rayon` du point (distance au sol).
  bool proche(const glm::vec3& p, double rayon) const;
};

}  // namespace jeu
