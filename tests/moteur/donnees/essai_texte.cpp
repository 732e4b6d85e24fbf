#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"

using moteur::formater;

TEST(Texte, HachageFixe) {
  // Valeurs de référence de FNV-1a 32 bits : un changement d'algorithme changerait tous les décors.
  EXPECT_EQ(moteur::hachage_texte(""), 0x811c9dc5u);
  EXPECT_EQ(moteur::hachage_texte("a"), 0xe40c292cu);
  EXPECT_EQ(moteur::hachage_texte("foobar"), 0xbf9cf968u);
  EXPECT_NE(moteur::hachage_texte("minerai_1"), moteur::hachage_texte("minerai_2"));
}

TEST(Texte, CaptureParExpressionRationnelle) {
  struct Cas {
    const char* texte;
    const char* motif;
    std::size_t groupe;
    std::optional<std::string> attendu;
  };
  const Cas cas[] = {
      {"numero: 42, lingots: 7", R"(lingots: (\d+))", 1, "7"},
      {"numero: 42", R"(numero: \d+)", 0, "numero: 42"},
      {"Pertes : 12 % (seuil 30 %)", R"(seuil (\d+) %)", 1, "30"},
      {"aucun chiffre", R"((\d+))", 1, std::nullopt},
      {"42", R"((\d+))", 2, std::nullopt},     // groupe inexistant
      {"b", "(a)|(b)", 1, std::nullopt},       // groupe qui n'a rien capturé
      {"b", "(a)|(b)", 2, "b"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.texte) + " / " + c.motif);
    EXPECT_EQ(moteur::capturer(c.texte, c.motif, c.groupe), c.attendu);
  }
  EXPECT_TRUE(moteur::correspond("compte_12.json", R"(^compte_\d+\.json$)"));
  EXPECT_FALSE(moteur::correspond("compte_x.json", R"(^compte_\d+\.json$)"));

  moteur::CaptureJournal journal;
  EXPECT_EQ(moteur::capturer("abc", "(a", 1), std::nullopt);
  EXPECT_FALSE(moteur::correspond("abc", "[z-a]"));
  EXPECT_TRUE(journal.contient("[kervo] expression rationnelle invalide"));
}

TEST(Texte, Formater) {
  struct Cas {
    std::string obtenu;
    std::string attendu;
  };
  const std::string s = "chaîne";
  const std::string_view vue = "vue";
  const Cas cas[] = {
      {formater("%d", 42), "42"},
      {formater("%i", -7), "-7"},
      {formater("%d", 2.9), "2"},  // un réel est tronqué vers zéro
      {formater("%d", -2.9), "-2"},
      {formater("%d", std::int64_t{9000000000}), "9000000000"},
      {formater("%d", 1e300), "9223372036854775807"},
      {formater("%d", std::nan("")), "nan"},
      {formater("%d", true), "1"},
      {formater("%d", 7u), "7"},
      {formater("%02d", 5), "05"},
      {formater("%02d", 123), "123"},
      {formater("%03d", -5), "-05"},
      {formater("%5d|%-5d|", 42, 42), "   42|42   |"},
      {formater("%x %X", 255, 255), "ff FF"},
      {formater("%f", 1.5), "1.500000"},
      {formater("%.1f", 3.14159), "3.1"},
      {formater("%.0f s", 59.6), "60 s"},
      {formater("%.2f", 2), "2.00"},  // un entier sous %f
      {formater("%+.2f rad", 0.5), "+0.50 rad"},
      {formater("%+.2f rad", -0.5), "-0.50 rad"},
      {formater("%.1f", 2.5f), "2.5"},
      {formater("%s", "abc"), "abc"},
      {formater("%s|%s", s, vue), "chaîne|vue"},
      {formater("%s", 3.0), "3"},  // la forme simple d'un nombre
      {formater("%s", 2.5), "2.5"},
      {formater("%s", 0.1), "0.1"},
      {formater("%s", -0.0), "0"},
      {formater("%s", 42), "42"},
      {formater("%s", true), "true"},
      {formater("%s", static_cast<const char*>(nullptr)), ""},
      {formater("%-6s|%6s", "été", "ab"), "été   |    ab"},  // largeur en caractères
      {formater("%.3s", "éèêë"), "éèê"},
      {formater("%d min %02d s", 2, 5), "2 min 05 s"},
      {formater("%02d_%s.png", 3, "vue"), "03_vue.png"},
      {formater("fin de partie : %s gagne (%s) à %.0f s", "arvel", "anéantissement", 125.4),
       "fin de partie : arvel gagne (anéantissement) à 125 s"},
      {formater("%d %% de pertes", 12), "12 % de pertes"},
      {formater("capteurs ennemis réduits de %d %% pendant %d s", 40, 20),
       "capteurs ennemis réduits de 40 % pendant 20 s"},
      // Ce qui n'est pas une directive reste tel quel.
      {formater("Unités 30 % moins chères"), "Unités 30 % moins chères"},
      {formater("%d % de PV", 25), "25 % de PV"},
      {formater("100%"), "100%"},
      {formater("%q %d", 5), "%q 5"},
      {formater("%5", 1), "%5"},
      {formater("%99999d", 1), "%99999d"},
      // Directives sans argument, arguments en trop, genre qui ne convient pas.
      {formater("%d et %d", 1), "1 et %d"},
      {formater("%s"), "%s"},
      {formater("%d", 1, 2), "1"},
      {formater("%d/%s", "texte", "b"), "%d/b"},
      {formater("%.1f", "texte"), "%.1f"},
  };
  for (std::size_t i = 0; i < std::size(cas); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cas[i].obtenu, cas[i].attendu);
  }
}

TEST(Texte, Majuscules) {
  EXPECT_EQ(moteur::majuscules("élève à l'école, ça œuvre : âêîôû ëïüÿ ñ æ ø"),
            "ÉLÈVE À L'ÉCOLE, ÇA ŒUVRE : ÂÊÎÔÛ ËÏÜŸ Ñ Æ Ø");
  EXPECT_EQ(moteur::majuscules("déjà ÉCRIT 42 ß ÷ × µ"), "DÉJÀ ÉCRIT 42 ß ÷ × µ");
  EXPECT_EQ(moteur::majuscules("łódź žluť ĳ"), "ŁÓDŹ ŽLUŤ Ĳ");
  // Les octets qui ne sont pas de l'UTF-8 valide passent sans changement.
  EXPECT_EQ(moteur::majuscules("a\xff" "b\xc3"), "A\xff" "B\xc3");
  EXPECT_EQ(moteur::majuscules("\xc3\xa9\xc3"), "\xc3\x89\xc3");
}

TEST(Texte, Utilitaires) {
  EXPECT_EQ(moteur::rogner("  a b \t\r\n"), "a b");
  EXPECT_EQ(moteur::rogner(" \t "), "");
  using V = std::vector<std::string>;
  EXPECT_EQ(moteur::decouper("a,,b", ","), (V{"a", "", "b"}));
  EXPECT_EQ(moteur::decouper("a,,b,", ",", false), (V{"a", "b"}));
  EXPECT_EQ(moteur::decouper("", ","), (V{""}));
  EXPECT_EQ(moteur::decouper("1280x720", "x"), (V{"1280", "720"}));
  EXPECT_EQ(moteur::decouper("a::b::", "::"), (V{"a", "b", ""}));
  EXPECT_EQ(moteur::decouper("abc", ""), (V{"abc"}));
  EXPECT_EQ(moteur::remplacer_tout("~/captures/~", "~", "/home/k"), "/home/k/captures//home/k");
  EXPECT_EQ(moteur::remplacer_tout("aaa", "aa", "b"), "ba");
  EXPECT_EQ(moteur::remplacer_tout("aa", "a", "aa"), "aaaa");
  EXPECT_EQ(moteur::remplacer_tout("x", "", "y"), "x");
}

// Chaque octet hors d'une suite UTF-8 valide devient U+FFFD, et lui seul : ce qui l'entoure reste.
TEST(Texte, ReparerUtf8) {
  struct Cas {
    std::string entree, sortie;
    std::size_t remplaces;
  };
  const std::string R = "\xEF\xBF\xBD";
  const Cas cas[] = {
      {"déjà sain ✓ 𝄞", "déjà sain ✓ 𝄞", 0},
      {"a\xFF" "b", "a" + R + "b", 1},
      {"\xC3", R, 1},                                  // suite tronquée en fin
      {"\xC3" "A", R + "A", 1},                         // suite coupée par un ASCII
      {"\xC0\xAF", R + R, 2},                           // forme trop longue de « / »
      {"\xED\xA0\x80", R + R + R, 3},                   // demi-code de substitution
      {"\xF4\x90\x80\x80", R + R + R + R, 4},           // au-delà de U+10FFFF
      {"\x80" "é", R + "é", 1},                         // octet de suite isolé
  };
  for (const Cas& c : cas) {
    std::size_t n = 99;
    EXPECT_EQ(moteur::reparer_utf8(c.entree, &n), c.sortie) << c.entree;
    EXPECT_EQ(n, c.remplaces) << c.entree;
    EXPECT_EQ(moteur::reparer_utf8(moteur::reparer_utf8(c.entree)), moteur::reparer_utf8(c.entree));
  }
}

// Rien de ce qui commande le terminal ne passe : ni échappement, ni fin de ligne, ni C1, ni octet
// hors UTF-8 ; les lettres accentuées et les symboles restent.
TEST(Texte, TexteConsole) {
  const std::pair<std::string, std::string> cas[] = {
      {"Bastion n°1 « épave »", "Bastion n°1 « épave »"},
      {"\x1B]0;titre\x07", "\\e]0;titre\\x07"},
      {"ligne\n[kervo] fausse", "ligne\\n[kervo] fausse"},
      {"a\tb\rc\\d", "a\\tb\\rc\\\\d"},
      {"\x7F\x01", "\\x7f\\x01"},
      {"\xC2\x9B" "31m", "\\xc2\\x9b31m"},  // CSI en un caractère (C1)
      {"\xFF" "z", "\\xffz"},
  };
  for (const auto& [entree, sortie] : cas) EXPECT_EQ(moteur::texte_console(entree), sortie) << sortie;
}
