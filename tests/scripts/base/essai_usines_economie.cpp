// Base arrière : petits gisements, usines, états affichés et pas de l'économie.
#include <gmock/gmock.h>

#include "moteur/base/journal.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;

namespace essais_base {
namespace {

// Une base où seule l'usine essayée tourne, sans récolte ni gisements.
class Usines : public BaseEssai {
 protected:
  std::unique_ptr<Campagne> base_seule(const std::string& usine) {
    auto c = base_neuve();
    c->recolte_pause = true;
    for (const auto& b : Campagne::ORDRE_BATIMENTS)
      if (Campagne::USINES.count(b) || Campagne::GISEMENTS_BASE.count(b)) c->batiments[b] = 0;
    c->batiments[usine] = 1;
    return c;
  }
};

TEST_F(Usines, SeuilsDesEntrees) {
  auto c = base_seule("fonderie");
  c->ressources["minerai"] = 2.0;
  c->_usine("fonderie", 1.0);
  EXPECT_EQ(c->etat("fonderie").msg, "en marche");
  // En marche, elle va jusqu'à ses 2 derniers minerais, puis s'arrête.
  for (int i = 0; i < 10; ++i) c->_usine("fonderie", 1.0);
  EXPECT_EQ(c->etat("fonderie").msg, "arrêtée : pas de minerai");
  EXPECT_LT(c->ressources["minerai"], 2.0);
  // Arrêtée, il lui faut de quoi faire 5 cycles (10 minerais) pour repartir.
  c->ressources["minerai"] = 7.0;
  c->_usine("fonderie", 1.0);
  EXPECT_EQ(c->etat("fonderie").msg, "en attente : minerai (7 / 10)");
  EXPECT_DOUBLE_EQ(c->ressources["minerai"], 7.0);
  c->ressources["minerai"] = 10.0;
  c->_usine("fonderie", 1.0);
  EXPECT_EQ(c->etat("fonderie").msg, "en marche");
  EXPECT_NEAR(c->ressources["minerai"], 10.0 - 0.3, 1e-9);
  // Le tableau des flux de l'usine : deux minerais entrés par kervo sorti.
  EXPECT_NEAR(c->flux.usines["fonderie"].entree["minerai"], 2.0 * c->flux.usines["fonderie"].sortie["kervo"], 1e-9);
  EXPECT_GT(c->flux.usines["fonderie"].sortie["kervo"], 0.0);
}

TEST_F(Usines, CentraleEtSonCarburantDeSecours) {
  auto c = base_seule("centrale");
  c->ressources["petrole"] = 0;
  c->ressources["carburant"] = 0;
  c->ressources["energie"] = 0;
  c->_usine("centrale", 1.0);
  EXPECT_EQ(c->etat("centrale").msg, "arrêtée : pas de pétrole ni de carburant");
  EXPECT_NEAR(c->ressources["energie"], 0.03, 1e-12);  // le petit solaire tourne toujours
  c->ressources["carburant"] = 100;
  const double e = c->ressources["energie"];
  c->_usine("centrale", 1.0);
  EXPECT_EQ(c->etat("centrale").msg, "en marche (au carburant)");
  EXPECT_NEAR(100.0 - c->ressources["carburant"], 0.1, 1e-12);
  EXPECT_NEAR(c->ressources["energie"] - e, 0.3 + 0.03, 1e-12);
  // Au carburant, elle y reste tant que le pétrole ne couvre pas 5 cycles.
  c->ressources["petrole"] = 3;
  c->_usine("centrale", 1.0);
  EXPECT_EQ(c->etat("centrale").msg, "en marche (au carburant)");
  c->ressources["petrole"] = 5;
  c->_usine("centrale", 1.0);
  EXPECT_EQ(c->etat("centrale").msg, "en marche");
  // Arrêtée par le joueur : solaire seul ; au niveau 0 : rien.
  c->basculer_usine("centrale");
  const double avant = c->ressources["energie"];
  c->_usine("centrale", 10.0);
  EXPECT_EQ(c->etat("centrale").msg, "arrêtée par vous");
  EXPECT_NEAR(c->ressources["energie"] - avant, 0.3, 1e-12);
  c->batiments["centrale"] = 0;
  c->_usine("centrale", 10.0);
  EXPECT_EQ(c->etat("centrale").msg, "à construire");
  EXPECT_NEAR(c->ressources["energie"] - avant, 0.3, 1e-12);
}

TEST_F(Usines, ManqueDEnergie) {
  auto c = base_seule("raffinerie");
  c->ressources["energie"] = 0;
  c->_usine("raffinerie", 1.0);
  EXPECT_EQ(c->etat("raffinerie").msg, "ralentie : manque d'énergie");
  EXPECT_NEAR(c->etat("raffinerie").marche, 0.25, 1e-12);
  EXPECT_NEAR(c->flux.produit["carburant"], 0.15 * 0.25, 1e-12);
  EXPECT_GE(c->ressources["energie"], 0.0);
}

TEST_F(Usines, VeilleQuandLaSortieEstPleine) {
  auto c = base_seule("fonderie");
  c->batiments["mine"] = 1;
  c->ressources["kervo"] = c->stock_max("kervo");
  c->ressources["minerai"] = c->stock_max("minerai");
  std::vector<std::string> vus;
  for (int i = 0; i < 400; ++i) {
    c->avancer(0.1);
    const std::string m = c->etat("fonderie").msg;
    if (vus.empty() || vus.back() != m) vus.push_back(m);
  }
  // D'abord « en marche » à vide le temps que la marche lissée retombe, puis la veille.
  EXPECT_EQ(vus, (std::vector<std::string>{"en marche", "en veille : stock plein (kervo)"}));
  EXPECT_EQ(c->etat("mine").msg, "en veille : stock plein (minerai)");
  EXPECT_GT(c->flux.perdu["minerai"], 0.0);
  // Le petit gisement ne repart qu'avec 5 unités de place.
  c->ressources["minerai"] = c->stock_max("minerai") - 4.0;
  c->avancer(0.1);
  EXPECT_EQ(c->etat("mine").msg, "en veille : stock plein (minerai)");
  c->ressources["minerai"] = c->stock_max("minerai") - 6.0;
  c->avancer(0.1);
  EXPECT_EQ(c->etat("mine").msg, "extrait 1 minerai/min");
  c->batiments["mine"] = 2;
  c->avancer(0.1);
  EXPECT_EQ(c->etat("mine").msg, "extrait 1,7 minerai/min");
}

TEST_F(Usines, AffichageDiffere) {
  auto c = base_seule("fonderie");
  c->ressources["minerai"] = 500;
  c->avancer(1.0);
  c->_maj_etats_vus(0.1);
  EXPECT_EQ(c->etat_vu("fonderie").msg, "en marche");
  // Un changement de genre n'est montré qu'après 5 s sans autre changement.
  c->ressources["minerai"] = 7;
  c->attente["fonderie"] = true;
  c->_usine("fonderie", 1.0);
  c->_maj_etats_vus(0.01);
  c->_maj_etats_vus(4.9);
  EXPECT_EQ(c->etat_vu("fonderie").msg, "en marche");
  c->_maj_etats_vus(0.2);
  EXPECT_EQ(c->etat_vu("fonderie").msg, "en attente : minerai (7 / 10)");
  // Mêmes mots, autres chiffres : tout de suite.
  c->ressources["minerai"] = 8;
  c->_usine("fonderie", 1.0);
  c->_maj_etats_vus(0.01);
  EXPECT_EQ(c->etat_vu("fonderie").msg, "en attente : minerai (8 / 10)");
  // Un arrêt demandé : tout de suite.
  c->basculer_usine("fonderie");
  c->_usine("fonderie", 1.0);
  c->_maj_etats_vus(0.01);
  EXPECT_EQ(c->etat_vu("fonderie").msg, "arrêtée par vous");
  // La disette affichée suit le même délai.
  c->disette = true;
  c->_maj_etats_vus(1.0);
  EXPECT_FALSE(c->disette_vue);
  c->_maj_etats_vus(5.1);
  EXPECT_TRUE(c->disette_vue);
  EXPECT_EQ(Campagne::cle_etat("en attente : minerai (8 / 10)"), "en attente : minerai (# / ##)");
}

using Economie = BaseEssai;

TEST_F(Economie, DisetteCroissanceEtEntrainement) {
  auto c = base_neuve();
  c->batiments["entrainement"] = 1;
  c->ressources["rations"] = 0;
  c->batiments["intendance"] = 0;
  const double xp = c->unites[0].xp;
  c->hommes = 20;
  c->avancer(1.0);
  EXPECT_TRUE(c->disette);
  EXPECT_DOUBLE_EQ(c->hommes, 20.0);
  EXPECT_DOUBLE_EQ(c->unites[0].xp, xp);
  // Avec des rations : la population grandit (une ration par recrue), les unités prêtes s'entraînent.
  c->ressources["rations"] = 100;
  c->avancer(1.0);
  EXPECT_FALSE(c->disette);
  EXPECT_NEAR(c->hommes, 20.0 + 0.03, 1e-12);
  EXPECT_NEAR(c->ressources["rations"], 100.0 - 20 * 0.003 - 0.03, 1e-9);
  EXPECT_NEAR(c->unites[0].xp, xp + 0.6, 1e-12);
  // Réserve comprise, mais ni les engagées ni les épaves ; plafond à 150.
  c->unites[1].etat = "engagee";
  c->unites[2].etat = "epave";
  const FicheUnite reserve = *c->reserve().front();
  c->avancer(1.0);
  EXPECT_NEAR(c->unite(reserve.id)->xp, reserve.xp + 0.6, 1e-12);
  EXPECT_DOUBLE_EQ(c->unites[1].xp, xp + 0.6);
  EXPECT_DOUBLE_EQ(c->unites[2].xp, xp + 0.6);
  c->unites[0].xp = 149.9;
  c->avancer(10.0);
  EXPECT_DOUBLE_EQ(c->unites[0].xp, 150.0);
  // Capacité : 10 + 30 par niveau de caserne, moins les équipages engagés.
  EXPECT_EQ(c->capacite_hommes(), 40);
  c->hommes = 40;
  c->avancer(1.0);
  EXPECT_DOUBLE_EQ(c->hommes, 40.0 - c->hommes_engages());
  c->batiments["caserne"] = 0;
  c->unites[1].etat = "pret";
  c->hommes = 5;
  c->avancer(10.0);
  EXPECT_DOUBLE_EQ(c->hommes, 5.0);
}

TEST_F(Economie, FilesEtVitesseDeLAtelier) {
  auto c = base_neuve("shenlan");
  c->batiments["atelier"] = 2;
  ASSERT_TRUE(c->produire("lancier"));
  EXPECT_DOUBLE_EQ(c->production[0].total, 30.0);
  c->avancer(1.0);
  EXPECT_NEAR(c->production[0].t, 30.0 - 2.1, 1e-12);
  c->batiments["atelier"] = 0;
  c->avancer(5.0);
  EXPECT_NEAR(c->production[0].t, 30.0 - 2.1, 1e-12);
  c->batiments["atelier"] = 2;
  const std::size_t n = c->unites.size();
  for (int i = 0; i < 14; ++i) c->avancer(1.0);
  ASSERT_EQ(c->unites.size(), n + 1);
  EXPECT_EQ(c->journal.back(), "Atelier : Lancier n°" + std::to_string(c->unites.back().id) + " produit (en réserve)");
  EXPECT_FALSE(c->dans_grille(c->unites.back().id));
}

TEST_F(Economie, ReputationPenaliteEtJournal) {
  auto c = base_neuve();
  EXPECT_DOUBLE_EQ(c->facteur_recrutement(), 1.0);
  c->ressources["kervo"] = 30;
  const Stock pris = c->penalite_civils(2, 1);
  EXPECT_DOUBLE_EQ(c->reputation, 88.0);
  EXPECT_DOUBLE_EQ(pris.at("kervo"), 30.0);
  EXPECT_DOUBLE_EQ(pris.at("carburant"), 25.0);
  EXPECT_DOUBLE_EQ(c->confisque["carburant"], 25.0);
  EXPECT_EQ(c->journal.back(), "Civils : 2 tué(s), 1 blessé(s) — réputation 88, confisqué 30 kervo, 25 carburant");
  c->reputation = 50;
  EXPECT_DOUBLE_EQ(c->facteur_recrutement(), 0.75);
  c->avancer(120.0);
  EXPECT_NEAR(c->reputation, 51.0, 1e-12);
  for (int i = 0; i < 9; ++i) c->noter("ligne " + std::to_string(i));
  EXPECT_EQ(c->journal.size(), 8u);
  EXPECT_EQ(c->journal.front(), "ligne 1");
}

TEST_F(Economie, StocksToujoursDansLeursBornes) {
  auto c = base_neuve();
  c->batiments["entrepot"] = 0;
  for (int i = 0; i < 600; ++i) {
    c->avancer(1.0);
    for (const auto& r : Campagne::RESSOURCES) {
      ASSERT_GE(c->ressources[r], 0.0) << r;
      ASSERT_LE(c->ressources[r], c->stock_max(r) + 1e-9) << r;
    }
  }
}

}  // namespace
}  // namespace essais_base
