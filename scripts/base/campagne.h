#pragma once
// Campagne : le service de la base arrière. Il tient toute la base (stocks, population, bâtiments,
// files, recherche, unités, grille de la compagnie, moissonneuses et champs, expédition, journal),
// la fait avancer en temps de base, la sauvegarde et la recharge.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "moteur/chemins/aetoile_graphe.h"
#include "moteur/donnees/json.h"
#include "moteur/noyau/noeud.h"
#include "moteur/base/signal.h"

namespace jeu {

using moteur::Json;

namespace enregistrement {
enum class Etape : int;
}

// Quantités de ressources dans un ordre fixe (coûts, prix) : l'ordre compte pour les textes.
using Quantites = std::vector<std::pair<std::string, double>>;
// Stock ou total par ressource.
using Stock = std::map<std::string, double>;
using Point = glm::dvec2;

// --- Tables ---

struct FicheRessource {
  std::string cle, nom, partitif;
  double stock_base = 0.0;
  double depart = 0.0;
};

struct FicheUsine {
  Quantites entrees, secours, sorties;
  double cadence = 0.0;
  double energie = 0.0;
  double solaire = 0.0;
};

struct FicheBatiment {
  std::string nom, genre, role;
  Quantites cout;
  double temps = 0.0;
};

struct FicheSite {
  std::string id, matiere;
  // Accords des textes composés : terminaison du nom du site (« Puits découvert » : "", « Mine
  // découverte » : "e", « Terres agricoles » : "es") et de son champ lointain.
  std::string accord_site, accord_champ;
};

struct FicheVehicule {
  std::string nom, categorie, role;
  Quantites cout;
  double temps = 0.0;
  int equipage = 0;
};

struct FicheCategorie {
  std::string id, nom;
  int places = 0;
  std::vector<std::string> types, bientot;
};

struct FicheRecherche {
  std::string id, nom, effet;
  Quantites cout;
  double temps = 0.0;
};

struct FicheConfort {
  std::string id, nom, effet;
  int prix_lingots = 0;
  Quantites prix_matieres;
};

struct GenreChamp {
  std::string nom;
  double stock = 0.0, regen = 0.0, rayon = 0.0;
};

struct FicheChamp {
  std::string id, matiere;
  Point pos{0.0};
  std::string nom, site;
  bool valide() const { return !id.empty(); }
};

struct FicheMoissonneuse {
  std::string nom, role, matiere;
  double capacite = 0.0, recolte = 0.0, vitesse = 0.0, decharge = 0.0;
  Quantites cout;
  double temps = 0.0;
};

// --- Enregistrements de la base ---

// Marque d'une unité laissée sur une carte de combat.
struct Abandon {
  double x = 0.0, z = 0.0, pv = 1.0, jusqu = 0.0;
  std::string carte;
  bool operator==(const Abandon&) const = default;
};

// Une unité de la base (véhicule, drone ou groupe d'infanterie).
struct FicheUnite {
  int id = 0;
  std::string type;
  double xp = 0.0;
  std::string etat = "pret";
  std::optional<Abandon> abandon;
  bool operator==(const FicheUnite&) const = default;
};

struct Moissonneuse {
  int id = 0;
  std::string type;
  std::string etat = "aller";
  double charge = 0.0;
  std::string champ, choix;
  Point pos{0.0};
  std::vector<Point> chemin;
  int i = 0;
  double t = 0.0;
  int voyages = 0;
  std::string msg;
  bool valide() const { return id != 0; }
  bool operator==(const Moissonneuse&) const = default;
};

struct OrdreChantier {
  std::string batiment;
  int niveau = 0;
  double t = 0.0, total = 0.0;
  bool operator==(const OrdreChantier&) const = default;
};

struct OrdreAtelier {
  std::string genre, type;
  int id = 0;
  double t = 0.0, total = 0.0;
  bool operator==(const OrdreAtelier&) const = default;
};

struct OrdreRecherche {
  std::string id;
  double t = 0.0, total = 0.0;
  bool operator==(const OrdreRecherche&) const = default;
};

struct OrdreProspection {
  double t = 0.0, total = 0.0;
  bool operator==(const OrdreProspection&) const = default;
};

struct EtatBatiment {
  double marche = 0.0;
  std::string msg;
  bool operator==(const EtatBatiment&) const = default;
};

// --- Conseils ---

struct ActionConseil {
  std::string genre, cible;  // genre vide : rien à faire tout de suite
  bool vide() const { return genre.empty(); }
  bool operator==(const ActionConseil&) const = default;
};

struct Conseil {
  std::string cause, solution;
  ActionConseil action;
  std::string bouton;
  std::string batiment;  // posé par conseils() pour un conseil sur un bâtiment
  bool valide = false;   // faux : rien à conseiller
};

// --- Expédition ---

// Ce que la bataille dit d'une unité (clé : l'id de l'unité en texte). Les champs facultatifs
// restent absents quand la bataille ne les donne pas.
struct SortUnite {
  std::string sort;  // "rentree", "epave", "abandonnee", "perdue" ; vide : voir vivant
  double xp = 0.0;   // expérience gagnée dans la bataille
  std::optional<bool> vivant;
  std::optional<double> x, z, pv, jusqu;  // unité abandonnée : position, part de vie, tenue (Unix)
  bool operator==(const SortUnite&) const = default;
};
using SortsCarte = std::map<std::string, SortUnite>;

struct InfoEpave {
  double xp_avant = 0.0, xp_apres = 0.0;
  bool operator==(const InfoEpave&) const = default;
};

// L'expédition en cours ; inactive, elle s'écrit {}.
struct Expedition {
  bool active = false;
  std::vector<int> ids, renforts, recuperables, pousses, perdus_en_route, epaves_arrivees;
  std::map<std::string, std::vector<int>> en_route;  // type → ids, premier pris premier livré
  double fournitures_depart = 0.0, fournitures_envoyees = 0.0;
  double rapporte = 0.0;
  Stock rapporte_detail;
  std::map<std::string, double> xp_depart;  // id en texte → XP au départ
  double debut = 0.0;
  int hommes_depart = 0;
  double rations_depart = 0.0, rations_envoyees = 0.0;
  std::string carte;
  std::map<std::string, InfoEpave> epaves_info;
  int civils_tues = 0, civils_blesses = 0, primes = 0;
  SortsCarte sur_carte;
  std::optional<double> grace_depuis;
  bool operator==(const Expedition&) const = default;
};

struct LigneBilan {
  int id = 0;
  std::string nom, type, etat;
  double xp_avant = 0.0, xp_apres = 0.0;
  int niveau_avant = 1, niveau_apres = 1;
  bool operator==(const LigneBilan&) const = default;
};

// Le bilan de la dernière expédition ; vide (sans résultat), il s'écrit {}.
struct Bilan {
  std::string resultat, raison;
  std::vector<LigneBilan> unites;
  int pertes = 0, renforts = 0;
  double rapporte = 0.0;
  Stock rapporte_detail;
  double rations = 0.0, fournitures = 0.0;
  std::string emplacement_perdu;
  std::optional<double> recup;  // seulement après une défaite
  int hommes_perdus = 0;
  double duree = 0.0;
  int abandonnees = 0;
  std::optional<int> en_attente;  // seulement quand des unités tiennent encore
  int epaves = 0, perdues = 0;
  bool vu = false;  // posé par l'écran de la base une fois le bilan montré
  bool vide() const { return resultat.empty(); }
  bool operator==(const Bilan&) const = default;
};

// La dernière arrivée par la MSR (jamais sauvée).
struct Arrivage {
  Stock detail, entre, perdu;
  bool operator==(const Arrivage&) const = default;
};

// Conversions JSON des enregistrements de l'expédition, en un seul endroit.
Json vers_json(const SortUnite& s);
SortUnite sort_lu(const Json& j);
Json vers_json(const SortsCarte& s);
SortsCarte sorts_lus(const Json& j);
Json vers_json(const Expedition& e);
// Les lectures tiennent chaque liste et chaque table dans EXPEDITION_MAX entrées et chaque texte dans
// TEXTE_MAX octets ; `coupes` compte ce qui a été oublié ou coupé.
// Avec `ramenees`, le nombre d'expériences ramenées dans leurs bornes y est rendu (au lecteur de le
// dire) ; sans, il est dit ici.
Expedition expedition_lue(const Json& j, std::size_t& coupes, int* ramenees = nullptr);
Json vers_json(const Bilan& b);
Bilan bilan_lu(const Json& j, std::size_t& coupes, int* ramenes = nullptr);
// Un stock en objet « clé → nombre », et sa lecture (vide quand ce n'est pas un objet).
Json stock_json(const Stock& s);
Stock stock_lu(const Json& j);
// Un réel lu ramené dans [bas, haut], une valeur non finie au bas ; compte dans `ramenes` s'il a fallu.
double reel_borne(double v, double bas, double haut, int* ramenes = nullptr);

// Totaux de l'économie depuis le dernier chargement (jamais sauvés).
struct Flux {
  Stock extrait, produit, consomme, recu, perdu, recolte;
  double mange = 0.0;
  double mange_carte = 0.0;
  struct Usine {
    Stock entree, sortie;  // « in », « out »
    bool operator==(const Usine&) const = default;
  };
  std::map<std::string, Usine> usines;
  bool operator==(const Flux&) const = default;
};

// Seau des fenêtres de rythme.
struct Seau {
  double dt = 0.0;
  Stock d;
  bool operator==(const Seau&) const = default;
};

}  // namespace jeu

#include "scripts/base/campagne_etats.h"
#include "scripts/commun/registre_expedition.h"

namespace jeu {

class Campagne : public moteur::Noeud, public EtatBase, public RegistreExpedition {
 public:
  // ===== Tables de l'économie =====
  static const std::vector<std::string> RESSOURCES, MATIERES, PRODUITS;
  static const std::map<std::string, FicheRessource> INFOS_RESSOURCES;  // les 11 et « hommes »
  static const std::map<std::string, std::string> NOMS_RES, PARTITIF;
  static const Stock STOCK_BASE, STOCKS_DEPART;
  static constexpr double PART_PROTEGEE = 0.3;
  static const std::map<std::string, std::string> GISEMENTS_BASE;
  static constexpr double FILET_HEURE[4] = {0.0, 10.0, 17.0, 24.0};
  static constexpr double ACCEL_MAQUETTE = 6.0;
  static const std::map<std::string, FicheUsine> USINES;
  static const std::vector<std::string> ORDRE_USINES;
  static constexpr double RALENTI_SANS_ENERGIE = 0.25;
  static constexpr double CYCLES_REPRISE = 5.0;
  static constexpr double STABLE_AFFICHAGE = 5.0;
  static const std::vector<std::string> _IMMEDIATS;
  static const std::map<std::string, std::string> PRODUCTEUR, RECEVEUR, SOURCE_CARTE, SOURCE_CARTE_DE;
  static const std::map<std::string, FicheBatiment> BATIMENTS;
  static const std::vector<std::string> ORDRE_BATIMENTS, A_CONSTRUIRE;
  static constexpr int NIVEAU_MAX = 3;
  static constexpr int FILE_MAX = 3;
  static const std::vector<FicheSite> SITES;
  static const Quantites PROSPECTION_COUT;
  static constexpr double PROSPECTION_TEMPS = 40.0;
  static const std::map<std::string, FicheVehicule> VEHICULES;
  static const std::vector<std::string> ORDRE_VEHICULES, COMBAT;
  static constexpr int PROD_MAX = 5;
  static const std::vector<FicheCategorie> CATEGORIES;
  static const std::map<std::string, FicheRecherche> RECHERCHES;
  static const std::map<std::string, FicheConfort> CONFORT;
  static constexpr double SEUILS_XP[5] = {0.0, 60.0, 150.0, 300.0, 500.0};
  static const std::vector<std::string> NOMS_NIVEAUX;
  static constexpr double XP_SURVIE = 20.0;
  static constexpr double XP_VICTOIRE = 25.0;
  static constexpr double XP_PLAFOND_ENTRAINEMENT = 150.0;
  static constexpr double XP_DEGATS = 0.1;
  static constexpr double XP_DESTRUCTION = 30.0;
  // Bornes des valeurs lues d'une sauvegarde qui finissent en entiers à l'écran (un fichier abîmé ou
  // édité à la main ne doit pas les faire déborder).
  static constexpr double XP_LUE_MAX = 1e6;
  static constexpr double HOMMES_LUS_MAX = 1e6;
  static constexpr double CHIFFRE_BILAN_MAX = 1e9;
  static constexpr int VERSION = 3;
  static constexpr const char* FICHIER = "base_arriere.json";
  static constexpr const char* FICHIER_ESSAI = "base_arriere_essai.json";
  // Au-delà, la sauvegarde est mise de côté sans être lue (une base réelle en est loin).
  static constexpr std::size_t TAILLE_FICHIER_MAX = 8u << 20;
  static constexpr double HORS_LIGNE_MAX = 3600.0;
  static constexpr double ABSENCE_MAX = 10.0 * 365.0 * 86400.0;  // au-delà, l'horodatage est absurde
  static constexpr int NIVEAU_BASE_DEP_MAX = 3;
  static const Quantites COUT_AMELIORATION_BASE;
  static constexpr double DUREE_ABANDON = 600.0;
  static constexpr const char* CARTE = "theatre_1";
  static constexpr double RATIONS_HOMME = 0.003;
  static constexpr double CROISSANCE = 0.03;
  static constexpr double RECUP_EMPLACEMENT = 360.0;
  static constexpr double FOURNITURES_DEPART = 120.0;
  static constexpr double RATIONS_AVANCE = 150.0;
  static constexpr double FENETRE_RYTHME = 60.0;
  static constexpr double SEAU_RYTHME = 2.0;
  static constexpr std::size_t JOURNAL_MAX = 8;
  // Bornes des collections de la sauvegarde, que le jeu lui-même ne passe jamais (au-delà, la lecture
  // garde les premières entrées, le dit une fois par collection et met l'original de côté) :
  // moissonneuses MOISS_MAX par type, ordres FILE_MAX et PROD_MAX, cases et emplacements perdus
  // places_max par catégorie, technologies de RECHERCHES, journal JOURNAL_MAX, et :
  static constexpr std::size_t UNITES_MAX = 5'000;          // fiches d'unités (voir _nouvelle_unite)
  static constexpr std::size_t INCONNUES_MAX = 100;         // dont fiches de type inconnu gardées telles quelles
  static constexpr std::size_t FICHE_INCONNUE_MAX = 512;    // octets d'une telle fiche (forme compacte)
  // Les états d'une fiche d'unité : à la base, en expédition, laissée sur la carte, perdue, épave à
  // réparer, en réparation à l'atelier.
  static inline const std::vector<std::string> ETATS_UNITE = {"pret",  "engagee", "abandonnee",
                                                              "perdue", "epave",   "reparation"};
  static constexpr std::size_t EXPEDITION_MAX = 200;
  static constexpr std::size_t REMPLACEES_MAX = 5;  // copies « .remplacee- » gardées (les plus récentes)        // entrées de chaque liste de l'expédition et du
                                                            // bilan, et unités abandonnées sur une carte
  static constexpr std::size_t TEXTE_MAX = 128;             // octets d'un texte court (état, carte, message…)
  static constexpr std::size_t LIGNE_JOURNAL_MAX = 1024;    // octets d'une ligne du journal ou d'une raison
  static constexpr std::size_t CHEMIN_MOISS_MAX = 64;       // points du chemin d'une moissonneuse
  // Borne des ids lus (unités, moissonneuses) : l'id suivant se fait sans débordement.
  static constexpr int ID_MAX = 1'000'000'000;

  // Champs, ceinture et quais de la carte de la base.
  static const std::map<std::string, GenreChamp> CHAMP_GENRES;
  static const std::vector<FicheChamp> CHAMPS;
  static constexpr double CHAMP_RICHE = 1.5;
  static const Point CEINTURE[2];
  static const std::map<std::string, Point> QUAIS;

  // Moissonneuses.
  static const std::map<std::string, FicheMoissonneuse> MOISSONNEUSES;
  static const std::vector<std::string> ORDRE_MOISSONNEUSES, MOISSONNEUSES_DEPART;
  static const std::map<std::string, std::string> MOISS_PAR_MATIERE;
  static constexpr int MOISS_MAX = 6;

  // Réputation auprès des civils (valeurs partagées avec la logistique du combat ; REPUTATION_MAX, comme
  // LINGOTS_TEST_DEPART et VITESSE_BASE_DEFAUT, est dans EtatBase, dont les champs partent de ces valeurs).
  static constexpr double REP_RECUP = 1.0 / 120.0;
  static constexpr double RECRUTEMENT_MIN = 0.5;
  static constexpr double REP_TUE = 5.0;
  static constexpr double REP_BLESSE = 2.0;
  static const Quantites CONFISCATION_TUE;

  // ===== État =====
  // La base elle-même est l'EtatBase dont le service hérite (campagne_etats.h) : stocks et flux, récoltes,
  // usines, files d'ordres, grille de la compagnie, expédition et bilan, journal, bâtiments, faction…
  // Ici, ce qui est au service : fichier, mode de la bataille, accélération, options.
  std::string fichier = FICHIER;
  bool pret = false;  // un mode de démarrage a tourné (masque Noeud::pret : le démarrage passe par entree_arbre)
  double accel = 1.0;
  std::string mode = "rapide";
  bool grande_carte = false;
  // Vrai une fois qu'une option de départ en bataille (« --partie-rapide », « --vue », « --mesure ») a
  // ouvert sa bataille : elle n'ouvre que la première, la base s'ouvre ensuite comme base.
  bool depart_en_bataille_fait = false;
  bool migree = false;
  moteur::Lien<moteur::Noeud> combat_en_attente;
  double duree_abandon = DUREE_ABANDON;
  // Segments de route hors des rues intérieures (dessinés par la carte de la base).
  std::vector<std::pair<Point, Point>> aretes_dehors;

  moteur::Signal<> change;
  // Chaque sauvegarde annoncée avec son instantané, avant l'écriture locale : un disque plein ou un dossier
  // en lecture seule n'arrête pas l'envoi. Un signal de la classe (la campagne, et ses auditeurs, quel que
  // soit l'ordre de leur arrivée dans l'arbre) : l'auditeur garde les sauvegardes de son arbre.
  static moteur::Signal<const Campagne&, const Json&>& sauvegarde_annoncee();

  Campagne();
  ~Campagne() override;

  // ===== La base en une valeur =====
  // Toute la base, à copier, comparer ou remettre d'un coup (campagne_etats.h).
  EtatBase& etat_base() { return *this; }
  const EtatBase& etat_base() const { return *this; }
  // Remet toute la base d'un coup (la faction du joueur suit la sienne) et le dit à l'écran.
  void remettre_base(const EtatBase& e);
  // La base que donne le serveur (rechargement), appliquée d'un coup. Pendant une expédition, la
  // bataille garde son enregistrement : l'expédition et la compagnie (fiches, grille, emplacements
  // perdus) de la base locale passent dans la base reçue (voir docs/base_arriere.md).
  void remplacer_base(const EtatBase& serveur);

  // ===== Valeurs tirées des tables =====
  double stock_max(const std::string& res) const;
  double stock_protege(const std::string& res) const;
  int niveau(const std::string& batiment) const;
  double filet(const std::string& gisement) const;

  // ===== Démarrage, sauvegarde, chargement =====
  void demarrer_hors_ligne();
  void demarrer_en_ligne(const Json* base, double absence, const std::string& compte);
  bool importer_locale(const std::string& compte);
  bool charger_depuis_serveur(const Json& instantane, double absence);
  // Pourquoi une base reçue du serveur ne se lirait pas ("" quand elle se lit) ; rien n'est touché.
  std::string refus_base_serveur(const Json& instantane) const;
  // « faction_provisoire » : la faction reste à choisir (faction_a_choisir), la base n'est pas annoncée.
  void nouvelle_base(const std::string& faction_voulue = "arvel", bool faction_provisoire = false);
  void choisir_faction(const std::string& cle);
  static std::string fichier_local();
  // Vrai quand la ligne de commande démarre la base sans le choix en ligne (essais, vues, simulation…).
  static bool depart_hors_ligne();
  bool a_sauvegarde_locale() const;
  std::string chemin_fichier() const;
  bool sauvegarder();
  Json donnees() const;
  // Ce que la bataille lit de la base à son ouverture (ses données, le mode, la durée d'abandon),
  // écrit pour le rejeu de la bataille ; relu tel quel par le rejoueur, sans rien clore ni rattraper
  // (une expédition en cours le reste). Relu : "" ou la raison du refus.
  Json base_pour_rejeu() const;
  std::string relire_pour_rejeu(const Json& j);
  bool charger();
  static Json migrer_v1(const Json& instantane);
  void migrer_v2();
  FicheUnite& _nouvelle_unite(const std::string& type, double xp = 0.0);
  // La mise à jour de chaque image, avec le temps réel écoulé.
  void mise_a_jour(double ecoule);

  // ===== Carte de la base, champs, prospection =====
  FicheChamp champ(const std::string& id) const;
  double champ_max(const std::string& id) const;
  double champ_stock(const std::string& id) const;
  std::vector<FicheChamp> champs_actifs() const;
  FicheSite site(const std::string& id) const;
  static bool est_site(const std::string& cle);
  std::vector<std::pair<std::string, std::string>> gisements_actifs() const;
  std::vector<std::string> tous_batiments() const;
  std::string quai(const std::string& matiere) const;
  static std::string _cle_pt(Point p);
  // Le graphe des routes (identifiant d'un noeud = son rang de création), construit au premier appel.
  moteur::AEtoileGraphe& graphe();
  std::vector<Point> trajet(Point de, Point a);
  static double longueur(const std::vector<Point>& points);
  static Point point_ceinture(Point p);
  static double _abs_ceinture(Point p);
  double distance_champ(const std::string& matiere, const std::string& champ_id);
  double rendement(const std::string& type, const std::string& champ_id);
  std::string refus_prospecter() const;
  std::string prospecter();
  void basculer_usine(const std::string& usine);

  // ===== Moissonneuses =====
  std::string nom_moiss(const Moissonneuse& m) const;
  std::string nom_type(const std::string& type) const;
  Moissonneuse& nouvelle_moiss(const std::string& type);
  void moissonneuses_depart();
  std::string envoyer_moiss(int id, const std::string& champ_id);
  std::string refus_moiss(const std::string& type) const;
  Quantites cout_moiss(const std::string& type) const;
  double temps_moiss(const std::string& type) const;
  bool produire_moiss(const std::string& type);
  double rendement_actuel(const Moissonneuse& m);
  double recolte_minute(const std::string& matiere);
  std::string meilleur_champ(const std::string& matiere, const Moissonneuse* pour = nullptr);
  Point place_champ(const Moissonneuse& m, const FicheChamp& f) const;
  void _vers_champ(Moissonneuse& m, const std::string& champ_id);
  void _vers_quai(Moissonneuse& m);
  void _recolter(double dt, Stock& livre);
  void _pas_moiss(Moissonneuse& m, double dt, Stock& livre);
  void _noter_rythmes(double dt, const Stock& avant, double hommes_avant, const Stock& livre);
  double entretien_base() const;

  // ===== Usines et états des bâtiments =====
  void _usine(const std::string& cle, double dt);
  void _gisements(double dt);
  static std::string de(const std::string& res);
  struct Cadence {
    Stock entrees, sorties;
    double energie = 0.0;
  };
  Cadence cadence_minute(const std::string& usine) const;
  double mult_usine(const std::string& usine) const;
  bool _assez(const Quantites& recette, double cycles) const;

  // ===== Pas de l'économie et services =====
  void avancer(double dt);
  int capacite_hommes() const;
  int hommes_engages() const;
  double facteur_recrutement() const;
  Stock penalite_civils(int tues, int blesses) override;
  static std::string cout_txt(const Quantites& cout);
  static std::string detail_txt(const Stock& detail);
  static std::string duree_txt(double secondes);
  static std::string nombre(double v);
  static std::string nom_res_min(const std::string& res);
  // Minuscules d'un texte français (lettres accentuées comprises).
  static std::string _minuscules(std::string_view texte);

  // ===== Ordres =====
  int niveau_vise(const std::string& batiment) const;
  Quantites cout_batiment(const std::string& batiment, int n) const;
  double temps_batiment(const std::string& batiment, int n) const;
  Quantites cout_vehicule(const std::string& type) const;
  // Durée d'une fabrication de l'atelier telle que le joueur l'attend : temps de la table divisé par
  // le rythme de l'atelier (son niveau, au moins 1, et le facteur de la faction). Info-bulles et
  // journal disent la même.
  double temps_vehicule(const std::string& type) const;
  double rythme_atelier() const;
  // Terminaison d'accord d'un participe avec le nom d'un véhicule ("", "e", "s" ou "es").
  static std::string accord_vehicule(const std::string& type);
  std::vector<std::string> vehicules_faction() const;
  Quantites cout_reparation(const std::string& type) const;
  std::string refus_construire(const std::string& batiment) const;
  std::string refus_produire(const std::string& type) const;
  std::string refus_rechercher(const std::string& id) const;
  bool construire(const std::string& batiment);
  bool produire(const std::string& type);
  bool reparer(int id);
  bool rechercher(const std::string& id);

  // ===== Grille de la compagnie, réserve, expérience =====
  int places_max(const std::string& cat) const;
  int places(const std::string& cat) const;
  bool placer(int id, int index = -1);
  bool retirer_de_grille(int id);
  void _ajuster_grille();
  void _ranger_grille();
  std::string refus_reconstituer(const std::string& moyen) const;
  std::string reconstituer(const std::string& moyen);

  // ===== Conseils =====
  Conseil conseil(const std::string& batiment, int profondeur = 0);
  std::vector<Conseil> conseils(int max = 4);
  std::string executer(const ActionConseil& action);
  Conseil _c(const std::string& cause, const std::string& solution, const ActionConseil& action,
             const std::string& bouton) const;

  // ===== Expédition : départ et ravitaillement depuis la base =====
  std::string refus_expedition() const;
  bool envoyer_expedition();
  double prelever_fournitures(double q) override;
  double prelever_rations(double q) override;
  int prendre_remplacement(const std::string& type) override;
  std::string refus_renfort(int id) const;
  std::string pousser_renfort(int id) override;
  int remplacements_dispo(const std::string& type);
  // La fiche de l'unité arrivée, vide (id 0) quand aucune n'était en route pour ce type.
  FicheUnite remplacement_arrive(const std::string& type) override;
  void remplacement_perdu(const std::string& type, bool annule) override;
  Stock ressources_rapportees(double q, const Stock& detail = {}) override;
  bool epave_arrivee(int id, double xp_gagnee) override;
  Stock prime_objectif(const std::string& objectif) override;
  // Le reste du registre de l'expédition (registre_expedition.h).
  void payer(const Quantites& cout) override { StocksEtFlux::payer(cout); }
  void rations_mangees(double q) override;
  void base_deployable_amelioree(int niveau, const std::string& ligne) override;
  void garder_sur_carte(const SortsCarte& sorts) override;
  void regler_grace(std::optional<double> depuis) override;

  // ===== Fin d'expédition et unités abandonnées =====
  Bilan fin_expedition(const std::string& resultat, const std::string& raison, const SortsCarte& sorts) override;
  static std::string _sort(const SortUnite& s);
  std::vector<FicheUnite*> abandonnees();
  int verifier_abandonnees();
  static double maintenant();
  void _expedition_interrompue();
  // Un paiement de reconstitution en vol (en ligne) : les emplacements perdus attendent sa réponse.
  bool reconstitution_en_vol = false;

  // ===== Simulation de l'économie =====
  // Vrai quand ses sauvegardes et son rapport ont tous été écrits.
  bool lancer_simulation();
  // Les sauvegardes refusées ou ratées depuis le démarrage du service.
  int sauvegardes_ratees = 0;

 protected:
  // Démarrage du service, à sa première entrée dans l'arbre.
  void entree_arbre() override;
  void traiter(double delta) override;
  void notification(moteur::Notification n) override;

 private:
  struct Refus {
    std::string avertissement;
    std::string suffixe;
  };
  std::optional<Refus> _refus_instantane(const Json& s) const;
  bool _appliquer(const Json& s, double absence);
  // Les clés de haut niveau de l'instantané, chacune une fois, dans l'ordre de leur lecture (celui où les
  // remarques se disent) : la même liste écrit l'instantané (donnees) et le relit (_lire_instantane, étape par
  // étape). `V` : enregistrement::Ecriture (C const) ou enregistrement::Lecture (voir enregistrements.h).
  template <class V, class C>
  static void _cles_instantane(V& v, C& c);
  // Lit les clés d'une étape de l'instantané.
  void _lire_instantane(const Json& s, enregistrement::Etape etape);
  // Les écritures et les lectures propres des clés, dans l'ordre de la liste. Chaque lecteur reçoit la valeur
  // de sa clé (nulle quand elle manque).
  struct FichesLues {
    std::int64_t plus_grand_id = 0;
    std::vector<std::size_t> doublons;  // rangs des fiches à un id déjà pris, à renuméroter
    std::size_t abandons_oublies = 0;
  };
  void _lire_faction(const Json& j);
  void _lire_ressources(const Json& j);
  void _lire_hommes(const Json& j);
  void _lire_batiments(const Json& j);
  void _lire_chantier(const Json& j);
  void _lire_production(const Json& j);
  void _lire_recherche(const Json& j);
  void _lire_technologies(const Json& j);
  Json _unites_json() const;
  FichesLues _lire_fiches_unites(const Json& j);
  void _borner_abandon(int id, Abandon& m);
  void _lire_grille(const Json& j);
  void _lire_perdus(const Json& j);
  void _numeroter_unites(const Json& j, const FichesLues& lues);
  void _lire_expedition(const Json& j);
  void _lire_bilan(const Json& j);
  void _lire_journal(const Json& j);
  void _lire_arretees(const Json& j);
  void _lire_decouverts(const Json& j);
  void _lire_prospection(const Json& j);
  Json _champs_json() const;
  void _lire_champs(const Json& j);
  void _lire_prochain_moiss(const Json& j);
  void _lire_moissonneuses(const Json& j);
  Moissonneuse _moissonneuse_lue(const Json& e, const FicheMoissonneuse& fiche);
  void _numeroter_moissonneuses(const std::vector<std::int64_t>& ids_lus);
  // Lit les entrées d'une liste jusqu'à en retenir `max` (lire rend vrai pour une entrée retenue) ; ce
  // qui reste est dit une fois.
  template <class Lire>
  void _lire_borne(const Json& liste, std::size_t max, const char* nom, Lire&& lire);
  void _rattraper(double absence);
  void _garder_a_part(const Refus& r);
  // Ce que la lecture a dû réparer ou oublier, dit une fois par genre (le premier cas en entier, puis le
  // nombre des autres) : une sauvegarde démesurée ne fait pas un million de lignes.
  // `change` : la base lue diffère du fichier (réparée, coupée) ; sinon la remarque n'est qu'une information.
  void _remarquer(const std::string& genre, const std::string& texte, bool change = true);
  // Dit les remarques ; vrai si l'une a changé quelque chose (l'original est alors gardé à côté).
  bool _dire_remarques();
  // Les unités engagées hors d'une expédition en cours, ou à un état inconnu, rendues prêtes (remarqué).
  void _verifier_etats_unites();
  // Ne garde que les REMPLACEES_MAX plus récentes copies « .remplacee- » du fichier.
  void _borner_remplacees(const std::string& reel);
  // Pendant un chargement : le texte lu, et sa copie « .original- » (vide si ratée) une fois écrite.
  void _garder_original();
  const std::string* _original_lu = nullptr;
  std::optional<std::string> _copie_originale;
  // Coupe un texte lu à `max` octets (sans couper un caractère) ; le dit une fois.
  std::string _texte_borne(std::string t, std::size_t max);
  // Un enregistrement lu par sa liste de champs (voir enregistrements.h) ; un texte trop long y est coupé
  // et remarqué, ou seulement noté dans `differes` quand d'autres remarques doivent le précéder.
  template <class T>
  T _lu(const Json& e, std::vector<std::pair<std::string, std::size_t>>* differes = nullptr);
  // Remarque les textes trop longs notés par _lu, dans l'ordre de leur lecture.
  void _dire_textes_longs(const std::vector<std::pair<std::string, std::size_t>>& textes);
  struct Remarque {
    std::string genre, texte;
    int nombre = 0;
    bool change = true;
  };
  std::vector<Remarque> _remarques;
  // Ce qu'on sait du fichier de la sauvegarde depuis la dernière lecture ou écriture : s'il a changé
  // depuis, un autre programme l'a remplacé.
  struct EmpreinteFichier {
    std::string chemin;
    std::uint64_t appareil = 0, noeud = 0, taille = 0;
    std::int64_t date_ns = 0;
    bool operator==(const EmpreinteFichier&) const = default;
  };
  static std::optional<EmpreinteFichier> _empreinte(const std::string& chemin);
  std::optional<EmpreinteFichier> _empreinte_connue;
  void _nettoyer_temporaires();
  int _niveau_lu(const Json& b, const std::string& cle) const;
  // La fiche d'une unité perdue pour de bon, que rien ne cite plus : elle peut laisser sa place.
  bool _fiche_libre(const FicheUnite& u) const;
  int _noeud(Point p);
  void _relier(Point a, Point b);
  void _batir_graphe();
  void _finir_prospection();
  void _terminer_chantier();
  void _terminer_atelier();
  void _terminer_recherche();
  double _mult_faction(const std::string& cle) const;
  double _rendement_sur(const std::string& type, const std::string& champ_id, double longueur);

  // Étapes du pas de l'économie (campagne_economie.cpp), dans l'ordre de avancer.
  void _nourrir(double dt);
  void _recruter(double dt);
  void _avancer_files(double dt);
  void _entrainer(double dt);
  void _rendre_emplacements(double dt);
  // Étapes du pas d'une usine (campagne_usines.cpp), dans l'ordre de _usine.
  double _place(const std::string& r);  // place libre dans le stock de la ressource
  void _part_solaire(const std::string& cle, const FicheUsine& u, int n, double dt);
  bool _sortie_pleine(const std::string& cle, const FicheUsine& u, double& lisse, double w);
  const Quantites& _recette_du_pas(const FicheUsine& u, double s, bool& au_secours) const;
  std::string _texte_manque(const FicheUsine& u, const Quantites& entrees, double s);
  double _cycles_possibles(const FicheUsine& u, const Quantites& entrees, double nominal, double besoin,
                           double& facteur);
  void _transformer(const std::string& cle, const FicheUsine& u, const Quantites& entrees, double cycles,
                    double nominal, double besoin);
  // Étapes du pas d'une moissonneuse selon son état (campagne_moissons.cpp) : chacune prend sur le temps
  // qui reste ; faux quand la moissonneuse s'arrête pour ce pas.
  static bool _moiss_rouler(Moissonneuse& m, const FicheMoissonneuse& fiche, double& r);
  bool _moiss_recolter(Moissonneuse& m, const FicheMoissonneuse& fiche, double& r);
  bool _moiss_decharger(Moissonneuse& m, const FicheMoissonneuse& fiche, double& r, Stock& livre);
  // Étapes d'un conseil (campagne_conseils.cpp) : une ressource qui manque (matière brute ou produit),
  // l'énergie.
  Conseil _conseil_manque(const std::string& b, const std::string& nom, const std::string& manque, bool en_attente,
                          bool arret, int profondeur);
  Conseil _conseil_matiere_brute(const std::string& cause, const std::string& manque, const std::string& type);
  Conseil _conseil_produit(const std::string& cause, const std::string& manque, int profondeur);
  Conseil _conseil_energie(const std::string& nom, int profondeur);
  // Étapes de la fin d'une expédition (campagne_expedition.cpp).
  struct ClotureExpedition;
  void _clore_unite(int id, FicheUnite& u, const SortsCarte& sorts, ClotureExpedition& c);
  void _compter_perte(const FicheUnite& u, ClotureExpedition& c);
  std::string _appliquer_sort(FicheUnite& u, const std::string& sort, const SortUnite& s, ClotureExpedition& c);
  void _renforts_en_route_rentrent();
  void _perdre_un_emplacement(Bilan& b, const std::map<std::string, int>& pertes_cat);

  // Graphe des routes de la base (construit au premier usage).
  bool _graphe_fait = false;
  moteur::AEtoileGraphe _graphe;
  std::vector<Point> _points;
  std::map<std::string, int> _index_noeuds;
  std::map<std::string, double> _cache_trajets;
  // Minuteries de la mise à jour.
  double _t_sauvegarde = 0.0;
  double _t_abandon = 0.0;
  double _t_signal = 0.0;
  bool _demarre = false;
  bool _sauvegarde_en_echec = false;
};

}  // namespace jeu
