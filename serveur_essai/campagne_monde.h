#pragma once
// Le monde de la campagne en ligne, en mémoire le temps d'une requête : chargé de la base, avancé pas à
// pas sur l'heure du serveur, changé par les ordres, puis réécrit s'il a changé.
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "serveur_essai/arbre.h"
#include "serveur_essai/domaines.h"

namespace serveur::campagne {

inline constexpr const char* ID = "essai";
inline constexpr const char* NOM = "Campagne d'essai";
inline constexpr int SECTEURS = 35, COLONNES = 7;
inline constexpr double PAS = 5.0;               // pas du monde, en secondes du serveur
inline constexpr double HEURE = 300.0;           // une heure de campagne
inline constexpr int HEURES = 72;                // longueur d'un cycle
inline constexpr int HEURE_FERMETURE = 66;       // plus de nouvelle compagnie à partir de là
inline constexpr double RAID_PERIODE = 1800.0;
inline constexpr double DISPERSION = 1800.0;
inline constexpr double DESORGANISATION = 600.0;
inline constexpr double ATTENTE_JOUEUR = 180.0;  // une bataille attend un joueur présent
inline constexpr double ATTENTE_SEULE = 30.0;    // sans joueur présent
inline constexpr double DUREE_TICKET = 900.0;
inline constexpr int FORCE_MIN = 20;             // en dessous : dispersée, jamais détruite

struct FicheSecteur {
  const char* nom;
  const char* terrain;
  int valeur;
  bool majeur;
  const char* proprio;  // au début d'un cycle
};
extern const std::array<FicheSecteur, SECTEURS> CARTE;

int colonne(int s);
int ligne(int s);
const std::vector<int>& voisins(int s);
bool voisin(int a, int b);
// Plus court chemin de `de` à `a` (largeur d'abord, voisins croissants), sans `de`, avec `a`.
std::vector<int> route(int de, int a);
int distance(int de, int a);
int rassemblement(const std::string& coalition);  // 3 au nord, 31 au sud
double facteur_marche(const std::string& terrain);
double protection(const std::string& terrain);
std::string nom_coalition(const std::string& c);  // « Nord », « Sud », « Kostrava »

struct Compagnie {
  std::int64_t id = 0;
  std::int64_t compte = 0;  // 0 : Kostrava
  std::string coalition, nom, joueur;
  int secteur = 0;
  int force = 100, force_max = 100, force_debut = 100;
  std::string posture = "repli";
  int seuil = 40;
  std::vector<int> chemin;
  double depart = 0.0, duree_pas = 0.0;  // pas en cours vers chemin[0]
  double immobile_depuis = 0.0;
  int ravit = 100;
  std::int64_t delegue = 0;
  double dispersee_jusqu_a = 0.0, desorganisee_jusqu_a = 0.0, inscrite_le = 0.0;
  std::int64_t points = 0;
  bool garnison = false;
  int retranchement_fige = -1;  // en bataille, le retranchement ne grandit plus : son niveau à l'ouverture
  bool retiree = false;  // un raid replié : ôté à l'écriture

  bool kostrava() const { return compte == 0; }
  bool operator==(const Compagnie&) const = default;
};

// Les compagnies parcourues une à une (par l'itérateur ou par rang) par ce fil depuis son départ : les pas
// du monde ne passent que par les index, et les essais le vérifient.
std::size_t compagnies_parcourues();

// Les compagnies d'un monde, par numéro croissant, dans un arbre persistant : copier un monde ne recopie
// ni les compagnies ni rien par compagnie, les copies partagent tout. Une compagnie n'est recopiée qu'à sa
// première modification dans un monde (`modifier`, seul accès en écriture). Depuis la dernière écriture,
// celles qui ont été modifiées ou ajoutées sont notées, avec celle que la base tient, et les ôtées aussi :
// l'écriture n'écrit qu'elles.
//
// Des index, persistants eux aussi, disent sans parcourir les autres : les compagnies présentes (ni
// dispersées ni retirées) de chaque secteur et leur nombre par coalition, les compagnies d'un compte, les
// fins de dispersion et les pas de marche dus. Une compagnie rendue par `modifier` est revue par les index
// à chaque question jusqu'à la fin du pas (ou l'écriture) : la référence ne vaut que jusque-là.
class Compagnies {
 public:
  struct Modifiee {
    std::shared_ptr<const Compagnie> avant;  // nulle : ajoutée depuis la dernière écriture
    std::shared_ptr<Compagnie> apres;
  };
  // Ce que les index tiennent d'une compagnie.
  struct Cles {
    int secteur = 0, coalition = 0;
    bool presente = false, retiree = false, marche = false;
    double echeance = 0.0, fin_dispersion = 0.0;
    bool operator==(const Cles&) const = default;
  };
  struct Entree {
    std::shared_ptr<Compagnie> c;
    Cles cles;
  };
  class iterateur {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Compagnie;
    using difference_type = std::ptrdiff_t;
    using pointer = const Compagnie*;
    using reference = const Compagnie&;
    iterateur() = default;
    explicit iterateur(Arbre<std::int64_t, Entree>::iterateur it) : _it(std::move(it)) {}
    const Compagnie& operator*() const { return *_it.valeur().c; }
    const Compagnie* operator->() const { return _it.valeur().c.get(); }
    iterateur& operator++();
    iterateur operator++(int) {
      iterateur a = *this;
      ++*this;
      return a;
    }
    bool operator==(const iterateur&) const = default;

   private:
    Arbre<std::int64_t, Entree>::iterateur _it;
  };

  Compagnies() = default;
  // Une copie ne partage pas les compagnies que l'original a déjà recopiées pour lui : elle les recopie.
  Compagnies(const Compagnies& o);
  Compagnies& operator=(const Compagnies& o);
  Compagnies(Compagnies&&) noexcept = default;
  Compagnies& operator=(Compagnies&&) noexcept = default;

  iterateur begin() const { return iterateur(_v.begin()); }
  iterateur end() const { return iterateur(_v.end()); }
  std::size_t size() const { return _v.size(); }
  bool empty() const { return _v.empty(); }
  // Par rang (compté parmi les compagnies parcourues, comme un pas de l'itérateur).
  const Compagnie& operator[](std::size_t i) const;
  const Compagnie& back() const { return *_v.kieme(_v.size() - 1).c; }
  // Le rang de la compagnie de ce numéro ; size() quand il n'y en a pas.
  std::size_t rang(std::int64_t id) const { return _v.rang(id); }
  const Compagnie* trouver(std::int64_t id) const {
    const Entree* x = _v.trouver(id);
    return x ? x->c.get() : nullptr;
  }

  // La compagnie de ce rang ou de ce numéro (qui doit y être), à modifier : recopiée si ce monde la
  // partage encore, et notée à écrire.
  Compagnie& modifier(std::size_t i) { return modifier_id(operator[](i).id); }
  Compagnie& modifier_id(std::int64_t id);
  // Une compagnie neuve : son numéro passe ceux de toutes les autres.
  Compagnie& ajouter(Compagnie k);
  // Une compagnie lue de la base : rien à écrire.
  void ajouter_lue(Compagnie k);
  // Ôte les compagnies `retiree` (notées pour être effacées de la base).
  void oter_retirees();
  // Plus aucune compagnie : la base les efface toutes à l'écriture.
  void vider();

  // --- Les index (numéros croissants) ---
  std::vector<std::int64_t> presentes_en(int secteur) const;
  // Le nombre de compagnies présentes dans le secteur, de cette coalition.
  int nombre_en(int secteur, const std::string& coalition) const;
  // Le nombre de coalitions présentes dans le secteur.
  int coalitions_en(int secteur) const;
  // Les compagnies de ce compte, retirées et dispersées comprises.
  std::vector<std::int64_t> du_compte(std::int64_t compte) const;
  // Les dispersées dont la dispersion finit au plus tard à t ; la plus proche de ces fins.
  std::vector<std::int64_t> dispersions_finies(double t) const;
  std::optional<double> prochaine_fin_de_dispersion() const;
  // Celles qui marchent, non dispersées, dont le pas en cours finit au plus tard à t.
  std::vector<std::int64_t> marches_dues(double t) const;
  // La plus proche fin de pas de marche d'une compagnie pour qui `retenue` est faux, avant `borne`.
  template <class F>
  std::optional<double> prochaine_marche(double borne, F&& retenue) const {
    indexer();
    for (auto it = _marches.begin(); !it.fini() && it.cle().first < borne; ++it)
      if (!retenue(*trouver(it.cle().second))) return it.cle().first;
    return std::nullopt;
  }
  // Tout revu par les index ; les références rendues par `modifier` ne valent plus.
  void fin_du_pas();

  // Ce que l'écriture doit faire depuis la dernière : tout effacer d'abord, effacer ces numéros, écrire celles-ci.
  bool videe() const { return _videe; }
  const std::set<std::int64_t>& otees() const { return _otees; }
  const std::map<std::int64_t, Modifiee>& modifiees() const { return _modifiees; }
  // Une compagnie notée diffère-t-elle de ce que la base tient ? (une modification peut ne rien changer)
  bool a_ecrire() const;
  // Écrites : plus rien n'est noté, et ce monde partage de nouveau toutes ses compagnies.
  void ecrites();

 private:
  static Cles cles_de(const Compagnie& c);
  void indexer_une(std::int64_t id) const;
  void indexer() const;
  void entrer(const Compagnie& c, const Cles& k) const;
  void sortir(const Compagnie& c, const Cles& k) const;
  static int rang_coalition(const std::string& c) { return c == "N" ? 0 : c == "S" ? 1 : 2; }

  // Les index sont revus dans les lectures (constantes) : un monde gardé, que des lectures parcourent en
  // même temps, n'a jamais rien à revoir (ses compagnies sont écrites), et rien n'y change.
  mutable Arbre<std::int64_t, Entree> _v;
  mutable Arbre<std::pair<int, std::int64_t>, char> _par_secteur;
  mutable Arbre<std::pair<std::int64_t, std::int64_t>, char> _par_compte;
  mutable Arbre<std::pair<double, std::int64_t>, char> _dispersions, _marches;
  mutable std::array<std::array<int, 3>, SECTEURS> _nombre{};
  mutable std::set<std::int64_t> _retirees;
  mutable std::set<std::int64_t> _a_revoir;  // rendues par `modifier` depuis la dernière revue des index
  std::map<std::int64_t, Modifiee> _modifiees;
  std::set<std::int64_t> _otees;
  bool _videe = false;
};

struct Secteur {
  std::string proprio;
  double prise_debut = -1.0;  // < 0 : aucune prise en cours
  double prise_duree = 0.0;
  std::string prise_par;
  std::int64_t capteur = 0;
  bool operator==(const Secteur&) const = default;
};

struct Bataille {
  std::int64_t id = 0;
  int secteur = 0;
  double ouverte_le = 0.0;
  std::string etat = "attente";  // « attente », « jouee » (un ticket la tient), « usee » (ticket usé ou échu)
  std::string ticket;
  double ticket_expire = 0.0;
  bool finie = false;
  bool operator==(const Bataille&) const = default;
};

struct RaidPrevu {
  std::int64_t id = 0;
  int secteur = 0, force = 0;
  double prevu_le = 0.0;
};

struct Absence {
  std::int64_t id = 0;
  double declaree_le = 0.0, finie_le = -1.0;  // < 0 : en cours
  std::string posture;
  int seuil = 40;
  Json evenements = Json::array();  // {"rang", "texte"}
  bool vu = false;
  bool en_cours() const { return finie_le < 0.0; }
  bool operator==(const Absence&) const = default;
};

// Les absences du cycle dont le résumé n'est pas vu, par compte, dans un arbre persistant comme les
// compagnies : copier le monde ne les recopie pas, une absence n'est recopiée qu'à sa première
// modification dans un monde, et l'écriture ne compare et n'écrit que celles qui ont été touchées.
class Absences {
 public:
  Absences() = default;
  Absences(const Absences& o);
  Absences& operator=(const Absences& o);
  Absences(Absences&&) noexcept = default;
  Absences& operator=(Absences&&) noexcept = default;

  const Absence* trouver(std::int64_t compte) const {
    const auto* x = _a.trouver(compte);
    return x ? x->get() : nullptr;
  }
  std::size_t size() const { return _a.size(); }
  // L'absence du compte, à modifier (créée vide au besoin) : notée à écrire.
  Absence& modifier(std::int64_t compte);
  void poser(std::int64_t compte, Absence a) { modifier(compte) = std::move(a); }
  // Une absence lue de la base : rien à écrire.
  void poser_lue(std::int64_t compte, Absence a);
  void vider();
  // Par compte croissant.
  template <class F>
  void pour_chaque(F&& f) const {
    for (auto it = _a.begin(); !it.fini(); ++it) f(it.cle(), *it.valeur());
  }
  // Les comptes touchés depuis la dernière écriture, avec l'absence que la base tient (nulle : aucune).
  const std::map<std::int64_t, std::shared_ptr<const Absence>>& touchees() const { return _touchees; }
  // Ôte les absences touchées dont le résumé est vu (la base ne les relit pas).
  void oter_vues();
  // Écrites : plus rien n'est noté, et ce monde partage de nouveau toutes ses absences.
  void ecrites() { _touchees.clear(); }

 private:
  Arbre<std::int64_t, std::shared_ptr<Absence>> _a;
  std::map<std::int64_t, std::shared_ptr<const Absence>> _touchees;
};

struct Ligne {
  int heure = 0;
  std::int64_t cycle = 0;
  std::string texte;
  std::int64_t compte = 0;  // 0 : publique
  double t = 0.0;
};

// Un cycle fini dans ce pas : ses inscrits tels qu'ils étaient, pour les récompenses et le classement.
struct CycleFini {
  std::int64_t cycle = 0;
  double debut = 0.0;
  std::string vainqueur;
  std::vector<Inscrit> inscrits;
  double t = 0.0;
};

// Une ligne de score d'un joueur, écrite avec le monde.
struct StatNotee {
  std::int64_t compte = 0, cycle = 0;
  std::string cle;
  double delta = 0.0;
};

struct Etat {
  std::int64_t cycle = 1;
  double debut = 0.0, dernier_pas = 0.0, prochain_raid = 0.0;
  int heure_faite = 0;
  std::uint64_t alea = 0;
  std::int64_t prochain_id = 1;
  bool raids_actifs = true;
  std::array<Secteur, SECTEURS> secteurs;
  Compagnies compagnies;
  std::vector<Bataille> batailles;
  std::vector<RaidPrevu> raids;
  Absences absences;
  std::map<std::string, std::int64_t> points{{"N", 0}, {"S", 0}};
  std::vector<Ligne> nouvelles;  // lignes de journal à écrire
  std::vector<CycleFini> finis;
  std::vector<StatNotee> stats;  // à écrire, comme le journal
  std::int64_t cycle_efface = 0;  // un cycle fini ou redémarré : ses restes sont effacés à l'écriture
  // La version de la campagne écrite (une de plus à chaque écriture) : le monde gardé en mémoire ne vaut
  // que tant que la base tient cette version.
  std::int64_t version = 0;
  // Ce que la base tient, tel que chargé ou écrit : `sauver` n'écrit que les lignes qui en diffèrent (les
  // compagnies et les absences notent elles-mêmes ce qui a changé).
  struct Tete {
    std::int64_t cycle = 0;
    double debut = 0.0, prochain_raid = 0.0;
    int heure_faite = 0;
    std::uint64_t alea = 0;
    std::int64_t prochain_id = 0;
    bool operator==(const Tete&) const = default;
  };
  struct Ecrit {
    bool connu = false;  // faux : rien d'écrit encore, tout s'écrit (les restes éventuels effacés)
    Tete tete;
    std::array<Secteur, SECTEURS> secteurs;
    std::map<std::int64_t, Bataille> batailles;
    std::vector<std::int64_t> raids;
    std::map<std::string, std::int64_t> points;
  } ecrit;
};

// --- Chargement, écriture, pas du monde (campagne_carte.cpp) ---
// `graine` : le générateur d'une campagne créée ici (sans elle, tiré de l'heure).
Etat charger(SQLite::Database& db, double maintenant, std::optional<std::uint64_t> graine = std::nullopt);
// N'écrit que ce qui a changé depuis le chargement ou la dernière écriture ; rend vrai quand il a écrit.
bool sauver(SQLite::Database& db, Etat& e, double maintenant);
// L'état tel qu'un nouveau chargement le lirait après `sauver` : sans les compagnies ôtées, les batailles
// finies, les résumés d'absence vus ni les restes à écrire.
Etat comme_relu(const Etat& e);
// Les crochets lus par la progression, les scores et les menaces : lecture seule de la base.
void brancher(CrochetsCampagne& crochets);
// Joue tous les pas dus jusqu'à `maintenant`, dans l'ordre. Ceux où rien ne peut arriver sont sautés ;
// `sauter` faux les joue tous, un par un (la référence des essais : le monde doit être le même).
void avancer(Etat& e, double maintenant, bool sauter = true);
// Tout l'état, hors l'instant du dernier pas et le journal à écrire : deux états égaux, un même monde.
std::string empreinte_de(const Etat& e);
// Nouveau cycle : carte de départ, garnisons de Kostrava, plus aucune compagnie.
void nouveau_cycle(Etat& e, double t);

int heure_de(const Etat& e, double t);
int phase_de(int heure);
const char* nom_phase(int phase);
void noter(Etat& e, double t, const std::string& texte, std::int64_t compte = 0);
// « secteurs_pris », « marches », « batailles_gagnees », « pertes_infligees » d'un joueur (rien pour Kostrava).
void compter(Etat& e, std::int64_t compte, const char* cle, double delta);
// La campagne telle que la voient les autres domaines, pour le cycle en cours de l'état.
CampagneEnCours en_cours(const Etat& e, double t);
// La compagnie d'un compte ou d'un numéro, à lire ; les mêmes à modifier (notées à écrire).
const Compagnie* trouver_de(const Etat& e, std::int64_t compte);
const Compagnie* trouver_id(const Etat& e, std::int64_t id);
Compagnie* compagnie_de(Etat& e, std::int64_t compte);
Compagnie* compagnie_id(Etat& e, std::int64_t id);
bool absent(const Etat& e, std::int64_t compte);
bool dispersee(const Compagnie& c, double t);
bool desorganisee(const Compagnie& c, double t);
int retranchement(const Etat& e, const Compagnie& c, double t);
const char* nom_retranchement(int niveau);
bool en_bataille(const Etat& e, const Compagnie& c, double t);
Bataille* bataille_en(Etat& e, int secteur);
const Bataille* bataille_en(const Etat& e, int secteur);
// La compagnie attend la fin d'une prise ou d'une bataille avant de reprendre sa marche.
bool en_pause(const Etat& e, const Compagnie& c, double t);
// Un pas de marche commence : sa durée selon le terrain, la désorganisation et le ravitaillement.
void partir(Compagnie& c, double t);
// Une compagnie de Kostrava de cette force, dans ce secteur.
Compagnie& placer_raid(Etat& e, int secteur, int force, double t);
void commencer_prise_si_besoin(Etat& e, int secteur, double t);
// Après une bataille finie : le retranchement reprend où il s'était arrêté, les marches du secteur
// repartent pour un pas entier.
void reprendre_marches(Etat& e, int secteur, double t);
// Événement d'une absence en cours (rang : le plus petit est le plus important).
void evenement(Etat& e, std::int64_t compte, int rang, const std::string& texte);
std::string duree_texte(double secondes);

// --- Batailles (campagne_batailles.cpp) ---
double force_effective(const Etat& e, const std::vector<const Compagnie*>& camp, int secteur, double t);
// Le rapport des forces d'un ticket : le camp de la compagnie contre les autres.
double rapport(const Etat& e, const Compagnie& c, double t);
bool jouable(const Etat& e, const Bataille& b, std::int64_t compte, double t);
void resoudre(Etat& e, Bataille& b, double t);
// À l'ouverture : « repli » cède aussitôt, avec 10 % de pertes, à un ennemi au moins deux fois plus fort.
void replis_immediats(Etat& e, Bataille& b, double t);
// Le résultat d'une bataille jouée : pertes des deux camps, victoire ou repli.
void appliquer_resultat(Etat& e, Bataille& b, const Compagnie& joueur, bool victoire, double pertes_amies,
                        double pertes_ennemies, double t);
// Perte d'une part de la force (arrondie) ; sous 20 : dispersée (Kostrava : ôtée).
void perdre(Etat& e, Compagnie& c, double part, double t);
void replier(Etat& e, Compagnie& c, double t, const std::string& raison);
void disperser(Etat& e, Compagnie& c, double t);
// La résolution d'une bataille est-elle due à cet instant ? Rend l'instant où elle le sera.
double echeance(const Etat& e, const Bataille& b, double t);

}  // namespace serveur::campagne
