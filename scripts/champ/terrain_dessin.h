#pragma once
// Dessin du champ de bataille : sol (en morceaux éliminés hors du champ, avec un niveau de détail
// selon la distance), bordure jusqu'à l'horizon, eau de la rivière, maisons, pont, gués, arbres,
// talus et haies, et la liste des matériaux programmables que suivent le brouillard et les marques.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/image.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/rendu/maillage.h"
#include "moteur/rendu/materiau.h"

namespace moteur {
class InstanceMaillage;
}

namespace jeu {

class Terrain;

using MateriauSurface = std::shared_ptr<moteur::MateriauProgramme>;

// Le sol dessiné : la grille de hauteurs découpée en morceaux carrés, chacun avec trois niveaux
// de détail ; à chaque image, chaque morceau montre le niveau qui convient à sa distance à la caméra.
class SolMorcele : public moteur::Noeud3D {
 public:
  static constexpr int COTE = 20;      // carrés de grille par côté d'un morceau
  static constexpr int NIVEAUX = 3;    // pas 1, 2 et 4
  explicit SolMorcele(std::string nom = "Sol") : Noeud3D(std::move(nom)) {}

  struct Morceau {
    std::array<moteur::InstanceMaillage*, NIVEAUX> niveaux{};
    glm::vec3 centre{0.0f};
    float rayon = 0.0f;
    int niveau = -1;
  };
  std::vector<Morceau> morceaux;
  // Distances (m) au-delà desquelles un morceau passe au niveau suivant.
  std::array<float, NIVEAUX - 1> seuils{300.0f, 700.0f};

  // Choisit le niveau de chaque morceau pour un oeil donné.
  void choisir_niveaux(const glm::vec3& oeil);

 protected:
  void traiter(double delta) override;
};

class TerrainDessin : public moteur::Noeud {
 public:
  // Branche le dessin sur les étapes de construction du terrain.
  static void brancher(Terrain& t);

  explicit TerrainDessin(Terrain& t);

  Terrain& terrain;
  // Tous les matériaux programmables du champ de bataille, dans l'ordre de création.
  std::vector<MateriauSurface> materiaux;
  MateriauSurface mat_terrain, mat_eau, mat_decor;
  MateriauSurface mat_vent_arbres, mat_vent_haies;
  moteur::ImagePartagee detail;
  // Fond du sol précalculé (le programme du sol le lit au lieu de le recalculer à chaque pixel) :
  // r sol des bois, g bruit lent de l'herbe, b rives, a éloignement de la rivière (champs permis).
  moteur::ImagePartagee fond;
  // Le sol entier : un sommet par point de la grille de hauteurs, avec ses indices.
  moteur::MaillagePartage sol;

  MateriauSurface _nouveau_materiau(const std::string& programme);
  moteur::ImagePartagee _texture_detail() const;
  moteur::ImagePartagee _texture_fond() const;
  static moteur::ImagePartagee _texture_grain();
  void _construire_sol();
  void _construire_bordure();
  void _construire_eau();
  void _construire_decor();
  void _construire_arbres();
  void _construire_talus();
  // Tout, dans l'ordre.
  void dessiner();
  // Chaque matériau reçoit la demi-carte.
  void regler_demi_carte();

  static moteur::MaillagePartage _maillage_arbre(bool conifere);
  static moteur::MaillagePartage _maillage_buisson();
  static moteur::MaillagePartage _maillage_arbre_loin(bool conifere);
  static moteur::MaillagePartage _maillage_buisson_loin();
};

}  // namespace jeu
