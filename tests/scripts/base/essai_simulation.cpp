// Base arrière : la simulation de l'économie et son rapport.
#include <gmock/gmock.h>

#include <algorithm>

#include "moteur/base/journal.h"
#include "scripts/base/simulation.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;

namespace essais_base {
namespace {

using SimulationEco = BaseEssai;

std::vector<std::string> lignes_commencant(const std::vector<std::string>& lignes, const std::string& debut) {
  std::vector<std::string> r;
  for (const auto& l : lignes)
    if (l.rfind(debut, 0) == 0) r.push_back(l);
  return r;
}

TEST_F(SimulationEco, RapportFichiersEtReserve) {
  std::string premier;
  for (int essai = 0; essai < 2; ++essai) {
    moteur::CaptureJournal capture;
    Campagne c;
    const Simulation::Resultat r = Simulation::lancer_et_ecrire(c, false);
    const std::string texte = r.texte();
    EXPECT_EQ(r.lignes[0],
              "Simulation de la base arrière seule (Ligue d'Arvel, vitesse ×2) — avec moissonneuses — priorité aux "
              "usines");
    EXPECT_EQ(r.lignes[1], "Départ : minerai 500, petrole 500, nourriture 400, terres_rares 40, kervo 1500, "
                           "carburant 600, munitions 600, composants 200, rations 600, energie 300");
    EXPECT_THAT(r.lignes[2], testing::StartsWith("Récolte attendue des moissonneuses de départ : minerai "));
    EXPECT_EQ(lignes_commencant(r.lignes, "  ").size() - 2 * 7, Campagne::CHAMPS.size());
    EXPECT_THAT(r.lignes[3], testing::StartsWith("  " + Campagne::CHAMPS[0].nom + " (filon_1) : trajet "));
    EXPECT_EQ(lignes_commencant(r.lignes, "Après "),
              (std::vector<std::string>{"Après 10 min de jeu (20 min de base) :", "Après 30 min de jeu (60 min de base) :"}));
    EXPECT_EQ(std::count(r.lignes.begin(), r.lignes.end(), ""), 2);
    EXPECT_EQ(lignes_commencant(r.lignes, "  stocks : ").size(), 2u);
    // Imprimé sans préfixe, écrit dans simulation.txt ; le fichier de travail effacé.
    EXPECT_TRUE(capture.contient(texte));
    EXPECT_FALSE(capture.contient("[kervo] Simulation"));
    EXPECT_EQ(texte_fichier("simulation.txt"), texte + "\n");
    EXPECT_FALSE(moteur::Fichiers::existe(chemin("simulation.json")));
    EXPECT_FALSE(c.pret);
    // Aucun achat ne laisse moins que la réserve : 200, ou 150 pour un véhicule la liste finie.
    ASSERT_FALSE(r.achats.empty());
    for (const auto& a : r.achats) {
      EXPECT_GE(a.reserve, Simulation::RESERVE_FIN_LISTE) << a.quoi;
      EXPECT_GE(a.kervo_apres, a.reserve) << a.quoi;
    }
    // Deux passes, deux rapports identiques.
    if (essai == 0) {
      premier = texte;
    } else {
      EXPECT_EQ(texte, premier);
    }
  }
}

TEST_F(SimulationEco, PrioriteALArmee) {
  moteur::CaptureJournal capture;
  Campagne c;
  const Simulation::Resultat r = Simulation::lancer(c, true);
  EXPECT_THAT(r.lignes[0], testing::EndsWith("— priorité à l'armée"));
  EXPECT_EQ(lignes_commencant(r.lignes, "  bâtiments améliorés : "),
            (std::vector<std::string>{"  bâtiments améliorés : fonderie 2", "  bâtiments améliorés : fonderie 2"}));
  // Avant la commande de la fonderie, un véhicule garde 200 + 120 kervo ; ensuite 150.
  bool fonderie = false;
  int vehicules = 0;
  for (const auto& a : r.achats) {
    if (a.quoi == "fonderie") fonderie = true;
    if (a.quoi != "bastion" && a.quoi != "furet") continue;
    ++vehicules;
    EXPECT_DOUBLE_EQ(a.reserve, fonderie ? 150.0 : 320.0);
    EXPECT_GE(a.kervo_apres, a.reserve);
  }
  EXPECT_TRUE(fonderie);
  EXPECT_GT(vehicules, 0);
}

TEST_F(SimulationEco, RapportImpossibleAEcrire) {
  const std::string faux = dossier + "/pas_un_dossier";
  ASSERT_TRUE(moteur::Fichiers::ecrire(faux, "x"));
  moteur::Fichiers::regler_dossier_utilisateur(faux);
  moteur::CaptureJournal capture;
  Campagne c;
  const Simulation::Resultat r = Simulation::lancer_et_ecrire(c, false);
  EXPECT_TRUE(capture.contient("[kervo] simulation : rapport impossible à écrire : " + faux + "/simulation.txt"));
  EXPECT_TRUE(capture.contient(r.lignes[0]));  // le rapport imprimé reste
  moteur::Fichiers::regler_dossier_utilisateur(dossier);
}

// Un bâtiment déjà au plus haut dans la liste coûte une passe (2 s de base) et est sauté.
TEST_F(SimulationEco, BatimentAuPlusHautSaute) {
  moteur::CaptureJournal capture;
  Campagne c;
  const Simulation::Resultat r = Simulation::lancer_liste(c, {"fonderie", "fonderie", "fonderie", "mine"}, false);
  EXPECT_EQ(lignes_commencant(r.lignes, "  bâtiments améliorés : ").back(),
            "  bâtiments améliorés : fonderie 2, fonderie 3, mine 2");
  int fonderie3 = -1, mine = -1, vues = 0;
  for (const auto& a : r.achats) {
    if (a.quoi == "fonderie" && ++vues == 2) fonderie3 = a.t;
    if (a.quoi == "mine") mine = a.t;
  }
  ASSERT_GT(fonderie3, 0);
  // Le chantier se vide à la passe de sa fin ; celle-ci saute la fonderie, la suivante commande la mine.
  EXPECT_EQ(mine, fonderie3 + static_cast<int>(c.temps_batiment("fonderie", 3)) + 2);
}

TEST_F(SimulationEco, StocksDuRapport) {
  EXPECT_EQ(Simulation::_stocks({{"minerai", 12.9}, {"explosifs", 40}, {"energie", -0.5}}),
            "minerai 12, petrole 0, nourriture 0, terres_rares 0, kervo 0, carburant 0, munitions 0, composants 0, "
            "rations 0, energie 0");
}

}  // namespace
}  // namespace essais_base
