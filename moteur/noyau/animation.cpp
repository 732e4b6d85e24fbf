#include "moteur/noyau/animation.h"

#include <algorithm>
#include <cmath>

#include "moteur/maths/maths.h"

namespace moteur {
namespace {

double entree_de(double t, Adoucissement a) {
  switch (a) {
    case Adoucissement::lineaire: return t;
    case Adoucissement::sinus: return 1.0 - std::cos(t * PI / 2.0);
    case Adoucissement::quad: return t * t;
    case Adoucissement::cubique: return t * t * t;
    case Adoucissement::quart: return t * t * t * t;
    case Adoucissement::quint: return t * t * t * t * t;
    case Adoucissement::expo: return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0));
    case Adoucissement::circ: return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t));
    case Adoucissement::retour: {
      const double s = 1.70158;
      return t * t * ((s + 1.0) * t - s);
    }
    case Adoucissement::elastique: {
      if (t <= 0.0 || t >= 1.0) return t;
      return -std::pow(2.0, 10.0 * (t - 1.0)) * std::sin((t - 1.075) * DEUX_PI / 0.3);
    }
    case Adoucissement::rebond: {
      // Rebond « entrée » = 1 - rebond « sortie » retourné.
      double u = 1.0 - t, r;
      if (u < 1 / 2.75) r = 7.5625 * u * u;
      else if (u < 2 / 2.75) { u -= 1.5 / 2.75; r = 7.5625 * u * u + 0.75; }
      else if (u < 2.5 / 2.75) { u -= 2.25 / 2.75; r = 7.5625 * u * u + 0.9375; }
      else { u -= 2.625 / 2.75; r = 7.5625 * u * u + 0.984375; }
      return 1.0 - r;
    }
  }
  return t;
}
}  // namespace

double adoucir(double t, Adoucissement a, Sens s) {
  t = std::clamp(t, 0.0, 1.0);
  switch (s) {
    case Sens::entree: return entree_de(t, a);
    case Sens::sortie: return 1.0 - entree_de(1.0 - t, a);
    case Sens::entree_sortie:
      return t < 0.5 ? entree_de(2.0 * t, a) / 2.0 : 1.0 - entree_de(2.0 - 2.0 * t, a) / 2.0;
    case Sens::sortie_entree:
      return t < 0.5 ? (1.0 - entree_de(1.0 - 2.0 * t, a)) / 2.0 : 0.5 + entree_de(2.0 * t - 1.0, a) / 2.0;
  }
  return t;
}

void Animation::ajouter(Etape e) {
  e.adouc = _adouc;
  e.sens = _sens;
  if (_prochaine_parallele && !_etapes.empty()) {
    e.depart = _debut_precedent;
  } else {
    e.depart = _fin_precedente;
  }
  _prochaine_parallele = false;
  _debut_precedent = e.depart;
  _fin_precedente = std::max(_fin_precedente, e.depart + e.duree);
  _etapes.push_back(std::move(e));
}

Animation& Animation::valeur(std::function<void(double)> pas, double de, double a, double duree) {
  Etape e;
  e.pas = std::move(pas);
  e.de = de;
  e.a = a;
  e.duree = std::max(0.0, duree);
  ajouter(std::move(e));
  return *this;
}

Animation& Animation::vers(std::function<double()> lire, std::function<void(double)> regler, double a, double duree) {
  Etape e;
  e.lire = std::move(lire);
  e.pas = std::move(regler);
  e.a = a;
  e.duree = std::max(0.0, duree);
  ajouter(std::move(e));
  return *this;
}

Animation& Animation::intervalle(double duree) {
  Etape e;
  e.duree = std::max(0.0, duree);
  ajouter(std::move(e));
  return *this;
}

Animation& Animation::rappel(std::function<void()> f) {
  Etape e;
  e.rappel = std::move(f);
  ajouter(std::move(e));
  return *this;
}

Animation& Animation::parallele() {
  _prochaine_parallele = true;
  return *this;
}

Animation& Animation::avec(Adoucissement a, Sens s) {
  if (!_etapes.empty()) {
    _etapes.back().adouc = a;
    _etapes.back().sens = s;
  }
  return *this;
}

Animation& Animation::par_defaut(Adoucissement a, Sens s) {
  _adouc = a;
  _sens = s;
  return avec(a, s);
}

Animation& Animation::boucles(int n) {
  _boucles = std::max(0, n);
  return *this;
}

Animation& Animation::en_temps_reel(bool oui) {
  _options.echelle = !oui;
  return *this;
}

Animation& Animation::pendant_pause(bool oui) {
  _options.pause = oui ? EnPause::tourne : EnPause::s_arrete;
  return *this;
}

Animation& Animation::aux_tics(bool oui) {
  _options.simulation = oui;
  return *this;
}

bool Animation::avancer(double dt) {
  _t += dt;
  const double total = _fin_precedente;
  for (std::size_t i = 0; i < _etapes.size() && _active; ++i) {
    Etape& e = _etapes[i];
    if (e.finie || _t < e.depart) continue;
    if (!e.commencee) {
      e.commencee = true;
      if (e.lire) e.de = e.lire();
      if (e.rappel) {
        e.finie = true;
        e.rappel();
        continue;
      }
    }
    const double k = e.duree <= 0.0 ? 1.0 : std::clamp((_t - e.depart) / e.duree, 0.0, 1.0);
    if (e.pas) e.pas(e.de + (e.a - e.de) * adoucir(k, e.adouc, e.sens));
    if (k >= 1.0) e.finie = true;
  }
  if (!_active) return false;
  const bool toutes = std::all_of(_etapes.begin(), _etapes.end(), [](const Etape& e) { return e.finie; });
  if (!toutes) return true;
  ++_boucle;
  if (_boucles != 0 && _boucle >= _boucles) return false;
  // Tour suivant : le temps en trop est reporté (une passe de durée nulle avance d'un tour par image).
  _t = total > 0.0 ? std::fmod(std::max(0.0, _t - total), total) : 0.0;
  for (auto& e : _etapes) e.commencee = e.finie = false;
  return true;
}

}  // namespace moteur
