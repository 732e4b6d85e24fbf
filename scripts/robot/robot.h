#pragma once
// Robot d'essai « RobotEssai » : joue le vrai jeu par la file d'entrée, comme un joueur, note ses
// vérifications, prend des images, mesure les images par seconde et écrit son rapport. Créé par l'écran
// où l'essai commence, il se range sous la racine et survit à chaque changement d'écran.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/tache.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/ordre.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/reseau.h"

namespace moteur {
class Bouton;
class Controle;
struct Rect2D;
struct Evenement;
struct Modificateurs;
}  // namespace moteur

namespace jeu {

class BaseArriere;
class Campagne;
class CameraCommandement;
class Civil;
class EcranCommandement;
class EcranConnexion;
class Theatre;
struct Convoi;
struct Flux;
class Logistique;
struct Localisation;
struct Section;
class Unite;

class RobotEssai : public RobotBataille, public SuiviCampagne {
 public:
  // Une vérification notée, une mesure d'images par seconde, dans l'ordre où elles sont prises.
  struct Verification {
    std::string nom;
    bool ok = false;
    std::string detail;
    // Non jugée (elle lit des pixels et l'exécution n'a pas d'affichage) : ni réussie, ni en échec.
    bool sautee = false;
  };
  struct Mesure {
    std::string nom;
    double ips = 0.0;
  };
  // Une vue de la caméra : centre, distance, lacet.
  struct Vue {
    std::string nom;
    glm::vec3 centre{0.0f};
    double distance = 0.0;
    double lacet = 0.0;
  };

  static constexpr double PAS_TRACE = 9.0;  // pixels d'écran entre deux glissers
  static constexpr int IMAGES_ECRAN = 900;  // attente d'un nouvel écran, au plus
  // En ligne, le nouvel écran attend aussi les réponses du serveur, au mur : au moins ce temps-là, que la
  // machine chargée (une suite d'essais en parallèle) allonge sans que rien ne soit en faute.
  static constexpr double MUR_ECRAN = 60.0;

  static const std::vector<std::string> ORDRE_ESSAI_FACTIONS;
  static const std::map<std::string, std::string> INFANTERIE_LIGNE;
  static const std::map<std::string, std::string> GENIE_PIED;
  // Les pièces d'artillerie que la composition retire.
  static const std::vector<std::string> PIECES_ARTILLERIE;
  // Les contrôles que chaque scénario annonce avant de jouer, par le nom de sa routine d'entrée.
  static const std::map<std::string, std::vector<std::string>> CONTROLES;

  RobotEssai();

  // --- État ---
  moteur::Lien<CameraCommandement> cam;
  moteur::Lien<moteur::Noeud> base;
  moteur::Lien<Campagne> C;
  std::vector<Verification> resultats;
  std::vector<Mesure> mesures;
  std::string dossier;
  bool affichage = true;
  int _n_capture = 0;
  bool verifier_vitesse = false;
  std::pair<bool, std::string> _vitesse_note_base{false, ""};
  bool compo_contre_batterie = false, compo_compagnie = false, compo_complete = false, compo_lot4 = false;

  // --- Passage d'un écran à l'autre ---
  void base_revenue(moteur::Noeud& b) override;
  void combat_revenu(const Principal& j) override;
  moteur::Tache<bool> _attendre_combat(std::uint64_t ancien_id);
  moteur::Tache<bool> _attendre_base(std::uint64_t ancien_id);
  void _rattacher();

  // --- Attentes ---
  // En ligne à pas fixe, les horloges du jeu avancent d'un pas par image, mais le serveur répond au mur :
  // vrai tant que moins de `s` secondes du mur ont passé depuis `depuis_ms` (Horloges::reelle_ms). Faux
  // hors ligne et en temps réel. Les attentes du robot (`_reel`, donc `_attendre_vrai`, et l'arrivée d'un
  // écran) durent alors au moins autant au mur qu'au jeu.
  static bool mur_en_retard(std::int64_t depuis_ms, double s);
  moteur::Tache<> _reel(double s);
  moteur::Tache<> _jeu(double s);
  moteur::Tache<> _image();
  moteur::Tache<bool> attendre(moteur::Condition cond, double max_jeu, double pas = 0.25);

  std::vector<const Unite*> unites(int camp, const std::string& type = "") const;
  glm::vec2 _centre_bouton(const moteur::Controle& b) const;

  // --- Vérifications, images, mesures, rapport ---
  void _note(const std::string& nom, bool ok, const std::string& detail = "");
  // Un contrôle qui lit l'image rendue, non joué sans affichage : le rapport le dit.
  void _sauter(const std::string& nom, const std::string& raison);
  // Un contrôle d'images par seconde : jugé seulement en temps réel avec un affichage, sauté sinon.
  void _note_cadence(const std::string& nom, bool ok, const std::string& detail);
  bool cadence_mesuree() const;
  moteur::Tache<> capture(std::string nom);
  moteur::Tache<double> mesurer(std::string nom, double duree = 3.0);
  // `t_debut` : le début de l'essai à l'horloge réelle (Horloges::reelle_ms).
  moteur::Tache<> _terminer(std::int64_t t_debut);
  // Les contrôles qu'un scénario doit noter, annoncés par leur nom avant qu'il ne commence. Un contrôle
  // noté ou sauté dont le nom est celui d'une annonce, ou commence par lui, acquitte la première qui lui
  // correspond. Une annonce déjà en attente (même nom, ou l'un commence l'autre) n'est pas doublée.
  void _annoncer(const std::vector<std::string>& noms);
  // Chaque annonce pas encore acquittée est notée en échec « (non joué : raison) », puis oubliée.
  void _clore(const std::string& raison);
  // La raison d'un arrêt avant la fin du scénario (la première dite reste) : `_terminer` la donne aux
  // annonces restantes.
  void _arret(const std::string& raison);
  // Vrai quand le scénario ne peut plus aller plus loin : la bataille (ou une de ses parties) n'est plus
  // là, ou une unité dont il a besoin est perdue ; la raison est gardée pour les annonces restantes.
  bool _perdu(bool bataille, bool unite = false);
  // De même quand l'écran de la base arrière (ou une de ses parties) n'est plus là.
  bool _perdu_base(bool ecran);
  // Un contrôle que la routine ne peut plus jouer : en échec « (non joué : raison) ».
  void _non_joue(const std::string& nom, const std::string& raison);
  std::vector<std::string> annonces;
  std::string raison_arret;
  // Les lignes du rapport (sans le préfixe de la console), pour une durée réelle donnée.
  std::vector<std::string> lignes_rapport(double duree_s) const;
  bool tout_reussi() const;

  // --- Entrée injectée ---
  void _toucher(int doigt, glm::vec2 p, bool enfonce);
  void _glisser(int doigt, glm::vec2 p, glm::vec2 relatif);
  void _souris_bouton(int bouton, glm::vec2 p, bool enfonce, bool maj = false, bool alt = false);
  void _souris_bouge(glm::vec2 p, glm::vec2 relatif, int masque);
  moteur::Tache<> trace_doigt(std::vector<glm::vec2> points, bool appui_long = false, std::string nom_capture = "");
  moteur::Tache<> clic(int bouton, glm::vec2 p, bool maj = false);
  moteur::Tache<> glisser_souris(int bouton, std::vector<glm::vec2> points, std::string nom_capture = "");
  moteur::Tache<> touche(std::int32_t code, bool ctrl = false);
  moteur::Tache<> _maintenir_touche(std::int32_t code, double duree);
  moteur::Tache<> _molette(glm::vec2 p, bool haut, int n = 1);
  static std::vector<glm::vec2> cercle_ecran(glm::vec2 centre, double rx, double ry, int n = 28);
  // Les étapes d'un tracé de `points` : chaque position de glisser, dans l'ordre.
  static std::vector<glm::vec2> etapes_trace(const std::vector<glm::vec2>& points);

  // --- Caméra ---
  moteur::Tache<> vue(glm::vec3 centre, double distance, double lacet);
  glm::vec2 ecran(const glm::vec3& p) const;

  // --- Mode de mesure et maquettes ---
  std::vector<Vue> vues_mesure() const;
  moteur::Tache<> _mesure_seule();
  moteur::Tache<> _captures_maquette(std::vector<Vue> vues);
  // Le fichier de maquette d'une vue : les unités visibles sur l'image, dans l'ordre de la liste.
  std::string maquette(glm::ivec2 taille_image) const;

  // --- Boîte à outils des scénarios de bataille ---
  // La mise en scène par la porte des ordres (jouée sur-le-champ, notée au journal de la bataille) :
  // l'ordre tel quel, ou ce changement pour ces unités avec sa valeur.
  ReponseScene _scene(Ordre o);
  ReponseScene _scene(Scene s, const std::vector<const Unite*>& us, double valeur = 0.0, bool oui = true);
  // La route de l'unité vers ce point ; la mission de tir de la pièce sur ce point (son refus, "" sans).
  void _router(const Unite& u, glm::vec3 p);
  std::string _mission_tir(const Unite& piece, glm::vec3 p);
  // Qui peut tirer, camp par camp ; un convoi qui part (nul s'il est refusé) ; un coup de canon mortel
  // venu de ce point.
  void _tir(bool joueur, bool ennemi);
  std::shared_ptr<const Convoi> _convoi(int camp, bool front);
  void _coup(const Unite& u, glm::vec3 origine);
  void _teleporter(const Unite& u, glm::vec3 p);
  // Un civil par la mise en scène : figé ou non, son état ("" : inchangé), posé là (rien : où il est),
  // montré ou non.
  void _civil(const Civil& c, bool fige, const std::string& etat = "", std::optional<glm::vec3> p = std::nullopt,
              bool montre = false);
  // Une munition rôdeuse lancée par la porte (l'action de la barre), au pas suivant : la munition faite,
  // nulle quand le lancement est refusé.
  moteur::Tache<moteur::Lien<const Unite>> _lancer_rodeuse(moteur::Lien<const Unite> lanceur, glm::vec3 zone);
  // Une unité faite par la mise en scène au pas suivant (comme au rejeu : faite entre deux pas, elle
  // ferait déjà ce pas-là), cherchée après l'attente ; nulle si la fabrique l'a refusée.
  moteur::Tache<moteur::Lien<const Unite>> _faire_au_pas(std::string type, int camp, glm::vec3 p, double cap);
  void _poser(const Unite& u, glm::vec3 p, double cap = 0.0);
  void _tous_dans_base(glm::vec3 bp, const std::vector<const Unite*>& sauf);
  glm::vec3 _sol_vers(glm::vec3 p) const;
  const Unite* _unite_id(int id_campagne) const;
  const Unite* _ennemi(const std::string& type) const;
  // Dégât moyen d'un coup de canon de 100 sur l'unité (n coups, santé remise au plein après chacun).
  double _degats_moyens(const Unite& u, glm::vec3 origine, const Unite* tireur, int n = 40);
  static double _dist2(glm::vec3 a, glm::vec3 b);
  static double _longueur(glm::vec3 a, const std::vector<glm::vec3>& ch);
  glm::vec3 _point_en_vue(const Unite& u, double dist, glm::vec3 pref) const;
  glm::vec3 _point_ouvert(glm::vec3 c, double rayon = 200.0) const;
  glm::vec3 _point_vue_loin(const Unite& u, double dmin, double dmax) const;
  glm::vec3 _point_vue_loin(glm::vec3 p, double dmin, double dmax) const;
  void _propre();
  moteur::Tache<> _taper(glm::vec2 p);
  moteur::Tache<> _clic_bouton(moteur::Controle& b);
  // Ouverture des scénarios de bataille : la partie rapide depuis la base, l'adversaire coupé, ses
  // capteurs éteints, les unités du joueur rangées loin de l'essai.
  moteur::Tache<bool> _ouvrir_partie_rapide(std::string prefixe, double attente);
  void _couper_adversaire(bool tir_joueur);
  std::vector<moteur::Lien<const Unite>> _couper_capteurs_ennemis();
  void _ranger_joueur(const std::vector<const Unite*>& sauf, glm::vec3 autour, bool route_aeriens, bool aleatoire);
  // Chaque ennemi vivant aveuglé ; ceux qui roulent ou marchent (hors `sauf`) près de `autour`, à ±30 m.
  void _ranger_ennemi(const std::vector<const Unite*>& sauf, glm::vec3 autour);
  moteur::Tache<bool> _vu_par_kostrava(moteur::Lien<const Unite> u, double limite);
  // Le hasard du robot : ses propres choix (dispersion de ses unités, points cherchés au hasard) se
  // tirent de sa suite, semée de la graine de chaque bataille qu'il rejoint, jamais de celle de la
  // simulation (un tirage hors d'un pas changerait la bataille hors de la porte, et son rejeu).
  moteur::Aleatoire& hasard() { return _hasard; }
  // Un coup de canon de `degats` sur l'unité, venu de ce point et de ce tireur (nul : aucun), par la mise
  // en scène ; `compte` faux : il ne compte pas pour le tireur.
  void _frapper(const Unite& u, double degats, glm::vec3 origine, const Unite* tireur, bool compte = true);
  static constexpr std::uint64_t SEL_HASARD = 0x524F424F54ULL;
  moteur::Aleatoire _hasard;
  moteur::Lien<const Principal> _hasard_de;

  // --- Scénarios du retranchement, du génie et des sections ---
  moteur::Tache<double> _attendre_palier(moteur::Lien<const Unite> u, int palier, double limite);
  moteur::Tache<> _retranchement();
  moteur::Tache<> _ouvrage(moteur::Lien<const Unite> u, std::string cle, glm::vec3 lieu);
  moteur::Tache<double> _attendre_ouvrage(std::function<bool()> cond, double limite);
  // La ligne (z) où jeter le pont : la première de centre + 160 + 20 k (k de 0 à 14) à 90 m au moins
  // de chaque gué, sinon centre + 200.
  static double ligne_franchissement(double centre_z, const std::vector<double>& gues_z);
  moteur::Tache<> _genie_essai();
  moteur::Tache<> _genie_construction();
  // Ce que le suivi des bonds d'une section a vu.
  struct RapportBonds {
    int bonds = 0;
    double alterne = 0.0;  // part des échantillons de bond où un seul groupe bouge
    double couvert = 0.0;  // part des fins de bond sur un couvert
    int fins = 0;
    double temps = 0.0;
    bool fini = false;
  };
  void _poser_section(const Section& s, glm::vec3 centre, double cap = -1.5707963267948966);
  moteur::Tache<RapportBonds> _suivre_bonds(std::shared_ptr<const Section> s, std::function<bool()> fin, double limite,
                                            std::string nom_capture = "");
  moteur::Tache<> _cliquer_mission(std::string cle);
  moteur::Tache<> _sections_essai();
  moteur::Tache<> _sections_suite(std::shared_ptr<const Section> sec, std::vector<moteur::Lien<const Unite>> fus);
  // Les courses filmées rendent vrai quand elles ont joué ce qu'elles montrent (un bond, un coup, une
  // mine) ; `_fin_course` arrête le programme, en échec sinon.
  moteur::Tache<bool> _video_sections();
  void _fin_course(bool jouee, const std::string& quoi);
  // Courses filmées de l'artillerie et de la compagnie, et leur ouverture de la partie rapide (faux quand
  // l'écran de bataille ne vient pas).
  moteur::Tache<bool> _ouvrir_bataille_filmee();
  moteur::Tache<bool> _video_artillerie();
  moteur::Tache<bool> _video_lot1();
  // Scénario de l'artillerie ; dégât moyen de `n` obus « varak » du camp 1 tombés sur l'unité (santé
  // remise au plein après chacun).
  moteur::Tache<> _artillerie_essai();
  double _degats_obus(const Unite& u, int n);
  // Scénario de la contre-batterie et ses outils : localisations d'un camp effacées (avec leurs marques),
  // la localisation d'une pièce, les impacts récents d'un camp près d'un point, une salve sur une zone
  // désignée (« » quand elle est acceptée), l'attente qu'une pièce ait fini (25 s au plus).
  moteur::Tache<> _contre_batterie_essai();
  // Scénario de la compagnie, en quatre étapes qui se suivent dans la même bataille, et ses outils :
  // l'icône et la section d'une spécialité, les pixels rouges d'un rectangle de l'image rendue.
  moteur::Tache<> _lot1_essai();
  moteur::Tache<> _lot1_capacites();
  moteur::Tache<> _lot1_drones_radar();
  moteur::Tache<> _lot1_camera(std::int64_t horloge);
  moteur::Bouton* _icone(const std::string& specialite) const;
  std::shared_ptr<const Section> _sec(const std::string& specialite) const;
  moteur::Tache<bool> _cliquer_icone(std::string specialite);
  moteur::Tache<int> _pixels_rouges(moteur::Rect2D r);
  void _vider_localisations(int camp);
  const Localisation* _loc(int camp, const Unite* piece) const;
  int _impacts_pres(int camp, double t0, glm::vec3 p, double r) const;
  std::string _salve(const Unite& u, glm::vec3 cible);
  moteur::Tache<bool> _piece_finie(moteur::Lien<const Unite> u);
  // Scénario de l'adversaire : sa préparation du terrain, son artillerie, son déminage, son dépanneur.
  moteur::Tache<> _kostrava_essai();

  // --- Choix des scénarios et exécution par défaut ---
  // Une ligne de la table du choix : les valeurs de « --moitie » et les options qui la choisissent.
  struct LigneChoix {
    int numero = 0;
    std::vector<int> moities;
    std::vector<std::string> options;
  };
  static const std::vector<LigneChoix> TABLE_CHOIX;
  static constexpr int LIGNE_DEFAUT = 31;
  // La valeur qui suit « --moitie » (0 sans elle, en dernier argument, ou quand ce n'est pas un nombre).
  static int lire_moitie(const std::vector<std::string>& args);
  // Vrai pour une partie que le robot sait choisir : 0 (l'exécution par défaut), 1 et 2 (ses variantes)
  // et chaque valeur de la table.
  static bool moitie_connue(int n);
  // La première ligne de la table qui correspond aux arguments (options comparées exactement).
  static int ligne_choisie(const std::vector<std::string>& args);
  // Bornes du contrôle de vitesse de la base (×2 par défaut, ×1 au bouton).
  static bool vitesse_base_tenue(bool defaut, bool un, double k2, double k1);
  static bool vitesse_combat_tenue(double vitesse, double echelle, const std::string& bouton, double attendue);
  moteur::Tache<> _derouler();
  moteur::Tache<> _vitesse_base();
  moteur::Tache<> _vitesse_combat();
  moteur::Tache<> _vitesse_x1();
  std::vector<std::string> _args;

  // --- Boîte à outils de la base arrière ---
  // L'écran de la base arrière tenu par `base` (nul quand il n'est plus là).
  BaseArriere* ecran_base() const;
  // L'étiquette de résolution des noms : la taille lue de « --rendu » (LxH), sinon la vue.
  static std::string etiquette_rendu();
  moteur::Tache<bool> _attendre_base_cond(moteur::Condition cond, double max_reel);
  moteur::Tache<bool> _envoyer_expedition_essai();
  moteur::Tache<bool> _retour_base_essai();
  moteur::Tache<> _vue_base(glm::vec3 centre, double distance);
  void _stocks(const std::map<std::string, double>& s);
  // Au moins `n` hommes disponibles à la base, par sa porte (la base remise d'un coup, annoncée à
  // l'écran), jamais par son champ : une expédition en cours garde tout le reste tel quel.
  void _hommes_au_moins(double n);
  double _dflux(const Flux& f0, const std::string& g, const std::string& k) const;
  double _dusine(const Flux& f0, const std::string& b, const std::string& sens, const std::string& k) const;
  void _avancer_base(double duree, double pas = 1.0);
  static double _surface_libre(const BaseArriere& B);
  static int _chevauchements(const BaseArriere& B);
  static std::map<std::string, std::string> _vu_ecran(const BaseArriere& B);
  static int _compter_noeuds(const moteur::Noeud& n, const std::function<bool(const moteur::Noeud&)>& predicat);

  // --- Première partie rapide : ouverture, ravitaillement et récolte, puis seconde partie ---
  moteur::Tache<> _anciens();
  moteur::Tache<> _tranche2(std::vector<moteur::Lien<const Unite>> bastions, std::vector<moteur::Lien<const Unite>> furets,
                            moteur::Lien<const Unite> echo);
  moteur::Tache<> _seconde_partie();
  // --- Règles de la bataille : épaves, dépannage, convois d'épaves, périmètre de la base ---
  moteur::Tache<> _regles3b();
  // Suite du même scénario : retrait « Quitter », unités abandonnées, grâce d'absence, victoire.
  moteur::Tache<> _regles3b_suite(moteur::Lien<const Unite> furet);
  // --- Gisements du champ de bataille (pendant une expédition) ---
  moteur::Tache<> _gisements_carte();
  // L'adversaire, ses consignes, le tir et les règles de victoire coupés.
  void _couper_bataille();
  // Un ordre du joueur pour ces unités, par la porte des ordres (il part au pas suivant).
  void _ordonner(Ordre::Genre genre, const std::vector<const Unite*>& us, std::vector<glm::vec3> points, double rayon = 0.0);
  // Le mouvement seul (sans préambule du joueur) de ces unités d'un même camp, par la porte des ordres.
  void _pousser(Ordre::Genre genre, const std::vector<const Unite*>& us, std::vector<glm::vec3> points, const Unite* cible = nullptr);
  // --- Civils et forces spéciales ---
  moteur::Tache<> _civils_speciales();
  moteur::Tache<> _civils_carte();
  moteur::Tache<> _speciales_carte();
  moteur::Tache<> _rodeuses_carte();

  // --- Scénarios de la base arrière ---
  // La tranche de la base arrière : bâtir, produire, rechercher, la grille et le départ, puis la suite.
  moteur::Tache<> _tranche3();
  // La première expédition (`sur_carte` : les unités du joueur posées au départ) : destruction,
  // gisements, matières, renfort, rations, visite de la base, drone, tourelle, expérience.
  moteur::Tache<> _premiere_expedition(std::vector<moteur::Lien<const Unite>> sur_carte);
  // Le dépanneur, les épaves rentrées, le retrait et les abandonnées, le retour et l'atelier ;
  // `id_detruit` : la fiche du Furet détruit sans épave.
  moteur::Tache<> _recuperation_retour(int id_detruit);
  // La seconde expédition perdue, l'emplacement perdu, la doctrine, la sauvegarde et la relecture.
  moteur::Tache<> _defaite_sauvegarde();
  // Le jeu fermé pendant une expédition, puis relu comme au démarrage suivant.
  moteur::Tache<> _fermer_en_expedition();
  // Pendant une expédition : la visite de la base arrière, le drone d'attaque, la tourelle soufflée.
  moteur::Tache<> _bascule(moteur::Lien<const Logistique> L);
  moteur::Tache<> _drone_attaque(moteur::Lien<const Logistique> L);
  moteur::Tache<> _tourelle_ejectee(moteur::Lien<const Logistique> L);
  // Un message du fil de la bataille contient chacun de ces mots.
  bool _message_carte(const std::vector<std::string>& mots) const;
  // L'empreinte de la base : stocks, niveaux, unités (expérience entière), grille, emplacements perdus,
  // technologies et population entière, en un texte JSON.
  static std::string _empreinte(const Campagne& c);
  // Vide la base en mémoire (stocks, bâtiments, unités) et la relit du fichier ; quand la lecture échoue,
  // la base d'avant est remise (rend faux).
  static bool _vider_et_recharger(Campagne& c);
  moteur::Tache<> _tableau_calme(bool video);
  moteur::Tache<> _economie_base();
  moteur::Tache<> _migration();
  moteur::Tache<> _retours_base();
  moteur::Tache<> _carte_base_essai();
  // La grille agrandie de la compagnie (sur l'écran de la base arrière seulement).
  moteur::Tache<> _grille_essai();
  // Les quatre factions : à la base arrière, puis en partie rapide avec leur capacité, puis une vieille
  // sauvegarde sans faction.
  moteur::Tache<> _factions();
  moteur::Tache<bool> _faction_base(std::string f);
  moteur::Tache<> _faction_combat(std::string f);
  void _faction_vieille_sauvegarde();
  moteur::Tache<> _capacite_zarakh();
  moteur::Tache<> _capacite_arvel();
  moteur::Tache<> _capacite_vargen();
  moteur::Tache<> _capacite_shenlan();
  // Le point au sol libre le plus proche de `p`, à la hauteur du sol.
  glm::vec3 _libre_pres(glm::vec3 p) const;

  // --- Boîte à outils des scénarios en ligne (requêtes par `Reseau`, commandes d'essai du serveur) ---
  moteur::Lien<Reseau> RS;
  // POST sous la session du robot.
  moteur::Tache<ReponseServeur> _essai_serveur(std::string chemin, moteur::Json corps);
  // Une requête sous le jeton donné (vide : sans autorisation) ; la session du robot n'est jamais touchée.
  moteur::Tache<ReponseServeur> _comme(std::string jeton, std::string methode, std::string chemin,
                                       moteur::Json corps = nullptr);
  moteur::Tache<> _horloge(int secondes);
  // Avance l'horloge du serveur de `total` secondes par tranches de `pas`, la vue de la campagne relue après
  // chaque tranche (la dernière plus courte quand `total` n'est pas un multiple du pas).
  moteur::Tache<> _horloge_present(int total, int pas = 60);
  // Le service de la campagne (posé par `_prep_serveur_campagne`) et les derniers écrans en ligne ouverts.
  moteur::Lien<Theatre> TH;
  moteur::Lien<EcranCampagne> ecran_cp;
  moteur::Lien<EcranCommandement> ecran_cm;
  void campagne_ouverte(EcranCampagne& ecran) override;
  void commandement_ouvert(moteur::Noeud& ecran) override;
  // Le serveur d'essai joint et sa campagne d'essai remise à zéro, raids automatiques coupés.
  moteur::Tache<bool> _prep_serveur_campagne();
  // Un appui sur « Campagne » (« Commandement ») de la base arrière, puis l'écran prêt.
  moteur::Tache<bool> _ouvrir_campagne();
  moteur::Tache<bool> _ouvrir_commandement();
  // Un onglet de l'écran du commandement ouvert et chargé ; un contrôle de son contenu par son nom ; un
  // appui sur ce contrôle, puis la relecture qui suit.
  moteur::Tache<> _onglet_cm(std::string onglet);
  moteur::Controle* _bouton_cm(const std::string& nom);
  moteur::Tache<bool> _cliquer_cm(std::string nom);
  // Sonde la condition toutes les 0,1 s de temps réel, jusqu'à la limite ; une dernière fois à la fin.
  moteur::Tache<bool> _attendre_vrai(std::function<bool()> condition, double limite);
  // L'écran de connexion courant et construit (600 images au plus), nul sinon.
  moteur::Tache<moteur::Lien<EcranConnexion>> _scene_connexion();
  static std::string _texte_messages(const BaseArriere& B);
  static bool _journal_contient(const moteur::Json& base, const std::string& texte);
  // La part de l'image qui change en une seconde (0 sans affichage).
  moteur::Tache<double> _part_qui_bouge();
  // Vrai quand l'image rendue peut se lire (un affichage et sa porte des captures).
  bool pixels_lisibles() const;
  // Un contrôle dont une part lit les pixels : jugé entier avec un affichage ; sans, un échec du reste
  // reste un échec, sinon le contrôle est sauté (rien n'a été mesuré).
  void _note_pixels(const std::string& nom, bool ok_reste, bool ok_pixels, const std::string& detail);
  // Une étape nommée d'un scénario en ligne. Quand KERVO_ROBOT_ARRET_SERVEUR la nomme, le robot demande
  // l'arrêt du serveur d'essai (le fichier « arreter_serveur » du dossier des captures) et attend que
  // l'essai qui le mène l'ait arrêté (le fichier retiré), 120 s au plus : les essais y montrent ce que
  // devient la suite quand le serveur manque.
  moteur::Tache<> _etape(std::string nom);
  // Crée le compte, lui démarre une base en ligne neuve et arrive sur sa base arrière.
  moteur::Tache<bool> _compte_en_ligne(std::string identifiant, std::string mot_de_passe);
  static moteur::Json _marche_vue(const ReponseServeur& r);
  moteur::Tache<moteur::Json> _marche_de(std::string jeton);
  static int _depot_de(const moteur::Json& vue, const std::string& ressource);
  // Tape un texte dans un champ (vidé d'abord) : un clic, puis la saisie, comme au clavier.
  moteur::Tache<> _taper_champ(moteur::Controle& champ, std::string texte);
  // Le scénario du serveur et des comptes.
  moteur::Tache<> _serveur_essai();
  // Le scénario du marché : carrières, dépôt, annonces, marché et commandes d'État, à deux joueurs.
  moteur::Tache<> _marche_essai();
  // Le scénario de la progression : arbres, déblocages, doctrines, palier IV d'une campagne, scores, fin de campagne.
  moteur::Tache<> _progression_essai();
  // Le scénario de l'alliance : création, invitation, messages et modération, campagne partagée, délégation,
  // main passée et départ, à deux joueurs.
  moteur::Tache<> _alliance_essai();
  // Courses filmées de la base arrière (récolte en marche), de la carte de la campagne et de l'écran du
  // commandement : vraies quand elles ont pu commencer ; sinon `_arret` en dit la raison.
  moteur::Tache<bool> _video_base();
  moteur::Tache<bool> _video_lot2();
  moteur::Tache<bool> _video_lot3();
  // Les écrans en ligne en images, chacun dans son état le plus chargé (connexion sous une erreur, base et
  // panneau du compte, carte avec alliance de trois et bataille jouable, commandement onglet par onglet) :
  // vraie quand chaque état a été atteint ; sinon `_arret` en dit la raison.
  moteur::Tache<bool> _ecrans_en_ligne();
  // Le scénario de la campagne en ligne : la carte, la coalition, la marche, la bataille jouée, l'absence ;
  // un contrôle visible de l'écran de la carte par son nom (nul sinon), et l'appui sur lui.
  moteur::Tache<> _campagne_essai();
  moteur::Controle* _controle_cp(const std::string& nom) const;
  moteur::Tache<bool> _cliquer_cp(std::string nom);
  // Le but de l'ordre donné avant l'absence : le dernier voisin du secteur (dans l'ordre de la liste de la
  // carte) que le Nord ne tient pas, 10 sans lui. Une compagnie gardée pendant l'absence : là, hors de 10
  // (10 quand son secteur manque), avec 20 d'effectifs au moins ou dispersée (quels qu'ils soient).
  static int cible_sans_joueur(const Theatre& t, int secteur);
  static bool compagnie_gardee(const std::optional<CompagnieCampagne>& cie);

  // --- Scénario du terrain tactique ---
  moteur::Tache<> _terrain_tactique();
  moteur::Tache<> _crete_essai();
  moteur::Tache<> _talus_essai();
  moteur::Tache<> _bois_essai();
  moteur::Tache<> _maison_essai();
  moteur::Tache<> _vitesses_essai();
  moteur::Tache<> _gue_essai();
  moteur::Tache<> _hauteur_essai();
  moteur::Tache<> _calque_essai();
  // Le nom du couvert au point : « talus » à côté d'un talus (pas dessus), sinon « bois », sinon "".
  std::string _couvert_en(glm::vec3 p) const;
  // Un cap le long duquel le sol ne monte ni ne descend au point.
  double _cap_a_plat(glm::vec3 p) const;
  // Facteur de vitesse au sol de l'unité posée au point (au cap donné, sinon à plat).
  double _facteur_vitesse(const Unite& u, glm::vec3 p, std::optional<double> cap = std::nullopt);
  // Un ordre pour cette seule unité, par la porte des ordres de la bataille.
  void _envoyer(const Unite& u, Ordre::Genre genre, std::vector<glm::vec3> points);
  // Le drone posé au point libre le plus proche, immobile.
  void _garer_drone(const Unite& g, glm::vec3 p);

 protected:
  void pret() override;
  // Sans affichage, l'interface est quand même disposée et composée à chaque image (sans pixels) :
  // le robot lit les mêmes tailles et les mêmes étiquettes placées qu'un joueur voit.
  void traiter(double delta) override;

 private:
  void _injecter(const moteur::Evenement& e);
  moteur::Modificateurs _modificateurs_tenus() const;
  void _adopter(const Principal& j);
  // Les directions essayées partent de l'angle `a0` (0 : l'axe des x).
  glm::vec3 _point_vue_loin_de(glm::vec3 centre, glm::vec3 cible, double dmin, double dmax, double a0 = 0.0) const;
  std::int64_t _t_debut_ms = 0;
};

}  // namespace jeu
