// Image d'un échange de tirs rendue hors écran : traçantes, impacts, une épave qui fume et un char
// soufflé qui brûle. Le PNG est écrit dans le dossier « captures » du dossier courant.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/vision.h"
#include "tests/commun/bataille_affichage.h"
#include "tests/scripts/combat/champ_bataille_essai.h"

using jeu::Unite;

namespace {

// Part des pixels chauds (jaunes, orangés, très clairs) : lueurs, traçantes et flammes.
double part_chaude(const moteur::Image& im) {
  const int chauds = essais::compter_pixels(im, [](const std::uint8_t* p) {
    return p[0] > 200 && p[1] > 120 && p[2] < p[1] - 30;
  });
  return double(chauds) / (im.largeur() * im.hauteur());
}

}  // namespace

TEST(CombatImages, EchangeDeTirsTraçantesImpactEpaveEnFeu) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  essai::BatailleVision b(&fenetre);
  b.vider();
  b.p->vision()->actif = false;
  b.p->semer(11);
  jeu::Terrain& t = b.terrain();
  // Un terrain découvert de 240 m d'est en ouest.
  const glm::vec2 c = b.chercher([&](double x, double z) {
    if (std::abs(x) > 400 || std::abs(z) > 400) return false;
    for (double k = -20; k <= 260; k += 10)
      if (t.dans_bois(x + k, z) || t.est_eau(x + k, z) || std::abs(t.hauteur(x + k, z) - t.hauteur(x, z)) > 3.0)
        return false;
    return true;
  });
  std::vector<Unite*> tireurs;
  for (int k = 0; k < 3; ++k) {
    tireurs.push_back(b.poser(k == 1 ? "furet" : "tarkan", 0, c + glm::vec2(0.0f, float(k * 22 - 22)), -1.5707963));
    tireurs.push_back(b.poser(k == 1 ? "chacal" : "lancier", 1, c + glm::vec2(200.0f, float(k * 22 - 22)), 1.5707963));
  }
  Unite* epave = b.poser("lancier", 1, c + glm::vec2(170.0f, 40.0f), 2.0);
  Unite* soufle = b.poser("tarkan", 1, c + glm::vec2(185.0f, -45.0f), 1.0);
  b.arbre.executer_images(2, 1.0 / 60.0);
  epave->_detruire(false);
  soufle->_detruire(true);
  // Les tirs attendent que la fumée monte ; puis chacun tire dès qu'il est en batterie.
  b.p->autoriser_tir({false, false});
  b.arbre.executer_images(90, 1.0 / 60.0);
  b.p->autoriser_tir({true, true});
  auto* cam = b.p->cam().get();
  cam->lacet = cam->lacet_voulu = 0.5;
  cam->distance = cam->distance_voulue = 190.0;
  cam->centrer_sur(glm::vec3(c.x + 110.0f, t.hauteur(c.x + 110.0f, c.y), c.y), true);
  for (Unite* u : tireurs) {
    u->visible_pour = {true, true};
    u->recharge = 0.0;
  }
  int coups = 0;
  for (int k = 0; k < 240 && coups < 2; ++k) {
    b.arbre.executer_images(1, 1.0 / 60.0);
    coups = 0;
    for (Unite* u : tireurs) coups += u->a_tire_depuis < 0.05;
  }
  ASSERT_GE(coups, 2);
  const std::string chemin = "captures/combat_echange_de_tirs.png";
  auto futur = fenetre.capturer_png_suivante(chemin);
  b.arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_TRUE(futur.pret() && futur.valeur());
  auto image = moteur::lire_png(chemin);
  ASSERT_NE(image, nullptr);
  EXPECT_GT(part_chaude(*image), 0.0005);
}
