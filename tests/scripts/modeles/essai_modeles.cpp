// Modèles des unités : fiche de chaque type, triangles et bornes, palettes, dérivations.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "outils_modeles.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/modeles/modeles.h"

using namespace essais_modeles;
using jeu::ModeleUnite;
using jeu::Modeles;
using jeu::Unite;

namespace {

struct CasModele {
  const char* type;
  const char* racine;
  std::size_t triangles;  // comptés pièce par pièce d'après la description de chaque modèle
};

// Boîte : 12 triangles ; cylindre à n côtés : 4n ; chenilles : 2 × (12 + 2 × 32) = 152.
const CasModele MODELES[] = {
    {"bastion", "Bastion", 456},        {"tarkan", "Tarkan", 784},
    {"tarkan_v", "Tarkan", 784},        {"tarkan_r", "Tarkan", 880},
    {"lancier", "Lancier", 504},        {"furet", "Furet", 424},
    {"chacal", "Chacal", 596},          {"echo", "Echo", 588},
    {"sirene", "Echo", 756},            {"effraie", "Effraie", 584},
    {"zorkan", "Effraie", 584},         {"mulet", "Mulet", 528},
    {"castor", "Castor", 540},          {"bison", "Bison", 832},
    {"taupe", "Taupe", 580},            {"grive", "Grive", 152},
    {"frelon", "Frelon", 216},          {"essaim", "Essaim", 1484},
    {"rodeuse", "Rodeuse", 140},        {"combattants", "Combattants", 480},
    {"assaut", "Assaut", 640},          {"fusiliers", "Combattants", 640},
    {"fantassins", "Combattants", 640}, {"sapeurs", "Combattants", 820},
    {"pionniers", "Combattants", 820},  {"eclaireurs", "Combattants", 860},
    {"ombres", "Ombres", 828},          {"relais", "Relais", 1292},
    {"gabions", "Gabions", 360},        {"pont_genie", "PontGenie", 804},
    {"poste", "Poste", 446},            {"fourmi", "Fourmi", 252},
    {"saint_bernard", "SaintBernard", 264}, {"semeur", "Semeur", 336},
    {"dogue", "Dogue", 308},            {"veilleur", "Veilleur", 132},
    {"oreille", "Oreille", 648},        {"relais_radio", "RelaisRadio", 276},
    {"pilotes", "PilotesAiguille", 224}, {"aiguille", "Aiguille", 284},
    {"pilon", "Pilon", 692},            {"grele", "Grele", 692},
    {"hulotte", "Obusier", 340},        {"varak", "Obusier", 364},
    {"marteau", "Obusier", 620},        {"averse", "Averse", 904},
};

void attendre_vec(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class FactionJoueur : public ::testing::Test {
 protected:
  void SetUp() override { ancienne = jeu::Factions::joueur; }
  void TearDown() override { jeu::Factions::joueur = ancienne; }
  std::string ancienne;
};

}  // namespace

TEST(Modeles, ChaqueTypeAUnModeleAvecSesPieces) {
  std::set<std::string> couverts;
  for (const CasModele& c : MODELES) couverts.insert(c.type);
  for (const auto& [cle, t] : Unite::TYPES) EXPECT_TRUE(couverts.count(cle)) << "type sans modèle : " << cle;
  EXPECT_EQ(couverts.size(), Unite::TYPES.size());
  EXPECT_EQ(couverts.size(), 46u);

  for (const CasModele& c : MODELES) {
    for (int camp : {Unite::ARVEL, Unite::KOSTRAVA}) {
      SCOPED_TRACE(std::string(c.type) + " camp " + std::to_string(camp));
      ModeleUnite f = Modeles::construire(c.type, camp);
      ASSERT_FALSE(f.vide());
      ASSERT_TRUE(f.possede);
      EXPECT_EQ(f.possede.get(), f.racine.get());
      EXPECT_EQ(f.racine->nom(), c.racine);
      ASSERT_TRUE(f.tourelle && f.canon && f.bouche);
      EXPECT_TRUE(f.racine->est_ancetre_de(f.tourelle.get()));
      EXPECT_TRUE(f.tourelle->est_ancetre_de(f.canon.get()));
      EXPECT_TRUE(f.bouche.get() == f.canon.get() || f.canon->est_ancetre_de(f.bouche.get()));
      for (auto& m : f.chenilles) {
        ASSERT_TRUE(m);
        EXPECT_EQ(m->materiau, Modeles::materiau_chenilles());
        EXPECT_TRUE(f.racine->est_ancetre_de(m.get()));
      }
      EXPECT_LE(f.chenilles.size(), 1u);
      EXPECT_TRUE(f.roues.empty() || f.roues.size() == 4 || f.roues.size() == 6);
      // Toutes les pièces partagent les deux matériaux des véhicules, une couleur par face.
      for (auto* m : maillages(*f.racine)) {
        EXPECT_TRUE(m->materiau == Modeles::materiau() || m->materiau == Modeles::materiau_chenilles()) << m->nom();
        ASSERT_TRUE(m->maillage);
        ASSERT_EQ(m->maillage->couleurs.size(), m->maillage->positions.size());
        for (std::size_t i = 0; i + 2 < m->maillage->couleurs.size(); i += 3) {
          EXPECT_EQ(m->maillage->couleurs[i], m->maillage->couleurs[i + 2]);
          EXPECT_EQ(m->maillage->normales[i], m->maillage->normales[i + 1]);
        }
      }
      EXPECT_EQ(triangles(*f.racine), c.triangles);
    }
  }
}

TEST(Modeles, ClesFacultativesSelonLeType) {
  struct Cas {
    const char* type;
    bool helice, charge, soldats;
    std::size_t chenilles, roues;
  };
  const Cas cas[] = {
      {"grive", true, false, false, 0, 0},   {"frelon", true, true, false, 0, 0},
      {"essaim", true, true, false, 0, 0},   {"rodeuse", true, false, false, 0, 0},
      {"aiguille", false, true, false, 0, 0}, {"ombres", false, false, true, 0, 0},
      {"bastion", false, false, false, 1, 0}, {"hulotte", false, false, false, 1, 0},
      {"marteau", false, false, false, 0, 6}, {"furet", false, false, false, 0, 4},
      {"oreille", false, false, false, 0, 4}, {"pilon", false, false, false, 0, 4},
      {"averse", false, false, false, 0, 6},  {"dogue", false, false, false, 1, 0},
      {"relais", false, false, false, 0, 0},  {"combattants", false, false, false, 0, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.type);
    ModeleUnite f = Modeles::construire(c.type, 0);
    EXPECT_EQ(f.helice.valide(), c.helice);
    EXPECT_EQ(f.charge.valide(), c.charge);
    EXPECT_EQ(f.soldats.valide(), c.soldats);
    EXPECT_EQ(f.civils.valide(), c.soldats);
    EXPECT_EQ(f.chenilles.size(), c.chenilles);
    EXPECT_EQ(f.roues.size(), c.roues);
  }
}

TEST(Modeles, BoucheConfondueAvecLeCanon) {
  for (const char* t : {"mulet", "castor", "relais", "grive", "frelon", "essaim", "rodeuse"}) {
    ModeleUnite f = Modeles::construire(t, 1);
    EXPECT_EQ(f.bouche.get(), f.canon.get()) << t;
  }
  for (const char* t : {"bastion", "furet", "chacal", "echo", "combattants"}) {
    ModeleUnite f = Modeles::construire(t, 1);
    EXPECT_NE(f.bouche.get(), f.canon.get()) << t;
  }
}

TEST(Modeles, CleInconnueDonneUneFicheVide) {
  for (const char* t : {"", "Bastion", "bastionn", "tarkan ", "inconnu"}) {
    ModeleUnite f = Modeles::construire(t, 0);
    EXPECT_TRUE(f.vide()) << t;
    EXPECT_FALSE(f.possede);
    EXPECT_FALSE(f.tourelle || f.canon || f.bouche || f.helice || f.charge);
    EXPECT_TRUE(f.chenilles.empty() && f.roues.empty());
  }
}

TEST(Modeles, BornesDesModeles) {
  struct Cas {
    const char* type;
    glm::vec3 min, max;
  };
  // Bornes tirées des pièces extrêmes de chaque modèle (roues à 10 côtés comprises).
  const Cas cas[] = {
      {"bastion", {-1.92f, 0.0f, -7.15f}, {1.92f, 2.99f, 3.87f}},
      {"lancier", glm::vec3(-1.92f, 0.0f, -7.15f) * 0.86f, glm::vec3(1.92f, 2.99f, 3.87f) * 0.86f},
      {"gabions", {-5.975f, 0.0f, -0.775f}, {5.975f, 3.0f, 0.775f}},
      {"relais", {-10.25f, 0.0f, -8.25f}, {10.25f, 13.6f, 8.25f}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.type);
    ModeleUnite f = Modeles::construire(c.type, 0);
    const moteur::Bornes b = bornes(*f.racine);
    attendre_vec(b.min, c.min, 2e-3f);
    attendre_vec(b.max, c.max, 2e-3f);
  }
  // Le pont : 7 m de large, flotteurs jusqu'à 1,7 m sous le tablier, rampes au-delà des 44,9 m.
  const moteur::Bornes pont = bornes(*Modeles::construire("pont_genie", 0).racine);
  EXPECT_NEAR(pont.min.x, -3.5f, 1e-4f);
  EXPECT_NEAR(pont.max.x, 3.5f, 1e-4f);
  EXPECT_NEAR(pont.min.y, -1.7f, 1e-4f);
  EXPECT_NEAR(pont.max.y, 0.76f, 1e-4f);
  EXPECT_GT(pont.max.z, 22.45f + 2.5f);
}
