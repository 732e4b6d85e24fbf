// Points fixes que le robot d'essai visite sur notre carte : ils doivent rester vrais.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/maths/maths.h"
#include "tests/scripts/champ/terrain_essai.h"

using essai::petit_terrain;
using jeu::Terrain;

namespace {
float plan(glm::vec3 a, glm::vec2 b) { return glm::distance(glm::vec2(a.x, a.z), b); }
constexpr std::uint8_t MARQUES = Terrain::F_BOIS | Terrain::F_ROUTE | Terrain::F_SENTIER | Terrain::F_TALUS;
}  // namespace

// Terrain ouvert et plat : champ de référence des mesures de dégâts et de vitesse.
TEST(PointsFixes, TerrainOuvert) {
  const auto& t = petit_terrain();
  for (glm::vec3 p : {glm::vec3(-560, 0, 260), glm::vec3(-560, 0, 290)}) {
    EXPECT_EQ(t.libre_proche(p), p);
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(t.roulable(p, g)) << g;
    EXPECT_EQ(t.drapeaux(p.x, p.z), 0);
    EXPECT_EQ(t.talus_pres[t._idx(p.x, p.z)], -1);
    EXPECT_EQ(t.couvert_en(p, true), "");
    EXPECT_LT(t.pente(p.x, p.z), 0.05f);
    // Sur la pente douce, une roue garde toute sa vitesse quel que soit le cap.
    jeu::ProfilSol u = essai::unite({p.x, t.hauteur(p.x, p.z), p.z}, false, Terrain::ROUES);
    for (double cap = 0; cap < 6.28; cap += 0.5) {
      u.avant = moteur::direction_cap(cap);
      EXPECT_NEAR(t.mult_vitesse(u), 1.0, 1e-3);
    }
  }
}

// La crête coupe la vue entre les deux chars du robot.
TEST(PointsFixes, CreteEntreLesChars) {
  const auto& t = petit_terrain();
  glm::vec3 a = t.libre_proche({-345, 0, -215}), b = t.libre_proche({-128, 0, -205});
  jeu::ProfilSol char_a = essai::unite({a.x, t.hauteur(a.x, a.z), a.z});
  jeu::ProfilSol char_b = essai::unite({b.x, t.hauteur(b.x, b.z), b.z});
  EXPECT_FALSE(t.ligne_de_vue(Terrain::oeil(char_a), Terrain::point_vise(char_b)));
  EXPECT_FALSE(t.ligne_de_vue(Terrain::oeil(char_b), Terrain::point_vise(char_a)));
  EXPECT_LT(glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)), 250.0f);
}

// Le Mont Sarrat : hauteur dominante, cerné de pentes qui arrêtent un char alors que l'infanterie monte.
TEST(PointsFixes, MontSarrat) {
  auto& t = const_cast<Terrain&>(petit_terrain());
  const glm::vec2 sommet(470, 330);
  EXPECT_TRUE(t.en_hauteur(sommet.x, sommet.y));
  const glm::vec3 pied_char = t.libre_proche({470, 0, 470}, Terrain::CHENILLES);
  const auto rc = t.chemin(pied_char, {470, 0, 330}, Terrain::CHENILLES);
  EXPECT_GT(plan(rc.back(), sommet), 45.0f);
  EXPECT_FALSE(t.drapeaux(rc.back().x, rc.back().z) & Terrain::F_RAIDE);
  const glm::vec3 pied_fantassin = t.libre_proche(pied_char + glm::vec3(20, 0, 0), Terrain::PIED);
  const auto rf = t.chemin(pied_fantassin, {470, 0, 330}, Terrain::PIED);
  EXPECT_LT(plan(rf.back(), sommet), 15.0f);
}

// Un flanc de la Butte de l'Ouest, à 95 m du sommet, assez raide pour freiner un char qui monte.
TEST(PointsFixes, FlancDeLaButte) {
  const auto& t = petit_terrain();
  const glm::vec2 h(-470, -405);
  bool trouve = false;
  for (int k = 0; k < 36 && !trouve; ++k) {
    const double a = 2 * moteur::PI * k / 36;
    const glm::vec3 f(float(h.x + 95 * std::cos(a)), 0, float(h.y + 95 * std::sin(a)));
    if ((t.drapeaux(f.x, f.z) & MARQUES) || t.pente(f.x, f.z) <= 0.15f || !t.point_libre(f, Terrain::CHENILLES))
      continue;
    trouve = true;
    const double cap = std::atan2(-(h.x - f.x), -(h.y - f.z));
    jeu::ProfilSol u = essai::unite({f.x, t.hauteur(f.x, f.z), f.z});
    u.avant = moteur::direction_cap(cap);
    EXPECT_NEAR(t.mult_vitesse(u), Terrain::V_MONTEE, 0.03) << "montée";
    u.avant = moteur::direction_cap(cap + moteur::PI);
    EXPECT_GT(t.mult_vitesse(u), 0.99) << "descente";
  }
  EXPECT_TRUE(trouve);
}

// La route de la mesure de vitesse et le premier gué traversé par un char loin du pont.
TEST(PointsFixes, RouteEtGue) {
  auto& t = const_cast<Terrain&>(petit_terrain());
  const glm::vec3 route(-470, 0, float(t.route_z(-470)));
  EXPECT_TRUE(t.sur_route(route.x, route.z));
  EXPECT_FALSE(t.dans_bois(route.x, route.z));
  const auto& g = t.gues[0];
  const glm::vec3 depart = t.libre_proche({g.centre.x - 70, 0, g.centre.y}, Terrain::CHENILLES);
  const glm::vec3 but = t.libre_proche({g.centre.x + 70, 0, g.centre.y}, Terrain::CHENILLES);
  const auto r = t.chemin(depart, but, Terrain::CHENILLES);
  EXPECT_EQ(r.back(), but);
  for (const glm::vec3& p : r) EXPECT_FALSE(t.sur_pont(p.x, p.z, 6.0));
  // La route passe par l'eau du gué.
  bool dans_gue = false;
  glm::vec3 p = depart;
  for (const glm::vec3& q : r) {
    for (int s = 0; s <= 20; ++s) {
      const glm::vec3 e = p + (q - p) * (s / 20.0f);
      dans_gue = dans_gue || t.dans_eau_gue(e.x, e.z);
    }
    p = q;
  }
  EXPECT_TRUE(dans_gue);
}

// Le premier bois de la carte : sa lisière est donne sur des champs bas, d'où un observateur à 150 m et
// à 300 m voit la lisière sans être lui-même en hauteur (son rayon de repérage reste celui de son type).
TEST(PointsFixes, LisiereDuPremierBois) {
  const auto& t = petit_terrain();
  ASSERT_FALSE(t.bois.empty());
  const glm::vec2 c(t.bois[0].x, t.bois[0].y);
  const float re = 0.92f * t.bois[0].z;
  const glm::vec3 cible(c.x + re - 14.0f, 0, c.y);
  EXPECT_TRUE(t.dans_bois(cible.x, cible.z));
  const glm::vec3 vise(cible.x, t.hauteur_sol(cible.x, cible.z) + 2.2f, cible.z);
  for (float d : {150.0f, 300.0f}) {
    const glm::vec3 o(cible.x + d, 0, cible.z);
    EXPECT_TRUE(t.roulable(o, Terrain::ROUES)) << d;
    EXPECT_FALSE(t.dans_bois(o.x, o.z)) << d;
    EXPECT_FALSE(t.en_hauteur(o.x, o.z)) << d;
    EXPECT_TRUE(t.ligne_de_vue({o.x, t.hauteur_sol(o.x, o.z) + 3.0f, o.z}, vise)) << d;
  }
  const glm::vec3 loin(c.x - re - 25.0f, 0, c.y);
  EXPECT_TRUE(t.roulable(loin, Terrain::ROUES));
  EXPECT_FALSE(t.dans_bois(loin.x, loin.z));
  // Son centre est plat : la mesure de vitesse dans les bois s'y fait.
  EXPECT_LT(t.pente(c.x, c.y), 0.03f);
}
