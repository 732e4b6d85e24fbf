// Base arrière : une sauvegarde abîmée champ par champ. Chaque réparation est dite (une ligne
// « [kervo] sauvegarde »), l'original est gardé à côté tel quel avant la première écriture (il y est
// encore après), et la base lue ne perd que ce qui était illisible.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "moteur/base/contient.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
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
      {"expédition en cours close au chargement, expérience illisible",
       [&](Json& s) {
         engager_premiere(s);
         s["expedition"] = {{"active", true}, {"ids", {premiere}}};
         s["unites"][1]["xp"] = Json::array();
       },
       "", "[kervo] sauvegarde : expérience de l'unité 2 illisible ([]), ramenée à 0",
       [&](const Campagne& c, const Campagne&) {
         // La clôture (retrait) a écrit pendant la lecture : l'original était déjà à côté (vérifié après).
         EXPECT_FALSE(c.expedition.active);
         EXPECT_EQ(c.dernier_bilan.resultat, "retrait");
         EXPECT_EQ(etat_de(c, premiere), "pret");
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

namespace essais_base {
namespace {

// Un dossier des sauvegardes qu'on ne peut pas atteindre (ici, un fichier à la place d'un dossier du
// chemin) n'est pas pris pour une première partie : c'est dit, avec la cause, et l'écriture qui suit
// dit la sienne.
TEST_F(SauvegardesReparees, DossierInaccessibleDitAvecSaCause) {
  ASSERT_TRUE(moteur::Fichiers::ecrire(dossier + "/pas_un_dossier", "x"));
  moteur::Fichiers::regler_dossier_utilisateur(dossier + "/pas_un_dossier/Kervo");
  moteur::CaptureJournal capture;
  Campagne c;
  c.demarrer_hors_ligne();
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde inaccessible (un élément du chemin n'est pas un dossier) : " +
                               dossier + "/pas_un_dossier/Kervo/base_arriere.json, une base neuve est ouverte"))
      << capture.texte();
  EXPECT_FALSE(c.sauvegarder());
  EXPECT_TRUE(capture.contient("(un élément du chemin n'est pas un dossier)")) << capture.texte();
  EXPECT_EQ(moteur::Fichiers::lire(dossier + "/pas_un_dossier").value_or(""), "x");
}

// Un texte de la sauvegarde cité à la console (un type d'unité inconnu) n'y passe pas ses caractères de
// commande : ni titre de terminal changé, ni fausse ligne « [kervo] ».
TEST_F(SauvegardesReparees, TexteDuFichierSansCaractereDeCommande) {
  Json s = base_neuve()->donnees();
  s["unites"].push_back({{"id", 90}, {"type", "\x1B]0;pirate\x07\n[kervo] tout va bien"}, {"etat", "pret"}});
  ecrire_instantane(s);
  moteur::CaptureJournal capture;
  Campagne c;
  c.demarrer_hors_ligne();
  const std::string t = capture.texte();
  EXPECT_TRUE(capture.contient("unité 90 de type inconnu « \\e]0;pirate\\x07\\n[kervo] tout va bien » gardée hors du jeu")) << t;
  EXPECT_EQ(t.find('\x1B'), std::string::npos);
  for (const std::string& l : moteur::decouper(t, "\n")) {
    if (!l.empty()) {
      EXPECT_EQ(l.rfind("[kervo] ", 0), 0u) << l;
    }
  }
  EXPECT_EQ(c.unites_inconnues.size(), 1u);  // gardée telle quelle pour la sauvegarde
}

// Deux instances sur une même sauvegarde : chaque remplacement garde la copie de l'autre, mais seules
// les plus récentes restent.
TEST_F(SauvegardesReparees, CopiesRemplaceesBornees) {
  auto c = base_neuve();
  ASSERT_TRUE(c->sauvegarder());
  // Sept copies plus anciennes déjà là (dont deux de la même seconde).
  std::vector<std::string> anciennes;
  for (int k = 0; k < 6; ++k) anciennes.push_back(moteur::formater("base_arriere.json.remplacee-2020010%d-120000", k + 1));
  anciennes.push_back("base_arriere.json.remplacee-20200106-120000-2");
  for (const auto& n : anciennes) ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(n), n));
  ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(), "{\"autre\": 1}\n"));
  moteur::CaptureJournal capture;
  ASSERT_TRUE(c->sauvegarder());
  ASSERT_TRUE(capture.contient("sauvegarde changée par un autre programme")) << capture.texte();
  auto gardes = fichiers_commencant("base_arriere.json.remplacee-");
  ASSERT_EQ(gardes.size(), Campagne::REMPLACEES_MAX);
  std::sort(gardes.begin(), gardes.end());
  // La sienne (d'aujourd'hui) est gardée, avec les quatre plus récentes des anciennes.
  EXPECT_THAT(gardes, testing::Contains(anciennes[6]));
  EXPECT_THAT(gardes, testing::Contains(anciennes[5]));
  EXPECT_THAT(gardes, testing::Not(testing::Contains(anciennes[0])));
  EXPECT_THAT(gardes, testing::Not(testing::Contains(anciennes[1])));
  EXPECT_THAT(gardes, testing::Not(testing::Contains(anciennes[2])));
  bool sienne = false;
  for (const auto& n : gardes) sienne = sienne || texte_fichier(n) == "{\"autre\": 1}\n";
  EXPECT_TRUE(sienne);
}

}  // namespace
}  // namespace essais_base
