/*
 * Converts colours between hexadecimal text and float channels. hex relies on lire_hex and adds
 * the warning and fallback, while en_hex goes the other way through octet.
 */
#include "moteur/maths/couleur.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/journal.h"

namespace moteur {

namespace {
int chiffre_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int octet(float v) {
  // Written as a negation because every comparison with NaN is false; it must not reach lround.
  if (!(v > 0.0f)) return 0;  // NaN compris
  if (v >= 1.0f) return 255;
  return static_cast<int>(std::lround(v * 255.0f));
}
}  // namespace

bool Couleur::lire_hex(std::string_view t, Couleur& c) {
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() != 6 && t.size() != 8) return false;
  // Alpha starts at 1, so six digits give an opaque colour.
  float canaux[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < t.size(); i += 2) {
    const int h = chiffre_hex(t[i]), l = chiffre_hex(t[i + 1]);
    if (h < 0 || l < 0) return false;
    canaux[i / 2] = static_cast<float>(h * 16 + l) / 255.0f;
  }
  // Assigned only once every pair has been read, so a bad digit late in the text leaves c
  // untouched.
  c = {canaux[0], canaux[1], canaux[2], canaux[3]};
  return true;
}

Couleur Couleur::hex(std::string_view t) {
  Couleur c;
  if (!lire_hex(t, c)) {
    avertir("couleur illisible : \"" + std::string(t) + "\"");
    return {0, 0, 0, 1};
  }
  return c;
}

std::string Couleur::en_hex(bool alpha) const {
  static constexpr char chiffres[] = "0123456789ABCDEF";
  std::string s = "#";
  const int n = alpha ? 4 : 3;
  const float canaux[4] = {r, g, b, a};
  for (int i = 0; i < n; ++i) {
    // For example 0.5 becomes 127.5, rounded to 128, and is written as 80.
    const int o = octet(canaux[i]);
    s += chiffres[o >> 4];
    s += chiffres[o & 15];
  }
  return s;
}

}  // namespace moteur
