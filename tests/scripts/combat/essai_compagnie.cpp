/*
 * Checks how Compagnie maps unit types to specialities, from the static table and its key order to
 * the lookups by type, genre and unit. No battle is built: the static functions are called
 * directly, and the last test configures its units with a null first argument.
 */
#include <gtest/gtest.h>

#include <set>

#include "scripts/combat/compagnie.h"
#include "scripts/combat/unite.h"

using jeu::Compagnie;
using jeu::Unite;

TEST(Compagnie, SpecialiteDuType) {
  struct Cas {
    const char* type;
    const char* specialite;
  };
  for (const Cas& c : {Cas{"tarkan", ""}, Cas{"grive", ""}, Cas{"castor", ""}, Cas{"ombres", ""}, Cas{"echo", ""},
                       Cas{"inconnu", ""}, Cas{"taupe", "genie"}, Cas{"chacal", "reco"}, Cas{"eclaireurs", "eclaireurs"},
                       Cas{"lancier", "blinde"}, Cas{"pilon", "mortiers"}, Cas{"averse", "artillerie"},
                       Cas{"varak", ""}, Cas{"fantassins", "infanterie"}})
    EXPECT_EQ(Compagnie::specialite_type(c.type), c.specialite) << c.type;
}

TEST(Compagnie, TableCoherente) {
  // Equal sizes, with the lookup of each key below, stop an entry of the table from being left out
  // of ORDRE.
  ASSERT_EQ(Compagnie::SPECIALITES.size(), Compagnie::ORDRE.size());
  std::set<std::string> vus;
  for (const auto& cle : Compagnie::ORDRE) {
    ASSERT_TRUE(Compagnie::SPECIALITES.count(cle)) << cle;
    const auto& s = Compagnie::SPECIALITES.at(cle);
    EXPECT_EQ(s.icone.size(), 3u) << cle;
    EXPECT_EQ(s.missions, cle != "mortiers" && cle != "artillerie" && cle != "genie") << cle;
    // Chaque type existe et n'appartient qu'à une spécialité.
    for (const auto& t : s.types) {
      EXPECT_TRUE(Unite::TYPES.count(t)) << t;
      // The set spans the whole loop, so a type listed under two specialities fails on its second
      // insertion.
      EXPECT_TRUE(vus.insert(t).second) << t;
    }
    // This round trip holds only while no two specialities share a genre.
    EXPECT_EQ(Compagnie::de_genre(s.genre), cle);
  }
}

TEST(Compagnie, NomsGenresEtResume) {
  EXPECT_EQ(Compagnie::nom("blinde"), "Peloton blindé");
  EXPECT_EQ(Compagnie::nom("cavalerie"), "cavalerie");
  EXPECT_EQ(Compagnie::genre("blinde"), "peloton");
  EXPECT_EQ(Compagnie::genre("cavalerie"), "");
  EXPECT_EQ(Compagnie::de_genre("peloton"), "blinde");
  EXPECT_EQ(Compagnie::de_genre("section"), "infanterie");
  EXPECT_EQ(Compagnie::de_genre("escadron"), "");
  const auto r = Compagnie::resume_types({"fusiliers", "furet", "fusiliers", "mulet"});
  // "mulet" adds no entry, not even under an empty key.
  EXPECT_EQ(r, (std::map<std::string, int>{{"infanterie", 2}, {"reco", 1}}));
  EXPECT_TRUE(Compagnie::resume_types({}).empty());
}

TEST(Compagnie, SpecialiteDUneUnite) {
  EXPECT_EQ(Compagnie::specialite(nullptr), "");
  // Declared outside the block so that it outlives the unit it points to.
  moteur::Lien<Unite> lien;
  {
    Unite fusiliers;
    fusiliers.configurer(nullptr, "fusiliers", Unite::ARVEL, {}, 0.0);
    lien = &fusiliers;
    EXPECT_EQ(Compagnie::specialite(lien), "infanterie");
    Unite ombres;
    ombres.configurer(nullptr, "ombres", Unite::ARVEL, {}, 0.0);
    EXPECT_EQ(Compagnie::specialite(&ombres), "");
    // Une force spéciale n'a pas de spécialité, même sous un type qui en a une.
    ombres.type = "fusiliers";
    // "fusiliers" gave "infanterie" above, so the type alone does not decide the result.
    EXPECT_EQ(Compagnie::specialite(&ombres), "");
  }
  // L'unité libérée n'a plus de spécialité.
  EXPECT_EQ(Compagnie::specialite(lien), "");
}
