#pragma once
// Les quatre factions jouables : leurs coûts, leurs modificateurs de bataille et leurs capacités.
// Les tables sont constantes ; seule la faction du joueur change. Les modificateurs ne s'appliquent
// qu'au camp du joueur, jamais à l'ennemi.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "moteur/maths/couleur.h"

namespace jeu {

// Ressource -> quantité.
using CoutRessources = std::map<std::string, double>;

struct PaletteFaction {
  moteur::Couleur base;
  moteur::Couleur fonce;
  moteur::Couleur marque;
  moteur::Couleur metal;
};

struct Faction {
  // Clés présentes dans toutes les factions.
  std::string nom;
  std::string court;
  std::string archetype;
  moteur::Couleur couleur;
  PaletteFaction palette;
  std::string texte;
  std::vector<std::string> forces;
  std::vector<std::string> faiblesses;
  double cout_unites = 1.0;
  double cout_batiments = 1.0;
  double usines = 1.0;
  double atelier = 1.0;
  double xp = 1.0;
  int niveau_infanterie = 1;
  double camouflage = 1.0;
  double vision = 1.0;
  double carburant = 1.0;
  double pv = 1.0;
  std::map<std::string, int> places;
  std::vector<std::string> unites;
  std::vector<std::string> depart;
  std::vector<std::string> reserve;
  std::vector<std::string> rapide_en_plus;
  std::vector<std::string> capacites;
  std::map<std::string, int> lanceurs;

  // Clés facultatives : absentes des factions qui ne les ont pas (vides par défaut dans la table).
  std::optional<double> genie_creuse{};
  std::optional<double> genie_construit{};
  std::optional<double> cache_delai{};
  std::optional<double> cache_rayon{};
  std::optional<int> mines_par_unite{};
  std::optional<double> mine_degats{};
  std::optional<double> mine_rayon{};
  std::optional<std::vector<std::string>> poseurs{};
  std::optional<double> appui_degats{};
  std::optional<double> appui_delai{};
  std::optional<double> appui_recharge{};
  std::optional<double> appui_rayon{};
  std::optional<double> appui_eclats{};
  std::optional<CoutRessources> prime{};
  std::optional<double> moral_faim{};
  std::optional<double> brouillage_duree{};
  std::optional<double> brouillage_recharge{};
  std::optional<double> brouillage_vision{};
  std::optional<double> brouillage_rayon{};
};

// Réglages des forces spéciales, communs à tous les camps.
struct ReglagesSpeciales {
  double marche;
  double courir;
  double vision_deguise;
  double furtivite;
  double rayon_demasque;
  double chance_demasque;
  double immobile_delai;
  double rayon_chiens;
  double marque_duree;
  double marque_bonus;
  int niveau;
};

// Réglages des munitions rôdeuses.
struct ReglagesRodeuse {
  CoutRessources cout;
  double duree;
  double rayon_zone;
  double rayon_marque;
  double civils;
  double chute_brouillee;
};

class Factions {
 public:
  Factions() = delete;

  static const std::array<std::string, 4> ORDRE;
  static const std::string DEFAUT;
  static const std::map<std::string, Faction> DONNEES;
  static const ReglagesSpeciales SPECIALES;
  static const ReglagesRodeuse RODEUSE;

  // La faction du joueur pour toute l'exécution (écrite par l'économie de la base arrière).
  static std::string joueur;

  // Dans chaque fonction, la faction vide veut dire celle du joueur.
  static bool existe(std::string_view f);
  // La fiche de f ; une clé inconnue donne celle de DEFAUT.
  static const Faction& d(std::string_view f = "");
  // La valeur numérique rangée sous `cle` ; 1.0 quand la clé manque (ou n'est pas un nombre).
  static double val(std::string_view cle, std::string_view f = "");
  static const std::string& nom(std::string_view f = "");
  static const std::string& court(std::string_view f = "");
  static const moteur::Couleur& couleur(std::string_view f = "");
  static const PaletteFaction& palette(std::string_view f = "");
  static bool a_capacite(std::string_view capacite, std::string_view f = "");
  // Coût d'un lancement de munition rôdeuse, multiplié par cout_unites et arrondi (moitiés loin de zéro).
  static CoutRessources cout_rodeuse(std::string_view f = "");
  // Vrai pour les sept types à pied ; les forces spéciales n'en sont pas.
  static bool est_infanterie(std::string_view type);
};

}  // namespace jeu
