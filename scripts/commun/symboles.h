#pragma once
// Symboles de carte des unités : la catégorie d'une unité, les couleurs des trois styles et le cadre
// ami ou ennemi. Le dessin sur un canevas s'ajoute avec la boîte à outils d'interface.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/couleur.h"

namespace jeu {

class Unite;

// Trait du cadre, remplissage, signe.
struct CouleursSymbole {
  moteur::Couleur trait;
  moteur::Couleur fond;
  moteur::Couleur signe;
};

class Symboles {
 public:
  Symboles() = delete;

  static const std::array<std::string, 10> CATEGORIES;

  // La catégorie de l'unité, par la première règle qui s'applique.
  static std::string categorie(const Unite& u);
  // Les couleurs du style "A" (et de tout style inconnu), "B" (terminal) ou "C" (papier).
  static CouleursSymbole couleurs(bool ami, std::string_view style = "A");
  // Les coins du cadre autour de p, dans l'ordre du tracé, sans répéter le premier : rectangle aux
  // coins coupés pour un ami, losange pour un ennemi (y vers le bas).
  static std::vector<glm::vec2> cadre(glm::vec2 p, float t, bool ami);
};

}  // namespace jeu
