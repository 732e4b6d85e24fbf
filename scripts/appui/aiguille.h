#pragma once
// L'Aiguille : drone d'attaque en vue subjective, guidé par une fibre optique qui se déroule derrière
// lui. Les équipes de pilotes en portent trois ; un seul drone vole à la fois.
//
// Le vol est de l'état de la bataille : il avance dans les pas (`tic`), à partir des seuls ordres reçus
// par la porte. L'entrée de la vue (touches et manches tenus, mouvement de souris amassé) est relevée
// avant chaque pas, hors du pas, en un ordre d'axes ; ses commandes (se poser, verrouiller, plonger…)
// partent de même en ordres, joués au pas suivant (tout de suite en pause). Le compte à rebours de la
// liaison perdue (1,2 s), la caméra et les textes de la vue suivent le temps réel : ils ne changent
// rien à la bataille.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/base/signal.h"
#include "moteur/maths/couleur.h"
#include "moteur/ui/canevas.h"
#include "moteur/noyau/noeud.h"
#include "scripts/appui/hote_barre.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/ordre.h"

namespace moteur {
class Bouton;
class Camera3D;
class CoucheUi;
class Controle;
class ControleDessine;
class Etiquette;
class Police;
class Environnement;
class Noeud3D;
struct Evenement;
}  // namespace moteur

namespace jeu {

class Unite;
class Aiguille;

// Ce que l'interface de la bataille branche sur la vue du drone, posé par elle sous la racine de la
// bataille avec ce nom ; `preparer` le trouve et s'y branche (une bataille sans interface s'en passe).
class HoteAiguille : public moteur::Noeud {
 public:
  HoteAiguille() : Noeud("HoteAiguille") {}
  virtual void brancher(Aiguille& a) = 0;
};

class Aiguille : public ComposantBataille, public HoteBarre {
 public:
  static constexpr int COUCHE = 30;
  static constexpr int PAR_EQUIPE = 3;
  static constexpr double BATTERIE = 720.0;
  static constexpr double EMBUSCADE_USURE = 0.4;
  static constexpr double VITESSE = 25.0;
  static constexpr double MONTEE = 6.0;
  static constexpr double LACET_MAX = 2.2;
  static constexpr double SOURIS = 0.0035;
  static constexpr double FOV = 78.0;
  static constexpr double VITESSE_PLONGEE = 32.0;
  static constexpr double VERROU_PX = 70.0;
  static constexpr double DISTANCE_IMPACT = 3.5;
  static constexpr double POINT_FIL = 12.0;
  static constexpr double RISQUE_VEHICULE = 0.35;
  static constexpr double REPERAGE_FIL = 25.0;
  static constexpr double RESERVE = 0.15;
  // Portée du verrouillage : 600 m, 1200 sur la grande carte.
  double verrou_portee() const;

  // Réponse du vol, accrochage et relâchement du fil, contrôles périodiques.
  static constexpr double TANGAGE_DEPART = -0.12;
  static constexpr double ACCROCHE_BOIS = 0.32;
  static constexpr double ACCROCHE_VIRAGE = 0.45;
  static constexpr double RELACHE = 0.12;
  static constexpr double COUPURE = 1.2;  // secondes de temps réel
  static constexpr double ZONE_MORTE = 0.15;

  struct Charge {
    std::string nom;
    double degats = 0.0;
    double rayon = 0.0;
    std::string arme;
    std::string note;
  };
  static const std::map<std::string, Charge> CHARGES;
  static const std::array<std::string, 3> AIDES;
  // Plancher au-dessus du sol hors plongée, par niveau d'aide (le Débutant monte à 12 m sur les bois).
  static double plancher(int aide, bool sur_bois);
  // Longueur de la bobine en mètres : « courte » 2000, toute autre 4000 ; ×5 sur la grande carte.
  static double longueur_bobine(const std::string& bobine, bool grande_carte = false);
  double longueur_bobine_bataille(const std::string& bobine) const;
  // Le jet fixe d'une unité, d'un point et d'un vol, dans [0, 1).
  static double _hash01(std::int64_t a, std::int64_t b);
  // Dégâts d'une charge avant `subir`, bobine longue comprise.
  static double degats_charge(const std::string& charge, const std::string& bobine);
  // La description du panneau de préparation pour ces choix.
  static std::string description(const std::string& charge, const std::string& bobine, bool grande_carte);

  Aiguille();
  ~Aiguille() override;

  // --- Choix du lancement, gardés toute la bataille ---
  using Choix = ChoixAiguille;
  Choix choix;
  int aide = 0;

  // --- État ---
  moteur::LienTenu<Unite> drone;
  moteur::LienTenu<Unite> equipe;
  // L'équipe pour laquelle le panneau de préparation a été ouvert : « Décoller » la lance, même si la
  // sélection a changé depuis.
  moteur::LienTenu<Unite> equipe_preparee;
  bool actif = false;
  bool pose = false;
  moteur::LienTenu<Unite> verrou;
  bool plongee = false;
  glm::vec3 vel{0.0f};
  double lacet = 0.0;
  double tangage = TANGAGE_DEPART;
  double batterie = 0.0;
  // Fil du vol.
  double bobine = 0.0;
  double fil_utilise = 0.0;
  double tension = 0.0;
  std::vector<glm::vec3> fil_points;
  double _cumul_fil = 0.0;
  std::map<int, int> _passages;  // unité (numéro) → point du dernier jet
  double _t_vehicules = 0.0;
  double _t_recherche = 0.0;
  // Fils au sol.
  struct FilPose {
    std::vector<glm::vec3> points;
    int camp = 0;
    glm::vec3 depart{0.0f};
    moteur::LienTenu<Unite> equipe;
    bool trouve = false;
    std::vector<moteur::LienTenu<moteur::Noeud3D>> noeuds;
  };
  std::vector<FilPose> fils;
  // Liaison perdue : secondes de temps réel qui restent (0 : aucune), et sa raison.
  double coupure = 0.0;
  std::string raison;

  // --- Statistiques (lues par le robot d'essai) ---
  int vols = 0;
  std::map<std::string, int> casses{{"tension", 0}, {"bobine", 0}, {"vehicule", 0}};
  int frappes = 0;
  struct Frappe {
    std::string cible, type, charge;
    double pv_avant = 0.0, pv_apres = 0.0;
    bool detruite = false;
    int touches = 0;
  };
  std::optional<Frappe> derniere_frappe;
  int fils_trouves = 0;
  int sorties = 0;
  int changements_hud = 0;

  // --- Entrées de pilotage ---
  struct Entrees {
    double molette = 0.0;       // impulsion, de −1 à 1
    glm::vec2 souris{0.0f};     // pixels amassés depuis le dernier pas
    std::array<glm::vec2, 2> manches{glm::vec2(0.0f), glm::vec2(0.0f)};
    std::map<int, int> doigts;  // doigt → manche
    bool tactile = false;
  };
  Entrees entrees;
  double taux_lacet = 0.0;
  // Les quatre axes tenus, lus sur l'entrée de l'arbre et les manches (avant, côté, altitude,
  // rotation ; sans la souris) ; la molette revient de 0,2 vers 0 à chaque lecture.
  using Axes = AxesAiguille;
  Axes lire_axes();
  // Le relevé d'avant un pas (hors du pas) : quand le drone volera à ce pas, ses axes et la souris
  // amassée partent par la porte, si ce n'est déjà ce que le dernier ordre dit.
  void relever();
  // Les ordres du drone reçus par la porte : les axes du pas, une commande de la vue.
  void executer(const Ordre& o);
  // Un événement pour la vue du drone ; vrai quand il est pris.
  bool recevoir(moteur::Evenement& e);
  // Appui, glisser et relâche d'un doigt sur la vue (pixels de l'écran).
  void doigt_pose(int doigt, glm::vec2 ecran);
  void doigt_glisse(int doigt, glm::vec2 ecran);
  void doigt_leve(int doigt);
  // Centres des manches virtuels en unités d'interface.
  std::array<glm::vec2, 2> centres_manches() const;

  // --- Opérations ---
  void preparer();
  bool decoller(Unite* eq = nullptr);
  // Le décollage reçu par la porte, avec les choix du panneau qu'il porte (gardés pour le suivant).
  bool decoller(Unite* eq, const Choix& c);
  // Le bouton « Décoller » : le panneau se ferme, le décollage part par la porte des ordres avec la
  // première équipe choisie et se joue au pas suivant (tout de suite en pause).
  void demander_decollage();
  bool reprendre();
  void entrer();
  void sortir();
  void basculer_pose();
  void aide_suivante();
  Unite* verrouiller(std::optional<glm::vec2> ecran = std::nullopt);
  bool plonger();
  // L'équipe de pilotes de la sélection qui lance : la première de son ordre.
  Unite* equipe_choisie();

  // --- Vue du drone ---
  moteur::Lien<moteur::Camera3D> camera;
  std::shared_ptr<moteur::Environnement> thermique;
  // Place la caméra sur le drone (tangage et cap, sans roulis).
  void placer_camera();
  // Taille de la vue en unités d'interface, et l'échelle d'interface.
  double echelle_ui() const;
  glm::vec2 taille_hud() const;
  std::map<std::string, moteur::Rect2D> rects_boutons() const;
  bool _clic_bouton_hud(glm::vec2 ecran);
  // Les textes et jauges de la vue ; rafraîchis toutes les 0,25 s de temps réel.
  struct ValeursHud {
    double fil = 1.0, batterie = 1.0, tension = 0.0;
    std::string fil_txt, batterie_txt, alt, vit, cap, etat, aide, charge, camera, feu;
    std::optional<double> pilote_cap;
    std::string pilote_dist;
    bool operator==(const ValeursHud&) const = default;
  };
  std::optional<ValeursHud> hud;
  void maj_hud();
  static std::string texte_fil(double reste);
  static std::string texte_batterie(double secondes);
  static std::string texte_cap(double lacet);
  // Ce que la vue demande à l'interface de la bataille (branché par elle) : couper ou rallumer ses
  // gestes, créer ou replacer la minicarte de la vue (aussi quand la disposition tactile arrive), et
  // le nom de la première unité sous le feu.
  moteur::Signal<bool> vue_changee;
  std::function<std::string()> nom_sous_feu;

  // --- Ce qui se montre (aiguille_vue.cpp) ---
  moteur::Lien<moteur::CoucheUi> couche;
  moteur::Lien<moteur::ControleDessine> vue;
  moteur::Lien<moteur::Controle> racine_bataille;
  moteur::Lien<moteur::Controle> preparation;
  moteur::Lien<moteur::Etiquette> description_prep;
  moteur::Lien<moteur::Bouton> btn_lancer, btn_reprendre;
  std::shared_ptr<moteur::Police> police, police_chiffres;
  // L'interface donne la racine du HUD de la bataille : le panneau de préparation s'y range.
  void brancher(moteur::Controle* racine);
  void maj_preparation();
  bool ouvrir_preparation();
  // Les deux boutons hébergés par la barre d'actions, rangés au bout de sa rangée (cachés), et leur
  // mise à jour à chaque rafraîchissement de la barre avec les unités choisies vivantes.
  void boutons(AtelierBarre& hud, moteur::Controle& rangee) override;
  void maj_boutons(const std::vector<Unite*>& sel) override;
  void _construire_vue();
  void _ajuster_vue();
  void _montrer_vue(bool oui);
  void _dessiner_vue(moteur::Canevas& cv);

  // --- Vol (aiguille_vol.cpp) ---
  void _vol(double dt);
  void _poser();
  void _repartir();
  // --- Fil (aiguille_fil.cpp) ---
  void _fil(double pas_longueur, const glm::vec3& p, double sol, bool bois, double dt);
  bool _controle_vehicules(double dt);
  bool _croisement();
  void _laisser_fil();
  void _fils_au_sol(double dt);
  void _trouver(FilPose& f, Unite& trouveur);
  void _dessiner_fil(FilPose& f);
  // --- Frappe (aiguille_frappe.cpp) ---
  void _guider(double dt, bool& fini);
  void _impact(Unite& cible);
  // Projection d'un point du monde vers l'écran (rien derrière la caméra) ; remplaçable par les essais.
  std::function<std::optional<glm::vec2>(const glm::vec3&)> projection;
  std::optional<glm::vec2> projeter(const glm::vec3& p) const;

  // --- Perte ---
  void _couper(const std::string& r);
  void _perdre();
  // Numéro d'unité fixe pour la bataille (celui de son nom), pour le jet du fil.
  static int numero(const Unite& u);
  // Les deux marques du drone : sa bobine et sa caméra (« bobine:longue », « camera:thermique »).
  static constexpr std::string_view MARQUE_BOBINE = "bobine:";
  static constexpr std::string_view MARQUE_CAMERA = "camera:";
  static std::string marque(const Unite& u, std::string_view cle);

 protected:
  void tic(double pas) override;
  void traiter(double delta) override;
  void entree_non_traitee(moteur::Evenement& e) override;

 private:
  // Une commande de la vue du drone, venue d'un événement : un ordre par la porte, joué au pas suivant
  // (ou tout de suite en pause), dans l'ordre d'arrivée ; verrouiller garde le point touché.
  void _commander(CommandeAiguille c, std::optional<glm::vec2> ecran = std::nullopt);
  // Les axes du dernier ordre reçu, et la souris qu'il reste à jouer (le premier pas de vol la prend).
  AxesAiguille _axes;
  glm::vec2 _souris_due{0.0f};
  // Côté de l'entrée : ce que le dernier relevé a remis à la porte, et l'équipe dont le décollage ou la
  // reprise est demandé, que le prochain pas jouera (son relevé se fait avant que le drone vole).
  AxesAiguille _axes_remis;
  moteur::Lien<Unite> _vol_demande;
  // L'abonnement du relevé aux pas de l'arbre (0 : aucun) : un seul relevé par pas.
  int _releve = 0;
  double _t_hud = 0.0;
  bool _pointeur_avant = false;
  bool _pointeur_connu = false;
  bool _tactile_vu = false;
};

}  // namespace jeu
