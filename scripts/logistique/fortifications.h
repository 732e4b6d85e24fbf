#pragma once
// Retranchement de l'infanterie : positions creusées et leurs paliers.
// Ébauche : seule la liste `positions` (vide) existe ; le retranchement de l'infanterie viendra avec le travail sur le génie (sans ticket ouvert).
#include <array>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Position retranchée d'infanterie.
struct PositionRetranchee {
  glm::vec3 pos{0.0f};
  moteur::Lien<Unite> occupant;  // l'unité peut être détruite dans la position
  std::array<bool, 2> vue{false, false};  // le camp a vu la position
  int palier = 0;
};

class Fortifications : public ComposantBataille {
 public:
  Fortifications();

  std::vector<std::shared_ptr<PositionRetranchee>> positions;

  // Peut se retrancher : vivante, infanterie, au sol, commandable, pas déguisée.
  static bool peut(const Unite* u);
  // Ébauches : le creusement et sa ligne d'état arrivent avec le retranchement.
  virtual int retrancher(const std::vector<Unite*>& unites) { return 0; }
  virtual std::string texte(const Unite& u) const { return ""; }
  // Détache l'unité de sa position (la position garde son palier).
  void liberer(Unite& u);
  // La position d'infanterie la plus proche dans le rayon, libre ou tenue par `u` ; nulle sans.
  std::shared_ptr<PositionRetranchee> position_libre(const glm::vec3& p, const Unite* u, double rayon) const;
  // Rayon de discrétion d'une unité à moins de 6 m de son retranchement creusé jusqu'à la tranchée
  // (palier 2) ou plus ; 0 sinon.
  double discretion(const Unite& u) const;
};

}  // namespace jeu
