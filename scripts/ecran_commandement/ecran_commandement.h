#pragma once
// Écran du commandement (« commandement ») : la fenêtre du joueur sur la couche de commandement que le serveur
// tient pour le compte — carrière, marché, progression, scores et menaces à longue portée. Un écran 2D plein,
// dont tous les contrôles sont faits au démarrage. Il montre les cinq jeux de données de `Commandement` et
// appelle ses opérations ; hors son état d'affichage, il ne garde rien du jeu.
//
// Ce fichier en tient le cadre : démarrage, bande des onglets, relecture de l'onglet ouvert toutes les 15 s,
// règle de l'empreinte qui décide quand le contenu est refait, ligne du haut, message, retour, constructeurs
// partagés, traitement des réponses. Le contenu de chaque onglet est construit par `_vue_<onglet>`, chacun dans
// son fichier (ecran_commandement_<onglet>.cpp).
//
// On l'ouvre toujours par `Commandement::ouvrir_ecran`. Ses routines tournent sur le service `Commandement`,
// qui survit à l'écran : un écran fermé ne coupe aucune requête, et le service garde ce qu'elle rapporte.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "moteur/base/objet.h"
#include "moteur/donnees/json.h"
#include "moteur/maths/couleur.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/tache.h"
#include "moteur/ui/style_boite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/enligne/fiches_commandement.h"
#include "scripts/enligne/reseau.h"

namespace moteur {
class Arbre;
class Bouton;
class BoiteH;
class BoiteV;
class Controle;
class Defilement;
class Etiquette;
class RectCouleur;
}  // namespace moteur

namespace jeu {

class Campagne;
class Commandement;

class EcranCommandement : public moteur::Noeud {
 public:
  static constexpr int TACTILE = 56;       // hauteur de chaque bouton tactile (unités de l'interface)
  static constexpr double DELAI = 15.0;    // s entre deux relectures de l'onglet ouvert
  static constexpr float LARGEUR_MAX = 1100.0f;  // largeur de la colonne, au plus
  static constexpr std::size_t TEXTE_MAX = 600;  // caractères d'une ligne des onglets, au plus

  // Les onglets dans l'ordre de la bande, avec le texte de leur bouton.
  static constexpr std::array<const char*, 5> ONGLETS = {"carriere", "marche", "progression", "scores", "menaces"};
  static constexpr std::array<const char*, 5> NOMS_ONGLETS = {"Carrière", "Marché", "Progression", "Scores",
                                                              "Menaces"};
  // Les dix marchandises échangées, dans l'ordre d'affichage, et leurs noms ; l'énergie ne s'échange pas.
  static constexpr std::array<const char*, 10> MARCHANDISES = {"minerai",   "petrole",   "nourriture", "terres_rares",
                                                               "kervo",     "carburant", "munitions",  "explosifs",
                                                               "composants", "rations"};
  static constexpr std::array<const char*, 10> NOMS_RES = {"minerai",   "pétrole",   "nourriture", "terres rares",
                                                           "kervo",     "carburant", "munitions",  "explosifs",
                                                           "composants", "rations"};
  static constexpr const char* MESSAGE_HORS_LIGNE =
      "Hors ligne : le marché, la carrière et les scores demandent une connexion au serveur";
  static constexpr const char* TEXTE_CARTE_HORS_LIGNE =
      "La carrière, le marché international, la progression et les scores sont tenus par le serveur. "
      "Connectez-vous pour y accéder ; la base arrière et les batailles restent jouables hors ligne, sans les "
      "effets de la progression.";

  EcranCommandement();
  static void enregistrer(moteur::Arbre& arbre);

  // Le nom affiché d'une marchandise (sa clé quand elle n'est pas de la liste).
  static std::string nom_res(const std::string& cle);
  // Une durée : « 0 s »… « 59 s », « 1 min » (minutes arrondies au-dessus), « 1 h 05 » dès une heure.
  static std::string duree(double secondes);
  // L'empreinte du contenu : onglet, vue du marché, filtre, tableau des scores, en ligne, la révision de la fiche
  // de l'onglet (`Commandement::revision`, qui n'avance que quand la fiche typée change) ; en vue du dépôt, le
  // stock de la base.
  static std::string empreinte(const std::string& onglet, const std::string& vue, const std::string& filtre,
                               const std::string& tableau, bool en_ligne, std::uint64_t revision,
                               const moteur::Json* stock_base = nullptr);
  // La ligne du haut, tirée de la fiche de carrière et du solde de Crédits (`credits` < 0 : celui de la fiche) ;
  // sur l'onglet du marché, la réputation que sa fiche porte.
  static std::string texte_haut(const std::optional<FicheCarriere>& carriere, const std::optional<FicheMarche>& marche,
                                std::int64_t credits, const std::string& onglet, bool en_ligne);

  // --- État (lu par le robot d'essai et par les onglets) ---
  std::string onglet = "carriere";
  std::string vue_marche = "annonces";
  std::string filtre;                 // marchandise des annonces ("" : toutes)
  std::string tableau = "general";    // tableau des scores montré
  std::string v_res = "kervo";        // formulaire de vente : marchandise, lots, prix du lot (0 : la référence),
  int v_lots = 5;                     // durée en heures
  int v_prix = 0;
  int v_duree = 12;
  double _t = 0.0;                    // s depuis la dernière relecture
  std::string _empreinte;             // empreinte du contenu montré ; "" : la prochaine mise à jour refait tout
  bool occupe = false;                // une lecture ou un transfert est en vol
  bool pret = false;                  // la première lecture est finie, ou l'écran s'est ouvert hors ligne
  ReponseServeur derniere_reponse;    // la réponse de la dernière action
  float echelle_ui = 1.0f;
  std::map<std::string, moteur::Lien<moteur::Bouton>> boutons_onglets;
  moteur::Lien<moteur::BoiteV> contenu;
  moteur::Lien<moteur::Defilement> defile;
  moteur::Lien<moteur::Etiquette> ligne_haut, ligne_message;

  // --- Opérations ---
  // Relit l'onglet ouvert depuis le serveur (rien hors ligne) ; aussi appelée par le robot.
  moteur::Tache<> charger();
  // Ouvre l'onglet `o` (le dernier onglet du service le suit), montre ce que le service tient, puis le relit.
  moteur::Tache<> ouvrir(std::string o);
  // Ouvre une vue du marché, sans lecture : toutes lisent la même fiche.
  void ouvrir_vue(const std::string& v);
  // Revient, après l'image, à l'écran noté dans `retour` du service.
  void revenir();
  void message(const std::string& t, moteur::Couleur couleur = ThemeJeu::DOUX);
  // Refait le contenu si son empreinte a changé (et pas pendant une saisie dans le contenu).
  void _maj();
  void _maj_haut();
  // La réponse d'une action : gardée, et dite en vert (`texte`) ou « Refusé : » et le message en orange.
  ReponseServeur _resultat(const ReponseServeur& r, const std::string& texte);
  // `_resultat`, puis contenu refait et onglet relu (attendu).
  moteur::Tache<ReponseServeur> _action(ReponseServeur r, std::string texte);
  // Pour le robot : onglet, vue, nombre de composants du contenu, longueur de l'empreinte.
  moteur::Json etat_robot() const;

  // --- Onglets carrière et marché (leurs opérations ; chacune finit par `_resultat` ou `_action`) ---
  moteur::Tache<ReponseServeur> choisir_carriere(std::string id);
  moteur::Tache<> filtrer(std::string ressource);
  moteur::Tache<ReponseServeur> vendre(std::string ressource, int lots, int prix, int duree_h);
  moteur::Tache<ReponseServeur> acheter(std::string offre, int lots);
  moteur::Tache<ReponseServeur> retirer(std::string offre);
  moteur::Tache<ReponseServeur> acheter_etat(std::string ressource, int lots);
  moteur::Tache<ReponseServeur> accepter_commande(std::string commande);
  moteur::Tache<ReponseServeur> livrer_commande(std::string commande);
  // Occupé pendant tout le transfert.
  moteur::Tache<ReponseServeur> transferer(std::string sens, std::string ressource, int lots);

  // --- Onglets progression, scores et menaces ---
  moteur::Tache<ReponseServeur> debloquer(std::string noeud);
  // Équipe la doctrine, ou la retire quand elle l'est ; la liste part telle quelle, le serveur juge des places.
  moteur::Tache<ReponseServeur> basculer_doctrine(std::string noeud);
  // Montre un autre tableau des scores, sans lecture.
  void choisir_tableau(const std::string& cle);
  moteur::Tache<ReponseServeur> reparer_site(std::string site);
  moteur::Tache<ReponseServeur> construire_defense(std::string defense);
  moteur::Tache<ReponseServeur> reperer(std::string cible);
  moteur::Tache<ReponseServeur> frapper(std::string cible, std::string genre);

  // --- Constructeurs partagés par les onglets ---
  // Une ligne de texte ; `largeur` > 0 : coupée aux mots, au moins aussi large.
  moteur::Etiquette* _lbl(moteur::Controle& parent, const std::string& t, int taille = 16,
                          moteur::Couleur couleur = ThemeJeu::TEXTE, float largeur = 0.0f);
  static std::unique_ptr<moteur::Etiquette> _etiquette(const std::string& t, int taille = 16,
                                                       moteur::Couleur couleur = ThemeJeu::TEXTE, float largeur = 0.0f);
  // Un bouton qui ne prend jamais le focus du clavier ; `nom` le nomme quand il n'est pas vide.
  moteur::Bouton* _bouton(moteur::Controle& parent, const std::string& t, std::function<void()> rappel,
                          glm::vec2 taille = {0.0f, static_cast<float>(TACTILE)}, const std::string& nom = "");
  static moteur::StylePartage _style(moteur::Couleur couleur, int rayon = 10,
                                     moteur::Couleur bord = moteur::Couleur(0.0f, 0.0f, 0.0f, 0.0f));
  // Une carte ajoutée au contenu (ou à `parent`) ; rend sa liste verticale.
  moteur::BoiteV* _carte(moteur::Couleur couleur = ThemeJeu::FOND_BOUTON.avec_alpha(0.95f),
                         moteur::Controle* parent = nullptr);
  // Une rangée horizontale ajoutée à `parent`.
  moteur::BoiteH* _ligne(moteur::Controle& parent);
  // Un onglet sans données : « Chargement… », ou, quand sa dernière lecture n'a pas atteint le serveur, qu'il est
  // indisponible, pourquoi, et « Recharger ».
  void _attente(moteur::BoiteV& liste);

  // --- Contenu de chaque onglet (un fichier chacun) ---
  void _vue_carriere();
  void _vue_marche();
  void _vue_progression();
  void _vue_scores();
  void _vue_menaces();

 protected:
  // Le démarrage, à la première entrée dans l'arbre (`pret` est ici l'état de l'écran).
  void entree_arbre() override;
  void traiter(double delta) override;

 private:
  moteur::Lien<Commandement> _cmd;
  moteur::Lien<Reseau> _reseau;
  moteur::Lien<Campagne> _campagne;
  moteur::Lien<moteur::Controle> _racine;
  moteur::Lien<moteur::BoiteH> _bande;
  moteur::Lien<moteur::RectCouleur> _fond;
  glm::vec2 _vue{0.0f};
  bool _demarre = false;
  bool _haut_de_page = false;  // la prochaine reconstruction montre le contenu depuis le haut
  bool _maj_retenue = false;   // une mise à jour attend la fin d'une saisie dans le contenu
  std::string _indisponible;   // la dernière lecture de l'onglet n'a pas atteint le serveur : sa raison

  void _interface();
  void _mise_en_page();
  bool _en_ligne() const;
  void _restaurer_defilement(float v);
  // Un champ du contenu (texte ou nombre) a le focus : le joueur tape.
  bool _saisie_dans_contenu() const;

  // Routines : lancées sur le service, elles relisent l'écran après chaque attente.
  static moteur::Tache<> _demarrer(moteur::Lien<EcranCommandement> e);
  static moteur::Tache<> _charger(moteur::Lien<EcranCommandement> e);
};

}  // namespace jeu
