#pragma once
// Génie de campagne : épaulements, fosses, barbelés, déminage, postes et ponts.
// Ébauche : seuls `mode`, la liste `epaulements` (vide) et l'enregistrement `Chantier` existent ; ordres de travaux, chantiers et ouvrages viendront avec le travail sur le génie (sans ticket ouvert).
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Épaulement pour char.
struct Epaulement {
  int camp = 0;
  glm::vec3 pos{0.0f};
  moteur::Lien<Unite> occupant;  // l'unité peut être détruite dans l'épaulement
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
  // Postes avancés bâtis, dans l'ordre (un poste détruit y reste) ; zone de 60 m autour de chacun.
  static constexpr double RAYON_POSTE = 60.0;
  std::vector<moteur::Lien<Unite>> postes;
  // Ébauche : le texte du chantier d'une unité arrive avec les ordres de travaux.
  virtual std::string texte(const Unite& u) const { return ""; }

  // Rayon de discrétion d'une unité dans son épaulement, silencieuse depuis plus de 10 s ; 0 sinon.
  double discretion(const Unite& u) const;
  // Le premier épaulement du rayon sans occupant vivant ; nul sans.
  std::shared_ptr<Epaulement> epaulement_libre(const glm::vec3& p, double rayon = 6.0) const;
};

}  // namespace jeu
