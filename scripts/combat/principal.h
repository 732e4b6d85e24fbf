#pragma once
// Racine de la bataille (écran « principal ») : décide du genre de bataille, construit le monde,
// la caméra, les effets, les unités et chaque composant de la bataille dans un ordre fixe.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/donnees/json.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/base/objet.h"
#include "scripts/appui/attentes.h"
#include "scripts/combat/config_bataille.h"
#include "scripts/combat/evenements.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/espacement.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/porte_selection.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/registre_expedition.h"

namespace moteur {
class Affichage;
class Arbre;
class LumiereSoleil;
class Environnement;
}  // namespace moteur

namespace jeu {

class Terrain;
class CameraCommandement;
class Effets;
class Campagne;
class Vision;
class ChampVue;
class Consignes;
class Sections;
class IAKostrava;
class Gestes;
class Interface;
class Visee;
class Logistique;
class Civils;
class Fortifications;
class Genie;
class Capacites;
class Speciales;
class Artillerie;
class ContreBatterie;
class AppuiHorsCarte;
class GuerreElectronique;
class Robots;
class Aiguille;
class RobotBataille;
struct FicheUnite;
struct SortUnite;
using SortsCarte = std::map<std::string, SortUnite>;

class Principal : public moteur::Noeud3D {
 public:
  static constexpr int ARVEL = Unite::ARVEL;
  static constexpr int KOSTRAVA = Unite::KOSTRAVA;
  static constexpr double GRACE = 120.0;
  static constexpr double RAYON_RECUPERATION = 60.0;

  // Places des unités du joueur par type : décalages (x, z) depuis l'ancre du joueur, dans l'ordre.
  static const std::map<std::string, std::vector<glm::vec2>> POSTES;
  // Robots et équipes de drones du joueur : type, décalage depuis l'ancre, liaison ("" : celle du type).
  struct LigneLot4 {
    std::string type;
    glm::vec2 decalage;
    std::string liaison;
  };
  static const std::vector<LigneLot4> LOT4;

  // La bataille et tout ce qu'elle prend du dehors, donné par l'écran qui l'ouvre.
  explicit Principal(ConfigBataille config = {});
  ~Principal() override;

  // Ce que la bataille annonce (messages, sélection, consignes, fin) ; l'interface s'y abonne.
  EvenementsBataille evenements;
  // Vide la file des faits de la bataille (après les pas de l'image ; les essais qui avancent sans
  // image l'appellent eux-mêmes).
  void vider_evenements() { evenements.vider(); }
  // Accroche les gestes et l'interface à leur place parmi les composants (rien : bataille sans
  // interface). Donné par l'écran qui crée la bataille.
  std::function<void(Principal&)> accrocher_interface;

  // --- Composants (vides jusqu'à ce que le démarrage les fasse) ---
  // Lus par tous, posés seulement par le démarrage (et par `brancher`, pour l'interface et les essais).
  const moteur::Lien<Terrain>& terrain() { return _terrain; }
  moteur::Lien<const Terrain> terrain() const;
  const moteur::Lien<CameraCommandement>& cam() const { return _cam; }
  const moteur::Lien<moteur::LumiereSoleil>& soleil() const { return _soleil; }
  const moteur::Lien<Effets>& effets() const { return _effets; }
  const moteur::Lien<Vision>& vision() { return _vision; }
  moteur::Lien<const Vision> vision() const;
  const moteur::Lien<ChampVue>& champ_vue() { return _champ_vue; }
  moteur::Lien<const ChampVue> champ_vue() const;
  const moteur::Lien<Consignes>& consignes() { return _consignes; }
  moteur::Lien<const Consignes> consignes() const;
  const moteur::Lien<Sections>& sections() { return _sections; }
  moteur::Lien<const Sections> sections() const;
  const moteur::Lien<IAKostrava>& ia() { return _ia; }
  moteur::Lien<const IAKostrava> ia() const;
  const moteur::Lien<Gestes>& gestes() { return _gestes; }
  moteur::Lien<const Gestes> gestes() const;
  const moteur::Lien<Interface>& interface() { return _interface; }
  moteur::Lien<const Interface> interface() const;
  const moteur::Lien<Logistique>& logistique() { return _logistique; }
  moteur::Lien<const Logistique> logistique() const;
  const moteur::Lien<Civils>& civils() { return _civils; }
  moteur::Lien<const Civils> civils() const;
  const moteur::Lien<Fortifications>& fortifs() { return _fortifs; }
  moteur::Lien<const Fortifications> fortifs() const;
  const moteur::Lien<Genie>& genie() { return _genie; }
  moteur::Lien<const Genie> genie() const;
  const moteur::Lien<Capacites>& capacites() { return _capacites; }
  moteur::Lien<const Capacites> capacites() const;
  const moteur::Lien<Speciales>& speciales() { return _speciales; }
  moteur::Lien<const Speciales> speciales() const;
  const moteur::Lien<Artillerie>& artillerie() { return _artillerie; }
  moteur::Lien<const Artillerie> artillerie() const;
  const moteur::Lien<ContreBatterie>& contre_batterie() { return _contre_batterie; }
  moteur::Lien<const ContreBatterie> contre_batterie() const;
  const moteur::Lien<AppuiHorsCarte>& appui() { return _appui; }
  moteur::Lien<const AppuiHorsCarte> appui() const;
  const moteur::Lien<GuerreElectronique>& ge() { return _ge; }
  moteur::Lien<const GuerreElectronique> ge() const;
  const moteur::Lien<Robots>& robots() { return _robots; }
  moteur::Lien<const Robots> robots() const;
  const moteur::Lien<Aiguille>& aiguille() { return _aiguille; }
  moteur::Lien<const Aiguille> aiguille() const;
  const moteur::Lien<RobotBataille>& robot() const { return _robot; }
  const moteur::Lien<Campagne>& campagne() { return _campagne; }
  moteur::Lien<const Campagne> campagne() const;
  // La seule porte par laquelle la bataille écrit la base arrière (registre_expedition.h) : le registre
  // qu'un essai a réglé, sinon la base arrière elle-même ; nul sans elle.
  RegistreExpedition* registre() const;
  void regler_registre(LienRegistre r) { _registre = std::move(r); }
  // Pose à sa place un composant fait ailleurs (les gestes et l'interface, accrochés par l'écran ; un
  // double dans un essai) : la bataille le connaît désormais sous ce rôle.
  void brancher(moteur::Lien<Terrain> c);
  void brancher(moteur::Lien<CameraCommandement> c);
  void brancher(moteur::Lien<moteur::LumiereSoleil> c);
  void brancher(moteur::Lien<Effets> c);
  void brancher(moteur::Lien<Vision> c);
  void brancher(moteur::Lien<ChampVue> c);
  void brancher(moteur::Lien<Consignes> c);
  void brancher(moteur::Lien<Sections> c);
  void brancher(moteur::Lien<IAKostrava> c);
  void brancher(moteur::Lien<Gestes> c);
  void brancher(moteur::Lien<Interface> c);
  void brancher(moteur::Lien<Logistique> c);
  void brancher(moteur::Lien<Civils> c);
  void brancher(moteur::Lien<Fortifications> c);
  void brancher(moteur::Lien<Genie> c);
  void brancher(moteur::Lien<Capacites> c);
  void brancher(moteur::Lien<Speciales> c);
  void brancher(moteur::Lien<Artillerie> c);
  void brancher(moteur::Lien<ContreBatterie> c);
  void brancher(moteur::Lien<AppuiHorsCarte> c);
  void brancher(moteur::Lien<GuerreElectronique> c);
  void brancher(moteur::Lien<Robots> c);
  void brancher(moteur::Lien<Aiguille> c);
  void brancher(moteur::Lien<RobotBataille> c);
  void brancher(moteur::Lien<Campagne> c);
  // Les attentes d'un point, tenues par l'interface (`Visee`) : le lien dit si elle vit encore.
  void brancher(moteur::Lien<Visee> v, PorteAttentes& porte);
  // Les unités choisies, tenues par l'interface (`Selection`) ; un essai sans interface en branche une.
  void brancher(moteur::Lien<PorteSelection> s);

  // --- Les actions qui attendent un point : un état de l'interface, vu par sa porte. Sans
  // interface, rien n'attend et couper ne fait rien ---
  PorteAttentes* attentes() const { return _visee.valide() ? _porte_attentes : nullptr; }
  bool attend(Attente a) const {
    const PorteAttentes* p = attentes();
    return p && p->attend(a);
  }
  void couper_attente(Attente a) const {
    if (PorteAttentes* p = attentes()) p->couper(a);
  }
  void armer_consigne(const std::string& c) const {
    if (PorteAttentes* p = attentes()) p->armer_consigne(c);
  }

  // --- État de la bataille, en lecture : il ne change que dans les pas, par les ordres et par les
  // demandes nommées ---
  const ConfigBataille& config() const { return _config; }
  // La mission de section qui attend son point (vide : aucune).
  const std::string& mode_mission() const;
  // La consigne armée qui attend son trajet (vide : aucune).
  const std::string& mode_consigne() const;
  int joueur() const { return _joueur; }
  // Les listes d'unités : lue en lecture seule, la bataille n'en donne les unités qu'en lecture.
  const std::vector<moteur::Lien<Unite>>& unites() { return _unites; }
  LiensLus unites() const { return LiensLus(_unites); }
  // Les unités choisies, lues par la porte de la sélection (vide sans elle) : ce n'est pas un état de
  // la bataille, un ordre nomme ses unités.
  const std::vector<moteur::Lien<Unite>>& selection();
  LiensLus selection() const;
  bool choisie(const Unite& u) const;
  double temps() const { return _temps; }
  std::uint64_t tics() const { return _tics; }
  std::uint64_t pas_empreinte() const { return _pas_empreinte; }
  const std::vector<std::uint64_t>& empreintes() const { return _empreintes; }
  bool fini() const { return _fini; }
  int vainqueur() const { return _vainqueur; }
  double vitesse_jeu() const { return _vitesse_jeu; }
  double echelle_ui() const { return _echelle_ui; }
  bool regles_actives() const { return _regles_actives; }
  const std::array<bool, 2>& tir_autorise() const { return _tir_autorise; }
  bool expedition() const { return _expedition; }
  bool bataille_campagne() const { return _bataille_campagne; }
  const std::array<double, 2>& pv_depart() const { return _pv_depart; }
  bool rapatriement() const { return _rapatriement; }
  const std::vector<moteur::Lien<Unite>>& evacues() { return _evacues; }
  LiensLus evacues() const { return LiensLus(_evacues); }
  bool evacuation_finie() const { return _evacuation_finie; }
  const std::vector<moteur::Lien<Unite>>& rentrees() { return _rentrees; }
  LiensLus rentrees() const { return LiensLus(_rentrees); }
  const std::vector<moteur::Lien<Unite>>& tombees() { return _tombees; }
  LiensLus tombees() const { return LiensLus(_tombees); }
  const std::string& resultat_expedition() const { return _resultat_expedition; }
  const moteur::Json& bilan_expedition() const { return _bilan_expedition; }
  double grace_debut() const { return _grace_debut; }
  // L'heure murale (secondes Unix) que lisent les règles jouées dans les pas (absence, unités
  // abandonnées) : celle de l'ouverture, puis celle du dernier ordre `heure`, que la bataille soumet
  // elle-même avant un pas d'une expédition quand l'horloge murale a avancé d'une seconde au moins (jamais
  // une bataille rejouée).
  double heure_murale() const { return _heure_murale; }
  // Celle qu'une règle lit : dans un pas, l'heure murale de la bataille ; hors d'un pas (ce qui répond au
  // joueur sur-le-champ), l'horloge murale elle-même.
  double _heure_regle() const;
  void _relever_heure();
  const std::string& grace_cause() const { return _grace_cause; }
  bool grace_auto() const { return _grace_auto; }
  std::uint64_t graine() const { return _config.graine; }
  moteur::Aleatoire& alea() { return _alea; }
  const std::shared_ptr<moteur::Aleatoire>& alea_presentation() const { return _alea_presentation; }
  // Demandes nommées, pour qui monte une situation (le robot d'essai, l'écran qui ouvre la bataille) :
  // règles de victoire suivies ou non, tir permis par camp, échelle de l'interface.
  void activer_regles(bool oui) { _regles_actives = oui; }
  void autoriser_tir(std::array<bool, 2> camps) { _tir_autorise = camps; }
  void regler_echelle_ui(double e) { _echelle_ui = e; }
  // La faction du joueur, la grâce reculée, la bataille figée ou tenue pour une expédition, la cadence :
  // pour qui monte une situation, des mises en scène (Scene::faction, grace, figer, expedition, vitesse),
  // notées au journal comme le reste.
  // Une unité sortie de la liste sans autre suite (le drone à fibre perdu, déjà retiré) ; les liens
  // morts partent avec.
  void oublier_unite(const Unite* u);
  // Les essais montent leurs situations à la main (horloge, sélection, liste des unités) par cette
  // porte, que le jeu n'emploie pas.
  friend struct AccesEssai;

  // Resème les deux générateurs depuis `g`, qui devient la graine de la bataille.
  void semer(std::uint64_t g);
  // Empreinte de l'état de la bataille sur 64 bits : chaque unité (type, camp, position, cap, points
  // de vie, munitions, carburant, stock, sort), chaque camp de la logistique (ressources, état) et la
  // fin. Les réels comptent par leurs bits : deux empreintes égales disent deux états identiques.
  std::uint64_t empreinte() const;
  // L'empreinte de chaque composant de l'état, dans l'ordre de `noms_composants` : les suites du hasard,
  // les unités, la logistique, les civils, les sections, l'artillerie (missions, recharges, obus en vol),
  // les ouvrages, la guerre électronique, l'adversaire. Relevées aux pas de l'empreinte d'ensemble : un
  // rejeu qui s'en écarte dit le premier composant qui diffère.
  std::vector<std::uint64_t> empreintes_composants() const;
  static const std::vector<std::string>& noms_composants();
  const std::vector<std::vector<std::uint64_t>>& empreintes_par_composant() const { return _empreintes_composants; }
  // L'empreinte d'ensemble suivie de celle de chaque composant, maintenant.
  std::vector<std::uint64_t> empreinte_complete() const;
  // Celle du début du dernier pas, tenue quand la bataille laisse de quoi la rejouer ou est rejouée.
  const std::vector<std::uint64_t>& empreinte_finale() const { return _empreinte_finale; }

  // Points de vie de combat de chaque camp (unités de combat vivantes).
  std::array<double, 2> pv_camps() const;
  // De quoi rejouer la bataille depuis sa graine : sa configuration, son journal des ordres, ses
  // empreintes et ses pas, en un texte JSON ; relu, la raison d'un refus ("" sans).
  moteur::Json rejeu() const;
  // La version de ce texte : le rejoueur refuse une autre.
  static constexpr int VERSION_REJEU = 2;
  // Écrit à la fermeture dans `config().dossier_rejeu` (« bataille_N.json », N dans l'ordre des
  // batailles du programme), s'il est donné.
  void _laisser_rejeu() const;
  // Un ordre joué tout de suite entre deux pas (la sélection qui met un drone en attente) et noté au
  // journal pour le pas suivant ; pendant un pas, joué sans être noté.
  void _jouer_sur_le_champ(const Ordre& o);
  // Le corps d'une mise en scène, entre deux pas ou au début du sien.
  ReponseScene _scene(const Ordre& o);

  // --- La porte des ordres ---
  // Un ordre reçu s'exécute au début du pas suivant (ou au pas qu'il demande), dans l'ordre d'arrivée.
  void soumettre(Ordre o);
  // Un journal lu (celui d'une bataille jouée) soumis entier, chaque ordre à son pas : la bataille rejouée.
  void soumettre_journal(const std::vector<EntreeJournal>& journal);
  // Exécute un ordre tout de suite : la porte elle-même, et l'adversaire qui pense pendant un pas.
  void executer(const Ordre& o);
  // Une mise en scène (Ordre::Genre::mise_en_scene ; qui monte une situation : le robot d'essai) :
  // jouée sur-le-champ entre deux pas, pour que la suite de la mise en place la voie, et notée au
  // journal pour le pas suivant ; pendant un pas, elle attend le suivant. Rend sa réponse.
  ReponseScene mettre_en_scene(Ordre o);
  // Ordres reçus qui attendent leur pas.
  const std::vector<Ordre>& ordres_en_attente() const { return _ordres; }
  // Les ordres reçus par la porte, dans l'ordre où ils se sont exécutés, avec leur pas : avec la graine,
  // de quoi rejouer la bataille (l'adversaire, qui pense dans son pas, n'y est pas : il repense pareil).
  const std::vector<EntreeJournal>& journal_ordres() const { return _journal_ordres; }
  // L'unité de ce numéro, tant qu'elle existe ; nulle sinon.
  Unite* unite(RefUnite r);
  const Unite* unite(RefUnite r) const;
  // Une unité posée dans la bataille sans passer par sa fabrique (un essai) : numérotée à partir de
  // NUMERO_A_PART, sans toucher au compteur de la fabrique ni aux noms qu'il donne.
  static constexpr int NUMERO_A_PART = 1 << 24;
  void numeroter_a_part(Unite& u);

  // --- Ordres du joueur (boutons de l'interface, clavier, gestes) : soumis avec la sélection ---
  void ordre_trajet(const std::vector<glm::vec3>& monde);
  void ordre_aller(glm::vec3 p);
  void ordre_tenir(glm::vec3 c, double r);
  void ordre_attaquer(Unite* cible);
  void ordre_retrancher();
  bool ordre_depanner(Unite* e);
  bool ordre_reparer(Unite* x);
  void _preambule_ordre(const std::vector<Unite*>& sel, bool lever_patrouille);
  void _avant_mouvement(const std::vector<Unite*>& sel);
  bool genie_present() const;
  std::shared_ptr<const Section> section_choisie() const;
  void demander_mission(const std::string& nom);
  void mission_sur(std::optional<glm::vec3> point, Unite* ennemi);
  void consigne_tenir();
  void consigne_patrouiller();
  void consigne_escorter();
  void consigne_repli();
  void _patrouille_entre(const std::vector<Unite*>& sel, glm::vec3 a, glm::vec3 b);
  void expedier();
  void basculer_pause();
  void changer_vitesse();
  void rejouer();
  // Unités du joueur sur la carte (vivantes, ni logistiques ni abandonnées), dans ou hors du
  // périmètre de sa base ; unités abandonnées encore en vie.
  std::vector<const Unite*> unites_joueur_carte() const;
  std::vector<Unite*> unites_dans_base();
  std::vector<const Unite*> unites_dans_base() const;
  std::vector<Unite*> unites_hors_base();
  std::vector<const Unite*> unites_hors_base() const;
  std::vector<const Unite*> abandonnees_en_vie() const;
  // Trait d'ordre sur le sol, effacé en temps réel (aussi pendant la pause).
  void trait_monde(const std::vector<glm::vec3>& pts, const moteur::Couleur& couleur, bool ferme);

  // --- Boucle, règles de victoire et fin de la bataille ---
  // Fin de la bataille, une seule fois : `camp` gagne pour la raison donnée.
  void terminer(int camp, const std::string& raison);
  void _regles();
  // Résultat d'une bataille de campagne : parts de pertes des deux camps, puis l'envoi.
  void envoyer_bataille(bool victoire);
  std::array<double, 2> parts_pertes() const;
  // La réponse du serveur de la campagne ; perdue quand la bataille n'existe plus.
  static void _reponse_bataille(const moteur::Lien<Principal>& bataille, const moteur::Json& reponse,
                                const std::array<double, 2>& parts);
  // Quitte l'écran de bataille vers la base arrière (ou la carte de la campagne).
  void retour_base();
  // Secondes d'absence écoulées pendant la grâce, -1 sans grâce.
  double grace_ecoulee() const;

  // --- Expédition : sorts des unités, clôture, absence et visite de la base ---
  // Sort d'une unité venue de la base à la clôture finale.
  std::string _sort_unite(const Unite& u, const std::string& resultat) const;
  // Clôture de l'expédition dans la base arrière, avec les sorts de chaque unité.
  void _cloturer_expedition(const std::string& resultat, const std::string& raison);
  // Les sorts d'un retrait fait maintenant, rangés dans « sur_carte » de l'expédition.
  void releve_expedition();
  SortsCarte sorts_retrait() const;
  void _noter_position(SortUnite& e, const Unite& u) const;
  // L'absence commence ou finit à cette heure murale (sans : celle des règles, `_heure_regle`).
  void commencer_grace(const std::string& cause, std::optional<double> heure = std::nullopt);
  void fin_grace(std::optional<double> heure = std::nullopt);
  // La fenêtre quittée ou retrouvée : l'absence part par la porte avec l'heure de l'horloge murale,
  // jouée sur-le-champ et notée au journal (une bataille rejouée la reprend à la même heure).
  void _noter_absence(bool debut, const std::string& cause);
  // Retrait immédiat (départ, absence trop longue) ; une défaite quand notre base est détruite.
  void retrait_immediat(const std::string& raison);
  // « Quitter (retrait) » : le retrait, la sauvegarde, puis la sortie du programme si `fermer`.
  void quitter(bool fermer = true);
  // Visite de la base arrière : la bataille suspendue, cachée, et reprise telle quelle.
  void visiter_base();
  void reprendre_combat();
  // Un véhicule de la réserve poussé vers la bataille pendant une visite ; "" ou le refus. Ce que la
  // bataille en prend (le véhicule attend le prochain convoi) passe par la porte, joué sur-le-champ.
  std::string renfort_depuis_base(int id);
  void _renfort_pousse(const Ordre& o);

  // --- Retrait, abandon et rapatriement ---
  int abandonner(const std::vector<Unite*>& liste);
  void se_retirer();
  void rapatrier(const std::vector<Unite*>& liste = {});
  void _route_retour(Unite& u, const std::vector<glm::vec3>& msr);
  void _suivre_rapatriement();
  void _suivre_abandonnees();
  void recuperer(Unite& u);
  void rentrer_en_abandonnant();

  // Étapes du démarrage (publiques pour les essais).
  void _rendu_force(moteur::Affichage& fenetre);
  void _monde();
  void _vues();

  // --- Déploiement et fabrique d'unités ---
  // La seule fabrique des unités de la bataille ; nul pour une clé de type inconnue.
  Unite* _nouvelle(const std::string& type, int camp, glm::vec3 pos, double cap);
  void _appliquer_faction(Unite& u);
  void lier_campagne(Unite& u, const FicheUnite& rec);
  void _placer_unites();
  void _placer_lot4(double ax, double az);
  void _placer_guetteur();
  glm::vec2 _poste(const std::string& t, int k) const;
  void _placer_liste(const std::vector<std::string>& liste, double ax, double az);
  void _placer_expedition(double ax, double az);
  Unite* _placer_abandonnee(const FicheUnite& rec);

  // --- Camps ---
  static std::string nom_camp(int camp);
  static std::string nom_court(int camp);
  static moteur::Couleur couleur_camp(int camp);
  double mult_degats(int camp) const;
  glm::vec3 derniere_position_connue(const Unite& u, int camp) const;

  // --- Événements de la bataille ---
  void _sur_destruction(Unite* u);
  void retirer_unite(Unite* u);
  void signaler_logistique(Unite* u, const std::string& quoi);
  void signaler_drone(Unite* u, const std::string& quoi);
  void signaler_degats(Unite* u, double reel, const glm::vec3& origine);
  void signaler_vision(Unite* u, bool vu);
  // Une unité bloquée devant un but qu'aucun chemin n'atteint : elle s'est arrêtée.
  void signaler_inatteignable(Unite* u);
  // `brouilleur` : l'unité dont le brouillage a pris le drone (rien quand il se libère).
  void signaler_brouillage(Unite* g, bool brouille, const Unite* brouilleur = nullptr);
  // Annonces de brouillage retenues par l'intervalle minimal, dites quand il est passé.
  void suivre_brouillages();
  // Au plus une annonce de brouillage par drone dans cet intervalle (temps de la bataille) : au bord
  // de la portée d'un brouilleur, le drone entre et sort sans cesse et le fil des messages battrait.
  static constexpr double INTERVALLE_BROUILLAGE = 10.0;
  void signaler_abandon(int n = 1);

  // --- Sélection ---
  void selectionner(const std::vector<Unite*>& liste);
  std::vector<const Unite*> drones_joueur() const;
  Unite* drone_suivant();

  // Les unités de la bataille encore là, dans l'ordre de la liste.
  UnitesDe liste_unites();
  UnitesLues liste_unites() const;
  // Voisines de chaque unité au sol pour l'espacement, refaite à chaque image ; chaque unité y note
  // ses déplacements.
  GrilleEspacement& espacement() { return _espacement; }
  // Taille de rendu forcée demandée par « --rendu LxH » (vide sans).
  const std::optional<glm::ivec2>& rendu_force() const { return _taille_forcee; }

 protected:
  void pret() override;
  void tic(double pas) override;
  void traiter(double delta) override;
  void notification(moteur::Notification n) override;

 private:
  // Taille de rendu forcée demandée par « --rendu LxH » (vide sans).
  std::optional<glm::ivec2> _taille_forcee;

  // Voisines de chaque unité au sol pour l'espacement, refaite à chaque image.
  GrilleEspacement _espacement;
  // Horloge monotone au démarrage de la bataille : les horloges des unités en partent, pour qu'une
  // bataille en temps virtuel se répète à l'identique.
  std::int64_t debut_us = 0;
  // Numéro de la prochaine unité : il ne revient jamais en arrière, même quand une unité est retirée.
  int _numero_unite = 0;
  // Fixée au démarrage, la même jusqu'à la fin de la bataille.
  ConfigBataille _config;

  // --- État de la bataille ---
  int _joueur = ARVEL;
  std::vector<moteur::Lien<Unite>> _unites;
  double _temps = 0.0;
  // Pas de la bataille faits (le pas en cours compris) ; l'empreinte de l'état tous les `pas_empreinte`
  // pas (chaque seconde de jeu par défaut), gardée dans `empreintes`.
  std::uint64_t _tics = 0;
  std::uint64_t _pas_empreinte = 30;
  std::vector<std::uint64_t> _empreintes;
  std::vector<std::vector<std::uint64_t>> _empreintes_composants;
  // Ce que la bataille a lu de la base arrière à son ouverture (ses données entières), gardé pour son
  // rejeu seulement (dossier de rejeu donné) ; nul sans base.
  moteur::Json _base_ouverture;
  // L'empreinte d'ensemble puis celle de chaque composant au début du dernier pas (tenue seulement
  // quand la bataille laisse de quoi la rejouer, ou est rejouée).
  std::vector<std::uint64_t> _empreinte_finale;
  bool _fini = false;
  int _vainqueur = -1;
  double _vitesse_jeu = 2.0;
  double _echelle_ui = 1.0;
  bool _regles_actives = true;
  std::array<bool, 2> _tir_autorise{true, true};
  bool _expedition = false;
  bool _bataille_campagne = false;
  std::array<double, 2> _pv_depart{0.0, 0.0};
  bool _rapatriement = false;
  std::vector<moteur::Lien<Unite>> _evacues;
  bool _evacuation_finie = false;
  std::vector<moteur::Lien<Unite>> _rentrees;
  std::vector<moteur::Lien<Unite>> _tombees;
  std::string _resultat_expedition;
  moteur::Json _bilan_expedition = moteur::Json::object();
  double _grace_debut = -1.0;
  double _heure_murale = 0.0;
  double _heure_soumise = 0.0;
  int _releve_heure = 0;
  std::string _grace_cause;
  bool _grace_auto = true;
  double _t_regles = 0.0;
  double _t_releve = 0.0;
  bool _premier_contact = false;
  // Par drone (identifiant) : l'état dit en dernier au joueur, quand, et l'état à dire plus tard.
  struct AnnonceBrouillage {
    bool dit = false;
    double t = -1.0e9;
    bool en_attente = false;
    bool etat = false;
    std::string par;
  };
  std::map<std::uint64_t, AnnonceBrouillage> _annonces_brouillage;
  void _annoncer_brouillage(Unite& g, AnnonceBrouillage& a, bool brouille, const std::string& par);
  std::vector<moteur::Lien<moteur::Noeud>> _mis_de_cote;
  // Unités ramenées d'une expédition précédente, à redéclarer abandonnées à la fin du démarrage.
  std::vector<moteur::Lien<Unite>> _a_reabandonner;
  // Environnements du monde détachés pendant une visite de la base, avec leur parent.
  std::vector<std::pair<moteur::Lien<moteur::Noeud>, std::unique_ptr<moteur::Noeud>>> _env_de_cote;

  // --- Hasard de la bataille ---
  // La graine de la bataille, donnée par qui l'ouvre (l'écran la tire du générateur commun, semé par le
  // système ou par l'essai qui veut une bataille répétable) : tout le hasard de la bataille en découle,
  // et la simulation ne lit jamais le générateur commun.
  // Le hasard de la simulation : tirs, dégâts, choix de l'adversaire, placements, tout ce qui change
  // la bataille.
  moteur::Aleatoire _alea;
  // Celui de la présentation (effets, débris, tourelle soufflée) : un tirage de plus ici ne change
  // rien à la bataille. Partagé avec les effets, qui existent aussi sans bataille.
  std::shared_ptr<moteur::Aleatoire> _alea_presentation;

  // Les composants, dans l'ordre de la liste publique.
  moteur::Lien<Terrain> _terrain;
  moteur::Lien<CameraCommandement> _cam;
  moteur::Lien<moteur::LumiereSoleil> _soleil;
  moteur::Lien<Effets> _effets;
  moteur::Lien<Vision> _vision;
  moteur::Lien<ChampVue> _champ_vue;
  moteur::Lien<Consignes> _consignes;
  moteur::Lien<Sections> _sections;
  moteur::Lien<IAKostrava> _ia;
  moteur::Lien<Gestes> _gestes;
  moteur::Lien<Interface> _interface;
  moteur::Lien<Visee> _visee;
  PorteAttentes* _porte_attentes = nullptr;
  moteur::Lien<PorteSelection> _porte_selection;
  moteur::Lien<Logistique> _logistique;
  moteur::Lien<Civils> _civils;
  moteur::Lien<Fortifications> _fortifs;
  moteur::Lien<Genie> _genie;
  moteur::Lien<Capacites> _capacites;
  moteur::Lien<Speciales> _speciales;
  moteur::Lien<Artillerie> _artillerie;
  moteur::Lien<ContreBatterie> _contre_batterie;
  moteur::Lien<AppuiHorsCarte> _appui;
  moteur::Lien<GuerreElectronique> _ge;
  moteur::Lien<Robots> _robots;
  moteur::Lien<Aiguille> _aiguille;
  moteur::Lien<RobotBataille> _robot;
  moteur::Lien<Campagne> _campagne;
  LienRegistre _registre;
  std::vector<Ordre> _ordres;
  std::vector<EntreeJournal> _journal_ordres;
  // Chaque unité faite par la fabrique, à l'indice de son numéro.
  std::vector<moteur::Lien<Unite>> _par_numero;
  std::vector<moteur::Lien<Unite>> _a_part;
  // Le lien de la liste qui tient l'unité de ce numéro (nul hors des listes).
  const moteur::Lien<Unite>* _lien_numero(RefUnite r) const;
  // La liste des unités choisies, tenue par la porte de la sélection (vide sans elle).
  const std::vector<moteur::Lien<Unite>>& _liens_selection() const;
  void _executer_ordres(std::uint64_t pas);
  void _refuser(const Ordre& o, const std::string& raison) const;
  Ordre _ordre_selection(Ordre::Genre g) const;
  void _executer_trajet(const std::vector<Unite*>& sel, const std::vector<glm::vec3>& monde);
  void _executer_aller(const std::vector<Unite*>& sel, glm::vec3 p);
  void _executer_attaque(const std::vector<Unite*>& sel, Unite* cible);
  void _executer_retrancher(const std::vector<Unite*>& sel);
  void _executer_consigne_tenir(const std::vector<Unite*>& sel);
  void _executer_consigne_escorter(const std::vector<Unite*>& sel);
  void _executer_consigne_repli(const std::vector<Unite*>& sel);
  template <class T>
  T* _composant(moteur::Lien<T>& lien);
  void _accrocher_robot();
  // Un message du fil de la bataille.
  // Ôte une unité perdue de la sélection et note sa perte.
  void _perdre(Unite& u);
  // Groupes de repli sans plus aucun membre vivant : oubliés.
  void _oublier_replis();
};

}  // namespace jeu
