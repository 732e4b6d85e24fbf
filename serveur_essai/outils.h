#pragma once
// Petits outils du serveur d'essai : textes formatés, textes des joueurs, hachages, secrets, nombres.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace serveur {

// Les clés gardent leur ordre d'insertion : « ok » vient en tête des réponses.
using Json = nlohmann::ordered_json;

namespace detail {
template <class T>
decltype(auto) argument(const T& v) {
  if constexpr (std::is_same_v<T, std::string>) return v.c_str();
  else return v;
}
}  // namespace detail

// printf sur un std::string ; les std::string passent tels quels pour %s.
template <class... A>
std::string formater(const char* modele, const A&... args) {
  const int n = std::snprintf(nullptr, 0, modele, detail::argument(args)...);
  if (n <= 0) return {};
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), modele, detail::argument(args)...);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// Texte venu d'un joueur : sans caractères de contrôle (U+0000–U+001F, U+007F, U+0080–U+009F) ni de
// format ou de direction (U+00AD, U+200B–U+200F, U+202A–U+202E, U+2060–U+2064, U+2066–U+2069, U+FEFF),
// sans blancs autour, coupé à `max_points` points de code ; une séquence UTF-8 invalide devient U+FFFD.
std::string nettoyer_texte(std::string_view s, std::size_t max_points);
bool caractere_de_controle_ou_de_format(char32_t c);
// Les points de code d'un texte UTF-8 (une séquence invalide : U+FFFD).
std::vector<char32_t> points_utf8(std::string_view s);
std::size_t points_de_code(std::string_view s);

// Au moins `min` et au plus `max` caractères parmi 0-9 a-z A-Z _ - (références, identifiants d'envoi).
bool jeton_de_caracteres(std::string_view s, std::size_t min, std::size_t max);
// Exactement `n` chiffres hexadécimaux minuscules.
bool hexa_minuscule(std::string_view s, std::size_t n);

std::string empreinte_sha256(std::string_view donnees);  // 64 chiffres hexadécimaux
std::string secret_hexa(std::size_t octets);               // source cryptographique

// Mot de passe : PBKDF2-SHA256 salé, lent ; la vérification compare en temps constant.
std::string hacher_mot_de_passe(std::string_view mot_de_passe);
bool verifier_mot_de_passe(std::string_view mot_de_passe, std::string_view hache);

// Nombre entier d'une valeur JSON (entier, ou réel sans partie fractionnaire) ; rien sinon.
std::optional<std::int64_t> entier_json(const Json& v);
// Arrondi à l'entier, les moitiés loin de zéro.
std::int64_t arrondi(double x);

// Écriture compacte sûre (un texte non UTF-8 est remplacé, jamais d'exception).
std::string ecrire_json(const Json& v);
// Lecture d'un texte JSON d'au plus `profondeur_max` niveaux ; rien s'il est illisible.
std::optional<Json> lire_json(std::string_view texte, int profondeur_max);

// Un membre d'objet pris dans le texte, sans être construit : sa clé (telle quelle, jamais échappée) et le
// texte brut de sa valeur. `parent` : -1 au premier niveau, sinon le rang du membre de premier niveau qui
// le contient.
struct MembreBrut {
  std::string_view cle, valeur;
  int parent = -1;
};
// Un objet JSON de la forme simple, vérifié d'un bout à l'autre sans rien construire : les membres de ses
// deux premiers niveaux, dans l'ordre du texte. Rien dès qu'un détail sort de cette forme (échappement
// \u, clé échappée, nombre de plus de 18 chiffres ou à grand exposant, marque d'ordre des octets, plus de
// `profondeur_max` niveaux) ou que le texte est illisible : lire_json en juge alors. Un texte découpé ici
// est toujours lu par lire_json, à la même valeur.
std::optional<std::vector<MembreBrut>> decouper_objet_simple(std::string_view texte, int profondeur_max);

}  // namespace serveur
