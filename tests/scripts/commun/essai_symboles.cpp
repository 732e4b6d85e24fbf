/*
 * Checks the parts of a unit symbol that can be computed without drawing: category, colours and
 * frame outline. A type name goes through Unite::configurer, then Symboles::categorie, and the
 * result is compared with a table; units altered by hand then show which rule wins when several
 * fit. Colours are compared for both sides and several styles, and the frame points are measured
 * against the size asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "scripts/combat/unite.h"
#include "scripts/commun/symboles.h"
#include "scripts/commun/theme_jeu.h"

using jeu::Symboles;
using jeu::ThemeJeu;
using jeu::Unite;

namespace {

// Goes through configurer instead of filling fields by hand, so the category is the one a unit
// gets from its type. A null first argument is enough for this.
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
  // Close names may differ: relais is logistique but relais_radio is ge.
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
    // The table above is a sample, while this loop takes each key of Unite::TYPES, so a new type
    // without a listed category fails here.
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
  // Works on a copy, so the shared table keeps its own fusiliers. The unit only points to this
  // copy, which must live until the last call to categorie.
  jeu::TypeUnite mixte = Unite::TYPES.at("fusiliers");
  mixte.artillerie = true;
  // The drone rule comes first and would hide the artillery one if the unit still counted as
  // flying.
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
  // In style B the sign follows the line colour, whereas style C below keeps its own ink for it.
  EXPECT_EQ(b.signe, b.trait);
  EXPECT_EQ(b.fond.a, 0.6f);
  auto c = Symboles::couleurs(true, "C");
  EXPECT_EQ(c.fond.en_hex(), "#D7E3F2");
  EXPECT_EQ(Symboles::couleurs(false, "C").fond.en_hex(), "#F2D5CF");
  EXPECT_EQ(c.signe, ThemeJeu::C_ENCRE);
}

TEST(Symboles, CadreAmiEtEnnemi) {
  const glm::vec2 p(100.0f, 50.0f);
  // For size 22 the half-width is 11, the half-height 0.34 × 22 = 7.48 and the corner cut 0.14 ×
  // 22 = 3.08, so the first point is (92.08, 42.52).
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
    // The cuts start at odd points: 1 to 2, 3 to 4, 5 to 6, and 7 back to 0 thanks to the modulo.
    const glm::vec2 d = ami[(i + 1) % 8] - ami[i];
    EXPECT_NEAR(std::abs(d.x), std::abs(d.y), 1e-4) << i;
  }
  const auto ennemi = Symboles::cadre(p, 22.0f, false);
  ASSERT_EQ(ennemi.size(), 4u);
  // The four points lie at the same distance from the centre, 0.56 × 22 = 12.32.
  for (auto q : ennemi) EXPECT_NEAR(glm::length(q - p), 0.56f * 22.0f, 1e-4);
  EXPECT_LT(ennemi[0].y, p.y);  // le haut d'abord (y vers le bas)
}
