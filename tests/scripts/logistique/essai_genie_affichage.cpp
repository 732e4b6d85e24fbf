// Images des ouvrages du génie et des paliers du retranchement, rendues hors écran, dans les couleurs
// des deux camps. Chaque image est comparée à la même vue sans les ouvrages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "tests/commun/bataille_affichage.h"
#include "tests/scripts/combat/champ_bataille_essai.h"

using jeu::Unite;

namespace {

// Part des pixels qui changent nettement entre deux images de même taille.
double part_changee(const moteur::Image& a, const moteur::Image& b) {
  // A size mismatch counts as no change at all, so the EXPECT_GT checks below fail on it instead
  // of passing by accident.
  if (a.largeur() != b.largeur() || a.hauteur() != b.hauteur()) return 0.0;
  const int n = a.largeur() * a.hauteur();
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* p = a.pixels().data() + static_cast<std::size_t>(i) * 4;
    const std::uint8_t* q = b.pixels().data() + static_cast<std::size_t>(i) * 4;
    // Sums the gaps of the first three bytes of each four-byte pixel; the fourth is ignored. The
    // comparison adds 0 or 1 to k: gaps of 10, 10 and 20 make 40 and do not count, 41 does.
    k += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
  }
  return double(k) / n;
}

// The battle keeps the address of fenetre, so fenetre is declared first: members are destroyed in
// reverse order and the battle goes before its window. Call ouvrir() before anything else, since b
// is null and c is the origin until then.
struct Vue {
  moteur::Fenetre fenetre;
  std::unique_ptr<essai::BatailleVision> b;
  glm::vec2 c{0.0f};
  bool ouvrir() {
    if (!essais::ouvrir_fenetre(fenetre)) return false;
    b = std::make_unique<essai::BatailleVision>(&fenetre);
    b->p->activer_regles(false);  // la carte vidée ne finit pas la bataille
    b->vider();
    b->p->vision()->actif = false;
    b->p->autoriser_tir({false, false});
    jeu::Terrain& t = b->terrain();
    // Un terrain découvert et plat de 140 m sur 100.
    c = b->chercher([&](double x, double z) {
      // Candidate centres stay within 450 m of the origin on both axes. The loops then probe 15 by
      // 11 points, 10 m apart, and a single one in a wood, in water, blocked or more than 2 m
      // above or below the centre rejects the site.
      if (std::abs(x) > 450 || std::abs(z) > 450) return false;
      for (double i = -70; i <= 70; i += 10)
        for (double j = -50; j <= 50; j += 10)
          if (t.dans_bois(x + i, z + j) || t.est_eau(x + i, z + j) || !t.point_libre({float(x + i), 0.0f, float(z + j)}, 0) ||
              std::abs(t.hauteur(x + i, z + j) - t.hauteur(x, z)) > 2.0)
            return false;
      return true;
    });
    return true;
  }
  // Offsets are in metres from the chosen centre; c is a 2D vector, so its y holds the world z.
  glm::vec3 sol(float dx, float dz) {
    const float x = c.x + dx, z = c.y + dz;
    return {x, b->terrain().hauteur(x, z), z};
  }
  void viser(const glm::vec3& centre, double distance, double lacet) {
    auto* cam = b->p->cam().get();
    // Current and wanted values are set together, here and for the distance, so the camera has no
    // gap left to close while the frames run.
    cam->lacet = cam->lacet_voulu = lacet;
    cam->distance = cam->distance_voulue = distance;
    cam->centrer_sur(centre, true);
    b->arbre.executer_images(3, 1.0 / 60.0);
  }
  moteur::ImagePartagee capture(const std::string& nom) {
    return essais::capturer_png(b->arbre, fenetre, "captures/" + nom + ".png");
  }
};

}  // namespace

TEST(GenieImages, OuvragesDesDeuxCamps) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  v.viser(v.sol(0, 0), 150.0, 0.6);
  auto vide = v.capture("genie_ouvrages_vide");
  ASSERT_NE(vide, nullptr);
  jeu::Genie& g = *v.b->p->genie();
  const double face = -M_PI / 2.0;
  // The tank goes 3 m from this work, on the +z side; after the half second of frames below it
  // must hold a pointer to it.
  g.creer_epaulement(v.sol(-45, -25), face, 0);
  Unite* tank = v.b->poser("bastion", 0, {v.c.x - 45.0f, v.c.y - 22.0f});
  tank->arreter();
  g.creer_fosse(v.sol(-10, -30), face);
  g.creer_barbeles(v.sol(25, -30), face);
  g.creer_rempart(v.sol(55, -25), face, 0);
  g.creer_rempart(v.sol(55, 25), face, 1);
  g.creer_poste(v.sol(-30, 25), 0);
  g.creer_poste(v.sol(25, 25), 1);
  v.b->arbre.executer_images(30, 1.0 / 60.0);
  ASSERT_NE(tank->epaulement, nullptr);
  auto image = v.capture("genie_ouvrages");
  ASSERT_NE(image, nullptr);
  EXPECT_GT(part_changee(*vide, *image), 0.03);
  // Le rempart détruit laisse ses gravats.
  Unite* r = g.remparts.front().get();
  // The flag is cleared before the signal, so listeners already see a dead unit.
  r->vivant = false;
  r->detruite.emettre(r);
  v.viser(v.sol(55, -25), 45.0, 0.6);
  ASSERT_NE(v.capture("genie_gravats"), nullptr);
}

TEST(GenieImages, PontDuGenie) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  jeu::Terrain& t = v.b->terrain();
  // Moves 300 m along z from the existing bridge, towards the middle of the map: a bridge at z =
  // 50 gives -250, one at -50 gives 250.
  const float z = t.pont.centre.y > 0.0f ? t.pont.centre.y - 300.0f : t.pont.centre.y + 300.0f;
  const glm::vec3 centre{static_cast<float>(t.riviere_x(z)), t.hauteur(t.riviere_x(z), z), z};
  v.viser(centre, 110.0, 0.3);
  auto vide = v.capture("genie_pont_vide");
  ASSERT_NE(vide, nullptr);
  v.b->p->genie()->creer_pont({centre.x, 0.0f, centre.z}, 0);
  v.b->arbre.executer_images(5, 1.0 / 60.0);
  auto image = v.capture("genie_pont");
  ASSERT_NE(image, nullptr);
  EXPECT_GT(part_changee(*vide, *image), 0.005);  // un seul ouvrage, vu de loin
}

TEST(GenieImages, PaliersDuRetranchement) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Vue v;
  ASSERT_TRUE(v.ouvrir()) << v.fenetre.erreur();
  v.viser(v.sol(0, 0), 120.0, 0.5);
  auto vide = v.capture("retranchement_vide");
  ASSERT_NE(vide, nullptr);
  jeu::Fortifications& f = *v.b->p->fortifs();
  for (int camp = 0; camp < 2; ++camp)
    for (int n = 0; n < 4; ++n) {
      // Four columns 32 m apart, at x offsets -48, -16, 16 and 48, with one row per side.
      const glm::vec3 w = v.sol(-48.0f + 32.0f * n, camp == 0 ? -22.0f : 22.0f);
      Unite* u = v.b->poser("combattants", camp, {w.x, w.z + 3.0f});
      f.retrancher({u});
      // Sets the timer 0.1 short of tier n, so the frames run below carry it over the threshold.
      // The position must exist first, hence retrancher() before fortif().
      u->fortif()->t = jeu::Fortifications::PALIERS[static_cast<std::size_t>(n)].t - 0.1;
    }
  // Un pas de creusement fait monter chaque position à son palier et la redessine.
  v.b->arbre.executer_images(30, 1.0 / 60.0);
  int paliers = 0;
  for (const auto& p : f.positions) paliers += p->palier;
  EXPECT_EQ(paliers, 2 * (0 + 1 + 2 + 3));
  auto image = v.capture("retranchement_paliers");
  ASSERT_NE(image, nullptr);
  EXPECT_GT(part_changee(*vide, *image), 0.02);
}
