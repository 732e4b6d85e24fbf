#include <gtest/gtest.h>

#include <cmath>

#include "moteur/maths/geometrie2d.h"

using namespace moteur;
using V = glm::vec2;

TEST(Geometrie2D, PointDansPolygone) {
  // Un « U » concave : l'encoche (2..4, 2..6) est dehors.
  const std::vector<V> u = {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}};
  struct Cas {
    V p;
    bool dedans;
  };
  const Cas cas[] = {
      {{1, 1}, true},  {{5, 5}, true},  {{1, 5}, true},    {{3, 4}, false},  {{3, 1}, true},
      {{7, 3}, false}, {{-1, 3}, false}, {{3, 6.5f}, false}, {{3, -0.5f}, false},
      {{1, 2}, true},  // à la hauteur exacte d'un sommet intérieur
  };
  for (const Cas& c : cas) EXPECT_EQ(point_dans_polygone(c.p, u), c.dedans) << c.p.x << "," << c.p.y;
  // Le sens de parcours n'y change rien ; moins de trois sommets : jamais dedans.
  std::vector<V> inverse(u.rbegin(), u.rend());
  EXPECT_TRUE(point_dans_polygone({1, 1}, inverse));
  EXPECT_FALSE(point_dans_polygone({3, 4}, inverse));
  EXPECT_FALSE(point_dans_polygone({0.5f, 0}, {{0, 0}, {1, 0}}));
}

TEST(Geometrie2D, IntersectionSegments) {
  struct Cas {
    V a, b, c, d;
    bool coupe;
    V point;
  };
  const Cas cas[] = {
      {{0, 0}, {4, 4}, {0, 4}, {4, 0}, true, {2, 2}},          // croisement franc
      {{0, 0}, {4, 0}, {2, -1}, {2, 3}, true, {2, 0}},         // perpendiculaires
      {{0, 0}, {4, 0}, {5, -1}, {5, 1}, false, {}},            // la droite coupe, pas le segment
      {{0, 0}, {4, 0}, {0, 1}, {4, 1}, false, {}},             // parallèles
      {{0, 0}, {4, 0}, {4, 0}, {6, 3}, true, {4, 0}},          // se touchent à une extrémité
      {{0, 0}, {4, 0}, {2, 0}, {2, 5}, true, {2, 0}},          // une extrémité sur l'autre segment
      {{0, 0}, {4, 0}, {2, 0}, {7, 0}, true, {2, 0}},          // colinéaires qui se chevauchent
      {{4, 0}, {0, 0}, {-1, 0}, {2, 0}, true, {2, 0}},         // chevauchement, depuis l'autre bout
      {{0, 0}, {4, 0}, {5, 0}, {7, 0}, false, {}},             // colinéaires disjoints
      {{0, 0}, {4, 0}, {4, 0}, {7, 0}, true, {4, 0}},          // colinéaires bout à bout
  };
  for (const Cas& c : cas) {
    V p(-99.0f);
    EXPECT_EQ(intersection_segments(c.a, c.b, c.c, c.d, &p), c.coupe) << c.c.x << "," << c.c.y;
    if (c.coupe) {
      EXPECT_NEAR(p.x, c.point.x, 1e-5f);
      EXPECT_NEAR(p.y, c.point.y, 1e-5f);
    }
    EXPECT_EQ(intersection_segments(c.c, c.d, c.a, c.b), c.coupe);  // symétrique
  }
}

TEST(Geometrie2D, Distances) {
  struct Cas {
    V p, a, b;
    float d;
    V proche;
  };
  const Cas cas[] = {
      {{2, 3}, {0, 0}, {4, 0}, 3.0f, {2, 0}},     // au-dessus du milieu
      {{-3, 4}, {0, 0}, {4, 0}, 5.0f, {0, 0}},    // avant le début
      {{7, -4}, {0, 0}, {4, 0}, 5.0f, {4, 0}},    // après la fin
      {{3, 4}, {1, 1}, {1, 1}, std::sqrt(13.0f), {1, 1}},  // segment réduit à un point
  };
  for (const Cas& c : cas) {
    EXPECT_NEAR(distance_segment(c.p, c.a, c.b), c.d, 1e-5f);
    const V q = point_proche_segment(c.p, c.a, c.b);
    EXPECT_NEAR(q.x, c.proche.x, 1e-5f);
    EXPECT_NEAR(q.y, c.proche.y, 1e-5f);
  }
  const std::vector<V> l = {{0, 0}, {10, 0}, {10, 10}};
  EXPECT_NEAR(distance_polyligne({12, 5}, l), 2.0f, 1e-5f);
  EXPECT_NEAR(distance_polyligne({5, 1}, l), 1.0f, 1e-5f);
  EXPECT_NEAR(distance_polyligne({0, 0}, {{3, 4}}), 5.0f, 1e-5f);
  EXPECT_TRUE(std::isinf(distance_polyligne({0, 0}, {})));
}

TEST(Geometrie2D, Aires) {
  const std::vector<V> carre = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_FLOAT_EQ(aire_signee(carre), 4.0f);
  EXPECT_FLOAT_EQ(aire_signee({carre.rbegin(), carre.rend()}), -4.0f);
  const std::vector<V> u = {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}};
  EXPECT_FLOAT_EQ(aire_polygone(u), 36.0f - 8.0f);
  EXPECT_FLOAT_EQ(aire_polygone({{0, 0}, {1, 1}}), 0.0f);
}
