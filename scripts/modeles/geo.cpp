/*
 * Turns boxes, cylinders, cones and roofs into flat-shaded triangles pushed into a mesh builder
 * supplied by the caller. Solids compute their corners in local space, pass them through the
 * transform, then hand them to the quad and triangle helpers, which set colour and normal before
 * the vertices. Boxes rely on a fixed corner order to face outward, while cylinders and roofs give
 * a direction and let the oriented helpers choose the winding.
 */
#include "scripts/modeles/geo.h"

#include <cmath>

#include "moteur/maths/maths.h"

namespace jeu {

namespace {

glm::vec3 normale_sure(const glm::vec3& v) {
  const float l = glm::length(v);
  // A degenerate facet has a cross product of length zero; returning the zero vector avoids a
  // division by zero and NaN normals.
  return l > 0.0f ? v / l : glm::vec3(0.0f);
}

void face(Geo::Constructeur& st, const moteur::Couleur& col, const glm::vec3& n) {
  st.regler_couleur(col.vec());
  st.regler_normale(n);
}

}  // namespace

void Geo::_quad(Constructeur& st, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const Couleur& col) {
  glm::vec3 n = glm::cross(b - a, c - a);
  // a, b, c alignés (pointe d'un cône, dessus écrasé) : le second triangle donne la normale.
  if (glm::length(n) <= 0.0f) n = glm::cross(c - a, d - a);
  face(st, col, normale_sure(n));
  st.sommet(a);
  st.sommet(c);
  st.sommet(b);
  st.sommet(a);
  st.sommet(d);
  st.sommet(c);
}

void Geo::_tri(Constructeur& st, glm::vec3 a, glm::vec3 b, glm::vec3 c, const Couleur& col) {
  face(st, col, normale_sure(glm::cross(b - a, c - a)));
  st.sommet(a);
  st.sommet(c);
  st.sommet(b);
}

void Geo::_quad_oriente(Constructeur& st, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 vers,
                        const Couleur& col) {
  // Starting the reversed tour at a keeps a-c as the shared diagonal, so a warped quad folds along
  // the same line whichever way it is turned.
  if (glm::dot(glm::cross(b - a, c - a), vers) >= 0.0f)
    _quad(st, a, b, c, d, col);
  else
    _quad(st, a, d, c, b, col);
}

void Geo::_tri_oriente(Constructeur& st, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 vers, const Couleur& col) {
  if (glm::dot(glm::cross(b - a, c - a), vers) < 0.0f)
    _tri(st, a, c, b, col);
  else
    _tri(st, a, b, c, col);
}

void Geo::coins(Constructeur& st, const std::array<glm::vec3, 8>& p, const Couleur& col, const Couleur& haut_col) {
  // Alpha decides, not the colour itself: SANS_COULEUR has alpha 0 and falls back to col, while an
  // opaque black would be kept.
  const Couleur haut = haut_col.a > 0.0f ? haut_col : col;
  _quad(st, p[0], p[1], p[2], p[3], col.assombrie(0.4f));   // dessous
  _quad(st, p[4], p[7], p[6], p[5], haut);                  // dessus
  _quad(st, p[0], p[4], p[5], p[1], col);                   // avant (-z)
  _quad(st, p[2], p[6], p[7], p[3], col.assombrie(0.05f));  // arrière (+z)
  _quad(st, p[3], p[7], p[4], p[0], col.assombrie(0.12f));  // gauche (-x)
  _quad(st, p[1], p[5], p[6], p[2], col.assombrie(0.12f));  // droite (+x)
}

void Geo::boite(Constructeur& st, glm::vec3 c, glm::vec3 s, const Couleur& col, float bev_av, float bev_ar,
                float retrait_haut, const Couleur& haut_col, const Xf& xf) {
  const float hx = s.x * 0.5f, hy = s.y * 0.5f, hz = s.z * 0.5f;
  const float tx = hx - retrait_haut;
  // The bevels move the top edges along z: with s.z = 7.5, bev_av = 1.7 and bev_ar = 0.25 the top
  // runs from -2.05 to 3.5. Their sum must stay below s.z, and retrait_haut below s.x / 2, or the
  // top turns inside out.
  const std::array<glm::vec3, 8> locaux{
      glm::vec3(-hx, -hy, -hz),          glm::vec3(hx, -hy, -hz),          glm::vec3(hx, -hy, hz),
      glm::vec3(-hx, -hy, hz),           glm::vec3(-tx, hy, -hz + bev_av), glm::vec3(tx, hy, -hz + bev_av),
      glm::vec3(tx, hy, hz - bev_ar),    glm::vec3(-tx, hy, hz - bev_ar),
  };
  std::array<glm::vec3, 8> p;
  // c is added before xf is applied, so a non-zero c swings with the box around the origin of xf.
  for (int i = 0; i < 8; ++i) p[i] = xf.appliquer(locaux[i] + c);
  coins(st, p, col, haut_col);
}

void Geo::cylindre(Constructeur& st, glm::vec3 c, float rayon, float longueur, int axe, const Couleur& col, int cotes,
                   const Xf& xf, float rayon_fin) {
  if (cotes < 3) return;
  const float r2 = rayon_fin >= 0.0f ? rayon_fin : rayon;
  glm::vec3 dir, u;
  switch (axe) {
    case 0: dir = {1, 0, 0}; u = {0, 1, 0}; break;
    case 1: dir = {0, 1, 0}; u = {1, 0, 0}; break;
    default: dir = {0, 0, -1}; u = {1, 0, 0}; break;
  }
  const glm::vec3 v = glm::cross(dir, u);
  const glm::vec3 debut_local = c - dir * (longueur * 0.5f);
  const glm::vec3 fin_local = c + dir * (longueur * 0.5f);
  const glm::vec3 debut = xf.appliquer(debut_local), fin = xf.appliquer(fin_local);
  const glm::vec3 axe_milieu = (debut + fin) * 0.5f;
  const Couleur bout = col.assombrie(0.1f);

  auto anneau = [&](const glm::vec3& centre, float r, int i) {
    const double a = moteur::DEUX_PI * i / cotes;
    const glm::vec3 o = u * static_cast<float>(std::cos(a)) + v * static_cast<float>(std::sin(a));
    return xf.appliquer(centre + o * r);
  };
  for (int i = 0; i < cotes; ++i) {
    // The last side reuses corner 0, which closes the ring exactly.
    const int j = (i + 1) % cotes;
    const glm::vec3 di = anneau(debut_local, rayon, i), dj = anneau(debut_local, rayon, j);
    const glm::vec3 fi = anneau(fin_local, r2, i), fj = anneau(fin_local, r2, j);
    // The middle of the axis is inside the solid, so the vector from it to the centre of the side
    // points outward.
    _quad_oriente(st, di, fi, fj, dj, (di + fi + fj + dj) * 0.25f - axe_milieu, col);
    _tri_oriente(st, debut, di, dj, debut - fin, bout);
    _tri_oriente(st, fin, fi, fj, fin - debut, bout);
  }
}

void Geo::toit(Constructeur& st, glm::vec3 c, glm::vec3 s, float hauteur, const Couleur& col, const Xf& xf) {
  const float hx = s.x * 0.5f + 0.4f, hz = s.z * 0.5f + 0.3f;
  auto p = [&](float x, float y, float z) { return xf.appliquer(c + glm::vec3(x, y, z)); };
  const glm::vec3 a = p(-hx, 0, -hz), b = p(hx, 0, -hz), c2 = p(hx, 0, hz), d = p(-hx, 0, hz);
  // g is above the middle of the ridge; the vector from the opposite eave to g points up and out
  // of each slope.
  const glm::vec3 e = p(-hx, hauteur, 0), f = p(hx, hauteur, 0), g = p(0, hauteur + 1.0f, 0);
  _quad_oriente(st, a, b, f, e, g - p(0, 0, hz), col);
  _quad_oriente(st, d, e, f, c2, g - p(0, 0, -hz), col.assombrie(0.15f));
  const glm::vec3 axe_x = xf.appliquer_vecteur({1, 0, 0});
  _tri_oriente(st, a, e, d, -axe_x, col.assombrie(0.3f));
  _tri_oriente(st, b, c2, f, axe_x, col.assombrie(0.3f));
}

}  // namespace jeu
