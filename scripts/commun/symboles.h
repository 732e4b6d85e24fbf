#pragma once
// Symboles de carte des unités : la catégorie d'une unité, les couleurs des trois styles et le cadre
// ami ou ennemi, et le dessin du symbole complet (cadre et signe) sur un canevas. Toutes les tailles
// sont proportionnelles à la taille t du symbole, en pixels ; y vers le bas.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/couleur.h"

namespace moteur {
class Canevas;
}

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
  // Le symbole complet : cadre rempli et bordé, puis le signe de la catégorie. Une teinte non
  // transparente remplace la couleur du trait du cadre.
  static void dessiner(moteur::Canevas& c, glm::vec2 p, std::string_view categorie, bool ami, float t = 22.0f,
                       std::string_view style = "A",
                       moteur::Couleur teinte = moteur::Couleur(0.0f, 0.0f, 0.0f, 0.0f));
  // Le signe seul de la catégorie, de couleur et d'épaisseur données ; rien pour une catégorie inconnue.
  static void signe_seul(moteur::Canevas& c, glm::vec2 p, std::string_view categorie, float t,
                         moteur::Couleur couleur, float e);
};

}  // namespace jeu
