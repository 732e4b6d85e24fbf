#pragma once
// Échelle de la carte d'une bataille : sa taille, les pas de ses grilles, le drapeau de la grande
// carte, la distance maximale de la caméra et les multiplicateurs de portée que les autres
// composants appliquent à leurs propres distances. Une valeur, fixée au démarrage de la bataille.
#include <glm/glm.hpp>

namespace jeu {

struct EchelleCarte {
  // Vrai pendant une bataille rapide sur la grande carte (10 km de côté).
  bool grand = false;
  double TAILLE = 1500.0;
  double DEMI = 750.0;
  int RES = 300;
  double PAS = 5.0;
  int NAV_N = 250;
  double NAV_PAS = 6.0;
  int G_N = 125;
  double G_PAS = 12.0;
  int RR_N = 100;
  double RR_PAS = 15.0;
  double LIT_RIVIERE = 14.0;
  double E = 1.0;
  double H = 1.0;
  // Recul maximal de la caméra de commandement.
  double DIST_MAX = 950.0;

  // La petite carte (faux) ou la grande (vrai).
  static EchelleCarte de(bool grande);

  double brouillage() const { return grand ? 4.0 : 1.0; }  // brouillage, relais, émetteurs
  double liaison() const { return grand ? 5.0 : 1.0; }     // liaisons vers la base, fibre des robots
  double goniometre() const { return grand ? 3.0 : 1.0; }  // radiogoniométrie
  double court() const { return grand ? 2.0 : 1.0; }       // courtes portées des robots terrestres
  double ia() const { return grand ? 5.0 : 1.0; }          // distances de l'IA ennemie

  // --- Courbes du tracé, mises à l'échelle de la carte ---
  glm::vec2 ep(glm::vec2 p) const { return p * static_cast<float>(E); }
  glm::vec3 ep3(glm::vec3 p) const { return {p.x * static_cast<float>(E), p.y, p.z * static_cast<float>(E)}; }
  double riviere_x(double z) const;
  double riviere_dx(double z) const;
  double route_z(double x) const;
  double route_dz(double x) const;
  double dist_riviere(double x, double z) const;
  double dist_route(double x, double z) const;
  glm::vec3 dans_carte(glm::vec3 p, double marge = 20.0) const;
};

}  // namespace jeu
