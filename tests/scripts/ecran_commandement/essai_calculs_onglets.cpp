// Les calculs des onglets progression et menaces, sans écran : lignes et états des nœuds, coûts, grades,
// basculement des doctrines, bandes d'intégrité des sites, frappes permises par la phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/ecran_commandement/calculs_onglets.h"

using jeu::BandeIntegrite;
using jeu::CalculsOnglets;
using jeu::EtatNoeud;
using moteur::Json;

TEST(CalculsOnglets, LignesEtEtatsDesNoeuds) {
  struct Cas {
    Json noeud;
    EtatNoeud etat;
    std::string ligne, cout;
  };
  const Cas cas[] = {
      // Un palier IV que la phase n'a pas ouvert : verrouillé, sa raison entre parenthèses.
      {{{"id", "a"}, {"nom", "Assaut"}, {"palier", 4}, {"etat", "verrouille"}, {"effet", "+10 % dégâts"},
        {"credits", 300}, {"raison", "phase 2 requise"}, {"matieres", {{"munitions", 40}}}},
       EtatNoeud::verrouille, "IV · Assaut — +10 % dégâts  (phase 2 requise)", "300 Cr + 40 munitions"},
      // Disponible : rien après l'effet ; une marchandise sans nom montré garde sa clé, terres_rares a le sien.
      {{{"id", "b"}, {"nom", "Optiques"}, {"palier", 2}, {"etat", "disponible"}, {"effet", "vue"}, {"credits", 60},
        {"matieres", {{"terres_rares", 3}, {"uranium", 1}}}},
       EtatNoeud::disponible, "II · Optiques — vue", "60 Cr + 3 terres rares + 1 uranium"},
      // Débloqué d'un palier de campagne : la coche puis la fin de campagne ; matières null.
      {{{"id", "c"}, {"nom", "Blitz"}, {"palier", 5}, {"etat", "debloque"}, {"effet", "vitesse"}, {"credits", 0},
        {"matieres", nullptr}, {"fin_dans_s", 3900}},
       EtatNoeud::debloque, "V · Blitz — vitesse  ✓ (jusqu'à la fin de campagne, 1 h 05)", "0 Cr"},
      // Débloqué pour de bon, palier 0 sans étiquette ; un état inconnu compte pour verrouillé ; palier hors bornes.
      {{{"palier", 0}, {"nom", "Base"}, {"etat", "debloque"}, {"effet", "x"}, {"credits", 5}}, EtatNoeud::debloque,
       " · Base — x  ✓", "5 Cr"},
      {{{"palier", 7}, {"nom", "N"}, {"etat", "?"}, {"effet", "y"}, {"credits", 1}}, EtatNoeud::verrouille,
       "7 · N — y  ()", "1 Cr"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(CalculsOnglets::etat(c.noeud), c.etat) << c.noeud.dump();
    EXPECT_EQ(CalculsOnglets::ligne_noeud(c.noeud), c.ligne);
    EXPECT_EQ(CalculsOnglets::texte_cout(c.noeud), c.cout);
  }
  const Json grades = Json::array({{{"nom", "Recrue"}, {"atteint", true}},
                                   {{"nom", "Sergent"}, {"atteint", true}},
                                   {{"nom", "Capitaine"}}});
  EXPECT_EQ(CalculsOnglets::texte_grades(grades), "[Recrue] → [Sergent] → Capitaine");
  EXPECT_EQ(CalculsOnglets::texte_grades(nullptr), "");
}

TEST(CalculsOnglets, BasculementDesDoctrines) {
  using L = std::vector<std::string>;
  struct Cas {
    Json doctrines;
    std::string id;
    L attendue;
  };
  const Cas cas[] = {
      {nullptr, "d1", L{"d1"}},                                   // null : la doctrine seule
      {Json::array({"d1"}), "d1", L{}},                           // la seule équipée retirée : liste vide
      {Json::array({"d1", "d2", "d3"}), "d2", L{"d1", "d3"}},     // retirée au milieu, l'ordre gardé
      {Json::array({"d1", "d2"}), "d3", L{"d1", "d2", "d3"}},     // ajoutée au bout, sans regarder les places
  };
  for (const auto& c : cas) EXPECT_EQ(CalculsOnglets::doctrines_basculees(c.doctrines, c.id), c.attendue) << c.id;
  EXPECT_EQ(CalculsOnglets::doctrines_equipees(Json{{"doctrines", Json::array({"a", "b"})}}), 2);
  EXPECT_EQ(CalculsOnglets::doctrines_equipees(Json{{"doctrines", nullptr}}), 0);
}

TEST(CalculsOnglets, BandesDIntegrite) {
  struct Cas {
    double integrite;
    long long pct;
    BandeIntegrite bande;
  };
  const Cas cas[] = {
      {1.0, 100, BandeIntegrite::verte},    {0.996, 100, BandeIntegrite::verte}, {0.9, 90, BandeIntegrite::verte},
      {0.895, 90, BandeIntegrite::verte},   {0.89, 89, BandeIntegrite::orange},  {0.7, 70, BandeIntegrite::orange},
      {0.69, 69, BandeIntegrite::rouge},    {0.0, 0, BandeIntegrite::rouge},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(CalculsOnglets::pour_cent(c.integrite), c.pct) << c.integrite;
    EXPECT_EQ(CalculsOnglets::bande(c.integrite), c.bande) << c.integrite;
  }
  // Les moitiés loin de zéro, dans les deux sens ; 0,35 de dégâts font 35 points.
  EXPECT_EQ(CalculsOnglets::arrondi(2.5), 3);
  EXPECT_EQ(CalculsOnglets::arrondi(-2.5), -3);
  EXPECT_EQ(CalculsOnglets::arrondi(0.49), 0);
  EXPECT_EQ(CalculsOnglets::pour_cent(0.35), 35);
  EXPECT_EQ(CalculsOnglets::texte_cout_defense(Json{{"credits", 40}}), "40 Crédits, 0 kervo");
  EXPECT_EQ(CalculsOnglets::texte_cout_defense(Json{{"credits", 40}, {"kervo", 5}, {"composants", 2}}),
            "40 Crédits, 5 kervo, 2 composants");
}

TEST(CalculsOnglets, FrappesFiltreesParLaPhase) {
  const Json genres = Json::array({{{"id", "sabotage"}, {"nom", "Sabotage"}, {"cout", 20}},
                                   {{"id", "missile"}, {"nom", "Missile"}, {"cout", 80}, {"phase", 1}},
                                   {{"id", "avion"}, {"nom", "Avion"}, {"cout", 120}, {"phase", 2}}});
  struct Cas {
    Json fiche;
    std::vector<std::string> ids;
  };
  const Cas cas[] = {
      {Json{{"menaces", genres}}, {}},                                 // sans phase : aucune frappe
      {Json{{"menaces", genres}, {"phase", 0}}, {"sabotage"}},          // phase 0 : celles sans phase
      {Json{{"menaces", genres}, {"phase", 1}}, {"sabotage", "missile"}},
      {Json{{"menaces", genres}, {"phase", 3}}, {"sabotage", "missile", "avion"}},
      {Json{{"phase", 3}}, {}},
  };
  for (const auto& c : cas) {
    std::vector<std::string> ids;
    for (const Json& g : CalculsOnglets::frappes_permises(c.fiche)) ids.push_back(moteur::json_texte(g, "id"));
    EXPECT_EQ(ids, c.ids) << c.fiche.dump();
  }
}

// Le tableau des scores : le premier est « 1er » (jamais « 1e »), les suivants « Ne » ; un joueur qui n'a pas
// encore de carrière n'a pas de parenthèses vides.
TEST(CalculsOnglets, RangsEtLignesDuTableau) {
  struct Cas {
    std::int64_t rang;
    const char* texte;
  };
  for (const Cas& c : {Cas{1, "1er"}, Cas{2, "2e"}, Cas{10, "10e"}, Cas{0, "–"}, Cas{-3, "–"}})
    EXPECT_EQ(jeu::CalculsOnglets::rang(c.rang), c.texte) << c.rang;
  EXPECT_EQ(jeu::CalculsOnglets::ligne_tableau(1, "rma12a", "combattant", 262), "1. rma12a (combattant) — 262");
  EXPECT_EQ(jeu::CalculsOnglets::ligne_tableau(3, "rma12c", "", 233), "3. rma12c — 233");
}
