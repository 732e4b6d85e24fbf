#include "moteur/maths/geometrie2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace moteur {

namespace {
double vectoriel(glm::dvec2 u, glm::dvec2 v) { return u.x * v.y - u.y * v.x; }
}  // namespace

bool point_dans_polygone(glm::vec2 p, const std::vector<glm::vec2>& poly) {
  const std::size_t n = poly.size();
  if (n < 3) return false;
  bool dedans = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const glm::vec2 a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + (static_cast<double>(p.y) - a.y) * (static_cast<double>(b.x) - a.x) /
                                 (static_cast<double>(b.y) - a.y);
      if (p.x < x) dedans = !dedans;
    }
  }
  return dedans;
}

bool intersection_segments(glm::vec2 a_, glm::vec2 b_, glm::vec2 c_, glm::vec2 d_, glm::vec2* point) {
  const glm::dvec2 a(a_), b(b_), c(c_), d(d_);
  const glm::dvec2 r = b - a, s = d - c, ac = c - a;
  const double rxs = vectoriel(r, s);
  const double lr = glm::length(r);
  if (std::fabs(rxs) > 1e-12 * lr * glm::length(s)) {
    const double t = vectoriel(ac, s) / rxs, u = vectoriel(ac, r) / rxs;
    const double marge = 1e-9;
    if (t < -marge || t > 1 + marge || u < -marge || u > 1 + marge) return false;
    if (point) *point = glm::vec2(a + std::clamp(t, 0.0, 1.0) * r);
    return true;
  }
  // Parallèles : il faut qu'ils soient sur la même droite.
  if (std::fabs(vectoriel(ac, r)) > 1e-12 * lr * glm::length(ac)) return false;
  const double rr = glm::dot(r, r);
  if (rr <= 0.0) {  // [a, b] réduit à un point
    const double ss = glm::dot(s, s);
    if (ss <= 0.0) {
      if (glm::length(ac) > 1e-9) return false;
    } else {
      const double u = glm::dot(a - c, s) / ss;
      if (u < -1e-9 || u > 1 + 1e-9 || std::fabs(vectoriel(a - c, s)) > 1e-12 * ss) return false;
    }
    if (point) *point = a_;
    return true;
  }
  // Colinéaires : intervalle du chevauchement dans le paramètre de [a, b].
  double t0 = glm::dot(c - a, r) / rr, t1 = glm::dot(d - a, r) / rr;
  if (t0 > t1) std::swap(t0, t1);
  const double debut = std::max(t0, 0.0), fin = std::min(t1, 1.0);
  if (debut > fin + 1e-9) return false;
  if (point) *point = glm::vec2(a + std::min(debut, 1.0) * r);
  return true;
}

glm::vec2 point_proche_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 ab = b - a;
  const float l2 = glm::dot(ab, ab);
  if (!(l2 > 0.0f)) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f);
  return a + ab * t;
}

float distance_segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  return glm::length(p - point_proche_segment(p, a, b));
}

float distance_polyligne(glm::vec2 p, const std::vector<glm::vec2>& pts) {
  if (pts.empty()) return std::numeric_limits<float>::infinity();
  if (pts.size() == 1) return glm::length(p - pts[0]);
  float m = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) m = std::min(m, distance_segment(p, pts[i], pts[i + 1]));
  return m;
}

float aire_signee(const std::vector<glm::vec2>& poly) {
  const std::size_t n = poly.size();
  if (n < 3) return 0.0f;
  double s = 0.0;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++)
    s += static_cast<double>(poly[j].x) * poly[i].y - static_cast<double>(poly[i].x) * poly[j].y;
  return static_cast<float>(0.5 * s);
}

float aire_polygone(const std::vector<glm::vec2>& poly) { return std::fabs(aire_signee(poly)); }

}  // namespace moteur
