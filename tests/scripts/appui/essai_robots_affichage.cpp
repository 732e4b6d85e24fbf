// Images des robots terrestres (pilote hors écran) : les six types côte à côte sur le terrain, un champ
// de mines que le Semeur vient de poser, et le Saint-Bernard qui ramène ses blessés.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "tests/commun/bataille_affichage.h"

namespace {

struct Vue : essais::BatailleRapide {
  bool ouvrir() {
    if (!BatailleRapide::ouvrir()) return false;
    // Le champ vidé : seuls les robots de l'essai s'y montrent.
    for (jeu::Unite* u : p->liste_unites()) u->retirer();
    arbre.executer_images(2, 1.0 / 60.0);
    return true;
  }
  jeu::Unite* poser(const std::string& t, glm::vec3 q, double cap) {
    jeu::Unite* u = p->_nouvelle(t, jeu::Unite::ARVEL, q, cap);
    u->arreter();
    u->vitesse = 0.0;
    p->robots()->preparer_unite(*u);
    return u;
  }
  void viser(glm::vec3 c, double distance, double lacet) {
    p->cam()->lacet = p->cam()->lacet_voulu = lacet;
    p->cam()->centrer_sur(c, true);
    p->cam()->distance = p->cam()->distance_voulue = distance;
    p->cam()->placer_vue();
    arbre.executer_images(4, 1.0 / 60.0);
  }
  // Pixels qui changent entre deux images, dans un carré de `r` pixels autour du point de l'écran.
  static int differences(const moteur::Image& a, const moteur::Image& b, glm::vec2 s, int r) {
    int n = 0;
    for (int y = int(s.y) - r; y <= int(s.y) + r; ++y)
      for (int x = int(s.x) - r; x <= int(s.x) + r; ++x) {
        if (x < 0 || y < 0 || x >= a.largeur() || y >= a.hauteur()) continue;
        const std::size_t k = (std::size_t(y) * a.largeur() + x) * 4;
        const int d = std::abs(a.pixels()[k] - b.pixels()[k]) + std::abs(a.pixels()[k + 1] - b.pixels()[k + 1]) +
                      std::abs(a.pixels()[k + 2] - b.pixels()[k + 2]);
        n += d > 40 ? 1 : 0;
      }
    return n;
  }
  glm::vec2 ecran(const jeu::Unite& u) const {
    return p->cam()->camera->projeter(u.position() + glm::vec3(0.0f, 1.0f, 0.0f)) / static_cast<float>(p->echelle_ui());
  }
};

}  // namespace

// Les six robots sur une ligne : chacun se voit à sa place (l'image change là où il était).
TEST(RobotsImages, SixTypesSurLeTerrain) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  const glm::vec3 c = v.p->terrain()->libre_proche({-420.0f, 0.0f, 260.0f}, jeu::Terrain::ROUES);
  const std::vector<std::string> types = {"veilleur", "dogue", "saint_bernard", "semeur", "fourmi", "relais_radio"};
  std::vector<jeu::Unite*> robots;
  for (std::size_t k = 0; k < types.size(); ++k) {
    const glm::vec3 q = v.p->terrain()->libre_proche(c + glm::vec3(0.0f, 0.0f, -25.0f + 10.0f * float(k)), jeu::Terrain::ROUES);
    robots.push_back(v.poser(types[k], q, -M_PI / 2.0 + 0.5));
  }
  v.viser(c, 70.0, -M_PI / 2.0);
  auto avec = essais::capturer_png(v.arbre, v.fenetre, "captures/robots_six_types.png");
  ASSERT_NE(avec, nullptr);
  std::vector<glm::vec2> places;
  for (jeu::Unite* u : robots) places.push_back(v.ecran(*u));
  for (jeu::Unite* u : robots) u->regler_position(u->position() + glm::vec3(0.0f, 0.0f, 900.0f));
  v.arbre.executer_images(3, 1.0 / 60.0);
  auto sans = essais::capturer_png(v.arbre, v.fenetre, "captures/robots_six_types_vide.png");
  ASSERT_NE(sans, nullptr);
  for (std::size_t k = 0; k < robots.size(); ++k)
    EXPECT_GT(Vue::differences(*avec, *sans, places[k], 14), 40) << types[k];
}

// Le champ que le Semeur vient de poser : dix repères à anneau de la couleur de la faction.
TEST(RobotsImages, ChampDeMinesPose) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  const glm::vec3 c = v.p->terrain()->libre_proche({-350.0f, 0.0f, -250.0f}, jeu::Terrain::ROUES);
  jeu::Unite* s = v.poser("semeur", c, -M_PI / 2.0);
  v.viser(c + glm::vec3(12.0f, 0.0f, 0.0f), 110.0, -M_PI / 2.0 + 0.6);
  auto avant = essais::capturer_png(v.arbre, v.fenetre, "captures/robots_champ_avant.png");
  ASSERT_NE(avant, nullptr);
  ASSERT_EQ(v.p->robots()->poser_champ(*s), 10);
  v.arbre.executer_images(3, 1.0 / 60.0);
  auto apres = essais::capturer_png(v.arbre, v.fenetre, "captures/robots_champ_mines.png");
  ASSERT_NE(apres, nullptr);
  const moteur::Couleur f = jeu::Factions::couleur(v.p->config().faction);
  auto anneau = [&](const std::uint8_t* q) {
    return std::abs(q[0] - f.r * 255) < 40 && std::abs(q[1] - f.g * 255) < 40 && std::abs(q[2] - f.b * 255) < 40;
  };
  const int n_avant = essais::compter_pixels(*avant, anneau);
  const int n_apres = essais::compter_pixels(*apres, anneau);
  EXPECT_GT(n_apres, n_avant + 200) << n_apres << " contre " << n_avant;
}

// La course d'évacuation : le Saint-Bernard part d'à côté de la base vers un groupe blessé et revient
// avec deux blessés ; une image à l'aller et une au retour.
TEST(RobotsImages, CourseDEvacuation) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  const glm::vec3 base = v.p->logistique()->camp(jeu::Unite::ARVEL).base_pos;
  jeu::Unite* sb = v.poser("saint_bernard", v.p->terrain()->libre_proche(base + glm::vec3(30, 0, 10), jeu::Terrain::ROUES),
                           -M_PI / 2.0);
  sb->evacuation()->evac_auto = false;
  jeu::Unite* g = v.p->_nouvelle("fusiliers", jeu::Unite::ARVEL, base + glm::vec3(160, 0, 50), -M_PI / 2.0);
  g->arreter();
  g->pv = 0.6 * g->pv_max;
  ASSERT_EQ(v.p->robots()->evacuer({sb}), 1);
  const double echelle = v.arbre.echelle_temps();
  auto avancer_jusqu = [&](const std::string& etat) {
    for (int i = 0; i < 4000 && sb->evacuation()->evac_etat != etat; ++i) v.arbre.executer_images(1, 1.0 / 30.0 / echelle);
  };
  for (int i = 0; i < 150; ++i) v.arbre.executer_images(1, 1.0 / 30.0 / echelle);
  v.viser((sb->position() + g->position()) * 0.5f, 200.0, -M_PI / 2.0);
  auto aller = essais::capturer_png(v.arbre, v.fenetre, "captures/robots_evacuation_aller.png");
  ASSERT_NE(aller, nullptr);
  avancer_jusqu("retour");
  ASSERT_EQ(sb->evacuation()->evac_etat, "retour");
  for (int i = 0; i < 120; ++i) v.arbre.executer_images(1, 1.0 / 30.0 / echelle);
  v.viser(sb->position(), 200.0, -M_PI / 2.0);
  auto retour = essais::capturer_png(v.arbre, v.fenetre, "captures/robots_evacuation_retour.png");
  ASSERT_NE(retour, nullptr);
  EXPECT_EQ(sb->evacuation()->evac_blesses, 2);
  avancer_jusqu("");
  EXPECT_EQ(v.p->robots()->blesses_sauves, 2);
}
