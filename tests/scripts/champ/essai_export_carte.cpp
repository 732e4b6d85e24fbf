// Outil d'export de la carte : contenu du fichier, chemin de sortie, résumé, échec d'écriture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "scripts/champ/export_carte.h"
#include "tests/scripts/champ/terrain_essai.h"

using jeu::ExportCarte;
using jeu::Terrain;

namespace {
// Lance l'outil comme le programme : un arbre, la première image, le code de sortie.
int lancer(std::vector<std::string> args, std::string* console = nullptr) {
  moteur::Arguments::definir(std::move(args));
  moteur::CaptureJournal capture;
  moteur::Arbre arbre;
  arbre.racine().creer<ExportCarte>();
  arbre.executer_images(3, 1.0 / 60.0);
  if (console) *console = capture.texte();
  moteur::Arguments::definir(std::vector<std::string>{});
  EXPECT_TRUE(arbre.quitte());
  return arbre.code_sortie();
}
std::string dossier_essai() {
  const std::string d = moteur::dossier_home() + "/export";
  moteur::Fichiers::creer_dossier(d);
  return d;
}
}  // namespace

TEST(ExportCarte, ContenuDuFichier) {
  const auto& t = essai::petit_terrain();
  const moteur::Json j = ExportCarte::carte(t);
  const std::vector<std::string> cles = {"pas", "n", "h", "bois", "maisons", "sentiers", "talus",
                                         "riviere", "route", "village", "pont"};
  std::vector<std::string> lues;
  for (auto it = j.begin(); it != j.end(); ++it) lues.push_back(it.key());
  EXPECT_EQ(lues, cles);
  EXPECT_EQ(j["pas"], 10.0);
  EXPECT_EQ(j["n"], 151);
  ASSERT_EQ(j["h"].size(), 22801u);
  EXPECT_DOUBLE_EQ(j["h"][0].get<double>(), std::round(t.hauteur_sol(-750, -750) * 100.0) / 100.0);
  EXPECT_DOUBLE_EQ(j["h"][22800].get<double>(), std::round(t.hauteur_sol(750, 750) * 100.0) / 100.0);
  EXPECT_DOUBLE_EQ(j["h"][3 * 151 + 7].get<double>(), std::round(t.hauteur_sol(-680, -720) * 100.0) / 100.0);
  for (const char* k : {"riviere", "route"}) {
    ASSERT_EQ(j[k].size(), 301u);
  }
  EXPECT_EQ(j["riviere"][0][1], -750.0);
  EXPECT_EQ(j["riviere"][300][1], 750.0);
  EXPECT_EQ(j["route"][0][0], -750.0);
  EXPECT_EQ(j["route"][300][0], 750.0);
  EXPECT_NEAR(j["route"][150][1].get<double>(), t.route_z(0), 1e-3);
  EXPECT_EQ(j["bois"].size(), t.bois.size());
  EXPECT_EQ(j["talus"].size(), t.talus.size());
  EXPECT_EQ(j["talus"][0].size(), 4u);
  EXPECT_EQ(j["sentiers"].size(), 6u);
  const auto& eglise = j["maisons"].back();
  EXPECT_EQ(eglise["clocher"], true);
  EXPECT_EQ(eglise["l"], 7.0);
  EXPECT_EQ(eglise["w"], 7.0);
  EXPECT_EQ(j["maisons"][0]["clocher"], false);
  const std::string pont = j["pont"];
  std::size_t pos = 0;
  for (const char* k : {"\"centre\": (132.", "\"dir\": (", "\"demi_long\": 32", "\"demi_larg\": 4.5", "\"hauteur\": 3.7"}) {
    const std::size_t q = pont.find(k, pos);
    ASSERT_NE(q, std::string::npos) << k << " dans " << pont;
    pos = q;
  }
}

TEST(ExportCarte, SortieDonneeResumeEtDeuxExportsIdentiques) {
  const std::string d = dossier_essai();
  std::string console;
  ASSERT_EQ(lancer({"--sortie", d + "/a.json"}, &console), 0);
  ASSERT_EQ(lancer({"--sortie", d + "/b.json"}), 0);
  const auto a = moteur::Fichiers::lire(d + "/a.json"), b = moteur::Fichiers::lire(d + "/b.json");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  const moteur::Json j = moteur::json_lire(*a);
  ASSERT_FALSE(j.is_discarded());
  EXPECT_EQ(a->find('\n'), std::string::npos);  // sans indentation
  const std::string resume = "carte exportée : " + d + "/a.json (" + std::to_string(j["bois"].size()) + " bois, " +
                             std::to_string(j["maisons"].size()) + " maisons)\n";
  EXPECT_NE(console.find("[kervo] terrain construit en "), std::string::npos);
  ASSERT_GE(console.size(), resume.size());
  EXPECT_EQ(console.substr(console.size() - resume.size()), resume);
  // Un chemin relatif ou inhabituel est celui de l'utilisateur : utilisé tel quel.
  const std::string bizarre = d + "/./sous/../carte sans extension";
  moteur::Fichiers::creer_dossier(d + "/sous");
  ASSERT_EQ(lancer({"--sortie", bizarre}), 0);
  EXPECT_TRUE(std::filesystem::exists(bizarre));
}

TEST(ExportCarte, ParDefautChezLUtilisateurMemeSurLaGrandeCarte) {
  const std::string defaut = moteur::Fichiers::chemin_utilisateur("carte.json");
  moteur::Fichiers::supprimer(defaut);
  ASSERT_EQ(lancer({"--sortie"}), 0);
  ASSERT_EQ(lancer({"--grande-carte"}), 0);  // l'outil exporte toujours la petite carte
  const auto lu = moteur::Fichiers::lire(defaut);
  ASSERT_TRUE(lu);
  const auto j = moteur::json_lire(*lu);
  EXPECT_EQ(j["h"].size(), 22801u);
  EXPECT_EQ(defaut, moteur::dossier_home() + "/.local/share/Kervo/carte.json");
}

TEST(ExportCarte, CheminImpossibleSignaleEtEchec) {
  std::string console;
  const std::string chemin = dossier_essai() + "/absent/carte.json";
  EXPECT_NE(lancer({"--sortie", chemin}, &console), 0);
  EXPECT_NE(console.find("[kervo] carte non exportée : impossible d'écrire " + chemin), std::string::npos);
  EXPECT_EQ(console.find("carte exportée :"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(chemin));
}
