#pragma once
// Une bataille rapide sans affichage pour les essais des panneaux de l'interface : les unités
// d'origine sont mises hors jeu et le tir est coupé ; l'essai pose les siennes.
#include <string>

#include <glm/glm.hpp>

#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace essai {

struct HudEssai : BatailleEssai {
  jeu::Interface* hud = nullptr;
  HudEssai() {
    ouvrir();
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    hud = p->interface().get();
    p->selectionner({});
    for (jeu::Unite* u : p->liste_unites())
      if (!u->est_fixe()) u->vivant = false;
  }
  jeu::Unite* poser(const std::string& type, int camp = jeu::Unite::ARVEL, glm::vec2 xz = {0.0f, 0.0f}) {
    const glm::vec3 pos{xz.x, p->terrain()->hauteur(xz.x, xz.y), xz.y};
    return p->_nouvelle(type, camp, pos, 0.0);
  }
};

}  // namespace essai
