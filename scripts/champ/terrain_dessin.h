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

  static constexpr int GROUPE = 3;     // morceaux par côté d'un groupe (niveau le plus grossier)

  struct Morceau {
    std::array<moteur::InstanceMaillage*, NIVEAUX> niveaux{};
    glm::vec3 centre{0.0f};
    float rayon = 0.0f;
    int niveau = -1;
    int groupe = -1;  // indice dans `groupes`
  };
  // GROUPE × GROUPE morceaux voisins au niveau le plus grossier, réunis en un seul maillage (les mêmes
  // triangles, jupes comprises) : quand tous y sont, le groupe se dessine d'un appel à leur place. Au loin,
  // la vue rasante du drone voit sinon des centaines de morceaux de quelques dizaines de triangles, et le
  // rendu logiciel paie chaque appel de dessin plus cher que ses triangles.
  struct Groupe {
    moteur::InstanceMaillage* dessin = nullptr;
    glm::vec3 centre{0.0f};
    float rayon = 0.0f;
    std::vector<int> membres;  // indices dans `morceaux`
    bool actif = false;
  };
  std::vector<Morceau> morceaux;
  std::vector<Groupe> groupes;
  // Distances (m) au-delà desquelles un morceau passe au niveau suivant.
  std::array<float, NIVEAUX - 1> seuils{300.0f, 700.0f, std::numeric_limits<float>::infinity()};

  // Choisit le niveau de chaque morceau pour un oeil donné, distances comptées × `echelle_detail` (celle
  // de la caméra), et les groupes qui se dessinent à la place de leurs morceaux.
  void choisir_niveaux(const glm::vec3& oeil, float echelle_detail = 1.0f);

 protected:
  void traiter(double delta) override;
};

// Branche le dessin sur les étapes de construction du terrain : sol, bordure, eau, décor, arbres,
// talus et haies, puis la demi-carte redonnée à chaque matériau une fois tout construit.
void brancher_dessin(Terrain& t);

}  // namespace jeu
