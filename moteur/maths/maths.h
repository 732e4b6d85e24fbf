#pragma once
// Outils de calcul communs : angles, caps au sol, passages 2D/3D.
#include <cmath>

#include <glm/glm.hpp>

namespace moteur {

constexpr double PI = 3.14159265358979323846;
constexpr double DEUX_PI = 2.0 * PI;

// Ramène un angle (radians) dans [-π, π]. Un angle déjà dans l'intervalle est rendu tel quel.
inline double envelopper_angle(double a) {
  if (a >= -PI && a <= PI) return a;
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a + PI, DEUX_PI);
  if (r < 0.0) r += DEUX_PI;
  return r - PI;
}

// Convention des caps : un cap h regarde vers (-sin h, 0, -cos h). Le cap 0 regarde vers -z,
// le cap π/2 vers -x. C'est la rotation autour de y d'angle h appliquée à l'avant (0, 0, -1).
inline glm::vec3 direction_cap(double h) {
  return {static_cast<float>(-std::sin(h)), 0.0f, static_cast<float>(-std::cos(h))};
}

// Inverse de direction_cap : le cap qui regarde vers la direction au sol (x, z). Vecteur nul : 0.
inline double cap_de(glm::vec2 direction_xz) {
  if (direction_xz.x == 0.0f && direction_xz.y == 0.0f) return 0.0;
  return std::atan2(-static_cast<double>(direction_xz.x), -static_cast<double>(direction_xz.y));
}

// Projection au sol : (x, z) d'un point 3D.
inline glm::vec2 xz(glm::vec3 p) { return {p.x, p.z}; }

// Point 3D d'un point au sol (x, z), à la hauteur y.
inline glm::vec3 en3d(glm::vec2 p, float y = 0.0f) { return {p.x, y, p.y}; }

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

template <typename T>
constexpr T clamp(T v, T bas, T haut) {
  return v < bas ? bas : (haut < v ? haut : v);
}

}  // namespace moteur
