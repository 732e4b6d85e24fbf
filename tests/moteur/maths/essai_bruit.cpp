#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "moteur/maths/bruit.h"

using namespace moteur;

TEST(Bruit, DeterminismeEtGraines) {
  const Bruit a(17, 0.01, 5), b(17, 0.01, 5), c(18, 0.01, 5);
  int differences = 0;
  for (int i = 0; i < 200; ++i) {
    const double x = i * 13.7 - 900.0, y = i * -7.3 + 45.0;
    EXPECT_EQ(a.valeur(x, y), b.valeur(x, y));
    differences += std::fabs(a.valeur(x, y) - c.valeur(x, y)) > 1e-3;
  }
  EXPECT_GT(differences, 180);
  // Même à l'origine deux graines donnent deux valeurs.
  EXPECT_NE(a.valeur(0, 0), c.valeur(0, 0));
}

TEST(Bruit, PlageEtVariete) {
  for (int octaves : {1, 5}) {
    const Bruit b(3, 0.05, octaves);
    double mini = 1e9, maxi = -1e9, somme = 0.0;
    const int n = 400;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double v = b.valeur(i * 1.37, j * 1.91);
        mini = std::min(mini, v);
        maxi = std::max(maxi, v);
        somme += v;
      }
    EXPECT_GE(mini, -1.05);
    EXPECT_LE(maxi, 1.05);
    // Les valeurs occupent bien la plage et se centrent sur 0.
    EXPECT_LT(mini, -0.5) << octaves;
    EXPECT_GT(maxi, 0.5) << octaves;
    EXPECT_NEAR(somme / (n * n), 0.0, 0.05);
  }
}

TEST(Bruit, Lissite) {
  // Deux points voisins (un millième de la période de base) donnent des valeurs proches ; le bruit n'est
  // pas constant pour autant.
  const Bruit b(99, 0.02, 5);
  double saut_max = 0.0, ecart = 0.0;
  for (int i = 0; i < 5000; ++i) {
    const double x = i * 3.1, y = i * 1.7;
    saut_max = std::max(saut_max, std::fabs(b.valeur(x + 0.05, y) - b.valeur(x, y)));
    saut_max = std::max(saut_max, std::fabs(b.valeur(x, y + 0.05) - b.valeur(x, y)));
    ecart = std::max(ecart, std::fabs(b.valeur(x, y) - b.valeur(0, 0)));
  }
  EXPECT_LT(saut_max, 0.05);
  EXPECT_GT(ecart, 0.3);
}

TEST(Bruit, Reglages) {
  Bruit b(5, 0.01, 5);
  const double v = b.valeur(123.0, 456.0);
  b.regler_frequence(0.02);
  EXPECT_NE(b.valeur(123.0, 456.0), v);
  // Doubler la fréquence revient à lire deux fois plus loin.
  EXPECT_DOUBLE_EQ(b.valeur(123.0, 456.0), Bruit(5, 0.01, 5).valeur(246.0, 912.0));
  b.regler_frequence(0.01);
  b.regler_octaves(1);
  const double une = b.valeur(123.0, 456.0);
  EXPECT_NE(une, v);
  b.regler_octaves(0);  // borné à une octave
  EXPECT_EQ(b.octaves(), 1);
  EXPECT_EQ(b.valeur(123.0, 456.0), une);
  b.regler_octaves(5);
  b.regler_gain(0.8);
  EXPECT_NE(b.valeur(123.0, 456.0), v);
}
