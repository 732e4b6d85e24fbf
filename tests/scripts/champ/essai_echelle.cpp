// Échelle des deux cartes, courbes de la rivière et de la route, petites fonctions géométriques.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scripts/champ/echelle.h"
#include "tests/scripts/champ/terrain_essai.h"

using jeu::Echelle;
using jeu::Terrain;

namespace {
struct Colonne {
  double taille, demi, pas, nav_pas, g_pas, rr_pas, lit, e, h;
  int res;
};
void verifier(const Colonne& c) {
  EXPECT_EQ(Terrain::TAILLE, c.taille);
  EXPECT_EQ(Terrain::DEMI, c.demi);
  EXPECT_EQ(Terrain::RES, c.res);
  EXPECT_EQ(Terrain::PAS, c.pas);
  EXPECT_EQ(Terrain::NAV_N, 250);
  EXPECT_EQ(Terrain::NAV_PAS, c.nav_pas);
  EXPECT_EQ(Terrain::G_N, 125);
  EXPECT_EQ(Terrain::G_PAS, c.g_pas);
  EXPECT_EQ(Terrain::RR_N, 100);
  EXPECT_EQ(Terrain::RR_PAS, c.rr_pas);
  EXPECT_EQ(Terrain::LIT_RIVIERE, c.lit);
  EXPECT_EQ(Terrain::E, c.e);
  EXPECT_EQ(Terrain::H, c.h);
  // Chaque grille couvre exactement la carte.
  EXPECT_EQ(Terrain::RES * Terrain::PAS, Terrain::TAILLE);
  EXPECT_EQ(Terrain::NAV_N * Terrain::NAV_PAS, Terrain::TAILLE);
  EXPECT_EQ(Terrain::G_N * Terrain::G_PAS, Terrain::TAILLE);
  EXPECT_EQ(Terrain::RR_N * Terrain::RR_PAS, Terrain::TAILLE);
}
const Colonne PETITE{1500, 750, 5, 6, 12, 15, 14, 1.0, 1.0, 300};
const Colonne GRANDE{10000, 5000, 20, 40, 80, 100, 30, 10000.0 / 1500.0, 2.5, 500};
}  // namespace

TEST(Echelle, GrandePuisPetiteRendToutesLesValeurs) {
  Terrain::configurer(true);
  verifier(GRANDE);
  Terrain::configurer(false);
  verifier(PETITE);
  EXPECT_TRUE(Terrain::E == 1.0);
}

TEST(Echelle, Multiplicateurs) {
  const bool avant = Echelle::grand;
  Echelle::grand = true;
  EXPECT_EQ(Echelle::brouillage(), 4.0);
  EXPECT_EQ(Echelle::liaison(), 5.0);
  EXPECT_EQ(Echelle::goniometre(), 3.0);
  EXPECT_EQ(Echelle::court(), 2.0);
  EXPECT_EQ(Echelle::ia(), 5.0);
  Echelle::grand = false;
  for (double v : {Echelle::brouillage(), Echelle::liaison(), Echelle::goniometre(), Echelle::court(), Echelle::ia()})
    EXPECT_EQ(v, 1.0);
  Echelle::grand = avant;
}

TEST(Courbes, VillageEtDepartDuJoueur) {
  Terrain::configurer(false);
  EXPECT_NEAR(Terrain::route_z(330.0), -11.1, 0.05);
  EXPECT_NEAR(Terrain::route_z(-600.0), -135.7, 0.05);
  const auto& t = essai::petit_terrain();
  EXPECT_FLOAT_EQ(t.village_centre.x, 330.0f);
  EXPECT_NEAR(t.village_centre.y, -11.1, 0.05);
  // ep3 met un point du tracé à l'échelle et garde sa hauteur.
  Terrain::configurer(true);
  const glm::vec3 p = Terrain::ep3({-690.0f, 4.0f, -40.0f});
  EXPECT_NEAR(p.x, -4600.0, 1e-3);
  EXPECT_NEAR(p.z, -266.667, 1e-3);
  EXPECT_EQ(p.y, 4.0f);
  Terrain::configurer(false);
}

// Les pentes sont les dérivées exactes des courbes, sans facteur d'échelle, sur les deux cartes.
TEST(Courbes, PentesDeriveesExactes) {
  for (bool grand : {false, true}) {
    Terrain::configurer(grand);
    for (double v : {-4000.0, -700.0, -123.0, 0.0, 333.0, 740.0, 4200.0}) {
      const double h = 1e-3;
      EXPECT_NEAR(Terrain::riviere_dx(v), (Terrain::riviere_x(v + h) - Terrain::riviere_x(v - h)) / (2 * h), 1e-6);
      EXPECT_NEAR(Terrain::route_dz(v), (Terrain::route_z(v + h) - Terrain::route_z(v - h)) / (2 * h), 1e-6);
    }
    // La rivière serpente à moins de 145·E de x = 40·E.
    for (double z = -Terrain::DEMI; z <= Terrain::DEMI; z += Terrain::DEMI / 50)
      EXPECT_LE(std::abs(Terrain::riviere_x(z) - 40 * Terrain::E), 145 * Terrain::E + 1e-9);
  }
  Terrain::configurer(false);
}

TEST(Courbes, DistancesALaTangente) {
  Terrain::configurer(false);
  const double z = 100.0, x = Terrain::riviere_x(z);
  const double s = Terrain::riviere_dx(z);
  EXPECT_NEAR(Terrain::dist_riviere(x, z), 0.0, 1e-9);
  EXPECT_NEAR(Terrain::dist_riviere(x + 10.0, z), 10.0 / std::sqrt(1 + s * s), 1e-9);
  const double xr = -200.0, sr = Terrain::route_dz(xr);
  EXPECT_NEAR(Terrain::dist_route(xr, Terrain::route_z(xr) - 7.0), 7.0 / std::sqrt(1 + sr * sr), 1e-9);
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
  Terrain::configurer(false);
  const glm::vec3 p = Terrain::dans_carte({-900.0f, 7.0f, 745.0f});
  EXPECT_EQ(p, glm::vec3(-730.0f, 7.0f, 730.0f));
  EXPECT_EQ(Terrain::dans_carte({-900.0f, 7.0f, 745.0f}, 0.0), glm::vec3(-750.0f, 7.0f, 745.0f));
  EXPECT_EQ(Terrain::dans_carte({12.0f, 0.0f, -3.0f}), glm::vec3(12.0f, 0.0f, -3.0f));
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
