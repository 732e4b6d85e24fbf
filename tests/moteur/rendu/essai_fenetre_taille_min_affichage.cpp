// La fenêtre ne descend pas sous sa taille minimale : ni à l'ouverture, ni quand on la réduit.
#include <gtest/gtest.h>

#include "moteur/rendu/fenetre.h"

TEST(FenetreImages, TailleMinimaleTenue) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre f;
  moteur::OptionsFenetre o;
  o.synchro_verticale = false;
  o.taille = {640, 400};
  o.taille_min = glm::ivec2(1280, 720);
  ASSERT_TRUE(f.ouvrir(o)) << f.erreur();
  EXPECT_GE(f.taille_fenetre().x, 1280);
  EXPECT_GE(f.taille_fenetre().y, 720);
  f.regler_taille_fenetre({640, 400});
  EXPECT_GE(f.taille_fenetre().x, 1280);
  EXPECT_GE(f.taille_fenetre().y, 720);
  f.regler_taille_fenetre({1600, 900});
  EXPECT_EQ(f.taille_fenetre(), glm::ivec2(1600, 900));
}
