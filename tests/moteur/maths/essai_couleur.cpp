/*
 * Checks Couleur's conversions between hex text and float channels, then its shading and blending.
 * Two readers are covered: hex falls back to opaque black and logs a warning, while lire_hex
 * returns false and leaves its output untouched.
 */
#include <gtest/gtest.h>

#include "moteur/base/journal.h"
#include "moteur/maths/couleur.h"

using namespace moteur;

TEST(Couleur, LectureHex) {
  struct Cas {
    const char* texte;
    int r, g, b, a;
  };
  const Cas cas[] = {
      {"#14181C", 0x14, 0x18, 0x1C, 255}, {"14181C", 0x14, 0x18, 0x1C, 255}, {"#14181C80", 0x14, 0x18, 0x1C, 0x80},
      {"#ffa0Ee", 0xFF, 0xA0, 0xEE, 255}, {"00000000", 0, 0, 0, 0},
  };
  for (const Cas& c : cas) {
    const Couleur k = Couleur::hex(c.texte);
    // Channels are held in 0..1, so 0x80 is stored as 128/255 and scaled back before comparing.
    EXPECT_FLOAT_EQ(k.r * 255.0f, c.r) << c.texte;
    EXPECT_FLOAT_EQ(k.g * 255.0f, c.g) << c.texte;
    EXPECT_FLOAT_EQ(k.b * 255.0f, c.b) << c.texte;
    EXPECT_FLOAT_EQ(k.a * 255.0f, c.a) << c.texte;
  }
}

TEST(Couleur, HexIllisibleAverti) {
  for (const char* t : {"", "#", "#14181", "#14181C8", "#14181G", "#1418 1C", "##14181C"}) {
    // A fresh capture for each text keeps an earlier warning from satisfying this check.
    CaptureJournal j;
    EXPECT_EQ(Couleur::hex(t), Couleur(0, 0, 0, 1)) << t;
    EXPECT_TRUE(j.contient("[kervo] couleur illisible")) << t;
    // Starting from mid-grey rather than black exposes a failed read that writes the fallback
    // colour.
    Couleur c(0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(Couleur::lire_hex(t, c));
    EXPECT_EQ(c, Couleur(0.5f, 0.5f, 0.5f));
  }
}

TEST(Couleur, AllerRetourHex) {
  for (const char* t : {"#14181C", "#000000", "#FFFFFF", "#7F8081", "#0A0B0C"}) EXPECT_EQ(Couleur::hex(t).en_hex(), t);
  EXPECT_EQ(Couleur::hex("#14181C40").en_hex(true), "#14181C40");
  EXPECT_EQ(Couleur::hex("#14181C").en_hex(true), "#14181CFF");
  // Tous les octets reviennent exactement.
  for (int v = 0; v < 256; ++v) {
    // Exact equality requires en_hex to round to the nearest byte and hex to rebuild the same
    // float as v / 255.0f.
    const Couleur c(v / 255.0f, 0, 0);
    EXPECT_EQ(Couleur::hex(c.en_hex()).r, c.r) << v;
  }
  // Canaux hors de 0..1 : bornés.
  EXPECT_EQ(Couleur(1.5f, -0.2f, 0.5f).en_hex(), "#FF0080");
}

TEST(Couleur, AssombrirEclaircirMelanger) {
  const Couleur c(0.2f, 0.4f, 0.8f, 0.5f);
  // Each colour channel is scaled by 1 - 0.25, so 0.2 becomes 0.15; alpha is kept.
  const Couleur s = c.assombrie(0.25f);
  EXPECT_FLOAT_EQ(s.r, 0.15f);
  EXPECT_FLOAT_EQ(s.g, 0.3f);
  EXPECT_FLOAT_EQ(s.b, 0.6f);
  EXPECT_FLOAT_EQ(s.a, 0.5f);
  // Chaque canal parcourt la fraction demandée de son écart à 1 (et non un ajout fixe).
  const Couleur e = c.eclaircie(0.5f);
  EXPECT_FLOAT_EQ(e.r, 0.6f);
  EXPECT_FLOAT_EQ(e.g, 0.7f);
  EXPECT_FLOAT_EQ(e.b, 0.9f);
  EXPECT_FLOAT_EQ(e.a, 0.5f);
  EXPECT_EQ(c.eclaircie(1.0f), Couleur(1, 1, 1, 0.5f));
  EXPECT_EQ(c.assombrie(1.0f), Couleur(0, 0, 0, 0.5f));
  // Unlike the shading calls, blending moves alpha too: halfway from 0.5 to 1 is 0.75.
  const Couleur m = c.melange(Couleur(1, 0, 0, 1), 0.5f);
  EXPECT_FLOAT_EQ(m.r, 0.6f);
  EXPECT_FLOAT_EQ(m.g, 0.2f);
  EXPECT_FLOAT_EQ(m.b, 0.4f);
  EXPECT_FLOAT_EQ(m.a, 0.75f);
  EXPECT_EQ(c.avec_alpha(1.0f).vec(), glm::vec4(0.2f, 0.4f, 0.8f, 1.0f));
}
