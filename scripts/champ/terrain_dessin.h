#pragma once
// Dessin du champ de bataille : sol (en morceaux éliminés hors du champ, avec un niveau de détail
// selon la distance), bordure jusqu'à l'horizon, eau de la rivière, maisons, pont, gués, arbres,
// talus et haies. Les étapes et les matériaux appartiennent au terrain (terrain.h) ; elles ne
// tournent que quand le dessin est branché.
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/image.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"

namespace moteur {
class InstanceMaillage;
}

namespace jeu {

class Terrain;

// Le sol dessiné : la grille de hauteurs découpée en morceaux carrés, chacun avec quatre niveaux
// de détail ; à chaque image, chaque morceau montre le niveau qui convient à sa distance à la caméra.
class SolMorcele : public moteur::Noeud3D {
 public:
  static constexpr int COTE = 20;      // carrés de grille par côté d'un morceau
  static constexpr int NIVEAUX = 4;    // pas 1, 2, 4 et 8
  explicit SolMorcele(std::string nom = "Sol") : Noeud3D(std::move(nom)) {}

  struct Morceau {
    std::array<moteur::InstanceMaillage*, NIVEAUX> niveaux{};
    glm::vec3 centre{0.0f};
    float rayon = 0.0f;
    int niveau = -1;
  };
  std::vector<Morceau> morceaux;
  // Distances (m) au-delà desquelles un morceau passe au niveau suivant.
  // Le dernier ne sert que sur la grande carte (la vue d'ensemble y voit tout le sol à plus de 5 km).
  std::array<float, NIVEAUX - 1> seuils{300.0f, 700.0f, std::numeric_limits<float>::infinity()};

  // Choisit le niveau de chaque morceau pour un oeil donné, distances comptées × `echelle_detail` (celle
  // de la caméra).
  void choisir_niveaux(const glm::vec3& oeil, float echelle_detail = 1.0f);

 protected:
  void traiter(double delta) override;
};

// Branche le dessin sur les étapes de construction du terrain : sol, bordure, eau, décor, arbres,
// talus et haies, puis la demi-carte redonnée à chaque matériau une fois tout construit.
void brancher_dessin(Terrain& t);

}  // namespace jeu
