#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/chemins/aetoile_graphe.h"
#include "moteur/maths/aleatoire.h"

using namespace moteur;
using V = glm::vec2;

namespace {
// Carré 0-1-2-3 de côté 10, avec une diagonale 0-2 et un point 4 en cul-de-sac au bout du 2.
struct GrapheCarre : ::testing::Test {
  AEtoileGraphe g;
  void SetUp() override {
    g.ajouter_point(0, {0, 0});
    g.ajouter_point(1, {10, 0});
    g.ajouter_point(2, {10, 10});
    g.ajouter_point(3, {0, 10});
    g.ajouter_point(4, {20, 10});
    g.relier(0, 1);
    g.relier(1, 2);
    g.relier(2, 3);
    g.relier(3, 0);
    g.relier(0, 2);
    g.relier(2, 4);
  }
  double cout(const std::vector<int>& ids) {
    double c = 0.0;
    for (std::size_t i = 1; i < ids.size(); ++i) {
      EXPECT_TRUE(g.relies(ids[i - 1], ids[i]));
      c += glm::length(g.position(ids[i]) - g.position(ids[i - 1])) * g.poids(ids[i]);
    }
    return c;
  }
};
}  // namespace

TEST_F(GrapheCarre, PlusCourtCheminEtPoints) {
  EXPECT_EQ(g.chemin_ids(0, 4), (std::vector<int>{0, 2, 4}));
  EXPECT_GE(g.noeuds_developpes(), 3u);
  EXPECT_EQ(g.chemin_points(0, 4), (std::vector<V>{{0, 0}, {10, 10}, {20, 10}}));
  EXPECT_EQ(g.chemin_ids(3, 3), (std::vector<int>{3}));
  EXPECT_EQ(g.noeuds_developpes(), 0u);  // rien à développer pour un seul point
}

TEST_F(GrapheCarre, PoidsDuPointEntre) {
  // Entrer en 2 coûte trois fois sa longueur : 0 -> 1 -> 2 (10 + 30) bat 0 -> 2 (14,1 × 3 = 42,4).
  g.regler_poids(2, 3.0f);
  EXPECT_EQ(g.chemin_ids(0, 2), (std::vector<int>{0, 1, 2}));
  EXPECT_NEAR(cout(g.chemin_ids(0, 2)), 40.0, 1e-4);
  // Un poids sous 1 reste exact : l'estimation suit le plus petit poids.
  g.regler_poids(2, 1.0f);
  g.regler_poids(1, 0.1f);
  g.regler_poids(3, 0.1f);
  EXPECT_NEAR(cout(g.chemin_ids(0, 2)), 11.0, 1e-4);
  CaptureJournal j;
  g.regler_poids(1, -1.0f);
  EXPECT_TRUE(j.contient("[kervo] poids de point refusé"));
  EXPECT_FLOAT_EQ(g.poids(1), 0.1f);
}

TEST_F(GrapheCarre, PointsDesactivesEtSensUnique) {
  g.regler_desactive(2, true);
  EXPECT_TRUE(g.chemin_ids(0, 4).empty());  // 4 n'est joignable que par 2
  EXPECT_TRUE(g.chemin_ids(0, 2).empty());
  EXPECT_TRUE(g.chemin_ids(2, 0).empty());
  EXPECT_EQ(g.chemin_ids(1, 3), (std::vector<int>{1, 0, 3}));
  g.regler_desactive(2, false);
  // Lien à sens unique : 4 -> 5 -> 1 mais jamais 1 -> 5.
  g.ajouter_point(5, {15, 0});
  g.relier(4, 5, false);
  g.relier(5, 1, false);
  EXPECT_EQ(g.chemin_ids(4, 1), (std::vector<int>{4, 5, 1}));
  EXPECT_EQ(g.chemin_ids(1, 4), (std::vector<int>{1, 2, 4}));
  EXPECT_TRUE(g.relies(4, 5));
  EXPECT_FALSE(g.relies(5, 4));
  g.delier(2, 4, false);  // ne garde que 4 -> 2
  EXPECT_FALSE(g.relies(2, 4));
  EXPECT_TRUE(g.relies(4, 2));
  EXPECT_TRUE(g.chemin_ids(1, 4).empty());
}

TEST_F(GrapheCarre, PointProcheEtModifications) {
  EXPECT_EQ(g.point_proche({3, 1}), 0);
  EXPECT_EQ(g.point_proche({5, 0}), 0);  // à égale distance de 0 et 1 : le plus petit identifiant
  EXPECT_EQ(g.point_proche({6, 10}), 2);
  g.regler_desactive(0, true);
  EXPECT_EQ(g.point_proche({3, 1}), 1);
  EXPECT_EQ(g.point_proche({1, 2}, true), 0);
  // Même identifiant ajouté de nouveau : déplacé, liens gardés.
  g.ajouter_point(3, {0, 12});
  EXPECT_EQ(g.position(3), V(0, 12));
  EXPECT_EQ(g.voisins(3), (std::vector<int>{0, 2}));
  // Retirer un point retire ses liens ; son rang resservi ne reprend pas ses liens.
  EXPECT_TRUE(g.retirer_point(2));
  EXPECT_FALSE(g.retirer_point(2));
  EXPECT_FALSE(g.a_point(2));
  EXPECT_TRUE(g.chemin_ids(1, 4).empty());
  EXPECT_EQ(g.voisins(1), (std::vector<int>{0}));
  g.ajouter_point(9, {30, 30});
  EXPECT_TRUE(g.voisins(9).empty());
  EXPECT_EQ(g.points(), (std::vector<int>{0, 1, 3, 4, 9}));
  CaptureJournal j;
  EXPECT_TRUE(g.chemin_ids(1, 77).empty());
  EXPECT_TRUE(j.contient("[kervo] chemin demandé entre des points inconnus"));
  g.vider();
  EXPECT_EQ(g.nombre_points(), 0u);
  EXPECT_EQ(g.point_proche({0, 0}), -1);
}

TEST(AEtoileGraphe, CoutOptimalSurGraphesAleatoires) {
  Aleatoire a(77);
  const int n = 60;
  for (int essai = 0; essai < 10; ++essai) {
    AEtoileGraphe g;
    std::vector<V> pos(n);
    std::vector<float> poids(n);
    for (int i = 0; i < n; ++i) {
      pos[i] = V(a.reel(0, 100), a.reel(0, 100));
      poids[i] = static_cast<float>(a.reel(0.5, 3.0));
      g.ajouter_point(i * 10, pos[i], poids[i]);  // identifiants épars
    }
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> d(n * n, inf);
    for (int i = 0; i < n; ++i) d[i * n + i] = 0.0;
    for (int k = 0; k < 150; ++k) {
      const int i = static_cast<int>(a.entier(0, n - 1)), j = static_cast<int>(a.entier(0, n - 1));
      if (i == j) continue;
      const bool deux = a.reel() < 0.7;
      g.relier(i * 10, j * 10, deux);
      const double l = glm::length(pos[i] - pos[j]);
      d[i * n + j] = std::min(d[i * n + j], l * poids[j]);
      if (deux) d[j * n + i] = std::min(d[j * n + i], l * poids[i]);
    }
    for (int k = 0; k < n; ++k)  // Floyd-Warshall : l'oracle
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) d[i * n + j] = std::min(d[i * n + j], d[i * n + k] + d[k * n + j]);
    for (int q = 0; q < 40; ++q) {
      const int i = static_cast<int>(a.entier(0, n - 1)), j = static_cast<int>(a.entier(0, n - 1));
      const auto ids = g.chemin_ids(i * 10, j * 10);
      if (std::isinf(d[i * n + j])) {
        EXPECT_TRUE(ids.empty());
        continue;
      }
      ASSERT_FALSE(ids.empty());
      EXPECT_EQ(ids.front(), i * 10);
      EXPECT_EQ(ids.back(), j * 10);
      double c = 0.0;
      for (std::size_t k = 1; k < ids.size(); ++k) {
        ASSERT_TRUE(g.relies(ids[k - 1], ids[k]));
        c += glm::length(g.position(ids[k]) - g.position(ids[k - 1])) * g.poids(ids[k]);
      }
      EXPECT_NEAR(c, d[i * n + j], 1e-3 * (1 + c));
    }
  }
}
