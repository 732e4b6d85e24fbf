// Toute la base en une valeur : un changement dans n'importe quelle partie la fait différer de sa copie,
// et la remettre d'un coup rend la base d'avant (faction du joueur comprise), jusqu'au fichier sauvé.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"
#include "tests/scripts/base/base_essai.h"

namespace essais_base {
namespace {

using EtatBaseUne = BaseEssai;

TEST_F(EtatBaseUne, ChaquePartieCompteEtLaBaseSeRemetDUnCoup) {
  struct Cas {
    const char* nom;
    std::function<void(jeu::Campagne&)> changer;
  };
  const std::vector<Cas> cas = {
      {"stocks", [](jeu::Campagne& c) { c.ressources["kervo"] += 1.0; }},
      {"flux", [](jeu::Campagne& c) { c.flux.mange_carte += 1.0; }},
      {"moissonneuses", [](jeu::Campagne& c) { c.moissonneuses.front().charge += 1.0; }},
      {"états des usines", [](jeu::Campagne& c) { c.etats["fonderie"].msg = "en panne"; }},
      {"files", [](jeu::Campagne& c) { c.chantier.push_back({"fonderie", 2, 0.0, 10.0}); }},
      {"compagnie", [](jeu::Campagne& c) { c.unites.front().xp += 1.0; }},
      {"expédition", [](jeu::Campagne& c) { c.expedition.active = true; }},
      {"journal", [](jeu::Campagne& c) { c.noter("une ligne de plus"); }},
      {"bâtiments", [](jeu::Campagne& c) { c.batiments["fonderie"] += 1; }},
      {"Lingots de test", [](jeu::Campagne& c) { c.lingots_test -= 60; }},
      {"base déployable", [](jeu::Campagne& c) { c.niveau_base_dep = 2; }},
      {"réputation", [](jeu::Campagne& c) { c.reputation -= 5.0; }},
      {"faction",
       [](jeu::Campagne& c) {
         c.faction = "vargen";
         jeu::Factions::joueur = "vargen";
       }},
  };
  auto c = base_neuve("arvel");
  ASSERT_TRUE(c->sauvegarder());
  const std::string fichier = texte_fichier();
  const jeu::EtatBase avant = c->etat_base();
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    k.changer(*c);
    EXPECT_FALSE(c->etat_base() == avant);
    c->remettre_base(avant);
    EXPECT_TRUE(c->etat_base() == avant);
    EXPECT_EQ(jeu::Factions::joueur, "arvel");
  }
  // Tout changé à la fois, puis remis : le fichier sauvé est celui d'avant, à l'octet.
  for (const Cas& k : cas) k.changer(*c);
  c->remettre_base(avant);
  ASSERT_TRUE(c->sauvegarder());
  EXPECT_EQ(texte_fichier(), fichier);
}

}  // namespace
}  // namespace essais_base
