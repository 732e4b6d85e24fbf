#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "moteur/donnees/png.h"
#include "moteur/ui/canevas.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/symboles.h"
#include "scripts/commun/theme_jeu.h"
#include "tests/commun/raster_essai.h"

using jeu::Symboles;
using jeu::ThemeJeu;
using jeu::Unite;

namespace {

std::string categorie(const std::string& type) {
  Unite u;
  u.configurer(nullptr, type, Unite::ARVEL, {}, 0.0);
  return Symboles::categorie(u);
}

}  // namespace

TEST(Symboles, CategorieDeChaqueType) {
  struct Cas {
    const char* type;
    const char* categorie;
  };
  for (const Cas& c : {Cas{"grive", "drone"},          Cas{"rodeuse", "drone"},      Cas{"aiguille", "drone"},
                       Cas{"saint_bernard", "sante"},  Cas{"dogue", "robot"},        Cas{"veilleur", "robot"},
                       Cas{"oreille", "ge"},           Cas{"relais_radio", "ge"},    Cas{"echo", "ge"},
                       Cas{"effraie", "ge"},           Cas{"hulotte", "artillerie"}, Cas{"pilon", "artillerie"},
                       Cas{"taupe", "genie"},          Cas{"sapeurs", "genie"},      Cas{"ombres", "reco"},
                       Cas{"eclaireurs", "reco"},      Cas{"furet", "reco"},         Cas{"pilotes", "infanterie"},
                       Cas{"assaut", "infanterie"},    Cas{"relais", "logistique"},  Cas{"poste", "logistique"},
                       Cas{"bastion", "char"},         Cas{"gabions", "char"},       Cas{"pont_genie", "char"}})
    EXPECT_EQ(categorie(c.type), c.categorie) << c.type;
  // Toute unité tombe dans une des dix catégories.
  for (const auto& [cle, t] : Unite::TYPES) {
    const std::string c = categorie(cle);
    EXPECT_NE(std::find(Symboles::CATEGORIES.begin(), Symboles::CATEGORIES.end(), c), Symboles::CATEGORIES.end());
  }
}

TEST(Symboles, ReglesDansLOrdre) {
  // Un brouilleur ou une pièce en vol est d'abord un drone ; artillerie avant infanterie.
  Unite u;
  u.configurer(nullptr, "sirene", Unite::ARVEL, {}, 0.0);
  u.aerien = true;
  EXPECT_EQ(Symboles::categorie(u), "drone");
  jeu::TypeUnite mixte = Unite::TYPES.at("fusiliers");
  mixte.artillerie = true;
  u.aerien = false;
  u.type = "fusiliers";
  u.donnees = &mixte;
  EXPECT_EQ(Symboles::categorie(u), "artillerie");
}

TEST(Symboles, CouleursDesStyles) {
  auto a = Symboles::couleurs(true);
  EXPECT_EQ(a.trait, ThemeJeu::AMI);
  EXPECT_EQ(a.fond, ThemeJeu::FOND.avec_alpha(0.84f));
  EXPECT_EQ(a.signe, ThemeJeu::TEXTE);
  EXPECT_EQ(Symboles::couleurs(false, "inconnu").trait, ThemeJeu::DANGER);
  auto b = Symboles::couleurs(false, "B");
  EXPECT_EQ(b.trait, ThemeJeu::B_AMBRE);
  EXPECT_EQ(b.signe, b.trait);
  EXPECT_EQ(b.fond.a, 0.6f);
  auto c = Symboles::couleurs(true, "C");
  EXPECT_EQ(c.fond.en_hex(), "#D7E3F2");
  EXPECT_EQ(Symboles::couleurs(false, "C").fond.en_hex(), "#F2D5CF");
  EXPECT_EQ(c.signe, ThemeJeu::C_ENCRE);
}

TEST(Symboles, CadreAmiEtEnnemi) {
  const glm::vec2 p(100.0f, 50.0f);
  const auto ami = Symboles::cadre(p, 22.0f, true);
  ASSERT_EQ(ami.size(), 8u);
  float dx = 0, dy = 0;
  for (auto q : ami) {
    dx = std::max(dx, std::abs(q.x - p.x));
    dy = std::max(dy, std::abs(q.y - p.y));
  }
  EXPECT_FLOAT_EQ(dx, 11.0f);
  EXPECT_FLOAT_EQ(dy, 0.34f * 22.0f);
  EXPECT_NEAR(ami[0].x, p.x - 11.0f + 0.14f * 22.0f, 1e-4);
  EXPECT_NEAR(ami[0].y, p.y - 0.34f * 22.0f, 1e-4);
  // Coins coupés à 45° : chaque coupe avance autant en x qu'en y.
  for (int i = 1; i < 8; i += 2) {
    const glm::vec2 d = ami[(i + 1) % 8] - ami[i];
    EXPECT_NEAR(std::abs(d.x), std::abs(d.y), 1e-4) << i;
  }
  const auto ennemi = Symboles::cadre(p, 22.0f, false);
  ASSERT_EQ(ennemi.size(), 4u);
  for (auto q : ennemi) EXPECT_NEAR(glm::length(q - p), 0.56f * 22.0f, 1e-4);
  EXPECT_LT(ennemi[0].y, p.y);  // le haut d'abord (y vers le bas)
}

namespace {

void peindre(moteur::Image& img, int x0, int y0, int x1, int y1, moteur::Couleur c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* p = img.pixel(x, y);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::lround(c.vec()[k] * 255.0f));
      p[3] = 255;
    }
}

glm::ivec3 pixel(const moteur::Image& img, glm::vec2 p) {
  const std::uint8_t* q = img.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  return {q[0], q[1], q[2]};
}

glm::ivec3 octets(moteur::Couleur c) {
  return glm::ivec3(glm::round(glm::vec3(c.r, c.g, c.b) * 255.0f));
}

}  // namespace

// Épaisseur du trait du cadre et teinte : le bord haut d'un cadre ami, agrandi 20 fois, compté en
// pixels sur la verticale du centre (sans signe : catégorie inconnue).
TEST(Symboles, TraitDuCadre) {
  struct Cas {
    const char* style;
    float t;
    moteur::Couleur teinte;
    float largeur;
    moteur::Couleur trait;
  };
  const moteur::Couleur aucune(0, 0, 0, 0), teinte = moteur::Couleur::hex("#FF00FF");
  for (const Cas& c : {Cas{"B", 22.0f, aucune, 1.2f, ThemeJeu::B_VERT},      // 22 × 0,05 = 1,1 : plancher
                       Cas{"B", 40.0f, aucune, 2.0f, ThemeJeu::B_VERT},
                       Cas{"A", 22.0f, aucune, 1.65f, ThemeJeu::AMI},
                       Cas{"C", 22.0f, teinte.avec_alpha(0.0f), 1.65f, ThemeJeu::C_AMI},  // teinte transparente
                       Cas{"A", 22.0f, teinte, 1.65f, teinte}}) {
    constexpr float Z = 20.0f;
    moteur::ListeDessin2D l;
    moteur::Canevas canevas(l);
    canevas.regler_transformation({30.0f, 400.0f}, {Z, Z});
    Symboles::dessiner(canevas, {0, 0}, "inconnu", true, c.t, c.style, c.teinte);
    moteur::Image img(60, 420, 4);
    peindre(img, 0, 0, 60, 420, moteur::Couleur(0, 0, 0));
    essai_ui::tracer(l, img);
    const glm::ivec3 attendu = octets(c.trait);
    int n = 0;
    for (int y = 0; y < 420; ++y) {
      const glm::ivec3 p = pixel(img, {30, y});
      if (glm::all(glm::lessThanEqual(glm::abs(p - attendu), glm::ivec3(12)))) ++n;
    }
    EXPECT_NEAR(n, c.largeur * Z, 2.0f) << c.style << " " << c.t;
    // Le bord haut est centré à 0,34 t au-dessus du centre.
    EXPECT_EQ(pixel(img, {30, 400.0f - 0.34f * c.t * Z}), attendu) << c.style << " " << c.t;
  }
}

TEST(Symboles, SigneSeul) {
  // Une catégorie hors de la liste ne dessine rien ; chacune des dix dessine quelque chose, sans cadre.
  moteur::ListeDessin2D vide;
  moteur::Canevas c0(vide);
  Symboles::signe_seul(c0, {50, 50}, "sous-marin", 22.0f, ThemeJeu::TEXTE, 1.5f);
  for (const auto& lot : vide.lots) EXPECT_TRUE(lot.indices.empty());
  for (const std::string& cat : Symboles::CATEGORIES) {
    moteur::ListeDessin2D l;
    moteur::Canevas c(l);
    Symboles::signe_seul(c, {50, 50}, cat, 40.0f, ThemeJeu::TEXTE, 3.0f);
    moteur::Image img(100, 100, 4);
    peindre(img, 0, 0, 100, 100, moteur::Couleur(0, 0, 0));
    essai_ui::tracer(l, img);
    // Le signe tient dans le cadre ami (0,5 t × 0,34 t) ; il couvre quelques dizaines de pixels.
    int n = 0, hors = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (pixel(img, {x, y}).r > 60) {
          ++n;
          if (std::abs(x + 0.5f - 50.0f) > 20.0f || std::abs(y + 0.5f - 50.0f) > 13.6f) ++hors;
        }
    EXPECT_GT(n, 40) << cat;
    EXPECT_EQ(hors, 0) << cat;
  }
}

// Les dix catégories, ami et ennemi, dans les trois styles, en grand (44 px) et à la taille par
// défaut, écrites dans « capture_symboles.png » du dossier de construction.
TEST(Symboles, CaptureDesDixCategories) {
  constexpr int GAUCHE = 120, HAUT = 34, COL = 96, RANG = 70;
  const int L = GAUCHE + COL * 10, H = HAUT + RANG * 6;
  moteur::Image img(L, H, 4);
  peindre(img, 0, 0, L, HAUT, ThemeJeu::FOND);
  const std::array<const char*, 3> styles = {"A", "B", "C"};
  const std::array<moteur::Couleur, 3> fonds = {moteur::Couleur::hex("#4A5446"), moteur::Couleur::hex("#030806"),
                                                ThemeJeu::C_PAPIER};
  const std::array<moteur::Couleur, 3> encres = {ThemeJeu::TEXTE, ThemeJeu::B_VERT, ThemeJeu::C_ENCRE};
  for (int s = 0; s < 3; ++s) peindre(img, 0, HAUT + 2 * s * RANG, L, HAUT + 2 * (s + 1) * RANG, fonds[s]);

  moteur::ListeDessin2D l;
  moteur::Canevas c(l);
  const auto police = ThemeJeu::boutons();
  ASSERT_TRUE(police);
  auto centre = [&](int cat, int rang, bool petit) {
    return glm::vec2(GAUCHE + cat * COL + (petit ? 80.0f : 36.0f), HAUT + rang * RANG + RANG * 0.5f);
  };
  for (int k = 0; k < 10; ++k)
    c.texte(*police, {GAUCHE + k * COL + 8.0f, 23.0f}, Symboles::CATEGORIES[k], 17, ThemeJeu::TEXTE.vec());
  for (int s = 0; s < 3; ++s)
    for (int e = 0; e < 2; ++e) {
      const bool ami = e == 0;
      const int rang = 2 * s + e;
      c.texte(*police, {10.0f, HAUT + rang * RANG + RANG * 0.5f + 6.0f},
              std::string("Style ") + styles[s] + (ami ? " · ami" : " · ennemi"), 17, encres[s].vec());
      for (int k = 0; k < 10; ++k) {
        Symboles::dessiner(c, centre(k, rang, false), Symboles::CATEGORIES[k], ami, 44.0f, styles[s]);
        Symboles::dessiner(c, centre(k, rang, true), Symboles::CATEGORIES[k], ami, 22.0f, styles[s]);
      }
    }
  essai_ui::tracer(l, img);
  const std::string chemin = (std::filesystem::current_path() / "capture_symboles.png").string();
  ASSERT_TRUE(moteur::ecrire_png(img, chemin));

  // Le losange ennemi monte à 0,56 t, plus haut que le cadre ami (0,34 t) : à 0,52 t au-dessus du
  // centre, le trait ennemi, et le fond de la vue chez l'ami.
  const glm::vec2 haut(0.0f, -0.52f * 44.0f);
  EXPECT_EQ(pixel(img, centre(0, 1, false) + haut), octets(ThemeJeu::DANGER));
  EXPECT_EQ(pixel(img, centre(0, 0, false) + haut), octets(fonds[0]));
  // Le remplissage du style papier est opaque : bleu pâle chez l'ami, rose chez l'ennemi.
  const glm::vec2 gauche(-0.4f * 44.0f, 0.0f);
  EXPECT_EQ(pixel(img, centre(0, 4, false) + gauche), octets(moteur::Couleur::hex("#D7E3F2")));
  EXPECT_EQ(pixel(img, centre(0, 5, false) + glm::vec2(-0.3f * 44.0f, 0.0f)), octets(moteur::Couleur::hex("#F2D5CF")));
  // Le signe du style terminal prend la couleur du trait : ambre chez l'ennemi (barre du « char »).
  EXPECT_EQ(pixel(img, centre(0, 3, false) + glm::vec2(0.22f * 44.0f, 0.0f)), octets(ThemeJeu::B_AMBRE));
}
