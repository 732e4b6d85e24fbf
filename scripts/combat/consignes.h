#pragma once
// Consignes permanentes des unités et seuils de repli.
#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Groupe d'unités qui partagent un seuil de repli.
struct GroupeRepli {
  std::vector<moteur::Lien<Unite>> membres;  // vides une fois l'unité libérée
  double seuil = 0.0;
};

class Consignes : public ComposantBataille {
 public:
  Consignes();

  // Seuils de repli, parcourus dans cet ordre.
  static constexpr std::array<double, 4> SEUILS{0.0, 0.25, 0.5, 0.75};

  std::vector<std::shared_ptr<GroupeRepli>> groupes;

  // Efface la consigne des unités (seuils et mouvement en cours gardés).
  void effacer(const std::vector<Unite*>& unites);
  // Passe les unités au seuil qui suit celui de la première, et le rend.
  double seuil_suivant(const std::vector<Unite*>& unites);
  // Ébauches : tenir, patrouiller et escorter arrivent avec les consignes.
  virtual void tenir(const std::vector<Unite*>& unites) {}
  virtual void patrouiller(const std::vector<Unite*>& unites, glm::vec3 a, glm::vec3 b) {}
  virtual void escorter(const std::vector<Unite*>& unites) {}
};

}  // namespace jeu
