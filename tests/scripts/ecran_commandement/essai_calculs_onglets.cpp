// Les calculs des onglets progression et menaces, sans écran : lignes et états des nœuds, coûts, grades,
// basculement des doctrines, bandes d'intégrité des sites, frappes permises par la phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/ecran_commandement/calculs_onglets.h"

using jeu::BandeIntegrite;
using jeu::CalculsOnglets;
using jeu::EtatNoeud;
using jeu::NoeudProgression;
using moteur::Json;

TEST(CalculsOnglets, LignesEtEtatsDesNoeuds) {
  struct Cas {
    NoeudProgression noeud;
    std::string ligne, cout;
  };
  auto noeud = [](const char* nom, std::int64_t palier, EtatNoeud etat, const char* effet, std::int64_t credits,
                  std::vector<std::pair<std::string, std::int64_t>> matieres = {},
                  std::optional<double> fin = std::nullopt, const char* raison = "") {
    NoeudProgression n;
    n.nom = nom;
    n.palier = palier;
    n.etat = etat;
    n.effet = effet;
    n.credits = credits;
    n.matieres = std::move(matieres);
    n.fin_dans_s = fin;
    n.raison = raison;
    return n;
  };
  const Cas cas[] = {
      // Un palier IV que la phase n'a pas ouvert : verrouillé, sa raison entre parenthèses.
      {noeud("Assaut", 4, EtatNoeud::verrouille, "+10 % dégâts", 300, {{"munitions", 40}}, std::nullopt,
             "phase 2 requise"),
       "IV · Assaut — +10 % dégâts  (phase 2 requise)", "300 Cr + 40 munitions"},
      // Disponible : rien après l'effet ; une marchandise sans nom montré garde sa clé, terres_rares a le sien.
      {noeud("Optiques", 2, EtatNoeud::disponible, "vue", 60, {{"terres_rares", 3}, {"uranium", 1}}),
       "II · Optiques — vue", "60 Cr + 3 terres rares + 1 uranium"},
      // Débloqué d'un palier de campagne : la coche puis la fin de campagne ; sans matières.
      {noeud("Blitz", 5, EtatNoeud::debloque, "vitesse", 0, {}, 3900.0),
       "V · Blitz — vitesse  ✓ (jusqu'à la fin de campagne, 1 h 05)", "0 Cr"},
      // Débloqué pour de bon, palier 0 sans étiquette ; palier hors bornes écrit en chiffres.
      {noeud("Base", 0, EtatNoeud::debloque, "x", 5), " · Base — x  ✓", "5 Cr"},
      {noeud("N", 7, EtatNoeud::verrouille, "y", 1), "7 · N — y  ()", "1 Cr"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(CalculsOnglets::ligne_noeud(c.noeud), c.ligne);
    EXPECT_EQ(CalculsOnglets::texte_cout(c.noeud), c.cout);
  }
  // Un état inconnu compte pour verrouillé, dès la lecture de la fiche.
  std::string raison;
  const auto p = jeu::lire_progression(
      Json{{"arbres", Json::array({{{"noeuds", Json::array({{{"id", "n"}, {"palier", 1}, {"etat", "?"}},
                                                           {{"id", "m"}, {"palier", 1}, {"etat", "disponible"}}})}}})}},
      raison);
  ASSERT_TRUE(p) << raison;
  EXPECT_EQ(p->arbres[0].noeuds[0].etat, EtatNoeud::verrouille);
  EXPECT_EQ(p->arbres[0].noeuds[1].etat, EtatNoeud::disponible);
  const std::vector<jeu::GradeProgression> grades = {{"Recrue", true}, {"Sergent", true}, {"Capitaine", false}};
  EXPECT_EQ(CalculsOnglets::texte_grades(grades), "[Recrue] → [Sergent] → Capitaine");
  EXPECT_EQ(CalculsOnglets::texte_grades({}), "");
}

TEST(CalculsOnglets, BasculementDesDoctrines) {
  using L = std::vector<std::string>;
  struct Cas {
    L doctrines;
    std::string id;
    L attendue;
  };
  const Cas cas[] = {
      {L{}, "d1", L{"d1"}},                           // aucune : la doctrine seule
      {L{"d1"}, "d1", L{}},                           // la seule équipée retirée : liste vide
      {L{"d1", "d2", "d3"}, "d2", L{"d1", "d3"}},     // retirée au milieu, l'ordre gardé
      {L{"d1", "d2"}, "d3", L{"d1", "d2", "d3"}},     // ajoutée au bout, sans regarder les places
  };
  for (const auto& c : cas) EXPECT_EQ(CalculsOnglets::doctrines_basculees(c.doctrines, c.id), c.attendue) << c.id;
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
  EXPECT_EQ(CalculsOnglets::texte_cout_defense(jeu::CoutDefense{40, 0, std::nullopt}), "40 Crédits, 0 kervo");
  EXPECT_EQ(CalculsOnglets::texte_cout_defense(jeu::CoutDefense{40, 5, 2}), "40 Crédits, 5 kervo, 2 composants");
}

TEST(CalculsOnglets, FrappesFiltreesParLaPhase) {
  const std::vector<jeu::GenreMenace> genres = {
      {"sabotage", "Sabotage", 20, 0}, {"missile", "Missile", 80, 1}, {"avion", "Avion", 120, 2}};
  struct Cas {
    std::int64_t phase;
    bool avec_genres;
    std::vector<std::string> ids;
  };
  const Cas cas[] = {
      {-1, true, {}},                                   // sans phase : aucune frappe
      {0, true, {"sabotage"}},                          // phase 0 : celles de la phase 0
      {1, true, {"sabotage", "missile"}},
      {3, true, {"sabotage", "missile", "avion"}},
      {3, false, {}},
  };
  for (const auto& c : cas) {
    jeu::FicheMenaces fiche;
    fiche.phase = c.phase;
    if (c.avec_genres) fiche.menaces = genres;
    std::vector<std::string> ids;
    for (const jeu::GenreMenace& g : CalculsOnglets::frappes_permises(fiche)) ids.push_back(g.id);
    EXPECT_EQ(ids, c.ids) << c.phase;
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
