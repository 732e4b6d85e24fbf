#pragma once
// L'enveloppe et l'aiguillage des requêtes, en un seul endroit, sans HTTP : une requête (méthode,
// chemin, deux en-têtes, corps) donne une réponse (statut, objet JSON). Chaque domaine (comptes,
// bases, Lingots, commandes d'essai…) range ses chemins dans la table par sa fonction ajouter_*.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serveur_essai/horloge.h"
#include "serveur_essai/magasin.h"
#include "serveur_essai/outils.h"

namespace serveur {

struct Reglages {
  bool essai = true;
  std::vector<std::string> fonctions{"campagne", "marche"};
  std::string prefixe;  // vide : les chemins commencent par /v1/
  // Créations de comptes admises par minute pour tout le serveur ; les essais qui partagent un serveur en
  // créent davantage (--creations-par-minute).
  std::size_t creations_par_minute = 60;
  // Valeur de départ du générateur pseudo-aléatoire du monde (--graine) ; sans elle, tirée de l'heure.
  std::optional<std::uint64_t> graine;
};

struct Requete {
  std::string methode, chemin;
  std::optional<std::string> autorisation;  // « Bearer <jeton> »
  std::optional<std::string> protocole;     // X-Kervo-Protocole
  std::string corps;
  std::map<std::string, std::string> parametres;  // « ?cle=valeur » du chemin, décodés
};

struct Reponse {
  Reponse() = default;
  Reponse(int s, Json c, bool g = false) : statut(s), corps(std::move(c)), garder(g) {}
  int statut = 200;
  Json corps;
  // Un refus qui garde ce que le gestionnaire a écrit (un ticket de bataille usé par un résultat refusé).
  bool garder = false;
  // Un calcul lent (empreinte d'un mot de passe) demandé par le gestionnaire : rien de ce qu'il a écrit
  // n'est gardé, le calcul se fait hors du verrou du serveur, puis la requête repasse, son résultat dans
  // Contexte::calcule.
  std::function<std::string()> hors_verrou;
  // Le reste du corps, construit une fois la transaction finie et le verrou de l'écrivain rendu (la vue de
  // la campagne : elle grandit avec les joueurs).
  std::function<void(Json&)> completer = nullptr;
};

// Demande au serveur de faire `calcul` hors de son verrou, puis de rejouer la requête avec son résultat.
Reponse calculer_hors_verrou(std::function<std::string()> calcul);

// Réponse acceptée : {"ok": true, ...champs}.
Reponse reponse_ok(Json champs = Json::object());
// Refus : {"ok": false, "message": ...}, plus des champs que le client lit.
Reponse refus(int statut, const std::string& message, Json champs = Json::object());

class Serveur;

// Ce qu'un gestionnaire reçoit : la base ouverte dans la transaction de la requête, le corps lu, le
// compte de la session quand le chemin en veut une, l'heure du serveur et le temps réel.
struct Contexte {
  Serveur& serveur;
  SQLite::Database& db;
  const Requete& requete;
  const Json& corps;
  std::int64_t compte = 0;         // 0 : pas de session
  std::string jeton_hache;         // empreinte du jeton présenté, vide sans jeton
  double maintenant = 0.0;         // heure du serveur
  double reel = 0.0;               // temps réel monotone
  std::string parametre;           // le segment « {id} » du chemin, quand la route en a un
  // Envoi de base gardé tel quel, de la forme simple : le texte brut de sa base et les membres de premier
  // niveau de celle-ci (dans `corps`, la base n'a alors que les clés contrôlées). Vide sinon.
  std::string_view base_brute;
  std::vector<MembreBrut> membres_base;
  // Au second passage d'une requête qui a demandé un calcul hors du verrou : son résultat. Nul sinon.
  const std::string* calcule = nullptr;
};

using Gestionnaire = std::function<Reponse(Contexte&)>;

enum class Genre : std::uint8_t {
  ordinaire,  // corps de 64 Kio au plus, illisible : 400
  base,       // envoi de base : jusqu'à 4 Mio (vérifié par le contrôle), illisible : 422
  // Comme `base`, la base gardée telle qu'envoyée : d'un corps de la forme simple, la base n'est construite
  // que pour les clés contrôlées, son texte est gardé sans être réécrit (Contexte::base_brute).
  base_gardee,
};

// Un chemin peut porter un segment « {id} » (une campagne) : il prend tout segment non vide, sans « / ».
struct Route {
  std::string methode, chemin;
  Gestionnaire gestionnaire;
  bool session = false;  // jeton exigé (401 sinon)
  bool ref = false;      // écriture à référence, rejouée telle quelle (« ref »)
  Genre genre = Genre::ordinaire;
};

namespace campagne {
struct Etat;
}
using Routes = std::vector<Route>;

// Ce que le domaine des campagnes dit aux domaines qui en dépendent (paliers IV-V, scores, cibles des
// frappes). Tant que rien n'y est branché, aucune campagne ne tourne.
struct CampagneEnCours {
  std::string id, nom;
  std::int64_t cycle = 0;
  int phase = 0;  // 0 Déploiement, 1 Escalade, 2 Décision
  std::string phase_nom;
  double fin = 0.0;  // heure du serveur de la fin du cycle
  double escalade = 0.0;  // heure du serveur du début de l'Escalade de ce cycle
};
struct Inscrit {
  std::int64_t compte = 0;
  std::string coalition;  // "N" ou "S"
  double inscrit_le = 0.0;
  // La compagnie, pour la gestion des scores.
  double force = 0.0, force_max = 0.0, ravit = 0.0;
};
struct CrochetsCampagne {
  // Les campagnes qui tournent à cette heure.
  std::function<std::vector<CampagneEnCours>(SQLite::Database&, double maintenant)> campagnes;
  // Les inscrits du cycle en cours d'une campagne, les plus anciens d'abord.
  std::function<std::vector<Inscrit>(SQLite::Database&, const CampagneEnCours&)> inscrits;
  // Au plus `n` inscrits du cycle en cours, de numéro de compte plus grand que `apres`, par numéro croissant :
  // un parcours par pages, sans lire tous les inscrits à chaque requête.
  std::function<std::vector<Inscrit>(SQLite::Database&, const CampagneEnCours&, std::int64_t apres, std::size_t n)>
      inscrits_apres;
  // L'inscription d'un compte au cycle en cours d'une campagne, s'il y est inscrit.
  std::function<std::optional<Inscrit>(SQLite::Database&, const CampagneEnCours&, std::int64_t compte)> inscription;
  // Les raids automatiques (et les menaces automatiques de Kostrava) sont en marche.
  std::function<bool(SQLite::Database&)> raids_actifs;
};

void ajouter_etat(Routes&);
void ajouter_comptes(Routes&);
void ajouter_bases(Routes&);
void ajouter_lingots(Routes&);
void ajouter_carrieres(Routes&);
void ajouter_marche(Routes&);
void ajouter_progression(Routes&);
void ajouter_scores(Routes&);
void ajouter_menaces(Routes&);
void ajouter_essai(Routes&);
void ajouter_campagne(Routes&);
void ajouter_alliances(Routes&);
void ajouter_essai_campagne(Routes&);

// Fenêtres glissantes de temps réel, en mémoire (perdues au redémarrage, comme voulu).
class Fenetres {
 public:
  // Vrai et compté quand moins de `max` événements tombent dans les `duree` dernières secondes.
  bool admettre(const std::string& cle, double maintenant, std::size_t max, double duree);
  // Compte un événement sans rien refuser.
  void noter(const std::string& cle, double maintenant);
  std::size_t compter(const std::string& cle, double maintenant, double duree);

 private:
  static constexpr std::size_t CLES_MAX = 10'000;
  static constexpr double OUBLI = 3600.0;  // plus long que toute fenêtre
  std::map<std::string, std::deque<double>> _f;
};

class Serveur {
 public:
  static constexpr std::size_t CORPS_MAX = 64u << 10;
  static constexpr std::size_t CORPS_BASE_MAX = 4u << 20;
  static constexpr int PROFONDEUR_MAX = 64;
  static constexpr double DUREE_REFS = 7.0 * 86400.0;
  static constexpr double USAGE_JETON_S = 60.0;  // précision de l'heure d'usage d'un jeton

  Serveur(Magasin& magasin, const Horloge& horloge, Reglages reglages);

  // Une requête entière, dans une transaction. Une lecture (GET) tourne d'abord sur une connexion lectrice,
  // hors du verrou du serveur, à côté des écritures ; si elle doit écrire (un pas du monde dû, l'heure d'usage
  // d'un jeton), elle est reprise en entier sous le verrou de l'écrivain.
  Reponse traiter(const Requete& r);

  const Reglages& reglages() const { return _reglages; }
  const Horloge& horloge() const { return _horloge; }
  Magasin& magasin() { return _magasin; }
  double heure() const { return _horloge.mur() + static_cast<double>(_decalage.load()); }

  // Décalage de l'horloge d'essai (enregistré dans la transaction en cours).
  std::int64_t decalage() const { return _decalage; }
  void avancer_horloge(std::int64_t secondes);
  // Coupure d'essai jusqu'à l'instant réel donné.
  void couper_jusqu_a(double reel) { _fin_coupure = reel; }
  double fin_coupure() const { return _fin_coupure; }

  Fenetres fenetres;
  // La dernière copie de base gardée par compte, déjà lue : elle sert de référence à l'envoi suivant sans
  // que son texte soit relu. Elle ne vaut que si le magasin tient encore ce numéro et cet envoi (une
  // écriture défaite ne la rend pas vraie). Bornée à COPIES_LUES_MAX comptes.
  struct CopieLue {
    std::int64_t numero = 0;
    std::string id_envoi;
    std::shared_ptr<const Json> base;
    bool entiere = true;  // faux : la base réduite aux clés contrôlées (l'entière est dans le magasin)
  };
  static constexpr std::size_t COPIES_LUES_MAX = 8192;
  std::optional<CopieLue> copie_lue(std::int64_t compte);
  void garder_copie_lue(std::int64_t compte, CopieLue copie);

  // Le monde de la campagne tel que la base le tient à une version : une requête part d'une copie de
  // celui-ci au lieu de tout relire. Il ne vaut que si la base tient encore cette version.
  struct MondeGarde {
    std::int64_t version = 0;
    std::shared_ptr<const campagne::Etat> etat;
  };
  MondeGarde monde_garde();
  // L'écrivain garde le monde qu'il vient d'écrire (ou l'oublie : etat nul) ; une lecture ne garde celui
  // qu'elle a lu que s'il est plus récent que le gardé (une lecture sur un instantané plus ancien que la
  // dernière écriture ne le remplace pas).
  void garder_monde(std::int64_t version, std::shared_ptr<const campagne::Etat> etat);
  void garder_monde_lu(std::int64_t version, std::shared_ptr<const campagne::Etat> etat);
  // Branchés par le domaine des campagnes ; vides : aucune campagne.
  CrochetsCampagne campagne;

 private:
  Magasin& _magasin;
  const Horloge& _horloge;
  Reglages _reglages;
  Routes _routes;
  std::atomic<std::int64_t> _decalage{0};
  std::atomic<double> _fin_coupure{-1.0};
  std::mutex _verrou;  // l'écrivain : une écriture à la fois
  std::mutex _m_copies, _m_monde;
  std::map<std::int64_t, CopieLue> _copies_lues;
  MondeGarde _monde;

  // Ce qui se lit avant toute transaction, hors de tout verrou : la route, la coupure, le protocole, le
  // corps. Rend un refus, ou rien quand la requête est prête.
  struct Preparee {
    const Route* route = nullptr;
    std::string parametre;
    Json corps = Json::object();
    std::string_view base_brute;
    std::vector<MembreBrut> membres_base;
  };
  std::optional<Reponse> _preparer(const Requete& r, Preparee& p);
  // `valide` (quand il est donné) : la transaction de la requête a été validée, ce qu'elle a écrit gardé.
  Reponse _traiter(const Requete& r, const Preparee& p, SQLite::Database& db, const std::string* calcule,
                   bool* valide);
};

}  // namespace serveur
