#pragma once
// Artillerie : pièces, missions de tir et départs repérés.
// Ébauche : seuls les `departs_reperes` existent ; pièces, missions de tir et obus viendront avec le travail sur l'artillerie.
#include <array>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Départ de coups ennemi repéré par un camp.
struct DepartRepere {
  glm::vec3 pos{0.0f};
  double jusqu = 0.0;  // temps de bataille où le repère expire
  moteur::Lien<Unite> piece;  // la pièce peut être détruite avant que le repère n'expire
};

class Artillerie : public ComposantBataille {
 public:
  Artillerie();

  std::array<std::vector<DepartRepere>, 2> departs_reperes;

  // Une pièce d'artillerie vivante.
  static bool est_piece(const Unite* u);
  // Ébauche : la mission de tir arrive avec l'artillerie ; d'ici là, tout tir est refusé.
  virtual std::string ordonner(Unite& u, glm::vec3 point) { return "artillerie pas encore en service"; }
  // Ébauche : l'état d'une pièce écrit sur la vue (vide sans rien à dire) arrive avec l'artillerie.
  virtual std::string texte(const Unite& u) const { return ""; }
};

}  // namespace jeu
