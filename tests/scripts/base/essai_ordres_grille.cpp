// Base arrière : ordres et leurs refus, grille de la compagnie, réserve et emplacements perdus.
#include <gmock/gmock.h>

#include "tests/scripts/base/base_essai.h"

using namespace jeu;

namespace essais_base {
namespace {

using Ordres = BaseEssai;

TEST_F(Ordres, RefusDansLeurOrdre) {
  auto c = base_neuve();
  // Construction : site non découvert, niveau maximal, file pleine, coût.
  EXPECT_EQ(c->refus_construire("site_1"), "pas encore découvert : prospectez");
  c->batiments["fonderie"] = 2;
  ASSERT_TRUE(c->construire("fonderie"));
  EXPECT_EQ(c->refus_construire("fonderie"), "niveau maximal");
  ASSERT_TRUE(c->construire("mine"));
  ASSERT_TRUE(c->construire("mine"));  // niveaux 2 et 3 attendent ensemble
  EXPECT_EQ(c->chantier[2].niveau, 3);
  EXPECT_EQ(c->refus_construire("puits"), "file du chantier pleine");
  c->chantier.clear();
  c->ressources["kervo"] = 10;
  c->ressources["composants"] = 0;
  EXPECT_EQ(c->refus_construire("chimie"), "il manque 150 kervo, 10 composants");  // niveau 2 : double coût
  EXPECT_FALSE(c->construire("chimie"));
  EXPECT_TRUE(c->chantier.empty());

  // Production : atelier, file, faction, coût.
  c->ressources = Campagne::STOCKS_DEPART;
  c->batiments["atelier"] = 0;
  EXPECT_EQ(c->refus_produire("bastion"), "atelier à construire");
  c->batiments["atelier"] = 1;
  EXPECT_EQ(c->refus_produire("chacal"), "pas pour la Ligue d'Arvel");
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(c->produire("furet"));
  EXPECT_EQ(c->refus_produire("furet"), "file de l'atelier pleine");
  EXPECT_EQ(c->refus_moiss("rocaille"), "file de l'atelier pleine");
  c->production.clear();
  c->ressources["kervo"] = 0;
  EXPECT_EQ(c->refus_produire("bastion"), "il manque 120 kervo");

  // Recherche : connue, centre, en cours, coût.
  c->ressources = Campagne::STOCKS_DEPART;
  EXPECT_EQ(c->refus_rechercher("blindage"), "centre de recherche à construire");
  c->batiments["recherche"] = 2;
  ASSERT_TRUE(c->rechercher("blindage"));
  EXPECT_EQ(c->journal.back(), "Recherche lancée : Blindage composite");
  EXPECT_EQ(c->refus_rechercher("blindage"), "une recherche est en cours");
  for (int i = 0; i < 20; ++i) c->avancer(1.0);  // niveau 2 : moitié du temps
  EXPECT_FALSE(c->recherche);
  EXPECT_TRUE(c->a_techno("blindage"));
  EXPECT_EQ(c->journal.back(), "Recherche terminée : Blindage composite");
  EXPECT_EQ(c->refus_rechercher("blindage"), "déjà connue");
}

TEST_F(Ordres, CoutsTempsEtFins) {
  auto c = base_neuve();
  EXPECT_EQ(c->cout_batiment("fonderie", 2), (Quantites{{"kervo", 120}, {"energie", 20}}));
  EXPECT_DOUBLE_EQ(c->temps_batiment("fonderie", 2), 40.0);
  EXPECT_EQ(c->cout_reparation("bastion"), (Quantites{{"kervo", 60}, {"composants", 10}}));
  auto z = base_neuve("zarakh");
  EXPECT_EQ(z->cout_vehicule("chacal"), (Quantites{{"kervo", 25}}));
  EXPECT_EQ(z->refus_produire("bastion"), "pas pour la Fraternité du Zarakh");
  auto v = base_neuve("vargen");
  EXPECT_NEAR(v->temps_vehicule("furet"), 20.0 / 0.75, 1e-12);

  ASSERT_TRUE(c->construire("caserne"));
  EXPECT_EQ(c->journal.back(), "Chantier : Caserne niveau 2 (40 s)");
  for (int i = 0; i < 40; ++i) c->avancer(1.0);
  EXPECT_EQ(c->niveau("caserne"), 2);
  EXPECT_EQ(c->journal.back(), "Caserne : niveau 2 terminé");

  // Réparation d'une épave : moitié du coût, moitié du temps, retour en réserve.
  FicheUnite& u = c->_nouvelle_unite("bastion");
  const int id = u.id;
  EXPECT_FALSE(c->reparer(id));  // pas une épave
  c->unite(id)->etat = "epave";
  c->ressources["kervo"] = 1000;
  ASSERT_TRUE(c->reparer(id));
  EXPECT_EQ(c->unite(id)->etat, "reparation");
  EXPECT_DOUBLE_EQ(c->production.back().total, 20.0);
  EXPECT_EQ(c->journal.back(), "Atelier : réparation de Bastion M7 n°" + std::to_string(id) + " (20 s)");
  for (int i = 0; i < 20; ++i) c->avancer(1.0);
  EXPECT_EQ(c->unite(id)->etat, "pret");
  EXPECT_EQ(c->journal.back(), "Atelier : Bastion M7 n°" + std::to_string(id) + " réparé");
}

using Grille = BaseEssai;

TEST_F(Grille, PlacerRetirerEtReserve) {
  auto z = base_neuve("zarakh");
  FicheUnite& f = z->_nouvelle_unite("frelon");
  EXPECT_FALSE(z->placer(f.id));  // pas de place pour les drones
  auto c = base_neuve();
  // Grille arvel de départ : lourdes 4 places, dont 2 bastions.
  const int id = c->_nouvelle_unite("lancier").id;
  const auto& lourdes = c->grille["lourdes"];
  const int occupe = lourdes[0];
  EXPECT_FALSE(c->placer(id, 0));  // case occupée
  EXPECT_FALSE(c->placer(id, 4));  // hors des places
  EXPECT_TRUE(c->placer(id));
  EXPECT_EQ(c->grille["lourdes"][2], id);
  EXPECT_FALSE(c->placer(id));  // déjà dans la grille
  EXPECT_TRUE(c->retirer_de_grille(id));
  EXPECT_FALSE(c->retirer_de_grille(id));
  EXPECT_TRUE(c->placer(id, 3));
  EXPECT_EQ(c->grille["lourdes"], (std::vector<int>{occupe, lourdes[1], 0, id}));
  // Réserve : les prêtes hors de la grille, dans l'ordre de création.
  for (const FicheUnite* u : c->reserve()) EXPECT_FALSE(c->dans_grille(u->id));
  EXPECT_EQ(c->reserve("bastion").size(), 1u);
  // Pendant une expédition : ni placer ni retirer.
  c->expedition.active = true;
  EXPECT_FALSE(c->retirer_de_grille(id));
  c->retirer_de_grille_force(id);
  EXPECT_FALSE(c->placer(id));
  EXPECT_EQ(c->equipage_grille(), 4 + 4 + 3 + 3 + 3 + 2 + 2 + 2);
}

TEST_F(Grille, EmplacementsPerdusEtReconstitution) {
  auto c = base_neuve();
  const int id = c->_nouvelle_unite("lancier").id;
  ASSERT_TRUE(c->placer(id, 3));
  c->perdus["lourdes"].push_back(Campagne::RECUP_EMPLACEMENT);
  c->_ajuster_grille();
  EXPECT_EQ(c->places("lourdes"), 3);
  EXPECT_FALSE(c->dans_grille(id));
  EXPECT_FALSE(c->placer(id, 3));
  EXPECT_EQ(c->nb_perdus(), 1);

  EXPECT_EQ(c->refus_reconstituer("cheque"), "moyen de paiement inconnu");
  c->lingots_test = 59;
  EXPECT_EQ(c->reconstituer("lingots"), "Lingots insuffisants (59 pour 60)");
  c->ressources["kervo"] = 299;
  EXPECT_EQ(c->refus_reconstituer("matieres"), "matières insuffisantes (300 kervo, 150 carburant)");
  c->ressources["kervo"] = 300;
  c->ressources["carburant"] = 150;
  EXPECT_EQ(c->reconstituer("matieres"), "");
  EXPECT_DOUBLE_EQ(c->ressources["kervo"], 0.0);
  EXPECT_DOUBLE_EQ(c->ressources["carburant"], 0.0);
  EXPECT_EQ(c->nb_perdus(), 0);
  EXPECT_EQ(c->journal.back(),
            "Option de confort : Doctrine de reconstitution (payée 300 kervo, 150 carburant), emplacements rendus");
  EXPECT_EQ(c->refus_reconstituer("lingots"), "aucun emplacement perdu");
  EXPECT_TRUE(c->placer(id, 3));

  // Un emplacement perdu revient seul après 360 s de base.
  c->perdus["legeres"] = {2.0, 360.0};
  c->avancer(3.0);
  EXPECT_EQ(c->perdus["legeres"], (std::vector<double>{357.0}));
  EXPECT_EQ(c->journal.back(), "Un emplacement « Unités légères » est de nouveau disponible");
  c->lingots_test = 60;
  EXPECT_EQ(c->reconstituer("lingots"), "");
  EXPECT_EQ(c->lingots_test, 0);
  EXPECT_EQ(c->journal.back(),
            "Option de confort : Doctrine de reconstitution (payée 60 Lingots de test), emplacements rendus");
}

TEST_F(Grille, RangementAuChargement) {
  auto c = base_neuve();
  const int furet = c->_nouvelle_unite("furet").id;
  const int bastion = c->_nouvelle_unite("bastion").id;
  Json s = c->donnees();
  s["grille"]["lourdes"] = {furet, 0, 0, 0};      // mauvaise catégorie
  s["grille"]["inconnue"] = {bastion};             // catégorie inconnue
  s["grille"]["appui"] = {999, 0};                 // unité inconnue, liste trop courte
  s["grille"]["legeres"] = {0, 0, 0};
  s["grille"].erase("aeriens");
  s["perdus"]["legeres"] = {100.0, 200.0};          // deux places perdues sur trois
  Campagne d;
  ASSERT_TRUE(d.charger_depuis_serveur(s, 0));
  EXPECT_FALSE(d.grille.count("inconnue"));
  EXPECT_EQ(d.grille["legeres"], (std::vector<int>{furet, 0, 0}));
  EXPECT_EQ(d.grille["lourdes"], (std::vector<int>{bastion, 0, 0, 0}));
  EXPECT_EQ(d.grille["appui"], (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(d.grille["aeriens"], (std::vector<int>{0, 0}));
  // Plus de place utile : la seconde unité déplacée reste en réserve.
  Json t = s;
  t["perdus"]["legeres"] = {1.0, 2.0, 3.0};
  Campagne e;
  ASSERT_TRUE(e.charger_depuis_serveur(t, 0));
  EXPECT_FALSE(e.dans_grille(furet));
}

}  // namespace
}  // namespace essais_base
