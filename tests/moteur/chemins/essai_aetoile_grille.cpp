#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <queue>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/chemins/aetoile_grille.h"
#include "moteur/maths/aleatoire.h"

using namespace moteur;
using C = glm::ivec2;

namespace {

// Grille dessinée : '#' bloquée, '.' libre, '1'..'9' poids, 'D' départ, 'A' arrivée.
struct Plan {
  AEtoileGrille g;
  C depart{-1}, arrivee{-1};
  explicit Plan(const std::vector<std::string>& lignes) {
    g.dimensionner(static_cast<int>(lignes[0].size()), static_cast<int>(lignes.size()));
    for (int y = 0; y < static_cast<int>(lignes.size()); ++y)
      for (int x = 0; x < static_cast<int>(lignes[y].size()); ++x) {
        const char c = lignes[y][x];
        if (c == '#') g.regler_bloque({x, y}, true);
        if (c >= '1' && c <= '9') g.regler_poids({x, y}, static_cast<float>(c - '0'));
        if (c == 'D') depart = {x, y};
        if (c == 'A') arrivee = {x, y};
      }
  }
};

// Vérifie les règles de pas d'un chemin et rend son coût.
double cout_chemin(const AEtoileGrille& g, const std::vector<C>& ch) {
  double cout = 0.0;
  for (std::size_t i = 1; i < ch.size(); ++i) {
    const C a = ch[i - 1], b = ch[i], d = b - a;
    EXPECT_TRUE(std::abs(d.x) <= 1 && std::abs(d.y) <= 1 && d != C(0)) << "pas non voisin";
    EXPECT_FALSE(g.bloque(b)) << "case bloquée traversée " << b.x << "," << b.y;
    if (d.x != 0 && d.y != 0) {
      EXPECT_FALSE(g.bloque({a.x + d.x, a.y}) || g.bloque({a.x, a.y + d.y})) << "coin coupé en " << a.x << "," << a.y;
    }
    cout += (d.x != 0 && d.y != 0 ? std::sqrt(2.0) : 1.0) * g.poids(b);
  }
  return cout;
}

// Oracle : Dijkstra simple, mêmes règles de voisinage et de coût.
double cout_optimal(const AEtoileGrille& g, C s, C t) {
  const int l = g.largeur(), h = g.hauteur();
  std::vector<double> d(static_cast<std::size_t>(l * h), std::numeric_limits<double>::infinity());
  using E = std::pair<double, int>;
  std::priority_queue<E, std::vector<E>, std::greater<E>> file;
  d[s.y * l + s.x] = 0.0;
  file.push({0.0, s.y * l + s.x});
  while (!file.empty()) {
    const auto [dc, i] = file.top();
    file.pop();
    if (dc > d[i]) continue;
    const C c(i % l, i / l);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const C n = c + C(dx, dy);
        if ((dx == 0 && dy == 0) || g.bloque(n)) continue;
        if (dx != 0 && dy != 0 && (g.bloque({c.x + dx, c.y}) || g.bloque({c.x, c.y + dy}))) continue;
        const double nd = dc + (dx != 0 && dy != 0 ? std::sqrt(2.0) : 1.0) * g.poids(n);
        if (nd < d[n.y * l + n.x]) {
          d[n.y * l + n.x] = nd;
          file.push({nd, n.y * l + n.x});
        }
      }
  }
  return d[t.y * l + t.x];
}

}  // namespace

TEST(AEtoileGrille, PasDiagonalSansCouperLesCoins) {
  // Diagonale libre : un seul pas ; une case orthogonale bloquée : on contourne ; les deux : injoignable.
  Plan libre({"D.", ".A"}), un({"D#", ".A"}), deux({"D#", "#A"});
  EXPECT_EQ(libre.g.chemin(libre.depart, libre.arrivee), (std::vector<C>{{0, 0}, {1, 1}}));
  EXPECT_EQ(un.g.chemin(un.depart, un.arrivee), (std::vector<C>{{0, 0}, {0, 1}, {1, 1}}));
  EXPECT_TRUE(deux.g.chemin(deux.depart, deux.arrivee).empty());
  EXPECT_EQ(deux.g.chemin(deux.depart, deux.arrivee, true), (std::vector<C>{{0, 0}}));
}

TEST(AEtoileGrille, LesPoidsDetournentLeChemin) {
  Plan p({
      ".......",
      "D99999A",
      ".......",
  });
  const auto ch = p.g.chemin(p.depart, p.arrivee);
  ASSERT_FALSE(ch.empty());
  for (const C& c : ch) EXPECT_NE(c.y == 1 && c.x > 0 && c.x < 6, true) << "case lourde prise " << c.x;
  EXPECT_NEAR(cout_chemin(p.g, ch), 4 + 2 * std::sqrt(2.0), 1e-5);
  // Poids refusés : avertis et sans effet.
  CaptureJournal j;
  p.g.regler_poids({3, 1}, 0.0f);
  p.g.regler_poids({3, 1}, NAN);
  EXPECT_TRUE(j.contient("[kervo] poids de case refusé"));
  EXPECT_EQ(p.g.poids({3, 1}), 9.0f);
}

TEST(AEtoileGrille, CoutOptimalSurGrillesAleatoires) {
  Aleatoire a(2024);
  AEtoileGrille g;
  g.dimensionner(40, 30);
  int trouves = 0;
  for (int essai = 0; essai < 30; ++essai) {
    // On reprend la même grille à chaque essai : les états d'une recherche ne doivent pas fuir dans l'autre.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        g.regler_bloque({x, y}, a.reel() < 0.28);
        g.regler_poids({x, y}, static_cast<float>(a.entier(1, 4)));
      }
    for (int q = 0; q < 10; ++q) {
      // Tirages dans un ordre fixé (l'ordre d'évaluation des arguments varie d'un compilateur à l'autre).
      const int sy = static_cast<int>(a.entier(0, 29)), sx = static_cast<int>(a.entier(0, 39));
      const int ty = static_cast<int>(a.entier(0, 29)), tx = static_cast<int>(a.entier(0, 39));
      const C s(sx, sy), t(tx, ty);
      const auto ch = g.chemin(s, t);
      const double attendu = cout_optimal(g, s, t);
      if (g.bloque(t) || std::isinf(attendu)) {
        EXPECT_TRUE(ch.empty());
        continue;
      }
      ASSERT_FALSE(ch.empty());
      EXPECT_EQ(ch.front(), s);
      EXPECT_EQ(ch.back(), t);
      EXPECT_NEAR(cout_chemin(g, ch), attendu, 1e-3);
      EXPECT_GT(g.noeuds_developpes(), 0u);
      ++trouves;
    }
  }
  EXPECT_GT(trouves, 100);
}

TEST(AEtoileGrille, BlocageChangeEntreDeuxRecherches) {
  Plan p({
      ".....",
      "D...A",
      ".....",
  });
  EXPECT_EQ(p.g.chemin(p.depart, p.arrivee).size(), 5u);
  p.g.regler_bloque({2, 1}, true);
  auto ch = p.g.chemin(p.depart, p.arrivee);
  EXPECT_EQ(ch.size(), 5u);  // contourne par une diagonale de chaque côté
  for (const C& c : ch) EXPECT_NE(c, C(2, 1));
  EXPECT_NEAR(cout_chemin(p.g, ch), 2 + 2 * std::sqrt(2.0), 1e-5);
  for (int y = 0; y < 3; ++y) p.g.regler_bloque({2, y}, true);  // mur complet
  EXPECT_TRUE(p.g.chemin(p.depart, p.arrivee).empty());
  p.g.regler_bloque({2, 0}, false);
  EXPECT_EQ(p.g.chemin(p.depart, p.arrivee).size(), 5u);
  EXPECT_TRUE(p.g.bloque({2, 1}));
  EXPECT_TRUE(p.g.bloque({-1, 0}));
  EXPECT_TRUE(p.g.bloque({5, 0}));
}

TEST(AEtoileGrille, CheminPartielVersLaCaseLaPlusProche) {
  // Arrivée enfermée : (3, 2) et (5, 0) / (5, 4) ont la même estimation 2 ; (3, 2) est la moins coûteuse.
  Plan p({
      ".......",
      "....###",
      "D...#A#",
      "....###",
      ".......",
  });
  EXPECT_TRUE(p.g.chemin(p.depart, p.arrivee).empty());
  EXPECT_GT(p.g.noeuds_developpes(), 20u);  // toute la partie joignable a été parcourue
  const auto ch = p.g.chemin(p.depart, p.arrivee, true);
  EXPECT_EQ(ch, (std::vector<C>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
  std::vector<C> sortie = {{9, 9}};
  EXPECT_FALSE(p.g.chemin(p.depart, p.arrivee, true, sortie));
  EXPECT_EQ(sortie, ch);
  // Arrivée bloquée elle-même : sans partiel rien, avec partiel on s'arrête à côté.
  Plan q({"D...#"});
  q.g.regler_bloque({4, 0}, true);
  EXPECT_TRUE(q.g.chemin({0, 0}, {4, 0}).empty());
  EXPECT_EQ(q.g.chemin({0, 0}, {4, 0}, true).back(), C(3, 0));
}

TEST(AEtoileGrille, CasLimites) {
  Plan p({
      "D#..",
      "....",
  });
  EXPECT_EQ(p.g.chemin({2, 1}, {2, 1}), (std::vector<C>{{2, 1}}));
  EXPECT_EQ(p.g.chemin({1, 0}, {1, 0}), (std::vector<C>{{1, 0}}));
  // Départ dans une case bloquée : on peut en sortir.
  const auto ch = p.g.chemin({1, 0}, {3, 0});
  EXPECT_EQ(ch.front(), C(1, 0));
  EXPECT_EQ(ch.back(), C(3, 0));
  // Hors de la grille : rien, même en partiel.
  EXPECT_TRUE(p.g.chemin({-1, 0}, {3, 0}, true).empty());
  EXPECT_TRUE(p.g.chemin({0, 0}, {4, 0}, true).empty());
  // Redimensionner libère tout.
  p.g.dimensionner(3, 3);
  EXPECT_FALSE(p.g.bloque({1, 0}));
  EXPECT_EQ(p.g.poids({1, 0}), 1.0f);
  EXPECT_EQ(p.g.chemin({0, 0}, {2, 2}).size(), 3u);
  p.g.dimensionner(-2, 5);
  EXPECT_EQ(p.g.largeur(), 0);
  EXPECT_TRUE(p.g.chemin({0, 0}, {0, 0}).empty());
}

// Une recherche se fait sur une grille en lecture : la même demande rend case pour case le même chemin sur
// une grille neuve et sur une grille identique qui a déjà servi à d'autres recherches (partielles ou non).
TEST(AEtoileGrille, UneRechercheNeLaissePasDeTraceDansLaSuivante) {
  Aleatoire a(77);
  AEtoileGrille neuve, servie;
  for (AEtoileGrille* g : {&neuve, &servie}) g->dimensionner(48, 36);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool b = a.reel() < 0.3;
      const float p = static_cast<float>(a.entier(1, 5));
      for (AEtoileGrille* g : {&neuve, &servie}) {
        g->regler_bloque({x, y}, b);
        g->regler_poids({x, y}, p);
      }
    }
  const AEtoileGrille& lue = servie;
  for (int q = 0; q < 40; ++q) {
    const int sy = static_cast<int>(a.entier(0, 35)), sx = static_cast<int>(a.entier(0, 47));
    const int ty = static_cast<int>(a.entier(0, 35)), tx = static_cast<int>(a.entier(0, 47));
    const bool partiel = q % 2 == 0;
    // D'autres recherches d'abord sur la grille lue, partielles.
    for (int k = 0; k < 3; ++k) lue.chemin({(sx + 7 * k) % 48, sy}, {tx, (ty + 5 * k) % 36}, true);
    const AEtoileGrille fraiche = neuve;
    EXPECT_EQ(lue.chemin({sx, sy}, {tx, ty}, partiel), fraiche.chemin({sx, sy}, {tx, ty}, partiel)) << q;
  }
}
