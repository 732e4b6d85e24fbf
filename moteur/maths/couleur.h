#pragma once
// Couleur RVBA en réels (0 à 1), avec les éclaircissements et assombrissements du thème.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace moteur {

struct Couleur {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

  constexpr Couleur() = default;
  constexpr Couleur(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  // "#14181C", "14181C", "#14181CFF" (RRGGBB ou RRGGBBAA, « # » facultatif, casse libre).
  // Texte illisible : avertissement « [kervo] » et noir opaque.
  static Couleur hex(std::string_view texte);
  // Même lecture sans avertissement ; false (et c inchangée) quand le texte n'est pas une couleur.
  static bool lire_hex(std::string_view texte, Couleur& c);
  // "#14181C" (majuscules) ; avec l'alpha : "#14181CFF". Chaque canal est borné à 0..1 puis arrondi.
  std::string en_hex(bool alpha = false) const;

  // rvb × (1 - f), alpha gardé.
  constexpr Couleur assombrie(float f) const { return {r * (1.0f - f), g * (1.0f - f), b * (1.0f - f), a}; }
  // Chaque canal rvb rapproché de 1 de la fraction f de l'écart restant, alpha gardé.
  constexpr Couleur eclaircie(float f) const {
    return {r + (1.0f - r) * f, g + (1.0f - g) * f, b + (1.0f - b) * f, a};
  }
  // Mélange linéaire des quatre canaux : t = 0 donne *this, t = 1 donne autre.
  constexpr Couleur melange(const Couleur& o, float t) const {
    return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
  }
  constexpr Couleur avec_alpha(float alpha) const { return {r, g, b, alpha}; }
  glm::vec4 vec() const { return {r, g, b, a}; }

  constexpr bool operator==(const Couleur&) const = default;
};

}  // namespace moteur
