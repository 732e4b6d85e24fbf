#include "moteur/noyau/affichage.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

#include "moteur/base/journal.h"

namespace moteur {

std::optional<glm::ivec2> analyser_taille_rendu(std::string_view texte) {
  const auto x = texte.find('x');
  if (x == std::string_view::npos || texte.find('x', x + 1) != std::string_view::npos) return std::nullopt;
  auto entier = [](std::string_view t) -> std::optional<int> {
    // Chiffres seulement : ni signe, ni espace, ni reste.
    if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < 1) return std::nullopt;
    return v;
  };
  auto l = entier(texte.substr(0, x));
  auto h = entier(texte.substr(x + 1));
  if (!l || !h) return std::nullopt;
  return glm::ivec2(*l, *h);
}

glm::ivec2 borner_taille_rendu(glm::ivec2 t, int limite, const char* pourquoi) {
  limite = std::max(limite, 1);
  if (t.x <= limite && t.y <= limite) return t;
  // Le grand côté prend la borne, l'autre suit en proportion (en entiers : pas d'arrondi qui la manque).
  const std::int64_t grand = std::max(t.x, t.y);
  auto cote = [&](int v) { return static_cast<int>(std::max<std::int64_t>(1, std::int64_t{v} * limite / grand)); };
  const glm::ivec2 b(cote(t.x), cote(t.y));
  if (pourquoi)
    moteur::avertir("--rendu : " + std::to_string(t.x) + "x" + std::to_string(t.y) + " dépasse " + std::to_string(limite) +
                    " par côté" + pourquoi + ", ramené à " + std::to_string(b.x) + "x" + std::to_string(b.y));
  return b;
}

std::optional<glm::ivec2> taille_rendu_option(std::string_view texte, int limite, bool avertir) {
  auto t = analyser_taille_rendu(texte);
  if (!t) {
    if (avertir) moteur::avertir("--rendu : « " + std::string(texte) + " » n'est pas une taille LxH (par exemple 1280x720), ignorée");
    return std::nullopt;
  }
  return borner_taille_rendu(*t, limite, avertir ? "" : nullptr);
}

}  // namespace moteur
