#pragma once
// StyleBoite : boîte plate (fond, bordure par côté, coins arrondis ou coupés, ombre, marges du contenu).
#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/ui/canevas.h"

namespace moteur {

// Côtés (marges, bordures) et coins (rayons).
enum Cote : int { GAUCHE = 0, HAUT = 1, DROITE = 2, BAS = 3 };
enum Coin : int { HAUT_GAUCHE = 0, HAUT_DROITE = 1, BAS_DROITE = 2, BAS_GAUCHE = 3 };

struct StyleBoite {
  glm::vec4 fond{0.6f, 0.6f, 0.6f, 1.0f};
  bool dessiner_centre = true;
  glm::vec4 couleur_bord{0.8f, 0.8f, 0.8f, 1.0f};
  std::array<float, 4> largeur_bord{0, 0, 0, 0};  // par côté
  std::array<float, 4> rayon{0, 0, 0, 0};         // par coin
  int segments_coin = 8;                          // segments par coin : 1 donne un coin coupé à 45°
  bool anticrenelage = true;
  // Marges du contenu par côté ; négative : la largeur de bordure de ce côté.
  std::array<float, 4> marge{-1, -1, -1, -1};
  glm::vec4 couleur_ombre{0.0f, 0.0f, 0.0f, 0.6f};
  float taille_ombre = 0.0f;
  glm::vec2 decalage_ombre{0.0f};
  bool vide = false;  // style sans rien à dessiner (pas de cadre de focus, par exemple)

  static std::shared_ptr<StyleBoite> creer(glm::vec4 fond) {
    auto s = std::make_shared<StyleBoite>();
    s->fond = fond;
    return s;
  }
  static std::shared_ptr<StyleBoite> creer_vide() {
    auto s = std::make_shared<StyleBoite>();
    s->vide = true;
    s->dessiner_centre = false;
    s->marge = {0, 0, 0, 0};
    return s;
  }

  void regler_rayon_tous(float r) { rayon = {r, r, r, r}; }
  void regler_largeur_bord_tous(float l) { largeur_bord = {l, l, l, l}; }
  void regler_marge_tous(float m) { marge = {m, m, m, m}; }
  void regler_marge(Cote c, float m) { marge[c] = m; }
  float marge_effective(Cote c) const { return marge[c] >= 0.0f ? marge[c] : largeur_bord[c]; }
  // Place prise par les marges (gauche + droite, haut + bas).
  glm::vec2 taille_marges() const {
    return {marge_effective(GAUCHE) + marge_effective(DROITE), marge_effective(HAUT) + marge_effective(BAS)};
  }
  Rect2D rect_contenu(Rect2D r) const {
    return {r.position + glm::vec2(marge_effective(GAUCHE), marge_effective(HAUT)), r.taille - taille_marges()};
  }
  bool a_bord() const {
    return couleur_bord.a > 0.0f &&
           (largeur_bord[0] > 0 || largeur_bord[1] > 0 || largeur_bord[2] > 0 || largeur_bord[3] > 0);
  }

  // Contour extérieur (sens horaire à l'écran, en partant du coin haut gauche) ; `retrait` par côté
  // le rentre (bord intérieur de la bordure), les rayons diminuant d'autant.
  std::vector<glm::vec2> contour(Rect2D r, std::array<float, 4> retrait = {0, 0, 0, 0}) const;
  void dessiner(Canevas& c, Rect2D r) const;
};

using StylePartage = std::shared_ptr<StyleBoite>;

}  // namespace moteur
