#include "moteur/ui/style_boite.h"

#include <algorithm>
#include <cmath>

#include "moteur/maths/maths.h"

namespace moteur {

namespace {
constexpr float PI_F = static_cast<float>(PI);

// Bande entre deux contours de même nombre de points (ombre, bordure, frange), chaque contour
// de sa couleur.
void anneau(Canevas& c, const std::vector<glm::vec2>& a, glm::vec4 couleur_a, const std::vector<glm::vec2>& b,
            glm::vec4 couleur_b) {
  std::vector<Sommet2D> s;
  std::vector<std::uint32_t> idx;
  const auto n = static_cast<std::uint32_t>(a.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    s.push_back({a[i], {}, couleur_a});
    s.push_back({b[i], {}, couleur_b});
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t p = 2 * i, q = 2 * ((i + 1) % n);
    idx.insert(idx.end(), {p, p + 1, q + 1, p, q + 1, q});
  }
  c.triangles(s, idx);
}
}  // namespace

std::vector<glm::vec2> StyleBoite::contour(Rect2D r, std::array<float, 4> retrait) const {
  const float x0 = r.position.x + retrait[GAUCHE], y0 = r.position.y + retrait[HAUT];
  const float x1 = r.position.x + r.taille.x - retrait[DROITE], y1 = r.position.y + r.taille.y - retrait[BAS];
  const float w = std::max(0.0f, x1 - x0), h = std::max(0.0f, y1 - y0);
  // Rayons ramenés pour tenir dans la boîte (deux coins voisins ne se chevauchent pas).
  std::array<float, 4> ray;
  const std::array<float, 4> ret_coin = {std::max(retrait[GAUCHE], retrait[HAUT]), std::max(retrait[HAUT], retrait[DROITE]),
                                         std::max(retrait[DROITE], retrait[BAS]), std::max(retrait[BAS], retrait[GAUCHE])};
  for (int i = 0; i < 4; ++i) ray[i] = std::max(0.0f, rayon[i] - ret_coin[i]);
  const float f = std::min({1.0f, w / std::max(1e-6f, ray[0] + ray[1]), w / std::max(1e-6f, ray[3] + ray[2]),
                            h / std::max(1e-6f, ray[0] + ray[3]), h / std::max(1e-6f, ray[1] + ray[2])});
  for (float& v : ray) v *= f;
  const int seg = std::max(1, segments_coin);
  const glm::vec2 centres[4] = {{x0 + ray[0], y0 + ray[0]}, {x0 + w - ray[1], y0 + ray[1]},
                                {x0 + w - ray[2], y0 + h - ray[2]}, {x0 + ray[3], y0 + h - ray[3]}};
  const float depart[4] = {PI_F, 1.5f * PI_F, 0.0f, 0.5f * PI_F};
  std::vector<glm::vec2> pts;
  pts.reserve(4 * (seg + 1));
  for (int c = 0; c < 4; ++c) {
    // Un coin arrondi garde ses points même ramené à rien (bordure plus large que lui) : les
    // contours d'une même boîte se correspondent point à point.
    if (rayon[c] <= 0.0f) {
      pts.push_back(centres[c]);
      continue;
    }
    for (int i = 0; i <= seg; ++i) {
      const float a = depart[c] + 0.5f * PI_F * static_cast<float>(i) / static_cast<float>(seg);
      pts.push_back(centres[c] + ray[c] * glm::vec2(std::cos(a), std::sin(a)));
    }
  }
  return pts;
}

void StyleBoite::dessiner(Canevas& c, Rect2D r) const {
  if (vide || r.taille.x <= 0.0f || r.taille.y <= 0.0f) return;
  // Ombre : le contour agrandi et décalé, fondu vers l'extérieur.
  if (taille_ombre > 0.0f && couleur_ombre.a > 0.0f) {
    const Rect2D ro{r.position + decalage_ombre, r.taille};
    const auto interieur = contour(ro);
    const float t = taille_ombre;
    const auto exterieur = contour({ro.position - glm::vec2(t), ro.taille + glm::vec2(2 * t)});
    c.polygone(interieur, couleur_ombre);
    if (interieur.size() == exterieur.size()) {
      glm::vec4 tr = couleur_ombre;
      tr.a = 0.0f;
      anneau(c, interieur, couleur_ombre, exterieur, tr);
    }
  }
  const auto ext = contour(r);
  const bool bord = a_bord();
  if (bord) {
    const auto inter = contour(r, largeur_bord);
    if (dessiner_centre && fond.a > 0.0f) c.polygone(inter, fond, false);
    // Anneau de la bordure entre les deux contours (même nombre de points).
    anneau(c, ext, couleur_bord, inter, couleur_bord);
    if (anticrenelage) {
      // Frange extérieure seule (le polygone vide n'a pas d'intérieur dessiné).
      glm::vec4 tr = couleur_bord;
      tr.a = 0.0f;
      const auto grand = contour({r.position - glm::vec2(1.0f), r.taille + glm::vec2(2.0f)});
      if (grand.size() == ext.size()) anneau(c, ext, couleur_bord, grand, tr);
    }
  } else if (dessiner_centre && fond.a > 0.0f) {
    c.polygone(ext, fond, anticrenelage);
  }
}

}  // namespace moteur
