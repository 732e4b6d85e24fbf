// Images des forces spéciales et des munitions rôdeuses (pilote hors écran) : une équipe déguisée parmi
// les villageois, montrée en civils puis en soldats une fois démasquée ; une munition qui plonge sur
// un char.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/appui/speciales.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/civils.h"
#include "tests/commun/bataille_affichage.h"

namespace {

// Pixels qui diffèrent nettement entre deux images, dans un carré de `demi` pixels autour de `c`.
int differences(const moteur::Image& a, const moteur::Image& b, glm::vec2 c, int demi) {
  int n = 0;
  for (int y = int(c.y) - demi; y <= int(c.y) + demi; ++y)
    for (int x = int(c.x) - demi; x <= int(c.x) + demi; ++x) {
      if (x < 0 || y < 0 || x >= a.largeur() || y >= a.hauteur()) continue;
      const std::size_t k = (std::size_t(y) * a.largeur() + x) * 4;
      int e = 0;
      for (int i = 0; i < 3; ++i) e += std::abs(int(a.pixels()[k + i]) - int(b.pixels()[k + i]));
      n += e > 60 ? 1 : 0;
    }
  return n;
}

// Le point de l'écran (unités de l'interface) d'un point du monde.
glm::vec2 a_l_ecran(jeu::Principal& p, const glm::vec3& q) {
  return p.cam()->camera->projeter(q) / static_cast<float>(p.echelle_ui());
}

}  // namespace

TEST(SpecialesImages, EquipeDeguiseeParmiLesVillageois) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  essais::BatailleRapide b;
  ASSERT_TRUE(b.ouvrir()) << b.fenetre.erreur();
  moteur::Fenetre& fenetre = b.fenetre;
  moteur::Arbre& arbre = b.arbre;
  jeu::Principal* p = b.p;
  // L'équipe du joueur au milieu du village, parmi les habitants, loin de tout ennemi.
  const glm::vec2 v = p->terrain()->village_centre;
  const glm::vec3 q = p->terrain()->libre_proche({v.x + 10.0f, 0.0f, v.y - 10.0f}, jeu::Terrain::COMMUN);
  jeu::Unite* fs = p->_nouvelle("ombres", 0, q, 0.6);
  ASSERT_NE(fs, nullptr);
  // Posées à l'instant : la vision ne les a pas encore montrées à l'ennemi.
  ASSERT_FALSE(fs->visible_pour[1]);
  ASSERT_EQ(p->speciales()->deguiser(fs), "");
  arbre.executer_images(20, 1.0 / 60.0);
  ASSERT_TRUE(fs->deguise());
  // Des villageois autour d'elles.
  int autour = 0;
  for (jeu::Civil* c : p->civils()->exposes())
    if (std::hypot(c->position().x - q.x, c->position().z - q.z) < 60.0) ++autour;
  EXPECT_GT(autour, 0);
  p->basculer_pause();
  p->cam()->centrer_sur(fs->position(), true);
  p->cam()->distance = p->cam()->distance_voulue = 45.0;
  p->cam()->placer_vue();
  arbre.executer_images(3, 1.0 / 60.0);
  auto deguisees = essais::capturer_png(arbre, fenetre, "captures/speciales_deguisees_parmi_villageois.png");
  ASSERT_NE(deguisees, nullptr);
  p->speciales()->demasquer(*fs, "touchées par un tir");
  arbre.executer_images(2, 1.0 / 60.0);
  auto soldats = essais::capturer_png(arbre, fenetre, "captures/speciales_demasquees_village.png");
  ASSERT_NE(soldats, nullptr);
  // Les silhouettes changent là où est l'équipe.
  const glm::vec2 s = a_l_ecran(*p, fs->position() + glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_GT(differences(*deguisees, *soldats, s, 60), 150) << s.x << ", " << s.y;
}

TEST(SpecialesImages, PlongeeDUneMunitionRodeuse) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  essais::BatailleRapide b;
  ASSERT_TRUE(b.ouvrir()) << b.fenetre.erreur();
  moteur::Fenetre& fenetre = b.fenetre;
  moteur::Arbre& arbre = b.arbre;
  jeu::Principal* p = b.p;
  // Un char ennemi en terrain ouvert au sud-ouest, un Furet lanceur à 200 m (le vol est court : chaque
  // image est dessinée).
  const glm::vec3 zone = p->terrain()->libre_proche({-150.0f, 0.0f, -330.0f}, jeu::Terrain::COMMUN);
  jeu::Unite* t = p->_nouvelle("tarkan", 1, zone + glm::vec3(30.0f, 0.0f, 0.0f), 0.0);
  jeu::Unite* l = p->_nouvelle("furet", 0, zone + glm::vec3(-200.0f, 0.0f, 40.0f), 0.0);
  ASSERT_TRUE(t && l);
  l->rodeuses = 1;
  jeu::Unite* r = p->speciales()->lancer_rodeuse(l, zone);
  ASSERT_NE(r, nullptr);
  moteur::Lien<jeu::Unite> lr = r;
  // Jusqu'à la plongée, à moins de 70 m du char.
  for (int k = 0; k < 30 * 40; ++k) {
    arbre.executer_images(1, 1.0 / 30.0);
    if (!lr) break;
    if (r->rodeuse()->rod_etat == "plongee" &&
        std::hypot(r->position().x - t->position().x, r->position().z - t->position().z) < 70.0)
      break;
  }
  ASSERT_TRUE(lr.valide());
  ASSERT_EQ(r->rodeuse()->rod_etat, "plongee");
  EXPECT_EQ(r->rodeuse()->rod_cible.get(), t);
  p->basculer_pause();
  p->cam()->centrer_sur((r->position() + t->position()) * 0.5f, true);
  p->cam()->distance = p->cam()->distance_voulue = 110.0;
  p->cam()->placer_vue();
  arbre.executer_images(3, 1.0 / 60.0);
  auto plongee = essais::capturer_png(arbre, fenetre, "captures/rodeuse_plongee.png");
  ASSERT_NE(plongee, nullptr);
  // La même vue sans la munition : elle se voit là où elle vole.
  r->regler_visible(false);
  arbre.executer_images(2, 1.0 / 60.0);
  auto sans = essais::capturer_png(arbre, fenetre, "captures/rodeuse_plongee_sans_munition.png");
  ASSERT_NE(sans, nullptr);
  const glm::vec2 s = a_l_ecran(*p, r->position());
  EXPECT_GT(differences(*plongee, *sans, s, 30), 20) << s.x << ", " << s.y;
}
