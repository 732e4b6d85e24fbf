// Le robot de la campagne en ligne : le but de l'ordre donné avant l'absence et la compagnie gardée
// pendant l'absence, lus d'une vue de campagne.
#include <gtest/gtest.h>

#include "moteur/donnees/json.h"
#include "scripts/enligne/theatre.h"
#include "scripts/robot/robot.h"
#include "tests/scripts/ecran_campagne/vue_campagne_essai.h"

namespace {

using jeu::RobotEssai;
using moteur::Json;

// Une petite carte : le secteur 3 a pour voisins 2, 4, 9 et 10 ; les propriétaires sont donnés par secteur.
Json vue(const std::vector<std::string>& proprios, Json voisins_de_3 = Json::array({2, 4, 9, 10})) {
  Json carte = Json::array(), secteurs = Json::array();
  for (int i = 0; i < static_cast<int>(proprios.size()); ++i) {
    Json c{{"id", i}, {"col", i}, {"lig", 0}};
    if (i == 3 && !voisins_de_3.is_null()) c["voisins"] = voisins_de_3;
    carte.push_back(c);
    secteurs.push_back({{"proprio", proprios[static_cast<std::size_t>(i)]}});
  }
  return {{"carte", carte}, {"secteurs", secteurs}};
}

TEST(RobotCampagne, LeButDeLOrdreEstLeDernierVoisinNonTenuSinonBoisLamier) {
  struct Cas {
    const char* quoi;
    std::vector<std::string> proprios;
    Json voisins;
    int secteur, cible;
  };
  const std::vector<std::string> n11(11, "N");
  auto sauf = [&](std::vector<std::pair<int, std::string>> v) {
    std::vector<std::string> p = n11;
    for (const auto& [i, q] : v) p[static_cast<std::size_t>(i)] = q;
    return p;
  };
  const Cas cas[] = {
      {"deux non tenus : le dernier de la liste", sauf({{4, "S"}, {9, ""}}), Json::array({2, 4, 9, 10}), 3, 9},
      {"Kostrava compte comme non tenu", sauf({{2, "K"}}), Json::array({2, 4, 9, 10}), 3, 2},
      {"l'ordre de la liste, pas celui des numéros", sauf({{4, "S"}, {9, ""}}), Json::array({9, 4}), 3, 4},
      {"tout tenu par le Nord : Bois-Lamier", n11, Json::array({2, 4, 9, 10}), 3, 10},
      {"sans liste de voisins : Bois-Lamier", sauf({{4, "S"}}), Json(), 3, 10},
      {"secteur hors de la carte : Bois-Lamier", sauf({{4, "S"}}), Json::array({2, 4}), 40, 10},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    jeu::Theatre t;
    t.vue = essais_campagne::fiche(vue(c.proprios, c.voisins));
    EXPECT_EQ(RobotEssai::cible_sans_joueur(t, c.secteur), c.cible);
  }
}

TEST(RobotCampagne, CompagnieGardeeHorsDeBoisLamierAvecVingtOuDispersee) {
  const struct {
    Json cie;
    bool gardee;
  } cas[] = {
      {Json::object(), false},
      {{{"secteur", 3}, {"force", 81}}, true},
      {{{"secteur", 3}, {"force", 20}}, true},
      {{{"secteur", 3}, {"force", 19}}, false},
      {{{"secteur", 10}, {"force", 81}}, false},
      {{{"force", 81}}, false},  // sans secteur : lue à Bois-Lamier
      {{{"secteur", 3}, {"force", 4}, {"dispersee", true}}, true},
      {{{"secteur", 3}, {"dispersee", true}}, true},
      {{{"secteur", 10}, {"force", 4}, {"dispersee", true}}, false},
  };
  for (const auto& c : cas) {
    // La compagnie lue comme le service la lit : une compagnie sans secteur fait refuser la vue entière.
    Json v = vue(std::vector<std::string>(11, "N"));
    Json cie = c.cie;
    if (!cie.empty()) cie["moi"] = true;
    v["compagnies"] = Json::array({cie});
    std::string raison;
    const auto f = jeu::lire_vue(v, raison);
    jeu::Theatre t;
    if (f) t.vue = *f;
    EXPECT_EQ(RobotEssai::compagnie_gardee(t.ma_compagnie()), c.gardee) << c.cie.dump();
  }
}

}  // namespace
