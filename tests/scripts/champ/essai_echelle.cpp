// Échelle des deux cartes, courbes de la rivière et de la route, petites fonctions géométriques.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scripts/champ/echelle.h"
#include "tests/scripts/champ/terrain_essai.h"

using jeu::EchelleCarte;
using jeu::Terrain;

namespace {
struct Colonne {
  double taille, demi, pas, nav_pas, g_pas, rr_pas, lit, e, h;
  int res;
};
void verifier(const EchelleCarte& e, const Colonne& c) {
  EXPECT_EQ(e.TAILLE, c.taille);
  EXPECT_EQ(e.DEMI, c.demi);
  EXPECT_EQ(e.RES, c.res);
  EXPECT_EQ(e.PAS, c.pas);
  EXPECT_EQ(e.NAV_N, 250);
  EXPECT_EQ(e.NAV_PAS, c.nav_pas);
  EXPECT_EQ(e.G_N, 125);
  EXPECT_EQ(e.G_PAS, c.g_pas);
  EXPECT_EQ(e.RR_N, 100);
  EXPECT_EQ(e.RR_PAS, c.rr_pas);
  EXPECT_EQ(e.LIT_RIVIERE, c.lit);
  EXPECT_EQ(e.E, c.e);
  EXPECT_EQ(e.H, c.h);
  // Chaque grille couvre exactement la carte.
  EXPECT_EQ(e.RES * e.PAS, e.TAILLE);
  EXPECT_EQ(e.NAV_N * e.NAV_PAS, e.TAILLE);
  EXPECT_EQ(e.G_N * e.G_PAS, e.TAILLE);
  EXPECT_EQ(e.RR_N * e.RR_PAS, e.TAILLE);
}
const Colonne PETITE{1500, 750, 5, 6, 12, 15, 14, 1.0, 1.0, 300};
const Colonne GRANDE{10000, 5000, 20, 40, 80, 100, 30, 10000.0 / 1500.0, 2.5, 500};
const EchelleCarte petite = EchelleCarte::de(false);
const EchelleCarte grande = EchelleCarte::de(true);
}  // namespace

TEST(Echelle, GrandePuisPetiteRendToutesLesValeurs) {
  verifier(grande, GRANDE);
  verifier(petite, PETITE);
  EXPECT_TRUE(petite.E == 1.0);
  // Sans configuration, la petite carte ; chaque terrain garde celle qu'il a reçue.
  verifier(EchelleCarte{}, PETITE);
  verifier(Terrain(grande), GRANDE);
  verifier(Terrain(), PETITE);
}

TEST(Echelle, Multiplicateurs) {
  EXPECT_EQ(grande.brouillage(), 4.0);
  EXPECT_EQ(grande.liaison(), 5.0);
  EXPECT_EQ(grande.goniometre(), 3.0);
  EXPECT_EQ(grande.court(), 2.0);
  EXPECT_EQ(grande.ia(), 5.0);
  for (double v : {petite.brouillage(), petite.liaison(), petite.goniometre(), petite.court(), petite.ia()})
    EXPECT_EQ(v, 1.0);
}

TEST(Courbes, VillageEtDepartDuJoueur) {
  EXPECT_NEAR(petite.route_z(330.0), -11.1, 0.05);
  EXPECT_NEAR(petite.route_z(-600.0), -135.7, 0.05);
  const auto& t = essai::petit_terrain();
  EXPECT_FLOAT_EQ(t.village_centre.x, 330.0f);
  EXPECT_NEAR(t.village_centre.y, -11.1, 0.05);
  // ep3 met un point du tracé à l'échelle et garde sa hauteur.
  const glm::vec3 p = grande.ep3({-690.0f, 4.0f, -40.0f});
  EXPECT_NEAR(p.x, -4600.0, 1e-3);
  EXPECT_NEAR(p.z, -266.667, 1e-3);
  EXPECT_EQ(p.y, 4.0f);
}

// Les pentes sont les dérivées exactes des courbes, sans facteur d'échelle, sur les deux cartes.
TEST(Courbes, PentesDeriveesExactes) {
  for (const EchelleCarte& e : {petite, grande}) {
    for (double v : {-4000.0, -700.0, -123.0, 0.0, 333.0, 740.0, 4200.0}) {
      const double h = 1e-3;
      EXPECT_NEAR(e.riviere_dx(v), (e.riviere_x(v + h) - e.riviere_x(v - h)) / (2 * h), 1e-6);
      EXPECT_NEAR(e.route_dz(v), (e.route_z(v + h) - e.route_z(v - h)) / (2 * h), 1e-6);
    }
    // La rivière serpente à moins de 145·E de x = 40·E.
    for (double z = -e.DEMI; z <= e.DEMI; z += e.DEMI / 50)
      EXPECT_LE(std::abs(e.riviere_x(z) - 40 * e.E), 145 * e.E + 1e-9);
  }
}

TEST(Courbes, DistancesALaTangente) {
  const double z = 100.0, x = petite.riviere_x(z);
  const double s = petite.riviere_dx(z);
  EXPECT_NEAR(petite.dist_riviere(x, z), 0.0, 1e-9);
  EXPECT_NEAR(petite.dist_riviere(x + 10.0, z), 10.0 / std::sqrt(1 + s * s), 1e-9);
  const double xr = -200.0, sr = petite.route_dz(xr);
  EXPECT_NEAR(petite.dist_route(xr, petite.route_z(xr) - 7.0), 7.0 / std::sqrt(1 + sr * sr), 1e-9);
}

TEST(Courbes, Lissage) {
  struct Cas {
    double a, b, x, attendu;
  };
  const Cas cas[] = {
      {80, 22, 0, 1.0},  {80, 22, 22, 1.0}, {80, 22, 51, 0.5},   {80, 22, 80, 0.0},
      {80, 22, 500, 0.0}, {0, 10, 5, 0.5},  {0, 10, 2.5, 0.15625}, {0, 10, -3, 0.0},
  };
  for (const Cas& c : cas) EXPECT_NEAR(Terrain::lissage(c.a, c.b, c.x), c.attendu, 1e-12) << c.a << " " << c.b << " " << c.x;
}

TEST(Geometrie, SegmentsEtPolylignes) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Terrain::dist_polyligne({0, 0}, {}), inf);
  EXPECT_EQ(Terrain::dist_polyligne({0, 0}, {{3, 4}}), inf);
  EXPECT_DOUBLE_EQ(Terrain::dist_segment({0, 0}, {3, 4}, {3, 4}), 5.0);
  EXPECT_DOUBLE_EQ(Terrain::dist_segment({0, 5}, {-10, 0}, {10, 0}), 5.0);
  EXPECT_DOUBLE_EQ(Terrain::dist_segment({13, 4}, {-10, 0}, {10, 0}), 5.0);  // au-delà d'une extrémité
  EXPECT_DOUBLE_EQ(Terrain::dist_polyligne({5, 8}, {{0, 0}, {10, 0}, {10, 10}}), 5.0);
}

TEST(Geometrie, DansCarte) {
  const glm::vec3 p = petite.dans_carte({-900.0f, 7.0f, 745.0f});
  EXPECT_EQ(p, glm::vec3(-730.0f, 7.0f, 730.0f));
  EXPECT_EQ(petite.dans_carte({-900.0f, 7.0f, 745.0f}, 0.0), glm::vec3(-750.0f, 7.0f, 745.0f));
  EXPECT_EQ(petite.dans_carte({12.0f, 0.0f, -3.0f}), glm::vec3(12.0f, 0.0f, -3.0f));
}

TEST(Genre, RegleDeMobilite) {
  struct Cas {
    bool infanterie, a_pied, lourd, fixe;
    int genre;
  };
  const Cas cas[] = {
      {true, false, true, false, Terrain::PIED},       // fantassin lourd : à pied
      {false, true, false, false, Terrain::PIED},      // robot marcheur
      {false, false, true, false, Terrain::CHENILLES}, // char
      {false, false, true, true, Terrain::ROUES},      // structure lourde fixe
      {false, false, false, false, Terrain::ROUES},    // véhicule léger
  };
  for (const Cas& c : cas) EXPECT_EQ(Terrain::genre_de(c.infanterie, c.a_pied, c.lourd, c.fixe), c.genre);
}
