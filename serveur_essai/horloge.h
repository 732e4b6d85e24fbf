#pragma once
// Les deux horloges du serveur : le temps du mur (secondes Unix, auquel s'ajoute le décalage d'essai
// pour faire l'heure du serveur) et le temps réel monotone (limites de fréquence, coupure d'essai).
// Les essais en donnent une fausse, que rien ne fait avancer en douce.
#include <chrono>

namespace serveur {

class Horloge {
 public:
  virtual ~Horloge() = default;
  virtual double mur() const = 0;
  virtual double monotone() const = 0;
};

class HorlogeSysteme final : public Horloge {
 public:
  double mur() const override {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
  double monotone() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace serveur
