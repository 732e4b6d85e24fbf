#pragma once
// Minuteries à un coup et options de temps partagées par les minuteries, animations et attentes.
#include <memory>

#include "moteur/noyau/objet.h"
#include "moteur/noyau/signal.h"

namespace moteur {

class Noeud;

// Comment une attente compte le temps.
struct OptionsTemps {
  bool echelle = true;         // temps de jeu (× échelle globale) ; false : temps réel
  bool pendant_pause = false;  // continue pendant la pause du jeu
  static OptionsTemps jeu() { return {true, false}; }
  static OptionsTemps reel() { return {false, true}; }
};

class Minuterie : public Objet {
 public:
  Signal<> ecoulee;
  double restant() const { return _restant; }
  bool active() const { return _active; }
  void arreter() { _active = false; }

 private:
  friend class Arbre;
  double _restant = 0.0;
  OptionsTemps _options;
  bool _active = true;
  bool _a_proprietaire = false;
  Lien<Noeud> _proprietaire;
  std::uint64_t _image_depart = 0;
};

}  // namespace moteur
