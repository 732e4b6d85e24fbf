/*
 * Checks the faction sheets in Factions::DONNEES and the static lookups that read them. The first
 * four tests compare lookups with literal values, so a balance change in the table has to be
 * repeated here; the later ones tie the fields of a sheet to its capacities and to the unit table.
 * The lookups called without a faction key depend on Factions::joueur, a mutable static that
 * several tests overwrite and the fixture puts back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"

using jeu::Faction;
using jeu::Factions;

namespace {

// Remet la faction du joueur en place après chaque essai.
class FactionsEssai : public ::testing::Test {
 protected:
  // joueur outlives each test, so a leftover "vargen" would break the "arvel" expected at the
  // start of the first test when it runs later in the same process. GoogleTest calls TearDown even
  // after a failed ASSERT.
  void TearDown() override { Factions::joueur = Factions::DEFAUT; }
};

}  // namespace

TEST_F(FactionsEssai, FicheDuJoueurEtCleInconnue) {
  EXPECT_EQ(Factions::joueur, "arvel");
  Factions::joueur = "vargen";
  // Comparing addresses proves that d() returns the table entry itself, not a copy with equal
  // contents.
  EXPECT_EQ(&Factions::d(), &Factions::DONNEES.at("vargen"));
  EXPECT_EQ(Factions::nom(), "Compagnie Vargen");
  EXPECT_EQ(Factions::court(""), "Vargen");
  // Une clé inconnue donne la fiche par défaut, pas celle du joueur.
  EXPECT_EQ(&Factions::d("kostrava"), &Factions::DONNEES.at("arvel"));
  // Since d() answers an unknown key with the arvel sheet, existe is what tells a real faction
  // from the fallback. Keys are case-sensitive, hence the refusal of "Arvel".
  EXPECT_FALSE(Factions::existe("kostrava"));
  EXPECT_FALSE(Factions::existe(""));
  EXPECT_FALSE(Factions::existe("Arvel"));
  for (const auto& f : Factions::ORDRE) EXPECT_TRUE(Factions::existe(f)) << f;
  // Le joueur inconnu retombe aussi sur la fiche par défaut.
  Factions::joueur = "inconnue";
  EXPECT_EQ(Factions::nom(), "Ligue d'Arvel");
}

TEST_F(FactionsEssai, ValeursNumeriquesEtClesAbsentes) {
  struct Cas {
    const char* cle;
    const char* faction;
    double attendu;
  };
  // The last two rows show that an unknown key and a text field both give 1.0, which is neutral
  // for a multiplier. A result of 1.0 therefore doesn't prove that the sheet sets the value.
  const Cas cas[] = {
      {"cache_rayon", "arvel", 1.0},      {"cache_rayon", "zarakh", 40.0},
      {"genie_creuse", "shenlan", 1.0},   {"genie_construit", "shenlan", 1.4},
      {"genie_construit", "zarakh", 0.5}, {"niveau_infanterie", "vargen", 2.0},
      {"mines_par_unite", "zarakh", 3.0}, {"mines_par_unite", "vargen", 1.0},
      {"moral_faim", "vargen", 0.75},     {"moral_faim", "arvel", 1.0},
      {"cout_unites", "zarakh", 0.7},     {"brouillage_rayon", "shenlan", 480.0},
      {"appui_eclats", "arvel", 0.35},    {"cle_inconnue", "arvel", 1.0},
      {"nom", "arvel", 1.0},
  };
  for (const Cas& c : cas) EXPECT_DOUBLE_EQ(Factions::val(c.cle, c.faction), c.attendu) << c.cle << " " << c.faction;
  EXPECT_EQ(Factions::d("vargen").niveau_infanterie, 2);
  Factions::joueur = "shenlan";
  // With no faction given, val reads the sheet of joueur, set to shenlan just above.
  EXPECT_DOUBLE_EQ(Factions::val("pv"), 0.9);
}

TEST_F(FactionsEssai, CoutDeLaRodeuseArrondi) {
  struct Cas {
    const char* faction;
    double composants, terres_rares;
  };
  // The base of 14 composants with zarakh's cout_unites of 0.7 gives 9.8, and 10 is expected:
  // truncating to 9 would fail.
  for (const Cas& c : {Cas{"zarakh", 10, 6}, Cas{"arvel", 14, 8}, Cas{"vargen", 11, 6}, Cas{"shenlan", 11, 6}}) {
    const jeu::CoutRessources r = Factions::cout_rodeuse(c.faction);
    EXPECT_EQ(r.size(), 2u);
    EXPECT_EQ(r.at("composants"), c.composants) << c.faction;
    EXPECT_EQ(r.at("terres_rares"), c.terres_rares) << c.faction;
  }
  // Le coût de base n'est jamais touché.
  EXPECT_EQ(Factions::RODEUSE.cout.at("composants"), 14.0);
}

TEST_F(FactionsEssai, CapacitesEtInfanterie) {
  for (const auto& f : Factions::ORDRE) {
    // Comparing two booleans checks both directions: arvel must have the capacity and every other
    // faction must lack it.
    EXPECT_EQ(Factions::a_capacite("appui", f), f == "arvel") << f;
    EXPECT_EQ(Factions::a_capacite("rodeuses", f), f != "zarakh") << f;
    EXPECT_EQ(Factions::a_capacite("speciales", f), f != "shenlan") << f;
  }
  EXPECT_FALSE(Factions::a_capacite("inconnue", "arvel"));
  // est_infanterie gets only the type key, so a new non-special infantry type in TYPES fails the
  // last loop until the function accepts it too.
  for (const char* t : {"combattants", "assaut", "fusiliers", "fantassins", "sapeurs", "pionniers", "eclaireurs"})
    EXPECT_TRUE(Factions::est_infanterie(t)) << t;
  for (const char* t : {"ombres", "pilotes", "bastion", "veilleur", ""}) EXPECT_FALSE(Factions::est_infanterie(t)) << t;
  // Les sept types à pied sont exactement l'infanterie de la table des types, forces spéciales mises à part.
  for (const auto& [cle, t] : jeu::Unite::TYPES)
    EXPECT_EQ(Factions::est_infanterie(cle), t.infanterie && !t.speciales) << cle;
}

// Cohérence de chaque fiche : ordre, listes d'unités, clés de réglage liées aux capacités.
TEST_F(FactionsEssai, FichesCoherentes) {
  ASSERT_EQ(Factions::DONNEES.size(), 4u);
  // a_capacite answers false for an unknown name, so a misspelt capacity in a sheet would just
  // look absent; this set exposes it.
  const std::set<std::string> capacites_connues = {"caches", "mines",   "speciales",  "appui",
                                                   "rodeuses", "primes", "brouillage"};
  const std::set<std::string> categories = {"legeres", "infanterie", "lourdes", "appui", "aeriens"};
  for (const auto& cle : Factions::ORDRE) {
    // ASSERT stops the test here because at() on the next line would throw for a missing key.
    ASSERT_TRUE(Factions::DONNEES.count(cle)) << cle;
    const Faction& f = Factions::DONNEES.at(cle);
    // Adds the faction key to every failure in this iteration, so the checks below needn't print
    // it.
    SCOPED_TRACE(cle);
    for (const auto* liste : {&f.unites, &f.depart, &f.reserve, &f.rapide_en_plus})
      for (const auto& t : *liste) EXPECT_TRUE(jeu::Unite::TYPES.count(t)) << t;
    for (const auto& [t, n] : f.lanceurs) {
      EXPECT_TRUE(jeu::Unite::TYPES.count(t)) << t;
      EXPECT_GT(n, 0);
    }
    for (const auto& [c, n] : f.places) EXPECT_TRUE(categories.count(c)) << c;
    for (const auto& c : f.capacites) EXPECT_TRUE(capacites_connues.count(c)) << c;
    EXPECT_EQ(f.lanceurs.empty(), !Factions::a_capacite("rodeuses", cle));
    EXPECT_EQ(f.cache_delai.has_value() && f.cache_rayon.has_value(), Factions::a_capacite("caches", cle));
    // Together with the line above, this forbids half a pair: without "caches", a lone cache_rayon
    // passes the && check (false on both sides) but fails this one.
    EXPECT_EQ(f.cache_delai.has_value() || f.cache_rayon.has_value(), Factions::a_capacite("caches", cle));
    const bool mines = Factions::a_capacite("mines", cle);
    EXPECT_EQ(f.mines_par_unite.has_value(), mines);
    EXPECT_EQ(f.mine_degats.has_value(), mines);
    EXPECT_EQ(f.mine_rayon.has_value(), mines);
    EXPECT_EQ(f.poseurs.has_value(), mines);
    const bool appui = Factions::a_capacite("appui", cle);
    for (const auto* o : {&f.appui_degats, &f.appui_delai, &f.appui_recharge, &f.appui_rayon, &f.appui_eclats})
      EXPECT_EQ(o->has_value(), appui);
    EXPECT_EQ(f.prime.has_value(), Factions::a_capacite("primes", cle));
    // Tied to the faction key itself, unlike the neighbouring optional fields, which follow a
    // capacity.
    EXPECT_EQ(f.moral_faim.has_value(), cle == "vargen");
    const bool brouillage = Factions::a_capacite("brouillage", cle);
    for (const auto* o : {&f.brouillage_duree, &f.brouillage_recharge, &f.brouillage_vision, &f.brouillage_rayon})
      EXPECT_EQ(o->has_value(), brouillage);
    EXPECT_GE(f.niveau_infanterie, 1);
    EXPECT_LE(f.niveau_infanterie, 5);
    // Les textes portent le vrai signe moins, jamais le trait d'union devant un nombre.
    for (const auto* liste : {&f.forces, &f.faiblesses})
      for (const auto& t : *liste)
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
          EXPECT_FALSE(t[i] == '-' && t[i + 1] >= '0' && t[i + 1] <= '9') << t;
  }
  // zarakh retire des places (le reste ne descend jamais sous zéro, règle de la base arrière).
  const auto& p = Factions::DONNEES.at("zarakh").places;
  // Entries in places are offsets added to a base count, not totals: 4 becomes 3 with -1. For
  // aeriens, any offset of -2 or lower satisfies the check, since the sum is clamped at 0.
  EXPECT_EQ(std::max(0, 4 + p.at("lourdes")), 3);
  EXPECT_EQ(std::max(0, 2 + p.at("aeriens")), 0);
  EXPECT_TRUE(Factions::DONNEES.at("arvel").places.empty());
}

TEST_F(FactionsEssai, ListesAvecRepetitionsContigues) {
  const auto& z = Factions::DONNEES.at("zarakh");
  // Quantity is expressed by repeating the key, and vector equality also fixes the order: 3 + 2 +
  // 2 + 1 makes eight units.
  EXPECT_EQ(z.depart, (std::vector<std::string>{"combattants", "combattants", "combattants", "chacal", "chacal",
                                                "tarkan_r", "tarkan_r", "castor"}));
  const auto& s = Factions::DONNEES.at("shenlan");
  EXPECT_EQ(std::count(s.rapide_en_plus.begin(), s.rapide_en_plus.end(), "fantassins"), 3);
  EXPECT_EQ(s.depart.size(), 9u);
  EXPECT_EQ(Factions::DONNEES.at("arvel").reserve.size(), 11u);
}
