// Bois, village, talus et sentiers ; génération identique d'une partie à l'autre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/scripts/champ/terrain_essai.h"

using essai::petit_terrain;
using jeu::Terrain;

namespace {
const float BOIS_FIXES[14][3] = {
    {-180, 40, 48}, {-300, -250, 52}, {-120, -260, 44}, {395, 245, 50}, {560, 175, 46},
    {300, -560, 66}, {-560, 330, 50}, {-80, 330, 46},  {520, -300, 44}, {-430, -120, 40},
    {200, 470, 52},  {600, -420, 40}, {30, -260, 38},  {390, 120, 34},
};
int indice_fixe(const Terrain& t, const glm::vec3& b) {
  for (int k = 0; k < 14; ++k)
    if (std::abs(b.x - BOIS_FIXES[k][0] * t.E) < 1e-2 && std::abs(b.y - BOIS_FIXES[k][1] * t.E) < 1e-2)
      return k;
  return -1;
}

// Règles que tout bois posé respecte, sur la carte configurée.
void verifier_bois(const Terrain& t) {
  const double E = t.E;
  const glm::vec2 departs[2] = {{float(-620 * E), float(t.route_z(-620 * E))},
                                {float(620 * E), float(t.route_z(620 * E))}};
  bool fixes_commences = false;
  int aleatoires = 0;
  // Le premier bois est fixe, posé avant ceux du hasard, loin de tout ce qui les arrête.
  ASSERT_FALSE(t.bois.empty());
  EXPECT_EQ(t.bois[0], glm::vec3(float(-620 * E), float(-620 * E), float(50 * E)));
  for (const glm::vec2& d : departs) EXPECT_GE(glm::distance(glm::vec2(t.bois[0]), d), t.bois[0].z + 90 * E);
  EXPECT_GE(t.dist_riviere(t.bois[0].x, t.bois[0].y), t.bois[0].z + 30);
  EXPECT_GE(t.dist_route(t.bois[0].x, t.bois[0].y), t.bois[0].z + 18);
  EXPECT_FALSE(t._point_reserve(glm::vec2(t.bois[0]), t.bois[0].z + 45));
  for (std::size_t k = 1; k < t.bois.size(); ++k) {
    const glm::vec3& b = t.bois[k];
    const glm::vec2 c(b.x, b.y);
    const int f = indice_fixe(t, b);
    if (f < 0) {
      ASSERT_FALSE(fixes_commences) << "les bois aléatoires viennent d'abord";
      ++aleatoires;
      for (const glm::vec2& d : departs) EXPECT_GE(glm::distance(c, d), b.z + 90 * E);
      EXPECT_GE(t.dist_riviere(b.x, b.y), b.z + 30);
      EXPECT_GE(t.dist_route(b.x, b.y), b.z + 18);
      EXPECT_GE(b.z, 55 * E - 1e-3);
      EXPECT_LE(b.z, 120 * E + 1e-3);
    } else {
      fixes_commences = true;
      EXPECT_FLOAT_EQ(b.z, float(BOIS_FIXES[f][2] * E));
      EXPECT_GE(t.dist_riviere(b.x, b.y), b.z + 28);
      EXPECT_GE(t.dist_route(b.x, b.y), b.z + 14);
      EXPECT_FALSE(t._point_reserve(c, b.z + 45));
    }
    EXPECT_GE(glm::distance(c, t.village_centre), Terrain::VILLAGE_RAYON + b.z + 10);
  }
  EXPECT_LE(aleatoires, 9);
  for (std::size_t i = 0; i < t.bois.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GE(glm::distance(glm::vec2(t.bois[i]), glm::vec2(t.bois[j])), t.bois[i].z + t.bois[j].z + 20);
}

// Règles que tout talus aléatoire respecte : au moins 18 m, loin du bord et des bois.
void verifier_talus(const Terrain& t, std::size_t nb_aleatoires) {
  const float pas = t.E == 1.0 ? 3.0f : 6.0f;
  for (std::size_t k = 0; k < nb_aleatoires; ++k) {
    const auto& ta = t.talus[k];
    const float l = glm::distance(ta.a, ta.b);
    EXPECT_GE(l, 18.0f - 1e-3f);
    const glm::vec2 dir = (ta.b - ta.a) / l;
    for (float s = 0; s <= l + 1e-3f; s += pas) {
      const glm::vec2 p = ta.a + dir * s;
      ASSERT_LE(std::max(std::abs(p.x), std::abs(p.y)), t.DEMI - 40 + 1e-3);
      for (const glm::vec3& b : t.bois) ASSERT_GE(glm::distance(p, glm::vec2(b)), b.z + 6 - 1e-3);
      ASSERT_GE(t.dist_route(p.x, p.y), 16 - 1e-3);
      ASSERT_LE(t.pente(p.x, p.y), 0.22f + 1e-5f);
    }
  }
}
}  // namespace

TEST(Generation, IdentiqueDUnePartieALAutre) {
  for (bool grand : {false, true}) {
    essai::CarteNeuve a(grand), b(grand);
    EXPECT_EQ(essai::empreinte(*a), essai::empreinte(*b)) << (grand ? "grande" : "petite");
    EXPECT_EQ(a->bois.size(), b->bois.size());
    EXPECT_EQ(a->talus.size(), b->talus.size());
    EXPECT_GT(a->talus.size(), 20u);
  }
  // La petite carte n'est pas la grande réduite : les deux empreintes diffèrent.
  essai::CarteNeuve g(true);
  const auto hg = essai::empreinte(*g);
  EXPECT_NE(hg, essai::empreinte(petit_terrain()));
}

TEST(Bois, ReglesDePlacementSurLesDeuxCartes) {
  verifier_bois(petit_terrain());
  // Le 7e bois fixe touche le tracé de ravitaillement du joueur : il est laissé de côté.
  for (const glm::vec3& b : petit_terrain().bois) EXPECT_NE(indice_fixe(petit_terrain(), b), 6);
  essai::CarteNeuve grande(true);
  verifier_bois(*grande);
}

// Le test par cercles et la grille donnent la même réponse au centre de chaque cellule.
TEST(Bois, CalculEtGrilleConcordent) {
  const auto& t = petit_terrain();
  int dans = 0;
  for (int j = 0; j < t.NAV_N; ++j)
    for (int i = 0; i < t.NAV_N; ++i) {
      const glm::vec3 c = t.cellule_vers_monde({i, j});
      const bool b = t._dans_bois_calcul(c.x, c.z);
      ASSERT_EQ(t.dans_bois(c.x, c.z), b);
      dans += b;
    }
  EXPECT_GT(dans, 1000);
}

TEST(Village, MaisonsEtEglise) {
  const auto& t = petit_terrain();
  ASSERT_GE(t.maisons.size(), 1u);
  const auto& eglise = t.maisons.back();
  EXPECT_TRUE(eglise.clocher);
  EXPECT_EQ(eglise.taille, glm::vec2(7.0f, 7.0f));
  EXPECT_FLOAT_EQ(eglise.haut, 17.0f);
  const glm::vec2 dir = glm::normalize(glm::vec2(1.0f, float(t.route_dz(t.village_centre.x))));
  const glm::vec2 cote(-dir.y, dir.x);
  const glm::vec2 attendu = t.village_centre + cote * 30.0f + dir * 8.0f;
  EXPECT_NEAR(eglise.centre.x, attendu.x, 1e-3);
  EXPECT_NEAR(eglise.centre.y, attendu.y, 1e-3);
  for (std::size_t i = 0; i + 1 < t.maisons.size(); ++i) {
    const auto& m = t.maisons[i];
    EXPECT_FALSE(m.clocher);
    EXPECT_GT(t.dist_riviere(m.centre.x, m.centre.y), t.LIT_RIVIERE + 30);
    EXPECT_GT(t.dist_route(m.centre.x, m.centre.y), 9.0);
    EXPECT_GE(m.haut, 4.5f);
    EXPECT_LT(m.haut, 7.0f);
    EXPECT_LE(glm::distance(m.centre, t.village_centre), 130.0f);
    for (std::size_t j = 0; j < i; ++j) EXPECT_GE(glm::distance(m.centre, t.maisons[j].centre), 15.0f);
  }
  // Sur la grande carte le village garde sa taille autour de son centre agrandi.
  essai::CarteNeuve grande(true);
  for (const auto& m : grande->maisons) EXPECT_LE(glm::distance(m.centre, grande->village_centre), 130.0f);
}

TEST(Village, EmpreinteEtVoisinage) {
  essai::CarteNeuve c;
  Terrain& t = *c;
  jeu::Maison m;
  m.centre = t.village_centre + glm::vec2(0.0f, 60.0f);
  m.angle = 0.0f;
  m.taille = {10.0f, 6.0f};
  jeu::Maison loin = m;
  loin.centre = t.village_centre + glm::vec2(170.0f, 0.0f);
  t.maisons = {m, loin};
  const glm::vec2 c0 = m.centre;
  struct Cas {
    glm::vec2 p;
    double marge;
    bool dans;
  };
  const Cas cas[] = {
      {c0 + glm::vec2(5.0f, 0.0f), 0.0, true},   // sur le bord : dedans
      {c0 + glm::vec2(0.0f, 3.0f), 0.0, true},
      {c0 + glm::vec2(5.01f, 0.0f), 0.0, false},
      {c0 + glm::vec2(6.0f, 3.9f), 1.0, true},   // avec la marge
      {c0 + glm::vec2(6.2f, 0.0f), 1.0, false},
  };
  for (const Cas& k : cas) EXPECT_EQ(t.dans_maison(k.p.x, k.p.y, k.marge), k.dans) << k.p.x << " " << k.p.y;
  EXPECT_TRUE(t.pres_maison(c0.x + 9.0f, c0.y));
  EXPECT_FALSE(t.pres_maison(c0.x + 11.0f, c0.y));
  // À plus de 160 m du centre du village, jamais près d'une maison, même contre ses murs.
  EXPECT_TRUE(t.dans_maison(loin.centre.x + 6.0f, loin.centre.y, 5.0));
  EXPECT_FALSE(t.pres_maison(loin.centre.x + 6.0f, loin.centre.y));
}

TEST(Talus, AleatoiresEtFixes) {
  const auto& t = petit_terrain();
  // Les talus fixes acceptés sont les derniers, dans l'ordre de la table.
  std::size_t nb_fixes = 0;
  for (std::size_t k = t.talus.size(); k-- > 0;) {
    bool fixe = false;
    for (const auto& f : Terrain::TALUS_MAIN)
      if (t.talus[k].a == f.a && t.talus[k].b == f.b) fixe = true;
    if (!fixe) break;
    ++nb_fixes;
  }
  EXPECT_GE(nb_fixes, 1u);
  EXPECT_LE(nb_fixes, 5u);
  verifier_talus(t, t.talus.size() - nb_fixes);
  for (std::size_t k = t.talus.size() - nb_fixes; k < t.talus.size(); ++k)
    for (int q = 0; q <= 10; ++q) {
      const glm::vec2 p = t.talus[k].a + (t.talus[k].b - t.talus[k].a) * (q / 10.0f);
      EXPECT_GE(t.dist_route(p.x, p.y), 14.0);
      EXPECT_FALSE(t._dans_bois_calcul(p.x, p.y));
    }
  essai::CarteNeuve grande(true);
  verifier_talus(*grande, grande->talus.size());
  // Sur la grande carte un talus fixe, agrandi, est ramené à 120 m au plus.
  int fixes_grands = 0;
  for (const auto& ta : grande->talus)
    for (const auto& f : Terrain::TALUS_MAIN)
      if (glm::distance(ta.a, f.a * float(grande->E)) < 1e-2f) {
        ++fixes_grands;
        EXPECT_LE(glm::distance(ta.a, ta.b), 120.0f + 1e-3f);
        EXPECT_NEAR(glm::dot(glm::normalize(ta.b - ta.a), glm::normalize(f.b - f.a)), 1.0f, 1e-5f);
      }
  EXPECT_GE(fixes_grands, 1);
}

TEST(Talus, PointsPossibles) {
  const auto& t = petit_terrain();
  struct Cas {
    glm::vec2 p;
    bool possible;
  };
  const Cas cas[] = {
      {{-720.0f, 300.0f}, false},                                         // à 30 m du bord
      {{-600.0f, float(t.route_z(-600.0)) + 10.0f}, false},        // sur la route
      {{float(t.riviere_x(400.0)) + 40.0f, 400.0f}, false},        // au bord de la rivière
      {t.village_centre + glm::vec2(0.0f, 125.0f), false},                // dans le village
      {{-690.0f + 90.0f, -40.0f + 30.0f}, false},                         // près de la base du joueur
      {{0.0f + 20.0f, -450.0f}, false},                                   // près du gisement de la mine
      {{-505.0f + 20.0f, 420.0f}, false},                                 // sur le tracé de ravitaillement
      {glm::vec2(t.bois[0]) + glm::vec2(t.bois[0].z + 3.0f, 0.0f), false},  // à la lisière d'un bois
      {{470.0f + 30.0f, 330.0f}, false},                                  // flanc raide du Mont Sarrat
  };
  for (const Cas& c : cas) EXPECT_EQ(t._talus_possible(c.p), c.possible) << c.p.x << " " << c.p.y;
}

TEST(Sentiers, SixTracesDepuisLesGues) {
  const auto& t = petit_terrain();
  ASSERT_EQ(t.sentiers.size(), 6u);
  const glm::vec2 gm = t.gues[0].centre, gs = t.gues[1].centre;
  EXPECT_EQ(t.sentiers[2][0], glm::vec2(gm.x - 22.0f, gm.y));
  EXPECT_EQ(t.sentiers[3][0], glm::vec2(gs.x - 22.0f, gs.y));
  EXPECT_EQ(t.sentiers[4][0], glm::vec2(gs.x + 22.0f, gs.y));
  EXPECT_EQ(t.sentiers[1].back(), glm::vec2(470.0f, 330.0f));
  EXPECT_TRUE(t.sur_sentier(-330, -280));
}
