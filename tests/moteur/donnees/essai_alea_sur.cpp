#include <gtest/gtest.h>

#include <array>
#include <cctype>

#include "moteur/donnees/alea_sur.h"

TEST(AleaSur, OctetsEtHexadecimal) {
  EXPECT_TRUE(moteur::octets_surs(0).empty());
  EXPECT_EQ(moteur::octets_surs(32).size(), 32u);
  EXPECT_NE(moteur::octets_surs(32), moteur::octets_surs(32));

  const std::string h = moteur::hex_sur(32);
  ASSERT_EQ(h.size(), 64u);
  for (char c : h) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f')) << h;
  EXPECT_EQ(moteur::hex_sur(12).size(), 24u);

  EXPECT_EQ(moteur::en_hex({0x00, 0x0F, 0xA5, 0xFF}), "000fa5ff");
  EXPECT_EQ(moteur::en_hex({}), "");
}

TEST(AleaSur, ToutesLesValeursDOctetApparaissent) {
  // 8192 octets uniformes : une valeur absente a une chance de l'ordre de 1e-12.
  const auto octets = moteur::octets_surs(8192);
  ASSERT_EQ(octets.size(), 8192u);
  std::array<int, 256> vus{};
  for (auto o : octets) ++vus[o];
  for (int v = 0; v < 256; ++v) EXPECT_GT(vus[v], 0) << v;
}
