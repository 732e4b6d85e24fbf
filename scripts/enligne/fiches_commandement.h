#pragma once
// Fiches de la couche de commandement : chaque réponse du serveur (carrière, marché, progression, scores,
// menaces) lue une seule fois, au bord du service, en une valeur typée dont chaque champ est borné. Les écrans
// et la bataille ne lisent que ces fiches. Une réponse dont un champ a le mauvais genre, manque alors que le
// jeu en a besoin, sort de sa plage, ou dont une liste dépasse sa borne est refusée entière, avec sa raison ;
// les noms venus d'autres joueurs sont nettoyés (caractères invisibles et marques de sens retirés) et bornés
// dès la lecture.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "moteur/donnees/json.h"

namespace jeu {

namespace bornes_fiches {
inline constexpr std::size_t ID_MAX = 64;          // caractères d'un identifiant (lettres, chiffres, _ - .)
inline constexpr std::size_t NOM_MAX = 64;         // caractères d'un nom (joueur, site, nœud, marchandise…)
inline constexpr std::size_t TEXTE_MAX = 300;      // caractères d'une règle, d'un effet, d'une raison
inline constexpr std::int64_t MONTANT_MAX = 1'000'000'000'000;  // Crédits, XP, primes
inline constexpr std::int64_t QUANTITE_MAX = 1'000'000'000;      // lots, unités, prix, coûts
inline constexpr double DUREE_MAX_S = 1.0e9;       // secondes d'un compte à rebours
inline constexpr std::size_t OFFRES_MAX = 100;     // annonces d'une réponse (le serveur en rend 100 au plus)
inline constexpr std::size_t MES_OFFRES_MAX = 50;
inline constexpr std::size_t CATALOGUE_MAX = 32;
inline constexpr std::size_t COMMANDES_MAX = 50;
inline constexpr std::size_t LIVRAISONS_MAX = 500;
inline constexpr std::size_t DEPOT_MAX = 32;       // marchandises d'un dépôt
inline constexpr std::size_t ARBRES_MAX = 10;
inline constexpr std::size_t NOEUDS_MAX = 64;      // par arbre
inline constexpr std::size_t GRADES_MAX = 20;
inline constexpr std::size_t DOCTRINES_MAX = 10;
inline constexpr std::size_t EFFETS_MAX = 32;
inline constexpr std::size_t MATIERES_MAX = 10;
inline constexpr std::size_t CAMPAGNES_MAX = 20;
inline constexpr std::size_t TABLEAU_MAX = 20;     // lignes d'un tableau des scores (le serveur en rend 10)
inline constexpr std::size_t LIGNES_SCORE_MAX = 10;
inline constexpr std::size_t CLASSEMENT_MAX = 10;
inline constexpr std::size_t REGLES_MAX = 20;
inline constexpr std::size_t TITRES_MAX = 50;
inline constexpr std::size_t SITES_MAX = 16;
inline constexpr std::size_t DEFENSES_MAX = 16;
inline constexpr std::size_t EN_ROUTE_MAX = 100;
inline constexpr std::size_t FRAPPES_MAX = 50;
inline constexpr std::size_t CIBLES_MAX = 200;
inline constexpr std::size_t GENRES_MAX = 16;
}  // namespace bornes_fiches

// Une marchandise du dépôt du marché.
struct StockDepot {
  std::int64_t unites = 0;
  std::int64_t bloque = 0;  // parmi elles, celles qui ne se revendent pas encore
};
// Le dépôt : clé de marchandise → stock, dans l'ordre de la fiche.
using DepotMarche = std::vector<std::pair<std::string, StockDepot>>;

struct FicheCarriere {
  std::string carriere;        // "" avant le premier choix
  std::string carriere_nom;
  std::int64_t grade = 0;
  std::string grade_nom;
  std::int64_t xp = 0;
  std::optional<std::string> prochain_grade;  // absent au grade le plus haut
  std::int64_t prochain_xp = 0;
  std::int64_t credits = 0;
  std::int64_t reputation = 50;  // de 0 à 100
  std::int64_t campagnes_finies = 0;
  std::int64_t primes = 0;
  std::vector<std::string> titres;
  std::map<std::string, std::string> noms;                 // carrière → nom montré
  std::map<std::string, std::vector<std::string>> regles;  // carrière → ses règles
  double changer_dans_s = 0.0;
  std::int64_t dotation = 0;
};

struct EntreeCatalogue {
  std::string ressource, nom;
  std::optional<std::int64_t> reference, prix_min, prix_max;
  std::int64_t prix_etat = 0, etat_reste = 0, etat_max = 0;
};
struct OffreMarche {
  std::string id, ressource;
  std::int64_t lots = 0, prix = 0;
  std::string vendeur = "?", carriere;  // le vendeur : un nom d'autre joueur, nettoyé
  std::int64_t reputation = 50;
  double expire_dans_s = 0.0;
};
struct CommandeEtat {
  std::string id, ressource;
  std::int64_t lots = 0, prix = 0;
  bool a_moi = false;
  double echeance_dans_s = 0.0, delai_s = 0.0, expire_dans_s = 0.0;
};
struct LivraisonMarche {
  std::int64_t unites = 0;
  std::string ressource, source;
  double arrivee_dans_s = 0.0;
};
struct ReglesMarche {
  std::optional<std::int64_t> taxe_pct, frais_annonce_pct;  // en %, de 0 à 100
  std::int64_t offres_actives = 0, offres_max = 0, ventes_jour = 0, ventes_jour_max = 0, achats_jour = 0,
               achats_jour_max = 0;
};
struct FicheMarche {
  std::int64_t credits = 0;
  std::optional<std::int64_t> reputation;  // de 0 à 100
  std::string carriere;
  std::int64_t lot = 10;
  ReglesMarche regles;
  std::vector<EntreeCatalogue> catalogue;
  std::vector<OffreMarche> offres, mes_offres;
  DepotMarche depot;
  std::int64_t depot_capacite = 0;
  std::vector<CommandeEtat> commandes;
  std::vector<LivraisonMarche> livraisons;

  // L'entrée du catalogue d'une marchandise ; rien quand le catalogue ne la porte pas.
  const EntreeCatalogue* entree(const std::string& ressource) const;
  // Le stock d'une marchandise du dépôt (zéro quand elle n'y est pas).
  StockDepot stock(const std::string& ressource) const;
};

enum class EtatNoeud { debloque, disponible, verrouille };
struct NoeudProgression {
  std::string id, nom;
  std::int64_t palier = 0;  // 1 à 5
  EtatNoeud etat = EtatNoeud::verrouille;  // tout état inconnu compte pour verrouillé
  std::string effet;
  std::int64_t credits = 0;
  std::vector<std::pair<std::string, std::int64_t>> matieres;  // marchandises du dépôt, dans l'ordre de la fiche
  std::optional<double> fin_dans_s;
  std::string raison;
  bool doctrine = false, equipee = false;
};
struct ArbreProgression {
  std::string nom;
  std::vector<NoeudProgression> noeuds;
};
struct GradeProgression {
  std::string nom;
  bool atteint = false;
};
struct FicheProgression {
  std::int64_t grade = 0;
  std::string grade_nom;
  std::int64_t xp = 0, credits = 0;
  std::vector<GradeProgression> grades;
  std::string campagne;  // "" sans campagne
  std::int64_t phase = -1;
  std::string phase_nom;
  std::vector<std::string> doctrines;
  std::int64_t emplacements = 0;
  std::vector<ArbreProgression> arbres;
  // Multiplicateurs de la bataille, chacun de EFFET_MIN à EFFET_MAX ; une valeur hors plage est écartée (l'effet
  // reste neutre) et la console le dit, le reste de la fiche est pris.
  std::map<std::string, double> effets;
  DepotMarche depot;

  static constexpr double EFFET_MIN = 0.1, EFFET_MAX = 10.0;
};

struct LigneScore {
  std::string nom, valeur, sur, points;  // tels que le serveur les écrit (un nombre en chiffres)
};
struct RangTableau {
  std::int64_t rang = 0;
  std::string nom, carriere;
  double score = 0.0;
};
struct MoiScores {
  std::map<std::string, double> scores;        // "r", "c", "g", "general" : de 0 à 1000
  std::map<std::string, std::int64_t> rangs;   // mêmes clés, 0 quand il manque
  std::int64_t rang = 0;
  std::map<std::string, std::vector<LigneScore>> lignes;  // "R", "C", "G"
};
struct PrecedenteScores {
  std::int64_t cycle = 0;
  std::string vainqueur;
  std::vector<std::string> classement;
};
struct CampagneScores {
  std::string id, nom;
  std::int64_t cycle = 0;
  std::string phase_nom;
  std::int64_t joueurs = 0;
  bool inscrit = false;
  std::optional<MoiScores> moi;
  std::map<std::string, std::vector<RangTableau>> tableaux;  // "r", "c", "g", "general"
  std::optional<PrecedenteScores> precedente;
};
struct FicheScores {
  std::map<std::string, std::string> regles;  // "r", "c", "g", "general"
  std::vector<CampagneScores> campagnes;
};

struct SiteComplexe {
  std::string id, nom;
  double integrite = 1.0;  // de 0 à 1
  std::int64_t reparation_credits = 0;
};
struct CoutDefense {
  std::int64_t credits = 0, kervo = 0;
  std::optional<std::int64_t> composants;
};
struct DefenseComplexe {
  std::string id, nom;
  std::int64_t niveau = 0;
  double interception = 0.0;  // de 0 à 1
  std::optional<CoutDefense> cout;  // absent au niveau le plus haut
};
struct FrappeEnRoute {
  std::string nom, auteur, site_nom;
  double dans_s = 0.0;
};
struct FrappeRecue {
  std::string nom, auteur, site_nom, issue;
  double degats = 0.0;  // de 0 à 1
  std::string raison;
};
struct ComplexeIndustriel {
  std::vector<SiteComplexe> sites;
  std::vector<DefenseComplexe> defenses;
  std::vector<FrappeEnRoute> en_route;
  std::vector<FrappeRecue> frappes;  // les plus récentes d'abord
};
struct CibleMenace {
  std::string compte, nom;
  bool repere = false;
};
struct GenreMenace {
  std::string id, nom;
  std::int64_t cout = 0, phase = 0;
};
struct FicheMenaces {
  std::int64_t credits = 0;
  std::string carriere;
  std::vector<std::string> regles;
  std::optional<ComplexeIndustriel> complexe;  // seulement pour un industriel
  std::vector<CibleMenace> cibles;
  std::vector<GenreMenace> menaces;
  std::int64_t phase = -1;  // -1 : aucune campagne, aucune frappe
};

// Les lecteurs : la fiche, ou rien avec la raison (en français, le champ fautif nommé).
std::optional<FicheCarriere> lire_carriere(const moteur::Json& d, std::string& raison);
std::optional<FicheMarche> lire_marche(const moteur::Json& d, std::string& raison);
// `ecartes` reçoit les effets hors de leur plage (« clé = valeur »), déjà nettoyés pour la console.
std::optional<FicheProgression> lire_progression(const moteur::Json& d, std::string& raison,
                                                 std::vector<std::string>* ecartes = nullptr);
std::optional<FicheScores> lire_scores(const moteur::Json& d, std::string& raison);
std::optional<FicheMenaces> lire_menaces(const moteur::Json& d, std::string& raison);

}  // namespace jeu
