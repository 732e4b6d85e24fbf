#pragma once
// Primitives de maillage à facettes : chaque face reçoit une couleur et une normale, les sommets ne
// sont pas partagés. Tous les objets solides du jeu (véhicules, figurines, maisons, ouvrages…) sont
// assemblés avec ces primitives sur un constructeur fourni par l'appelant.
#include <array>

#include <glm/glm.hpp>

#include "moteur/maths/couleur.h"
#include "moteur/maths/transformation.h"
#include "moteur/scene/maillage.h"

namespace jeu {

class Geo {
 public:
  Geo() = delete;

  using Constructeur = moteur::ConstructeurMaillage;
  using Couleur = moteur::Couleur;
  using Xf = moteur::Transformation;

  // Noir transparent : « pas de couleur propre au dessus ».
  static constexpr Couleur SANS_COULEUR{0.0f, 0.0f, 0.0f, 0.0f};

  // Quad plat (a, b, c, d dans l'ordre du tour) : deux triangles (a, c, b) et (a, d, c).
  static void _quad(Constructeur& st, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const Couleur& col);
  static void _tri(Constructeur& st, glm::vec3 a, glm::vec3 b, glm::vec3 c, const Couleur& col);
  // Même quad, enroulé pour que sa normale regarde vers `vers`.
  static void _quad_oriente(Constructeur& st, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 vers,
                            const Couleur& col);
  static void _tri_oriente(Constructeur& st, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 vers,
                           const Couleur& col);
  // Bloc fermé à huit coins : 0..3 autour du bas (gauche-avant, droite-avant, droite-arrière,
  // gauche-arrière), 4..7 au-dessus d'eux.
  static void coins(Constructeur& st, const std::array<glm::vec3, 8>& p, const Couleur& col,
                    const Couleur& haut_col = SANS_COULEUR);
  // Boîte de centre c et de taille s ; biseaux avant et arrière du dessus, retrait du dessus sur les côtés.
  static void boite(Constructeur& st, glm::vec3 c, glm::vec3 s, const Couleur& col, float bev_av = 0.0f,
                    float bev_ar = 0.0f, float retrait_haut = 0.0f, const Couleur& haut_col = SANS_COULEUR,
                    const Xf& xf = Xf());
  // Prisme ou tronc de cône fermé : axe 0 (x), 1 (y) ou 2 (vers l'avant, -z) ; rayon_fin < 0 : rayon.
  static void cylindre(Constructeur& st, glm::vec3 c, float rayon, float longueur, int axe, const Couleur& col,
                       int cotes = 10, const Xf& xf = Xf(), float rayon_fin = -1.0f);
  // Toit à deux pans : c au niveau des avant-toits, faîtage le long de x, débords 0,4 et 0,3.
  static void toit(Constructeur& st, glm::vec3 c, glm::vec3 s, float hauteur, const Couleur& col,
                   const Xf& xf = Xf());
};

}  // namespace jeu
