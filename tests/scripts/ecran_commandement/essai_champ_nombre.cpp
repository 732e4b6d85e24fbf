// Le champ de nombre du formulaire de vente : des chiffres seuls, une valeur toujours dans ses bornes.
#include <gtest/gtest.h>

#include "scripts/ecran_commandement/champ_nombre.h"

using jeu::ChampNombre;

TEST(ChampNombre, LectureBornee) {
  struct Cas {
    const char* texte;
    long long min, max, attendu;
  };
  const Cas cas[] = {
      {"", 6, 36, 6},        // vidé : la borne basse
      {"3", 6, 36, 6},       // en cours de frappe sous la borne basse
      {"20", 6, 36, 20},
      {"36", 6, 36, 36},
      {"37", 6, 36, 36},     // au-dessus : la borne haute
      {"0012", 1, 500, 12},  // zéros de tête
      {"99999999999999999999999", 1, 500, 500},  // sans débordement
      {"1a2", 1, 500, 12},   // un caractère qui n'est pas un chiffre ne compte pas
  };
  for (const auto& c : cas) EXPECT_EQ(ChampNombre::lire(c.texte, c.min, c.max), c.attendu) << c.texte;
  // La valeur de départ est bornée et écrite.
  ChampNombre n("VentePrix", 6, 36, 100);
  EXPECT_EQ(n.valeur(), 36);
  EXPECT_EQ(n.texte(), "36");
}
