#include <gtest/gtest.h>

#include <cmath>

#include "moteur/maths/maths.h"
#include "moteur/maths/transformation.h"

using namespace moteur;

namespace {
void attendre_proches(glm::vec3 a, glm::vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace

TEST(Angles, Enveloppe) {
  struct Cas {
    double entree, attendu;
  };
  const Cas cas[] = {
      {0.0, 0.0},           {PI, PI},           {-PI, -PI},          {PI + 0.5, -PI + 0.5},
      {-PI - 0.5, PI - 0.5}, {3 * PI, -PI},     {7 * PI / 2, -PI / 2}, {-7 * PI / 2, PI / 2},
      {100.0, 100.0 - 32 * PI}, {1e6, std::remainder(1e6, 2 * PI)},
  };
  for (const Cas& c : cas) {
    const double r = envelopper_angle(c.entree);
    EXPECT_NEAR(r, c.attendu, 1e-9) << c.entree;
    EXPECT_GE(r, -PI);
    EXPECT_LE(r, PI);
  }
  EXPECT_EQ(envelopper_angle(NAN), 0.0);
}

TEST(Angles, ConventionDesCaps) {
  // Le cap 0 regarde vers -z, π/2 vers -x, -π/2 vers +x, π vers +z.
  attendre_proches(direction_cap(0.0), {0, 0, -1});
  attendre_proches(direction_cap(PI / 2), {-1, 0, 0});
  attendre_proches(direction_cap(-PI / 2), {1, 0, 0});
  attendre_proches(direction_cap(PI), {0, 0, 1});
  // cap_de est l'inverse, même pour une direction non unitaire ; rotation_y tourne l'avant -z vers le cap.
  for (double h : {-3.0, -2.0, -0.7, 0.0, 0.3, 1.2, 2.9}) {
    const glm::vec3 d = direction_cap(h);
    EXPECT_NEAR(cap_de(xz(d) * 7.0f), h, 1e-6) << h;
    attendre_proches(Transformation::rotation_y(h).appliquer_vecteur({0, 0, -1}), d);
  }
  EXPECT_EQ(cap_de({0.0f, 0.0f}), 0.0);
  EXPECT_EQ(en3d({2.0f, 3.0f}, 5.0f), glm::vec3(2, 5, 3));
}

TEST(Transformations, CompositionInverseEtMatrice) {
  const Transformation a = Transformation::rotation_y(0.7).echellee({2, 1, 0.5f}) * Transformation(glm::mat3(1.0f), {1, 2, 3});
  Transformation b = Transformation::rotation_y(-1.1).tournee({1, 0, 0}, 0.4);
  b.origine = {-4, 0.5f, 2};
  const glm::vec3 p(0.3f, -1.2f, 5.0f);
  attendre_proches((a * b).appliquer(p), a.appliquer(b.appliquer(p)));
  attendre_proches(a.inverse().appliquer(a.appliquer(p)), p, 1e-4f);
  attendre_proches((b * b.inverse()).origine, {0, 0, 0});
  const glm::vec4 m = a.matrice() * glm::vec4(p, 1.0f);
  attendre_proches(glm::vec3(m), a.appliquer(p));
  attendre_proches(a.appliquer_vecteur(p) + a.origine, a.appliquer(p));
}

TEST(Transformations, RegardAvecHautDeSecours) {
  struct Cas {
    glm::vec3 depuis, cible;
  };
  const Cas cas[] = {
      {{0, 0, 0}, {0, 0, -5}}, {{1, 2, 3}, {4, -2, 0}}, {{0, 10, 0}, {0, 0, 0}},  // droit vers le bas
      {{0, 0, 0}, {0, 3, 0}},                                                   // droit vers le haut
  };
  for (const Cas& c : cas) {
    const Transformation t = Transformation::regard(c.depuis, c.cible);
    const glm::vec3 avant = t.appliquer_vecteur({0, 0, -1});
    attendre_proches(avant, glm::normalize(c.cible - c.depuis));
    // Base orthonormée directe, sans NaN.
    EXPECT_NEAR(glm::determinant(t.base), 1.0f, 1e-5f);
    attendre_proches(glm::vec3(glm::length(t.base[0]), glm::length(t.base[1]), glm::length(t.base[2])), {1, 1, 1});
    EXPECT_NEAR(glm::dot(t.base[0], t.base[1]), 0.0f, 1e-5f);
    attendre_proches(t.origine, c.depuis);
  }
  // Hors du cas parallèle, l'axe y reste du côté du haut demandé et l'axe x horizontal.
  const Transformation t = Transformation::regard({0, 5, 0}, {3, 0, -4});
  EXPECT_GT(t.base[1].y, 0.0f);
  EXPECT_NEAR(t.base[0].y, 0.0f, 1e-6f);
  // Même point : base identité.
  EXPECT_EQ(Transformation::regard({1, 1, 1}, {1, 1, 1}).base, glm::mat3(1.0f));
}

TEST(Transformations, Interpolation) {
  Transformation a = Transformation::rotation_y(0.2);
  a.origine = {0, 0, 0};
  Transformation b = Transformation::rotation_y(2.2).echellee({3, 3, 3});
  b.origine = {10, 0, -4};
  const Transformation m = interpoler(a, b, 0.5f);
  attendre_proches(m.origine, {5, 0, -2});
  // Rotation au milieu (cap 1.2) et échelle moyenne (2).
  attendre_proches(m.appliquer_vecteur({0, 0, -1}), direction_cap(1.2) * 2.0f, 1e-4f);
  // Bornes exactes, et chemin le plus court entre des caps de part et d'autre de ±π.
  attendre_proches(interpoler(a, b, 0.0f).appliquer_vecteur({1, 0, 0}), a.appliquer_vecteur({1, 0, 0}), 1e-5f);
  attendre_proches(interpoler(a, b, 1.0f).appliquer_vecteur({1, 0, 0}), b.appliquer_vecteur({1, 0, 0}), 1e-4f);
  const Transformation c = interpoler(Transformation::rotation_y(3.0), Transformation::rotation_y(-3.0), 0.5f);
  attendre_proches(c.appliquer_vecteur({0, 0, -1}), direction_cap(PI), 1e-5f);
}
