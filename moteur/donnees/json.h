#pragma once
// Lecture et écriture JSON sans exceptions (nlohmann::ordered_json : les clés gardent leur ordre d'insertion).
//
// Entiers et réels restent distincts : 1 se lit et s'écrit comme un entier, 1.0 comme un réel.
// Les réels s'écrivent avec assez de chiffres pour se relire à l'identique (0.1, 1e-07, 1.0).
// Un réel non fini (NaN, infini) n'a pas d'écriture JSON : il s'écrit null.
// Un texte qui n'est pas de l'UTF-8 valide s'écrit avec le caractère de remplacement U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace moteur {

using Json = nlohmann::ordered_json;

// Analyse un texte JSON. En cas d'erreur (vide, tronqué, illisible, imbriqué plus profond que
// PROFONDEUR_MAX), rend une valeur rejetée : le résultat se teste avec is_discarded().
inline constexpr std::size_t PROFONDEUR_MAX = 128;
Json json_lire(std::string_view texte);

// Clés triées à chaque niveau, une tabulation par niveau, fin de ligne finale : le format des sauvegardes.
std::string json_ecrire_trie(const Json& valeur);
// Forme compacte dans l'ordre d'insertion (corps des requêtes).
std::string json_compact(const Json& valeur);
// Forme compacte aux clés triées (empreintes, comparaisons).
std::string json_compact_trie(const Json& valeur);

// Lecteurs tolérants d'une valeur : le défaut quand la valeur n'a pas le bon genre.
// json_vers_entier accepte un réel fini (tronqué vers zéro, borné aux limites de int64) ;
// json_vers_reel accepte un entier.
std::string json_vers_texte(const Json& valeur, std::string_view defaut = "");
std::int64_t json_vers_entier(const Json& valeur, std::int64_t defaut = 0);
double json_vers_reel(const Json& valeur, double defaut = 0.0);
bool json_vers_booleen(const Json& valeur, bool defaut = false);

// La valeur de la clé d'un objet ; une valeur nulle quand j n'est pas un objet ou que la clé manque.
const Json& json_membre(const Json& j, std::string_view cle);

// Les mêmes, pour la clé d'un objet : le défaut quand j n'est pas un objet ou que la clé manque.
std::string json_texte(const Json& j, std::string_view cle, std::string_view defaut = "");
std::int64_t json_entier(const Json& j, std::string_view cle, std::int64_t defaut = 0);
double json_reel(const Json& j, std::string_view cle, double defaut = 0.0);
bool json_booleen(const Json& j, std::string_view cle, bool defaut = false);

}  // namespace moteur
