/*
 * Turns 2D drawing requests into coloured, optionally textured triangles appended to a batch of
 * the draw list. Strokes go through bande, round joints and caps through eventail, and filled
 * outlines through trianguler; they end in triangles, which transforms the points, applies the
 * tint and fills the batch chosen by lot. Transform, clip, blending, opacity and modulation are
 * state read at the moment a shape is drawn, so they must be set before it. Shapes are computed in
 * input coordinates, and pixel gives the size of one output pixel there, for fringes and thin
 * lines.
 */
#include "moteur/ui/canevas.h"

#include <algorithm>
#include <cmath>

#include "moteur/maths/maths.h"
#include "moteur/ui/police.h"
#include "moteur/ui/style_boite.h"
#include "moteur/ui/theme.h"

namespace moteur {

namespace {
constexpr float PI_F = static_cast<float>(PI);

// Unit normal of the segment, its direction (x, y) turned to (-y, x): from (0, 0) to (10, 0) it is
// (0, 1). Coincident points give a zero vector.
glm::vec2 normale(glm::vec2 a, glm::vec2 b) {
  glm::vec2 d = b - a;
  const float l = glm::length(d);
  if (l < 1e-6f) return {0.0f, 0.0f};
  d /= l;
  return {-d.y, d.x};
}

// Signed area, whose sign gives the winding: (0, 0), (1, 0), (1, 1), (0, 1) gives +1, and the same
// points reversed give -1. Callers use the sign alone.
float aire(const std::vector<glm::vec2>& p) {
  float s = 0.0f;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) {
    const glm::vec2 a = p[i], b = p[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
  return s * 0.5f;
}

// Positive when c is on the side of line ab that normale points to, zero when the points are
// aligned.
float croix(glm::vec2 a, glm::vec2 b, glm::vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
}  // namespace

// Disjoint rectangles would give a negative size; clamped to zero, the result is empty and
// contient rejects every point.
Rect2D Rect2D::intersection(const Rect2D& b) const {
  const glm::vec2 p = glm::max(position, b.position);
  const glm::vec2 f = glm::min(fin(), b.fin());
  return {p, glm::max(f - p, glm::vec2(0.0f))};
}

// Ear clipping: cuts off a convex corner whose triangle holds no other remaining vertex, until
// three vertices are left. A simple polygon of n points gives n - 2 triangles, and fewer than
// three points give none.
std::vector<std::uint32_t> trianguler(const std::vector<glm::vec2>& points) {
  std::vector<std::uint32_t> r;
  const std::size_t n = points.size();
  if (n < 3) return r;
  std::vector<std::uint32_t> reste(n);
  for (std::size_t i = 0; i < n; ++i) reste[i] = static_cast<std::uint32_t>(i);
  const float sens = aire(points) >= 0.0f ? 1.0f : -1.0f;
  std::size_t garde = 0;
  while (reste.size() > 3 && garde < n * n) {
    ++garde;
    bool coupe = false;
    const std::size_t m = reste.size();
    for (std::size_t i = 0; i < m; ++i) {
      const std::uint32_t ia = reste[(i + m - 1) % m], ib = reste[i], ic = reste[(i + 1) % m];
      const glm::vec2 a = points[ia], b = points[ib], c = points[ic];
      if (croix(a, b, c) * sens <= 0.0f) continue;  // sommet rentrant
      bool dedans = false;
      // The tests below accept zero, so a vertex lying exactly on the triangle's edge also
      // disqualifies the ear.
      for (std::uint32_t k : reste) {
        if (k == ia || k == ib || k == ic) continue;
        const glm::vec2 p = points[k];
        if (croix(a, b, p) * sens >= 0 && croix(b, c, p) * sens >= 0 && croix(c, a, p) * sens >= 0) {
          dedans = true;
          break;
        }
      }
      if (dedans) continue;
      r.insert(r.end(), {ia, ib, ic});
      // Erasing shifts the positions and changes the neighbours, so the scan stops and restarts on
      // the shorter list.
      reste.erase(reste.begin() + static_cast<std::ptrdiff_t>(i));
      coupe = true;
      break;
    }
    if (!coupe) break;  // polygone dégénéré : on finit en éventail
  }
  // Adds the last triangle when three vertices are left; after an early stop, it fans out over
  // what remains from reste[0].
  for (std::size_t i = 1; i + 1 < reste.size(); ++i) r.insert(r.end(), {reste[0], reste[i], reste[i + 1]});
  return r;
}

void Canevas::regler_decoupe(bool active, Rect2D rect) {
  _decoupe = active;
  _rect_decoupe = rect;
}

Lot2D& Canevas::lot(const std::shared_ptr<const Image>& texture) {
  return _liste->lot(texture, _additif, _decoupe, _rect_decoupe.vec());
}

// The larger axis scale decides: at (2, 1) an output pixel measures 0.5. A scale near zero gives 1
// instead of a huge value.
float Canevas::pixel() const {
  const float e = std::max(std::abs(_echelle.x), std::abs(_echelle.y));
  return e > 1e-6f ? 1.0f / e : 1.0f;
}

void Canevas::triangles(const std::vector<Sommet2D>& sommets, const std::vector<std::uint32_t>& indices,
                        const std::shared_ptr<const Image>& texture) {
  if (sommets.empty() || indices.empty()) return;
  Lot2D& l = lot(texture);
  // The batch may already hold other shapes: with 8 vertices present, local index 2 becomes 10.
  // Read this before adding vertices.
  const auto base = static_cast<std::uint32_t>(l.sommets.size());
  for (const Sommet2D& s : sommets) l.sommets.push_back({transformer(s.position), s.uv, teinte(s.couleur)});
  for (std::uint32_t i : indices) l.indices.push_back(base + i);
}

// Pushes each kept point out to both sides and joins the pairs with quads, so that neighbouring
// segments share the vertices of their joint. couleurs_in must not be empty; its last colour
// serves for any points beyond its end.
void Canevas::bande(const std::vector<glm::vec2>& pts_in, const std::vector<glm::vec4>& couleurs_in, float largeur,
                    bool ferme, bool lisse) {
  // Points consécutifs confondus retirés (ils n'ont pas de direction).
  std::vector<glm::vec2> pts;
  std::vector<glm::vec4> coul;
  for (std::size_t i = 0; i < pts_in.size(); ++i) {
    if (!pts.empty() && glm::length(pts_in[i] - pts.back()) < 1e-5f) continue;
    pts.push_back(pts_in[i]);
    coul.push_back(couleurs_in[std::min(i, couleurs_in.size() - 1)]);
  }
  // A closed line may repeat its first point at the end; the copy is dropped, since the closing
  // segment is built below anyway.
  if (ferme && pts.size() > 2 && glm::length(pts.front() - pts.back()) < 1e-5f) {
    pts.pop_back();
    coul.pop_back();
  }
  const std::size_t n = pts.size();
  if (n < 2) return;
  const float px = pixel();
  // Un trait plus fin qu'un pixel garde un pixel de large, son opacité réduite d'autant.
  float attenuation = 1.0f;
  float demi = largeur * 0.5f;
  // At scale 1, a width of 0.25 is drawn one pixel wide with a quarter of its alpha.
  if (lisse && largeur < px) {
    attenuation = largeur / px;
    demi = px * 0.5f;
  }
  const float frange = lisse ? px : 0.0f;
  std::vector<glm::vec2> off(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool a_prec = ferme || i > 0, a_suiv = ferme || i + 1 < n;
    const glm::vec2 np = a_prec ? normale(pts[(i + n - 1) % n], pts[i]) : glm::vec2(0.0f);
    const glm::vec2 ns = a_suiv ? normale(pts[i], pts[(i + 1) % n]) : glm::vec2(0.0f);
    glm::vec2 m = np + ns;
    if (!a_prec) m = ns;
    if (!a_suiv) m = np;
    const float l = glm::length(m);
    // The normals cancel when the line turns straight back, which leaves no bisector to follow.
    if (l < 1e-6f) {
      off[i] = ns;
      continue;
    }
    m /= l;
    // Dividing by this cosine keeps the width constant along the segments: at a right angle d is
    // about 0.707 and the offset grows to 1.414. The floor of 0.25 limits it to four half-widths
    // on sharp turns.
    const float d = glm::dot(m, a_prec ? np : ns);
    off[i] = m / std::max(d, 0.25f);  // limite d'onglet
  }
  std::vector<Sommet2D> s;
  std::vector<std::uint32_t> idx;
  // Each point stores its two solid edges, then its two transparent ones if smoothed; the index
  // offsets below rely on that order.
  const int par_point = lisse ? 4 : 2;
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec4 c = coul[i];
    c.a *= attenuation;
    glm::vec4 t = c;
    t.a = 0.0f;
    s.push_back({pts[i] + off[i] * demi, {}, c});
    s.push_back({pts[i] - off[i] * demi, {}, c});
    if (lisse) {
      s.push_back({pts[i] + off[i] * (demi + frange), {}, t});
      s.push_back({pts[i] - off[i] * (demi + frange), {}, t});
    }
  }
  const std::size_t segs = ferme ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i) {
    const auto a = static_cast<std::uint32_t>(i * par_point), b = static_cast<std::uint32_t>(((i + 1) % n) * par_point);
    idx.insert(idx.end(), {a, a + 1, b + 1, a, b + 1, b});
    if (lisse) {
      idx.insert(idx.end(), {a + 2, a, b, a + 2, b, b + 2});
      idx.insert(idx.end(), {a + 1, a + 3, b + 3, a + 1, b + 3, b + 1});
    }
  }
  triangles(s, idx);
}

void Canevas::ligne(glm::vec2 a, glm::vec2 b, glm::vec4 couleur, float largeur, bool lisse) {
  bande({a, b}, {couleur}, largeur, false, lisse);
}

// A length of 8 with dashes of 3 gives 0 to 3 and 6 to 8, the last one cut at b. A dash length of
// zero would keep the loop from advancing.
void Canevas::ligne_pointillee(glm::vec2 a, glm::vec2 b, glm::vec4 couleur, float largeur, float tiret, bool lisse) {
  const float l = glm::length(b - a);
  if (l < 1e-6f || tiret <= 0.0f) return;
  const glm::vec2 d = (b - a) / l;
  for (float t = 0.0f; t < l; t += tiret * 2.0f)
    bande({a + d * t, a + d * std::min(t + tiret, l)}, {couleur}, largeur, false, lisse);
}

void Canevas::polyligne(const std::vector<glm::vec2>& points, glm::vec4 couleur, float largeur, OptionsTrait o) {
  polyligne_couleurs(points, {couleur}, largeur, o);
}

void Canevas::polyligne_couleurs(const std::vector<glm::vec2>& points, const std::vector<glm::vec4>& couleurs,
                                 float largeur, OptionsTrait o) {
  if (points.size() < 2 || couleurs.empty()) return;
  auto couleur = [&](std::size_t i) { return couleurs[std::min(i, couleurs.size() - 1)]; };
  const std::size_t n = points.size();
  if (!o.joints_arrondis) {
    bande(points, couleurs, largeur, o.ferme, o.lisse);
  } else {
    // Joints ronds : chaque segment seul, et à chaque jonction le secteur qui comble l'extérieur
    // du virage (pas de recouvrement : un trait additif ou translucide reste uniforme).
    const std::size_t segs = o.ferme ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i)
      bande({points[i], points[(i + 1) % n]}, {couleur(i), couleur((i + 1) % n)}, largeur, false, o.lisse);
    for (std::size_t i = (o.ferme ? 0 : 1); i < (o.ferme ? n : n - 1); ++i) {
      const glm::vec2 p = points[i];
      const glm::vec2 n1 = normale(points[(i + n - 1) % n], p), n2 = normale(p, points[(i + 1) % n]);
      // Direction of the second segment, recovered from its normal. For (0, 0), (10, 0), (10, 10),
      // both n1 and d2 are (0, 1), so cote is -1 and the sector runs from -90° to 0°, over the
      // outer corner.
      const glm::vec2 d2 = glm::vec2(n2.y, -n2.x);
      const float cote = glm::dot(n1, d2) < 0.0f ? 1.0f : -1.0f;  // côté où les bords s'écartent
      const float a0 = std::atan2(cote * n1.y, cote * n1.x);
      // Brought within half a turn below, so that the sector takes the short way: from 170° to
      // -170° is +20°, not -340°.
      float balayage = std::atan2(cote * n2.y, cote * n2.x) - a0;
      while (balayage > PI_F) balayage -= 2.0f * PI_F;
      while (balayage < -PI_F) balayage += 2.0f * PI_F;
      eventail(p, largeur * 0.5f, a0, balayage, couleur(i));
    }
  }
  if (o.bouts_arrondis && !o.ferme) {
    // Demi-disques tournés vers l'extérieur du trait.
    const glm::vec2 n0 = normale(points[0], points[1]), nf = normale(points[n - 2], points[n - 1]);
    eventail(points.front(), largeur * 0.5f, std::atan2(n0.y, n0.x), PI_F, couleur(0));
    eventail(points.back(), largeur * 0.5f, std::atan2(nf.y, nf.x), -PI_F, couleur(n - 1));
  }
}

// Vertex 0 is the centre and the rim follows. A sweep near zero, as at a straight joint, draws
// nothing.
void Canevas::eventail(glm::vec2 centre, float rayon, float debut, float balayage, glm::vec4 couleur) {
  if (rayon <= 0.0f || std::abs(balayage) < 1e-4f) return;
  const int n = std::clamp(static_cast<int>(std::abs(balayage) / (PI_F / 12.0f)) + 1, 1, 24);
  std::vector<Sommet2D> s{{centre, {}, couleur}};
  std::vector<std::uint32_t> idx;
  for (int i = 0; i <= n; ++i) {
    const float a = debut + balayage * static_cast<float>(i) / static_cast<float>(n);
    s.push_back({centre + rayon * glm::vec2(std::cos(a), std::sin(a)), {}, couleur});
    if (i > 0) idx.insert(idx.end(), {0u, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
  }
  triangles(s, idx);
}

// A full turn omits the final point, which would fall on the first, and lets bande close the ring:
// 4 segments use 0°, 90°, 180° and 270°. A partial arc needs segments + 1 points.
void Canevas::arc(glm::vec2 centre, float rayon, float debut, float fin, int segments, glm::vec4 couleur,
                  float largeur, bool lisse) {
  segments = std::max(1, segments);
  std::vector<glm::vec2> pts;
  const bool plein_tour = std::abs(fin - debut) >= 2.0f * PI_F - 1e-4f;
  const int n = plein_tour ? segments : segments + 1;
  for (int i = 0; i < n; ++i) {
    const float a = debut + (fin - debut) * static_cast<float>(i) / static_cast<float>(segments);
    pts.push_back(centre + rayon * glm::vec2(std::cos(a), std::sin(a)));
  }
  bande(pts, {couleur}, largeur, plein_tour, lisse);
}

void Canevas::anneau(glm::vec2 centre, float rayon, int segments, glm::vec4 couleur, float largeur, bool lisse) {
  arc(centre, rayon, 0.0f, 2.0f * PI_F, segments, couleur, largeur, lisse);
}

void Canevas::polygone_couleurs(const std::vector<glm::vec2>& points, const std::vector<glm::vec4>& couleurs) {
  if (points.size() < 3 || couleurs.empty()) return;
  std::vector<Sommet2D> s;
  for (std::size_t i = 0; i < points.size(); ++i) s.push_back({points[i], {}, couleurs[std::min(i, couleurs.size() - 1)]});
  triangles(s, trianguler(points));
}

void Canevas::polygone(const std::vector<glm::vec2>& points, glm::vec4 couleur, bool lisse) {
  if (points.size() < 3) return;
  std::vector<Sommet2D> s;
  for (const auto& p : points) s.push_back({p, {}, couleur});
  std::vector<std::uint32_t> idx = trianguler(points);
  if (lisse) {
    // Frange extérieure d'un pixel, de la couleur au transparent.
    const std::size_t n = points.size();
    // With a positive area normale points inwards, hence the minus sign.
    const float sens = aire(points) >= 0.0f ? -1.0f : 1.0f;  // normale vers l'extérieur
    const float px = pixel();
    glm::vec4 t = couleur;
    t.a = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      const glm::vec2 np = normale(points[(i + n - 1) % n], points[i]), ns = normale(points[i], points[(i + 1) % n]);
      glm::vec2 m = np + ns;
      const float l = glm::length(m);
      m = l > 1e-6f ? m / l : ns;
      const float d = std::max(glm::dot(m, ns), 0.25f);
      s.push_back({points[i] + m * (sens * px / d), {}, t});
    }
    for (std::size_t i = 0; i < n; ++i) {
      const auto a = static_cast<std::uint32_t>(i), b = static_cast<std::uint32_t>((i + 1) % n);
      const auto fa = static_cast<std::uint32_t>(n + i), fb = static_cast<std::uint32_t>(n + (i + 1) % n);
      idx.insert(idx.end(), {a, fa, fb, a, fb, b});
    }
  }
  triangles(s, idx);
}

void Canevas::rectangle(Rect2D r, glm::vec4 couleur, bool plein, float largeur) {
  const glm::vec2 a = r.position, b = r.fin();
  if (plein) {
    triangles({{a, {}, couleur}, {{b.x, a.y}, {}, couleur}, {b, {}, couleur}, {{a.x, b.y}, {}, couleur}},
              {0, 1, 2, 0, 2, 3});
    return;
  }
  // Contour : le trait est centré sur le bord, comme une polyligne fermée.
  bande({a, {b.x, a.y}, b, {a.x, b.y}}, {couleur}, largeur, true, false);
}

void Canevas::cercle(glm::vec2 centre, float rayon, glm::vec4 couleur, int segments, bool lisse) {
  if (rayon <= 0.0f) return;
  // The number of sides follows the size on screen: a radius of 20 gives 30 at scale 1 and 60 at
  // scale 2.
  if (segments <= 0) segments = std::clamp(static_cast<int>(rayon / pixel() * 1.5f), 12, 96);
  std::vector<glm::vec2> pts;
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * PI_F * static_cast<float>(i) / static_cast<float>(segments);
    pts.push_back(centre + rayon * glm::vec2(std::cos(a), std::sin(a)));
  }
  polygone(pts, couleur, lisse);
}

// Takes the same default fallback font as texte, so that measuring and drawing agree on
// substitutes.
float Canevas::largeur_texte(const Police& police, std::string_view texte, int taille, const Police* secours) {
  return police.largeur(texte, taille, secours ? secours : Theme::police_secours().get());
}

void Canevas::texte(const Police& police, glm::vec2 position, std::string_view texte, int taille, glm::vec4 couleur,
                    float contour, glm::vec4 couleur_contour, const Police* secours) {
  if (texte.empty() || taille <= 0) return;
  if (!secours) secours = Theme::police_secours().get();
  // Le texte est rastérisé à la taille de sortie pour rester net sous une échelle. Cette taille est arrondie
  // au pixel (15 × 1,5 = 22,5 devient 23) : les glyphes sont placés à l'avance de la taille exacte, pour qu'une
  // ligne tienne la largeur que la disposition a mesurée (sinon elle déborde de 2 % de sa colonne).
  const float e = std::max(1e-3f, std::abs(_echelle.y));
  const int taille_r = std::max(1, static_cast<int>(std::lround(taille * e)));
  const float inv = 1.0f / e;
  // Size 10 at scale 1.25 is 12.5, rasterised at 13: a glyph shaped at x = 26 is then placed at
  // 25.
  const float avance = taille * e / static_cast<float>(taille_r);
  const auto glyphes = police.faconner(texte, taille_r, secours);
  auto passe = [&](int contour_r, glm::vec4 c) {
    // A glyph may come from the fallback font, so its atlas is asked of g.police rather than of
    // police.
    for (const GlypheMis& g : glyphes) {
      if (g.vide || !g.police) continue;
      const GlypheAtlas& ga = g.police->glyphe_atlas(g.face, g.glyphe, taille_r, contour_r);
      if (ga.page < 0) continue;
      const auto& page = g.police->page_atlas(taille_r, ga.page);
      const glm::vec2 dim(page->largeur(), page->hauteur());
      // Origine arrondie au pixel de sortie : glyphes nets.
      const glm::vec2 o = glm::round(transformer(position) + (g.position * avance + ga.decalage));
      // Back to input coordinates, because triangles applies the transformation again.
      const glm::vec2 a = (o - _origine) / _echelle;
      const glm::vec2 t = glm::vec2(ga.taille) * inv;
      const glm::vec2 uv0 = glm::vec2(ga.coin) / dim, uv1 = glm::vec2(ga.coin + ga.taille) / dim;
      triangles({{a, uv0, c}, {{a.x + t.x, a.y}, {uv1.x, uv0.y}, c}, {a + t, uv1, c}, {{a.x, a.y + t.y}, {uv0.x, uv1.y}, c}},
                {0, 1, 2, 0, 2, 3}, page);
    }
  };
  // The outline of the whole text comes before the fill, otherwise a letter's outline would cover
  // its neighbour. It is at least one output pixel wide: 0.2 at scale 1 rounds to 0 and becomes 1.
  if (contour > 0.0f && couleur_contour.a > 0.0f)
    passe(std::max(1, static_cast<int>(std::lround(contour * e))), couleur_contour);
  passe(0, couleur);
}

void Canevas::texture(const std::shared_ptr<const Image>& image, Rect2D r, glm::vec4 modulation, Rect2D region) {
  if (!image) return;
  const glm::vec2 a = r.position, b = r.fin();
  const glm::vec2 u0 = region.position, u1 = region.fin();
  triangles({{a, u0, modulation}, {{b.x, a.y}, {u1.x, u0.y}, modulation}, {b, u1, modulation}, {{a.x, b.y}, {u0.x, u1.y}, modulation}},
            {0, 1, 2, 0, 2, 3}, image);
}

void Canevas::boite(const StyleBoite& style, Rect2D r) { style.dessiner(*this, r); }

}  // namespace moteur
