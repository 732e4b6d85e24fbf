#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "moteur/donnees/json.h"

using moteur::Json;

TEST(Json, LectureRefuseLesTextesInvalidesSansException) {
  for (const char* t : {"", "   ", "{\"a\":1", "[1,2", "n'importe quoi", "{\"a\":}", "\"abc", "1 2", "{'a':1}",
                        "[1,]", "\xff", "{\"a\":1}}"}) {
    SCOPED_TRACE(t);
    const Json j = moteur::json_lire(t);
    EXPECT_TRUE(j.is_discarded());
    // Les lecteurs tolérants donnent leur défaut sur une valeur rejetée.
    EXPECT_EQ(moteur::json_entier(j, "a", 7), 7);
    EXPECT_EQ(moteur::json_vers_texte(j, "d"), "d");
  }
}

// Une imbrication démesurée épuiserait la pile : refusée au-delà de PROFONDEUR_MAX, sans compter les
// crochets des chaînes.
TEST(Json, ImbricationBornee) {
  auto imbrique = [](std::size_t n, const std::string& coeur = "") {
    std::string t;
    for (std::size_t i = 0; i < n; ++i) t += i % 2 ? "[" : "{\"a\":";
    t += coeur.empty() ? "1" : coeur;
    for (std::size_t i = n; i-- > 0;) t += i % 2 ? "]" : "}";
    return t;
  };
  EXPECT_FALSE(moteur::json_lire(imbrique(moteur::PROFONDEUR_MAX)).is_discarded());
  EXPECT_TRUE(moteur::json_lire(imbrique(moteur::PROFONDEUR_MAX + 1)).is_discarded());
  EXPECT_TRUE(moteur::json_lire(std::string(100'000, '[') + std::string(100'000, ']')).is_discarded());
  const Json j = moteur::json_lire(imbrique(3, "\"[[[[{{{{\\\"\""));
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(j["a"][0]["a"], "[[[[{{{{\"");
  EXPECT_FALSE(moteur::json_lire(imbrique(moteur::PROFONDEUR_MAX, "\"" + std::string(500, '[') + "\"")).is_discarded());
}

// Les clés gardent leur ordre ; une clé répétée garde sa première place et prend la dernière valeur,
// dans un petit objet comme dans un grand (où chaque objet en construction a son index des clés).
TEST(Json, ClesRepeteesEtGrandObjet) {
  const Json petit = moteur::json_lire(R"({"b":1,"a":2,"b":3})");
  ASSERT_FALSE(petit.is_discarded());
  EXPECT_EQ(moteur::json_compact(petit), R"({"b":3,"a":2})");

  constexpr int N = 100'000;
  std::string t = "{";
  for (int i = 0; i < N; ++i) t += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  t += R"("k17":"encore","k99999":{"x":[1,{"k0":0,"k0":5}]}})";
  const Json grand = moteur::json_lire(t);
  ASSERT_FALSE(grand.is_discarded());
  ASSERT_EQ(grand.size(), static_cast<std::size_t>(N));
  EXPECT_EQ(grand.begin().key(), "k0");
  EXPECT_EQ(std::next(grand.begin(), 17).key(), "k17");
  EXPECT_EQ(grand["k17"], "encore");
  EXPECT_EQ(grand["k54321"], 54321);
  EXPECT_EQ(std::prev(grand.end()).key(), "k99999");
  EXPECT_EQ(moteur::json_compact(grand["k99999"]), R"({"x":[1,{"k0":5}]})");
}

TEST(Json, CompactGardeOrdreEtGenresDesNombres) {
  const std::string source = R"({"z":1,"a":[1,1.0,2.5,"é\"\n",true,null,-3],"m":{},"l":[]})";
  const Json j = moteur::json_lire(source);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(moteur::json_compact(j), source);
  EXPECT_TRUE(j["a"][0].is_number_integer());
  EXPECT_TRUE(j["a"][1].is_number_float());
  EXPECT_EQ(moteur::json_compact(Json(3.0)), "3.0");
  EXPECT_EQ(moteur::json_compact(Json(3)), "3");
}

TEST(Json, ReelsEtGrandsEntiersSeRelisentAlIdentique) {
  const double reels[] = {0.1, 1e-7, 1.0, -2.5, 1e20, 0.30000000000000004, 5e-324, 1.7976931348623157e308,
                          123456789.12345679, -0.0, 1.0 / 3.0};
  for (double d : reels) {
    SCOPED_TRACE(d);
    const Json relu = moteur::json_lire(moteur::json_compact(Json::array({d})));
    ASSERT_TRUE(relu.is_array());
    ASSERT_TRUE(relu[0].is_number_float());
    const double r = relu[0].get<double>();
    EXPECT_EQ(std::memcmp(&r, &d, sizeof d), 0);  // même valeur au bit près (signe de -0.0 compris)
  }
  EXPECT_EQ(moteur::json_compact(Json(0.1)), "0.1");
  const Json entiers = moteur::json_lire("[9223372036854775807,-9223372036854775808,18446744073709551615]");
  EXPECT_EQ(moteur::json_compact(entiers), "[9223372036854775807,-9223372036854775808,18446744073709551615]");
  EXPECT_EQ(entiers[0].get<std::int64_t>(), std::numeric_limits<std::int64_t>::max());
}

TEST(Json, EcritureTrieeAvecTabulations) {
  Json j = Json::object();
  j["version"] = 3;
  j["batiments"] = {{"usine", 2}, {"atelier", 1}};
  j["unites"] = Json::array({Json{{"type", "char"}, {"id", 4}}});
  j["vide"] = Json::object();
  j["liste"] = Json::array();
  j["hommes"] = 40.5;
  EXPECT_EQ(moteur::json_ecrire_trie(j),
            "{\n"
            "\t\"batiments\": {\n"
            "\t\t\"atelier\": 1,\n"
            "\t\t\"usine\": 2\n"
            "\t},\n"
            "\t\"hommes\": 40.5,\n"
            "\t\"liste\": [],\n"
            "\t\"unites\": [\n"
            "\t\t{\n"
            "\t\t\t\"id\": 4,\n"
            "\t\t\t\"type\": \"char\"\n"
            "\t\t}\n"
            "\t],\n"
            "\t\"version\": 3,\n"
            "\t\"vide\": {}\n"
            "}\n");
  EXPECT_EQ(moteur::json_compact_trie(j),
            R"({"batiments":{"atelier":1,"usine":2},"hommes":40.5,"liste":[],"unites":[{"id":4,"type":"char"}],)"
            R"("version":3,"vide":{}})");
  // Le tri ne touche pas l'original, dont l'ordre d'insertion reste celui de json_compact.
  EXPECT_EQ(moteur::json_compact(j).substr(0, 12), R"({"version":3)");
  // Le fichier trié se relit à l'identique.
  EXPECT_EQ(moteur::json_compact_trie(moteur::json_lire(moteur::json_ecrire_trie(j))), moteur::json_compact_trie(j));
}

TEST(Json, TexteUtf8InvalideNeFaitPasEchouerLEcriture) {
  const Json j = {{"nom", std::string("a\xff" "b")}};
  std::string t;
  EXPECT_NO_THROW(t = moteur::json_compact(j));
  EXPECT_NO_THROW(moteur::json_ecrire_trie(j));
  EXPECT_FALSE(moteur::json_lire(t).is_discarded());
}

TEST(Json, LecteursToleransAvecDefauts) {
  const Json j = moteur::json_lire(
      R"({"t":"texte","i":12,"r":2.9,"n":-2.9,"g":1e300,"b":true,"u":18446744073709551615,"o":{},"z":null})");
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(moteur::json_texte(j, "t", "d"), "texte");
  EXPECT_EQ(moteur::json_texte(j, "i", "d"), "d");
  EXPECT_EQ(moteur::json_texte(j, "absente", "d"), "d");

  EXPECT_EQ(moteur::json_entier(j, "i", -1), 12);
  EXPECT_EQ(moteur::json_entier(j, "r", -1), 2);   // réel tronqué vers zéro
  EXPECT_EQ(moteur::json_entier(j, "n", -1), -2);
  EXPECT_EQ(moteur::json_entier(j, "g", -1), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(moteur::json_entier(j, "u", -1), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(moteur::json_entier(j, "t", -1), -1);
  EXPECT_EQ(moteur::json_entier(j, "b", -1), -1);
  EXPECT_EQ(moteur::json_entier(j, "z", -1), -1);

  EXPECT_EQ(moteur::json_reel(j, "i", -1.0), 12.0);  // un entier se lit comme réel
  EXPECT_EQ(moteur::json_reel(j, "r", -1.0), 2.9);
  EXPECT_EQ(moteur::json_reel(j, "o", -1.0), -1.0);

  EXPECT_TRUE(moteur::json_booleen(j, "b", false));
  EXPECT_TRUE(moteur::json_booleen(j, "i", true));   // 12 n'est pas un booléen : défaut
  EXPECT_FALSE(moteur::json_booleen(j, "i", false));

  // Hors d'un objet, toujours le défaut.
  EXPECT_EQ(moteur::json_entier(Json::array({1, 2}), "0", 5), 5);
  EXPECT_EQ(moteur::json_texte(Json("x"), "x", "d"), "d");
}
