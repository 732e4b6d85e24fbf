// Primitives de maillage : nombre de sommets, normales, couleurs par face, enroulement.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/maths/maths.h"
#include "scripts/modeles/geo.h"

using jeu::Geo;
using moteur::Couleur;

namespace {

const Couleur BLANC{1, 1, 1};

// Chaque triangle rangé (p0, p1, p2) tourne dans le sens des aiguilles d'une montre vu du côté de
// sa normale : le produit (p1 - p0) × (p2 - p0) pointe à l'opposé de la normale enregistrée.
void verifier_enroulement(const moteur::Maillage& m) {
  for (std::size_t i = 0; i + 2 < m.positions.size(); i += 3) {
    const glm::vec3 n = m.normales[i];
    const glm::vec3 g = glm::cross(m.positions[i + 1] - m.positions[i], m.positions[i + 2] - m.positions[i]);
    if (glm::length(g) < 1e-9f || glm::length(n) < 1e-9f) continue;
    EXPECT_LT(glm::dot(g, n), 0.0f) << "triangle " << i / 3;
  }
}

void attendre_vec(glm::vec3 a, glm::vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(Geo, BoiteUnitaireFacesNormalesEtTeintes) {
  moteur::ConstructeurMaillage st;
  Geo::boite(st, {0, 0, 0}, {1, 1, 1}, BLANC);
  auto m = st.finir();
  ASSERT_EQ(m->positions.size(), 36u);
  // Ordre des faces : dessous, dessus, avant, arrière, gauche, droite.
  struct Face {
    glm::vec3 normale;
    float gris;
  };
  const Face faces[6] = {{{0, -1, 0}, 0.6f}, {{0, 1, 0}, 1.0f},  {{0, 0, -1}, 1.0f},
                         {{0, 0, 1}, 0.95f}, {{-1, 0, 0}, 0.88f}, {{1, 0, 0}, 0.88f}};
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 6; ++k) {
      const std::size_t i = f * 6 + k;
      attendre_vec(m->normales[i], faces[f].normale);
      EXPECT_NEAR(m->couleurs[i].r, faces[f].gris, 1e-6f) << "face " << f;
      EXPECT_NEAR(m->couleurs[i].a, 1.0f, 1e-6f);
      // Chaque sommet est sur le plan de sa face.
      EXPECT_NEAR(glm::dot(m->positions[i], faces[f].normale), 0.5f, 1e-6f);
    }
  verifier_enroulement(*m);
}

TEST(Geo, DessusEcraseEnLigne) {
  moteur::ConstructeurMaillage st;
  Geo::boite(st, {0, 0, 0}, {2, 1, 2}, BLANC, 0, 0, 1.0f);  // retrait = demi-largeur
  auto m = st.finir();
  attendre_vec(m->normales[6], {0, 0, 0});  // dessus sans aire
  // L'avant et l'arrière deviennent des triangles : leur normale vient du second produit.
  attendre_vec(m->normales[12], {0, 0, -1});
  attendre_vec(m->normales[18], {0, 0, 1});
  verifier_enroulement(*m);
}

TEST(Geo, CouleurDuDessus) {
  struct Cas {
    Couleur haut;
    float attendu;
  };
  for (const Cas& c : {Cas{Geo::SANS_COULEUR, 0.5f}, Cas{Couleur(0, 0, 0, 1), 0.0f}, Cas{Couleur(0.9f, 0.9f, 0.9f), 0.9f}}) {
    moteur::ConstructeurMaillage st;
    Geo::boite(st, {0, 0, 0}, {1, 1, 1}, Couleur(0.5f, 0.5f, 0.5f), 0, 0, 0, c.haut);
    auto m = st.finir();
    EXPECT_NEAR(m->couleurs[6].r, c.attendu, 1e-6f);
    EXPECT_NEAR(m->couleurs[12].r, 0.5f, 1e-6f);  // l'avant garde la couleur principale
  }
}

TEST(Geo, BiseauxEtRetraitDuDessus) {
  moteur::ConstructeurMaillage st;
  Geo::boite(st, {0, 1, 0}, {2, 1, 4}, BLANC, 1.0f, 0.5f, 0.25f);
  auto m = st.finir();
  // Sommets du dessus (indices 6 à 11) : x dans ±0,75, z de -1 à 1,5.
  float zmin = 9, zmax = -9, xmax = 0;
  for (int i = 6; i < 12; ++i) {
    EXPECT_NEAR(m->positions[i].y, 1.5f, 1e-6f);
    zmin = std::min(zmin, m->positions[i].z);
    zmax = std::max(zmax, m->positions[i].z);
    xmax = std::max(xmax, std::abs(m->positions[i].x));
  }
  EXPECT_NEAR(zmin, -1.0f, 1e-6f);
  EXPECT_NEAR(zmax, 1.5f, 1e-6f);
  EXPECT_NEAR(xmax, 0.75f, 1e-6f);
  // Le glacis avant regarde vers l'avant et le haut.
  EXPECT_LT(m->normales[12].z, 0.0f);
  EXPECT_GT(m->normales[12].y, 0.0f);
  verifier_enroulement(*m);
}

TEST(Geo, CylindreSelonChaqueAxe) {
  for (int axe = 0; axe < 3; ++axe) {
    moteur::ConstructeurMaillage st;
    Geo::cylindre(st, {1, 2, 3}, 0.5f, 2.0f, axe, BLANC, 10);
    auto m = st.finir();
    EXPECT_EQ(m->nombre_triangles(), 40u);
    verifier_enroulement(*m);
    const glm::vec3 t = m->bornes().taille();
    const glm::vec3 centre = m->bornes().centre();
    attendre_vec(centre, {1, 2, 3}, 0.03f);
    EXPECT_NEAR(t[axe == 2 ? 2 : axe], 2.0f, 1e-5f) << "axe " << axe;
    // Les côtés regardent loin de l'axe.
    for (int i = 0; i < 10; ++i) {
      const std::size_t s = i * 12;  // quad de côté : 6 sommets, puis deux bouts de 3
      glm::vec3 radial = m->positions[s] - glm::vec3(1, 2, 3);
      radial[axe == 2 ? 2 : axe] = 0;
      EXPECT_GT(glm::dot(m->normales[s], radial), 0.0f);
    }
  }
}

TEST(Geo, CylindreAxeAvantLeBoutLoinEstDevant) {
  moteur::ConstructeurMaillage st;
  Geo::cylindre(st, {0, 0, 0}, 1.0f, 2.0f, 2, BLANC, 8, moteur::Transformation(), 0.25f);
  auto m = st.finir();
  // Le bout de rayon 0,25 est à z = -1 (l'avant), celui de rayon 1 à z = +1.
  for (const auto& p : m->positions) {
    const float r = std::hypot(p.x, p.y);
    if (std::abs(p.z + 1.0f) < 1e-5f) {
      EXPECT_LE(r, 0.25f + 1e-5f);
    }
  }
  EXPECT_NEAR(m->bornes().max.x, 1.0f, 1e-5f);
}

TEST(Geo, ConePointuVersLeHaut) {
  moteur::ConstructeurMaillage st;
  Geo::cylindre(st, {0, 0, 0}, 1.0f, 2.0f, 1, BLANC, 10, moteur::Transformation(), 0.05f);
  auto m = st.finir();
  for (int i = 0; i < 10; ++i) {
    const std::size_t s = i * 12;
    const glm::vec3 n = m->normales[s];
    glm::vec3 radial = m->positions[s] + m->positions[s + 1] + m->positions[s + 2];
    radial.y = 0;
    EXPECT_GT(glm::dot(n, radial), 0.0f);
    EXPECT_GT(n.y, 0.0f);
    EXPECT_NEAR(m->couleurs[s + 6].r, 0.9f, 1e-6f);  // bouts assombris de 0,1
  }
}

TEST(Geo, QuatreCotesPremierCoteDePlusXVersMoinsZ) {
  moteur::ConstructeurMaillage st;
  Geo::cylindre(st, {0, 0, 0}, 1.0f, 1.0f, 1, BLANC, 4);
  auto m = st.finir();
  // Le premier côté passe par les coins (1, y, 0) et (0, y, -1).
  bool plus_x = false, moins_z = false;
  for (int k = 0; k < 6; ++k) {
    const glm::vec3 p = m->positions[k];
    if (std::abs(p.x - 1) < 1e-5f && std::abs(p.z) < 1e-5f) plus_x = true;
    if (std::abs(p.z + 1) < 1e-5f && std::abs(p.x) < 1e-5f) moins_z = true;
  }
  EXPECT_TRUE(plus_x);
  EXPECT_TRUE(moins_z);
  attendre_vec(m->normales[0], glm::normalize(glm::vec3(1, 0, -1)));
}

TEST(Geo, ToitDebordsEtPans) {
  moteur::ConstructeurMaillage st;
  Geo::toit(st, {0, 3, 0}, {10, 99, 7}, 2.0f, BLANC);
  auto m = st.finir();
  EXPECT_EQ(m->nombre_triangles(), 6u);
  attendre_vec(m->bornes().min, {-5.4f, 3, -3.8f});
  attendre_vec(m->bornes().max, {5.4f, 5, 3.8f});
  verifier_enroulement(*m);
  // Pan avant vers -z et le haut ; pan arrière vers +z, assombri ; pignons vers ±x.
  EXPECT_LT(m->normales[0].z, 0.0f);
  EXPECT_GT(m->normales[0].y, 0.0f);
  EXPECT_GT(m->normales[6].z, 0.0f);
  EXPECT_NEAR(m->couleurs[6].r, 0.85f, 1e-6f);
  EXPECT_NEAR(m->normales[12].x, -1.0f, 1e-5f);
  EXPECT_NEAR(m->normales[15].x, 1.0f, 1e-5f);
  EXPECT_NEAR(m->couleurs[12].r, 0.7f, 1e-6f);
}

TEST(Geo, TransformationTourneAutourDeSonOrigine) {
  for (double a : {0.0, moteur::PI / 2, moteur::PI, 2.0}) {
    moteur::ConstructeurMaillage st;
    Geo::boite(st, {5, 0, 0}, {1, 1, 1}, BLANC, 0, 0, 0, Geo::SANS_COULEUR,
               moteur::Transformation::rotation_y(a));
    auto m = st.finir();
    const glm::vec3 c = m->bornes().centre();
    EXPECT_NEAR(glm::length(glm::vec2(c.x, c.z)), 5.0f, 1e-4f);
    EXPECT_NEAR(c.x, 5.0f * std::cos(a), 1e-4f);
    EXPECT_NEAR(c.z, -5.0f * std::sin(a), 1e-4f);
  }
}

TEST(Geo, QuadOrienteEtTriangleSansAire) {
  moteur::ConstructeurMaillage st;
  const glm::vec3 a{0, 0, 0}, b{1, 0, 0}, c{1, 0, 1}, d{0, 0, 1};
  Geo::_quad_oriente(st, a, b, c, d, {0, 1, 0}, BLANC);
  Geo::_quad_oriente(st, a, b, c, d, {0, -1, 0}, BLANC);
  Geo::_tri(st, a, b, {2, 0, 0}, BLANC);
  auto m = st.finir();
  EXPECT_NEAR(m->normales[0].y, 1.0f, 1e-6f);
  EXPECT_NEAR(m->normales[6].y, -1.0f, 1e-6f);
  attendre_vec(m->normales[12], {0, 0, 0});
  verifier_enroulement(*m);
}
