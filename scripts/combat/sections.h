#pragma once
// Sections, pelotons et groupes de spécialité, leurs chefs et leurs missions.
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Une section (infanterie), un peloton (chars lourds) ou un groupe de spécialité.
struct Section {
  int camp = 0;
  std::string genre;       // "section", "peloton", "groupe"
  std::string nom;
  std::string specialite;  // clé de spécialité de compagnie
  std::vector<Unite*> membres;
  Unite* chef = nullptr;
  std::string mission;     // "" sans mission
  glm::vec3 but{0.0f};
  Unite* cible = nullptr;
  std::string etat;
  bool contact = false;
  Unite* veilleur = nullptr;  // robot humanoïde qui accompagne la section
};

class Sections : public ComposantBataille {
 public:
  Sections();

  std::vector<std::shared_ptr<Section>> liste;

  // Regroupe les unités données en sections, puis en spécialités de compagnie.
  void former(const std::vector<Unite*>& unites);
  void former_compagnie(const std::vector<Unite*>& unites);
  // Une unité détruite ou retirée (succession du chef) ; ébauche : la succession arrive avec les sections.
  virtual void unite_perdue(Unite& u) {}
};

}  // namespace jeu
