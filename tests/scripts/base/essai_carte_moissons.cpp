// Base arrière : routes, champs, trajets, rendements, prospection et moissonneuses.
#include <gmock/gmock.h>

#include <algorithm>

#include <cmath>

#include "moteur/base/journal.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;

namespace essais_base {
namespace {

using Carte = BaseEssai;

// Node ids are fixed by position: 0 to 28 are the road nodes in the order of the table, 29 to 44
// the sixteen fields, 45 in all. A node inserted in the middle would shift the field ids.
TEST_F(Carte, GrapheDesRoutes) {
  auto c = base_neuve();
  moteur::AEtoileGraphe& g = c->graphe();
  ASSERT_EQ(g.nombre_points(), 45u);
  auto n = [&](int i) { return Point(g.position(i)); };
  const Point attendus[] = {{-250, -3}, {-205, -3}, {-112, -3}, {-84, -3},  {-56, -3},  {-28, -3},  {28, -3},
                            {84, -3},   {205, -3},  {250, -3},  {84, -57},  {112, -57}, {-28, -118}, {-28, -150},
                            {-28, 51},  {0, 51},    {0, 104},   {0, 136},   {-250, -150}, {20, -150}, {250, -150},
                            {250, -125}, {250, 45}, {250, 136}, {150, 136}, {-100, 136}, {-250, 136}, {-250, 60},
                            {-250, -60}};
  for (std::size_t i = 0; i < std::size(attendus); ++i) EXPECT_EQ(n(static_cast<int>(i)), attendus[i]) << i;
  for (std::size_t i = 0; i < Campagne::CHAMPS.size(); ++i) EXPECT_EQ(n(29 + static_cast<int>(i)), Campagne::CHAMPS[i].pos);
  // 15 liens d'anneau, 4 portes, 16 bretelles.
  EXPECT_EQ(c->aretes_dehors.size(), 35u);
  // Keys round coordinates to whole numbers, halves away from zero: -112.4 gives -112 and -2.5
  // gives -3, where truncation would give -2.
  EXPECT_EQ(Campagne::_cle_pt({-112.4, -2.5}), "-112,-3");
  // A field outside the ring is brought to the nearest point of the belt: x -690 is clamped to
  // -250, and y, already within the ring, stays -60.
  EXPECT_EQ(Campagne::point_ceinture({-690, -60}), (Point{-250, -60}));
  EXPECT_EQ(Campagne::point_ceinture({445, -125}), (Point{250, -125}));
  // Entre deux points hors des routes : des noeuds les plus proches.
  const auto t = c->trajet({-260, -10}, {90, -60});
  ASSERT_GE(t.size(), 2u);
  // (-260, -10) is about 12 from (-250, -3) and 51 from (-250, -60); (90, -60) is about 7 from
  // (84, -57) and 22 from (112, -57).
  EXPECT_EQ(t.front(), (Point{-250, -3}));
  EXPECT_EQ(t.back(), (Point{84, -57}));
}

TEST_F(Carte, TrajetsEtRendementsDesSeizeChamps) {
  struct Cas {
    const char* champ;
    Point ceinture;
    double trajet, rendement, trajet_entrepot, rendement_entrepot;
  };
  // Yield per minute is load over cycle time. For filon_1, 2 × 456.8 / 9 = 101.5 s of driving, 50
  // s of filling and 6 s of unloading make 157.5 s, and 25 × 60 / 157.5 = 9.52. The nappe rows
  // belong to the Naphtine, which has other figures.
  const Cas cas[] = {
      {"filon_1", {-250, -150}, 456.8, 9.52, 734.8, 6.84},  {"filon_2", {-250, -150}, 470.0, 9.35, 748.0, 6.75},
      {"filon_3", {20, -150}, 474.0, 9.30, 584.0, 8.07},    {"filon_4", {250, -150}, 695.8, 7.12, 581.8, 8.10},
      {"nappe_1", {-250, 136}, 534.1, 9.71, 756.1, 7.54},   {"nappe_2", {-250, 136}, 532.0, 9.74, 754.0, 7.56},
      {"nappe_3", {250, 136}, 628.5, 8.65, 570.5, 9.27},    {"nappe_4", {250, -125}, 623.0, 8.71, 565.0, 9.34},
      {"champ_1", {-250, 60}, 351.0, 11.19, 629.0, 7.66},   {"champ_2", {-100, 136}, 515.0, 8.80, 625.0, 7.70},
      {"champ_3", {150, 136}, 565.0, 8.26, 651.0, 7.48},    {"champ_4", {250, 45}, 590.0, 8.02, 476.0, 9.27},
      {"nappe_5", {-250, -60}, 691.0, 8.07, 913.0, 6.51},   {"filon_5", {250, -150}, 945.6, 5.64, 831.6, 6.23},
      {"champ_5", {250, 136}, 929.6, 5.71, 815.6, 6.32},    {"filon_6", {-250, -150}, 765.1, 6.64, 1043.1, 5.21},
  };
  auto c = base_neuve();
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.champ);
    const FicheChamp f = c->champ(k.champ);
    const std::string type = Campagne::MOISS_PAR_MATIERE.at(f.matiere);
    EXPECT_EQ(Campagne::point_ceinture(f.pos), k.ceinture);
    EXPECT_NEAR(c->distance_champ(f.matiere, k.champ), k.trajet, 0.05);
    EXPECT_NEAR(c->rendement(type, k.champ) * 60.0, k.rendement, 0.005);
  }
  // Sans usines réceptrices, tout rentre à l'entrepôt (112, −57) : une nouvelle entrée du cache.
  for (const char* u : {"fonderie", "raffinerie", "intendance"}) c->batiments[u] = 0;
  EXPECT_EQ(c->quai("minerai"), "entrepot");
  // Distances must follow the dock in force, not the values cached by the first loop. The change
  // goes both ways: filon_1 gets 278 longer, filon_4 gets 114 shorter.
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.champ);
    const FicheChamp f = c->champ(k.champ);
    EXPECT_NEAR(c->distance_champ(f.matiere, k.champ), k.trajet_entrepot, 0.05);
    EXPECT_NEAR(c->rendement(Campagne::MOISS_PAR_MATIERE.at(f.matiere), k.champ) * 60.0, k.rendement_entrepot, 0.005);
  }
  EXPECT_DOUBLE_EQ(c->champ_max("nappe_5"), 1350.0);
  EXPECT_DOUBLE_EQ(c->champ_max("champ_5"), 900.0);
  EXPECT_DOUBLE_EQ(c->champ_max("inconnu"), 0.0);
  EXPECT_DOUBLE_EQ(c->rendement("rocaille", "inconnu"), 0.0);
}

TEST_F(Carte, Prospection) {
  auto c = base_neuve();
  // A prospection costs 20 carburant, so with 15 in stock the refusal names the missing 5.
  c->ressources["carburant"] = 15;
  EXPECT_EQ(c->prospecter(), "il manque 5 carburant");
  c->ressources["carburant"] = 500;
  EXPECT_EQ(c->champs_actifs().size(), 12u);
  const char* lointains[] = {"nappe_5", "filon_5", "champ_5", "filon_6"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c->prospecter(), "");
    EXPECT_EQ(c->journal.back(), "Prospection lancée (40 s)");
    EXPECT_EQ(c->prospecter(), "prospection déjà en cours");
    for (int k = 0; k < 40; ++k) c->avancer(1.0);
    EXPECT_FALSE(c->prospection);
    ASSERT_EQ(c->decouverts.size(), static_cast<std::size_t>(i) + 1);
    EXPECT_EQ(c->decouverts.back(), Campagne::SITES[i].id);
    EXPECT_EQ(c->champs_actifs().back().id, lointains[i]);
  }
  // Each round writes two lines, the launch and the find, so four rounds leave eight and the first
  // find is seventh from the end. Another line written meanwhile would shift this index.
  EXPECT_EQ(c->journal[c->journal.size() - 7],
            "Prospection : Puits découvert trouvé (petit gisement de pétrole, à construire) et nappe lointaine "
            "ouverte aux moissonneuses");
  // Chaque découverte accordée à son site et à son champ.
  for (const std::string attendu :
       {"Prospection : Mine découverte trouvée (petit gisement de minerai, à construire) et filon lointain ouvert "
        "aux moissonneuses",
        "Prospection : Terres agricoles trouvées (petit gisement de nourriture, à construire) et terres lointaines "
        "ouvertes aux moissonneuses",
        "Prospection : Carrière découverte trouvée (petit gisement de minerai, à construire) et carrière lointaine "
        "ouverte aux moissonneuses"})
    EXPECT_NE(std::find(c->journal.begin(), c->journal.end(), attendu), c->journal.end()) << attendu;
  EXPECT_EQ(c->prospecter(), "tous les environs sont explorés");
  // The economy ran for 160 s meanwhile, so the stock is checked as a balance: 500 less four
  // payments of 20, plus production, less consumption. The refused calls must therefore cost
  // nothing.
  EXPECT_NEAR(c->ressources["carburant"],
              500.0 - 80.0 + c->flux.produit["carburant"] - c->flux.consomme["carburant"], 1e-6);
  EXPECT_EQ(c->tous_batiments().size(), 19u);
  EXPECT_EQ(c->niveau("site_4"), 0);
}

TEST_F(Carte, ArretEtRelanceDesUsines) {
  auto c = base_neuve();
  c->basculer_usine("fonderie");
  EXPECT_EQ(c->journal.back(), "Fonderie arrêtée à votre demande");
  c->avancer(1.0);
  EXPECT_EQ(c->etat("fonderie").msg, "arrêtée par vous");
  c->basculer_usine("fonderie");
  EXPECT_EQ(c->journal.back(), "Fonderie relancée");
  // The caserne cannot be stopped like a plant: the call must change nothing, so the last journal
  // line is still the previous one.
  c->basculer_usine("caserne");
  EXPECT_EQ(c->journal.back(), "Fonderie relancée");
  EXPECT_TRUE(c->arretees.empty());
}

using Moissons = BaseEssai;

TEST_F(Moissons, RecolteAttendueDeLaBaseNeuve) {
  auto c = base_neuve();
  // Sum of the yields in the field table: two Rocaille on filon_1 and filon_2 give 9.52 + 9.35 =
  // 18.87, two Naphtine 9.71 + 9.74 = 19.45, one Glaneuse on champ_1 11.19.
  EXPECT_NEAR(c->recolte_minute("minerai"), 18.87, 0.01);
  EXPECT_NEAR(c->recolte_minute("petrole"), 19.45, 0.01);
  EXPECT_NEAR(c->recolte_minute("nourriture"), 11.19, 0.01);
  c->recolte_pause = true;
  EXPECT_DOUBLE_EQ(c->recolte_minute("minerai"), 0.0);
}

// Drives one machine through _pas_moiss() alone, without avancer(), so that no plant consumes ore
// and the 25 unloaded can be read exactly.
TEST_F(Moissons, CycleCompletEtLivraison) {
  auto c = base_neuve();
  Moissonneuse& m = c->moissonneuses[0];
  const double trajet = c->distance_champ("minerai", "filon_1");
  // Aller (route + place dans le champ), remplir 25 en 50 s, revenir, décharger en 6 s.
  Stock livre;
  double t = 0.0;
  // The 200 s limit ends the loop if the state never changes. The trip takes about 456.8 / 9 =
  // 50.8 s; the 3 s margin covers the step size and the drive inside the field.
  while (m.etat != "recolte" && t < 200) {
    c->_pas_moiss(m, 0.5, livre);
    t += 0.5;
  }
  EXPECT_NEAR(t, trajet / 9.0, 3.0);
  // Se remplit en milieu de pas et repart aussitôt avec le reste du temps.
  m.charge = 24.0;
  // Filling runs at 25 / 50 = 0.5 per second, so the missing unit takes 2 s of this 4 s step; the
  // other 2 s must be spent driving.
  c->_pas_moiss(m, 4.0, livre);
  EXPECT_EQ(m.etat, "retour");
  EXPECT_DOUBLE_EQ(m.charge, 25.0);
  // m.i is the index of the next path point: the points before it, plus the current position,
  // rebuild the distance covered, 2 s × 9 = 18.
  std::vector<Point> parcouru(m.chemin.begin(), m.chemin.begin() + m.i);
  parcouru.push_back(m.pos);
  EXPECT_NEAR(Campagne::longueur(parcouru), 2.0 * 9.0, 1e-6);  // 2 s de récolte, 2 s de route
  const double minerai = c->ressources["minerai"];
  while (m.etat == "retour") c->_pas_moiss(m, 1.0, livre);
  EXPECT_EQ(m.etat, "decharge");
  // Unloading takes 6 s, so the seventh step leaves time to set off again, which explains the
  // state "aller" below.
  for (int i = 0; i < 7; ++i) c->_pas_moiss(m, 1.0, livre);
  EXPECT_NEAR(c->ressources["minerai"], minerai + 25.0, 1e-9);
  EXPECT_NEAR(livre["minerai"], 25.0, 1e-9);
  EXPECT_NEAR(c->recolte_livree["minerai"], 25.0, 1e-9);
  EXPECT_EQ(m.voyages, 1);
  EXPECT_EQ(m.etat, "aller");
  EXPECT_EQ(m.champ, "filon_1");
}

TEST_F(Moissons, ChampEpuiseEtEntrepotPlein) {
  auto c = base_neuve();
  Moissonneuse& m = c->moissonneuses[0];
  Stock livre;
  // Resets the machine in an emptied field with a given load. It leaves m.choix alone, so a case
  // that needs a choice sets it after the call.
  auto au_champ = [&](double charge) {
    m.etat = "recolte";
    m.champ = "filon_1";
    m.pos = c->place_champ(m, c->champ("filon_1"));
    m.charge = charge;
    c->champs["filon_1"] = 0.0;
  };
  // Charge de 13 : rentre.
  au_champ(13.0);
  c->_pas_moiss(m, 1.0, livre);
  EXPECT_EQ(m.etat, "retour");
  // Charge de 10, autres filons sous 15 % : attend la repousse.
  for (const char* f : {"filon_2", "filon_3", "filon_4"}) c->champs[f] = 100.0;
  au_champ(10.0);
  // 100 is about 11 % of the 900 that stands for a full filon below, so the other fields miss the
  // 15 % mark and the machine stays.
  c->_pas_moiss(m, 1.0, livre);
  EXPECT_EQ(m.etat, "recolte");
  EXPECT_EQ(m.msg, "attente : champ épuisé, il repousse");
  EXPECT_DOUBLE_EQ(c->rendement_actuel(m), 0.0);
  // Un autre filon plein : y part, en oubliant le choix du joueur laissé derrière.
  c->champs["filon_4"] = 900.0;
  au_champ(10.0);
  m.choix = "filon_1";
  c->_pas_moiss(m, 1.0, livre);
  EXPECT_EQ(m.etat, "aller");
  EXPECT_EQ(m.champ, "filon_4");
  EXPECT_EQ(m.choix, "");
  // Entrepôt plein : garde ses 25 unités et attend.
  c->ressources["minerai"] = c->stock_max("minerai");
  m.etat = "decharge";
  m.charge = 25.0;
  c->_pas_moiss(m, 3.0, livre);
  EXPECT_EQ(m.msg, "attente : entrepôt plein (minerai)");
  EXPECT_DOUBLE_EQ(m.charge, 25.0);
}

TEST_F(Moissons, OrdresEtRefus) {
  auto c = base_neuve();
  // Refusals come back as text and an empty string means accepted. An unknown machine and an
  // unknown field get the same answer.
  EXPECT_EQ(c->envoyer_moiss(1, "nappe_1"), "la Rocaille ne récolte que du minerai");
  EXPECT_EQ(c->envoyer_moiss(3, "champ_2"), "la Naphtine ne récolte que du pétrole");
  EXPECT_EQ(c->envoyer_moiss(5, "filon_1"), "la Glaneuse ne récolte que de la nourriture");
  EXPECT_EQ(c->envoyer_moiss(1, "filon_5"), "champ pas encore découvert : prospectez");
  EXPECT_EQ(c->envoyer_moiss(99, "filon_1"), "introuvable");
  EXPECT_EQ(c->envoyer_moiss(1, "nulle_part"), "introuvable");
  EXPECT_EQ(c->envoyer_moiss(1, "filon_3"), "");
  EXPECT_EQ(c->journal.back(), "Rocaille 1 envoyée au Filon de la Butte");
  EXPECT_EQ(c->moiss(1)->champ, "filon_3");
  // En retour : décharge d'abord, puis va au champ choisi.
  Moissonneuse& m = *c->moiss(2);
  m.charge = 25.0;
  c->_vers_quai(m);
  // m.champ changes at once while the state stays "retour": the new target is driven to only after
  // the 25 are unloaded, as livre shows below.
  ASSERT_EQ(c->envoyer_moiss(2, "filon_4"), "");
  EXPECT_EQ(m.etat, "retour");
  EXPECT_EQ(m.champ, "filon_4");
  Stock livre;
  for (int i = 0; i < 400 && m.etat != "aller"; ++i) c->_pas_moiss(m, 1.0, livre);
  EXPECT_NEAR(livre["minerai"], 25.0, 1e-9);
  EXPECT_EQ(m.etat, "aller");
  EXPECT_EQ(m.chemin.back(), c->place_champ(m, c->champ("filon_4")));

  // Fabrication : six d'un type au plus, file comprise.
  c->ressources["kervo"] = 2000;
  c->batiments["atelier"] = 0;
  EXPECT_EQ(c->refus_moiss("rocaille"), "atelier à construire");
  c->batiments["atelier"] = 1;
  // push_back may move the vector, so the reference m taken above must not be used from here on.
  // The copies get ids of their own.
  c->moissonneuses.push_back(c->moissonneuses[0]);
  c->moissonneuses.back().id = 50;
  c->moissonneuses.push_back(c->moissonneuses[0]);
  c->moissonneuses.back().id = 51;
  EXPECT_EQ(c->nb_moiss("rocaille"), 4);
  EXPECT_TRUE(c->produire_moiss("rocaille"));
  EXPECT_EQ(c->journal.back(), "Atelier : Rocaille en fabrication (25 s)");
  EXPECT_TRUE(c->produire_moiss("rocaille"));
  // 4 machines plus 2 in the queue make 6. nb_moiss() leaves the queue out: it gives 5 below, with
  // the second order still unfinished.
  EXPECT_EQ(c->refus_moiss("rocaille"), "6 Rocaille au plus");
  EXPECT_FALSE(c->produire_moiss("rocaille"));
  c->ressources["kervo"] = 10;
  EXPECT_EQ(c->refus_moiss("naphtine"), "il manque 60 kervo");
  // La sortie d'atelier fait une moissonneuse qui part récolter.
  for (int i = 0; i < 25; ++i) c->avancer(1.0);
  EXPECT_EQ(c->nb_moiss("rocaille"), 5);
  EXPECT_EQ(c->journal.back(), "Atelier : Rocaille 5 sortie, elle part récolter");
  EXPECT_EQ(c->moissonneuses.back().etat, "aller");
}

TEST_F(Moissons, FenetresDeRythme) {
  auto c = base_neuve();
  c->batiments["fonderie"] = 0;  // le minerai n'est plus consommé : seule la récolte compte
  c->batiments["chimie"] = 0;
  c->batiments["mine"] = 0;
  // 6000 steps of 1/60 s make 100 s, less than the 157.5 s round trip to filon_1, so the rate
  // cannot rest on unloaded ore alone.
  for (int i = 0; i < 6000; ++i) c->avancer(1.0 / 60.0);
  const Stock r = c->rythmes();
  // Entre deux déchargements, le rythme montre le rendement attendu.
  EXPECT_NEAR(r.at("minerai") * 60.0, c->recolte_minute("minerai"), 0.5);
  c->remettre_rythmes();
  EXPECT_DOUBLE_EQ(c->rythmes().at("minerai"), 0.0);
}

TEST_F(Moissons, FormeSauveeEtRelecture) {
  auto c = base_neuve();
  Json s = c->donnees();
  // Each damaged entry is handled separately: without a position the machine is put at the
  // warehouse, an empty path is planned again, an unknown field becomes empty. The unknown type is
  // dropped, hence 5 + 2 - 1 = 6 machines.
  s["moissonneuses"][0].erase("pos");
  s["moissonneuses"][1]["chemin"] = Json::array();
  s["moissonneuses"][2]["champ"] = "inexistant";
  s["moissonneuses"].push_back({{"type", "licorne"}});
  s["moissonneuses"].push_back({{"type", "glaneuse"}, {"id", 40}});
  Campagne d;
  ASSERT_TRUE(d.charger_depuis_serveur(s, 0));
  ASSERT_EQ(d.moissonneuses.size(), 6u);
  EXPECT_EQ(d.moissonneuses[0].pos, (Point{112, -57}));
  EXPECT_EQ(d.moissonneuses[1].etat, "aller");
  EXPECT_GE(d.moissonneuses[1].chemin.size(), 2u);  // renvoyée à son champ
  EXPECT_EQ(d.moissonneuses[1].champ, "filon_2");
  EXPECT_EQ(d.moissonneuses[2].champ, "");
  // The next id must pass the highest one read, 40, or a new machine could share an id with a
  // loaded one.
  EXPECT_EQ(d.prochain_moiss, 41);
  // An empty list is a real state and stays empty, while a missing key gives the five starting
  // machines.
  s["moissonneuses"] = Json::array();
  Campagne e;
  ASSERT_TRUE(e.charger_depuis_serveur(s, 0));
  EXPECT_TRUE(e.moissonneuses.empty());
  s.erase("moissonneuses");
  Campagne f;
  ASSERT_TRUE(f.charger_depuis_serveur(s, 0));
  EXPECT_EQ(f.moissonneuses.size(), 5u);
}

}  // namespace
}  // namespace essais_base
