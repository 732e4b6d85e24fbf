/*
 * Produces a reproducible stream of 64-bit numbers from a seed and shapes it into reals and
 * integers. The seed is stretched into four state words, and each draw advances them, so results
 * depend on the number and order of earlier calls.
 */
#include "moteur/maths/aleatoire.h"

#include <random>

namespace moteur {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Aleatoire::regler_graine(std::uint64_t graine) {
  std::uint64_t x = graine;
  for (auto& e : _etat) e = splitmix64(x);
  // splitmix64 ne rend jamais quatre zéros de suite, l'état est donc toujours valide.
}

std::uint64_t Aleatoire::suivant() {
  const std::uint64_t resultat = rotl(_etat[1] * 5, 7) * 9;
  const std::uint64_t t = _etat[1] << 17;
  _etat[2] ^= _etat[0];
  _etat[3] ^= _etat[1];
  _etat[1] ^= _etat[2];
  _etat[0] ^= _etat[3];
  _etat[2] ^= t;
  _etat[3] = rotl(_etat[3], 45);
  return resultat;
}

// The top 53 bits fill a double's precision exactly; the largest result is 1 - 2^-53, so 1 is
// never reached.
double Aleatoire::reel() { return static_cast<double>(suivant() >> 11) * 0x1.0p-53; }

std::int64_t Aleatoire::entier(std::int64_t a, std::int64_t b) {
  if (a > b) std::swap(a, b);
  const std::uint64_t etendue = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
  // Over the full 64-bit range, adding 1 below would wrap to 0 and the modulo would divide by
  // zero.
  if (etendue == ~0ull) return static_cast<std::int64_t>(suivant());
  const std::uint64_t n = etendue + 1;
  // Rejet des valeurs du dernier paquet incomplet : tirage sans biais.
  const std::uint64_t limite = ~0ull - (~0ull % n);
  // With n = 10, ~0ull % 10 is 5, so the five highest values and ~0ull itself are redrawn, leaving
  // a multiple of 10.
  std::uint64_t x;
  do x = suivant();
  while (x >= limite);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + x % n);
}

Aleatoire& Aleatoire::partage() {
  static Aleatoire commun([] {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
  }());
  return commun;
}

}  // namespace moteur
