// Relief, hauteurs, pont et gués.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/scripts/champ/terrain_essai.h"

using essai::petit_terrain;
using jeu::Terrain;

TEST(Pont, PetiteEtGrandeCarte) {
  const auto& p = petit_terrain().pont;
  EXPECT_NEAR(p.centre.x, 132.4, 0.1);
  EXPECT_NEAR(p.centre.y, -8.3, 0.1);
  EXPECT_FLOAT_EQ(p.demi_long, 32.0f);
  EXPECT_GT(p.dir.x, 0.999f);  // presque selon +x
  EXPECT_FLOAT_EQ(p.demi_larg, 4.5f);
  EXPECT_FLOAT_EQ(p.hauteur, 3.7f);
  // Le pont est bien là où la route croise la rivière.
  EXPECT_NEAR(petit_terrain().route_z(p.centre.x), p.centre.y, 1e-3);
  EXPECT_NEAR(petit_terrain().riviere_x(p.centre.y), p.centre.x, 1e-3);

  essai::CarteNeuve grande(true);
  const auto& g = grande->pont;
  EXPECT_NEAR(g.centre.x, 882.6, 0.1);
  EXPECT_NEAR(g.centre.y, -55.2, 0.1);
  EXPECT_FLOAT_EQ(g.demi_long, 49.0f);
  EXPECT_FLOAT_EQ(g.demi_larg, 4.5f);
  EXPECT_FLOAT_EQ(g.hauteur, 3.7f);
  EXPECT_EQ(grande->gues[0].demi, 30.0f);
}

TEST(Gues, CentresEtLongueurs) {
  const auto& g = petit_terrain().gues;
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].nom, "Gué du Moulin");
  EXPECT_NEAR(g[0].centre.x, 116.5, 0.05);
  EXPECT_EQ(g[0].centre.y, 330.0f);
  EXPECT_EQ(g[1].nom, "Gué des Saules");
  EXPECT_NEAR(g[1].centre.x, -47.8, 0.06);
  EXPECT_EQ(g[1].centre.y, -560.0f);
  EXPECT_EQ(g[0].demi, 9.0f);
  EXPECT_EQ(g[1].demi, 9.0f);
}

// Sur le tablier : la hauteur du pont, le lit de la rivière dessous ; la pente ignore le tablier,
// la normale le suit.
TEST(Hauteurs, TablierEtLitDessous) {
  const auto& t = petit_terrain();
  const glm::vec2 c = t.pont.centre;
  EXPECT_FLOAT_EQ(t.hauteur(c.x, c.y), 3.7f);
  EXPECT_NEAR(t.hauteur_sol(c.x, c.y), -2.5, 0.05);
  EXPECT_TRUE(t.sur_pont(c.x, c.y));
  EXPECT_FALSE(t.est_eau(c.x, c.y));
  // Au-dessus de la berge : le sol monte vite, le tablier reste plat.
  const glm::vec2 b = c + t.pont.dir * 13.0f;
  EXPECT_GT(t.pente(b.x, b.y), 0.3f);
  EXPECT_GT(t.normale(b.x, b.y).y, 0.9999f);
  // Hors du tablier, à côté : l'eau.
  const glm::vec2 cote = c + glm::vec2(-t.pont.dir.y, t.pont.dir.x) * 8.0f;
  EXPECT_FALSE(t.sur_pont(cote.x, cote.y));
  EXPECT_TRUE(t.est_eau(cote.x, cote.y));
  EXPECT_TRUE(t.sur_pont(cote.x, cote.y, 0.0, 4.0));  // élargi en travers seulement
}

TEST(Hauteurs, HorsCarteLeBord) {
  const auto& t = petit_terrain();
  EXPECT_FLOAT_EQ(t.hauteur_sol(-900, 100), t.hauteur_sol(-750, 100));
  EXPECT_NEAR(t.hauteur_sol(2000, 2000), t.hauteur_sol(749.999, 749.999), 1e-3);
  EXPECT_FLOAT_EQ(t.hauteur_sol(std::nan(""), 0), t.hauteur_sol(-750, 0));
  // Les échantillons de la grille sont exacts aux noeuds.
  EXPECT_FLOAT_EQ(t.hauteur_sol(-750 + 7 * 5, -750 + 11 * 5), t.hauteurs[11 * 301 + 7]);
  EXPECT_FLOAT_EQ(static_cast<float>(t._h_brute(-750 + 7 * 5, -750 + 11 * 5)), t.hauteurs[11 * 301 + 7]);
}

// Plus loin que LIT_RIVIERE + 4 de la rivière (et d'un pas de grille), jamais d'eau.
TEST(Hauteurs, BergesSansEau) {
  const auto& t = petit_terrain();
  const double d = t.LIT_RIVIERE + 4.0 + t.PAS * 1.5;
  for (double z = -745; z <= 745; z += 5) {
    const double k = std::sqrt(1 + std::pow(t.riviere_dx(z), 2));
    for (double s : {-1.0, 1.0}) {
      const double x = t.riviere_x(z) + s * d * k;
      ASSERT_GE(t.hauteur_sol(x, z), 2.3f - 1e-4f) << x << " " << z;
      ASSERT_FALSE(t.est_eau(x, z));
    }
  }
}

// Dans un gué le lit remonte à 0,35 m : on y patauge, et ce n'est jamais de l'eau.
TEST(Gues, LitRemonteEtPasDEau) {
  const auto& t = petit_terrain();
  for (const auto& g : t.gues) {
    EXPECT_NEAR(t.hauteur_sol(g.centre.x, g.centre.y), 0.35, 0.02);
    EXPECT_TRUE(t.dans_eau_gue(g.centre.x, g.centre.y));
    for (double dz = -(g.demi + 1); dz <= g.demi + 1; dz += 1.0)
      for (double dx = -23; dx <= 23; dx += 1.0) {
        const double x = g.centre.x + dx, z = g.centre.y + dz;
        if (t.dist_riviere(x, z) >= t.LIT_RIVIERE + 10) continue;
        ASSERT_TRUE(t.dans_gue(x, z));
        ASSERT_FALSE(t.est_eau(x, z)) << x << " " << z;
        ASSERT_EQ(t.dans_eau_gue(x, z), t.hauteur_sol(x, z) < 1.3f);
      }
    // Juste au-delà du gué, le lit profond : de l'eau.
    EXPECT_TRUE(t.est_eau(t.riviere_x(g.centre.y + 25), g.centre.y + 25));
  }
}

// La Crête de Varenne garde 14 % de sa hauteur sur la route (son col) ; la Crête des Corbeaux n'a pas de col.
TEST(Relief, ColDeLaRoute) {
  const auto& t = petit_terrain();
  const auto& v = t.cretes[0];
  ASSERT_EQ(v.nom, "Crête de Varenne");
  EXPECT_TRUE(v.col_route);
  EXPECT_FALSE(t.cretes[1].col_route);
  // Où la ligne de crête coupe la route (segment (−226, −175)–(−214, −20)).
  const glm::vec2 a = v.pts[2], b = v.pts[3];
  double bas = 0, haut = 1;
  auto ecart = [&](double u) {
    const glm::vec2 p = a + (b - a) * float(u);
    return p.y - t.route_z(p.x);
  };
  for (int k = 0; k < 60; ++k) ((ecart(0.5 * (bas + haut)) < 0) == (ecart(bas) < 0) ? bas : haut) = 0.5 * (bas + haut);
  const glm::vec2 col = a + (b - a) * float(0.5 * (bas + haut));
  ASSERT_LT(t.dist_route(col.x, col.y), 0.01);
  EXPECT_LE(t._relief(col.x, col.y), 0.14 * 29 + 1e-3);
  EXPECT_GE(t._relief(col.x, col.y), 0.14 * 0.72 * 29 - 1e-3);
  // Loin de la route, toute la crête.
  EXPECT_GE(t._relief(v.pts[1].x, v.pts[1].y), 0.72 * 29);
  EXPECT_GE(t._relief(t.cretes[1].pts[1].x, t.cretes[1].pts[1].y), 0.72 * 27);
  // Hors de sa boîte une crête n'ajoute rien.
  EXPECT_EQ(t._relief(0, 700), 0.0);
}

TEST(Relief, ButtesEtCreux) {
  const auto& t = petit_terrain();
  ASSERT_EQ(t.monts.size(), 6u);
  EXPECT_EQ(t.monts[0].nom, "Mont Sarrat");
  EXPECT_EQ(t.monts[3].nom, "Le Creux");
  EXPECT_LT(t.monts[3].h, 0.0f);
  // Au sommet du Mont Sarrat, nettement au-dessus des environs ; au fond du Creux, en dessous.
  EXPECT_GT(t.hauteur_sol(470, 330), t.hauteur_sol(470, 470) + 30);
  EXPECT_LT(t.relief_relatif(-410, 265), 0.0f);
  EXPECT_TRUE(t.en_hauteur(470, 330));
  EXPECT_FALSE(t.en_hauteur(-410, 265));
}

TEST(Hauteurs, VillageAPlat) {
  const auto& t = petit_terrain();
  const glm::vec2 c = t.village_centre;
  for (double a = 0; a < 6.28; a += 0.5)
    EXPECT_NEAR(t.hauteur_sol(c.x + 100 * std::cos(a), c.y + 100 * std::sin(a)), t._h_village, 0.05);
}
