#pragma once
// Affichage factice des essais : un affichage nul qui garde chaque titre et chaque taille forcée
// demandés, dans l'ordre, pour vérifier ce que le jeu dit à la fenêtre sans en ouvrir une.
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "moteur/noyau/affichage.h"

namespace essais {

class AffichageEnregistreur : public moteur::AffichageNul {
 public:
  std::vector<std::string> titres;
  std::vector<std::optional<glm::ivec2>> rendus_forces;
  int dessins = 0;

  void regler_titre(const std::string& t) override {
    titres.push_back(t);
    AffichageNul::regler_titre(t);
  }
  void regler_rendu_force(std::optional<glm::ivec2> t) override {
    rendus_forces.push_back(t);
    AffichageNul::regler_rendu_force(t);
  }
  bool dessiner(moteur::Arbre&) override {
    ++dessins;
    return true;
  }
};

}  // namespace essais
