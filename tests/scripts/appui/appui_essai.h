#pragma once
// Une bataille rapide calme pour l'artillerie et la contre-batterie : personne ne tire de lui-même,
// l'adversaire ne riposte pas seul, les règles de fin sont coupées, et les messages sont relevés.
#include <cmath>
#include <string>
#include <vector>

#include "scripts/appui/artillerie.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace essai {

inline double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Appui {
  BatailleEssai b;
  jeu::Principal* p = nullptr;
  std::vector<std::string> messages;
  explicit Appui(std::vector<std::string> options = {"--partie-rapide"}) {
    p = b.ouvrir("arvel", std::move(options));
    p->autoriser_tir({false, false});
    p->activer_regles(false);
    if (p->contre_batterie()) p->contre_batterie()->kostrava_actif = false;
    // Les pièces et les radars de la partie rapide sortent : chaque essai pose les siens.
    for (jeu::Unite* u : p->liste_unites())
      if (jeu::Artillerie::est_piece(u) || jeu::ContreBatterie::est_radar(u)) u->retirer();
    p->evenements.message.connecter(p, [this](const std::string& t, const moteur::Couleur&) { messages.push_back(t); });
  }
  jeu::Artillerie& a() { return *p->artillerie(); }
  jeu::ContreBatterie& cb() { return *p->contre_batterie(); }
  jeu::Terrain& t() { return *p->terrain(); }
  // Un point au sol, libre pour les roues, hors bois et hors eau, cherché vers les x croissants.
  glm::vec3 libre(glm::vec3 depuis, float pas = 4.0f) {
    for (int k = 0; k < 300; ++k) {
      glm::vec3 q = depuis + glm::vec3(pas * k, 0.0f, 0.0f);
      if (t().point_libre(q, jeu::Terrain::ROUES) && !t().dans_bois(q.x, q.z) && !t().est_eau(q.x, q.z)) {
        q.y = t().hauteur(q.x, q.z);
        return q;
      }
    }
    return depuis;
  }
  jeu::Unite* poser(const std::string& type, int camp, glm::vec3 pos, double cap = 0.0) {
    return p->_nouvelle(type, camp, pos, cap);
  }
  // Un départ repéré factice : la zone autour de `q` devient repérée pour `camp` pendant 1000 s.
  void reperer(int camp, const glm::vec3& q) {
    a().departs_reperes[static_cast<std::size_t>(camp)].push_back({q, p->temps() + 1000.0, {}});
  }
  bool a_dit(const std::string& m) const {
    for (const auto& x : messages)
      if (x == m) return true;
    return false;
  }
  void avancer(double s) { b.avancer(s); }
};

}  // namespace essai
