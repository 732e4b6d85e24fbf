#include "moteur/donnees/json.h"

#include <cmath>
#include <limits>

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

// Profondeur d'imbrication la plus grande, sans analyser ; s'arrête dès que la borne est passée.
std::size_t profondeur(std::string_view texte, std::size_t borne) {
  std::size_t p = 0, pire = 0;
  bool chaine = false, echappe = false;
  for (char c : texte) {
    if (chaine) {
      if (echappe) echappe = false;
      else if (c == '\\') echappe = true;
      else if (c == '"') chaine = false;
    } else if (c == '"') {
      chaine = true;
    } else if (c == '[' || c == '{') {
      pire = std::max(pire, ++p);
      if (pire > borne) break;
    } else if ((c == ']' || c == '}') && p > 0) {
      --p;
    }
  }
  return pire;
}

}  // namespace

Json json_lire(std::string_view texte) {
  // Une imbrication démesurée épuiserait la pile (analyse, destruction, écriture) : refusée.
  if (profondeur(texte, PROFONDEUR_MAX) > PROFONDEUR_MAX) return Json(Json::value_t::discarded);
  return Json::parse(texte.begin(), texte.end(), nullptr, false);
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
