#pragma once
// Unité de bataille : la table des types, les réserves de carburant et de munitions, et l'objet
// unité lui-même (tout ce qui roule, vole, tire ou peut être détruit sur le champ de bataille).
#include <array>
#include <cstdint>
#include <map>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/base/objet.h"
#include "moteur/base/signal.h"
#include "scripts/combat/roles.h"
#include "scripts/commun/camps.h"
#include "scripts/modeles/sur_le_sol.h"

namespace jeu {

class Principal;
class Terrain;
struct EchelleCarte;
struct Section;
struct PositionRetranchee;
struct Epaulement;
struct Convoi;

// Clés facultatives d'un type : une clé absente se lit « faux » (ou sans valeur),
// sauf `commandable`, qui se lit « vrai » quand elle est absente.
struct OptionsType {
  bool carrousel = false;
  std::optional<double> brouillage{};  // rayon de brouillage, m
  bool aerien = false;
  std::optional<double> frappe{};           // dégâts d'une frappe de drone
  std::optional<double> rechargement{};     // rechargement du drone à la base, s
  std::optional<double> distance_frappe{};  // distance horizontale de frappe ou d'explosion, m
  bool fixe = false;
  bool logistique = false;
  std::optional<bool> commandable{};
  bool ravitailleur = false;
  std::optional<double> carburant{};  // « castor » seulement
  bool depanneur = false;
  bool infanterie = false;
  bool eclaireurs = false;
  bool discret = false;
  std::optional<std::string> genie{};  // "combat" ou "construction"
  bool gabions = false;
  bool structure = false;
  bool artillerie = false;
  bool radar_cb = false;
  bool speciales = false;
  bool rodeuse = false;
  std::optional<double> charge_militaire{};
  bool robot = false;
  bool evacuation = false;
  bool poseur_mines = false;
  bool robot_arme = false;
  bool humanoide = false;
  bool a_pied = false;
  bool goniometre = false;
  bool relais_radio = false;
  bool pilotes_aiguille = false;
  bool fibre = false;
};

// Une ligne de la table des types : les treize champs toujours présents, puis les clés facultatives.
struct TypeUnite : OptionsType {
  std::string nom;
  double pv = 0.0;
  double vitesse = 0.0;           // m/s
  double virage = 0.0;            // degrés/s
  double vision = 0.0;            // m
  double portee = 0.0;            // m ; 0 sans arme
  std::string arme;               // "canon", "mitrailleuse" ou ""
  double degats = 0.0;            // par coup
  double recharge = 0.0;          // s entre deux coups
  std::array<double, 3> blindage{0.0, 0.0, 0.0};  // avant, flanc, arrière
  bool lourd = false;
  double taille = 0.0;            // m
  double tourelle_vitesse = 0.0;  // degrés/s

  // `commandable` lu avec sa valeur par défaut.
  bool est_commandable() const { return commandable.value_or(true); }
};

class Unite : public moteur::Noeud3D, public SurLeSol {
 public:
  // Camps : le joueur est toujours ARVEL ; l'autre camp est 1 - camp.
  static constexpr int ARVEL = camps::ARVEL;
  static constexpr int KOSTRAVA = camps::KOSTRAVA;

  static constexpr double ECHELLE = 1.5;
  static constexpr double PALIER_EPAVE = 0.25;
  static constexpr double PALIER_IRREPARABLE = 0.5;
  static constexpr double CHANCE_PALIER = 0.5;
  static constexpr double CHANCE_CARROUSEL = 0.3;
  static constexpr double SEUIL_IMMOBILISE = 0.15;
  static constexpr double DUREE_REPARATION = 30.0;
  static constexpr double PV_APRES_REPARATION = 0.5;
  static constexpr double STOCK_CASTOR = 60.0;
  static constexpr double STOCK_FOURMI = 20.0;

  // Genre de mobilité tant que l'unité n'est pas configurée (grille commune).
  static constexpr int GENRE_COMMUN = 3;

  static const std::map<std::string, TypeUnite> TYPES;
  static const std::map<std::string, double> CARBURANT;
  static const std::map<std::string, int> MUNITIONS;

  // La ligne du type `t` : celle de TYPES sur la petite carte, sa copie agrandie (faite une fois,
  // gardée pour toute l'exécution) sur la grande carte.
  static const TypeUnite& donnees_de(const std::string& t, const EchelleCarte& carte);

  explicit Unite(std::string nom_noeud = "Unite");
  ~Unite() override;

  // Prépare une nouvelle unité avant son entrée dans la bataille : le champ de bataille est celui de
  // la racine `p_jeu` ; l'unité est posée à la hauteur du terrain sous `pos` (sans racine ni terrain,
  // à `pos` tel quel).
  void configurer(Principal* p_jeu, const std::string& p_type, int p_camp, glm::vec3 pos, double cap);

  // Le hasard de la simulation et celui de la présentation : ceux de la racine de la bataille, ou
  // hors bataille deux suites propres à l'unité, de graines fixes (une unité seule se répète).
  moteur::Aleatoire& alea();
  moteur::Aleatoire& alea_presentation();

  // --- Ordres donnés à l'unité (mouvement) ---
  // La route devient `points` (liste gardée telle quelle), plafond de vitesse `plafond` (0 : aucun).
  void donner_route(std::vector<glm::vec3> points, double plafond = 0.0);
  // Vide la route : l'unité freine jusqu'à l'arrêt ; l'ordre reste.
  void arreter();
  // Dernier point de la route, ou la position quand elle est vide.
  glm::vec3 destination() const;
  // Vitesse permise maintenant, m/s.
  double vitesse_max() const;
  // Sort de la bataille sans destruction (pas de « detruite »).
  void retirer();

  // --- Vol, pose et couvert ---
  double vitesse_vol() const;
  void attendre_ordre(bool oui);
  void orbiter(const glm::vec3& p);
  glm::vec3 oeil_relatif() const;

  // --- Tir : ce que les ordres demandent de l'arme ---
  double portee_tir() const;
  bool ligne_de_tir(Unite& u);
  bool est_ennemi(const Unite* u) const { return u && u->camp != camp; }
  bool peut_viser(const Unite* u) const;

  // --- Arme, dégâts et destruction (unite_tir.cpp, unite_degats.cpp) ---
  // Chance de toucher `c` au départ du coup, avant le tirage.
  double chance_toucher(const Unite& c) const;
  // Facteur de blindage selon le côté touché depuis `origine`.
  double facteur_blindage(const glm::vec3& origine) const;
  void subir(double degats, glm::vec3 origine, const std::string& arme, Unite* auteur);
  static double chance_irreparable(double exces, bool carrousel = false);
  bool est_irreparable(double excedent);
  // Le même jet, tiré d'une autre suite que celle de la simulation (le robot qui mesure la loi sans
  // changer la bataille).
  bool est_irreparable(double excedent, moteur::Aleatoire& suite) const;
  void _detruire(bool en_morceaux = false);
  void poser_remorque(const glm::vec3& p, double cap, double delta);
  void _lacher_remorque();

  // Forces spéciales : soldats montrés, ou civils quand elles sont déguisées.
  void maj_deguisement();

  // --- Drones d'attaque : ordre de frappe et texte d'état ---
  bool ordre_frappe(Unite* c);
  std::string etat_drone() const;
  std::string etat_rodeuse() const;
  void _montrer_charge();

  // --- Étiquettes posées par les composants, testées par leur nom ---
  void etiqueter(const std::string& e) { etiquettes.insert(e); }
  bool a_etiquette(const std::string& e) const { return etiquettes.count(e) != 0; }
  std::set<std::string> etiquettes;

  bool est_fixe() const { return donnees->fixe; }
  bool commandable() const { return donnees->est_commandable() && !abandonnee; }
  bool est_depanneur() const { return donnees->depanneur; }
  bool est_logistique() const { return donnees->logistique; }
  bool est_infanterie() const { return donnees->infanterie; }
  bool est_artillerie() const { return donnees->artillerie; }
  bool est_drone_attaque() const { return donnees->frappe.has_value(); }
  bool est_combattante() const;
  // Le nom du type `t` est féminin : les messages s'accordent (« Grive brouillée », « Frelon brouillé »).
  static bool nom_feminin(const std::string& t);
  bool sans_munitions() const { return munitions_max > 0 && munitions <= 0; }
  bool sans_carburant() const { return carburant_max > 0.0 && carburant <= 0.0; }
  bool immobilisee() const;
  bool observe_actif() const;
  glm::vec2 pos2d() const;
  // Le temps de la bataille de l'unité, s (0 hors bataille).
  double temps_bataille() const;
  glm::vec3 avant() const;

  // Émis une seule fois, à la destruction.
  moteur::Signal<Unite*> detruite;

  // --- Identité et santé ---
  moteur::LienTenu<Principal> jeu;  // la racine de la bataille (lien : une unité posée hors bataille ou qui lui survit le lit vide)
  moteur::LienTenu<Terrain> terrain;  // vit aussi longtemps que la racine
  // L'échelle de la carte de sa bataille ; la petite carte hors bataille.
  const EchelleCarte& echelle() const;
  // Le sol sous (x, z) pour les débris de l'épave : celui du terrain de l'unité, rien sans terrain.
  std::optional<float> hauteur_sol(float x, float z) const override;
  std::string type;
  int camp = ARVEL;
  // Numéro dans la bataille, donné par sa fabrique et jamais redonné (les ordres désignent l'unité
  // ainsi) ; -1 hors bataille.
  int numero = -1;
  const TypeUnite* donnees;
  std::string nom;
  double pv = 100.0;
  double pv_max = 100.0;
  bool vivant = true;
  bool retiree = false;
  bool aerien = false;
  int genre_nav = GENRE_COMMUN;
  // Le niveau d'expérience : écrit par la bataille seule (son déploiement, ses mises en scène).
  int niveau() const { return _niveau; }
  // L'expérience gagnée : écrite par la bataille seule (les coups qui comptent, ses mises en scène).
  double xp_gagne() const { return _xp_gagne; }
  int id_campagne = 0;

  // --- Déplacement et ordres ---
  double lacet = 0.0;
  double vitesse = 0.0;
  std::vector<glm::vec3> route;
  int etape = 0;
  double vitesse_groupe = 0.0;
  double conso = 1.0;
  double immobile_t = 0.0;
  // L'ordre suivi : écrit par la bataille et ses exécutants (ordres, consignes, sections, adversaire,
  // logistique, génie, appuis).
  const std::string& ordre() const { return _ordre; }
  moteur::LienTenu<Unite> cible_ordre;
  glm::vec3 poste{0.0f};
  glm::vec3 zone_centre{0.0f};
  double zone_rayon = 0.0;
  bool observe = false;
  double choc_jusqu = -1.0;
  double _repath = 0.0;
  bool _vers_couvert = false;

  // --- Combat ---
  moteur::LienTenu<Unite> cible_tir;
  double recharge = 0.0;
  double tourelle_lacet = 0.0;
  double canon_angle = 0.0;
  double a_tire_depuis = 99.0;
  bool tir_explicite = false;
  moteur::LienTenu<moteur::Noeud> cible_civil;
  // La portée où le tir est retenu (0 : libre) : écrite par les missions des sections et les mises en scène.
  double tir_retenu() const { return _tir_retenu; }
  double sous_feu_jusqu = -1.0;
  std::pair<double, std::string> dernier_couvert{1.0, ""};  // facteur, nom du couvert
  std::string couvert_vu;
  bool hauteur_vue = false;
  // Identité de la cible -> (instant en ms du temps de la bataille, visible).
  std::unordered_map<std::uint64_t, std::pair<std::int64_t, bool>> ldv_cache;

  // --- Ravitaillement ---
  double carburant = 0.0;
  double carburant_max = 0.0;
  int munitions = 0;
  int munitions_max = 0;
  double stock = 0.0;
  bool _alerte_munitions = false;
  bool _alerte_carburant = false;

  // --- Détection (indices : camp) ---
  std::array<bool, 2> visible_pour{false, false};
  std::array<double, 2> vu_derniere_fois{-999.0, -999.0};
  std::array<double, 2> revele_jusqu{-1.0, -1.0};
  std::array<double, 2> marquee{0.0, 0.0};
  bool capteur_actif = true;
  bool brouille = false;
  moteur::LienTenu<moteur::Noeud> fantome;
  bool cachee = false;

  // --- Munitions emportées (selon la faction) et Aiguilles d'une équipe de pilotes ---
  int rodeuses = 0;
  int mines = 0;
  int aiguilles = 0;
  std::string charge_aiguille = "creuse";

  // --- Épaves, dépannage et expédition ---
  bool irreparable = false;
  std::string epave_etat;
  // Temps de réparation de l'unité réparée (et, chez un dépanneur, de sa réparation en cours).
  double reparation_t = 0.0;
  bool abandonnee = false;
  double abandon_jusqu = 0.0;
  bool a_recuperer = false;
  bool recuperee = false;
  bool tombee = false;
  bool rentree = false;
  // Camion de convoi : le convoi qu'il sert (vide pour toute autre unité).
  moteur::PartTenue<Convoi> convoi;

  // --- Section et retranchement ---
  // Tenue : une unité lue ne mène qu'à une section en lecture.
  moteur::PartTenue<Section> section;
  moteur::PartTenue<Epaulement> epaulement;

  // --- Forces spéciales et fréquence radio (robots et drones) ---
  // Déguisées en civils : changé par la bataille seule (deguiser), avec le modèle montré.
  bool deguise() const { return _deguise; }
  bool courir = false;
  int frequence = 0;

  // --- Rôles : présents seulement quand le type les a (scripts/combat/roles.h), nuls sinon ---
  RoleDrone* drone() { return _roles.drone.get(); }
  const RoleDrone* drone() const { return _roles.drone.get(); }
  RoleRodeuse* rodeuse() { return _roles.rodeuse.get(); }
  const RoleRodeuse* rodeuse() const { return _roles.rodeuse.get(); }
  RoleDepannage* depannage() { return _roles.depannage.get(); }
  const RoleDepannage* depannage() const { return _roles.depannage.get(); }
  RoleRobot* robot() { return _roles.robot.get(); }
  const RoleRobot* robot() const { return _roles.robot.get(); }
  RoleEvacuation* evacuation() { return _roles.evacuation.get(); }
  const RoleEvacuation* evacuation() const { return _roles.evacuation.get(); }
  RoleGuerreElectronique* guerre_electronique() { return _roles.guerre_electronique.get(); }
  const RoleGuerreElectronique* guerre_electronique() const { return _roles.guerre_electronique.get(); }
  RoleGenie* genie() { return _roles.genie.get(); }
  const RoleGenie* genie() const { return _roles.genie.get(); }
  RoleRetranchement* retranchement() { return _roles.retranchement.get(); }
  const RoleRetranchement* retranchement() const { return _roles.retranchement.get(); }
  // La position retranchée de l'unité, nulle sans (et toujours sans le rôle).
  PositionRetranchee* fortif() const { return _roles.retranchement ? _roles.retranchement->fortif.get() : nullptr; }
  RolePoseurMines* poseur_mines() { return _roles.poseur_mines.get(); }
  const RolePoseurMines* poseur_mines() const { return _roles.poseur_mines.get(); }
  RoleArtillerie* artillerie() { return _roles.artillerie.get(); }
  const RoleArtillerie* artillerie() const { return _roles.artillerie.get(); }
  RoleConsignes* consignes() { return _roles.consignes.get(); }
  const RoleConsignes* consignes() const { return _roles.consignes.get(); }
  RolePresentation* presentation() { return _roles.presentation.get(); }
  const RolePresentation* presentation() const { return _roles.presentation.get(); }

  // --- État interne du mouvement et du couvert ---
  double _bloque_depuis = 0.0;
  glm::vec3 _derniere_pos{0.0f};
  // Le dernier but annoncé inatteignable : l'annonce n'est faite qu'une fois par but.
  glm::vec3 _inatteignable{std::numeric_limits<float>::infinity()};
  double _cherche = 0.0;
  // Déjà détruite : un second coup mortel de la même image ne refait rien.
  bool _detruite = false;
  double _couvert_maj = 0.0;
  double _couvert_t = 0.0;
  moteur::Lien<Unite> _couvert_cherche;

  // Poussée d'espacement des unités au sol, m/s (publique pour les essais et le banc).
  glm::vec3 _separation();  // prépare au passage la grille d'espacement de la bataille
  // La même poussée, venue des unités données (dans leur ordre).
  glm::vec3 _separation_parmi(const std::vector<const Unite*>& autres) const;
  // Pose du modèle : immédiate au démarrage (ou delta nul), lissée sinon.
  void _poser(double delta);
  // Où l'unité est montrée : entre ses deux derniers pas, selon la part du pas suivant déjà écoulée.
  glm::vec3 position_vue() const;
  double lacet_vu() const;
  // Au-delà, un déplacement d'un pas est un saut, montré sans glisser.
  static constexpr float SAUT_VU = 30.0f;
  // Bouche du canon pour la simulation : sa place sur la caisse au repos, tournée du cap et de la
  // tourelle (départ des coups et des obus).
  glm::vec3 _bouche_simulee() const;

 protected:
  void pret() override;
  void tic(double pas) override;
  void traiter(double delta) override;

 private:
  // Qui les écrit : la bataille (ses mises en scène), les sections (leurs missions), les exécutants des
  // ordres (l'ordre suivi), les forces spéciales (le déguisement) et les essais.
  friend class Principal;
  friend class Sections;
  friend class Ordres;
  friend class Consignes;
  friend class IAKostrava;
  friend class Logistique;
  friend class Genie;
  friend class Fortifications;
  friend class Robots;
  friend class Capacites;
  friend class Artillerie;
  friend class ContreBatterie;
  friend class Speciales;
  friend struct AccesEssai;
  double _xp_gagne = 0.0;
  double _tir_retenu = 0.0;
  int _niveau = 1;
  std::string _ordre = "aucun";
  bool _deguise = false;
  // Déguise (oui) ou ôte le déguisement : la course cesse, le modèle montre civils ou soldats.
  void deguiser(bool oui);
  RolesUnite _roles;
  void _interpoler();
  // Bouche du canon sur la caisse au repos (axes de l'unité, tourelle droite), relevée sur le modèle au
  // démarrage ; sans modèle, 2 m au-dessus de l'unité.
  glm::vec3 _bouche_locale{0.0f, 2.0f, 0.0f};
  moteur::Aleatoire _alea_seule{0x5E01E};
  moteur::Aleatoire _alea_seule_presentation{0x5E01E ^ 0x5EC0A11EFFE75ull};
  void _suivre_ordre(double delta);
  void _conduire(double delta);
  void _voler(double delta);
  void _maj_couvert(double delta);
  // Arme de chaque image, visée (rend l'écart de tourelle) et départ d'un coup.
  void _arme(double delta);
  double _viser(const glm::vec3* point, bool aerienne, double delta);
  void _tirer(Unite& c);
  void _tir_civil(double delta, bool& garde);
  // Cycles des drones d'attaque et des munitions rôdeuses ; la rôdeuse rend false quand sa vie finit.
  void _cycle_drone(double delta);
  bool _cycle_rodeuse(double delta);
  void _exploser_rodeuse(Unite& c);
  void _lancer_tourelle();
  // La caisse suit la pente (normale du sol lissée), sans changer de cap.
  void _incliner(double delta);
  void _chercher_couvert(Unite& c);
  // Grille de passage : celle des piétons pour la logistique, sinon le genre de mobilité.
  int _grille() const;
};

}  // namespace jeu
