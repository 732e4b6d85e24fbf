#include "moteur/donnees/json.h"

#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>
#include <vector>

namespace moteur {
namespace {

// Les exceptions de la bibliothèque ne sortent pas d'ici : l'UTF-8 invalide est remplacé à l'écriture.
std::string ecrire(const Json& v, int indentation) {
  return v.dump(indentation, '\t', false, Json::error_handler_t::replace);
}

std::string ecrire_trie(const Json& v, int indentation) {
  // nlohmann::json range ses objets dans une std::map : la copie trie toutes les clés, à tous les niveaux.
  const nlohmann::json trie = v;
  return trie.dump(indentation, '\t', false, nlohmann::json::error_handler_t::replace);
}

const Json* membre(const Json& j, std::string_view cle) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(std::string(cle));
  return it == j.end() ? nullptr : &*it;
}

// Construit la valeur au fil de l'analyse. L'objet ordonné de la bibliothèque cherche chaque clé
// insérée parmi les précédentes (quadratique : 100 000 clés, des secondes) ; ici, chaque objet en
// construction a son index des clés, et une paire s'ajoute en bout de liste : linéaire. Une clé
// répétée garde sa place et prend la dernière valeur, comme la bibliothèque. L'imbrication est
// bornée en cours de route : une imbrication démesurée épuiserait la pile (destruction, écriture).
class Batisseur {
 public:
  using Paires = Json::object_t::Container;

  Json racine;

  bool null() { return valeur(Json(nullptr)); }
  bool boolean(bool v) { return valeur(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return valeur(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return valeur(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return valeur(Json(v)); }
  bool string(std::string& v) { return valeur(Json(std::move(v))); }
  bool binary(Json::binary_t&) { return false; }  // sans objet en JSON texte
  bool start_object(std::size_t) { return ouvrir(Json::object()); }
  bool start_array(std::size_t) { return ouvrir(Json::array()); }
  bool end_object() {
    _pile.pop_back();
    return true;
  }
  bool end_array() {
    _pile.pop_back();
    return true;
  }
  bool key(std::string& cle) {
    Niveau& n = _pile.back();
    Paires& paires = n.valeur->get_ref<Json::object_t&>();
    // Peu de clés : la recherche directe coûte moins que l'index, fait à la huitième.
    if (paires.size() < PETIT_OBJET) {
      for (auto& p : paires)
        if (p.first == cle) {
          n.cible = &p.second;
          return true;
        }
    } else {
      if (n.index.empty())
        for (std::size_t k = 0; k < paires.size(); ++k) n.index.emplace(std::hash<std::string>{}(paires[k].first), k);
      const std::size_t h = std::hash<std::string>{}(cle);
      for (auto [it, fin] = n.index.equal_range(h); it != fin; ++it)
        if (paires[it->second].first == cle) {
          n.cible = &paires[it->second].second;
          return true;
        }
      n.index.emplace(h, paires.size());
    }
    paires.emplace_back(std::move(cle), nullptr);
    n.cible = &paires.back().second;
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  static constexpr std::size_t PETIT_OBJET = 8;
  struct Niveau {
    Json* valeur = nullptr;
    Json* cible = nullptr;  // objet : la place de la valeur de la dernière clé
    std::unordered_multimap<std::size_t, std::size_t> index;  // empreinte de la clé → rang
  };
  std::vector<Niveau> _pile;

  // Place une valeur (rendue pour y construire la suite) à l'endroit attendu.
  Json* placer(Json&& v) {
    if (_pile.empty()) {
      racine = std::move(v);
      return &racine;
    }
    Niveau& n = _pile.back();
    if (n.valeur->is_array()) {
      auto& t = n.valeur->get_ref<Json::array_t&>();
      t.push_back(std::move(v));
      return &t.back();
    }
    *n.cible = std::move(v);
    return n.cible;
  }
  bool valeur(Json&& v) {
    placer(std::move(v));
    return true;
  }
  bool ouvrir(Json&& v) {
    if (_pile.size() >= PROFONDEUR_MAX) {
      return false;
    }
    // Les parents ne grandissent pas tant que l'enfant se construit : son adresse tient.
    Json* place = placer(std::move(v));
    _pile.emplace_back();
    _pile.back().valeur = place;
    return true;
  }
};

}  // namespace

Json json_lire(std::string_view texte) {
  Batisseur b;
  if (!Json::sax_parse(texte.begin(), texte.end(), &b)) return Json(Json::value_t::discarded);
  return std::move(b.racine);
}

std::string json_ecrire_trie(const Json& valeur) { return ecrire_trie(valeur, 1) + "\n"; }
std::string json_compact(const Json& valeur) { return ecrire(valeur, -1); }
std::string json_compact_trie(const Json& valeur) { return ecrire_trie(valeur, -1); }

std::string json_vers_texte(const Json& valeur, std::string_view defaut) {
  if (valeur.is_string()) return valeur.get_ref<const std::string&>();
  return std::string(defaut);
}

std::int64_t json_vers_entier(const Json& valeur, std::int64_t defaut) {
  constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
  constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
  if (valeur.is_number_integer() && !valeur.is_number_unsigned()) return valeur.get<std::int64_t>();
  if (valeur.is_number_unsigned()) {
    const auto u = valeur.get<std::uint64_t>();
    return u > static_cast<std::uint64_t>(MAX) ? MAX : static_cast<std::int64_t>(u);
  }
  if (valeur.is_number_float()) {
    const double d = valeur.get<double>();
    if (!std::isfinite(d)) return defaut;
    // 2^63 est exactement représentable : au-delà, on borne plutôt que de déborder.
    if (d >= 9223372036854775808.0) return MAX;
    if (d <= -9223372036854775808.0) return MIN;
    return static_cast<std::int64_t>(d);  // troncature vers zéro
  }
  return defaut;
}

double json_vers_reel(const Json& valeur, double defaut) {
  if (valeur.is_number()) return valeur.get<double>();
  return defaut;
}

bool json_vers_booleen(const Json& valeur, bool defaut) {
  if (valeur.is_boolean()) return valeur.get<bool>();
  return defaut;
}

const Json& json_membre(const Json& j, std::string_view cle) {
  static const Json rien;
  const Json* v = membre(j, cle);
  return v ? *v : rien;
}

std::string json_texte(const Json& j, std::string_view cle, std::string_view defaut) {
  const Json* v = membre(j, cle);
  return v ? json_vers_texte(*v, defaut) : std::string(defaut);
}
std::int64_t json_entier(const Json& j, std::string_view cle, std::int64_t defaut) {
  const Json* v = membre(j, cle);
  return v ? json_vers_entier(*v, defaut) : defaut;
}
double json_reel(const Json& j, std::string_view cle, double defaut) {
  const Json* v = membre(j, cle);
  return v ? json_vers_reel(*v, defaut) : defaut;
}
bool json_booleen(const Json& j, std::string_view cle, bool defaut) {
  const Json* v = membre(j, cle);
  return v ? json_vers_booleen(*v, defaut) : defaut;
}

}  // namespace moteur
