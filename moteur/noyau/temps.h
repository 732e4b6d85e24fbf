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

// Ce que les minuteries et les animations ont en commun : options de temps, propriétaire
// facultatif (elles meurent avec lui et sont figées quand il est désactivé), image de création.
class ObjetTemps : public Objet {
 public:
  bool active() const { return _active; }
  void arreter() { _active = false; }

 protected:
  friend class Arbre;
  // Avance de dt secondes (déjà comptées selon les options) ; rend false une fois terminé.
  virtual bool avancer(double dt) = 0;
  // Prévient les abonnés de la fin.
  virtual void finir() = 0;

  OptionsTemps _options;
  bool _active = true;
  bool _a_proprietaire = false;
  Lien<Noeud> _proprietaire;
  std::uint64_t _image_depart = 0;
};

class Minuterie : public ObjetTemps {
 public:
  Signal<> ecoulee;
  double restant() const { return _restant; }

 private:
  friend class Arbre;
  bool avancer(double dt) override {
    _restant -= dt;
    return _restant > 1e-9;  // marge pour les sommes de pas flottants
  }
  void finir() override { ecoulee.emettre(); }
  double _restant = 0.0;
};

}  // namespace moteur
