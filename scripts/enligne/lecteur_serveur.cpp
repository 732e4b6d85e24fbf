/*
 * Reads typed, bounded values out of a server's JSON answer, noting the first fault in raison
 * instead of throwing. Each reader fetches its field through champ, checks kind and range, and on
 * a fault returns a placeholder of the right type, so a value means nothing until the caller has
 * checked that no fault was noted. The number readers give up once bon() is false; the others
 * still check their field, but cannot replace the first reason.
 */
#include "scripts/enligne/lecteur_serveur.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/enligne/fiches_commandement.h"

namespace jeu {

using moteur::formater;
using moteur::Json;
namespace B = bornes_fiches;

void Lecteur::faute(const std::string& ou, const std::string& quoi) {
  // Le chemin peut porter une clé venue du serveur : la raison, dite à la console et à l'écran, n'en garde
  // aucun caractère de commande.
  if (raison.empty())
    raison = moteur::texte_console(moteur::couper_utf8((ou.empty() ? std::string() : "« " + ou + " » : ") + quoi, 160));
}

// A missing key, an explicit null and a parent that is not an object all give the same null. The
// static value keeps the returned reference valid; otherwise it points into o, which must outlive
// it.
const Json& Lecteur::champ(const Json& o, const char* cle) {
  static const Json rien = nullptr;
  if (!o.is_object()) return rien;
  const auto it = o.find(cle);
  return it == o.end() ? rien : *it;
}

std::string Lecteur::sous(const std::string& ou, const char* cle) { return ou.empty() ? cle : ou + "." + cle; }

std::string Lecteur::indice(const std::string& ou, std::size_t i) { return formater("%s[%d]", ou, i); }

std::int64_t Lecteur::entier(const Json& o, const char* cle, const std::string& ou, std::int64_t min,
                             std::int64_t max, std::optional<std::int64_t> defaut) {
  const auto v = entier_opt(o, cle, ou, min, max);
  if (v) return *v;
  // entier_opt gives nothing both for an absent field and for a bad one; only the absent one, with
  // no default, is a fault still to be noted. The default itself is not checked against the range.
  if (!defaut && bon() && champ(o, cle).is_null()) faute(sous(ou, cle), "manquant");
  return defaut.value_or(min);
}

std::optional<std::int64_t> Lecteur::entier_opt(const Json& o, const char* cle, const std::string& ou,
                                                std::int64_t min, std::int64_t max) {
  const Json& v = champ(o, cle);
  if (v.is_null() || !bon()) return std::nullopt;
  return entier_de(v, sous(ou, cle), min, max);
}

std::optional<std::int64_t> Lecteur::entier_de(const Json& v, const std::string& ou, std::int64_t min,
                                               std::int64_t max) {
  if (!bon()) return std::nullopt;
  std::int64_t x = 0;
  // is_number_integer is also true for unsigned values, so they are excluded here and get their
  // own branch.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    x = v.get<std::int64_t>();
  } else if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // Compared before the conversion: a value above the signed 64-bit limit would turn negative
    // and could slip under max.
    if (u > static_cast<std::uint64_t>(max)) {
      faute(ou, formater("hors de sa plage (de %d à %d)", min, max));
      return std::nullopt;
    }
    x = static_cast<std::int64_t>(u);
  } else if (v.is_number_float()) {
    // Un réel entier (12.0) passe ; une fraction ou un nombre démesuré, non.
    const double d = v.get<double>();
    // The range is tested while still a double, because converting an oversized one to an integer
    // is undefined. 1e30 equals its own floor, so only this test stops it; 12.5 fails on the
    // floor.
    if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(min) || d > static_cast<double>(max)) {
      faute(ou, formater("entier de %d à %d attendu", min, max));
      return std::nullopt;
    }
    x = static_cast<std::int64_t>(d);
  } else {
    faute(ou, v.is_null() ? "manquant" : "nombre entier attendu");
    return std::nullopt;
  }
  // Catches signed values outside the range and unsigned ones below min.
  if (x < min || x > max) {
    faute(ou, formater("hors de sa plage (%d, de %d à %d)", x, min, max));
    return std::nullopt;
  }
  return x;
}

double Lecteur::reel(const Json& o, const char* cle, const std::string& ou, double min, double max,
                     std::optional<double> defaut) {
  const auto v = reel_opt(o, cle, ou, min, max);
  if (v) return *v;
  if (!defaut && bon() && champ(o, cle).is_null()) faute(sous(ou, cle), "manquant");
  return defaut.value_or(min);
}

std::optional<double> Lecteur::reel_opt(const Json& o, const char* cle, const std::string& ou, double min,
                                        double max) {
  const Json& v = champ(o, cle);
  if (v.is_null() || !bon()) return std::nullopt;
  if (!v.is_number()) {
    faute(sous(ou, cle), "nombre attendu");
    return std::nullopt;
  }
  const double x = v.get<double>();
  // isfinite is needed because NaN would pass both comparisons. Integers are accepted too, as
  // is_number covers them.
  if (!std::isfinite(x) || x < min || x > max) {
    faute(sous(ou, cle), formater("hors de sa plage (de %s à %s)", nombre(min), nombre(max)));
    return std::nullopt;
  }
  return x;
}

// An absent countdown counts as 0 s, while a negative one is refused.
double Lecteur::duree(const Json& o, const char* cle, const std::string& ou) {
  return reel(o, cle, ou, 0.0, B::DUREE_MAX_S, 0.0);
}

bool Lecteur::booleen(const Json& o, const char* cle, const std::string& ou, std::optional<bool> defaut) {
  const Json& v = champ(o, cle);
  if (v.is_null()) {
    if (!defaut) faute(sous(ou, cle), "manquant");
    return defaut.value_or(false);
  }
  // Nothing is converted: 0, 1 or "true" in quotes is a fault, and the result is then false even
  // if the default is true.
  if (!v.is_boolean()) {
    faute(sous(ou, cle), "vrai ou faux attendu");
    return false;
  }
  return v.get<bool>();
}

std::string Lecteur::texte(const Json& o, const char* cle, const std::string& ou, std::size_t max,
                           std::optional<std::string> defaut) {
  const Json& v = champ(o, cle);
  if (v.is_null()) {
    if (!defaut) faute(sous(ou, cle), "manquant");
    return defaut.value_or("");
  }
  return texte_de(v, sous(ou, cle), max);
}

std::string Lecteur::texte_de(const Json& v, const std::string& ou, std::size_t max) {
  if (!v.is_string()) {
    faute(ou, "texte attendu");
    return "";
  }
  // Length is no ground for refusal here, unlike in id_de: max goes to texte_ecran along with the
  // text.
  return moteur::texte_ecran(v.get_ref<const std::string&>(), max);
}

std::string Lecteur::id(const Json& o, const char* cle, const std::string& ou, bool requis) {
  const Json& v = champ(o, cle);
  if (v.is_null()) {
    if (requis) faute(sous(ou, cle), "manquant");
    return "";
  }
  // A required identifier may be neither absent nor empty; an optional one may be both, and gives
  // "" either way.
  return id_de(v, sous(ou, cle), !requis);
}

std::string Lecteur::id_de(const Json& v, const std::string& ou, bool vide_permis) {
  if (!v.is_string()) {
    faute(ou, "texte attendu");
    return "";
  }
  const std::string& s = v.get_ref<const std::string&>();
  const bool permis = std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
  // An identifier is returned unchanged or refused, never shortened. size() counts bytes, which
  // equal characters here because only ASCII passes.
  if ((s.empty() && !vide_permis) || s.size() > B::ID_MAX || !permis) {
    faute(ou, formater("identifiant invalide (1 à %d lettres, chiffres, _ - .)", B::ID_MAX));
    return "";
  }
  return s;
}

const Json& Lecteur::liste(const Json& o, const char* cle, const std::string& ou, std::size_t max, bool requise) {
  // A shared empty array lets the caller loop without a test when the list is absent or refused.
  static const Json vide = Json::array();
  const Json& v = champ(o, cle);
  if (v.is_null()) {
    if (requise) faute(sous(ou, cle), "manquant");
    return vide;
  }
  if (!v.is_array()) {
    faute(sous(ou, cle), "liste attendue");
    return vide;
  }
  // Too long a list is refused whole rather than cut: with max at 100, 100 elements pass and 101
  // give an empty list.
  if (v.size() > max) {
    faute(sous(ou, cle), formater("liste trop longue (%d éléments, %d au plus)", v.size(), max));
    return vide;
  }
  return v;
}

// A null pointer stands for an absent optional object as well as for a fault, so only raison tells
// them apart. A valid pointer leads into o and lasts no longer than it.
const Json* Lecteur::objet(const Json& o, const char* cle, const std::string& ou, bool requis, std::size_t max) {
  const Json& v = champ(o, cle);
  if (v.is_null()) {
    if (requis) faute(sous(ou, cle), "manquant");
    return nullptr;
  }
  if (!v.is_object()) {
    faute(sous(ou, cle), "objet attendu");
    return nullptr;
  }
  if (v.size() > max) {
    faute(sous(ou, cle), formater("trop de champs (%d, %d au plus)", v.size(), max));
    return nullptr;
  }
  return &v;
}

// For an element already taken from a list: ou is its full path, such as "offres[3]", and a null
// element is a fault.
bool Lecteur::element_objet(const Json& e, const std::string& ou) {
  if (e.is_object()) return true;
  faute(ou, "objet attendu");
  return false;
}

std::string Lecteur::nombre(double x) { return formater("%g", x); }

}  // namespace jeu
