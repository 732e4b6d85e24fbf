#pragma once
// La porte du pilotage du jeu, sur la vraie fenêtre.
#include "moteur/rendu/fenetre.h"
#include "scripts/commun/pilotage.h"

class PilotageFenetre : public jeu::PortePilotage {
 public:
  explicit PilotageFenetre(moteur::Fenetre& f) : _f(f) {}
  void capturer_pointeur(bool c) override { _f.capturer_souris(c); }
  bool pointeur_capture() const override { return _f.souris_capturee(); }
  std::optional<int> premiere_manette() const override { return _f.premiere_manette(); }

 private:
  moteur::Fenetre& _f;
};
