#pragma once
// Fichier de réglages à la manière INI, aux valeurs typées.
//
// Syntaxe du fichier (une entrée par ligne) :
//   [section]
//   cle=valeur
// La valeur s'écrit comme une valeur JSON :
//   texte       entre guillemets, avec les échappements JSON : "a \"b\"\n=;"
//   entier      nombre sans point ni exposant : 42, -7
//   réel        nombre avec un point (ou un exposant) : 2.5, 1.0, 1.0e-07
//   booléen     true ou false
//   dictionnaire  objet JSON compact : {"a":1,"b":[2,3]} (un tableau JSON est gardé de même)
// Les blancs autour des noms et des valeurs sont ignorés ; les lignes vides et celles qui commencent par
// « ; » ou « # » sont des commentaires. Une ligne mal formée (valeur illisible, null, clé hors section,
// en-tête incomplet) est ignorée avec un avertissement « [kervo] » ; les autres entrées sont gardées.
// L'ordre des sections et des clés est conservé ; une clé répétée garde sa dernière valeur.
// Une réécriture garde les commentaires, les lignes vides et les lignes ignorées à leur place ; les
// clés lues y reprennent leur ligne (avec leur valeur du moment), les nouvelles suivent leur section.
// Un fichier de plus de TAILLE_MAX octets n'est pas lu ; un fichier qui existe mais ne se lit pas (trop
// gros, sans droit de lecture, pas un fichier ordinaire) n'est jamais remplacé. Chaque avertissement
// n'est dit qu'une fois par exécution, et les lignes citées le sont sans caractère de commande.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "moteur/donnees/json.h"

namespace moteur {

class Reglages {
 public:
  static constexpr std::size_t TAILLE_MAX = 1 << 20;
  // Remplace le contenu par celui du fichier. Un fichier absent ou illisible donne un contenu vide
  // (illisible : avec un avertissement) ; rend vrai quand le fichier a été lu.
  bool charger(const std::string& chemin);
  // Réécrit tout le fichier, de façon atomique ; « prive » le rend lisible par l'utilisateur seul. Un
  // fichier en place qui ne se lit pas est laissé tel quel (faux, avec un avertissement).
  bool sauver(const std::string& chemin, bool prive = false) const;
  // Le texte du fichier tel que sauver l'écrit.
  std::string en_texte() const;
  // Remplace le contenu par celui du texte ; « origine » nomme la source dans les avertissements.
  void lire_texte(std::string_view texte, std::string_view origine = "réglages");

  bool a(const std::string& section, const std::string& cle) const;
  // Lecteurs tolérants : le défaut quand la clé manque ou que sa valeur n'a pas le bon genre.
  // entier accepte un réel (tronqué vers zéro), reel accepte un entier.
  std::string texte(const std::string& section, const std::string& cle, std::string_view defaut = "") const;
  std::int64_t entier(const std::string& section, const std::string& cle, std::int64_t defaut = 0) const;
  double reel(const std::string& section, const std::string& cle, double defaut = 0.0) const;
  bool booleen(const std::string& section, const std::string& cle, bool defaut = false) const;
  Json dictionnaire(const std::string& section, const std::string& cle, const Json& defaut = Json::object()) const;
  // La valeur brute (null si la clé manque).
  Json valeur(const std::string& section, const std::string& cle) const;

  // Un nom de section ou de clé doit être non vide, sans blanc au bord, sans « = [ ] » ni fin de ligne,
  // et ne pas commencer par « ; » ou « # » ; sinon la valeur est refusée avec un avertissement.
  // Une valeur null ou un réel non fini sont refusés de même.
  void regler(const std::string& section, const std::string& cle, const Json& valeur);
  void regler(const std::string& section, const std::string& cle, const char* valeur) {
    regler(section, cle, Json(std::string(valeur ? valeur : "")));
  }
  void regler(const std::string& section, const std::string& cle, std::string_view valeur) {
    regler(section, cle, Json(std::string(valeur)));
  }
  void regler(const std::string& section, const std::string& cle, const std::string& valeur) {
    regler(section, cle, Json(valeur));
  }
  void regler(const std::string& section, const std::string& cle, bool valeur) { regler(section, cle, Json(valeur)); }
  void regler(const std::string& section, const std::string& cle, double valeur) { regler(section, cle, Json(valeur)); }
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  void regler(const std::string& section, const std::string& cle, T valeur) {
    regler(section, cle, Json(static_cast<std::int64_t>(valeur)));
  }

  // Retire la clé ; une section restée vide disparaît.
  void effacer(const std::string& section, const std::string& cle);
  std::vector<std::string> sections() const;
  std::vector<std::string> cles(const std::string& section) const;

 private:
  const Json* trouver(const std::string& section, const std::string& cle) const;
  Json _sections = Json::object();  // section → {clé → valeur}
  // Les lignes du texte lu, pour la réécriture : recopiées (commentaires, vides, ignorées), en-têtes
  // de section, ou clés (dont la valeur est prise dans _sections au moment d'écrire).
  struct Ligne {
    enum class Genre { brute, section, cle } genre = Genre::brute;
    std::string texte, section, cle;
  };
  std::vector<Ligne> _lignes;
};

}  // namespace moteur
