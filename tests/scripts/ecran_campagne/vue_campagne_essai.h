/*
 * Builds one raw JSON campaign view and converts such a view into the typed record that the
 * service holds. Tests usually take the JSON from the first function, change a few fields, then
 * pass it to the second, which runs it through the same reader as a server reply. Each call
 * returns a fresh value, so one test's edits never reach another. The tests' expected texts and
 * counts depend on these exact values.
 */
#pragma once
// Une vue de campagne d'essai, telle que le serveur l'envoie : 7 × 5 secteurs tenus par le Nord (à
// gauche), le Sud (à droite) et Kostrava (au centre), des routes, des pions, une bataille, une prise en
// cours, un secteur hors de vue. La compagnie du joueur (Nord) marche de 9 vers 11 par 10.
#include <gtest/gtest.h>

#include <string>

#include "moteur/donnees/json.h"
#include "scripts/enligne/fiches_campagne.h"

namespace essais_campagne {

inline moteur::Json vue_essai() {
  using moteur::Json;
  // Indexed by sector id, so the order matters: id 9 is Lestrade, id 17 is Kervo.
  static const char* const NOMS[35] = {
      "Varenne", "Hautclair", "Brémont", "Sauvigny", "Morteau", "Callac", "Ostrel",   "Beaulieu", "Roncq",
      "Lestrade", "Vigneux", "Pradelles", "Tourbe", "Aubrac", "Mesnil", "Fontfroide", "Carrouge", "Kervo",
      "Lauzerte", "Arvel", "Belcastel", "Saint-Ours", "Marquise", "Combreux", "Valdrôme", "Estaing", "Corbie",
      "Gourdon", "Mirande", "Ferrals", "Ansouis", "Lignol", "Tresques", "Lurcy", "Peyrac"};
  static const char* const TERRAINS[5] = {"plaine", "bois", "ville", "colline", "marais"};
  Json carte = Json::array(), secteurs = Json::array();
  for (int i = 0; i < 35; ++i) {
    const int col = i % 7, lig = i / 7;
    // Terrain follows from the id: sector 9 is in row 1, so (27 + 1) % 5 = 3, "colline". Its value
    // is 1 + 9 % 3 = 1.
    carte.push_back({{"id", i},
                     {"col", col},
                     {"lig", lig},
                     {"nom", NOMS[i]},
                     {"terrain", TERRAINS[(i * 3 + lig) % 5]},
                     {"valeur", 1 + (i % 3)},
                     {"majeur", i == 17}});
    // Columns 2 and 4 stay neutral, with an empty owner. Sector 10 is in column 3, hence "K".
    const std::string proprio = col <= 1 ? "N" : col >= 5 ? "S" : (col == 3 ? "K" : "");
    Json e{{"proprio", proprio}, {"vu", col <= 3}, {"bataille", i == 10}};
    if (i == 16) {
      e["prise"] = 0.25;
      e["prise_par"] = "N";
    }
    // These entries carry no id; only their position ties them to the map entry, so both arrays
    // must grow together.
    secteurs.push_back(e);
  }
  Json compagnies = Json::array();
  // Must stay first: tests edit the player's company through index 0.
  compagnies.push_back({{"nom", "1re compagnie"}, {"secteur", 9}, {"moi", true}, {"coalition", "N"},
                        {"joueur", "Moi"}, {"force", 82}, {"chemin", {10, 11}}, {"progres", 0.5},
                        {"en_bataille", false}});
  compagnies.push_back({{"nom", "Les Loups"}, {"secteur", 9}, {"alliance", true}, {"coalition", "N"},
                        {"joueur", "Bertrandinus"}, {"force", 64}});
  compagnies.push_back({{"nom", "Garde"}, {"secteur", 8}, {"coalition", "N"}, {"joueur", "Amélie"}, {"force", 70},
                        {"chemin", {15}}});
  // Companies outside the player's coalition give an approximate strength, or null, instead of an
  // exact one.
  compagnies.push_back({{"nom", "3e bataillon"}, {"secteur", 10}, {"kostrava", true}, {"coalition", "K"},
                        {"force_approx", 45}, {"en_bataille", true}});
  compagnies.push_back({{"nom", "Renards"}, {"secteur", 10}, {"coalition", "S"}, {"joueur", "Zoltan"},
                        {"force_approx", 60}, {"en_bataille", true}});
  // Sector 12 is in column 5, out of view, yet the company is listed: the sector panel must still
  // not name it.
  compagnies.push_back({{"nom", "Aigles"}, {"secteur", 12}, {"coalition", "S"}, {"joueur", "Inès"},
                        {"force_approx", nullptr}, {"chemin", {11}}});
  compagnies.push_back({{"nom", "Colonne K"}, {"secteur", 24}, {"kostrava", true}, {"coalition", "K"},
                        {"force_approx", nullptr}});
  // Shares sector 9 with the player, to check that a dispersed company is left out of the sector's
  // text.
  compagnies.push_back({{"nom", "Dispersés"}, {"secteur", 9}, {"coalition", "N"}, {"joueur", "Paul"},
                        {"dispersee", true}});
  Json v{{"carte", carte},
         {"secteurs", secteurs},
         {"compagnies", compagnies},
         {"batailles", Json::array({{{"secteur", 10}, {"jouable", true}, {"jouee", false}, {"depuis_s", 420}}})},
         {"campagne",
          {{"nom", "essai"},
           {"cycle", 3},
           {"heure", 21},
           {"phase_nom", "offensive"},
           {"reste_s", 7200},
           {"points", {{"N", 120}, {"S", 95}}},
           {"joueurs", {{"N", 4}, {"S", 3}}},
           {"deploiement_ouvert", true}}},
         {"moi", {{"inscrit", true}, {"coalition", "N"}, {"coalition_nom", "Nord"}, {"points", 37}, {"allies", Json::array()}}},
         {"coalitions", {{"N", "Nord"}, {"S", "Sud"}, {"K", "Kostrava"}}},
         {"journal", Json::array()}};
  return v;
}

// La fiche d'une vue que l'essai sait bien formée (un refus est une faute de l'essai).
inline jeu::FicheVue fiche(const moteur::Json& v) {
  std::string raison;
  std::optional<jeu::FicheVue> f = jeu::lire_vue(v, raison);
  // A non-fatal check, since this function returns a value: after a refusal the test is marked
  // failed but continues with an empty record.
  EXPECT_TRUE(f.has_value()) << raison;
  return f.value_or(jeu::FicheVue{});
}

}  // namespace essais_campagne
