#include "moteur/maths/transformation.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace moteur {

Transformation Transformation::inverse() const {
  const float det = glm::determinant(base);
  if (!(std::fabs(det) > 1e-20f)) return {glm::mat3(1.0f), -origine};
  const glm::mat3 inv = glm::inverse(base);
  return {inv, -(inv * origine)};
}

glm::mat4 Transformation::matrice() const {
  glm::mat4 m(base);
  m[3] = glm::vec4(origine, 1.0f);
  return m;
}

Transformation Transformation::regard(glm::vec3 depuis, glm::vec3 cible, glm::vec3 haut) {
  const glm::vec3 d = cible - depuis;
  const float l = glm::length(d);
  if (!(l > 1e-12f)) return {glm::mat3(1.0f), depuis};
  const glm::vec3 avant = d / l;
  glm::vec3 h = glm::length(haut) > 1e-12f ? glm::normalize(haut) : glm::vec3(0.0f, 1.0f, 0.0f);
  // Direction parallèle au haut demandé : on prend l'axe du monde le moins aligné avec la direction.
  if (std::fabs(glm::dot(avant, h)) > 0.9999f) {
    const glm::vec3 a = glm::abs(avant);
    h = (a.x <= a.y && a.x <= a.z) ? glm::vec3(1, 0, 0) : (a.y <= a.z ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1));
  }
  const glm::vec3 droite = glm::normalize(glm::cross(avant, h));
  const glm::vec3 dessus = glm::cross(droite, avant);
  return {glm::mat3(droite, dessus, -avant), depuis};
}

Transformation Transformation::rotation_y(double a) {
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  // Colonnes : x -> (c, 0, -s), y -> (0, 1, 0), z -> (s, 0, c).
  return {glm::mat3(glm::vec3(c, 0, -s), glm::vec3(0, 1, 0), glm::vec3(s, 0, c)), glm::vec3(0.0f)};
}

Transformation Transformation::tournee(glm::vec3 axe, double angle) const {
  const float l = glm::length(axe);
  if (!(l > 1e-12f)) return *this;
  const glm::mat3 r(glm::rotate(glm::mat4(1.0f), static_cast<float>(angle), axe / l));
  return {r * base, origine};
}

Transformation Transformation::echellee(glm::vec3 e) const {
  glm::mat3 b = base;
  b[0] *= e.x;
  b[1] *= e.y;
  b[2] *= e.z;
  return {b, origine};
}

namespace {
// Sépare une base en rotation (quaternion) et échelle par axe.
void decomposer(const glm::mat3& b, glm::quat& q, glm::vec3& e) {
  e = {glm::length(b[0]), glm::length(b[1]), glm::length(b[2])};
  glm::mat3 r = b;
  for (int i = 0; i < 3; ++i) r[i] = e[i] > 1e-20f ? r[i] / e[i] : glm::vec3(i == 0, i == 1, i == 2);
  if (glm::determinant(r) < 0.0f) {  // miroir : porté par l'échelle x
    r[0] = -r[0];
    e.x = -e.x;
  }
  q = glm::normalize(glm::quat_cast(r));
}
}  // namespace

Transformation interpoler(const Transformation& a, const Transformation& b, float t) {
  glm::quat qa, qb;
  glm::vec3 ea, eb;
  decomposer(a.base, qa, ea);
  decomposer(b.base, qb, eb);
  if (glm::dot(qa, qb) < 0.0f) qb = -qb;  // au plus court
  const glm::quat q = glm::normalize(glm::slerp(qa, qb, t));
  const glm::vec3 e = glm::mix(ea, eb, t);
  glm::mat3 r = glm::mat3_cast(q);
  r[0] *= e.x;
  r[1] *= e.y;
  r[2] *= e.z;
  return {r, glm::mix(a.origine, b.origine, t)};
}

}  // namespace moteur
