#include "moteur/noyau/affichage.h"

#include <algorithm>
#include <charconv>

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

}  // namespace moteur
