#pragma once
// Bataille rapide des bancs : services, écrans et écran de bataille (petite ou grande carte),
// dessinés dans une fenêtre du pilote hors écran ou sans affichage.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/ecrans.h"

namespace banc {

// Une unité de plus, par la fabrique de la racine comme toute unité de la bataille.
inline jeu::Unite* poser(jeu::Principal& p, const std::string& type, int camp, glm::vec2 pos, double cap) {
  const glm::vec3 q = p.terrain()->libre_proche({pos.x, 0.0f, pos.y});
  return p._nouvelle(type, camp, q, cap);
}

// L'écran de bataille ouvert dans l'arbre donné (la fenêtre, si elle est donnée, le dessine).
inline jeu::Principal* ouvrir_bataille(moteur::Arbre& arbre, moteur::Fenetre* fenetre, bool grande_carte, int images) {
  moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
  if (fenetre) arbre.regler_affichage(fenetre);
  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  if (grande_carte) arbre.service<jeu::Campagne>()->grande_carte = true;
  arbre.changer_ecran("principal");
  arbre.executer_images(images, 1.0 / 60.0);
  return dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
}

// La bataille dessinée à 1280×720 dans une fenêtre hors écran, dans le profil de rendu donné (celui du
// pilote par défaut).
struct PartieAffichee {
  moteur::Fenetre fenetre;
  std::unique_ptr<moteur::Arbre> arbre;
  jeu::Principal* p = nullptr;
  bool ouvrir(bool grande_carte = false, moteur::ProfilRendu profil = moteur::ProfilRendu::automatique) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    moteur::OptionsFenetre o;
    o.synchro_verticale = false;
    o.options_rendu.profil = profil;
    if (!fenetre.ouvrir(o)) return false;
    arbre = std::make_unique<moteur::Arbre>();
    p = ouvrir_bataille(*arbre, &fenetre, grande_carte, 2);
    return p != nullptr;
  }
};

}  // namespace banc
