// Base arrière : les conseils (cause, remède, action et bouton) et l'exécution de leurs actions.
#include <gmock/gmock.h>

#include <functional>
#include <set>

#include "tests/scripts/base/base_essai.h"

using namespace jeu;

namespace essais_base {
namespace {

using Conseils = BaseEssai;

// Fait tourner l'économie un instant et fige l'affichage des états : les conseils lisent celui-ci.
void etats_affiches(Campagne& c, int pas = 1) {
  for (int i = 0; i < pas; ++i) c.avancer(0.1);
  c.stabiliser_affichage();
}

// Each row gets a new base, which is altered, advanced by 0.1 s and then asked for its advice. A
// null cause means that the advice must be invalid. Only the beginning of the solution is
// compared, so a row need not repeat its whole text.
TEST_F(Conseils, ChaqueCauseEtSonBouton) {
  struct Cas {
    const char* nom;
    std::function<void(Campagne&)> preparer;
    const char* batiment;
    const char* cause;  // nullptr : aucun conseil
    const char* bouton;
    const char* debut_solution;
  };
  const Cas cas[] = {
      {"fonderie sans minerai", [](Campagne& c) { c.ressources["minerai"] = 0; }, "fonderie",
       "Fonderie : il manque du minerai", "Fabriquer une Rocaille", "Fabriquer une Rocaille de plus à l'atelier"},
      {"fonderie en veille", [](Campagne& c) { c.ressources["kervo"] = c.stock_max("kervo"); }, "fonderie", nullptr,
       "", ""},
      {"mine en veille", [](Campagne& c) { c.ressources["minerai"] = c.stock_max("minerai"); }, "mine", nullptr, "",
       ""},
      {"usine de munitions, la chimie attend du pétrole",
       [](Campagne& c) {
         // The centrale and the raffinerie are stopped so that they do not take the oil. The step
         // at zero oil puts the chimie in its waiting state, and the 3 added afterwards are too
         // little for the 5 cycles it needs to restart.
         c.arretees = {"centrale", "raffinerie"};
         c.ressources["explosifs"] = 0;
         c.ressources["petrole"] = 0;
         c.avancer(0.1);
         c.ressources["petrole"] = 3;
       },
       "usine",
       "Usine de munitions : il manque des explosifs ; Usine chimique attend du pétrole (elle repart dès qu'elle a "
       "de quoi faire 5 cycles)",
       "Fabriquer une Naphtine", "Fabriquer une Naphtine de plus"},
      {"centrale sans pétrole ni carburant",
       [](Campagne& c) {
         // Both must be at zero: with carburant left, the centrale would burn that instead and
         // this cause would not appear.
         c.ressources["petrole"] = 0;
         c.ressources["carburant"] = 0;
       },
       "centrale",
       "La centrale n'a ni pétrole ni carburant à brûler (elle prend le carburant en stock s'il n'y a plus de "
       "pétrole)",
       "Corps expéditionnaire", "Faire venir du pétrole de la carte (le dépôt de carburant)"},
      {"raffinerie arrêtée par le joueur", [](Campagne& c) { c.basculer_usine("raffinerie"); }, "raffinerie",
       "Raffinerie est arrêtée à votre demande", "Relancer", "La relancer"},
      {"électronique sans terres rares", [](Campagne& c) { c.ressources["terres_rares"] = 0; }, "electronique",
       "Usine d'électronique : il manque des terres rares", "Corps expéditionnaire",
       "Les terres rares n'existent que sur la carte de combat : tenez le gisement de terres rares (centre)"},
      {"pas construit", [](Campagne&) {}, "entrainement", "Centre d'entraînement : bâtiment pas encore construit",
       "Construire Centre d'entraînement", "Le construire"},
      {"pas construit, pas de quoi le payer", [](Campagne& c) { c.ressources["kervo"] = 0; }, "entrainement",
       "Centre d'entraînement : bâtiment pas encore construit", "", "Le construire"},
      {"site pas découvert", [](Campagne&) {}, "site_1", nullptr, "", ""},
      {"site découvert, pas construit", [](Campagne& c) { c.decouverts = {"site_1"}; }, "site_1",
       "Puits découvert : bâtiment pas encore construit", "Construire Puits découvert", "Le construire"},
      // Au chantier : plus de bouton qui paierait le niveau suivant.
      {"site découvert, au chantier",
       [](Campagne& c) {
         c.decouverts = {"site_1"};
         // A failed ASSERT_EQ leaves only this lambda, not the test, and it compiles here because
         // the lambda returns void. The empty string means that the order was accepted.
         ASSERT_EQ(c.executer({"construire", "site_1"}), "");
       },
       "site_1", nullptr, "", ""},
      {"pas construit, au chantier", [](Campagne& c) { c.construire("entrainement"); }, "entrainement", nullptr, "",
       ""},
      {"bâtiment inconnu", [](Campagne&) {}, "tour", nullptr, "", ""},
      {"fonderie au ralenti, centrale arrêtée",
       [](Campagne& c) {
         // The fonderie is slow, but the cure lies upstream: the advice must offer to restart the
         // stopped centrale, not to act on the fonderie.
         c.arretees = {"centrale"};
         c.ressources["energie"] = 0;
       },
       "fonderie", "Fonderie tourne au ralenti : pas assez d'énergie. Centrale est arrêtée à votre demande",
       "Relancer", "La relancer"},
      {"intendance au ralenti, la centrale ne suit pas",
       [](Campagne& c) {
         c.ressources["energie"] = 0;
         // With the other plants at level 3 and the centrale left at its own, demand exceeds what
         // it supplies. It is not stopped here, so the cure is to improve it.
         for (const auto& u : Campagne::ORDRE_USINES)
           if (u != "centrale") c.batiments[u] = 3;
       },
       "intendance", "Intendance tourne au ralenti : la centrale ne suit pas", "Améliorer la centrale",
       "Améliorer la centrale"},
      {"au ralenti, le chantier plein",
       [](Campagne& c) {
         c.ressources["energie"] = 0;
         for (const auto& u : Campagne::ORDRE_USINES)
           if (u != "centrale") c.batiments[u] = 3;
         // The queue is filled to FILE_MAX, so improving the centrale cannot be ordered: the
         // button goes and the text offers to stop another plant.
         c.chantier.assign(Campagne::FILE_MAX, OrdreChantier{"mine", 2, 50, 50});
       },
       "intendance", "Intendance tourne au ralenti : la centrale ne suit pas", "",
       "Arrêter une autre usine pour lui laisser l'énergie, ou améliorer la centrale"},
      {"minerai manquant, l'atelier plein : améliorer la mine",
       [](Campagne& c) {
         c.ressources["minerai"] = 0;
         // Without an atelier no Rocaille can be built, so the advice falls to the next cure,
         // improving the mine. The two rows below close the cures in turn: a mine at level 3
         // leaves prospecting, and a prospection already running leaves the battle map.
         c.batiments["atelier"] = 0;
       },
       "fonderie", "Fonderie : il manque du minerai", "Améliorer Petite mine",
       "Améliorer Petite mine (un filet de plus) ; les grosses quantités viennent d'une mine ou de la carrière"},
      {"minerai manquant, mine au plus haut : prospecter",
       [](Campagne& c) {
         c.ressources["minerai"] = 0;
         c.batiments["atelier"] = 0;
         c.batiments["mine"] = 3;
       },
       "fonderie", "Fonderie : il manque du minerai", "Prospecter",
       "Prospecter les environs pour trouver un petit gisement"},
      {"minerai manquant, plus rien à faire à la base : la carte",
       [](Campagne& c) {
         c.ressources["minerai"] = 0;
         c.batiments["atelier"] = 0;
         c.batiments["mine"] = 3;
         c.prospection = OrdreProspection{10, 40};
       },
       "fonderie", "Fonderie : il manque du minerai", "Corps expéditionnaire",
       "Tenir une mine ou la carrière sur la carte de combat"},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    auto c = base_neuve();
    // The preparation must come before the step, which turns the altered stocks and levels into
    // the states that the advice reads.
    k.preparer(*c);
    etats_affiches(*c);
    const Conseil a = c->conseil(k.batiment);
    if (!k.cause) {
      EXPECT_FALSE(a.valide) << a.cause;
      continue;
    }
    ASSERT_TRUE(a.valide);
    EXPECT_EQ(a.cause, k.cause);
    EXPECT_EQ(a.bouton, k.bouton);
    EXPECT_THAT(a.solution, testing::StartsWith(k.debut_solution));
    // Button and action go together: a button without an action would do nothing, and an action
    // without a button could not be reached.
    EXPECT_EQ(a.action.vide(), std::string(k.bouton).empty());
  }
}

TEST_F(Conseils, ExecuterLesActions) {
  auto c = base_neuve();
  c->ressources["minerai"] = 0;
  etats_affiches(*c);
  const Conseil a = c->conseil("fonderie");
  // An action is a kind and a target. executer() turns it into a real order, seen here as one
  // Rocaille in the production queue.
  ASSERT_EQ(a.action, (ActionConseil{"moissonneuse", "rocaille"}));
  EXPECT_EQ(c->executer(a.action), "");
  ASSERT_EQ(c->production.size(), 1u);
  EXPECT_EQ(c->production[0].type, "rocaille");

  c->basculer_usine("raffinerie");
  EXPECT_EQ(c->executer({"relancer", "raffinerie"}), "");
  EXPECT_TRUE(c->arretees.empty());
  EXPECT_EQ(c->executer({"relancer", "raffinerie"}), "");  // déjà relancée : rien ne change
  EXPECT_TRUE(c->arretees.empty());

  EXPECT_EQ(c->executer({}), "aucune action");
  // An expedition has to be prepared on screen, so executer() answers with a message instead of
  // the empty string of an accepted order.
  EXPECT_EQ(c->executer({"expedition", ""}), "action à faire à l'écran");
  EXPECT_EQ(c->executer({"construire", "mine"}), "");
  EXPECT_EQ(c->chantier.back().batiment, "mine");
  EXPECT_EQ(c->executer({"construire", "site_1"}), "pas encore découvert : prospectez");
  EXPECT_EQ(c->executer({"prospecter", ""}), "");
  EXPECT_EQ(c->executer({"prospecter", ""}), "prospection déjà en cours");
  // Emptied last, so that the orders above are not refused for lack of kervo. A Glaneuse costs 50,
  // all of it missing here.
  c->ressources["kervo"] = 0;
  EXPECT_EQ(c->executer({"moissonneuse", "glaneuse"}), "il manque 50 kervo");
}

TEST_F(Conseils, ListeDeLaBase) {
  // Une base saine : seule la prospection est proposée.
  {
    auto c = base_neuve();
    etats_affiches(*c);
    const auto l = c->conseils();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].cause, "Des champs restent à découvrir loin de la base (et un petit gisement près de chacun)");
    EXPECT_EQ(l[0].solution, "Prospecter les environs (" + Campagne::cout_txt(Campagne::PROSPECTION_COUT) +
                                 ", 40 s)");
    EXPECT_EQ(l[0].bouton, "Prospecter");
  }
  // Disette : le conseil de famine d'abord, sans bâtiment.
  {
    auto c = base_neuve();
    etats_affiches(*c);
    // The flag is set by hand after the step, and again after the second one below, so that
    // conseils() sees it whatever the step did to it.
    c->disette_vue = true;
    const auto l = c->conseils();
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0].cause, "Disette : plus de rations, les hommes ne s'entraînent plus et la population ne grandit plus");
    EXPECT_EQ(l[0].solution, "Améliorer les fermes");
    EXPECT_EQ(l[0].bouton, "Améliorer les fermes");
    EXPECT_EQ(l[0].batiment, "");
    c->ressources["nourriture"] = 0;
    etats_affiches(*c);
    c->disette_vue = true;
    const auto m = c->conseils();
    EXPECT_EQ(m[0].cause,
              "Disette : plus de rations, les hommes ne s'entraînent plus et la population ne grandit plus — "
              "Intendance : il manque de la nourriture");
    // With no food left the cure changes from the farms to a Glaneuse, and the cause of the
    // intendance is joined to the famine one in the same entry.
    EXPECT_EQ(m[0].bouton, "Fabriquer une Glaneuse");
    // Le conseil de l'intendance elle-même a la même action et le même bouton : pas en double.
    for (std::size_t i = 1; i < m.size(); ++i) EXPECT_NE(m[i].batiment, "intendance");
  }
  // Tout manque sauf le kervo : au plus 4 conseils, jamais deux fois la même cause ni la même action.
  {
    auto c = base_neuve();
    for (auto& [r, q] : c->ressources)
      if (r != "kervo") q = 0;
    // Kervo is kept in this block so that paid cures stay possible. The last block empties it too,
    // and the remaining advice then leads to the map.
    etats_affiches(*c, 3);
    const auto l = c->conseils();
    ASSERT_EQ(l.size(), 4u);
    // The limit of 50 gives a longer list to compare with: the default one, cut at 4, must be its
    // head, in the same order.
    const auto tous = c->conseils(50);
    ASSERT_GE(tous.size(), l.size());
    std::set<std::string> causes, actions;
    for (std::size_t i = 0; i < tous.size(); ++i) {
      EXPECT_TRUE(causes.insert(tous[i].cause).second) << tous[i].cause;
      if (!tous[i].action.vide()) {
        // insert().second is false on a duplicate. The key joins kind, target and button text;
        // advice without an action is skipped, since several entries may have none.
        EXPECT_TRUE(actions.insert(tous[i].action.genre + tous[i].action.cible + tous[i].bouton).second);
      }
      if (i < l.size()) {
        EXPECT_EQ(tous[i].cause, l[i].cause);
      }
    }
    // Nobody sets disette_vue here: three steps of 0.1 s without food are enough for the famine to
    // come first.
    EXPECT_THAT(l[0].cause, testing::StartsWith("Disette"));
    EXPECT_EQ(l[1].batiment, "centrale");
    EXPECT_EQ(c->conseils(2).size(), 2u);
  }
  // Tout manque : les remèdes mènent tous à la carte, un seul bouton d'expédition reste.
  {
    auto c = base_neuve();
    for (auto& [r, q] : c->ressources) q = 0;
    etats_affiches(*c, 3);
    const auto l = c->conseils();
    // Several shortages share the same expedition action, and the list keeps an action once, so
    // one entry is left.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].bouton, "Corps expéditionnaire");
  }
}

}  // namespace
}  // namespace essais_base
