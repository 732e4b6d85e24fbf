#pragma once
// Fiches de la couche de commandement : chaque réponse du serveur (carrière, marché, progression, scores,
// menaces) lue une seule fois, au bord du service, en une valeur typée dont chaque champ est borné. Les écrans
// et la bataille ne lisent que ces fiches. Une réponse dont un champ a le mauvais genre, manque alors que le
// jeu en a besoin, sort de sa plage, ou dont une liste dépasse sa borne est refusée entière, avec sa raison ;
// les noms venus d'autres joueurs sont nettoyés (caractères invisibles et marques de sens retirés) et bornés
// dès la lecture. Chaque champ est lu par la règle commune de `Lecteur` (lecteur_serveur.h).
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
inline constexpr std::int64_t NUMERO_MAX = std::int64_t{1} << 53;  // numéro d'une copie de la base
inline constexpr std::size_t FONCTIONS_MAX = 16;   // fonctions que l'état du serveur liste
inline constexpr std::int64_t HEURE_MAX = 100'000'000'000;  // secondes Unix de l'horloge du serveur
inline constexpr std::size_t MEMBRES_MAX = 50;          // membres d'une alliance (le serveur en tient 10)
inline constexpr std::size_t MESSAGES_ALLIANCE_MAX = 200;  // messages d'une alliance (le serveur en garde 50)
inline constexpr std::size_t INVITATIONS_MAX = 100;     // invitations reçues, ou envoyées par l'alliance
inline constexpr std::size_t LIGNES_ABSENCE_MAX = 50;  // lignes du bilan d'une absence
}  // namespace bornes_fiches

// Une marchandise du dépôt du marché.
struct StockDepot {
  bool operator==(const StockDepot&) const = default;
  std::int64_t unites = 0;
  std::int64_t bloque = 0;  // parmi elles, celles qui ne se revendent pas encore
};
// Le dépôt : clé de marchandise → stock, dans l'ordre de la fiche.
using DepotMarche = std::vector<std::pair<std::string, StockDepot>>;

struct FicheCarriere {
  bool operator==(const FicheCarriere&) const = default;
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
  bool operator==(const EntreeCatalogue&) const = default;
  std::string ressource, nom;
  std::optional<std::int64_t> reference, prix_min, prix_max;
  std::int64_t prix_etat = 0, etat_reste = 0, etat_max = 0;
};
struct OffreMarche {
  bool operator==(const OffreMarche&) const = default;
  std::string id, ressource;
  std::int64_t lots = 0, prix = 0;
  std::string vendeur = "?", carriere;  // le vendeur : un nom d'autre joueur, nettoyé
  std::int64_t reputation = 50;
  double expire_dans_s = 0.0;
};
struct CommandeEtat {
  bool operator==(const CommandeEtat&) const = default;
  std::string id, ressource;
  std::int64_t lots = 0, prix = 0;
  bool a_moi = false;
  double echeance_dans_s = 0.0, delai_s = 0.0, expire_dans_s = 0.0;
};
struct LivraisonMarche {
  bool operator==(const LivraisonMarche&) const = default;
  std::int64_t unites = 0;
  std::string ressource, source;
  double arrivee_dans_s = 0.0;
};
struct ReglesMarche {
  bool operator==(const ReglesMarche&) const = default;
  std::optional<std::int64_t> taxe_pct, frais_annonce_pct;  // en %, de 0 à 100
  std::int64_t offres_actives = 0, offres_max = 0, ventes_jour = 0, ventes_jour_max = 0, achats_jour = 0,
               achats_jour_max = 0;
};
struct FicheMarche {
  bool operator==(const FicheMarche&) const = default;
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
  bool operator==(const NoeudProgression&) const = default;
  std::string id, nom;
  std::int64_t palier = 0;  // 1 à 5
  EtatNoeud etat = EtatNoeud::verrouille;  // tout état inconnu compte pour verrouillé
  bool etat_connu = false;  // le serveur a écrit l'un des trois états
  std::string effet;
  std::int64_t credits = 0;
  std::vector<std::pair<std::string, std::int64_t>> matieres;  // marchandises du dépôt, dans l'ordre de la fiche
  std::optional<double> fin_dans_s;
  std::string raison;
  bool doctrine = false, equipee = false;
};
struct ArbreProgression {
  bool operator==(const ArbreProgression&) const = default;
  std::string nom;
  std::vector<NoeudProgression> noeuds;
};
struct GradeProgression {
  bool operator==(const GradeProgression&) const = default;
  std::string nom;
  bool atteint = false;
};
struct FicheProgression {
  bool operator==(const FicheProgression&) const = default;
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
  bool operator==(const LigneScore&) const = default;
  std::string nom, valeur, sur, points;  // tels que le serveur les écrit (un nombre en chiffres)
};
struct RangTableau {
  bool operator==(const RangTableau&) const = default;
  std::int64_t rang = 0;
  std::string nom, carriere;
  double score = 0.0;
};
struct MoiScores {
  bool operator==(const MoiScores&) const = default;
  std::map<std::string, double> scores;        // "r", "c", "g", "general" : de 0 à 1000, ceux que la réponse porte
  std::map<std::string, std::int64_t> rangs;   // mêmes clés, 0 quand il manque
  std::int64_t rang = 0;
  std::map<std::string, std::vector<LigneScore>> lignes;  // "R", "C", "G"
};
struct PrecedenteScores {
  bool operator==(const PrecedenteScores&) const = default;
  std::int64_t cycle = 0;
  std::string vainqueur;
  std::vector<std::string> classement;
};
struct CampagneScores {
  bool operator==(const CampagneScores&) const = default;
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
  bool operator==(const FicheScores&) const = default;
  std::map<std::string, std::string> regles;  // "r", "c", "g", "general"
  std::vector<CampagneScores> campagnes;
};

struct SiteComplexe {
  bool operator==(const SiteComplexe&) const = default;
  std::string id, nom;
  double integrite = 1.0;  // de 0 à 1
  std::int64_t reparation_credits = 0;
};
struct CoutDefense {
  bool operator==(const CoutDefense&) const = default;
  std::int64_t credits = 0, kervo = 0;
  std::optional<std::int64_t> composants;
};
struct DefenseComplexe {
  bool operator==(const DefenseComplexe&) const = default;
  std::string id, nom;
  std::int64_t niveau = 0;
  double interception = 0.0;  // de 0 à 1
  std::optional<CoutDefense> cout;  // absent au niveau le plus haut
};
struct FrappeEnRoute {
  bool operator==(const FrappeEnRoute&) const = default;
  std::string nom, auteur, site_nom;
  double dans_s = 0.0;
};
struct FrappeRecue {
  bool operator==(const FrappeRecue&) const = default;
  std::string nom, auteur, site_nom, issue;
  double degats = 0.0;  // de 0 à 1
  std::string raison;
};
struct ComplexeIndustriel {
  bool operator==(const ComplexeIndustriel&) const = default;
  std::vector<SiteComplexe> sites;
  std::vector<DefenseComplexe> defenses;
  std::vector<FrappeEnRoute> en_route;
  std::vector<FrappeRecue> frappes;  // les plus récentes d'abord
};
struct CibleMenace {
  bool operator==(const CibleMenace&) const = default;
  std::string compte, nom;
  bool repere = false;
};
struct GenreMenace {
  bool operator==(const GenreMenace&) const = default;
  std::string id, nom;
  std::int64_t cout = 0, phase = 0;
};
struct FicheMenaces {
  bool operator==(const FicheMenaces&) const = default;
  std::int64_t credits = 0;
  std::string carriere;
  std::vector<std::string> regles;
  std::optional<ComplexeIndustriel> complexe;  // seulement pour un industriel
  std::vector<CibleMenace> cibles;
  std::vector<GenreMenace> menaces;
  std::int64_t phase = -1;  // -1 : aucune campagne, aucune frappe
};

// --- Réponses courtes des écritures du marché. Le jeu relit la fiche du marché après elles et n'en a besoin
// d'aucun champ : chacun est facultatif, mais un champ présent a son genre et sa plage, sinon la réponse entière
// est refusée. ---
struct ReponseVente {  // POST /v1/marche/vendre
  bool operator==(const ReponseVente&) const = default;
  std::string offre;  // l'identifiant de l'annonce ("" quand la réponse ne le dit pas)
  std::int64_t frais = 0;
};
struct ReponseAchat {  // POST /v1/marche/acheter et /v1/marche/etat
  bool operator==(const ReponseAchat&) const = default;
  std::optional<LivraisonMarche> livraison;
};
struct ReponseRetrait {  // POST /v1/marche/retirer
  bool operator==(const ReponseRetrait&) const = default;
  std::int64_t rendu = 0;  // unités revenues au dépôt
};
struct ReponseCommandeAcceptee {  // POST /v1/marche/commande/accepter
  bool operator==(const ReponseCommandeAcceptee&) const = default;
  std::optional<CommandeEtat> commande;
};
struct ReponseCommandeLivree {  // POST /v1/marche/commande/livrer
  bool operator==(const ReponseCommandeLivree&) const = default;
  std::int64_t paye = 0;
  std::optional<std::int64_t> reputation;  // de 0 à 100
};
// Le transfert entre la base et le dépôt : « numero » et « delta » sont requis (le jeu en tire le numéro de sa
// base et son stock), « depot » ne l'est pas. Le signe de « delta » suit le sens (un dépôt n'ajoute jamais rien
// à la base, un retrait n'en ôte rien) ; sa grandeur est bornée à QUANTITE_MAX, le stock reçu l'est ensuite au
// plafond de l'entrepôt.
struct ReponseTransfert {
  bool operator==(const ReponseTransfert&) const = default;
  std::int64_t numero = 0;  // de 0 à NUMERO_MAX
  std::int64_t delta = 0;
  std::optional<StockDepot> depot;
};
// L'état du serveur (GET /v1/etat), lu par le service réseau : « protocole » (0 quand il manque), les
// « fonctions » offertes (des identifiants), son « heure » (secondes Unix) et s'il est en mode d'essai.
struct EtatServeur {
  bool operator==(const EtatServeur&) const = default;
  std::int64_t protocole = 0;
  std::vector<std::string> fonctions;
  std::optional<std::int64_t> heure;
  bool essai = false;

  bool offre(const std::string& fonction) const;
};

// --- L'alliance du joueur (GET /v1/alliance et chaque écriture de l'alliance), lue par le service de la
// campagne. Les noms, sigles et messages sont nettoyés et bornés ; l'heure d'un message est bornée à HEURE_MAX. ---
struct MembreAlliance {
  bool operator==(const MembreAlliance&) const = default;
  std::string nom, compte;
  bool chef = false, moi = false;
};
struct MessageAlliance {
  bool operator==(const MessageAlliance&) const = default;
  std::int64_t t = 0;  // secondes Unix
  std::string nom, texte, compte;  // « compte » vide : un avis du serveur
};
struct AllianceJoueur {
  bool operator==(const AllianceJoueur&) const = default;
  std::string id, nom, sigle, chef_nom;
  bool suis_chef = false;
  std::vector<MembreAlliance> membres;
  std::int64_t max = 10;
  std::vector<std::string> invites;
  std::vector<MessageAlliance> messages;
};
struct InvitationAlliance {
  bool operator==(const InvitationAlliance&) const = default;
  std::string id, nom, sigle, chef_nom;
  std::int64_t membres = 0;
};
struct FicheAlliance {
  bool operator==(const FicheAlliance&) const = default;
  std::optional<AllianceJoueur> alliance;  // absente hors d'une alliance
  std::vector<InvitationAlliance> invitations;
  bool invite = false;  // le compte est un invité
};

// Le bilan d'une absence (GET /v1/campagne/{id}/absence) : le montrer ou non, et ses lignes.
struct FicheAbsence {
  bool operator==(const FicheAbsence&) const = default;
  bool montrer = false;
  std::vector<std::string> lignes;  // au plus LIGNES_ABSENCE_MAX, nettoyées et bornées à TEXTE_MAX
};

// Les lecteurs : la fiche, ou rien avec la raison (en français, le champ fautif nommé).
std::optional<FicheCarriere> lire_carriere(const moteur::Json& d, std::string& raison);
std::optional<FicheMarche> lire_marche(const moteur::Json& d, std::string& raison);
// `ecartes` reçoit les effets hors de leur plage (« clé = valeur »), déjà nettoyés pour la console.
std::optional<FicheProgression> lire_progression(const moteur::Json& d, std::string& raison,
                                                 std::vector<std::string>* ecartes = nullptr);
std::optional<FicheScores> lire_scores(const moteur::Json& d, std::string& raison);
std::optional<FicheMenaces> lire_menaces(const moteur::Json& d, std::string& raison);
std::optional<ReponseVente> lire_vente(const moteur::Json& d, std::string& raison);
std::optional<ReponseAchat> lire_achat(const moteur::Json& d, std::string& raison);
std::optional<ReponseRetrait> lire_retrait(const moteur::Json& d, std::string& raison);
std::optional<ReponseCommandeAcceptee> lire_commande_acceptee(const moteur::Json& d, std::string& raison);
std::optional<ReponseCommandeLivree> lire_commande_livree(const moteur::Json& d, std::string& raison);
// `sens` : "deposer" ou "retirer", celui de la requête.
std::optional<ReponseTransfert> lire_transfert(const moteur::Json& d, const std::string& sens, std::string& raison);
std::optional<EtatServeur> lire_etat(const moteur::Json& d, std::string& raison);
std::optional<FicheAlliance> lire_alliance(const moteur::Json& d, std::string& raison);
std::optional<FicheAbsence> lire_absence(const moteur::Json& d, std::string& raison);

}  // namespace jeu
