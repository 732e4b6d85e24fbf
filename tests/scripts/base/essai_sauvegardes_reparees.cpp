// Base arrière : une sauvegarde abîmée champ par champ. Chaque réparation est dite (une ligne
// « [kervo] sauvegarde »), l'original est gardé à côté tel quel avant la première écriture (il y est
// encore après), et la base lue ne perd que ce qui était illisible.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "moteur/base/contient.h"
#include "moteur/base/journal.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;
using moteur::Json;

namespace essais_base {
namespace {

using SauvegardesReparees = BaseEssai;

// Le niveau d'un bâtiment dans une base neuve.
int niveau_neuf(const std::string& b) { return moteur::contient(Campagne::A_CONSTRUIRE, b) ? 0 : 1; }

TEST_F(SauvegardesReparees, ChaqueChampDitGardeLOriginalEtNePerdQueLIllisible) {
  struct Cas {
    const char* nom;
    std::function<void(Json&)> abimer;  // sur l'instantané d'une base neuve (ou nul : `texte`)
    std::string texte;                  // le fichier entier, quand il n'est pas du JSON valide
    const char* avertissement;
    std::function<void(const Campagne&, const Campagne& neuve)> verifier;
  };
  auto engager_premiere = [](Json& s) { s["unites"][0]["etat"] = "engagee"; };
  const int premiere = base_neuve()->unites.at(0).id;
  auto etat_de = [](const Campagne& c, int id) { return c.unite(id) ? c.unite(id)->etat : std::string("?"); };
  // Un texte sur une ligne d'un octet hors UTF-8 (0xFF) dans une ligne du journal.
  std::string hors_utf8;
  {
    Json s = base_neuve()->donnees();
    s["journal"] = {"ligne @@ abîmée", "ligne saine"};
    hors_utf8 = moteur::json_ecrire_trie(s);
    hors_utf8.replace(hors_utf8.find("@@"), 2, "\xFF");
  }
  const Cas cas[] = {
      {"expédition active en texte",
       [&](Json& s) {
         engager_premiere(s);
         s["expedition"] = {{"active", "oui"}, {"ids", {premiere}}};
       },
       "", "[kervo] sauvegarde : expédition à l'état illisible (\"oui\"), tenue pour close",
       [&](const Campagne& c, const Campagne&) {
         EXPECT_FALSE(c.expedition.active);
         EXPECT_EQ(etat_de(c, premiere), "pret");
       }},
      {"ids de l'expédition hors d'une liste",
       [&](Json& s) {
         engager_premiere(s);
         s["expedition"] = {{"active", true}, {"ids", "1"}};
       },
       "", "[kervo] sauvegarde : expédition sans liste d'unités lisible",
       [&](const Campagne& c, const Campagne&) { EXPECT_EQ(etat_de(c, premiere), "pret"); }},
      {"unité engagée sans expédition", engager_premiere, "",
       "unité 1 engagée sans expédition en cours, rendue prête",
       [&](const Campagne& c, const Campagne& neuve) {
         EXPECT_EQ(etat_de(c, premiere), "pret");
         EXPECT_EQ(c.unites.size(), neuve.unites.size());
       }},
      {"état d'unité inconnu", [](Json& s) { s["unites"][0]["etat"] = "en_permission"; }, "",
       "unité 1 à l'état inconnu « en_permission », rendue prête",
       [&](const Campagne& c, const Campagne&) { EXPECT_EQ(etat_de(c, premiere), "pret"); }},
      {"bâtiments vides", [](Json& s) { s["batiments"] = Json::object(); }, "",
       "bâtiment(s) absent(s) ou illisible(s), repris au niveau d'une base neuve",
       [](const Campagne& c, const Campagne&) {
         for (const auto& b : Campagne::ORDRE_BATIMENTS) EXPECT_EQ(c.niveau(b), niveau_neuf(b)) << b;
       }},
      {"niveau de bâtiment en texte",
       [](Json& s) {
         s["batiments"]["caserne"] = "deux";
         s["batiments"]["entrepot"] = 3;
       },
       "", "[kervo] sauvegarde : 1 bâtiment(s) absent(s) ou illisible(s), repris au niveau d'une base neuve",
       [](const Campagne& c, const Campagne&) {
         EXPECT_EQ(c.niveau("caserne"), niveau_neuf("caserne"));
         EXPECT_EQ(c.niveau("entrepot"), 3);  // le reste tel quel
       }},
      {"ressources vides", [](Json& s) { s["ressources"] = Json::object(); }, "",
       "stock(s) absent(s) ou illisible(s), repris au départ d'une base neuve",
       [](const Campagne& c, const Campagne& neuve) {
         for (const auto& r : Campagne::RESSOURCES) EXPECT_DOUBLE_EQ(c.ressources.at(r), neuve.ressources.at(r)) << r;
       }},
      {"stock en texte",
       [](Json& s) {
         s["ressources"]["kervo"] = "beaucoup";
         s["ressources"]["munitions"] = 123.0;
       },
       "", "[kervo] sauvegarde : 1 stock(s) absent(s) ou illisible(s), repris au départ d'une base neuve",
       [](const Campagne& c, const Campagne& neuve) {
         EXPECT_DOUBLE_EQ(c.ressources.at("kervo"), neuve.ressources.at("kervo"));
         EXPECT_DOUBLE_EQ(c.ressources.at("munitions"), 123.0);
       }},
      {"rangée de grille en texte",
       [](Json& s) { s["grille"][Campagne::CATEGORIES[0].id] = "pleine"; }, "",
       "[kervo] sauvegarde : grille : 1 rangée(s) ou case(s) illisible(s), vidée(s)",
       [](const Campagne& c, const Campagne& neuve) {
         // Les autres rangées telles quelles ; la rangée illisible à sa taille, ses unités toujours là.
         for (const auto& cat : Campagne::CATEGORIES) {
           ASSERT_EQ(c.grille.at(cat.id).size(), neuve.grille.at(cat.id).size()) << cat.id;
           if (cat.id != Campagne::CATEGORIES[0].id) {
             EXPECT_EQ(c.grille.at(cat.id), neuve.grille.at(cat.id));
           }
         }
         EXPECT_EQ(c.unites.size(), neuve.unites.size());
       }},
      {"expérience en texte",
       [](Json& s) {
         s["unites"][0]["xp"] = "vétéran";
         s["unites"][1]["xp"] = 42.5;
       },
       "", "[kervo] sauvegarde : expérience de l'unité 1 illisible (\"vétéran\"), ramenée à 0",
       [](const Campagne& c, const Campagne&) {
         EXPECT_DOUBLE_EQ(c.unites.at(0).xp, 0.0);
         EXPECT_DOUBLE_EQ(c.unites.at(1).xp, 42.5);
       }},
      {"octet hors UTF-8", {}, hors_utf8, "[kervo] sauvegarde : 1 octet(s) hors UTF-8 remplacé(s) par « � »",
       [](const Campagne& c, const Campagne& neuve) {
         // Ce texte seul est réparé : le reste de la base est lu.
         EXPECT_THAT(c.journal, testing::Contains("ligne \xEF\xBF\xBD abîmée"));
         EXPECT_THAT(c.journal, testing::Contains("ligne saine"));
         EXPECT_EQ(c.unites.size(), neuve.unites.size());
         EXPECT_FALSE(c.faction_a_choisir);
       }},
      {"ancienne version", {}, moteur::json_ecrire_trie(ancien_instantane(1)),
       "[kervo] sauvegarde : ancienne version 1 convertie à la version 3",
       [](const Campagne& c, const Campagne&) {
         EXPECT_EQ(c.niveau("caserne"), 1);
         EXPECT_EQ(c.unites.size(), 2u);
       }},
      {"population démesurée", [](Json& s) { s["hommes"] = 4e15; }, "", "population hors des bornes",
       [](const Campagne& c, const Campagne&) { EXPECT_LE(c.hommes, Campagne::HOMMES_LUS_MAX); }},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    const auto neuve = base_neuve();
    std::string texte = k.texte;
    if (k.abimer) {
      Json s = neuve->donnees();
      k.abimer(s);
      texte = moteur::json_ecrire_trie(s);
    }
    ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(), texte));
    moteur::CaptureJournal capture;
    Campagne c;
    c.demarrer_hors_ligne();
    EXPECT_TRUE(capture.contient(k.avertissement)) << capture.texte();
    EXPECT_TRUE(capture.contient("sauvegarde lue en partie : l'original est gardé sous")) << capture.texte();
    EXPECT_FALSE(c.faction_a_choisir) << "lue, pas remplacée par une base neuve";
    k.verifier(c, *neuve);
    // L'original, octet pour octet, à côté ; la réécriture ne le touche pas.
    auto gardes = fichiers_commencant("base_arriere.json.original-");
    ASSERT_EQ(gardes.size(), 1u);
    EXPECT_EQ(moteur::Fichiers::lire(chemin(gardes[0])).value_or(""), texte);
    ASSERT_TRUE(c.sauvegarder());
    EXPECT_EQ(moteur::Fichiers::lire(chemin(gardes[0])).value_or(""), texte);
    // La base réparée se relit sans rien à redire.
    moteur::CaptureJournal relecture;
    Campagne d;
    ASSERT_TRUE(d.charger());
    EXPECT_FALSE(relecture.contient("sauvegarde lue en partie")) << relecture.texte();
    EXPECT_EQ(fichiers_commencant("base_arriere.json.original-").size(), 1u);
  }
}

}  // namespace
}  // namespace essais_base
