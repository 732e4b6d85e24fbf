// Couvert contre un tir, nom du couvert, facteur de vitesse au sol.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/scripts/champ/terrain_essai.h"

using jeu::Terrain;

namespace {
// Carte plate avec une maison au village, un bois traversé d'un talus et un talus en plein champ.
struct Couvert : essai::SurCartePlate<Couvert> {
  static glm::vec2 maison;
  static void SetUpTestSuite() {
    SurCartePlate::SetUpTestSuite();
    Terrain& t = **plate;
    maison = t.village_centre + glm::vec2(0.0f, 60.0f);
    jeu::Maison m;
    m.centre = maison;
    m.taille = {10.0f, 6.0f};
    m.haut = 5.0f;
    t.maisons = {m};
    t.bois = {{-300.0f, 300.0f, 40.0f}};
    t.talus = {{{-330.0f, 302.0f}, {-270.0f, 302.0f}},
               {{-100.0f, 302.0f}, {-40.0f, 302.0f}},
               {{maison.x + 13.0f, maison.y - 30.0f}, {maison.x + 13.0f, maison.y + 30.0f}}};
    plate->refaire();
  }
};
glm::vec2 Couvert::maison{0.0f};

jeu::ProfilSol profil(glm::vec3 p, const char* genre) {
  jeu::ProfilSol u = essai::unite(p, std::string(genre) == "fantassin");
  u.aerien = std::string(genre) == "drone";
  u.fixe = std::string(genre) == "structure";
  return u;
}
}  // namespace

TEST_F(Couvert, FacteurEtNom) {
  const glm::vec3 bois(-300, 10, 308), champ(-70, 10, 308);
  const glm::vec3 mur(maison.x + 7, 10, maison.y);
  struct Cas {
    const char* nom;
    const char* genre;
    glm::vec3 pos, origine;
    bool direct;
    float facteur;
    const char* couvert;
  };
  const Cas cas[] = {
      {"fantassin contre une maison, obus", "fantassin", mur, mur + glm::vec3(-200, 0, 0), false, 1.0f, ""},
      {"fantassin contre une maison, tir direct", "fantassin", mur, mur + glm::vec3(-200, 0, 0), true, 0.5f, "maison"},
      {"maison et talus : la maison garde le nom", "fantassin", mur, mur + glm::vec3(200, 0, 0), true, 0.5f, "maison"},
      {"véhicule contre la maison, derrière le talus", "char", mur, mur + glm::vec3(200, 0, 0), true, 0.5f, "talus"},
      {"fantassin au bois, talus entre lui et le tireur", "fantassin", bois, bois + glm::vec3(0, 0, -120), true, 0.6f, "talus"},
      {"fantassin au bois, tireur de son côté", "fantassin", bois, bois + glm::vec3(0, 0, 100), true, 0.7f, "bois"},
      {"fantassin au bois, obus", "fantassin", bois, bois + glm::vec3(0, 0, -120), false, 0.7f, "bois"},
      {"char en plein champ derrière un talus", "char", champ, champ + glm::vec3(0, 0, -120), true, 0.5f, "talus"},
      {"char en plein champ, tireur de son côté", "char", champ, champ + glm::vec3(0, 0, 120), true, 1.0f, ""},
      {"drone au bois derrière un talus", "drone", bois, bois + glm::vec3(0, 0, -120), true, 1.0f, ""},
      {"structure au bois derrière un talus", "structure", bois, bois + glm::vec3(0, 0, -120), true, 1.0f, ""},
  };
  for (const Cas& c : cas) {
    const jeu::ResultatCouvert r = t().couvert(profil(c.pos, c.genre), c.origine, c.direct);
    EXPECT_FLOAT_EQ(r.facteur, c.facteur) << c.nom;
    EXPECT_EQ(r.nom, c.couvert) << c.nom;
  }
}

TEST_F(Couvert, NomDuCouvert) {
  struct Cas {
    const char* nom;
    const char* genre;
    glm::vec3 pos;
    const char* couvert;
  };
  const Cas cas[] = {
      {"sur la ligne du talus", "char", {-70, 10, 302}, ""},
      {"quelques mètres à côté", "char", {-70, 10, 308}, "talus"},
      {"bois près d'un talus", "fantassin", {-300, 10, 308}, "talus"},
      {"bois loin du talus", "fantassin", {-300, 10, 280}, "bois"},
      {"fantassin contre la maison", "fantassin", {maison.x + 7, 10, maison.y}, "maison"},
      {"véhicule contre la maison", "char", {maison.x - 7, 10, maison.y}, ""},
      {"drone au bois", "drone", {-300, 10, 280}, ""},
      {"plein champ", "fantassin", {-150, 10, 400}, ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(t().nom_couvert(profil(c.pos, c.genre)), c.couvert) << c.nom;
  // couvert_en est la forme ponctuelle : « à pied » décide seul de la maison.
  EXPECT_EQ(t().couvert_en({maison.x - 7, 10, maison.y}, true), "maison");
  EXPECT_EQ(t().couvert_en({maison.x - 7, 10, maison.y}, false), "");
}

namespace {
struct Vitesse : essai::SurCartePlate<Vitesse> {
  void SetUp() override { std::fill(t().hauteurs.begin(), t().hauteurs.end(), 10.0f); }
  double facteur(std::uint8_t drapeaux, int genre, float avant_x = 1.0f, float vitesse = 1.0f) {
    const glm::vec3 p = essai::centre(t(), 100, 200, 10);
    t().occ[t()._idx(p.x, p.z)] = drapeaux;
    jeu::ProfilSol u = essai::unite(p, genre == Terrain::PIED, genre);
    u.avant = {avant_x, 0, 0};
    u.vitesse = vitesse;
    return t().mult_vitesse(u);
  }
  void pente_x(float pente) {
    const int n = t().RES + 1;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) t().hauteurs[j * n + i] = 100.0f + pente * float(i * t().PAS);
  }
};
}  // namespace

TEST_F(Vitesse, SolEtBois) {
  constexpr std::uint8_t R = Terrain::F_ROUTE, S = Terrain::F_SENTIER, B = Terrain::F_BOIS;
  struct Cas {
    std::uint8_t drapeaux;
    int genre;
    double attendu;
  };
  const Cas cas[] = {
      {R, Terrain::ROUES, 1.5},      {R, Terrain::CHENILLES, 1.2}, {R, Terrain::PIED, 1.0},
      {R, Terrain::COMMUN, 1.0},     {S, Terrain::PIED, 1.2},      {S, Terrain::ROUES, 1.0},
      {0, Terrain::ROUES, 1.0},      {B, Terrain::ROUES, 0.5},     {B, Terrain::CHENILLES, 0.5},
      {B, Terrain::PIED, 1.0},       {R | B, Terrain::ROUES, 0.75}, {B | S, Terrain::ROUES, 1.0},
      {B | S, Terrain::CHENILLES, 0.5}, {B | S, Terrain::PIED, 1.2},
  };
  for (const Cas& c : cas) EXPECT_DOUBLE_EQ(facteur(c.drapeaux, c.genre), c.attendu) << int(c.drapeaux) << " " << c.genre;
}

TEST_F(Vitesse, Montee) {
  pente_x(0.2f);
  EXPECT_NEAR(facteur(0, Terrain::CHENILLES, 1.0f), 0.7, 1e-6);          // en montée
  EXPECT_NEAR(facteur(0, Terrain::CHENILLES, -1.0f), 1.0, 1e-6);         // en descente
  EXPECT_NEAR(facteur(0, Terrain::CHENILLES, -1.0f, -1.0f), 0.7, 1e-6);  // en marche arrière vers le haut
  EXPECT_NEAR(facteur(Terrain::F_ROUTE, Terrain::ROUES, 1.0f), 1.5 * 0.7, 1e-6);
  pente_x(0.08f);
  EXPECT_NEAR(facteur(0, Terrain::CHENILLES), 0.85, 1e-4);  // à mi-chemin entre 4 % et 12 %
  pente_x(0.035f);
  EXPECT_NEAR(facteur(0, Terrain::CHENILLES), 1.0, 1e-9);
}

// Dans l'eau d'un gué, 0,3 quelle que soit la pente ; sur ses abords secs, les règles ordinaires.
TEST(VitesseGue, PataugerEtAbords) {
  const auto& t = essai::petit_terrain();
  int secs = 0;
  for (const auto& g : t.gues) {
    for (int genre : {Terrain::PIED, Terrain::ROUES, Terrain::CHENILLES}) {
      jeu::ProfilSol u = essai::unite({g.centre.x, 0, g.centre.y}, genre == Terrain::PIED, genre);
      for (float cap : {0.0f, 1.0f, 2.5f}) {
        u.avant = {std::sin(cap), 0, std::cos(cap)};
        EXPECT_DOUBLE_EQ(t.mult_vitesse(u), Terrain::V_GUE);
      }
    }
  }
  for (int j = 0; j < t.NAV_N; ++j)
      for (int i = 0; i < t.NAV_N; ++i) {
        const glm::vec3 c = t.cellule_vers_monde({i, j});
        if (!(t.drapeaux(c.x, c.z) & Terrain::F_GUE) || t.dans_eau_gue(c.x, c.z)) continue;
        ++secs;
        EXPECT_NE(t.mult_vitesse(essai::unite(c, false, Terrain::ROUES)), Terrain::V_GUE);
      }
  EXPECT_GT(secs, 0);
}
