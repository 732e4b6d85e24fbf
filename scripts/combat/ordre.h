#pragma once
// Un ordre donné à la bataille, comme une valeur : qui le donne, à quelles unités, où, sur quoi.
// Les gestes, les boutons, l'adversaire, le robot d'essai et les essais le soumettent par la même porte
// (Principal::soumettre) ; il s'exécute au début du pas suivant (ou du pas demandé), dans l'ordre
// d'arrivée, avec le même préambule quelle que soit son origine.
// Un ordre ne tient aucun pointeur : les unités y sont désignées par leur numéro dans la bataille, les
// civils par leur rang dans la liste des civils. Il s'écrit donc tel quel dans le journal des ordres de
// la bataille, qui la rejoue depuis sa graine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/donnees/json.h"

namespace jeu {

class Unite;

// Une unité désignée par son numéro dans la bataille (le compteur de la fabrique, jamais redonné) ;
// -1 : aucune. Un pointeur ou un lien d'unité s'y lit comme son numéro.
struct RefUnite {
  int numero = -1;
  RefUnite() = default;
  RefUnite(const Unite* u);                  // NOLINT(google-explicit-constructor)
  RefUnite(const moteur::Lien<Unite>& l);    // NOLINT(google-explicit-constructor)
  RefUnite(const moteur::Lien<const Unite>& l);  // NOLINT(google-explicit-constructor)
  explicit RefUnite(int n) : numero(n) {}
  explicit operator bool() const { return numero >= 0; }
  bool operator==(const RefUnite&) const = default;
};

// Les actions de la barre d'actions qui passent par la porte des ordres.
enum class ActionBarre { designer, orbiter, rodeuse, tir, observer, choc, deguiser, courir, contre_batterie, deplacer };
// Les capacités de faction qui passent par la porte.
enum class CapaciteFaction { mine, appui, brouillage };
// Ce qu'une mise en scène change : qui monte une situation (le robot d'essai) le fait par la porte, pour
// que la bataille se rejoue depuis sa graine et son journal. Les unités y sont de tout camp.
enum class Scene {
  placer,         // unites : posées en points[0] (au sol ; un aéronef garde sa hauteur), arrêtées, sans
                  // ordre ; rayon > 0 : au hasard de la simulation à ± rayon de lui, sur le point libre
                  // le plus proche pour leur genre
  poser,          // comme placer, face au cap rayon, sans mémoire de vue ni de tir
  sante,          // unites : leurs points de vie à rayon (oui : leur maximum aussi)
  munitions,      // unites : leurs munitions à rayon
  recharge,       // unites : la recharge de leur pièce à rayon secondes
  route,          // unites : leur route, points
  capteur,        // unites : leur capteur allumé (oui) ou éteint
  retirer,        // unites : ôtées de la bataille
  nouvelle,       // nom : le type ; camp ; points[0] ; rayon : le cap
  adversaire,     // oui : l'adversaire pense ; sinon il ne fait plus rien
  consignes,      // camp : les consignes automatiques de ce camp, oui
  tir,            // camp : ce camp peut tirer, oui
  regles,         // oui : les règles de victoire jouent
  contre_batterie,// oui : l'adversaire riposte à nos salves et bouge de lui-même après les siennes
  impact,         // points[0] : un coup de la pièce nom du camp camp, tombé là, sans auteur
  mission_tir,    // unites[0] : la pièce part en mission sur points[0] (la réponse : son refus)
  retranchement,  // unites[0] : occupe une position neuve à sa place, ou règle celle qu'il tient, au
                  // palier rayon ; rayon < 0 : la quitte
  arreter,        // unites : arrêtées (oui : et sans ordre)
  sans_consigne,  // unites : leurs consignes effacées
  convoi,         // camp : un convoi part, vers le front (oui, même si un autre y roule) ou vers l'arrière
                  // (la réponse : son refus)
  coup,           // unites : un coup de nom, de rayon dégâts, venu de points[0], du tireur cible (sans :
                  // aucun) ; oui faux : le coup ne compte pas pour le tireur (son expérience reste)
  arrivees,       // camp : ses ressources arrivées à l'arrière, rayon
  stock,          // unites : leur stock, rayon
  sur_place,      // camp : ses ressources récoltées en attente à la base, rayon
  revele,         // unites : montrées au camp camp jusqu'au temps de bataille rayon
  vision,         // ce que chaque camp voit, calculé tout de suite
  salve_voisine,  // la prochaine salve de l'adversaire depuis le secteur voisin, dans rayon secondes
  fibre,          // unites : l'origine du câble de ces robots en points[0]
  frequence,      // unites : leur fréquence radio, rayon
  brouilleur,     // unites : leur mode de brouillage nom, la fréquence visée rayon
  evacuation,     // unites : le ramassage automatique des blessés, oui ; rayon >= 0 : les blessés à bord ;
                  // nom non vide : leur état
  garde,          // unites : ces robots tiennent (oui : poste là où ils sont, ordre « tenir ») ou non
                  // (ordre « aucun »)
  sans_cible,     // unites : la cible ordonnée oubliée (unité ou civil)
  batterie,       // unites : la batterie de ces robots, rayon secondes
  mission_section,// unites[0] : sa section prend la mission nom ("" : aucune)
  posture_riposte,// unites : ces pièces ripostent seules aux départs localisés (oui) ou non
  localisations,  // camp : ses localisations de pièces ennemies effacées (avec leurs marques), et ses
                  // départs repérés
  designation,    // camp : la zone points[0] désignée à son artillerie
  immobile,       // unites : immobiles depuis rayon secondes
  orbite,         // unites : les drones tournent autour de points[0]
  sous_feu,       // unites : sous le feu jusqu'au temps de bataille rayon
  a_tire,         // unites : leur dernier tir il y a rayon secondes
  vision_active,  // oui : ce que chaque camp voit suit les pas ; sinon il reste tel quel
  civil,          // civil : ce civil figé (oui) ou rendu à sa vie ; nom non vide : son état ; points[0] : posé là ;
                  // rayon > 0 : montré
  renseignement,  // les secteurs où les habitants renseignent un camp effacés
  deguise,        // unites : déguisées (oui) ou non
  rodeuses,       // unites : leurs munitions rôdeuses à rayon
  marques,        // unites : les marques que chaque camp a posées sur elles effacées
  autonomie,      // unites : ces munitions rôdeuses en vol depuis rayon secondes
  feu_libre,      // unites : leur tir libre (consigne) jusqu'au temps de bataille rayon
  tir_retenu,     // unites : leur tir retenu pendant rayon secondes
  experience,     // unites : leur expérience gagnée à rayon, leur niveau au nom (vide : inchangé)
  reflexion,      // le groupe de l'adversaire de rang rayon remis à ses consignes, sans cible, et qui repense
  annuler_tir,    // unites : leur mission de tir annulée
  expedition,     // oui : la bataille tenue pour une expédition (le robot qui essaie les prix) ou non
  base_ressource, // la ressource nom de la base arrière, telle que la bataille la lit, à rayon
  faction,        // nom : la faction du joueur (le robot qui essaie les facteurs de chaque faction)
  vitesse,        // la cadence du jeu à rayon
  figer,          // la bataille tenue pour finie, sans vainqueur ni fin annoncée
  grace,          // le début de l'absence reculé de rayon secondes
  renforcee,      // unites[0] : occupe une position neuve à sa place, face au cap rayon, au dernier palier
  epave,          // unites : ôtées des groupes de l'adversaire et de leur section, puis détruites (oui : en
                  // morceaux)
  mine,           // points : une mine du joueur à chaque point (au sol) ; unites[0] : son poseur (sans : aucun)
  fin_mission,    // unites : leurs sections quittent leur mission (comme au bouton qui l'annule)
  cap,            // unites : tournées au cap rayon, là où elles sont
  epave_base,     // unites : ces épaves arrivées à la base de leur camp
  abandon,        // unites : abandonnées ; rayon > 0 : jusqu'à l'heure murale rayon
  absence,        // oui : l'absence du joueur commence (nom : sa cause) ; sinon elle finit
  lacher,         // unites : ces dépanneurs lâchent ce qu'ils remorquent ou vont chercher
  // Le retranchement, le terrain et les sections :
  creuser,        // unites : se retranchent sur place comme à l'ordre « se retrancher », de tout camp
  allure,         // unites : leur vitesse du moment à rayon (négative : en marche arrière)
  souvenirs,      // les dernières positions vues des unités oubliées, sauf celles des unites
  // Le génie :
  chantier,       // unites[0] : commande l'ouvrage nom en points[0], sans annonce (la réponse : son refus)
  epaulement,     // unites : hors de leur épaulement (oui faux), ou dans celui de rang rayon du génie
  fournitures,    // camp : ses fournitures à rayon
  // L'expédition (le drone d'attaque, les gisements) :
  frappe_drone,   // unites[0] : ce drone prend la cible pour frapper, s'il le peut (la réponse : son refus)
  drone_pret,     // unites : ces drones sans ordre ni cible, prêts à frapper
  recolte,        // camp : son détail récolté sur place effacé, puis un tour de récolte de rayon secondes
  recolte_remise, // nom : les récoltes remises telles quelles (JSON : « stocks » des gisements, et pour chaque
                  // camp de « camps » sur_place, detail, totale), puis un tour de récolte de 0 s
  // La première expédition, les règles de la base déployable, le drone à fibre (ses essais, ses courses
  // filmées, sa mesure) :
  aiguilles,          // unites : ces équipes de pilotes portent rayon Aiguilles
  aiguille_position,  // le drone de l'Aiguille posé en points[0], hauteur comprise
  aiguille_cap,       // la vue du drone tournée au cap rayon
  aiguille_tangage,   // la vue du drone inclinée au tangage rayon
  aiguille_aide,      // l'aide au pilotage du drone au niveau rayon
  aiguille_bobine,    // la bobine du vol longue de rayon mètres
  aiguille_commande,  // la commande de la vue du drone (commande), jouée sur-le-champ
  aiguille_perdue,    // la vue du drone fermée et le drone perdu
  fil_trouve,         // le fil au sol de rang rayon tenu pour trouvé (oui) ou non
  departs,            // camp : ses départs de tir repérés effacés
  cadence_base,       // la base arrière avance à rayon fois le temps pendant la bataille
  matiere_sur_place,  // camp : sa matière nom récoltée en attente à la base à rayon (nom vide : aucune)
  rations,            // camp : ses rations sur la carte à rayon
  fin,                // camp : ce camp gagne pour la raison nom (la bataille de campagne que le robot clôt)
  drone_recharge,     // unites : ces drones sans charge, rentrés se recharger pendant rayon secondes
  affame,             // camp : ses hommes sur la carte affamés (oui) ou nourris
  aiguille_tactile,   // la vue du drone disposée pour le doigt, manettes virtuelles comprises (oui), ou non
  base_hommes,        // les hommes de la base arrière, tels que la bataille les lit (les renforts), à rayon
};

// Ce que la vue du drone à fibre demande par la porte, joué au pas suivant dans l'ordre d'arrivée.
enum class CommandeAiguille { sortir, poser, aide, plonger, verrouiller, plonger_ou_verrouiller, reprendre };
// Les axes de pilotage du drone à fibre relevés pour un pas, de −1 à 1 (la molette comprise dans
// l'altitude), et le mouvement de souris amassé depuis le relevé précédent, en pixels.
struct AxesAiguille {
  double avant = 0.0, cote = 0.0, altitude = 0.0, rotation = 0.0;
  glm::vec2 souris{0.0f};
  bool operator==(const AxesAiguille&) const = default;
};

// Les choix du lancement de l'Aiguille, faits dans son panneau : la charge, la bobine, la caméra.
struct ChoixAiguille {
  std::string charge = "creuse";
  std::string bobine = "courte";
  std::string camera = "jour";
  bool operator==(const ChoixAiguille&) const = default;
};

struct Ordre {
  enum class Genre {
    trajet,               // points : la trace au sol
    aller,                // points[0]
    tenir,                // points[0], rayon
    attaquer,             // cible
    retrancher,
    depanner,             // cible : l'épave ; unites : le dépanneur retenu
    reparer,              // cible : l'unité immobilisée ; unites : le dépanneur retenu
    patrouiller,          // points[0] et points[1]
    mission,              // nom : escorter, replier (sans point)
    mission_sur,          // nom ; points[0] ou cible
    consigne_tenir,
    consigne_escorter,
    consigne_repli,
    expedier,             // le camion de ressources vers l'arrière
    survol,               // oui : le pointeur survole le drone (il ralentit pour qu'on le prenne)
    se_retirer,           // démonter la base : dedans rentrent par la MSR, dehors abandonnées
    rentrer,              // finir l'expédition en laissant les abandonnées sur la carte
    retrait,              // nom : la raison du retrait immédiat
    quitter,              // oui : fermer le programme après le retrait et la sauvegarde
    renforts,             // un convoi vers le front part tout de suite (retour d'une visite de la base)
    ameliorer_base,       // le périmètre de la base déployable du camp, un niveau de plus
    ouvrage,              // nom : la clé de l'ouvrage ; points[0] ; unites : l'unité du génie retenue
    frequence,            // unites : les engins radio passent sur la fréquence suivante
    mode_brouillage,      // unites : les brouilleurs passent au mode suivant
    tir_artillerie,       // points[0] : la zone touchée en mode de tir ; unites : les pièces choisies
    appui_voisin,         // points[0] : la zone touchée pour les obusiers du secteur voisin
    capacite,             // capacite : mine (unites), appui (cible), brouillage : capacité de faction
    barre,                // action : l'action de la barre (nom : son nom lisible) ; points[0], cible ou civil selon elle
    dogue_tenir,          // unites : les Dogues basculent leur posture de garde
    evacuer,              // unites : les Saint-Bernard vont chercher les blessés
    suivre_section,       // unites : les Veilleurs rejoignent la section la plus proche
    champ_mines,          // unites[0] : le Semeur ; points[0] : la zone touchée
    decoller_aiguille,    // unites[0] : l'équipe de pilotes ; choix : ceux du panneau de l'Aiguille
    axes_aiguille,        // axes : le relevé du pilotage de l'Aiguille pour ce pas ; unites : l'équipe qui pilote
    commande_aiguille,    // commande : ce que demande la vue de l'Aiguille ; ecran : le point touché pour
                          // verrouiller (rien : le centre) ; unites : l'équipe qui pilote
    mise_en_scene,        // scene : ce qui change (Scene), et ses champs
    attente,              // unites : les drones prennent leur cercle d'attente (oui) ou le quittent
    heure,                // rayon : l'heure murale (secondes Unix) que les règles lisent désormais
    // La fenêtre du joueur et la base arrière pendant une expédition :
    absence,              // oui : le joueur s'absente (nom : la cause), sinon il revient ; rayon : l'heure murale
    renfort_base,         // rayon : la fiche du véhicule poussé depuis la base pendant une visite ; nom : son type
  };
  Genre genre = Genre::aller;
  int camp = 0;
  std::vector<RefUnite> unites;
  std::vector<glm::vec3> points;
  double rayon = 0.0;
  RefUnite cible;
  // Un civil visé (tir explicite) : son rang dans la liste des civils, -1 sans.
  int civil = -1;
  ActionBarre action = ActionBarre::designer;
  CapaciteFaction capacite = CapaciteFaction::mine;
  Scene scene = Scene::placer;
  AxesAiguille axes;
  ChoixAiguille choix;
  CommandeAiguille commande = CommandeAiguille::sortir;
  std::optional<glm::vec2> ecran;
  // Mission, raison du retrait, clé de l'ouvrage ; pour la barre, le nom de l'action.
  std::string nom;
  bool oui = true;
  // Un automatisme du camp (le robot d'essai qui pousse ses unités) : le mouvement seul, sans le
  // préambule des ordres du joueur, comme ceux de l'adversaire.
  bool automatisme = false;
  // Pas où l'exécuter (les ordres d'un script tombent au même pas à toute cadence) ; 0 : le prochain.
  std::uint64_t pas = 0;

  // Le nom d'un genre, d'une action de la barre (« orbiter »…) et d'une capacité, tels que le journal
  // les écrit.
  static const char* nom_genre(Genre g);
  static const char* nom_action(ActionBarre a);
  static const char* nom_capacite(CapaciteFaction c);
  static const char* nom_scene(Scene s);
  static const char* nom_commande(CommandeAiguille c);
  // Un ordre de la barre : l'action et son nom lisible.
  static Ordre de_barre(ActionBarre a, int camp);
  // Une mise en scène pour ces unités.
  static Ordre de_scene(Scene s, std::vector<RefUnite> unites = {});

  // L'ordre écrit et relu (le journal) : tout champ, réels à l'identique ; relu, un texte mal formé
  // donne faux.
  moteur::Json en_json() const;
  static bool de_json(const moteur::Json& j, Ordre& o);
};

// Ce qu'une mise en scène répond sur-le-champ : son refus ("" sans), l'unité qu'elle a faite.
struct ReponseScene {
  std::string refus;
  RefUnite nouvelle;
};

// Une ligne du journal des ordres : le pas où l'ordre s'est exécuté, et l'ordre.
struct EntreeJournal {
  std::uint64_t pas = 0;
  Ordre ordre;
};

// Le journal écrit, une ligne JSON par ordre ; relu, "" ou la raison du refus (la ligne fautive), le
// journal rendu vide.
std::string journal_en_texte(const std::vector<EntreeJournal>& journal);
std::string lire_journal(std::string_view texte, std::vector<EntreeJournal>& journal);

}  // namespace jeu
