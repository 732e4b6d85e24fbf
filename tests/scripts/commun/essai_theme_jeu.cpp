#include <gtest/gtest.h>

#include "scripts/commun/theme_jeu.h"

using jeu::ThemeJeu;

// Une faute de frappe dans un code couleur donnerait du noir opaque : aucune constante ne l'est.
TEST(ThemeJeu, CouleursLues) {
  const moteur::Couleur noir(0.0f, 0.0f, 0.0f, 1.0f);
  for (const moteur::Couleur* c :
       {&ThemeJeu::FOND, &ThemeJeu::FOND_BOUTON, &ThemeJeu::FOND_BOUTON_SURVOL, &ThemeJeu::FOND_BOUTON_APPUI,
        &ThemeJeu::FOND_CHAMP, &ThemeJeu::TEXTE, &ThemeJeu::DOUX, &ThemeJeu::KERVO, &ThemeJeu::KERVO_SOMBRE,
        &ThemeJeu::ACTION, &ThemeJeu::AMI, &ThemeJeu::DANGER, &ThemeJeu::VERT, &ThemeJeu::ORANGE, &ThemeJeu::ROUGE,
        &ThemeJeu::BLEU, &ThemeJeu::GRIS, &ThemeJeu::OR, &ThemeJeu::B_NUIT, &ThemeJeu::B_VERT_SOMBRE,
        &ThemeJeu::B_VERT, &ThemeJeu::B_BLANC, &ThemeJeu::B_AMBRE, &ThemeJeu::B_DANGER, &ThemeJeu::B_GRIS,
        &ThemeJeu::C_PAPIER, &ThemeJeu::C_PAPIER_SOMBRE, &ThemeJeu::C_COURBES, &ThemeJeu::C_BOIS, &ThemeJeu::C_EAU,
        &ThemeJeu::C_ROUTE, &ThemeJeu::C_ENCRE, &ThemeJeu::C_AMI, &ThemeJeu::C_ENNEMI}) {
    EXPECT_NE(*c, noir) << c->en_hex();
    EXPECT_EQ(c->a, 1.0f);
  }
  EXPECT_EQ(ThemeJeu::FOND.en_hex(), "#14181C");
  EXPECT_EQ(ThemeJeu::C_ENNEMI.en_hex(), "#B3261E");
}
