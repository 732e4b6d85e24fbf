// Lecture des champs des enregistrements de la sauvegarde, genre par genre.
#include "scripts/base/enregistrements.h"

#include <algorithm>
#include <cmath>

namespace jeu::enregistrement {

using moteur::json_vers_booleen;
using moteur::json_vers_entier;
using moteur::json_vers_reel;
using moteur::json_vers_texte;

const Json& Lecture::valeur_de(const char* cle) const {
  static const Json rien;
  if (!_o.is_object()) return rien;
  auto it = _o.find(cle);
  return it == _o.end() ? rien : *it;
}

std::string Lecture::couper(std::string t, std::size_t max) {
  if (t.size() <= max) return t;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
  t.resize(n);
  return t;
}

void Lecture::lire(const Json& j, double& v, const Regle& r) {
  v = std::clamp(json_vers_reel(j, r.defaut), r.plancher, r.plafond);
}

void Lecture::lire(const Json& j, int& v, const Regle& r) {
  v = static_cast<int>(std::clamp<std::int64_t>(json_vers_entier(j, static_cast<std::int64_t>(r.defaut)), r.bas, r.haut));
}

void Lecture::lire(const Json& j, bool& v, const Regle& r) { v = json_vers_booleen(j, r.defaut != 0.0); }

void Lecture::lire(const Json& j, std::string& v, const Regle& r) {
  v = json_vers_texte(j, r.texte);
  if (!_bornes_texte || v.size() <= r.max) return;
  if (_sur_coupe) _sur_coupe(v, r.max);
  else ++_coupes;
  v = couper(std::move(v), r.max);
}

void Lecture::lire(const Json& j, std::optional<double>& v, const Regle&) {
  v.reset();
  if (j.is_number()) v = json_vers_reel(j);
}

void Lecture::lire(const Json& j, std::optional<int>& v, const Regle& r) {
  v.reset();
  if (j.is_number()) {
    int n = 0;
    lire(j, n, r);
    v = n;
  }
}

void Lecture::lire(const Json& j, std::optional<bool>& v, const Regle&) {
  v.reset();
  if (j.is_boolean()) v = json_vers_booleen(j);
}

// Des ids : les nombres seulement, au plus `max`.
void Lecture::lire(const Json& j, std::vector<int>& v, const Regle& r) {
  v.clear();
  if (!j.is_array()) return;
  for (std::size_t k = 0; k < j.size(); ++k) {
    if (v.size() >= r.max) {
      _coupes += j.size() - k;
      break;
    }
    if (j[k].is_number()) lire(j[k], v.emplace_back(), {});
  }
}

bool Lecture::cle_retenue(std::size_t retenues, const std::string& cle, const Regle& r) {
  if (retenues < r.max && cle.size() <= Campagne::TEXTE_MAX) return true;
  ++_coupes;
  return false;
}

// Un stock : les ressources de la base seulement, ou toute clé (au plus `max`) ; des nombres.
void Lecture::lire(const Json& j, Stock& v, const Regle& r) {
  v.clear();
  if (!j.is_object()) return;
  if (r.ressources) {
    for (const auto& res : Campagne::RESSOURCES)
      if (auto it = j.find(res); it != j.end() && it->is_number()) v[res] = json_vers_reel(*it);
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!cle_retenue(v.size(), it.key(), r)) continue;
    if (it.value().is_number()) v[it.key()] = json_vers_reel(it.value());
  }
}

// Des listes d'ids par clé : chacune au plus `max`, et pas plus de `max` ids en tout.
void Lecture::lire(const Json& j, std::map<std::string, std::vector<int>>& v, const Regle& r) {
  v.clear();
  if (!j.is_object()) return;
  std::size_t en_tout = 0;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!cle_retenue(v.size(), it.key(), r)) continue;
    std::vector<int> ids;
    lire(it.value(), ids, r);
    const std::size_t place = r.max - std::min(en_tout, r.max);
    if (ids.size() > place) {
      _coupes += ids.size() - place;
      ids.resize(place);
    }
    en_tout += ids.size();
    v[it.key()] = std::move(ids);
  }
}

// Un point [x, z] fini ; sinon la valeur reste celle d'avant.
void Lecture::lire(const Json& j, Point& v, const Regle&) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return;
  const Point p{json_vers_reel(j[0]), json_vers_reel(j[1])};
  if (std::isfinite(p.x) && std::isfinite(p.y)) v = p;
}

// Un chemin : ses points lisibles ; plus long que `max`, il est oublié en entier.
void Lecture::lire(const Json& j, std::vector<Point>& v, const Regle& r) {
  v.clear();
  if (!j.is_array() || j.size() > r.max) return;
  for (const auto& e : j) {
    Point p{std::nan(""), std::nan("")};
    lire(e, p, {});
    if (std::isfinite(p.x)) v.push_back(p);
  }
}

}  // namespace jeu::enregistrement
