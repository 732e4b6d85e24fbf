// Modèles des bâtiments : parcelle, constructeurs par niveau, sites, chantier et friche.
#include <gtest/gtest.h>

#include "scripts/ecran_base/batiments_base.h"
#include "scripts/base/campagne.h"
#include "moteur/scene/scene.h"

namespace {

using jeu::BatimentsBase;

const moteur::Maillage& maillage(const moteur::Noeud3D& racine) {
  auto* m = dynamic_cast<moteur::InstanceMaillage*>(racine.trouver("Modele"));
  EXPECT_NE(m, nullptr);
  static moteur::Maillage vide;
  return m ? *m->maillage : vide;
}

// Le maillage a-t-il un sommet à cette hauteur (à 5 cm près) dans le disque de rayon r autour de (x, z) ?
bool sommet_a(const moteur::Maillage& m, float x, float z, float y, float r = 1.0f) {
  for (const auto& p : m.positions)
    if (std::abs(p.y - y) < 0.05f && glm::length(glm::vec2(p.x - x, p.z - z)) <= r) return true;
  return false;
}

float haut(const moteur::Maillage& m) { return m.bornes().max.y; }

TEST(BatimentsBase, ParcelleNiveauZeroEtChantier) {
  for (const std::string cle : {"mine", "site_2"}) {
    auto r = BatimentsBase::construire(cle, 0, false);
    EXPECT_EQ(r->nom(), "Batiment_" + cle);
    ASSERT_EQ(r->nombre_enfants(), 1u);
    const auto& m = maillage(*r);
    EXPECT_LT(haut(m), 4.0f);  // piquets et panneau, pas de bâtiment
    EXPECT_TRUE(sommet_a(m, 17, 17, 1.8f, 0.2f));
    EXPECT_TRUE(sommet_a(m, 0, 19.6f, 0.30f, 20.5f));  // bordure jaune sur la dalle
  }
  // Échafaudages : 6 m au niveau 0, puis 9 et 12 m aux niveaux 1 et 2 (poteaux aux coins et aux milieux).
  for (auto [niveau, h] : {std::pair{0, 6.0f}, {1, 9.0f}, {2, 12.0f}}) {
    auto r = BatimentsBase::construire("caserne", niveau, true);
    const auto& m = maillage(*r);
    for (float x : {-18.f, 0.f, 18.f}) EXPECT_TRUE(sommet_a(m, x, -18, h, 0.2f)) << niveau;
    EXPECT_NEAR(haut(m), 27.0f, 1e-3);  // la flèche de la grue
  }
  // Un type sans constructeur : la dalle nue et la bordure (deux boîtes).
  auto r = BatimentsBase::construire("inconnu", 2, false);
  EXPECT_EQ(maillage(*r).nombre_triangles(), 24u);
}

TEST(BatimentsBase, ComptesEtHauteursParNiveau) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const auto c = BatimentsBase::construire("centrale", n, false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sommet_a(maillage(*c), -11.0f + 10.5f * i, -8, 13, 4.0f), i < n) << i;
    EXPECT_TRUE(sommet_a(maillage(*c), 12, 8, 18.0f + 4 * n, 1.0f));
    EXPECT_NEAR(haut(maillage(*c)), 18.0f + 4 * n, 1e-3);
    const auto u = BatimentsBase::construire("usine", n, false);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sommet_a(maillage(*u), 13.3f, -12.0f + 5 * i - 0.8f, 9.4f, 0.2f), i < 2 + n);
    const auto r = BatimentsBase::construire("raffinerie", n, false);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(sommet_a(maillage(*r), -13.0f + 8.5f * (i % 3), -10.0f + 10.0f * (i / 3), 6.75f, 1.8f), i < 2 * n);
    const auto f = BatimentsBase::construire("ferme", n, false);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sommet_a(maillage(*f), 8.0f + 4.2f * i, -10, 13.2f, 0.2f), i < 1 + n);
    const auto e = BatimentsBase::construire("entrainement", n, false);
    for (int i = 0; i < 8; ++i) {
      const float x = -8.0f + 2.6f * i;
      const bool mur = i % 2 == 0;
      EXPECT_EQ(sommet_a(maillage(*e), x, mur ? 3.0f : 2.6f, mur ? 1.6f : 3.0f, 0.3f), i < 2 + 2 * n) << i;
    }
    EXPECT_EQ(sommet_a(maillage(*e), 13, -13, 3.0f, 4.5f), n >= 2);
    EXPECT_EQ(sommet_a(maillage(*e), 13, 13, 5.0f, 5.1f), n >= 3);
    EXPECT_TRUE(sommet_a(maillage(*BatimentsBase::construire("recherche", n, false)), -15, -2, 4.0f + 3 * n, 0.1f));
    EXPECT_TRUE(
        sommet_a(maillage(*BatimentsBase::construire("electronique", n, false)), -16, -10, 5.0f + 2 * n, 0.1f));
  }
}

TEST(BatimentsBase, SitesParLeurMatiereEtFriche) {
  const std::pair<const char*, const char*> sites[] = {
      {"site_1", "puits"}, {"site_2", "mine"}, {"site_3", "ferme"}, {"site_4", "mine"}};
  for (const auto& [site, modele] : sites)
    for (int n = 1; n <= 3; ++n) {
      const auto a = BatimentsBase::construire(site, n, false);
      const auto b = BatimentsBase::construire(modele, n, false);
      EXPECT_EQ(maillage(*a).positions, maillage(*b).positions) << site << " " << n;
    }
  // Chaque bâtiment a son constructeur et grandit d'un niveau à l'autre.
  for (const auto& cle : jeu::Campagne::ORDRE_BATIMENTS) {
    const auto n1 = BatimentsBase::construire(cle, 1, false);
    const auto n3 = BatimentsBase::construire(cle, 3, false);
    EXPECT_GT(maillage(*n1).nombre_triangles(), 24u) << cle;
    EXPECT_GT(maillage(*n3).nombre_triangles(), maillage(*n1).nombre_triangles()) << cle;
  }
  const auto f = BatimentsBase::inexplore();
  const auto g = BatimentsBase::inexplore();
  EXPECT_EQ(f->nom(), "Batiment_Inexplore");
  EXPECT_EQ(maillage(*f).positions, maillage(*g).positions);
  EXPECT_TRUE(sommet_a(maillage(*f), 0, 12, 4.3f, 1.2f));  // haut du panneau d'avertissement
}

}  // namespace
