#pragma once
// Reseau : le service de liaison avec le serveur du jeu — l'enveloppe des requêtes et les réglages du réseau,
// la session du compte, la synchronisation de la base et les Lingots. Il vit toute la partie, hors de tout
// écran, et tourne aussi pendant la pause ; chaque appel au serveur passe par `requete`.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "moteur/base/signal.h"
#include "moteur/donnees/json.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/tache.h"
#include "moteur/reseau/client_https.h"
#include "scripts/enligne/file_envoi.h"

namespace jeu {

// Réponse du serveur : `ok` seulement sur un statut 2xx dont le corps dit "ok" vrai.
struct ReponseServeur {
  bool ok = false;
  int code = 0;                                // statut HTTP ; 0 sans réponse
  moteur::Json d = moteur::Json::object();    // le corps quand c'est un objet JSON
  bool reseau = false;                         // aucune réponse (échec du transport ou requête non partie)
  bool partie = false;                         // sans réponse, la requête a pu atteindre le serveur
  std::string message;
};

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
  int numero = 0;                                 // version de la copie du serveur, telle que connue
  int envois_reussis = 0;
  std::string appareil;                           // secret de l'appareil pour le compte invité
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
  moteur::OptionsTls options_tls() const;
  // `comme` : la requête part sous ce jeton de session (vide : sans autorisation) au lieu de celui de la
  // session ; rien d'autre du service ne change.
  moteur::Tache<ReponseServeur> requete(std::string methode, std::string chemin, moteur::Json corps = nullptr,
                                        std::optional<std::string> comme = std::nullopt);
  static std::string texte_resultat(moteur::ResultatTransport r);
  moteur::Tache<ReponseServeur> etat_serveur();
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
  moteur::Tache<ReponseServeur> lingots_serveur();
  bool base_serveur_illisible() const { return _base_serveur_illisible; }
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
  std::string _cert;          // certificat du serveur d'essai (PEM), "" s'il manque
  std::string _config = CONFIG;
  std::string _serveur_session;  // l'adresse du serveur qui a donné le jeton et le compte
  std::string _serveur_appareil;  // l'adresse du serveur auquel le secret de l'appareil est lié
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
};

}  // namespace jeu
