// Base arrière : départ d'une expédition, ravitaillement depuis la base pendant la bataille, fin de
// l'expédition et unités abandonnées.
#include <gmock/gmock.h>

#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/base/journal.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;
using moteur::Json;

namespace essais_base {
namespace {

class Expe : public BaseEssai {
 protected:
  // Une base neuve dont la grille ne tient que les types donnés (placés dans cet ordre).
  std::unique_ptr<Campagne> base_grille(const std::vector<std::string>& types, const std::string& faction = "arvel") {
    auto c = base_neuve(faction);
    for (auto& [cat, cases] : c->grille) std::fill(cases.begin(), cases.end(), 0);
    for (const auto& t : types) {
      const int id = c->_nouvelle_unite(t).id;
      EXPECT_TRUE(c->placer(id)) << t;
    }
    return c;
  }
  static SortUnite sort(const std::string& s, double xp = 0.0) {
    SortUnite r;
    r.sort = s;
    r.xp = xp;
    return r;
  }
};

TEST_F(Expe, RefusDuDepartDansLeurOrdre) {
  auto c = base_grille({});
  EXPECT_EQ(c->refus_expedition(), "la grille est vide");
  EXPECT_FALSE(c->envoyer_expedition());

  c = base_grille({"castor", "bison", "sapeurs"});  // le génie n'est pas une unité de combat
  EXPECT_EQ(c->refus_expedition(), "il faut au moins une unité de combat");

  c = base_grille({"furet", "fusiliers"});
  c->hommes = 8.9;
  EXPECT_EQ(c->refus_expedition(), "pas assez d'hommes (8 pour 9 d'équipage)");
  const Json avant = c->donnees();
  EXPECT_FALSE(c->envoyer_expedition());
  Json apres = c->donnees();
  EXPECT_EQ(apres.erase("horodatage"), 1u);
  Json a = avant;
  a.erase("horodatage");
  EXPECT_EQ(a, apres);  // un refus ne change rien
  c->hommes = 9;
  EXPECT_EQ(c->refus_expedition(), "");
  ASSERT_TRUE(c->envoyer_expedition());
  EXPECT_EQ(c->refus_expedition(), "une expédition est déjà en cours");
}

// Ce qui part : équipages, unités engagées, fournitures (moitié munitions, moitié carburant), rations.
TEST_F(Expe, CeQuiPartAvecLExpedition) {
  struct Cas {
    double munitions, carburant, rations;
    double fournitures_attendues, munitions_restantes, carburant_restant, rations_attendues;
  };
  for (const Cas& k : {Cas{600, 600, 600, 120, 540, 540, 14}, Cas{10, 600, 600, 70, 0, 540, 14},
                       Cas{600, 600, 5.5, 120, 540, 540, 5.5}}) {
    // 4 fusiliers (24 hommes) et 2 furets (6) : 30 hommes, 0,45 ration chacun = 13,5, arrondi à 14.
    auto c = base_grille({"fusiliers", "fusiliers", "fusiliers", "fusiliers", "furet", "furet"});
    c->ressources["munitions"] = k.munitions;
    c->ressources["carburant"] = k.carburant;
    c->ressources["rations"] = k.rations;
    const std::vector<int> ids = c->ids_grille();
    ASSERT_EQ(c->equipage_grille_ids(ids), 30);
    ASSERT_TRUE(c->envoyer_expedition());
    const Expedition& e = c->expedition;
    EXPECT_TRUE(e.active);
    EXPECT_EQ(c->mode, "expedition");
    EXPECT_EQ(e.ids, ids);
    EXPECT_EQ(e.hommes_depart, 30);
    EXPECT_DOUBLE_EQ(c->hommes, 10.0);
    EXPECT_DOUBLE_EQ(e.fournitures_depart, k.fournitures_attendues);
    EXPECT_DOUBLE_EQ(e.fournitures_envoyees, k.fournitures_attendues);
    EXPECT_DOUBLE_EQ(c->ressources["munitions"], k.munitions_restantes);
    EXPECT_DOUBLE_EQ(c->ressources["carburant"], k.carburant_restant);
    EXPECT_DOUBLE_EQ(e.rations_depart, k.rations_attendues);
    EXPECT_DOUBLE_EQ(e.rations_envoyees, k.rations_attendues);
    EXPECT_EQ(e.carte, "theatre_1");
    EXPECT_EQ(e.xp_depart.size(), 6u);
    for (int id : ids) EXPECT_EQ(c->unite(id)->etat, "engagee");
    EXPECT_EQ(c->journal.back(), moteur::formater("Expédition envoyée : 6 unités, %d fournitures, %d rations",
                                                  static_cast<long>(k.fournitures_attendues),
                                                  static_cast<long>(k.rations_attendues)));
    // Le fichier porte l'expédition : sauvée au départ.
    EXPECT_TRUE(moteur::json_lire(texte_fichier())["expedition"]["active"].get<bool>());
    // Pendant l'expédition, chaque convoi prélève en plus, compté dans la fiche.
    c->ressources["munitions"] = 25;
    EXPECT_DOUBLE_EQ(c->prelever_fournitures(60), 55.0);
    EXPECT_DOUBLE_EQ(e.fournitures_envoyees, k.fournitures_attendues + 55.0);
    c->ressources["rations"] = 3.25;
    EXPECT_DOUBLE_EQ(c->prelever_rations(10), 3.25);
    EXPECT_DOUBLE_EQ(c->prelever_rations(-4), 0.0);
    EXPECT_DOUBLE_EQ(e.rations_envoyees, k.rations_attendues + 3.25);
  }
  // Vingt hommes prennent 9 rations tout rond, pas 10 par une erreur d'arrondi.
  auto c = base_grille({"fusiliers", "fusiliers", "fusiliers", "castor"});
  ASSERT_EQ(c->equipage_grille(), 20);
  ASSERT_TRUE(c->envoyer_expedition());
  EXPECT_DOUBLE_EQ(c->expedition.rations_depart, 9.0);
}

// Les abandonnées encore tenues repartent sans reprendre d'hommes ; les autres sont perdues d'abord.
TEST_F(Expe, AbandonneesRecupereesAuDepart) {
  auto c = base_grille({"bastion"});
  FicheUnite& tient = c->_nouvelle_unite("furet", 40.0);
  tient.etat = "abandonnee";
  tient.abandon = Abandon{10, 20, 0.4, UNIX_ESSAI + 300, "theatre_1"};
  const int id_tient = tient.id;
  FicheUnite& tombe = c->_nouvelle_unite("chacal");
  tombe.etat = "abandonnee";
  tombe.abandon = Abandon{0, 0, 1, UNIX_ESSAI - 1, "theatre_1"};
  const int id_tombe = tombe.id;
  const double hommes = c->hommes;
  ASSERT_TRUE(c->envoyer_expedition());
  EXPECT_DOUBLE_EQ(c->hommes, hommes - 4);  // seul l'équipage du bastion
  EXPECT_EQ(c->expedition.recuperables, std::vector<int>{id_tient});
  EXPECT_EQ(c->expedition.ids.back(), id_tient);
  EXPECT_DOUBLE_EQ(c->expedition.xp_depart.at(std::to_string(id_tient)), 40.0);
  EXPECT_EQ(c->unite(id_tient)->etat, "engagee");
  EXPECT_EQ(c->unite(id_tombe)->etat, "perdue");
  EXPECT_THAT(c->journal.back(), testing::EndsWith(" ; 1 unité(s) abandonnée(s) à récupérer sur la carte"));
}

// Remplacement d'un furet détruit : le plus ancien furet prêt de la réserve, s'il y a les hommes.
TEST_F(Expe, RemplacementDansLaReserve) {
  auto c = base_grille({"bastion"});
  EXPECT_EQ(c->prendre_remplacement("furet"), 0);  // hors expédition : rien n'est pris
  EXPECT_EQ(c->refus_renfort(1), "pas d'expédition en cours");
  c->_nouvelle_unite("furet");
  const auto reserve_furets = c->reserve("furet");
  ASSERT_GE(reserve_furets.size(), 2u);
  const int plus_ancien = reserve_furets.front()->id;
  ASSERT_TRUE(c->envoyer_expedition());
  EXPECT_EQ(c->remplacements_dispo("furet"), static_cast<int>(reserve_furets.size()));
  EXPECT_EQ(c->remplacements_dispo("licorne"), 999);
  EXPECT_EQ(c->prendre_remplacement("licorne"), 0);
  EXPECT_EQ(c->prendre_remplacement("tarkan_r"), 0);  // aucun dans la réserve
  const double hommes = c->hommes;
  EXPECT_EQ(c->prendre_remplacement("furet"), plus_ancien);
  EXPECT_DOUBLE_EQ(c->hommes, hommes - 3);
  EXPECT_EQ(c->unite(plus_ancien)->etat, "engagee");
  EXPECT_EQ(c->journal.back(), "Renfort pris dans la réserve : Furet n°" + std::to_string(plus_ancien));
  EXPECT_EQ(c->expedition.xp_depart.count(std::to_string(plus_ancien)), 1u);
}

TEST_F(Expe, RemplacementsPremierPrisPremierLivre) {
  auto c = base_grille({"bastion"});
  std::vector<FicheUnite*> furets = c->reserve("furet");
  for (FicheUnite* u : furets) u->etat = "perdue";  // la réserve de départ écartée
  const int f1 = c->_nouvelle_unite("furet").id;
  const int f2 = c->_nouvelle_unite("furet").id;
  const int f3 = c->_nouvelle_unite("furet").id;
  ASSERT_TRUE(c->envoyer_expedition());
  c->hommes = 6;
  EXPECT_EQ(c->prendre_remplacement("furet"), f1);
  EXPECT_EQ(c->pousser_renfort(f2), "");
  EXPECT_EQ(c->journal.back(), "Renfort envoyé depuis la base : Furet n°" + std::to_string(f2) +
                                   " (par le prochain convoi de la MSR)");
  EXPECT_DOUBLE_EQ(c->hommes, 0.0);
  // Plus assez d'hommes : ni remplacement ni renfort.
  EXPECT_EQ(c->remplacements_dispo("furet"), 0);
  EXPECT_EQ(c->prendre_remplacement("furet"), 0);
  EXPECT_EQ(c->refus_renfort(f3), "pas assez d'hommes (0 pour 3)");
  EXPECT_EQ(c->refus_renfort(f2), "unité indisponible");
  EXPECT_EQ(c->refus_renfort(9999), "unité indisponible");
  EXPECT_EQ(c->pousser_renfort(f3), "pas assez d'hommes (0 pour 3)");
  EXPECT_EQ(c->unite(f3)->etat, "pret");
  EXPECT_EQ(c->expedition.en_route.at("furet"), (std::vector<int>{f1, f2}));
  EXPECT_EQ(c->expedition.pousses, std::vector<int>{f2});

  // Livré : le premier pris ; perdu : le suivant ; annulé : revient à la réserve avec son équipage.
  EXPECT_EQ(c->remplacement_arrive("furet").id, f1);
  EXPECT_EQ(c->expedition.renforts, std::vector<int>{f1});
  EXPECT_EQ(c->expedition.ids.back(), f1);
  c->remplacement_perdu("furet", false);
  EXPECT_EQ(c->expedition.perdus_en_route, std::vector<int>{f2});
  EXPECT_EQ(c->expedition.ids.back(), f2);
  EXPECT_EQ(c->remplacement_arrive("furet").id, 0);  // plus rien en route
  c->hommes = 3;
  EXPECT_EQ(c->pousser_renfort(f3), "");
  c->remplacement_perdu("furet", true);
  EXPECT_EQ(c->unite(f3)->etat, "pret");
  EXPECT_DOUBLE_EQ(c->hommes, 3.0);
  EXPECT_TRUE(c->expedition.en_route.empty());
}

TEST_F(Expe, RessourcesEpavesEtPrimes) {
  auto c = base_grille({"bastion", "furet"}, "vargen");
  const int bastion = c->ids_grille()[1];
  c->ressources["minerai"] = c->stock_max("minerai") - 250;
  ASSERT_TRUE(c->envoyer_expedition());
  const Stock entre = c->ressources_rapportees(300);
  EXPECT_DOUBLE_EQ(entre.at("minerai"), 250.0);
  EXPECT_DOUBLE_EQ(c->ressources["minerai"], c->stock_max("minerai"));
  EXPECT_DOUBLE_EQ(c->flux.recu["minerai"], 250.0);
  EXPECT_DOUBLE_EQ(c->flux.perdu["minerai"], 50.0);
  EXPECT_DOUBLE_EQ(c->dernier_arrivage.perdu.at("minerai"), 50.0);
  EXPECT_EQ(c->journal.back(), "Arrivée par la MSR : 300 minerai (entrepôt plein : 50 minerai perdus)");
  c->ressources_rapportees(30, {{"petrole", 20.5}, {"terres_rares", 9.5}});
  EXPECT_EQ(c->journal.back(), "Arrivée par la MSR : 21 pétrole, 10 terres rares");
  EXPECT_DOUBLE_EQ(c->expedition.rapporte, 330.0);
  EXPECT_DOUBLE_EQ(c->expedition.rapporte_detail.at("minerai"), 300.0);
  EXPECT_DOUBLE_EQ(c->expedition.rapporte_detail.at("terres_rares"), 9.5);

  // Une épave de 100 XP dont l'unité a gagné 20 revient à 60, à réparer, hors de la grille.
  c->unite(bastion)->xp = 100;
  EXPECT_FALSE(c->epave_arrivee(9999, 5));
  EXPECT_TRUE(c->epave_arrivee(bastion, 20));
  EXPECT_FALSE(c->epave_arrivee(bastion, 20));  // plus « engagee »
  EXPECT_DOUBLE_EQ(c->unite(bastion)->xp, 60.0);
  EXPECT_EQ(c->unite(bastion)->etat, "epave");
  EXPECT_FALSE(c->dans_grille(bastion));
  EXPECT_EQ(c->expedition.epaves_arrivees, std::vector<int>{bastion});
  EXPECT_DOUBLE_EQ(c->expedition.epaves_info.at(std::to_string(bastion)).xp_avant, 100.0);
  EXPECT_EQ(c->journal.back(),
            "Épave de Bastion M7 n°" + std::to_string(bastion) + " arrivée par la MSR : à réparer à l'atelier");

  // Prime d'objectif : Vargen seule, comptée en entier comme reçue.
  c->ressources["kervo"] = c->stock_max("kervo") - 10;
  const double recu = c->flux.recu["kervo"];
  const Stock prime = c->prime_objectif("Le Moulin");
  EXPECT_EQ(prime, (Stock{{"kervo", 40}, {"carburant", 20}, {"munitions", 20}}));
  EXPECT_DOUBLE_EQ(c->ressources["kervo"], c->stock_max("kervo"));
  EXPECT_DOUBLE_EQ(c->flux.recu["kervo"], recu + 40);
  EXPECT_EQ(c->expedition.primes, 1);
  EXPECT_EQ(c->journal.back(), "Prime d'objectif (Le Moulin) : +40 kervo, 20 carburant, 20 munitions");
  auto arvel = base_grille({"furet"});
  ASSERT_TRUE(arvel->envoyer_expedition());
  EXPECT_TRUE(arvel->prime_objectif("Le Moulin").empty());
  EXPECT_EQ(arvel->expedition.primes, 0);
}

// Fin d'expédition : l'expérience de chaque sort, la table des cas de la fiche.
TEST_F(Expe, ExperienceDesUnitesRentrees) {
  struct Cas {
    const char* faction;
    const char* resultat;
    double attendu;
  };
  for (const Cas& k : {Cas{"arvel", "victoire", 157.0}, Cas{"shenlan", "victoire", 143.5},
                       Cas{"arvel", "retrait", 132.0}, Cas{"arvel", "defaite", 132.0},
                       Cas{"shenlan", "retrait", 126.0}}) {
    auto c = base_grille({"bastion"}, k.faction);
    const int id = c->ids_grille()[0];
    c->unite(id)->xp = 100;
    const double hommes = c->hommes;
    ASSERT_TRUE(c->envoyer_expedition());
    const Bilan b = c->fin_expedition(k.resultat, "essai", {{std::to_string(id), sort("rentree", 12)}});
    EXPECT_DOUBLE_EQ(c->unite(id)->xp, k.attendu) << k.faction << " " << k.resultat;
    EXPECT_EQ(c->unite(id)->etat, "pret");
    EXPECT_DOUBLE_EQ(c->hommes, hommes);
    EXPECT_TRUE(c->dans_grille(id));
    ASSERT_EQ(b.unites.size(), 1u);
    EXPECT_EQ(b.unites[0].etat, "rentrée");
    EXPECT_DOUBLE_EQ(b.unites[0].xp_avant, 100.0);
    EXPECT_EQ(b.unites[0].niveau_avant, 2);
    EXPECT_EQ(b.unites[0].niveau_apres, Campagne::niveau_xp(k.attendu));
    EXPECT_EQ(b.pertes, 0);
    EXPECT_FALSE(c->expedition.active);
    EXPECT_EQ(c->mode, "rapide");
    EXPECT_EQ(c->dernier_bilan.resultat, k.resultat);
  }
}

TEST_F(Expe, ChaqueSortEtLeBilan) {
  auto c = base_grille({"bastion", "bastion", "furet", "furet", "fusiliers", "castor"});
  const std::vector<int> g = c->ids_grille();  // legeres, infanterie, lourdes, appui
  const int furet1 = g[0], furet2 = g[1], fusiliers = g[2], bastion1 = g[3], bastion2 = g[4], castor = g[5];
  ASSERT_TRUE(c->envoyer_expedition());
  const int renfort = c->reserve("furet").front()->id;
  ASSERT_EQ(c->pousser_renfort(renfort), "");
  c->ressources_rapportees(42.7, {{"minerai", 42.7}});
  c->unite(bastion2)->xp = 30;
  ASSERT_TRUE(c->epave_arrivee(bastion2, 10));  // 20 XP
  c->avancer(90.0);
  const double hommes = c->hommes;

  SortUnite abandon = sort("abandonnee", 5);
  abandon.x = 100;
  abandon.z = -50;
  abandon.pv = 0.01;
  abandon.jusqu = UNIX_ESSAI + 125;
  SortUnite trop_tard = sort("abandonnee", 5);
  trop_tard.x = 1;
  trop_tard.z = 2;
  trop_tard.jusqu = UNIX_ESSAI - 1;
  SortUnite vivant;  // sans « sort » : « vivant » faux vaut « perdue »
  vivant.vivant = false;
  const SortsCarte sorts = {{std::to_string(furet1), abandon},
                            {std::to_string(furet2), trop_tard},
                            {std::to_string(fusiliers), sort("epave", 10)},
                            {std::to_string(bastion1), vivant},
                            {std::to_string(bastion2), sort("rentree", 99)}};  // épave déjà rentrée
  const Bilan b = c->fin_expedition("victoire", "Objectifs tenus", sorts);

  EXPECT_EQ(c->unite(furet1)->etat, "abandonnee");
  ASSERT_TRUE(c->unite(furet1)->abandon);
  EXPECT_DOUBLE_EQ(c->unite(furet1)->abandon->pv, 0.05);
  EXPECT_DOUBLE_EQ(c->unite(furet1)->abandon->x, 100.0);
  EXPECT_EQ(c->unite(furet2)->etat, "perdue");
  EXPECT_EQ(c->unite(fusiliers)->etat, "epave");
  EXPECT_EQ(c->unite(bastion1)->etat, "perdue");
  EXPECT_EQ(c->unite(bastion2)->etat, "epave");
  EXPECT_DOUBLE_EQ(c->unite(bastion2)->xp, 20.0);  // l'épave rentrée n'est pas réglée deux fois
  EXPECT_EQ(c->unite(castor)->etat, "pret");           // sans sort donné : rentrée
  EXPECT_EQ(c->unite(renfort)->etat, "pret");          // encore en route : rendu à la réserve
  for (int id : {furet1, furet2, fusiliers, bastion1, bastion2}) EXPECT_FALSE(c->dans_grille(id)) << id;
  EXPECT_TRUE(c->dans_grille(castor));

  EXPECT_EQ(b.resultat, "victoire");
  EXPECT_EQ(b.raison, "Objectifs tenus");
  ASSERT_EQ(b.unites.size(), 6u);
  std::map<int, std::string> etats;
  for (const auto& l : b.unites) etats[l.id] = l.etat;
  EXPECT_EQ(etats[furet1],
            "abandonnée sur la carte : tient encore 2 min 05 s, une nouvelle expédition peut la récupérer");
  EXPECT_EQ(etats[furet2], "abandonnée hors de la base : perdue (épave non récupérée, équipage perdu)");
  EXPECT_EQ(etats[fusiliers], "épave récupérée (à réparer, moitié de l'expérience perdue)");
  EXPECT_EQ(etats[bastion1], "détruite : perdue (pas d'épave récupérée)");
  EXPECT_EQ(etats[bastion2], "épave rapatriée par le dépanneur et la MSR (à réparer, moitié de l'expérience perdue)");
  EXPECT_EQ(etats[castor], "rentrée");
  EXPECT_EQ(b.abandonnees, 2);
  EXPECT_EQ(b.en_attente, 1);
  EXPECT_EQ(b.epaves, 2);
  EXPECT_EQ(b.perdues, 1);
  EXPECT_EQ(b.pertes, 4);                      // furet2, fusiliers, bastion1, bastion2
  EXPECT_EQ(b.hommes_perdus, 3 + 6 + 4 + 4);   // leurs équipages
  EXPECT_DOUBLE_EQ(c->hommes, hommes + 2 + 3);  // le castor et le renfort rendus
  EXPECT_DOUBLE_EQ(b.rapporte, 42.7);
  EXPECT_DOUBLE_EQ(b.duree, 90.0);
  EXPECT_EQ(b.emplacement_perdu, "");
  EXPECT_FALSE(b.recup);
  EXPECT_EQ(c->journal.back(), "Retour de l'expédition (victoire) : 4 perte(s), +42 matières premières");

  // Une fin signalée deux fois ne règle les unités qu'une fois.
  EXPECT_TRUE(c->fin_expedition("defaite", "deux fois", sorts).vide());
  EXPECT_EQ(c->dernier_bilan.raison, "Objectifs tenus");

  // Le bilan passe par la sauvegarde à l'identique.
  ASSERT_TRUE(c->sauvegarder());
  Campagne d;
  ASSERT_TRUE(d.charger());
  EXPECT_EQ(vers_json(d.dernier_bilan), vers_json(c->dernier_bilan));
  EXPECT_EQ(moteur::json_lire(texte_fichier())["dernier_bilan"]["en_attente"], 1);
}

// Une défaite coûte un emplacement : la catégorie la plus touchée parmi celles qui en ont encore un.
TEST_F(Expe, EmplacementPerduApresUneDefaite) {
  struct Cas {
    const char* nom;
    std::vector<std::string> perdus;  // types perdus
    bool sans_places_legeres;
    const char* attendu;
  };
  for (const Cas& k : {Cas{"lourdes 2, légères 1", {"bastion", "bastion", "furet"}, false, "lourdes"},
                       Cas{"sans pertes", {}, false, "legeres"},
                       Cas{"égalité : l'ordre de la table", {"bastion", "furet"}, false, "legeres"},
                       Cas{"légères sans place", {"furet"}, true, "infanterie"}}) {
    auto c = base_grille({"bastion", "bastion", "furet", "furet"});
    if (k.sans_places_legeres) {
      c->perdus["legeres"] = {100, 100, 100};
      c->_ajuster_grille();
    }
    ASSERT_TRUE(c->envoyer_expedition());
    SortsCarte sorts;
    std::vector<std::string> restants = k.perdus;
    for (int id : c->expedition.ids) {
      auto it = std::find(restants.begin(), restants.end(), c->unite(id)->type);
      if (it == restants.end()) continue;
      sorts[std::to_string(id)] = sort("perdue");
      restants.erase(it);
    }
    const Bilan b = c->fin_expedition("defaite", "Base déployable détruite", sorts);
    EXPECT_EQ(b.emplacement_perdu, k.attendu) << k.nom;
    ASSERT_TRUE(b.recup) << k.nom;
    EXPECT_DOUBLE_EQ(*b.recup, 360.0);
    EXPECT_EQ(c->perdus[k.attendu].back(), 360.0) << k.nom;
    // Les cases au-delà des emplacements utiles sont vidées.
    const auto& cases = c->grille[k.attendu];
    for (int i = c->places(k.attendu); i < static_cast<int>(cases.size()); ++i) EXPECT_EQ(cases[i], 0) << k.nom;
  }
  // Aucune catégorie avec un emplacement utile : les lourdes.
  auto c = base_grille({"furet"});
  ASSERT_TRUE(c->envoyer_expedition());
  for (auto& [cat, l] : c->perdus) l.assign(10, 100.0);
  EXPECT_EQ(c->fin_expedition("defaite", "", {}).emplacement_perdu, "lourdes");
}

// Les unités abandonnées tombent à l'heure murale, que le jeu tourne ou non.
TEST_F(Expe, AbandonneesSurLHorlogeMurale) {
  auto c = base_grille({"bastion", "furet"});
  ASSERT_TRUE(c->envoyer_expedition());
  const int furet = c->ids_grille()[0];
  SortUnite s = sort("abandonnee");
  s.x = 5;
  s.z = 6;
  s.jusqu = UNIX_ESSAI + 30;
  c->fin_expedition("retrait", "r", {{std::to_string(furet), s}});
  ASSERT_EQ(c->abandonnees().size(), 1u);
  const int engages = c->hommes_engages();
  EXPECT_EQ(c->verifier_abandonnees(), 0);
  ASSERT_TRUE(c->sauvegarder());

  // Le jeu reste fermé deux minutes : au chargement suivant, l'unité est perdue, sa place à la caserne libérée.
  moteur::Horloges::avancer(120.0);
  Campagne d;
  ASSERT_TRUE(d.charger());
  EXPECT_EQ(d.unite(furet)->etat, "perdue");
  EXPECT_FALSE(d.unite(furet)->abandon);
  EXPECT_EQ(d.hommes_engages(), engages - 3);
  EXPECT_THAT(d.journal, testing::Contains("Furet n°" + std::to_string(furet) +
                                            ", abandonnée sur la carte, n'a pas tenu plus longtemps : perdue "
                                            "(équipage compris)"));
  EXPECT_EQ(moteur::json_lire(texte_fichier())["unites"][furet - 1]["etat"], "perdue");

  // En jeu : la mise à jour vérifie chaque seconde réelle.
  c->pret = true;
  c->mise_a_jour(0.5);
  EXPECT_EQ(c->unite(furet)->etat, "perdue");
}

// Une sauvegarde écrite en pleine expédition se recharge avec l'expédition close en retrait.
TEST_F(Expe, ExpeditionInterrompueCloseAuChargement) {
  for (bool avec_sorts : {false, true}) {
    auto c = base_grille({"bastion", "furet", "fusiliers"});
    const std::vector<int> g = c->ids_grille();
    const double hommes = c->hommes;
    ASSERT_TRUE(c->envoyer_expedition());
    const int renfort = c->reserve("furet").front()->id;
    ASSERT_EQ(c->pousser_renfort(renfort), "");
    if (avec_sorts) {
      c->expedition.sur_carte[std::to_string(g[0])] = sort("perdue");
      c->expedition.sur_carte[std::to_string(g[2])] = sort("rentree", 7);
    }
    ASSERT_TRUE(c->sauvegarder());
    moteur::CaptureJournal capture;
    Campagne d;
    ASSERT_TRUE(d.charger());
    EXPECT_FALSE(d.expedition.active);
    EXPECT_EQ(d.mode, "rapide");
    EXPECT_EQ(d.dernier_bilan.resultat, "retrait");
    EXPECT_EQ(d.dernier_bilan.raison,
              "Partie interrompue (jeu fermé pendant l'expédition) : compté comme un retrait");
    EXPECT_EQ(d.dernier_bilan.unites.size(), 3u);
    EXPECT_EQ(d.unite(renfort)->etat, "pret");
    EXPECT_EQ(d.unite(g[1])->etat, "pret");
    EXPECT_EQ(d.unite(g[0])->etat, avec_sorts ? "perdue" : "pret");
    EXPECT_DOUBLE_EQ(d.hommes, avec_sorts ? hommes - 3 : hommes);
    EXPECT_DOUBLE_EQ(d.unite(g[2])->xp, c->unite(g[2])->xp + 20 + (avec_sorts ? 7 : 0));
    // La grille n'est plus figée : on peut de nouveau la changer.
    EXPECT_TRUE(d.retirer_de_grille(g[1]));
    EXPECT_TRUE(moteur::json_lire(texte_fichier())["expedition"].empty());
  }
}

// La fiche d'expédition passe par le JSON et revient à l'identique.
TEST_F(Expe, FicheDExpeditionAllerRetour) {
  Expedition e;
  e.active = true;
  e.ids = {3, 4, 9};
  e.renforts = {9};
  e.recuperables = {4};
  e.pousses = {9};
  e.perdus_en_route = {11};
  e.epaves_arrivees = {3};
  e.en_route = {{"furet", {12, 13}}};
  e.fournitures_depart = 120;
  e.fournitures_envoyees = 180.5;
  e.rapporte = 12.25;
  e.rapporte_detail = {{"minerai", 12.25}};
  e.xp_depart = {{"3", 10.5}, {"4", 0}};
  e.debut = 77.125;
  e.hommes_depart = 30;
  e.rations_depart = 14;
  e.rations_envoyees = 20.5;
  e.carte = "theatre_1";
  e.epaves_info = {{"3", {10.5, 5.25}}};
  e.civils_tues = 2;
  e.civils_blesses = 1;
  e.primes = 3;
  SortUnite s = sort("abandonnee", 2.5);
  s.x = 1.5;
  s.z = -2;
  s.pv = 0.5;
  s.jusqu = UNIX_ESSAI + 10;
  e.sur_carte = {{"4", s}, {"9", sort("rentree")}};
  e.grace_depuis = UNIX_ESSAI;
  const std::string texte = moteur::json_ecrire_trie(vers_json(e));
  std::size_t coupes = 0;
  const Expedition relue = expedition_lue(moteur::json_lire(texte), coupes);
  EXPECT_EQ(coupes, 0u);
  EXPECT_EQ(moteur::json_ecrire_trie(vers_json(relue)), texte);
  EXPECT_EQ(relue.sur_carte.at("4").pv, 0.5);
  EXPECT_EQ(relue.en_route.at("furet"), (std::vector<int>{12, 13}));
  EXPECT_EQ(vers_json(Expedition{}), Json::object());
  EXPECT_EQ(vers_json(Bilan{}), Json::object());
}

}  // namespace
}  // namespace essais_base
