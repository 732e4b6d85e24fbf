/*
 * Computes smooth 2D noise by hashing grid corners to fixed directions and blending their
 * influence across each cell. valeur calls gradient once per octave, with a seed, offset,
 * frequency and amplitude of its own, then normalises the sum. Nothing is stored between calls
 * except the shared direction table, so a point can be sampled in any order.
 */
#include "moteur/maths/bruit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "moteur/maths/maths.h"

namespace moteur {

namespace {

constexpr int NB_GRADIENTS = 32;

// Directions unitaires régulièrement réparties (pas d'axe privilégié).
const std::array<double, 2 * NB_GRADIENTS>& gradients() {
  static const std::array<double, 2 * NB_GRADIENTS> g = [] {
    std::array<double, 2 * NB_GRADIENTS> t{};
    for (int i = 0; i < NB_GRADIENTS; ++i) {
      // The half step puts the first direction at 5.625° and the others every 11.25°, so none lies
      // on an axis.
      const double a = (i + 0.5) * DEUX_PI / NB_GRADIENTS;
      t[2 * i] = std::cos(a);
      t[2 * i + 1] = std::sin(a);
    }
    return t;
  }();
  return g;
}

inline std::uint32_t hacher(std::int32_t graine, std::int32_t i, std::int32_t j) {
  // Multiplying as unsigned makes overflow wrap in a defined way, which negative cell indices and
  // seeds rely on.
  std::uint32_t h = static_cast<std::uint32_t>(graine) * 0x27D4EB2Du;
  h ^= static_cast<std::uint32_t>(i) * 0x9E3779B1u;
  h = (h ^ (h >> 15)) * 0x85EBCA77u;
  h ^= static_cast<std::uint32_t>(j) * 0xC2B2AE3Du;
  h = (h ^ (h >> 13)) * 0x27D4EB2Fu;
  return h ^ (h >> 16);
}

inline double contribution(std::int32_t graine, std::int32_t i, std::int32_t j, double dx, double dy) {
  const auto& g = gradients();
  const std::uint32_t k = (hacher(graine, i, j) >> 8) % NB_GRADIENTS;
  return g[2 * k] * dx + g[2 * k + 1] * dy;
}

// Slope and curvature are both zero at 0 and 1, so neighbouring cells join without a visible
// crease.
inline double lissage(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Décalage propre à chaque octave, pour que l'origine ne tombe pas sur un nœud commun à toutes les graines.
inline double decalage(std::int32_t graine, int composante) {
  // Keeps 16 bits of the hash, giving an offset from 0 to just under 256 in steps of 1/256.
  return static_cast<double>(hacher(graine, 0x5EED + composante, 0x0FF5E7) & 0xFFFFu) / 256.0;
}

}  // namespace

Bruit::Bruit(int graine, double frequence, int octaves) : _graine(graine), _frequence(frequence) {
  regler_octaves(octaves);
}

void Bruit::regler_octaves(int n) { _octaves = std::clamp(n, 1, 16); }

double Bruit::gradient(int graine, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  // Les indices de cellule s'enroulent sur 32 bits : pas de débordement pour de très grandes coordonnées.
  const auto i = static_cast<std::int32_t>(static_cast<std::int64_t>(fx));
  const auto j = static_cast<std::int32_t>(static_cast<std::int64_t>(fy));
  const double dx = x - fx, dy = y - fy;
  // Each corner receives the vector from itself to the point. At integer coordinates dx and dy are
  // 0, so the result is 0 for every seed, hence the offsets added in valeur.
  const double n00 = contribution(graine, i, j, dx, dy);
  const double n10 = contribution(graine, i + 1, j, dx - 1.0, dy);
  const double n01 = contribution(graine, i, j + 1, dx, dy - 1.0);
  const double n11 = contribution(graine, i + 1, j + 1, dx - 1.0, dy - 1.0);
  const double u = lissage(dx), v = lissage(dy);
  const double a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
  // Avec des gradients unitaires le bruit 2D reste dans ±√2/2 : on le ramène à ±1.
  return std::clamp((a + (b - a) * v) * 1.4142135623730951, -1.0, 1.0);
}

double Bruit::valeur(double x, double y) const {
  double somme = 0.0, amplitude = 1.0, total = 0.0, f = _frequence;
  for (int o = 0; o < _octaves; ++o) {
    const auto g = static_cast<std::int32_t>(hacher(_graine, o, 0x0C7A7E));
    somme += amplitude * gradient(g, x * f + decalage(g, 0), y * f + decalage(g, 1));
    // The absolute value keeps the divisor a true bound when the gain is negative: a gain of -0.5
    // over three octaves gives 1 + 0.5 + 0.25 = 1.75.
    total += std::fabs(amplitude);
    amplitude *= _gain;
    f *= _lacunarite;
  }
  return total > 0.0 ? somme / total : 0.0;
}

}  // namespace moteur
