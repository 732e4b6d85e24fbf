#pragma once
// Minuteries à un coup et options de temps partagées par les minuteries, animations et attentes.
#include <coroutine>
#include <cstdint>
#include <memory>

#include "moteur/base/objet.h"
#include "moteur/base/signal.h"

namespace moteur {

class Noeud;

// Ce que fait une minuterie, une animation ou une attente pendant la pause du jeu.
enum class EnPause : std::uint8_t {
  selon_mode,  // comme son propriétaire : tourne s'il est `toujours` (sans propriétaire : la racine, arrêtée)
  tourne,      // tourne pendant la pause
  s_arrete,    // s'arrête pendant la pause
};

// Comment une attente compte le temps.
struct OptionsTemps {
  bool echelle = true;  // temps de jeu (× échelle globale) ; false : temps réel
  EnPause pause = EnPause::selon_mode;
  // Compte en pas fixes de la simulation (Arbre::PAS_TIC chacun) au lieu des images : ce qui change la
  // bataille (un coup en vol) arrive au même pas quelle que soit la cadence des images.
  bool simulation = false;
  static OptionsTemps jeu() { return {true, EnPause::selon_mode, false}; }
  static OptionsTemps reel() { return {false, EnPause::selon_mode, false}; }
  static OptionsTemps tics() { return {true, EnPause::selon_mode, true}; }
  OptionsTemps en_pause(EnPause p) const { return {echelle, p, simulation}; }
};

// Échéance d'un compte à rebours périodique, après `restant -= pas` : vraie quand elle tombe ; le reste
// est gardé (la suivante vient une période après l'échéance, non après le pas qui l'a vue), et un compte
// arrêté plus d'une période (une étape éteinte) repart d'une période entière.
inline bool echeance(double& restant, double periode) {
  if (restant > 1e-9) return false;
  restant += periode;
  if (restant <= 1e-9) restant = periode;
  return true;
}

// Une période de la simulation comptée en pas : `avancer(pas)` rend le nombre de périodes échues et
// garde le reste (une période de 0,25 s tombe aux pas 8, 15, 23, 30… : 0,25 s en moyenne, sans dérive).
class Cadence {
 public:
  explicit Cadence(double periode, double premier = 0.0) : _periode(periode), _restant(premier) {}
  int avancer(double pas) {
    _restant -= pas;
    int n = 0;
    while (_restant <= 1e-9) {
      _restant += _periode;
      ++n;
    }
    return n;
  }
  double restant() const { return _restant; }
  void regler_restant(double r) { _restant = r; }
  double periode() const { return _periode; }

 private:
  double _periode;
  double _restant;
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
  std::uint64_t _tic_depart = 0;  // premier pas qui la fait avancer (simulation)
};

// Attente d'une routine (minuterie, image suivante, signal, résultat).
struct Attente {
  std::coroutine_handle<> routine;
  double restant = 0.0;
  OptionsTemps options = OptionsTemps::reel();
  bool image = false;    // attend l'image suivante
  bool externe = false;  // attend un signal ou un résultat
  bool pret = false;     // l'attente externe est satisfaite
  bool active = true;    // false : abandonnée (routine détruite) ou déjà reprise
  bool a_proprietaire = false;  // le cadre qui attend tourne sur un noeud : figée avec lui, morte avec lui
  Lien<Noeud> proprietaire;     // ce noeud (l'hôte du cadre)
  std::uint64_t image_depart = 0;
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

// Poignée d'une minuterie ou d'une animation : l'objet est libéré dès qu'il a fini (ou est arrêté),
// la poignée se lit alors nulle ; arreter() et active() restent sûrs après la fin.
template <class T>
class Poignee : public Lien<T> {
 public:
  using Lien<T>::Lien;
  bool active() const {
    T* o = this->get();
    return o && o->active();
  }
  void arreter() {
    if (T* o = this->get()) o->arreter();
  }
};
using PoigneeMinuterie = Poignee<Minuterie>;

}  // namespace moteur
