#pragma once
// Une bataille rapide vidée de ses unités, où chaque essai pose les siennes et forme ses sections.
// Personne ne tire et l'adversaire ne pense pas : seules les sections bougent les unités.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/maths.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace essai {

struct ChampSections : BatailleEssai {
  jeu::Sections* s = nullptr;

  ChampSections() {
    ouvrir("arvel");
    for (jeu::Unite* u : p->liste_unites()) p->retirer_unite(u);
    s = p->sections().get();
    s->liste.clear();
    p->autoriser_tir({false, false});
    p->activer_regles(false);  // sans unités de départ, la bataille serait finie aussitôt
    if (p->ia()) p->ia()->regler_mode(moteur::ModeTraitement::desactive);
  }
  jeu::Unite* poser(const std::string& type, glm::vec2 xz, int camp = jeu::Unite::ARVEL) {
    return p->_nouvelle(type, camp, glm::vec3(xz.x, 0.0f, xz.y), -moteur::PI / 2.0);
  }
  // n unités du même type en ligne nord-sud, espacées de 15 m.
  std::vector<jeu::Unite*> rangee(const std::string& type, int n, glm::vec2 depart, int camp = jeu::Unite::ARVEL) {
    std::vector<jeu::Unite*> v;
    for (int i = 0; i < n; ++i) v.push_back(poser(type, depart + glm::vec2(0.0f, 15.0f * i), camp));
    return v;
  }
  static void tuer(jeu::Unite* u) { u->_detruire(); }
};

}  // namespace essai
