// Canevas et styles de boîte : triangles produits, bornes, mélange, opacités, découpe.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "moteur/ui/police.h"
#include "moteur/ui/style_boite.h"

using namespace moteur;

namespace {
std::size_t triangles(const ListeDessin2D& l) {
  std::size_t n = 0;
  for (const auto& x : l.lots) n += x.indices.size() / 3;
  return n;
}
float aire(const ListeDessin2D& l) {
  float a = 0.0f;
  for (const auto& x : l.lots)
    for (std::size_t i = 0; i + 2 < x.indices.size(); i += 3) {
      const glm::vec2 p = x.sommets[x.indices[i]].position, q = x.sommets[x.indices[i + 1]].position,
                      r = x.sommets[x.indices[i + 2]].position;
      a += std::abs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
    }
  return a;
}
Rect2D bornes(const ListeDessin2D& l) {
  glm::vec2 a(1e9f), b(-1e9f);
  for (const auto& x : l.lots)
    for (const auto& s : x.sommets) {
      a = glm::min(a, s.position);
      b = glm::max(b, s.position);
    }
  return {a, b - a};
}
}  // namespace

TEST(StyleBoite, CoinsCoupesAUnSegmentEtBordure) {
  StyleBoite s;
  s.regler_rayon_tous(7);
  s.segments_coin = 1;
  const auto c = s.contour({{0, 0}, {100, 40}});
  const std::vector<glm::vec2> attendu = {{0, 7}, {7, 0}, {93, 0}, {100, 7}, {100, 33}, {93, 40}, {7, 40}, {0, 33}};
  ASSERT_EQ(c.size(), attendu.size());
  for (std::size_t i = 0; i < c.size(); ++i) {
    EXPECT_NEAR(c[i].x, attendu[i].x, 1e-4f) << i;
    EXPECT_NEAR(c[i].y, attendu[i].y, 1e-4f) << i;
  }
  // Rentré de la bordure (2 px) : coins de 5, toujours coupés.
  const auto d = s.contour({{0, 0}, {100, 40}}, {2, 2, 2, 2});
  EXPECT_NEAR(d[0].y, 7.0f, 1e-4f);
  EXPECT_NEAR(d[1].x, 7.0f, 1e-4f);
  // Coins arrondis à 8 segments : 9 points par coin ; rayons ramenés à la boîte.
  s.segments_coin = 8;
  s.regler_rayon_tous(50);
  const auto r = s.contour({{0, 0}, {100, 40}});
  EXPECT_EQ(r.size(), 36u);
  for (auto p : r) EXPECT_TRUE(p.x >= -1e-3f && p.x <= 100.001f && p.y >= -1e-3f && p.y <= 40.001f);

  // Bordure transparente : rien d'autre que le fond ; bordure opaque de 2 : l'anneau en plus.
  s.regler_rayon_tous(7);
  s.segments_coin = 1;
  s.anticrenelage = false;
  s.couleur_bord = {1, 0.5f, 0, 0};
  s.regler_largeur_bord_tous(2);
  ListeDessin2D sans, avec;
  Canevas(sans).boite(s, {{10, 10}, {100, 40}});
  s.couleur_bord.a = 1;
  Canevas(avec).boite(s, {{10, 10}, {100, 40}});
  EXPECT_EQ(triangles(sans), 6u);           // octogone en triangles
  EXPECT_EQ(triangles(avec), 6u + 16u);     // plus l'anneau : 8 côtés × 2
  EXPECT_EQ(bornes(avec), (Rect2D{{10, 10}, {100, 40}}));
  EXPECT_EQ(s.taille_marges(), glm::vec2(4, 4));  // marges : la bordure, faute de mieux
}

// Bordure plus large que le rayon : le bord intérieur, à coins vifs, garde les points de
// l'extérieur, et l'anneau tracé entre les deux couvre exactement la bordure.
TEST(StyleBoite, BordurePlusLargeQueLeRayon) {
  StyleBoite s;
  s.regler_rayon_tous(2);
  s.segments_coin = 4;
  s.regler_largeur_bord_tous(3);
  s.couleur_bord = {1, 1, 1, 1};
  s.dessiner_centre = false;
  s.anticrenelage = false;
  const Rect2D r{{0, 0}, {40, 20}};
  const auto ext = s.contour(r), inter = s.contour(r, s.largeur_bord);
  ASSERT_EQ(ext.size(), inter.size());
  float aire_ext = 0.0f;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    const glm::vec2 a = ext[i], b = ext[(i + 1) % ext.size()];
    aire_ext += (a.x * b.y - b.x * a.y) * 0.5f;
  }
  ListeDessin2D l;
  Canevas(l).boite(s, r);
  EXPECT_NEAR(aire(l), std::abs(aire_ext) - 34.0f * 14.0f, 1e-2f);
}

TEST(Canevas, TraitsPointillesArcsEtFranges) {
  ListeDessin2D l;
  Canevas c(l);
  c.polyligne({{0, 0}, {50, 0}, {50, 50}}, {1, 1, 1, 1}, 4.0f);
  EXPECT_EQ(triangles(l), 4u);
  EXPECT_EQ(bornes(l), (Rect2D{{0, -2}, {52, 52}}));  // onglet au coin
  l.vider();
  c.polyligne({{0, 0}, {50, 0}, {50, 50}}, {1, 1, 1, 1}, 4.0f, {.lisse = true});
  EXPECT_EQ(triangles(l), 12u);  // chaque segment : cœur et deux franges
  l.vider();
  c.ligne_pointillee({0, 0}, {60, 0}, {1, 1, 1, 1}, 1.5f, 6.0f);
  EXPECT_EQ(triangles(l), 10u);  // cinq tirets
  l.vider();
  c.arc({0, 0}, 10, 0, 3.14159265f, 16, {1, 1, 1, 1}, 2.0f);
  EXPECT_EQ(triangles(l), 32u);
  l.vider();
  c.anneau({0, 0}, 6, 16, {1, 1, 1, 1}, 1.5f);
  EXPECT_EQ(triangles(l), 32u);  // fermé : 16 segments
  const Rect2D b = bornes(l);
  EXPECT_NEAR(b.position.x, -6.75f, 0.05f);
  // Joints et bouts ronds, sans recouvrement : l'aire des triangles est celle du trait
  // (deux segments de 50 × 8, un quart de disque au virage, deux demi-disques aux bouts).
  l.vider();
  c.polyligne({{0, 0}, {50, 0}, {50, 50}}, {1, 1, 1, 1}, 8.0f, {.joints_arrondis = true, .bouts_arrondis = true});
  EXPECT_NEAR(aire(l), 800.0f + 3.14159f * 16.0f * 1.25f, 3.0f);
  EXPECT_NEAR(bornes(l).position.x, -4.0f, 0.05f);
  EXPECT_NEAR(bornes(l).fin().x, 54.0f, 0.05f);
}

TEST(Canevas, FormesPleinesMelangeAdditifOpaciteEtRampe) {
  ListeDessin2D l;
  Canevas c(l);
  // Polygone concave en L : 6 sommets, 4 triangles, sans déborder.
  c.polygone({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, {1, 0, 0, 1});
  EXPECT_EQ(triangles(l), 4u);
  float aire = 0.0f;
  for (std::size_t i = 0; i < l.lots[0].indices.size(); i += 3) {
    const auto& s = l.lots[0].sommets;
    const glm::vec2 a = s[l.lots[0].indices[i]].position, b = s[l.lots[0].indices[i + 1]].position,
                    d = s[l.lots[0].indices[i + 2]].position;
    aire += std::abs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) * 0.5f;
  }
  EXPECT_NEAR(aire, 300.0f, 1e-3f);
  c.regler_additif(true);
  c.regler_opacite(0.5f);
  c.cercle({100, 100}, 10, {0, 1, 0, 0.8f}, 24, false);
  ASSERT_EQ(l.lots.size(), 2u);
  EXPECT_TRUE(l.lots[1].additif);
  EXPECT_EQ(l.lots[1].indices.size() / 3, 22u);
  EXPECT_NEAR(l.lots[1].sommets[0].couleur.a, 0.4f, 1e-5f);
  // Rampe : l'alpha suit les points.
  c.regler_additif(false);
  c.regler_opacite(1.0f);
  l.vider();
  c.polyligne_couleurs({{0, 0}, {10, 0}, {20, 0}}, {{1, 1, 1, 0}, {1, 1, 1, 0.5f}, {1, 1, 1, 1}}, 2.0f);
  ASSERT_EQ(l.lots[0].sommets.size(), 6u);
  EXPECT_EQ(l.lots[0].sommets[0].couleur.a, 0.0f);
  EXPECT_EQ(l.lots[0].sommets[3].couleur.a, 0.5f);
  EXPECT_EQ(l.lots[0].sommets[5].couleur.a, 1.0f);
  // Rectangle contour : fermé, centré sur le bord.
  l.vider();
  c.rectangle({{10, 10}, {30, 20}}, {1, 1, 1, 1}, false, 2.0f);
  EXPECT_EQ(triangles(l), 8u);
  EXPECT_EQ(bornes(l), (Rect2D{{9, 9}, {32, 22}}));
}

TEST(Canevas, TexteEnQuadrilateresDAtlasAvecContour) {
  auto p = Police::charger("barlowcondensed/BarlowCondensed-Medium.ttf");
  ListeDessin2D l;
  Canevas c(l);
  c.texte(*p, {10, 30}, "Défaite", 20, {1, 1, 1, 1});
  ASSERT_EQ(l.lots.size(), 1u);
  EXPECT_EQ(triangles(l), 14u);  // 7 glyphes
  ASSERT_TRUE(l.lots[0].texture);
  EXPECT_EQ(l.lots[0].texture->canaux(), 1);
  const Rect2D b = bornes(l);
  EXPECT_NEAR(b.taille.x, p->largeur("Défaite", 20), 4.0f);
  EXPECT_LT(b.position.y, 30 - p->ascendante(20) * 0.6f);  // l'accent monte au-dessus de la ligne
  EXPECT_GT(b.fin().y, 29.0f);
  // Contour : les mêmes glyphes élargis, dessinés d'abord.
  l.vider();
  c.texte(*p, {10, 30}, "Défaite", 20, {1, 1, 1, 1}, 4.0f, {0, 0, 0, 0.85f});
  EXPECT_EQ(triangles(l), 28u);
  EXPECT_FLOAT_EQ(l.lots[0].sommets[0].couleur.a, 0.85f);
  // Sous une échelle, rastérisé à la taille de l'écran (même largeur à l'écran que 30 px).
  l.vider();
  c.regler_transformation({0, 0}, {1.5f, 1.5f});
  c.texte(*p, {0, 20}, "Défaite", 20, {1, 1, 1, 1});
  EXPECT_NEAR(bornes(l).taille.x, p->largeur("Défaite", 30), 4.0f);
  // Une taille que l'échelle ne rend pas entière (15 × 1,5 = 22,5, rastérisée à 23) : la ligne garde à l'écran
  // 1,5 fois la largeur mesurée à 15, aux marges d'un glyphe près, au lieu de s'élargir de 2 %.
  const char* ligne = "Votre base arrière est gardée sur le serveur. Hors ligne, elle reste sur";
  l.vider();
  c.texte(*p, {0, 20}, ligne, 15, {1, 1, 1, 1});
  EXPECT_LE(bornes(l).taille.x, 1.5f * p->largeur(ligne, 15) + 2.0f);
  EXPECT_GE(bornes(l).taille.x, 1.5f * p->largeur(ligne, 15) - 6.0f);
}

TEST(Canevas, ControlesComposesAvecModulationDecoupeEtDessinGarde) {
  Arbre arbre;
  auto& g = GestionnaireUi::de(arbre);
  auto* couche = arbre.racine().creer<CoucheUi>(10);
  auto* parent = couche->creer<Controle>();
  parent->regler_rect({{100, 50}, {50, 50}});
  parent->regler_decoupe_contenu(true);
  parent->regler_modulation({1, 1, 1, 0.5f});
  auto* r = parent->creer<RectCouleur>(glm::vec4(1, 0, 0, 1));
  r->regler_rect({{10, 10}, {200, 20}});
  auto* d = couche->creer<ControleDessine>();
  d->regler_rect({{0, 0}, {10, 10}});
  d->regler_filtre_souris(FiltreSouris::ignore);
  d->rappel_dessin = [](Canevas& c) { c.ligne({0, 0}, {10, 10}, {1, 1, 1, 1}, 2.0f); };
  ListeDessin2D l;
  g.remplir(l, {800, 600});
  ASSERT_EQ(l.lots.size(), 2u);
  EXPECT_TRUE(l.lots[0].decoupe);
  EXPECT_EQ(l.lots[0].rect_decoupe, glm::vec4(100, 50, 50, 50));
  EXPECT_EQ(l.lots[0].sommets[0].position, glm::vec2(110, 60));
  EXPECT_FLOAT_EQ(l.lots[0].sommets[0].couleur.a, 0.5f);
  EXPECT_FALSE(l.lots[1].decoupe);
  // Le rappel ne repasse que sur demande.
  l.vider();
  g.remplir(l, {800, 600});
  EXPECT_EQ(d->dessins(), 1);
  d->redessiner();
  g.remplir(l, {800, 600});
  EXPECT_EQ(d->dessins(), 2);
  // Modulation propre : seulement ses couleurs, pas celles des enfants ; caché : rien.
  parent->regler_modulation({1, 1, 1, 1});
  r->regler_modulation_propre({1, 1, 1, 0.25f});
  l.vider();
  g.remplir(l, {800, 600});
  EXPECT_FLOAT_EQ(l.lots[0].sommets[0].couleur.a, 0.25f);
  parent->cacher();
  l.vider();
  g.remplir(l, {800, 600});
  EXPECT_EQ(l.lots.size(), 1u);
}
