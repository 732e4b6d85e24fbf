// Le fanion du chef de section vu par la caméra de commandement, rendu hors écran : une section
// d'infanterie et un peloton ; l'image est écrite dans le dossier « captures » du dossier courant.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"
#include "tests/scripts/combat/champ_bataille_essai.h"

using jeu::Unite;

namespace {

// Pixels jaunes (le drapeau du joueur, éclairé) de l'image.
int jaunes(const moteur::Image& im) {
  return essais::compter_pixels(im, [](const std::uint8_t* p) {
    return p[0] > 150 && p[1] > 130 && p[0] + 10 >= p[1] && p[2] < 0.7 * p[1];
  });
}

}  // namespace

TEST(SectionsImages, FanionAuDessusDuChef) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  essai::BatailleVision b(&fenetre);
  b.p->activer_regles(false);  // vidée, la bataille serait gagnée aussitôt
  b.vider();
  b.p->vision()->actif = false;
  jeu::Sections& sec = *b.p->sections();
  sec.liste.clear();
  jeu::Terrain& t = b.terrain();
  // Un pré découvert et plat de 80 m.
  const glm::vec2 c = b.chercher([&](double x, double z) {
    if (std::abs(x) > 500 || std::abs(z) > 500) return false;
    for (double k = -40; k <= 40; k += 10)
      for (double l = -40; l <= 40; l += 10)
        if (t.dans_bois(x + k, z + l) || t.est_eau(x + k, z + l) ||
            std::abs(t.hauteur(x + k, z + l) - t.hauteur(x, z)) > 2.0)
          return false;
    return true;
  });
  std::vector<Unite*> inf, chars;
  for (int k = 0; k < 3; ++k) inf.push_back(b.poser("fantassins", 0, c + glm::vec2(-12.0f, float(k * 14 - 28)), -1.57));
  for (int k = 0; k < 2; ++k) chars.push_back(b.poser("bastion", 0, c + glm::vec2(16.0f, float(k * 22 - 4)), -1.57));
  b.arbre.executer_images(2, 1.0 / 60.0);
  sec.former(Unite::ARVEL, inf);
  sec.former(Unite::ARVEL, chars);
  ASSERT_TRUE(jeu::Sections::a_fanion(*inf[0]));
  ASSERT_TRUE(jeu::Sections::a_fanion(*chars[0]));
  if (b.p->interface()) b.p->interface()->_t_aide = 1e6;  // l'aide de départ, déjà fondue
  auto* cam = b.p->cam().get();
  // Face au flanc des unités (tournées vers +x) : les drapeaux se voient de plein côté.
  cam->lacet = cam->lacet_voulu = 0.0;
  cam->distance = cam->distance_voulue = 70.0;
  cam->centrer_sur(glm::vec3(c.x + 2.0f, t.hauteur(c.x, c.y) + 4.0f, c.y - 8.0f), true);
  b.arbre.executer_images(30, 1.0 / 60.0);

  const std::string chemin = "captures/sections_fanion.png";
  auto futur = fenetre.capturer_png_suivante(chemin);
  b.arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_TRUE(futur.pret() && futur.valeur());
  auto avec = moteur::lire_png(chemin);
  ASSERT_NE(avec, nullptr);
  // Sans chef, plus de fanion : l'or disparaît de l'image.
  for (auto& s : sec.liste) {
    s->chef = nullptr;
    sec._fanion(*s);
  }
  auto futur2 = fenetre.capturer_png_suivante("captures/sections_sans_fanion.png");
  b.arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_TRUE(futur2.pret() && futur2.valeur());
  auto sans = moteur::lire_png("captures/sections_sans_fanion.png");
  ASSERT_NE(sans, nullptr);
  // Deux drapeaux d'environ 1,7 m sur 1,1 m, vus à 70 m : quelques centaines de pixels.
  std::printf("[ pixels jaunes ] avec %d sans %d\n", jaunes(*avec), jaunes(*sans));
  EXPECT_GT(jaunes(*avec) - jaunes(*sans), 120);
}
