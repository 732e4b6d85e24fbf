#pragma once
// Une vraie fenêtre de la taille donnée (pilote vidéo des essais) et l'arbre du jeu qui y dessine : thème,
// services et écrans installés comme au lancement, avec « --rendu » à cette taille.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/ecrans.h"

namespace essais {

struct EcranJeuAffichage {
  // L'arbre part avant la fenêtre où il dessine.
  moteur::Fenetre fenetre;
  moteur::Arbre arbre;
  std::string erreur;

  bool ouvrir(glm::ivec2 taille) {
    const std::string rendu = std::to_string(taille.x) + "x" + std::to_string(taille.y);
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--rendu", rendu});
    moteur::OptionsFenetre o;
    o.taille = taille;
    o.synchro_verticale = false;
    if (!fenetre.ouvrir(o)) {
      erreur = fenetre.erreur();
      return false;
    }
    arbre.regler_affichage(&fenetre);
    jeu::ThemeJeu::preparer();
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    arbre.image(0.016);
    return true;
  }
};

}  // namespace essais
