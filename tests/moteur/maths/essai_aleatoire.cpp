#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "moteur/maths/aleatoire.h"

using namespace moteur;

TEST(Aleatoire, SuiteFixeParGraine) {
  // Valeurs de référence de xoshiro256** semé par splitmix64 : les mêmes sur toute machine.
  Aleatoire a(0), b(12345);
  EXPECT_EQ(a.brut(), 0x99ec5f36u);
  EXPECT_EQ(a.brut(), 0xbf6e1f78u);
  EXPECT_EQ(a.brut(), 0x1a5f849du);
  EXPECT_EQ(b.brut(), 0xbe6a3637u);
  EXPECT_EQ(b.brut(), 0x214aaa06u);
  EXPECT_EQ(b.brut(), 0xf69d16deu);
}

TEST(Aleatoire, InstancesIndependantesEtRepetables) {
  Aleatoire a(42), b(42), autre(43);
  std::vector<double> suite_a;
  for (int i = 0; i < 50; ++i) {
    suite_a.push_back(a.reel());
    autre.reel();  // tirer sur une autre instance ne change pas la suite de a
  }
  int differences = 0;
  Aleatoire c(43);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(b.reel(), suite_a[i]);
    differences += c.reel() != suite_a[i];
  }
  EXPECT_GT(differences, 45);
  // Regrainer repart du début ; le générateur commun tire sans toucher aux autres.
  Aleatoire::partage().entier(0, 10);
  a.regler_graine(42);
  EXPECT_EQ(a.reel(), suite_a[0]);
}

TEST(Aleatoire, BornesEtUniformite) {
  Aleatoire a(7);
  std::set<std::int64_t> vus;
  int comptes[6] = {};
  for (int i = 0; i < 60000; ++i) {
    const double r = a.reel();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    const double s = a.reel(-2.0, 3.0);
    ASSERT_GE(s, -2.0);
    ASSERT_LT(s, 3.0);
    const std::int64_t e = a.entier(-2, 3);
    ASSERT_GE(e, -2);
    ASSERT_LE(e, 3);
    ++comptes[e + 2];
  }
  for (int c : comptes) EXPECT_NEAR(c, 10000, 500);  // les deux bornes sont tirées autant que le reste
  EXPECT_EQ(a.entier(5, 5), 5);
  for (int i = 0; i < 100; ++i) vus.insert(a.entier(3, 1));  // bornes inversées
  EXPECT_EQ(vus, (std::set<std::int64_t>{1, 2, 3}));
  // Étendue entière maximale : pas de division par zéro.
  a.entier(INT64_MIN, INT64_MAX);
}
