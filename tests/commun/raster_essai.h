#pragma once
// Essais (moteur et jeu) : trace une liste de dessin 2D sur le processeur (comme la passe 2D du rendu),
// pour regarder l'interface sans affichage (l'image s'écrit ensuite avec moteur::ecrire_png).
#include <algorithm>
#include <cmath>

#include "moteur/noyau/dessin2d.h"
#include "moteur/noyau/image.h"

namespace essai_ui {

inline glm::vec4 echantillon(const moteur::Image& t, glm::vec2 uv) {
  // Bilinéaire, bords bloqués.
  const float x = uv.x * t.largeur() - 0.5f, y = uv.y * t.hauteur() - 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto lire = [&](int px, int py) {
    px = std::clamp(px, 0, t.largeur() - 1);
    py = std::clamp(py, 0, t.hauteur() - 1);
    const std::uint8_t* p = t.pixel(px, py);
    if (t.canaux() == 1) return glm::vec4(1, 1, 1, p[0] / 255.0f);
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  };
  return glm::mix(glm::mix(lire(x0, y0), lire(x0 + 1, y0), fx), glm::mix(lire(x0, y0 + 1), lire(x0 + 1, y0 + 1), fx), fy);
}

// Trace la liste sur l'image (4 canaux), lot après lot.
inline void tracer(const moteur::ListeDessin2D& liste, moteur::Image& cible) {
  const int W = cible.largeur(), H = cible.hauteur();
  for (const auto& lot : liste.lots) {
    int cx0 = 0, cy0 = 0, cx1 = W, cy1 = H;
    if (lot.decoupe) {
      cx0 = std::max(0, static_cast<int>(std::floor(lot.rect_decoupe.x)));
      cy0 = std::max(0, static_cast<int>(std::floor(lot.rect_decoupe.y)));
      cx1 = std::min(W, static_cast<int>(std::ceil(lot.rect_decoupe.x + lot.rect_decoupe.z)));
      cy1 = std::min(H, static_cast<int>(std::ceil(lot.rect_decoupe.y + lot.rect_decoupe.w)));
    }
    for (std::size_t i = 0; i + 2 < lot.indices.size(); i += 3) {
      const auto& a = lot.sommets[lot.indices[i]];
      const auto& b = lot.sommets[lot.indices[i + 1]];
      const auto& c = lot.sommets[lot.indices[i + 2]];
      const float aire = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                         (b.position.y - a.position.y) * (c.position.x - a.position.x);
      if (std::abs(aire) < 1e-8f) continue;
      const int x0 = std::max(cx0, static_cast<int>(std::floor(std::min({a.position.x, b.position.x, c.position.x}))));
      const int x1 = std::min(cx1, static_cast<int>(std::ceil(std::max({a.position.x, b.position.x, c.position.x}))));
      const int y0 = std::max(cy0, static_cast<int>(std::floor(std::min({a.position.y, b.position.y, c.position.y}))));
      const int y1 = std::min(cy1, static_cast<int>(std::ceil(std::max({a.position.y, b.position.y, c.position.y}))));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const glm::vec2 p(x + 0.5f, y + 0.5f);
          const float w0 = ((b.position.x - p.x) * (c.position.y - p.y) - (b.position.y - p.y) * (c.position.x - p.x)) / aire;
          const float w1 = ((c.position.x - p.x) * (a.position.y - p.y) - (c.position.y - p.y) * (a.position.x - p.x)) / aire;
          const float w2 = 1.0f - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          glm::vec4 col = a.couleur * w0 + b.couleur * w1 + c.couleur * w2;
          if (lot.texture) col *= echantillon(*lot.texture, a.uv * w0 + b.uv * w1 + c.uv * w2);
          std::uint8_t* d = cible.pixel(x, y);
          const float al = std::clamp(col.a, 0.0f, 1.0f);
          for (int k = 0; k < 3; ++k) {
            const float dst = d[k] / 255.0f;
            const float v = lot.additif ? dst + col[k] * al : col[k] * al + dst * (1.0f - al);
            d[k] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
          }
          d[3] = 255;
        }
    }
  }
}

}  // namespace essai_ui
