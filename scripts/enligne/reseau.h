#pragma once
// Reseau : le service de liaison avec le serveur du jeu — l'enveloppe des requêtes et les réglages du réseau,
// la session du compte, la synchronisation de la base et les Lingots. Il vit toute la partie, hors de tout
// écran, et tourne aussi pendant la pause ; chaque appel au serveur passe par `requete`.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "moteur/base/signal.h"
#include "moteur/donnees/json.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/tache.h"
#include "moteur/reseau/client_https.h"
#include "scripts/enligne/fiches_commandement.h"
#include "scripts/enligne/file_envoi.h"

namespace jeu {

// Les lectures d'une réponse du serveur : chacune rend la valeur typée et bornée, ou rien (la raison dans
// `raison`), sans jamais toucher à la valeur précédente. Les nombres et les textes y sont lus par la règle commune
// de `Lecteur` (lecteur_serveur.h), celle des fiches.
namespace lecture_serveur {
inline constexpr std::size_t JETON_MAX = 512;
inline constexpr std::size_t TEXTE_COMPTE_MAX = 64;
inline constexpr std::int64_t NUMERO_MAX = std::int64_t{1} << 53;  // un entier qu'un JSON tient exactement
// Un jeton de session « token68 » (lettres, chiffres, - . _ ~ + /, puis des « = ») : rien d'autre n'entre
// dans l'en-tête Authorization.
std::optional<std::string> jeton(const moteur::Json& v, std::string& raison);
// La fiche du compte, réduite aux champs que le jeu lit : "id" (texte ou entier), "identifiant", "invite",
// "lingots" (un solde, de 0 à SOLDE_MAX) ; longueurs bornées.
std::optional<moteur::Json> compte(const moteur::Json& v, std::string& raison);
// Le numéro de la copie du serveur : un entier de 0 à NUMERO_MAX.
std::optional<std::int64_t> numero(const moteur::Json& v, std::string& raison);

// Un solde de Lingots : un entier de 0 à SOLDE_MAX.
inline constexpr std::int64_t SOLDE_MAX = 1'000'000'000'000'000;
std::optional<std::int64_t> solde(const moteur::Json& v, std::string& raison);

inline constexpr double ABSENCE_MAX_S = 1.0e9;
// La réponse de GET /v1/base, telle que le jeu la prend.
struct BaseServeur {
  std::int64_t numero = 0;
  moteur::Json base;             // l'instantané (un objet), null quand le compte n'a pas de copie
  double absent_s = 0.0;         // de 0 à ABSENCE_MAX_S
  std::optional<moteur::Json> compte;  // la fiche réduite, quand la réponse en porte une
};
// "numero" (0 quand il manque), "base" objet ou null, "absent_s" nombre (borné à 0..ABSENCE_MAX_S),
// "compte" lisible s'il est là ; sinon rien.
std::optional<BaseServeur> base(const moteur::Json& d, std::string& raison);
}  // namespace lecture_serveur

// Réponse du serveur : `ok` seulement sur un statut 2xx dont le corps dit "ok" vrai.
struct ReponseServeur {
  bool ok = false;
  int code = 0;                                // statut HTTP ; 0 sans réponse
  moteur::Json d = moteur::Json::object();    // le corps quand c'est un objet JSON
  bool reseau = false;                         // aucune réponse (échec du transport ou requête non partie)
  bool partie = false;                         // sans réponse, la requête a pu atteindre le serveur
  // Le nom d'erreur d'un refus (« conflit », « prix »…) : 1 à ERREUR_MAX lettres minuscules, chiffres ou _ ;
  // "" sinon.
  std::string erreur = {};
  std::string message;
  static constexpr std::size_t ERREUR_MAX = 32;
};

namespace lecture_serveur {
// La réponse refusée pour sa forme : `ok` faux, « réponse du serveur mal formée (raison) » dit au joueur
// et à la console.
ReponseServeur refusee(ReponseServeur r, const std::string& raison);
}  // namespace lecture_serveur

class Reseau : public moteur::Noeud {
 public:
  static constexpr int PROTOCOLE = 1;
  static constexpr const char* ADRESSE_DEFAUT = "https://127.0.0.1:8443";
  static constexpr const char* CONFIG = "reseau.cfg";
  static constexpr const char* CONFIG_ESSAI = "reseau_essai.cfg";
  static constexpr const char* CERTIFICAT = "reseau/serveur_essai.crt";
  static constexpr double DELAI_ENVOI = FileEnvoi::DELAI_ENVOI;
  static constexpr std::array<double, 4> DELAIS_ESSAI = FileEnvoi::DELAIS_ESSAI;
  static constexpr double ATTENTE = 8.0;
  static constexpr double ATTENTE_RENVOI = 2.0;  // s avant le renvoi unique d'une écriture sans réponse
  static constexpr std::size_t MESSAGE_MAX = 200;  // caractères d'un message du serveur gardés
  static constexpr std::size_t COPIES_CONFLIT = 5;  // copies des bases perdues par un conflit, gardées au plus
  // s au plus entre la fermeture de la fenêtre et la sortie : la base part si elle peut, sinon elle attend sur
  // l'appareil le prochain démarrage.
  static constexpr double ATTENTE_FERMETURE = 3.0;
  static constexpr const char* TEXTE_FERMETURE = "Fermeture : envoi de la base…";
  static constexpr moteur::Couleur VERT{0.6f, 1.0f, 0.65f, 1.0f};
  static constexpr moteur::Couleur ORANGE{1.0f, 0.75f, 0.45f, 1.0f};

  Reseau();

  // "" tant qu'aucun choix n'est fait, "en_ligne" en ligne, "hors_ligne" hors ligne.
  std::string mode;
  std::string adresse = ADRESSE_DEFAUT;
  std::string jeton;                              // "" : pas de session
  moteur::Json compte = moteur::Json::object();  // le compte de la session
  std::int64_t numero = 0;                        // version de la copie du serveur, telle que connue
  int envois_reussis = 0;
  std::string appareil;  // secret de l'appareil pour le compte invité du serveur de `serveur_appareil()`
  bool robot_connexion = false;
  // L'écran de connexion s'est déjà ouvert dans cette exécution : un départ hors ligne demandé par la ligne de
  // commande ne vaut qu'au démarrage, un retour à l'écran (« Se connecter à un compte… ») le montre.
  bool depart_fait = false;

  // La machine d'envoi (file, cadence, état de la liaison) ; `liaison`, `essais`, `envoi_auto`… y vivent.
  FileEnvoi file;
  const std::string& liaison() const { return file.liaison; }

  // Vrai quand la ligne de commande demande un démarrage hors ligne (la règle est celle de la campagne).
  static bool direct_hors_ligne();
  bool en_ligne() const { return mode == "en_ligne"; }

  // L'état de la liaison ou la session a changé.
  moteur::Signal<> liaison_change;
  // Un avis pour le joueur sur la liaison ou la base (texte, couleur).
  moteur::Signal<std::string, moteur::Couleur> annonce;

  // --- Réglages et enveloppe ---
  void charger_config();
  bool enregistrer_config();
  // "" si l'adresse est prise, sinon la raison du refus.
  std::string regler_adresse(const std::string& texte);
  static std::string hote(const std::string& adresse);
  // Un serveur sous une seule écriture : schéma et hôte en minuscules, port 443 omis (une adresse illisible
  // reste telle quelle). Deux adresses d'un même serveur ainsi écrit partagent son secret d'appareil.
  static std::string adresse_normalisee(const std::string& adresse);
  // Le serveur (adresse normalisée) dont `appareil` est le secret.
  const std::string& serveur_appareil() const { return _serveur_appareil; }
  moteur::OptionsTls options_tls() const;
  // `comme` : la requête part sous ce jeton de session (vide : sans autorisation) au lieu de celui de la
  // session ; rien d'autre du service ne change.
  moteur::Tache<ReponseServeur> requete(std::string methode, std::string chemin, moteur::Json corps = nullptr,
                                        std::optional<std::string> comme = std::nullopt);
  static std::string texte_resultat(moteur::ResultatTransport r);
  // GET /v1/etat, lu en `EtatServeur` ; une réponse mal formée est refusée, un autre protocole aussi.
  moteur::Tache<ReponseServeur> etat_serveur();
  // Le dernier état bien formé que le serveur a rendu (son protocole peut ne pas être le nôtre).
  const EtatServeur& etat_lu() const { return _etat_lu; }
  // Sous « --autotest » seulement : ce certificat remplace le certificat épinglé, l'ancien est rendu ;
  // hors essai, rien ne change et "" est rendu.
  std::string echanger_certificat_essai(std::string pem);
  // Le nom du fichier de réglages en usage.
  const std::string& fichier_config() const { return _config; }
  // Clé du serveur dans les noms des fichiers d'un compte : deux serveurs ne partagent jamais une sauvegarde.
  std::string cle_serveur() const;
  // Le nom de fichier du compte de la session, « compte_<clé>.json » (sans compte : "x").
  std::string cle_compte() const;

  // --- Session ---
  moteur::Tache<ReponseServeur> creer_compte(std::string identifiant, std::string mot_de_passe, std::string email = "");
  moteur::Tache<ReponseServeur> connexion(std::string identifiant, std::string mot_de_passe);
  moteur::Tache<ReponseServeur> invite();
  moteur::Tache<ReponseServeur> rattacher(std::string identifiant, std::string mot_de_passe, std::string email = "");
  moteur::Tache<ReponseServeur> reprendre();
  moteur::Tache<> deconnexion();
  void quitter_session();
  std::string nom_compte() const;
  std::string texte_liaison() const;

  // --- Base et Lingots ---
  moteur::Tache<ReponseServeur> charger_base();
  moteur::Tache<ReponseServeur> envoyer_base(moteur::Json base);
  // Reçoit chaque sauvegarde annoncée par la campagne de son arbre, en ligne, avant son écriture locale.
  virtual void base_modifiee(const moteur::Json& instantane);
  void pousser_maintenant() { file.pousser_maintenant(); }
  moteur::Tache<bool> vider(double attente = 3.0);
  moteur::Tache<> recharger();
  moteur::Json base_non_envoyee() const;
  moteur::Tache<ReponseServeur> depenser(moteur::Json objet);
  // Ce que la dernière dépense répondue a dit : le prix débité et le solde, chacun seulement s'il se lit (de 0 à
  // SOLDE_MAX). Une réponse bonne dont ils ne se lisent pas n'est pas refusée : le serveur a débité, ce qui a été
  // payé est rendu au joueur, et le solde sera relu.
  struct Depense {
    std::optional<std::int64_t> prix, solde;
  };
  const Depense& derniere_depense() const { return _depense; }
  moteur::Tache<ReponseServeur> lingots_serveur();
  bool base_serveur_illisible() const { return _base_serveur_illisible; }
  // La dernière réponse bonne de `charger_base`, lue une fois : ce que les écrans prennent.
  const lecture_serveur::BaseServeur& base_lue() const { return _base_lue; }
  // Une base du serveur que le jeu ne sait pas lire est gardée telle quelle sur l'appareil
  // (« compte_<clé>.serveur.json ») ; rend le nom du fichier, "" s'il n'a pas pu être écrit.
  std::string garder_base_serveur(const moteur::Json& base) const;
  // La référence d'une dépense restée sans réponse, que la prochaine dépense du même objet reprendra.
  const std::string& depense_incertaine() const { return _ref_incertaine; }
  // Le secret d'envoi du dernier envoi resté sans réponse ("" sinon).
  const std::string& envoi_incertain() const { return _incertain; }

 protected:
  void entree_arbre() override;
  void traiter(double delta) override;
  void notification(moteur::Notification n) override;

 private:
  std::string _incertain;
  // Référence d'une dépense restée sans réponse, reprise par la dépense suivante du même objet : si le
  // serveur l'avait appliquée, il rend sa réponse au lieu de débiter une seconde fois.
  std::string _ref_incertaine, _objet_incertain;
  bool _solde_a_relire = false;
  // La base du serveur n'a pas pu être appliquée : rien n'est envoyé par-dessus tant qu'elle n'est pas relue.
  bool _base_serveur_illisible = false;
  lecture_serveur::BaseServeur _base_lue;
  EtatServeur _etat_lu;
  Depense _depense;
  std::string _cert;          // certificat du serveur d'essai (PEM), "" s'il manque
  std::string _config = CONFIG;
  std::string _serveur_session;  // l'adresse du serveur qui a donné le jeton et le compte
  std::string _serveur_appareil;  // l'adresse normalisée du serveur auquel `appareil` est lié
  // Sans coffre : les secrets de l'appareil, un par serveur (adresse normalisée), tels que le fichier les tient.
  std::map<std::string, std::string> _secrets;
  bool _secret_sur = false;  // la dernière écriture des réglages a rangé `appareil` (coffre ou fichier)
  bool _demarre = false;

  ReponseServeur _ouvrir_session(const ReponseServeur& r);
  moteur::Tache<> _envoyer();
  moteur::Tache<> _reessayer();
  moteur::Tache<> _fermer();
  moteur::Tache<> _vider_puis(std::shared_ptr<bool> fini);
  bool _fermeture = false;  // la fenêtre se ferme : l'envoi final est parti, la sortie suit
  // Le voile de la fermeture, au-dessus de tout écran, avec `TEXTE_FERMETURE`.
  void _montrer_fermeture();
  void _suivre(FileEnvoi::Suite s);
  void _garder_conflit(const moteur::Json& instantane);
  void _lingots(std::int64_t solde);
  std::string _fichier_meta() const;
  void _ecrire_meta(bool non_envoye) const;
  // Le jeton et le compte ne partent que vers le serveur qui les a donnés.
  bool _session_ici() const;
  // Le secret rangé pour ce serveur (adresse normalisée), "" sans secret.
  std::string _secret_range(const std::string& serveur) const;
};

}  // namespace jeu
