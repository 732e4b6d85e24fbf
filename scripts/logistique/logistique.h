#pragma once
// Logistique des deux camps : bases déployables, itinéraires de ravitaillement, convois, gisements.
// Ébauche : les deux `CampLogistique` et les `gisements` existent, `preparer` est vide ; bases, itinéraires, rations et convois viennent avec le ticket 17, gisements, ravitaillement et réparation plus tard (sans ticket ouvert).
#include <array>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// État logistique d'un camp.
struct CampLogistique {
  glm::vec3 base_pos{0.0f};
  std::string etat = "active";  // "active", "retiree", "detruite"
  double res_arrivees = 0.0;
  std::vector<glm::vec3> msr;   // de l'entrée de carte jusqu'à la base
  glm::vec3 entree{0.0f};
  std::vector<std::string> remplacements;
  int reserve = 0;
};

// Gisement de ressources.
struct Gisement {
  glm::vec3 pos{0.0f};
  std::string genre;  // "carburant", "mine", "entrepot", "carriere", "terres_rares"
  int occupant = -1;  // -1 personne, 0 ou 1 un seul camp, 2 les deux
};

class Logistique : public ComposantBataille {
 public:
  Logistique();

  static constexpr double OBJECTIF = 250.0;
  static constexpr double RAYON_RECOLTE = 50.0;

  std::array<CampLogistique, 2> camps;
  std::vector<Gisement> gisements;

  // Bases des deux camps, itinéraires et dépôts.
  void preparer();
  CampLogistique& camp(int c) { return camps[c]; }
  // Ébauches : les rations et le suivi des pertes arrivent avec la logistique.
  virtual bool affame(int camp) const { return false; }
  virtual void unite_detruite(Unite& u) {}
};

}  // namespace jeu
