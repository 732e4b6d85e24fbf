// Images des capacités de faction, rendues hors écran : la mine zarakh posée et son repère, l'appui de
// précision arvel à l'impact, la prime vargen dans la boîte, le brouillage total shenlan autour de la
// Sirène. Chaque image reste dans captures/ pour être regardée ; la boîte de faction tient dans l'écran
// et l'image change là où la capacité agit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "tests/commun/bataille_affichage.h"

using jeu::Unite;

namespace {

// Returns the share of pixels, from 0 to 1, that differ visibly between two captures. Red, green
// and blue are compared and alpha is ignored. The tests pass it images taken from the same camera
// position, since a moved view would count as change everywhere.
double part_changee(const moteur::Image& a, const moteur::Image& b) {
  // Images of different sizes count as unchanged. The callers expect a share above a threshold, so
  // a size mismatch fails the test instead of passing it.
  if (a.largeur() != b.largeur() || a.hauteur() != b.hauteur()) return 0.0;
  int k = 0;
  const int n = a.largeur() * a.hauteur();
  for (int y = 0; y < a.hauteur(); ++y)
    for (int x = 0; x < a.largeur(); ++x) {
      const std::uint8_t* p = a.pixel(x, y);
      const std::uint8_t* q = b.pixel(x, y);
      // The comparison adds 0 or 1 per pixel. The sum over three channels must exceed 40:
      // differences of 20, 10 and 10 make 40 and are ignored, 20, 11 and 10 make 41 and count.
      k += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
    }
  return n ? double(k) / n : 0.0;
}

// Holds one battle opened on screen for a single faction. The window is declared before the tree,
// so it is destroyed after it. The accessors below dereference what ouvrir found, so they may be
// used only once ouvrir has returned true.
struct Vue {
  moteur::Fenetre fenetre;
  moteur::Arbre arbre;
  jeu::Principal* p = nullptr;
  // Read when the object is built, before ouvrir overwrites the static, so the destructor can put
  // the earlier faction back.
  std::string faction_avant = jeu::Factions::joueur;
  bool ouvrir(const std::string& faction) {
    if (!essais::ouvrir_fenetre(fenetre)) return false;
    // Les services d'abord : la campagne écrit sa faction en démarrant, celle de l'essai vient après.
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    arbre.regler_affichage(&fenetre);
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    arbre.executer_images(1, 1.0 / 60.0);
    jeu::Factions::joueur = faction;
    arbre.changer_ecran("principal");
    arbre.executer_images(1, 1.0 / 60.0);
    p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
    if (!p) return false;
    // From here the battle is quietened: rules, firing, Kostrava's counter-battery and its AI are
    // switched off, so that differences between two captures owe as little as possible to the
    // fight itself.
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    if (p->contre_batterie()) p->contre_batterie()->kostrava_actif = false;
    if (p->ia()) p->ia()->regler_mode(moteur::ModeTraitement::desactive);
    if (p->interface()) p->interface()->_t_aide = 100.0;
    return true;
  }
  // Restores the arguments and the faction, which are global and would leak into the next test. It
  // also runs when a failed ASSERT leaves the test early. The tree lets go of the window here,
  // while both still exist.
  ~Vue() {
    arbre.regler_affichage(nullptr);
    moteur::Arguments::definir(std::vector<std::string>{});
    jeu::Factions::joueur = faction_avant;
  }
  jeu::Terrain& t() { return *p->terrain(); }
  jeu::Capacites& c() { return *p->capacites(); }
  jeu::BarreActions& barre() { return *p->interface()->barre_actions; }
  // The height is read after the move, because the free spot may lie at another x and z than the
  // point asked for.
  glm::vec3 libre(glm::vec3 q) {
    q = t().libre_proche(q, jeu::Terrain::ROUES);
    q.y = t().hauteur(q.x, q.z);
    return q;
  }
  // Current and wanted values are set together, leaving no gap for the camera to glide across
  // during the three frames or in later captures.
  void viser(const glm::vec3& centre, double distance, double lacet) {
    auto* cam = p->cam().get();
    cam->lacet = cam->lacet_voulu = lacet;
    cam->distance = cam->distance_voulue = distance;
    cam->centrer_sur(centre, true);
    arbre.executer_images(3, 1.0 / 60.0);
  }
  moteur::ImagePartagee capture(const std::string& nom) {
    return essais::capturer_png(arbre, fenetre, "captures/" + nom + ".png");
  }
  // Runs s × 60 frames, rounded: 0.5 s gives 30. Dividing the step by the time scale makes up for
  // a battle running faster or slower; at scale 2 each step is 1/120 s.
  void avancer(double s) { arbre.executer_images(static_cast<int>(std::lround(s * 60.0)), 1.0 / 60.0 / arbre.echelle_temps()); }
  // La boîte de faction est à l'écran, dans la fenêtre, avec le texte attendu au début.
  void boite_montree(const std::string& debut) {
    // A failed ASSERT here leaves only this helper, and the calling test carries on.
    ASSERT_NE(barre().boite.get(), nullptr);
    EXPECT_TRUE(barre().boite->visible());
    const moteur::Rect2D r = barre().boite->rect_global();
    EXPECT_GT(r.taille.x, 190.0f);
    EXPECT_GE(r.position.x, 0.0f);
    EXPECT_LE(r.fin().x, moteur::Controle::taille_vue_courante().x + 0.5f);
    EXPECT_LE(r.fin().y, moteur::Controle::taille_vue_courante().y + 0.5f);
    ASSERT_NE(barre().lbl_etat.get(), nullptr);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Otherwise the result is npos and the actual text is printed.
    EXPECT_EQ(barre().lbl_etat->texte().rfind(debut, 0), 0u) << barre().lbl_etat->texte();
  }
};

}  // namespace

TEST(CapacitesImages, MineZarakhPoseeEtSonRepere) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir("zarakh")) << v.fenetre.erreur();
  Unite* chacal = nullptr;
  for (Unite* u : v.p->liste_unites())
    if (u->camp == Unite::ARVEL && u->type == "chacal") chacal = u;
  ASSERT_NE(chacal, nullptr);
  const glm::vec3 q = v.libre({-300.0f, 0.0f, static_cast<float>(v.t().route_z(-300.0))});
  chacal->regler_position(q);
  chacal->lacet = -M_PI / 2.0;
  chacal->arreter();
  // The mine is laid through the selection, so the vehicle must be selected before
  // poser_mine_selection.
  v.p->selectionner({chacal});
  v.viser(q, 60.0, -M_PI / 2.0 + 0.4);
  auto avant = v.capture("capacites_zarakh_avant_mine");
  ASSERT_NE(avant, nullptr);
  ASSERT_TRUE(v.c().poser_mine_selection());
  v.avancer(0.2);
  auto apres = v.capture("capacites_zarakh_mine_posee");
  ASSERT_NE(apres, nullptr);
  EXPECT_GT(part_changee(*avant, *apres), 0.002);
  v.boite_montree("Caches : ");
  EXPECT_EQ(v.barre().btn_capacite->texte(), "Poser une mine (2)");
}

TEST(CapacitesImages, AppuiArvelALImpact) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir("arvel")) << v.fenetre.erreur();
  v.p->vision()->actif = false;
  Unite* cible = nullptr;
  for (Unite* u : v.p->liste_unites())
    if (u->camp == Unite::KOSTRAVA && u->type == "tarkan") cible = u;
  ASSERT_NE(cible, nullptr);
  const glm::vec3 q = v.libre({-200.0f, 0.0f, 60.0f});
  cible->regler_position(q);
  cible->arreter();
  cible->visible_pour[Unite::ARVEL] = true;
  v.viser(q, 120.0, -M_PI / 2.0 + 0.4);
  auto avant = v.capture("capacites_arvel_avant_appui");
  ASSERT_NE(avant, nullptr);
  const double pv = cible->pv;
  // Visibility is set again because frames have run since the first time, and the target must be
  // visible to ARVEL when the support is called.
  cible->visible_pour[Unite::ARVEL] = true;
  ASSERT_TRUE(v.c().appui_sur(cible));
  // Waits at most 360 frames, 6 s, and stops on the frame where the support is counted. A timeout
  // leaves the counter at 0 and fails the next check.
  for (int k = 0; k < 60 * 6 && v.c().appuis_faits == 0; ++k) v.arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_EQ(v.c().appuis_faits, 1);
  // Four more frames, about 0.07 s, let the impact show while the capture stays close to it.
  v.arbre.executer_images(4, 1.0 / 60.0);
  auto impact = v.capture("capacites_arvel_appui_impact");
  ASSERT_NE(impact, nullptr);
  EXPECT_LT(cible->pv, pv);
  EXPECT_GT(part_changee(*avant, *impact), 0.01);
  v.boite_montree("Capteurs +15 %");
  EXPECT_TRUE(v.barre().btn_capacite->desactive());
}

TEST(CapacitesImages, PrimeVargenDansLaBoite) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir("vargen")) << v.fenetre.erreur();
  ASSERT_FALSE(v.p->logistique()->gisements.empty());
  const jeu::Gisement& g = v.p->logistique()->gisements.front();
  v.viser(g.pos, 200.0, -M_PI / 2.0 + 0.4);
  auto avant = v.capture("capacites_vargen_avant_prime");
  ASSERT_NE(avant, nullptr);
  // The capture of the objective is reported directly, with no unit sent there, so only the bonus
  // and its display are tested.
  v.c().objectif_pris(g);
  v.arbre.executer_images(2, 1.0 / 60.0);
  auto apres = v.capture("capacites_vargen_prime");
  ASSERT_NE(apres, nullptr);
  v.boite_montree("Primes d'objectif : 1");
  EXPECT_EQ(v.barre().btn_capacite.get(), nullptr);
  // The threshold is the lowest of the four tests: 0.0005 is 500 pixels in a million, against
  // 2,000 for the mine.
  EXPECT_GT(part_changee(*avant, *apres), 0.0005);
}

TEST(CapacitesImages, BrouillageTotalShenlan) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir("shenlan")) << v.fenetre.erreur();
  ASSERT_FALSE(v.c().sirenes().empty());
  const glm::vec3 s = v.c().sirenes().front()->position();
  // The view is centred 150 m to the side of the Sirène and set far back, at 620, to take in a
  // wide area around it.
  v.viser(s + glm::vec3(150.0f, 0.0f, 0.0f), 620.0, -M_PI / 2.0 + 0.3);
  auto avant = v.capture("capacites_shenlan_avant_brouillage");
  ASSERT_NE(avant, nullptr);
  ASSERT_TRUE(v.c().activer_brouillage());
  v.avancer(0.5);
  auto apres = v.capture("capacites_shenlan_brouillage_total");
  ASSERT_NE(apres, nullptr);
  EXPECT_GT(part_changee(*avant, *apres), 0.002);
  v.boite_montree("Usines +30 %");
  // Only the start of the label is compared; whatever follows the colon is left free.
  EXPECT_EQ(v.barre().btn_capacite->texte().rfind("Brouillage : ", 0), 0u) << v.barre().btn_capacite->texte();
}
