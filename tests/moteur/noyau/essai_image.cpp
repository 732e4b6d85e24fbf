// Image en mémoire : copie indépendante et comparaison des octets.
#include <gtest/gtest.h>

#include "moteur/noyau/image.h"

using namespace moteur;

TEST(Image, CopieIndependanteEtComparaison) {
  Image a(3, 2, 4);
  a.pixel(2, 1)[0] = 200;
  a.filtre = false;
  a.repetee = true;
  const ImagePartagee c = a.copie();
  ASSERT_TRUE(c);
  EXPECT_NE(c->id(), a.id());
  EXPECT_EQ(c->largeur(), 3);
  EXPECT_EQ(c->hauteur(), 2);
  EXPECT_EQ(c->canaux(), 4);
  EXPECT_FALSE(c->filtre);
  EXPECT_TRUE(c->repetee);
  EXPECT_TRUE(c->memes_pixels(a));
  // Les pixels de l'une ne sont pas ceux de l'autre, dans les deux sens.
  a.pixel(0, 0)[3] = 7;
  a.modifiee();
  EXPECT_FALSE(c->memes_pixels(a));
  EXPECT_EQ(c->pixel(0, 0)[3], 0);
  c->pixel(2, 1)[0] = 1;
  EXPECT_EQ(a.pixel(2, 1)[0], 200);
}

TEST(Image, ComparaisonTailleEtCanaux) {
  // Mêmes octets (tous nuls), formes différentes : pas les mêmes pixels.
  Image a(2, 2, 1), b(4, 1, 1), c(1, 1, 4), vide;
  EXPECT_FALSE(a.memes_pixels(b));
  EXPECT_FALSE(b.memes_pixels(c));
  EXPECT_TRUE(vide.memes_pixels(*vide.copie()));
  EXPECT_TRUE(vide.copie()->pixels().empty());
}
