// Ostrevalden : programme principal. Il ouvre l'écran de connexion ; un démarrage hors ligne demandé
// (« --hors-ligne », le robot, les vues) passe tout droit à la base arrière, qui renvoie elle-même
// « --partie-rapide », « --vue » et « --mesure » vers une première bataille rapide (« --grande-carte » : sur la
// grande carte).
#include <csignal>
#include <cstdint>
#include <memory>

#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/identite.h"
#include "scripts/commun/options.h"
#include "scripts/ecrans.h"
#include "scripts/robot/robot.h"
#include "programme/captures_fenetre.h"
#include "programme/pilotage_fenetre.h"

namespace {
volatile std::sig_atomic_t interruption = 0;
void sur_interruption(int) { interruption = 1; }

// Traduit Ctrl-C en demande de fermeture, comme la croix de la fenêtre.
class GardeInterruption : public moteur::Noeud {
 public:
  GardeInterruption() : Noeud("GardeInterruption") { regler_mode(moteur::ModeTraitement::toujours); }
  void traiter(double) override {
    if (interruption) {
      interruption = 0;
      arbre()->demander_fermeture();
    }
  }
};
}  // namespace

// Graine commune du robot sans affichage.
constexpr std::uint64_t GRAINE_ROBOT = 0x4B4552564FULL;
// Date de départ de son horloge virtuelle (le 1er janvier 2026 à 0 h UTC) : deux exécutions écrivent les
// mêmes dates dans leurs sauvegardes et leur rapport.
constexpr double UNIX_ROBOT = 1'767'225'600.0;

int main(int argc, char** argv) {
  moteur::Arguments::definir(argc, argv);
  // Une option mal tapée est dite, puis ignorée : le jeu démarre quand même.
  jeu::Options::verifier();
  // Une valeur fautive, elle, arrête tout avant le moindre fichier touché, affichage ou non.
  const auto fautives = jeu::Options::valeurs_fautives(moteur::Arguments::liste(), &jeu::RobotEssai::moitie_connue);
  for (const std::string& f : fautives) moteur::avertir("option refusée : " + f);
  if (!fautives.empty()) return 2;
  std::signal(SIGINT, sur_interruption);
  std::signal(SIGTERM, sur_interruption);
  moteur::Arbre arbre;
  arbre.racine().creer<GardeInterruption>();

  // Une fenêtre quand un affichage existe (X, Wayland, ou un pilote SDL demandé comme offscreen),
  // sinon le même arbre tourne sans fenêtre.
  // « --simulation » : la base seule, sans fenêtre ni bataille (Campagne la lance et quitte).
  const bool simulation = moteur::Arguments::a("--simulation");
  std::unique_ptr<moteur::Fenetre> fenetre;
  if (!simulation && moteur::Fenetre::affichage_disponible()) {
    moteur::OptionsFenetre o;
    o.titre = std::string(jeu::Identite::NOM);
    // « --rendu LxH » : taille d'image fixe, étirée à la fenêtre (bornée ; une valeur mal formée est
    // signalée puis ignorée).
    if (auto v = moteur::Arguments::valeur("--rendu")) o.rendu_force = moteur::taille_rendu_option(*v);
    if (o.rendu_force) o.taille = *o.rendu_force;
    // Sans image forcée, l'interface est en pixels de la fenêtre : la base arrière et la bataille sont
    // bâties pour 1280 × 720, la fenêtre ne descend pas en dessous. Avec une image forcée, tout est
    // dessiné à sa taille puis étiré : la fenêtre peut être plus petite.
    if (!o.rendu_force) o.taille_min = jeu::Identite::FENETRE_MIN;
    fenetre = std::make_unique<moteur::Fenetre>();
    if (fenetre->ouvrir(o)) {
      arbre.regler_affichage(fenetre.get());
      arbre.ajouter_extension<jeu::PorteCaptures>(std::make_unique<CapturesFenetre>(*fenetre));
      arbre.ajouter_extension<jeu::PortePilotage>(std::make_unique<PilotageFenetre>(*fenetre));
      const glm::ivec2 t = fenetre->taille_rendu();
      moteur::journal("fenêtre ouverte, image " + std::to_string(t.x) + "x" + std::to_string(t.y) + " (pilote " +
                      fenetre->pilote() + ")");
    } else {
      moteur::avertir("affichage indisponible (" + fenetre->erreur() + ") : exécution sans fenêtre");
      fenetre.reset();
    }
  }
  // Les vues et la mesure n'existent que pour leurs images : sans affichage, aucune ne serait écrite.
  if (!arbre.affichage() && !simulation) {
    for (const char* o : {"--vue", "--mesure"})
      if (moteur::Arguments::a(o)) {
        moteur::avertir(std::string(o) + " demande un affichage, et aucun n'est disponible : aucune image écrite");
        return 1;
      }
    moteur::journal("aucun affichage : exécution sans fenêtre (Ctrl-C pour quitter)");
  }
  // Le robot sans affichage joue en temps virtuel : chaque image avance d'un pas fixe sans attendre, un
  // scénario ne coûte que son calcul. Avec un affichage, « --horloge-fixe » fait de même en dessinant
  // chaque image : aucune règle, aucun geste ne dépend alors de la vitesse à laquelle la machine dessine
  // (les images par seconde, elles, ne se mesurent plus).
  // En ligne (« --serveur »), il joue en temps réel sans affichage : rien n'y borne les images, le temps
  // virtuel filerait loin devant le mur (et les relectures de chaque écran avec lui). Avec un affichage et
  // « --horloge-fixe », les horloges du jeu avancent d'un pas par image dessinée, parties de l'heure du
  // mur (les comptes d'essai en tirent leur nom) ; les réponses du serveur, elles, viennent au mur, et le
  // robot borne ses attentes au mur comme au temps du jeu.
  // Il repart aussi de la même graine commune (d'où sont tirées les graines des batailles) et de la même
  // date : une exécution sans affichage se rejoue à l'identique, fichiers compris.
  const bool en_ligne = moteur::Arguments::a("--serveur");
  const bool horloge_fixe = moteur::Arguments::a("--horloge-fixe");
  if (moteur::Arguments::a("--autotest") &&
      (en_ligne ? arbre.affichage() && horloge_fixe : !arbre.affichage() || horloge_fixe)) {
    moteur::Horloges::activer_virtuel(1.0 / 60.0, en_ligne ? -1.0 : UNIX_ROBOT);
    moteur::Aleatoire::partage().regler_graine(GRAINE_ROBOT);
  }

  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  arbre.ajouter_extension(std::make_unique<jeu::FabriqueRobot>([] { return std::make_unique<jeu::RobotEssai>(); }));
  if (!simulation) arbre.changer_ecran("connexion");
  const int code = arbre.executer();
  arbre.regler_affichage(nullptr);
  return code;
}
