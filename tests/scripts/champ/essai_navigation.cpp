// Grilles de navigation, point libre, ligne libre et recherche de chemin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/scripts/champ/terrain_essai.h"

using essai::centre;
using essai::petit_terrain;
using jeu::Terrain;

namespace {
int octile(glm::ivec2 a, glm::ivec2 b) {  // en dixièmes de cellule, assez pour comparer
  const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
  return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
}
glm::vec3 dans_maison(const Terrain& t) { return {t.maisons[0].centre.x, 0.0f, t.maisons[0].centre.y}; }
}  // namespace

TEST(Navigation, GrillesParGenre) {
  const auto& t = petit_terrain();
  int talus_libre_a_pied = 0, raide_libre_roues = 0;
  for (int k = 0; k < t.NAV_N * t.NAV_N; ++k) {
    const int i = k % t.NAV_N, j = k / t.NAV_N;
    const std::uint8_t f = t.occ[k];
    const bool bord = i == 0 || j == 0 || i == t.NAV_N - 1 || j == t.NAV_N - 1;
    const bool base = ((f & Terrain::F_EAU) && !(f & Terrain::F_GUE)) || t._maison_bloc[k] || bord;
    ASSERT_EQ(t.bloques[Terrain::PIED][k], base);
    ASSERT_EQ(t.bloques[Terrain::ROUES][k], base || (f & Terrain::F_TALUS));
    ASSERT_EQ(t.bloques[Terrain::CHENILLES][k], base || (f & Terrain::F_RAIDE));
    ASSERT_EQ(t.bloques[Terrain::COMMUN][k], base || (f & (Terrain::F_TALUS | Terrain::F_RAIDE)));
    for (int g = 0; g < 4; ++g) ASSERT_EQ(t.navs[g].bloque({i, j}), t.bloques[g][k] == 1);
    talus_libre_a_pied += (f & Terrain::F_TALUS) && !base;
    raide_libre_roues += (f & Terrain::F_RAIDE) && !base && !(f & Terrain::F_TALUS);
  }
  EXPECT_GT(talus_libre_a_pied, 0);
  EXPECT_GT(raide_libre_roues, 0);
  EXPECT_EQ(t.astar, &t.navs[Terrain::COMMUN]);
  EXPECT_EQ(t.bloque, &t.bloques[Terrain::COMMUN]);
}

// À pied un sentier (1,0) vaut mieux que la route (1,15) ; les roues paient 3 en forêt et 1 sur la route ;
// un gué coûte 4 à tout le monde (à la pente près, commune à tous les genres).
TEST(Navigation, Poids) {
  const auto& t = petit_terrain();
  bool route = false, gue = false, bois = false, sentier = false;
  for (int k = 0; k < t.NAV_N * t.NAV_N; ++k) {
    const glm::ivec2 c(k % t.NAV_N, k / t.NAV_N);
    const std::uint8_t f = t.occ[k];
    if (t.bloques[Terrain::COMMUN][k]) continue;
    auto w = [&](int g) { return t.navs[g].poids(c); };
    if ((f & Terrain::F_ROUTE) && !(f & Terrain::F_GUE)) {
      route = true;
      ASSERT_FLOAT_EQ(w(Terrain::PIED), 1.15f);
      ASSERT_FLOAT_EQ(w(Terrain::ROUES), 1.0f);
      ASSERT_FLOAT_EQ(w(Terrain::CHENILLES), 1.0f);
    } else if (f & Terrain::F_GUE) {
      gue = true;
      ASSERT_GE(w(Terrain::PIED), 4.0f);
      ASSERT_FLOAT_EQ(w(Terrain::ROUES), w(Terrain::PIED));
    } else if ((f & Terrain::F_BOIS) && !(f & Terrain::F_SENTIER)) {
      bois = true;
      ASSERT_NEAR(w(Terrain::ROUES) / w(Terrain::CHENILLES), 3.0 / 2.4, 1e-5);
      ASSERT_NEAR(w(Terrain::PIED) / w(Terrain::CHENILLES), 1.15 / 2.4, 1e-5);
    } else if (f & Terrain::F_SENTIER) {
      sentier = true;
      ASSERT_NEAR(w(Terrain::PIED) / w(Terrain::ROUES), 1.0 / 1.5, 1e-5);
    } else {
      ASSERT_NEAR(w(Terrain::ROUES) / w(Terrain::CHENILLES), 1.5 / 1.2, 1e-5);
    }
  }
  EXPECT_TRUE(route && gue && bois && sentier);
}

TEST(Navigation, LibreProche) {
  const auto& t = petit_terrain();
  const glm::vec3 libre(-560.0f, 15.7f, 260.0f);
  EXPECT_EQ(t.libre_proche(libre), libre);  // le point même, hauteur comprise
  struct Cas {
    const char* nom;
    glm::vec3 p;
  };
  const Cas cas[] = {
      {"dans une maison", dans_maison(t) + glm::vec3(0, 5, 0)},
      {"dans la rivière", {float(t.riviere_x(200.0)), 3.0f, 200.0f}},
      {"hors de la carte", {-2000.0f, 0.0f, 100.0f}},
  };
  for (const Cas& c : cas) {
    ASSERT_FALSE(t.point_libre(c.p)) << c.nom;
    const glm::vec3 q = t.libre_proche(c.p);
    EXPECT_TRUE(t.point_libre(q)) << c.nom;
    EXPECT_EQ(q.y, 0.0f) << c.nom;
    EXPECT_EQ(q, t.cellule_vers_monde(t.monde_vers_cellule(q))) << c.nom;
    // Aucune cellule libre plus proche dans l'anneau trouvé.
    const glm::ivec2 c0 = t.monde_vers_cellule(c.p), cq = t.monde_vers_cellule(q);
    const int r = std::max(std::abs(cq.x - c0.x), std::abs(cq.y - c0.y));
    const float d = glm::distance(glm::vec2(q.x, q.z), glm::vec2(c.p.x, c.p.z));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const glm::ivec2 k(c0.x + dx, c0.y + dy);
        if (t.est_bloque(k)) continue;
        const glm::vec3 w = t.cellule_vers_monde(k);
        EXPECT_GE(glm::distance(glm::vec2(w.x, w.z), glm::vec2(c.p.x, c.p.z)), d - 1e-3f) << c.nom;
      }
  }
  // Hors de la carte : juste à l'intérieur de l'anneau bloqué du bord.
  EXPECT_EQ(t.monde_vers_cellule(t.libre_proche({-2000.0f, 0.0f, 100.0f})).x, 1);
}

TEST(Navigation, CheminsCourantsEtCasLimites) {
  auto& t = const_cast<Terrain&>(petit_terrain());  // chemin n'use que la mémoire de recherche
  // En terrain ouvert, en vue : un seul point, la cible.
  const glm::vec3 a(-560, 0, 260), b(-560, 0, 290);
  EXPECT_EQ(t.chemin(a, b), std::vector<glm::vec3>{b});
  // Une cible dans une maison, la rivière ou hors de la carte est d'abord ramenée sur une cellule libre.
  for (glm::vec3 cible : {dans_maison(t), glm::vec3(float(t.riviere_x(200.0)), 0, 200), glm::vec3(-560, 0, -2000)}) {
    const auto r = t.chemin({-560, 0, 260}, cible);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.back(), t.libre_proche(cible));
  }
  // Parti d'une cellule bloquée (contre une maison) : le premier point est la cellule libre la plus proche.
  const glm::vec3 bloque = dans_maison(t);
  const auto r = t.chemin(bloque, {-560, 0, 260});
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r.front(), t.libre_proche(bloque));
}

// Chaque tronçon d'un chemin tiré est une ligne libre, et la route arrive à la cible (prise hors des coins
// de cellules : le dernier tronçon, d'un centre voisin vers un coin exact, peut frôler une cellule bloquée).
TEST(Navigation, FicelleTiree) {
  auto& t = const_cast<Terrain&>(petit_terrain());
  const glm::vec3 trajets[][2] = {
      {{-690, 0, -40}, {690.7f, 0, -95.3f}}, {{-600, 0, 600}, {601.3f, 0, -597.2f}}, {{470, 0, 470}, {-470.4f, 0, -405.1f}}};
  for (const auto& tr : trajets)
    for (int g : {Terrain::PIED, Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN}) {
      const glm::vec3 a = t.libre_proche(tr[0], g);
      const auto r = t.chemin(a, tr[1], g);
      ASSERT_FALSE(r.empty());
      EXPECT_EQ(r.back(), t.libre_proche(tr[1], g));
      glm::vec3 p = a;
      for (const glm::vec3& q : r) {
        EXPECT_TRUE(t.ligne_libre(p, q, g)) << g << " tronçon " << (&q - r.data()) << "/" << r.size() << " " << p.x << "," << p.z << " -> " << q.x << "," << q.z;
        p = q;
      }
      EXPECT_LT(r.size(), 60u);
    }
}

// Une cible enfermée : la route s'arrête à la cellule atteinte la plus proche à l'estimation octile.
TEST(Navigation, CibleEnfermee) {
  essai::CartePlate p;
  Terrain& t = *p;
  const glm::ivec2 c(120, 200);
  const glm::vec3 m = t.cellule_vers_monde(c);
  const float d = 30.0f;
  const glm::vec2 coins[4] = {{m.x - d, m.z - d}, {m.x + d, m.z - d}, {m.x + d, m.z + d}, {m.x - d, m.z + d}};
  for (int k = 0; k < 4; ++k) t.bloquer_segment(coins[k], coins[(k + 1) % 4], 1.0, {Terrain::ROUES});
  const auto r = t.chemin(m + glm::vec3(-150, 0, 20), m, Terrain::ROUES);
  ASSERT_FALSE(r.empty());
  const glm::ivec2 fin = t.monde_vers_cellule(r.back());
  EXPECT_EQ(r.back(), t.cellule_vers_monde(fin));  // un centre de cellule, pas la cible
  int meilleur = 1 << 30;
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -10; dx <= 10; ++dx) {
      const glm::ivec2 k(c.x + dx, c.y + dy);
      if (std::max(std::abs(dx), std::abs(dy)) <= 4 || t.est_bloque(k, Terrain::ROUES)) continue;  // dedans
      meilleur = std::min(meilleur, octile(k, c));
    }
  EXPECT_EQ(octile(fin, c), meilleur);
  // À pied, l'enclos est ouvert : la cible est atteinte.
  EXPECT_EQ(t.chemin(m + glm::vec3(-150, 0, 20), m, Terrain::PIED).back(), m);
}

TEST(LigneLibre, CoinsBordsEtBudget) {
  essai::CartePlate p;
  Terrain& t = *p;
  auto bloquer = [&](int i, int j, bool b) { t._regler_bloque(Terrain::COMMUN, j * t.NAV_N + i, b); };
  auto pt = [&](double i, double j) {  // coordonnées en cellules
    return glm::vec3(float(-t.DEMI + i * t.NAV_PAS), 0.0f, float(-t.DEMI + j * t.NAV_PAS));
  };
  // Par le coin (101, 101) : libre, sauf si l'une des deux cellules de côté est bloquée.
  EXPECT_TRUE(t.ligne_libre(pt(100.5, 100.5), pt(102.5, 102.5)));
  bloquer(101, 100, true);
  EXPECT_FALSE(t.ligne_libre(pt(100.5, 100.5), pt(102.5, 102.5)));
  bloquer(101, 100, false);
  bloquer(100, 101, true);
  EXPECT_FALSE(t.ligne_libre(pt(100.5, 100.5), pt(102.5, 102.5)));
  bloquer(100, 101, false);
  // Parallèle à z, départ exactement sur une limite de colonnes : seule la colonne 110 est parcourue.
  bloquer(109, 105, true);
  EXPECT_TRUE(t.ligne_libre(pt(110.0, 100.5), pt(110.0, 110.5)));
  bloquer(110, 105, true);
  EXPECT_FALSE(t.ligne_libre(pt(110.0, 100.5), pt(110.0, 110.5)));
  bloquer(109, 105, false);
  bloquer(110, 105, false);
  // Départ bloqué ou hors de la grille, point absent : pas libre.
  bloquer(50, 50, true);
  EXPECT_FALSE(t.ligne_libre(pt(50.5, 50.5), pt(60.5, 50.5)));
  EXPECT_FALSE(t.ligne_libre(pt(-3, 20), pt(5.5, 20.5)));
  EXPECT_FALSE(t.ligne_libre(Terrain::AUCUN_POINT, pt(5.5, 20.5)));
  bloquer(50, 50, false);
  // Une marche qui passe à côté de sa cellule d'arrivée (par un coin, à un cheveu près) et épuise son
  // budget n'est pas une ligne libre.
  const glm::vec3 a = pt(20.5, 20.5);
  glm::vec3 b = pt(120.0, 120.0);
  b.x = std::nextafter(b.x, 1e9f);
  b.z = std::nextafter(b.z, -1e9f);
  ASSERT_EQ(t.monde_vers_cellule(b), glm::ivec2(120, 119));
  EXPECT_FALSE(t.ligne_libre(a, b));
}

// Sur la grande carte (cellules de 40 m) la recherche de couvert à 36 m ne regarde que la cellule
// de l'unité, celle à 40 m ses huit voisines aussi.
TEST(Navigation, CouvertProcheGrandeCarte) {
  essai::CartePlate g(true);
  Terrain& t = *g;
  const glm::vec3 p = centre(t, 100, 100);
  t.occ[100 * t.NAV_N + 101] |= Terrain::F_BOIS;
  EXPECT_TRUE(Terrain::est_aucun_point(t.couvert_proche(p, 36.0)));
  const glm::vec3 q = t.couvert_proche(p, 40.0);
  EXPECT_EQ(glm::vec2(q.x, q.z), glm::vec2(centre(t, 101, 100).x, centre(t, 101, 100).z));
  EXPECT_FLOAT_EQ(q.y, t.hauteur(q.x, q.z));
}

TEST(Navigation, CouvertProche) {
  essai::CartePlate p;
  Terrain& t = *p;
  const glm::vec3 c = centre(t, 100, 100);
  auto k = [&t](int i, int j) { return j * t.NAV_N + i; };
  EXPECT_TRUE(Terrain::est_aucun_point(t.couvert_proche(c, 36.0)));
  // Intérieur de bois (0,5) proche contre lisière (2,0) plus loin : la lisière l'emporte.
  for (int j = 90; j <= 110; ++j)
    for (int i = 90; i <= 98; ++i) t.occ[k(i, j)] |= Terrain::F_BOIS;
  const glm::vec3 q = t.couvert_proche(c, 60.0);
  const glm::ivec2 cq = t.monde_vers_cellule(q);
  EXPECT_EQ(cq, glm::ivec2(98, 100));  // la lisière la plus proche
  // Un rayon nul ne regarde que sa propre cellule, sans division par zéro.
  const glm::vec3 dedans = centre(t, 94, 100);
  const glm::vec3 r0 = t.couvert_proche(dedans + glm::vec3(1, 0, 1), 0.0);
  EXPECT_EQ(glm::vec2(r0.x, r0.z), glm::vec2(dedans.x, dedans.z));
  EXPECT_TRUE(Terrain::est_aucun_point(t.couvert_proche(c, 0.0)));
  // Une cellule bloquée n'est jamais choisie.
  t._regler_bloque(Terrain::COMMUN, k(98, 100), true);
  EXPECT_NE(t.monde_vers_cellule(t.couvert_proche(c, 60.0)), glm::ivec2(98, 100));
}
