#pragma once
// Lecteur : la règle unique de lecture bornée d'une valeur venue du serveur. Les fiches du commandement et de
// l'alliance, les lectures du service réseau (numéro de la copie, soldes, fiche du compte, réponse de la base)
// et le solde de Crédits passent tous par lui : un entier est un nombre JSON entier (ou un réel sans fraction,
// 12.0) dans sa plage, un réel est fini et dans sa plage, un texte montré est nettoyé et borné, un identifiant
// n'a que des lettres, chiffres, _ - . Il retient la première faute (le chemin du champ et ce qui ne va pas) ;
// après elle, chaque lecture rend sa valeur par défaut et la valeur entière est refusée.
#include <cstdint>
#include <optional>
#include <string>

#include "moteur/donnees/json.h"

namespace jeu {

class Lecteur {
 public:
  std::string raison;

  bool bon() const { return raison.empty(); }
  // Note la faute `quoi` du champ `ou` (la première seulement), sans caractère de commande et bornée.
  void faute(const std::string& ou, const std::string& quoi);

  // Le champ `cle` de l'objet `o`, ou null quand il manque (un null compte pour absent).
  static const moteur::Json& champ(const moteur::Json& o, const char* cle);
  static std::string sous(const std::string& ou, const char* cle);
  static std::string indice(const std::string& ou, std::size_t i);

  // Un entier de `min` à `max` ; absent : `defaut`, ou une faute quand il n'y en a pas.
  std::int64_t entier(const moteur::Json& o, const char* cle, const std::string& ou, std::int64_t min,
                      std::int64_t max, std::optional<std::int64_t> defaut);
  // Absent : rien, sans faute.
  std::optional<std::int64_t> entier_opt(const moteur::Json& o, const char* cle, const std::string& ou,
                                         std::int64_t min, std::int64_t max);
  // La valeur `v` elle-même, nommée `ou` dans la raison ; null est une faute.
  std::optional<std::int64_t> entier_de(const moteur::Json& v, const std::string& ou, std::int64_t min,
                                        std::int64_t max);

  // Un réel fini de `min` à `max`.
  double reel(const moteur::Json& o, const char* cle, const std::string& ou, double min, double max,
              std::optional<double> defaut);
  std::optional<double> reel_opt(const moteur::Json& o, const char* cle, const std::string& ou, double min,
                                 double max);
  // Une durée en secondes : de 0 à DUREE_MAX_S.
  double duree(const moteur::Json& o, const char* cle, const std::string& ou);

  bool booleen(const moteur::Json& o, const char* cle, const std::string& ou, std::optional<bool> defaut);

  // Un texte montré : nettoyé (caractères invisibles et marques de sens retirés) et coupé à `max` caractères.
  std::string texte(const moteur::Json& o, const char* cle, const std::string& ou, std::size_t max,
                    std::optional<std::string> defaut);
  std::string texte_de(const moteur::Json& v, const std::string& ou, std::size_t max);

  // Un identifiant renvoyé au serveur ou qui nomme un bouton : 1 à ID_MAX caractères parmi lettres, chiffres, _ - .
  std::string id(const moteur::Json& o, const char* cle, const std::string& ou, bool requis = true);
  std::string id_de(const moteur::Json& v, const std::string& ou, bool vide_permis = false);

  // Une liste d'au plus `max` éléments ; absente : vide (ou une faute quand elle est requise).
  const moteur::Json& liste(const moteur::Json& o, const char* cle, const std::string& ou, std::size_t max,
                            bool requise = false);
  // Un objet ; absent : rien (ou une faute quand il est requis).
  const moteur::Json* objet(const moteur::Json& o, const char* cle, const std::string& ou, bool requis = false,
                            std::size_t max = 64);
  // Chaque élément d'une liste doit être un objet.
  bool element_objet(const moteur::Json& e, const std::string& ou);

  static std::string nombre(double x);
};

}  // namespace jeu
