#pragma once
// Montage commun des essais de la base arrière : un dossier utilisateur neuf par essai,
// une horloge murale figée et la faction du joueur remise en place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/base/horloges.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"

namespace essais_base {

constexpr double UNIX_ESSAI = 1'700'000'000.0;

class BaseEssai : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Sous le HOME jetable du processus : deux exécutions en même temps ne partagent jamais un dossier.
    const char* home = std::getenv("HOME");
    dossier = (std::filesystem::path(home ? home : std::filesystem::temp_directory_path().string()) /
               (std::string("kervo-base-") + info->test_suite_name() + "-" + info->name()))
                  .string();
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    moteur::Fichiers::regler_dossier_utilisateur(dossier);
    moteur::Horloges::activer_virtuel(1.0 / 60.0, UNIX_ESSAI);
  }
  void TearDown() override {
    moteur::Horloges::desactiver_virtuel();
    moteur::Fichiers::regler_dossier_utilisateur("");
    jeu::Factions::joueur = jeu::Factions::DEFAUT;
    std::filesystem::remove_all(dossier);
  }

  // Une base neuve de la faction, prête, sans passer par l'arbre.
  std::unique_ptr<jeu::Campagne> base_neuve(const std::string& faction = "arvel") {
    auto c = std::make_unique<jeu::Campagne>();
    c->pret = true;
    c->nouvelle_base(faction);
    return c;
  }
  std::string chemin(const std::string& nom = "base_arriere.json") const {
    return moteur::Fichiers::chemin_utilisateur(nom);
  }
  std::string texte_fichier(const std::string& nom = "base_arriere.json") const {
    return moteur::Fichiers::lire(chemin(nom)).value_or("");
  }
  void ecrire_instantane(const moteur::Json& s, const std::string& nom = "base_arriere.json") const {
    ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(nom), moteur::json_ecrire_trie(s)));
  }
  // Les fichiers du dossier dont le nom commence ainsi.
  std::vector<std::string> fichiers_commencant(const std::string& debut) const {
    std::vector<std::string> r;
    for (const auto& n : moteur::Fichiers::lister(dossier))
      if (n.rfind(debut, 0) == 0) r.push_back(n);
    return r;
  }

  std::string dossier;
};

// L'instantané d'une ancienne sauvegarde (version 1 par défaut, aucune si nulle) avec ses clés d'origine :
// matériaux et nourriture, grille d'avant, sans moissons.
inline moteur::Json ancien_instantane(moteur::Json version = 1) {
  using moteur::Json;
  Json s = {{"ressources", {{"materiaux", 777}, {"nourriture", 210}, {"munitions", 300}}},
            {"batiments", {{"ferme", 2}, {"caserne", 1}}},
            {"technologies", {"blindage"}},
            {"unites", Json::array({{{"id", 1}, {"type", "bastion"}, {"xp", 75.0}, {"etat", "pret"}},
                                    {{"id", 2}, {"type", "furet"}, {"xp", 0.0}, {"etat", "pret"}}})},
            {"grille", {{"lourdes", {1}}, {"legeres", {2, 0, 0}}}},
            {"perdus", Json::object()},
            {"prochain_id", 3},
            {"expedition", Json::object()},
            {"dernier_bilan", Json::object()},
            {"lingots_test", 321},
            {"faction", "arvel"},
            {"journal", {"ancienne ligne"}},
            {"horodatage", UNIX_ESSAI}};
  if (!version.is_null()) s["version"] = version;
  return s;
}

}  // namespace essais_base
