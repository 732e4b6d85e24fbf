#pragma once
// Un repère de la minicarte : l'interface et la contre-batterie en font, la minicarte les dessine.
// Une fiche sans logique, rangée ici pour que la bataille n'ait pas à inclure l'interface.
#include <string>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"

namespace jeu {

class Unite;

// Un repère de la minicarte, refait à chaque dessin par la source.
struct PointRadar {
  glm::vec2 pos{0.0f};  // point du sol (x, z), en mètres
  moteur::Couleur couleur;
  float rayon = 2.6f;   // unités d'interface
  // "point", "triangle", "carre", "croix", "anneau" ou "losange" ; tout autre texte se dessine en point.
  std::string forme = "point";
  bool feu = false;     // sous le feu : dessiné en rouge, cerclé par la pulsation
  moteur::Lien<const Unite> unite;  // l'unité montrée, lue ; qui la choisit la retrouve dans sa bataille
  bool choisir = false; // un appui peut le prendre (s'il porte une unité)
};

}  // namespace jeu
