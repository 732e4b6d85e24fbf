// Grilles de terrain, ligne de vue, cache de vue et talus entre deux points.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/base/horloges.h"
#include "scripts/combat/unite.h"
#include "tests/scripts/champ/terrain_essai.h"

using essai::centre;
using jeu::Terrain;

namespace {
// Une rangée de cellules loin de la route et de la rivière, sur la carte plate (sol à 10 m).
constexpr int J = 200;
constexpr int I0 = 20;

struct Vue : essai::SurCartePlate<Vue> {
  void SetUp() override {
    std::fill(t().occ.begin(), t().occ.end(), 0);
    std::fill(t().maison_h.begin(), t().maison_h.end(), 0);
    std::fill(t().hauteurs.begin(), t().hauteurs.end(), 10.0f);
    t().mur_h.clear();
  }
  void peindre(int i0, int nb, std::uint8_t f, std::uint8_t h = 0) {
    for (int i = i0; i < i0 + nb; ++i) {
      t().occ[J * t().NAV_N + i] |= f;
      t().maison_h[J * t().NAV_N + i] = h;
    }
  }
  // Regard le long de la rangée, de la cellule I0 à I0 + n, à la hauteur y au-dessus du sol.
  bool regard(int n, float y) { return t().ligne_de_vue(centre(t(), I0, J, 10 + y), centre(t(), I0 + n, J, 10 + y)); }
};
}  // namespace

TEST_F(Vue, BoisCumulesSousLaCime) {
  struct Cas {
    const char* nom;
    int debut1, nb1, debut2, nb2;
    float y;
    bool vu;
  };
  // Une cellule échantillonnée par pas de 6 m ; au-delà de 40 m de bois sous la cime, la vue est coupée.
  const Cas cas[] = {
      {"36 m de bois", 10, 6, 0, 0, 2.0f, true},
      {"42 m de bois", 10, 7, 0, 0, 2.0f, false},
      {"deux bois de 24 m comptés ensemble", 5, 4, 20, 4, 2.0f, false},
      {"un seul bois de 24 m", 5, 4, 0, 0, 2.0f, true},
      {"au ras de la cime", 5, 30, 0, 0, float(Terrain::HAUT_ARBRES), true},
      {"juste sous la cime", 5, 30, 0, 0, float(Terrain::HAUT_ARBRES) - 0.1f, false},
  };
  for (const Cas& c : cas) {
    SetUp();
    peindre(I0 + c.debut1, c.nb1, Terrain::F_BOIS);
    if (c.nb2) peindre(I0 + c.debut2, c.nb2, Terrain::F_BOIS);
    EXPECT_EQ(regard(40, c.y), c.vu) << c.nom;
  }
}

TEST_F(Vue, DistancesCourtesToujoursVues) {
  // Une maison de 20 m sur tout le trajet, et un sol plus haut que le regard.
  peindre(I0 - 2, 6, Terrain::F_MAISON, 20);
  const glm::vec3 a = centre(t(), I0, J, 11);
  EXPECT_TRUE(t().ligne_de_vue(a, a + glm::vec3(7.9f, 0, 0)));   // moins de 8 m
  EXPECT_TRUE(t().ligne_de_vue(a, a + glm::vec3(11.9f, 0, 0)));  // pas d'échantillon sous 12 m
  EXPECT_FALSE(t().ligne_de_vue(a, a + glm::vec3(12.1f, 0, 0)));
  SetUp();
  std::fill(t().hauteurs.begin(), t().hauteurs.end(), 50.0f);
  EXPECT_TRUE(t().ligne_de_vue(a, a + glm::vec3(0, 0, 11.9f)));
  EXPECT_FALSE(t().ligne_de_vue(a, a + glm::vec3(0, 0, 12.1f)));
}

TEST(VueGrande, PasDEchantillonSous80m) {
  essai::CartePlate g(true);
  std::fill(g->hauteurs.begin(), g->hauteurs.end(), 50.0f);  // le sol cache tout regard à 11 m
  const glm::vec3 a(100.0f, 11.0f, 100.0f);
  EXPECT_TRUE(g->ligne_de_vue(a, a + glm::vec3(79.0f, 0, 0)));
  EXPECT_FALSE(g->ligne_de_vue(a, a + glm::vec3(81.0f, 0, 0)));
}

// Les cellules des deux bouts ne sont pas échantillonnées : contre une maison on voit dehors.
TEST_F(Vue, MaisonAuxBoutsEtAuMilieu) {
  peindre(I0, 1, Terrain::F_MAISON, 9);
  peindre(I0 + 30, 1, Terrain::F_MAISON, 9);
  EXPECT_TRUE(regard(30, 1.7f));
  peindre(I0 + 15, 1, Terrain::F_MAISON, 9);
  EXPECT_FALSE(regard(30, 1.7f));
  EXPECT_TRUE(regard(30, 9.5f));  // au-dessus du toit
}

TEST_F(Vue, CreteEtCreux) {
  // Une crête entre les deux : cachés dès qu'un échantillon passe sous le sol.
  t().hauteurs[0] = 10.0f;
  auto relever = [&](glm::vec2 c, float r, float dh) {
    const int n = t().RES + 1;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float x = float(-t().DEMI + i * t().PAS), z = float(-t().DEMI + j * t().PAS);
        if (glm::distance(glm::vec2(x, z), c) < r) t().hauteurs[j * n + i] += dh;
      }
  };
  const glm::vec3 a = centre(t(), I0, J, 13), b = centre(t(), I0 + 40, J, 13);
  EXPECT_TRUE(t().ligne_de_vue(a, b));
  relever(glm::vec2((a.x + b.x) / 2, a.z), 15.0f, 4.0f);
  EXPECT_FALSE(t().ligne_de_vue(a, b));
  EXPECT_TRUE(t().ligne_de_vue(a + glm::vec3(0, 2, 0), b + glm::vec3(0, 2, 0)));
  // Au fond d'un creux, l'observateur est caché par le bord.
  SetUp();
  relever(glm::vec2(a.x, a.z), 40.0f, -8.0f);
  const glm::vec3 fond = a - glm::vec3(0, 8, 0);
  EXPECT_FALSE(t().ligne_de_vue(fond, b));
  EXPECT_FALSE(t().ligne_de_vue(b, fond));
}

TEST_F(Vue, HorsCarteLaCelluleDuBord) {
  EXPECT_EQ(t()._idx(-1e6, 0), t()._idx(-749.0, 0));
  EXPECT_EQ(t()._idx(1e30, 1e30), t().NAV_N * t().NAV_N - 1);
  EXPECT_EQ(t()._idx(std::nan(""), -std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(t()._idx(-750 + 6 * 17 + 0.1, -750 + 6 * 3 - 0.1), 2 * t().NAV_N + 17);
}

// Deux talus à égale distance d'une cellule : le premier listé la garde.
TEST(Grilles, TalusAEgaleDistance) {
  essai::CartePlate p;
  Terrain& t = *p;
  const glm::vec3 c = centre(t, 100, 200);
  t.talus = {{{c.x - 30, c.z - 5}, {c.x + 30, c.z - 5}}, {{c.x - 30, c.z + 5}, {c.x + 30, c.z + 5}}};
  p.refaire();
  const int k = 200 * t.NAV_N + 100;
  EXPECT_EQ(t.talus_pres[k], 0);
  EXPECT_FALSE(t.occ[k] & Terrain::F_TALUS);
  EXPECT_EQ(t.talus_pres[k + t.NAV_N], 1);  // la rangée au-dessus est plus près du second
  EXPECT_TRUE(t.occ[k + t.NAV_N] & Terrain::F_TALUS);
  EXPECT_EQ(t.talus_pres[k + 3 * t.NAV_N], -1);  // à plus de 10 m
  // Talus entre : seulement près d'un talus, et seulement s'il coupe le trait.
  const glm::vec3 devant = c + glm::vec3(0, 0, -40), derriere = c + glm::vec3(0, 0, 40);
  EXPECT_TRUE(t.talus_entre(c, devant));
  EXPECT_FALSE(t.talus_entre(c, c + glm::vec3(40, 0, 1)));  // parallèle, sans le couper
  EXPECT_FALSE(t.talus_entre(c, derriere));  // le premier talus n'est pas de ce côté
  const glm::vec3 loin = centre(t, 100, 190);  // à 60 m : aucun talus à portée
  EXPECT_EQ(t.talus_pres[190 * t.NAV_N + 100], -1);
  EXPECT_FALSE(t.talus_entre(loin, c + glm::vec3(0, 0, 40)));
}

TEST(Grilles, ReliefRelatifEtVision) {
  const auto& t = essai::petit_terrain();
  // Relief relatif : la moyenne d'une fenêtre entière est celle de la table des sommes.
  const int i = 50, j = 40;
  double s = 0;
  for (int b = j - 10; b <= j + 10; ++b)
    for (int a = i - 10; a <= i + 10; ++a)
      s += t.hauteur_sol(-750 + (a + 0.5) * 15, -750 + (b + 0.5) * 15);
  const float h = t.hauteur_sol(-750 + (i + 0.5) * 15, -750 + (j + 0.5) * 15);
  EXPECT_NEAR(t.relief_rel[j * 100 + i], h - s / 441.0, 1e-3);
  // Grille de vision : une maison donne son obstacle, un bois son drapeau.
  int obstacles = 0, boises = 0;
  for (std::size_t k = 0; k < t.g_h.size(); ++k) {
    obstacles += t.g_obst[k] > 0;
    boises += t.g_bois[k];
  }
  EXPECT_GT(obstacles, 5);
  EXPECT_GT(boises, 200);
  const auto& eglise = t.maisons.back();
  const int gi = int((eglise.centre.x + 750) / 12), gj = int((eglise.centre.y + 750) / 12);
  EXPECT_EQ(t.g_obst[gj * 125 + gi], 23.0f);  // 17 m de murs + 6 m de clocher
}

// Le cache de vue répond pendant 200 ms de temps de bataille, même si les unités ont bougé entre-temps.
TEST_F(Vue, CacheDeVue) {
  jeu::CacheLdv cache;
  jeu::ProfilSol obs = essai::unite(centre(t(), I0, J, 10)), cible = obs;
  obs.id = 1;
  obs.ldv_cache = &cache;
  cible.id = 2;
  cible.position = centre(t(), I0 + 30, J, 10);
  peindre(I0 + 15, 1, Terrain::F_MAISON, 9);
  EXPECT_FALSE(t().voit(obs, cible));
  cible.position = centre(t(), I0 + 10, J, 10);  // maintenant en vue
  obs.instant += 0.15;
  EXPECT_FALSE(t().voit(obs, cible));
  obs.instant += 0.06;
  EXPECT_TRUE(t().voit(obs, cible));
  // Une autre cible a sa propre entrée.
  jeu::ProfilSol autre = cible;
  autre.id = 3;
  autre.position = centre(t(), I0 + 30, J, 10);
  EXPECT_FALSE(t().voit(obs, autre));
  EXPECT_EQ(cache.size(), 2u);
}

TEST(Unites, OeilEtPointVise) {
  struct Cas {
    bool aerien, infanterie, fixe;
    float oeil, vise;
  };
  const Cas cas[] = {
      {true, true, false, 0.0f, 0.0f},  // aérien d'abord
      {false, true, true, 1.7f, 1.0f},  // infanterie avant structure
      {false, false, true, 8.0f, 4.0f},
      {false, false, false, 3.0f, 2.2f},
  };
  for (const Cas& c : cas) {
    jeu::ProfilSol u = essai::unite({5.0f, 2.0f, 7.0f}, c.infanterie);
    u.aerien = c.aerien;
    u.fixe = c.fixe;
    EXPECT_EQ(Terrain::oeil(u), glm::vec3(5.0f, 2.0f + c.oeil, 7.0f));
    EXPECT_EQ(Terrain::point_vise(u), glm::vec3(5.0f, 2.0f + c.vise, 7.0f));
  }
}

// Les unités de la bataille passent telles quelles : type, position, cap et cache de vue.
TEST_F(Vue, UnitesDeLaBataille) {
  moteur::Horloges::activer_virtuel(1.0 / 60.0);
  jeu::Unite obs, cible;
  obs.donnees = &jeu::Unite::TYPES.at("ombres");
  cible.donnees = &jeu::Unite::TYPES.at("bastion");
  EXPECT_EQ(Terrain::genre_de(*obs.donnees), Terrain::PIED);
  EXPECT_EQ(Terrain::genre_de(*cible.donnees), Terrain::CHENILLES);
  EXPECT_EQ(Terrain::genre_de(jeu::Unite::TYPES.at("relais")), Terrain::ROUES);
  obs.regler_position(centre(t(), I0, J, 10));
  cible.regler_position(centre(t(), I0 + 30, J, 10));
  EXPECT_EQ(Terrain::oeil(obs), obs.position() + glm::vec3(0, 1.7f, 0));
  EXPECT_EQ(Terrain::point_vise(cible), cible.position() + glm::vec3(0, 2.2f, 0));
  EXPECT_TRUE(t().voit(obs, cible));
  ASSERT_EQ(obs.ldv_cache.count(cible.id()), 1u);
  peindre(I0 + 15, 1, Terrain::F_MAISON, 9);
  EXPECT_TRUE(t().voit(obs, cible));  // encore le cache
  // Le cache vieillit avec le temps de la bataille ; hors bataille, il ne vieillit pas : vidé, le calcul
  // voit la maison.
  obs.ldv_cache.clear();
  EXPECT_FALSE(t().voit(obs, cible));
  moteur::Horloges::desactiver_virtuel();
  // Couvert et vitesse lisent la même chose qu'un profil.
  t().occ[J * t().NAV_N + I0] |= Terrain::F_BOIS;
  cible.regler_position(obs.position());
  cible.genre_nav = Terrain::CHENILLES;
  EXPECT_EQ(t().couvert(cible, obs.position(), true).nom, "bois");
  EXPECT_DOUBLE_EQ(t().mult_vitesse(cible), Terrain::V_BOIS_VEHICULE);
  EXPECT_EQ(t().nom_couvert(obs), "bois");
}
