// Recherche de positions à couvert, blocages des travaux du génie, ponts du génie.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/maths/maths.h"
#include "tests/scripts/champ/terrain_essai.h"

using essai::centre;
using jeu::Terrain;

namespace {
float plan(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }
glm::vec3 anneau(glm::vec3 c, int i, double ecart) {
  const double a = 2 * moteur::PI * i / 8 + 0.3, d = ecart * (1 + i / 8);
  return {float(c.x + std::cos(a) * d), 10.0f, float(c.z + std::sin(a) * d)};
}
}  // namespace

TEST(MeilleursCouverts, SansCouvertLesAnneaux) {
  essai::CartePlate p;
  Terrain& t = *p;
  const glm::vec3 c = centre(t, 100, 150, 10);
  EXPECT_TRUE(t.meilleurs_couverts(c, 60, Terrain::PIED, Terrain::AUCUN_POINT, 0).empty());
  const auto r = t.meilleurs_couverts(c, 60, Terrain::PIED, Terrain::AUCUN_POINT, 3);
  ASSERT_EQ(r.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(r[i].x, anneau(c, i, 16).x, 1e-4);
    EXPECT_NEAR(r[i].z, anneau(c, i, 16).z, 1e-4);
    EXPECT_FLOAT_EQ(r[i].y, 10.0f);
  }
  // Les anneaux ne donnent presque rien quand tout est fermé autour : le point libre du centre complète.
  // (Fermé assez loin pour que chaque point d'anneau soit ramené sur la seule cellule libre, au centre.)
  t.bloquer_segment({c.x - 150, c.z}, {c.x + 150, c.z}, 150.0, {Terrain::PIED});
  t._regler_bloque(Terrain::PIED, t._idx(c.x, c.z), false);
  const auto s = t.meilleurs_couverts(c, 60, Terrain::PIED, Terrain::AUCUN_POINT, 4);
  ASSERT_EQ(s.size(), 4u);
  for (const glm::vec3& q : s) EXPECT_EQ(q, c);
}

TEST(MeilleursCouverts, TalusMenaceMasqueEtBonus) {
  essai::CartePlate p;
  Terrain& t = *p;
  const glm::vec3 c = centre(t, 100, 150, 10);
  // Un talus le long de x, 7 m au nord du centre (les candidats sont une cellule sur deux).
  t.talus = {{{c.x - 40, c.z + 7}, {c.x + 40, c.z + 7}}};
  p.refaire();
  const glm::vec3 nord = c + glm::vec3(0, 0, 300), sud = c + glm::vec3(0, 0, -300);
  auto au_talus = [&](const glm::vec3& q) {
    const int k = t._idx(q.x, q.z);
    return t.talus_pres[k] >= 0 && !(t.occ[k] & Terrain::F_TALUS);
  };
  // Sans menace, ou menace de l'autre côté : le talus compte.
  for (const glm::vec3& m : {Terrain::AUCUN_POINT, nord}) {
    const auto r = t.meilleurs_couverts(c, 40, Terrain::CHENILLES, m, 2, 16, 0.0);
    EXPECT_TRUE(au_talus(r[0]) && au_talus(r[1]));
    EXPECT_GE(plan(r[0], r[1]), 16.0f - 1e-3f);
    if (!Terrain::est_aucun_point(m)) {
      EXPECT_LT(r[0].z, c.z + 7);  // du bon côté du talus
    }
  }
  // Menace au sud : les cellules au sud du talus ne sont plus couvertes, celles du nord le sont.
  const auto s = t.meilleurs_couverts(c, 40, Terrain::CHENILLES, sud, 1, 16, 0.0);
  EXPECT_TRUE(au_talus(s[0]));
  EXPECT_GT(s[0].z, c.z + 7);
  // Un bonus négatif retire les candidats ; un bonus seul crée des candidats, masqués ou non.
  const auto n = t.meilleurs_couverts(c, 40, Terrain::CHENILLES, Terrain::AUCUN_POINT, 1, 16, 0.5,
                                      [](const glm::vec3&) { return -5.0; });
  EXPECT_NEAR(n[0].x, anneau(c, 0, 16).x, 1e-4);
  // Une bosse cache le sud-est à la menace : sans couvert et sans bonus, pas de prime de masque.
  const int nh = t.RES + 1;
  for (int j = 0; j < nh; ++j)
    for (int i = 0; i < nh; ++i) {
      const float z = float(-t.DEMI + j * t.PAS);
      if (z > c.z - 60 && z < c.z - 50) t.hauteurs[j * nh + i] = 40.0f;
    }
  const glm::vec3 menace = c + glm::vec3(0, 0, -200);
  const auto m0 = t.meilleurs_couverts(c + glm::vec3(0, 0, -30), 20, Terrain::CHENILLES, menace, 1, 16, 0.5,
                                       [](const glm::vec3&) { return 0.0; });
  EXPECT_NEAR(m0[0].x, anneau(c + glm::vec3(0, 0, -30), 0, 16).x, 1e-4);
  // Avec un petit bonus partout, les cellules cachées gagnent le masque et passent devant.
  const auto m1 = t.meilleurs_couverts(c + glm::vec3(0, 0, -30), 20, Terrain::CHENILLES, menace, 1, 16, 0.5,
                                       [](const glm::vec3&) { return 0.1; });
  EXPECT_FALSE(t.ligne_de_vue(menace + glm::vec3(0, 3, 0), m1[0] + glm::vec3(0, 2.2f, 0)));
}

// Deux cellules couvertes à 12 m avec un écart de 16 m : seule la meilleure est prise.
TEST(MeilleursCouverts, EcartEntreLesPositions) {
  essai::CartePlate p;
  Terrain& t = *p;
  const glm::vec3 c = centre(t, 100, 150, 10);
  auto k = [&t](int i, int j) { return j * t.NAV_N + i; };
  t.occ[k(100, 150)] |= Terrain::F_BOIS;  // lisière, à 0 m du centre
  t.occ[k(102, 150)] |= Terrain::F_BOIS;  // lisière, à 12 m
  const auto r = t.meilleurs_couverts(c, 60, Terrain::CHENILLES, Terrain::AUCUN_POINT, 2);
  EXPECT_EQ(t.monde_vers_cellule(r[0]), glm::ivec2(100, 150));
  EXPECT_NE(t.monde_vers_cellule(r[1]), glm::ivec2(102, 150));
  EXPECT_GE(plan(r[0], r[1]), 16.0f - 1e-3f);
  // Un rayon nul : la seule cellule du centre, sans division par zéro.
  const auto z = t.meilleurs_couverts(c, 0, Terrain::CHENILLES, Terrain::AUCUN_POINT, 1);
  EXPECT_EQ(t.monde_vers_cellule(z[0]), glm::ivec2(100, 150));
  EXPECT_TRUE(std::isfinite(z[0].y));
}

TEST(Blocages, SegmentCourtEtMurDeGabions) {
  essai::CartePlate p;
  Terrain& t = *p;
  // Segment de 1,5 m à cheval sur deux cellules : ses deux bouts sont pris.
  const glm::vec3 c = centre(t, 100, 100);
  const auto l = t.bloquer_segment({c.x + 2.9f, c.z}, {c.x + 4.4f, c.z}, 0.1, {Terrain::ROUES});
  ASSERT_EQ(l.size(), 2u);
  EXPECT_TRUE(t.est_bloque({100, 100}, Terrain::ROUES));
  EXPECT_TRUE(t.est_bloque({101, 100}, Terrain::ROUES));
  EXPECT_FALSE(t.est_bloque({101, 100}, Terrain::PIED));
  t.debloquer(l);
  EXPECT_FALSE(t.est_bloque({101, 100}, Terrain::ROUES));
  t.debloquer({});
  // Un mur de gabions de 3 m coupe la vue en dessous de son sommet.
  const glm::vec3 a = centre(t, 100, 120, 12), b = centre(t, 130, 120, 12);
  const glm::vec3 m = centre(t, 115, 120);
  const auto mur = t.bloquer_segment({m.x, m.z - 20}, {m.x, m.z + 20}, 1.5,
                                     {Terrain::PIED, Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN}, 3.0);
  EXPECT_FALSE(t.ligne_de_vue(a, b));
  EXPECT_TRUE(t.ligne_de_vue(a + glm::vec3(0, 1.5f, 0), b + glm::vec3(0, 1.5f, 0)));
  EXPECT_FALSE(t.ligne_libre(a, b, Terrain::PIED));
  t.debloquer(mur);
  EXPECT_TRUE(t.ligne_de_vue(a, b));
  EXPECT_TRUE(t.ligne_libre(a, b, Terrain::PIED));
}

// Travaux qui se chevauchent : retirés à l'envers, tout revient ; sinon chaque cellule prend l'état
// noté par le dernier retiré.
TEST(Blocages, ChevauchementsEtOrdreDeRetrait) {
  essai::CartePlate p;
  Terrain& t = *p;
  const glm::vec3 c = centre(t, 80, 80);
  const auto avant = t.bloques;
  const std::vector<int> tous = {Terrain::PIED, Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN};
  auto accord = [&] {
    for (int g = 0; g < 4; ++g)
      for (int k = 0; k < t.NAV_N * t.NAV_N; ++k)
        ASSERT_EQ(t.navs[g].bloque({k % t.NAV_N, k / t.NAV_N}), t.bloques[g][k] == 1);
  };
  auto w1 = t.bloquer_segment({c.x, c.z}, {c.x + 40, c.z}, 2.5, {Terrain::ROUES, Terrain::COMMUN});
  auto w2 = t.bloquer_segment({c.x + 20, c.z - 20}, {c.x + 20, c.z + 20}, 1.5, tous, 3.0);
  accord();
  t.debloquer(w2);
  t.debloquer(w1);
  EXPECT_EQ(t.bloques, avant);
  accord();
  for (std::uint8_t h : t.mur_h) ASSERT_EQ(h, 0);
  w1 = t.bloquer_segment({c.x, c.z}, {c.x + 40, c.z}, 2.5, {Terrain::ROUES, Terrain::COMMUN});
  w2 = t.bloquer_segment({c.x + 20, c.z - 20}, {c.x + 20, c.z + 20}, 1.5, tous, 3.0);
  t.debloquer(w1);
  t.debloquer(w2);
  accord();
  const glm::ivec2 croisement = t.monde_vers_cellule({c.x + 20, 0, c.z});
  EXPECT_TRUE(t.est_bloque(croisement, Terrain::ROUES));  // w2 avait noté la cellule fermée par w1
  EXPECT_FALSE(t.est_bloque(croisement, Terrain::PIED));
}

TEST(PontsGenie, OuvreLEauGardeLesMaisons) {
  essai::CarteNeuve carte;
  Terrain& t = *carte;
  const auto avant = t.bloques;
  const double z = 200.0, x = t.riviere_x(z);
  const glm::vec3 milieu(float(x), 0, float(z));
  ASSERT_TRUE(t.est_bloque(t.monde_vers_cellule(milieu), Terrain::PIED));
  ASSERT_TRUE(t.est_eau(x, z));
  auto pont = t.ajouter_pont({float(x), float(z)}, {1, 0}, 30, 4, 3.0);
  for (int g = 0; g < 4; ++g) EXPECT_FALSE(t.est_bloque(t.monde_vers_cellule(milieu), g)) << g;
  EXPECT_FALSE(t.est_eau(x, z));
  EXPECT_TRUE(t.roulable(milieu, Terrain::ROUES));
  EXPECT_FLOAT_EQ(t.hauteur(x, z), 3.0f);
  EXPECT_LT(t.hauteur_sol(x, z), 0.0f);
  EXPECT_TRUE(t.sur_pont(x, z));
  // Un pont posé sur une maison : ses cellules restent fermées aux véhicules, ouvertes à pied.
  const glm::vec2 m = t.maisons[0].centre;
  auto sur_maison = t.ajouter_pont(m, {1, 0}, 10, 3, 6.0);
  const glm::ivec2 cm = t.monde_vers_cellule({m.x, 0, m.y});
  ASSERT_TRUE(t._maison_bloc[cm.y * t.NAV_N + cm.x]);
  EXPECT_FALSE(t.est_bloque(cm, Terrain::PIED));
  for (int g : {Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN}) EXPECT_TRUE(t.est_bloque(cm, g));
  t.retirer_pont(sur_maison);
  t.retirer_pont(pont);
  EXPECT_EQ(t.bloques, avant);
  EXPECT_TRUE(t.ponts_genie.empty());
  EXPECT_TRUE(t.est_eau(x, z));
  EXPECT_LT(t.hauteur(x, z), 0.0f);
}
