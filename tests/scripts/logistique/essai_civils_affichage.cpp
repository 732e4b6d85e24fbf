// Images des civils rendues hors écran : le village avec ses habitants et une voiture sur la route,
// une fuite sous le feu, puis un piéton tué et une voiture détruite. Les PNG vont dans « captures ».
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/civils.h"
#include "tests/commun/bataille_affichage.h"
#include "tests/scripts/combat/champ_bataille_essai.h"

using jeu::Civil;
using jeu::Unite;

namespace {

// Pixels qui diffèrent nettement entre deux images de même taille.
int differents(const moteur::Image& a, const moteur::Image& b) {
  if (a.largeur() != b.largeur() || a.hauteur() != b.hauteur()) return -1;
  int n = 0;
  const auto& pa = a.pixels();
  const auto& pb = b.pixels();
  for (std::size_t k = 0; k + 3 < pa.size(); k += 4)
    n += std::abs(pa[k] - pb[k]) + std::abs(pa[k + 1] - pb[k + 1]) + std::abs(pa[k + 2] - pb[k + 2]) > 60;
  return n;
}

void cadrer(jeu::Principal& p, glm::vec3 centre, double distance, double lacet) {
  auto* cam = p.cam().get();
  cam->lacet = cam->lacet_voulu = lacet;
  cam->distance = cam->distance_voulue = distance;
  cam->centrer_sur(centre, true);
}

}  // namespace

TEST(CivilsImages, VillageFuiteSousLeFeuEtVictimes) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  essai::BatailleVision b(&fenetre);
  b.p->activer_regles(false);
  b.vider();
  b.p->vision()->actif = false;
  jeu::Civils& cv = *b.p->civils();
  jeu::Terrain& t = b.terrain();
  const glm::vec2 vc = t.village_centre;
  // Une voiture qui traverse le village sur la route.
  Civil* voiture = nullptr;
  for (Civil* c : cv.liste())
    if (!c->pieton()) voiture = c;
  ASSERT_NE(voiture, nullptr);
  const double xv = vc.x + 25.0;
  voiture->regler_position({float(xv), t.hauteur(xv, t.route_z(xv) + 3.0), float(t.route_z(xv) + 3.0)});
  b.arbre.executer_images(90, 1.0 / 60.0);
  const glm::vec3 centre(vc.x, t.hauteur(vc.x, vc.y), vc.y);
  cadrer(*b.p, centre, 150.0, 0.6);
  b.arbre.executer_images(2, 1.0 / 60.0);

  // Le village et ses habitants : leurs figures changent l'image.
  auto village = essais::capturer_png(b.arbre, fenetre, "captures/civils_village.png");
  ASSERT_NE(village, nullptr);
  for (Civil* c : cv.liste()) c->fige = true;
  for (Civil* c : cv.liste()) c->corps->regler_visible(false);
  auto sans = essais::capturer_png(b.arbre, fenetre, "captures/civils_village_sans_eux.png");
  ASSERT_NE(sans, nullptr);
  for (Civil* c : cv.liste()) {
    c->corps->regler_visible(true);
    c->fige = false;
  }
  EXPECT_GT(differents(*village, *sans), 400);

  // Une fuite sous le feu : un char tire au bord du village, les habitants courent chez eux.
  const glm::vec3 q = t.libre_proche(glm::vec3(vc.x - 70.0f, 0.0f, vc.y + 20.0f));
  Unite* char_ = b.poser("bastion", 0, glm::vec2(q.x, q.z), -1.5707963);
  // La cible, là où le char la voit.
  Unite* cible = nullptr;
  for (int essai = 0; essai < 24 && !cible; ++essai) {
    const double a = essai * 0.26;
    Unite* e = b.poser("tarkan", 1, glm::vec2(q.x - 200.0f * float(std::cos(a)), q.z + 200.0f * float(std::sin(a))), 1.5707963);
    if (char_->ligne_de_tir(*e))
      cible = e;
    else
      b.p->retirer_unite(e);
  }
  ASSERT_NE(cible, nullptr);
  jeu::AccesEssai::ordre(*char_) = "attaquer";
  char_->cible_ordre = cible;
  char_->tir_explicite = true;
  b.p->autoriser_tir({true, false});
  int fuyards = 0;
  for (int k = 0; k < 300 && fuyards < 5; ++k) {
    b.arbre.executer_images(1, 1.0 / 30.0);
    fuyards = 0;
    for (Civil* c : cv.liste()) fuyards += c->etat == "fuite";
  }
  EXPECT_GE(fuyards, 5);
  cadrer(*b.p, centre + glm::vec3(-30.0f, 0.0f, 10.0f), 170.0, 0.9);
  b.arbre.executer_images(2, 1.0 / 60.0);
  auto fuite = essais::capturer_png(b.arbre, fenetre, "captures/civils_fuite_sous_le_feu.png");
  ASSERT_NE(fuite, nullptr);
  b.p->autoriser_tir({false, false});

  // Victimes : un piéton tué par des éclats, la voiture détruite qui fume.
  Civil* victime = nullptr;
  for (Civil* c : cv.liste())
    if (c->pieton() && c->etat != "abrite" && c->etat != "mort") victime = c;
  ASSERT_NE(victime, nullptr);
  victime->fige = true;
  const glm::vec3 lieu = t.libre_proche(glm::vec3(float(xv) - 12.0f, 0.0f, float(t.route_z(xv) + 9.0)));
  victime->regler_position({lieu.x, t.hauteur(lieu.x, lieu.z), lieu.z});
  // La voiture, partie pendant la fuite, ramenée sur la route à côté du piéton.
  voiture->fige = true;
  voiture->regler_position({float(xv), t.hauteur(xv, t.route_z(xv) + 3.0), float(t.route_z(xv) + 3.0)});
  cv.eclats(victime->position(), 3.0, 200.0, 0);
  cv.toucher(voiture, 500.0, 0);
  EXPECT_EQ(victime->etat, "mort");
  EXPECT_EQ(voiture->etat, "mort");
  EXPECT_EQ(cv.tues[0], 3);
  b.arbre.executer_images(60, 1.0 / 60.0);
  cadrer(*b.p, (voiture->position() + victime->position()) * 0.5f, 60.0, 0.7);
  b.arbre.executer_images(2, 1.0 / 60.0);
  auto victimes = essais::capturer_png(b.arbre, fenetre, "captures/civils_victimes.png");
  ASSERT_NE(victimes, nullptr);
}
