// Les outils communs des scénarios des systèmes sans équipage, sur une vraie bataille sans affichage :
// le rangement du terrain, la recherche d'une unité par son nom, le décollage du drone à fibre par son
// panneau et l'attente de sa sortie, la lecture des menaces du commandement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "moteur/donnees/json.h"
#include "moteur/ui/bouton.h"
#include "scripts/appui/aiguille.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/enligne/commandement.h"
#include "scripts/combat/acces_essai.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_lot4.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace {

using jeu::RobotEssai;
using jeu::RobotLot4;
using jeu::Unite;

struct RobotNu : RobotEssai {
 protected:
  void pret() override { regler_mode(moteur::ModeTraitement::toujours); }
};

struct Lot4Essai : ::testing::Test {
  essai::BatailleEssai b;
  jeu::Principal* p = nullptr;
  RobotNu* r = nullptr;
  std::unique_ptr<RobotLot4> l;
  void SetUp() override {
    p = b.ouvrir();
    ASSERT_NE(p, nullptr);
    r = p->ajouter(std::make_unique<RobotNu>());
    jeu::AccesEssai::rejoindre(*r, *p);
    r->cam = p->cam();
    l = std::make_unique<RobotLot4>(*r);
    l->jeu = p;
  }
  // Joue une routine jusqu'à sa fin (au plus `images` images de 1/30 s) ; rend le nombre d'images.
  template <class F>
  int jouer(F routine, int images = 600) {
    bool fini = false;
    r->lancer([&, routine](moteur::FermetureTenue tenue) -> moteur::Tache<> {
      // Une routine faite d'un lambda qui capture reçoit la preuve que sa fermeture (copiée ici) vit.
      co_await routine(tenue);
      fini = true;
    });
    int n = 0;
    for (; n < images && !fini; ++n) b.arbre.executer_images(1, 1.0 / 30.0);
    EXPECT_TRUE(fini);
    return n;
  }
  Unite* pilotes() const {
    for (Unite* u : p->liste_unites())
      if (u->type == "pilotes" && u->camp == p->joueur()) return u;
    return nullptr;
  }
};

TEST_F(Lot4Essai, RangerLaisseLesFixesLaLogistiqueEtLesGardesEtRangeLeResteAuCoinDeSonCamp) {
  Unite* garde = nullptr;
  std::vector<std::pair<Unite*, glm::vec3>> restent;
  for (Unite* u : p->liste_unites()) {
    if (!u->vivant) continue;
    if (u->est_fixe() || u->est_logistique()) restent.emplace_back(u, u->position());
    else if (!garde && u->camp == Unite::ARVEL && !u->aerien) garde = u;
  }
  ASSERT_NE(garde, nullptr);
  ASSERT_FALSE(restent.empty());
  restent.emplace_back(garde, garde->position());
  l->_ranger({garde});
  for (const auto& [u, avant] : restent) EXPECT_EQ(u->position(), avant) << u->nom;
  const double demi = p->config().carte.DEMI;
  int ranges = 0, aeriens = 0;
  for (Unite* u : p->liste_unites()) {
    if (!u->vivant || u->est_fixe() || u->est_logistique() || u == garde) continue;
    ++ranges;
    const double cx = (u->camp == Unite::ARVEL ? -0.9 : 0.9) * demi, cz = 0.75 * demi;
    // 40 m au plus sur chaque axe avant la correction au point libre, qui ne déplace que de peu.
    EXPECT_LE(std::abs(u->position().x - cx), 40.0 + 15.0) << u->nom;
    EXPECT_LE(std::abs(u->position().z - cz), 40.0 + 15.0) << u->nom;
    EXPECT_FALSE(u->capteur_actif) << u->nom;
    if (u->aerien) {
      ++aeriens;
      // Il reste en l'air là où il est posé.
      ASSERT_EQ(u->route.size(), 1u) << u->nom;
      EXPECT_FLOAT_EQ(u->route.front().x, u->position().x);
      EXPECT_FLOAT_EQ(u->route.front().z, u->position().z);
    }
  }
  EXPECT_GT(ranges, 5);
  EXPECT_GT(aeriens, 0);
}

TEST_F(Lot4Essai, UneUniteChercheeParSonNomExactEtVivante) {
  // Le robot ne trouve les unités qu'en lecture ; l'essai les change par la bataille.
  Unite* radio = p->unite(l->_u(Unite::ARVEL, "fourmi", "Fourmi"));
  const Unite* fibre = l->_u(Unite::ARVEL, "fourmi", "Fourmi (fibre)");
  ASSERT_NE(radio, nullptr);
  ASSERT_NE(fibre, nullptr);
  EXPECT_NE(radio, fibre);
  EXPECT_EQ(radio->nom, "Fourmi");
  EXPECT_EQ(l->_u(Unite::KOSTRAVA, "fourmi", "Fourmi"), nullptr);
  EXPECT_EQ(l->_u(Unite::KOSTRAVA, "fourmi")->camp, Unite::KOSTRAVA);
  // La Fourmi radio morte : « Fourmi (fibre) », vivante, ne répond pas au nom « Fourmi ».
  radio->subir(99999.0, radio->position() + glm::vec3(10.0f, 0.0f, 0.0f), "canon", nullptr);
  ASSERT_FALSE(radio->vivant);
  EXPECT_EQ(l->_u(Unite::ARVEL, "fourmi", "Fourmi"), nullptr);
  EXPECT_EQ(l->_u(Unite::ARVEL, "fourmi"), fibre);
  EXPECT_EQ(l->_u(Unite::ARVEL, "pas_un_type"), nullptr);
}

TEST_F(Lot4Essai, SitesEtDefensesDuComplexeLusDansLesMenaces) {
  jeu::Commandement cm;
  const moteur::Json complexe = moteur::json_lire(R"({"sites": [{"id": "usine", "nom": "Usine", "integrite": 0.62},
      {"id": "depot", "nom": "Dépôt", "integrite": 1.0}],
      "defenses": [{"id": "dca", "nom": "DCA", "niveau": 2, "interception": 0.4}]})");
  struct Cas {
    const char* quoi;
    moteur::Json menaces;
    double usine, inconnu;
    int dca, site_en_defense;
  };
  const Cas cas[] = {
      {"rien reçu", moteur::Json::object(), -1.0, -1.0, -1, -1},
      {"pas industriel", moteur::json_lire(R"({"credits": 40, "complexe": null})"), -1.0, -1.0, -1, -1},
      {"complexe d'une autre forme", moteur::json_lire(R"({"complexe": [1, 2]})"), -1.0, -1.0, -1, -1},
      {"complexe", moteur::Json{{"credits", 40}, {"complexe", complexe}}, 0.62, -1.0, 2, -1},
  };
  for (const Cas& c : cas) {
    // La réponse passe par la fiche du service, comme une réponse du serveur ; refusée, aucune fiche.
    cm.fiche_menaces.reset();
    std::string raison;
    (void)cm.prendre_menaces(c.menaces, raison);
    EXPECT_DOUBLE_EQ(l->_site(&cm, "usine"), c.usine) << c.quoi;
    EXPECT_DOUBLE_EQ(l->_site(&cm, "hangar"), c.inconnu) << c.quoi;
    EXPECT_EQ(l->_defense(&cm, "dca"), c.dca) << c.quoi;
    EXPECT_EQ(l->_defense(&cm, "usine"), c.site_en_defense) << c.quoi;  // un site n'est pas une défense
  }
  EXPECT_DOUBLE_EQ(l->_site(&cm, "depot"), 1.0);
  EXPECT_DOUBLE_EQ(l->_site(nullptr, "usine"), -1.0);
  EXPECT_EQ(l->_defense(nullptr, "dca"), -1);
}

// La fenêtre des frappes du serveur d'essai (8 h à 21 h, lue à UTC+1) : l'avance d'horloge du scénario des
// menaces, aux bords de la fenêtre et pour chaque minute d'un jour.
TEST(Lot4Fenetre, AvanceDeLHorlogeJusquAHuitHeuresPasseesDeDixMinutes) {
  constexpr std::int64_t JOUR = 1798761600;  // un minuit UTC
  auto a_utc1 = [](int h, int m, int s) { return JOUR + (h - 1) * 3600 + m * 60 + s; };
  struct Cas {
    const char* quoi;
    std::int64_t heure;
    int avance;
  };
  const Cas cas[] = {
      {"7 h 59 : une heure et 10 min", a_utc1(7, 59, 30), 3600 + 600},
      {"8 h pile : dans la fenêtre", a_utc1(8, 0, 0), 0},
      {"20 h 59 : encore dedans", a_utc1(20, 59, 59), 0},
      {"21 h pile : dehors", a_utc1(21, 0, 0), 11 * 3600 + 600},
      {"minuit à UTC+1 (23 h UTC la veille)", JOUR - 3600, 8 * 3600 + 600},
      {"heure inconnue (0) : 1 h à UTC+1", 0, 7 * 3600 + 600},
  };
  for (const Cas& c : cas) EXPECT_EQ(RobotLot4::avance_fenetre(c.heure), c.avance) << c.quoi;
  for (int minute = 0; minute < 24 * 60; ++minute) {
    const std::int64_t t = JOUR + minute * 60;
    const int avance = RobotLot4::avance_fenetre(t);
    const int h = static_cast<int>(((t + avance + 3600) % 86400) / 3600);
    const int h0 = static_cast<int>(((t + 3600) % 86400) / 3600);
    EXPECT_EQ(avance == 0, h0 >= 8 && h0 < 21) << minute;
    EXPECT_TRUE(h >= 8 && h < 21) << minute;  // après l'avance, toujours dans la fenêtre
    if (avance > 0) {
      EXPECT_EQ(h, 8 + (minute % 60 >= 50 ? 1 : 0)) << minute;  // 8 h 10 à 9 h 09
    }
  }
}

TEST_F(Lot4Essai, DecollerParLePanneauAvecLesChoixPuisAttendreLaSortie) {
  jeu::Aiguille* a = p->aiguille().get();
  Unite* eq = pilotes();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(eq, nullptr);
  const int aiguilles = eq->aiguilles;
  ASSERT_GT(aiguilles, 0);
  bool vole = false;
  moteur::Lien<jeu::Aiguille> A = a;
  moteur::Lien<Unite> E = eq;
  jouer([&](moteur::FermetureTenue) -> moteur::Tache<> { vole = co_await l->_decoller(A, E, "eclats", "longue"); });
  EXPECT_TRUE(vole);
  EXPECT_TRUE(a->actif);
  // Les boutons du panneau ont été touchés comme par un joueur : les choix sont pris, une Aiguille partie.
  EXPECT_EQ(a->choix.charge, "eclats");
  EXPECT_EQ(a->choix.bobine, "longue");
  ASSERT_NE(a->drone.get(), nullptr);
  EXPECT_EQ(jeu::Aiguille::marque(*a->drone, jeu::Aiguille::MARQUE_BOBINE), "longue");
  EXPECT_EQ(eq->aiguilles, aiguilles - 1);
  EXPECT_EQ(p->selection().size(), 1u);

  // Toujours en vol : l'attente s'arrête au bout de 6 s de jeu ; sortie : elle rend la main aussitôt.
  const int longue = jouer([&](moteur::FermetureTenue) -> moteur::Tache<> { co_await l->_attendre_sortie(A); });
  EXPECT_GE(longue, static_cast<int>(6.0 * 30.0 / b.arbre.echelle_temps()) - 2);
  EXPECT_TRUE(a->actif);
  a->sortir();
  EXPECT_FALSE(a->actif);
  const int courte = jouer([&](moteur::FermetureTenue) -> moteur::Tache<> { co_await l->_attendre_sortie(A); });
  EXPECT_LT(courte, longue / 2);
}

TEST_F(Lot4Essai, SansAiguilleLePanneauNeSOuvrePasEtLeDroneResteAuSol) {
  jeu::Aiguille* a = p->aiguille().get();
  Unite* eq = pilotes();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(eq, nullptr);
  eq->aiguilles = 0;
  bool vole = true;
  moteur::Lien<jeu::Aiguille> A = a;
  moteur::Lien<Unite> E = eq;
  jouer([&](moteur::FermetureTenue) -> moteur::Tache<> { vole = co_await l->_decoller(A, E); });
  EXPECT_FALSE(vole);
  EXPECT_FALSE(a->actif);
  EXPECT_EQ(a->drone.get(), nullptr);
  // Un choix qui n'a pas de bouton est passé sans rien dire ; le décollage a lieu quand même.
  eq->aiguilles = 2;
  jouer([&](moteur::FermetureTenue) -> moteur::Tache<> { vole = co_await l->_decoller(A, E, "pas_une_charge", "courte"); });
  EXPECT_TRUE(vole);
  EXPECT_EQ(a->choix.charge, "creuse");
}

}  // namespace
