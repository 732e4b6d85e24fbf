#pragma once
// Une bataille rapide sans affichage sur le vrai terrain, où chaque essai pose ses propres unités.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/ecrans.h"
#include "scripts/modeles/modeles.h"

namespace essai {

struct BatailleVision {
  moteur::Arbre arbre;
  jeu::Principal* p = nullptr;

  explicit BatailleVision(moteur::Affichage* affichage = nullptr) {
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    arbre.regler_affichage(affichage);
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    arbre.changer_ecran("principal");
    arbre.executer_images(1, 1.0 / 60.0);
    p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  }
  ~BatailleVision() {
    arbre.regler_affichage(nullptr);
    moteur::Arguments::definir(std::vector<std::string>{});
    jeu::Factions::joueur = jeu::Factions::DEFAUT;
  }
  jeu::Terrain& terrain() { return *p->terrain(); }

  // Une unité posée au sol en (x, z), par la fabrique de la racine.
  jeu::Unite* poser(const std::string& type, int camp, glm::vec2 pos, double cap = 0.0) {
    return fabriquer(*p, type, camp, pos, cap);
  }
  template <class P>
  static jeu::Unite* fabriquer(P& p, const std::string& type, int camp, glm::vec2 pos, double cap) {
    const glm::vec3 q(pos.x, 0.0f, pos.y);
    return p._nouvelle(type, camp, q, cap);
  }
  // Retire toutes les unités posées (entre deux cas d'une table).
  void vider() {
    for (jeu::Unite* u : jeu::unites_de(p->unites())) {
      if (u->fantome) u->fantome->liberer();
      u->liberer();
    }
    jeu::AccesEssai(p).unites().clear();
    jeu::AccesEssai(p).selection().clear();
    arbre.executer_images(1, 1.0 / 60.0);
  }
  // Premier point d'une grille de pas 10 m (de -700 à 700) où le prédicat tient.
  glm::vec2 chercher(const std::function<bool(double, double)>& ok) {
    for (double z = -700.0; z <= 700.0; z += 10.0)
      for (double x = -700.0; x <= 700.0; x += 10.0)
        if (ok(x, z)) return {static_cast<float>(x), static_cast<float>(z)};
    return {0.0f, 0.0f};
  }
};

// Suite d'essais sur une seule bataille vidée, ouverte une fois pour toute la suite (c'est long).
class SuiteBatailleVision : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { b = std::make_unique<BatailleVision>(); }
  static void TearDownTestSuite() { b.reset(); }
  static inline std::unique_ptr<BatailleVision> b;
};

}  // namespace essai
