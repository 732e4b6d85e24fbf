#pragma once
// Échelle de la carte : le drapeau de la grande carte et les multiplicateurs de portée
// que les autres composants appliquent à leurs propres distances.

namespace jeu {

class Echelle {
 public:
  Echelle() = delete;

  // Vrai pendant une bataille rapide sur la grande carte (10 km de côté).
  static inline bool grand = false;

  static double brouillage() { return grand ? 4.0 : 1.0; }  // brouillage, relais, émetteurs
  static double liaison() { return grand ? 5.0 : 1.0; }     // liaisons vers la base, fibre des robots
  static double goniometre() { return grand ? 3.0 : 1.0; }  // radiogoniométrie
  static double court() { return grand ? 2.0 : 1.0; }       // courtes portées des robots terrestres
  static double ia() { return grand ? 5.0 : 1.0; }          // distances de l'IA ennemie
};

}  // namespace jeu
