#pragma once
// Générateur pseudo-aléatoire à graine (xoshiro256**, graine étalée par splitmix64) : la même graine donne
// la même suite sur toute machine ; chaque instance est indépendante des autres.
#include <cstdint>

namespace moteur {

class Aleatoire {
 public:
  explicit Aleatoire(std::uint64_t graine = 0) { regler_graine(graine); }

  void regler_graine(std::uint64_t graine);

  // Réel uniforme dans [0, 1).
  double reel();
  // Réel uniforme entre a et b (b exclu quand a < b).
  double reel(double a, double b) { return a + (b - a) * reel(); }
  // Entier uniforme entre a et b, bornes comprises (bornes inversées : échangées).
  std::int64_t entier(std::int64_t a, std::int64_t b);
  // 32 bits uniformes.
  std::uint32_t brut() { return static_cast<std::uint32_t>(suivant() >> 32); }

  // Générateur commun du programme, semé par le système au premier appel (fil principal).
  static Aleatoire& partage();

 private:
  std::uint64_t suivant();
  std::uint64_t _etat[4];
};

}  // namespace moteur
