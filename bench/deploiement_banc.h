#pragma once
// Déploiement des bancs : tant que la bataille rapide ne déploie pas encore ses unités, une force
// comme la sienne (les sept unités fixes du joueur d'Arvel et ses renforts de bataille rapide, la
// force fixe de l'ennemi), posée aux mêmes ancres et aux mêmes écarts.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/modeles/modeles.h"

namespace banc {

// Par la fabrique de la racine, comme toute unité de la bataille.
template <class P>
jeu::Unite* poser(P& p, const std::string& type, int camp, glm::vec2 pos, double cap) {
  const glm::vec3 q = p.terrain->libre_proche({pos.x, 0.0f, pos.y});
  return p._nouvelle(type, camp, q, cap);
}

inline void deployer_si_vide(jeu::Principal& p) {
  if (!p.unites.empty()) return;
  const double E = jeu::Terrain::E;
  const glm::vec2 a(-600.0 * E, jeu::Terrain::route_z(-600.0 * E));
  const std::vector<std::pair<std::string, glm::vec2>> joueur = {
      {"bastion", {10, -22}}, {"bastion", {10, 22}}, {"furet", {45, -45}}, {"furet", {45, 40}},
      {"echo", {-30, 4}},     {"grive", {-10, 0}},   {"castor", {-50, 40}}, {"fusiliers", {-20, -60}},
      {"fusiliers", {-8, -72}}, {"fusiliers", {4, -84}}, {"sapeurs", {-35, -30}}, {"taupe", {-60, -10}},
      {"hulotte", {-70, 20}},  {"eclaireurs", {60, 5}}, {"grele", {-80, -40}},  {"effraie", {-90, 10}},
      {"ombres", {-25, -45}},
  };
  for (const auto& [t, d] : joueur) poser(p, t, 0, a + d, -1.5707963);
  const glm::vec2 e(610.0 * E, jeu::Terrain::route_z(610.0 * E));
  const std::vector<std::pair<std::string, glm::vec2>> ennemi = {
      {"tarkan", {0, -30}},    {"tarkan", {0, 30}},     {"tarkan", {30, 2}},     {"furet", {-40, -50}},
      {"echo", {60, -20}},     {"grive", {20, 0}},      {"castor", {55, -60}},   {"fusiliers", {-25, 45}},
      {"fusiliers", {-10, 58}}, {"fusiliers", {-40, 58}}, {"sapeurs", {-5, 78}},  {"varak", {45, 30}},
      {"bison", {70, 10}},     {"zorkan", {25, -45}},   {"dogue", {-60, 20}},    {"fourmi", {40, 30}},
  };
  for (const auto& [t, d] : ennemi) poser(p, t, 1, e + d, 1.5707963);
}

}  // namespace banc
