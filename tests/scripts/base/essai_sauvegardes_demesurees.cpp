// Base arrière : des sauvegardes fabriquées à toutes les tailles et de toutes les formes (chaque
// collection à sa borne, à dix fois sa borne, à un million d'entrées ; un objet de 100 000 clés ; des
// ids en double ; des genres faux ; un tube nommé, un lien symbolique, un fichier démesuré). Chacune se
// charge ou est mise de côté vite (la mesure fine est au banc bench/sauvegarde), le dit une fois,
// se réécrit en une taille bornée et garde l'original de côté.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>

#include "moteur/base/journal.h"
#include "tests/commun/sauvegarde_maximale.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;
using moteur::Json;

namespace essais_base {
namespace {

using SauvegardesDemesurees = BaseEssai;

// Un texte de liste JSON de n entrées, l'entrée k donnée par `entree`.
std::string liste(std::size_t n, const std::function<std::string(std::size_t)>& entree) {
  std::string t = "[";
  for (std::size_t k = 0; k < n; ++k) {
    if (k) t += ',';
    t += entree(k);
  }
  return t + "]";
}

// L'instantané compact d'une base neuve où la valeur « @@ » est remplacée par un texte donné.
std::string avec(Json s, const std::function<void(Json&)>& placer, const std::string& texte) {
  placer(s);
  std::string t = moteur::json_compact(s);
  const auto p = t.find("\"@@\"");
  return t.replace(p, 4, texte);
}

std::size_t occurrences(const std::string& t, const std::string& motif) {
  std::size_t n = 0;
  for (auto p = t.find(motif); p != std::string::npos; p = t.find(motif, p + motif.size())) ++n;
  return n;
}

TEST_F(SauvegardesDemesurees, ChaqueCollectionBorneeUneFoisDiteEtLOriginalGarde) {
  // La plus grande base que la lecture garde entière, réécrite : aucune sauvegarde fabriquée ne se
  // réécrit plus grosse.
  std::size_t taille_max_ecrite = 0;
  {
    auto c = base_neuve();
    remplir_aux_bornes(*c);
    ASSERT_TRUE(c->sauvegarder());
    const std::string texte = texte_fichier();
    ASSERT_LT(texte.size(), Campagne::TAILLE_FICHIER_MAX);
    moteur::CaptureJournal capture;
    Campagne relue;
    ASSERT_TRUE(relue.charger());
    // Rien d'oublié ni de coupé (les fiches de type inconnu sont dites à chaque lecture, gardées telles
    // quelles), donc rien à garder à côté.
    EXPECT_FALSE(capture.contient("au-delà")) << capture.texte().substr(0, 2000);
    EXPECT_FALSE(capture.contient("oubliée")) << capture.texte().substr(0, 2000);
    EXPECT_TRUE(fichiers_commencant("base_arriere.json.original-").empty());
    EXPECT_EQ(relue.unites.size() + relue.unites_inconnues.size(), Campagne::UNITES_MAX);
    EXPECT_EQ(relue.moissonneuses.size(), Campagne::MOISS_MAX * Campagne::ORDRE_MOISSONNEUSES.size());
    EXPECT_EQ(relue.dernier_bilan.unites.size(), Campagne::EXPEDITION_MAX);
    taille_max_ecrite = texte.size();
  }
  // Tout chemin que le jeu donne à une moissonneuse (départ, points du graphe, arrivée) tient dans sa borne.
  EXPECT_LE(base_neuve()->graphe().nombre_points() + 2, Campagne::CHEMIN_MOISS_MAX);
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  const Json neuve = base_neuve()->donnees();
  const int places = base_neuve()->places_max("legeres");
  const std::size_t moiss_max = Campagne::MOISS_MAX * Campagne::ORDRE_MOISSONNEUSES.size();
  const std::vector<std::string> types_moiss = Campagne::ORDRE_MOISSONNEUSES;
  std::vector<std::string> technos;
  for (const auto& [id, r] : Campagne::RECHERCHES) technos.push_back(id);

  // Les collections : où les poser, leur borne, l'entrée k, l'avertissement au-delà, la taille lue.
  struct Collection {
    const char* nom;
    std::function<void(Json&)> placer;
    std::size_t borne;
    std::function<std::string(std::size_t)> entree;        // valide : compte dans la borne
    std::function<std::string(std::size_t)> entree_million;  // la plus courte, pour le million
    std::function<std::string(std::size_t n)> avertissement;  // pour n entrées, au-delà de la borne
    std::function<std::size_t(const Campagne&)> taille;
    std::string million = "";  // l'avertissement du million quand ses entrées ne comptent pas dans la borne
  };
  auto q = [](const std::string& t) { return "\"" + t + "\""; };
  const Collection collections[] = {
      {"moissonneuses", [](Json& s) { s["moissonneuses"] = "@@"; }, moiss_max,
       [&](std::size_t k) { return "{\"type\":" + q(types_moiss[k % 3]) + ",\"id\":" + std::to_string(k + 1) + "}"; },
       [&](std::size_t k) { return "{\"type\":" + q(types_moiss[k % 3]) + "}"; },
       [&](std::size_t n) {
         return "moissonneuses : " + std::to_string(n - moiss_max) + " au-delà de 6 par type oubliée(s)";
       },
       [](const Campagne& c) { return c.moissonneuses.size(); }},
      {"chantier", [](Json& s) { s["chantier"] = "@@"; }, Campagne::FILE_MAX,
       [](std::size_t) { return std::string("{\"batiment\":\"mine\",\"niveau\":2,\"t\":1.0,\"total\":2.0}"); },
       [](std::size_t) { return std::string("{\"batiment\":\"mine\"}"); },
       [](std::size_t n) { return "chantier : " + std::to_string(n - 3) + " entrée(s) au-delà de 3 oubliée(s)"; },
       [](const Campagne& c) { return c.chantier.size(); }},
      {"atelier", [](Json& s) { s["production"] = "@@"; }, Campagne::PROD_MAX,
       [](std::size_t) { return std::string("{\"genre\":\"vehicule\",\"type\":\"furet\",\"t\":1.0,\"total\":2.0}"); },
       [](std::size_t) { return std::string("{\"type\":\"furet\"}"); },
       [](std::size_t n) { return "atelier : " + std::to_string(n - 5) + " entrée(s) au-delà de 5 oubliée(s)"; },
       [](const Campagne& c) { return c.production.size(); }},
      {"cases de la grille", [](Json& s) { s["grille"]["legeres"] = "@@"; }, static_cast<std::size_t>(places),
       [](std::size_t) { return std::string("0"); }, [](std::size_t) { return std::string("0"); },
       [&](std::size_t n) {
         return "grille : " + std::to_string(n - places) + " case(s) au-delà des places des catégories oubliée(s)";
       },
       [](const Campagne& c) { return c.grille.at("legeres").size(); }},
      {"emplacements perdus", [](Json& s) { s["perdus"]["legeres"] = "@@"; }, static_cast<std::size_t>(places),
       [](std::size_t) { return std::string("300.5"); }, [](std::size_t) { return std::string("1"); },
       [&](std::size_t n) {
         return "emplacements perdus : " + std::to_string(n - places) +
                " entrée(s) au-delà des places des catégories oubliée(s)";
       },
       [](const Campagne& c) { return c.perdus.at("legeres").size(); }},
      {"technologies", [](Json& s) { s["technologies"] = "@@"; }, technos.size(),
       [&](std::size_t k) { return q(technos[k % technos.size()]); }, [](std::size_t) { return std::string("1"); },
       [&](std::size_t n) {
         return "sauvegarde : " + std::to_string(n - technos.size()) + " technologie(s) inconnue(s) ou en double";
       },
       [](const Campagne& c) { return c.technologies.size(); }, "sauvegarde : 1000000 technologie(s) inconnue(s)"},
      {"unités", [](Json& s) { s["unites"] = "@@"; }, Campagne::UNITES_MAX,
       [](std::size_t k) {
         return "{\"id\":" + std::to_string(k + 1) + ",\"type\":\"furet\",\"xp\":0.0,\"etat\":\"pret\"}";
       },
       [](std::size_t) { return std::string("{}"); },
       [](std::size_t n) {
         return "unités : " + std::to_string(n - Campagne::UNITES_MAX) + " entrée(s) au-delà de 5000 oubliée(s)";
       },
       [](const Campagne& c) { return c.unites.size() + c.unites_inconnues.size(); }},
      {"journal", [](Json& s) { s["journal"] = "@@"; }, Campagne::JOURNAL_MAX,
       [](std::size_t k) { return "\"ligne " + std::to_string(k) + "\""; }, [](std::size_t) { return std::string("\"\""); },
       [](std::size_t n) { return "journal : " + std::to_string(n - 8) + " ligne(s) plus ancienne(s)"; },
       [](const Campagne& c) { return c.journal.size(); }},
      {"lignes du bilan",
       [](Json& s) { s["dernier_bilan"] = {{"resultat", "victoire"}, {"unites", "@@"}}; }, Campagne::EXPEDITION_MAX,
       [](std::size_t k) { return "{\"id\":" + std::to_string(k + 1) + ",\"type\":\"furet\"}"; },
       [](std::size_t) { return std::string("{}"); },
       [](std::size_t n) {
         return "bilan : " + std::to_string(n - Campagne::EXPEDITION_MAX) + " entrée(s) au-delà des bornes";
       },
       [](const Campagne& c) { return c.dernier_bilan.unites.size(); }},
  };

  struct Cas {
    std::string nom;
    std::function<void(const std::string&)> poser;  // pose le fichier de la sauvegarde
    std::string avertissement;                      // vide : se charge sans rien dire
    std::string mis_de_cote;                        // préfixe du fichier gardé à côté (refusée), sinon vide
    std::function<void(Campagne&)> verifier;
  };
  std::vector<Cas> cas;
  auto ecrire = [](std::string texte) {
    return [texte = std::move(texte)](const std::string& p) { ASSERT_TRUE(moteur::Fichiers::ecrire(p, texte)); };
  };
  for (const Collection& col : collections) {
    for (const std::size_t n : {col.borne, 10 * col.borne, std::size_t{1'000'000}}) {
      const bool million = n == 1'000'000;
      const std::string texte = avec(neuve, col.placer, liste(n, million ? col.entree_million : col.entree));
      Cas k;
      k.nom = std::string(col.nom) + " : " + std::to_string(n);
      k.poser = ecrire(texte);
      const std::size_t borne = col.borne;
      k.verifier = [&col, borne, n](Campagne& c) {
        if (n == borne) {
          EXPECT_EQ(col.taille(c), borne);
        }
        EXPECT_LE(col.taille(c), borne);
      };
      if (texte.size() > Campagne::TAILLE_FICHIER_MAX) {
        k.avertissement = "sauvegarde trop grosse (" + std::to_string(texte.size()) + " octets";
        k.mis_de_cote = "base_arriere.json.trop-grosse-";
        k.verifier = {};
      } else if (n > borne) {
        k.avertissement = million && !col.million.empty() ? col.million : col.avertissement(n);
      }
      cas.push_back(std::move(k));
    }
  }

  // Un objet de 100 000 clés : des catégories inconnues dans la grille (leurs cases oubliées au-delà de
  // cinq catégories), des bâtiments inconnus (oubliés sans un mot, comme toute clé inconnue).
  std::string cles = "{";
  for (int k = 0; k < 100'000; ++k) cles += (k ? ",\"cat" : "\"cat") + std::to_string(k) + "\":[0]";
  cles += "}";
  cas.push_back({"grille de 100 000 catégories", ecrire(avec(neuve, [](Json& s) { s["grille"] = "@@"; }, cles)),
                 "grille : 99995 case(s) au-delà des places des catégories oubliée(s)", "",
                 [](Campagne& c) { EXPECT_LE(c.grille.size(), 2 * Campagne::CATEGORIES.size()); }});
  std::string batiments = moteur::json_compact(neuve["batiments"]);
  batiments.pop_back();
  for (int k = 0; k < 100'000; ++k) batiments += ",\"tour_" + std::to_string(k) + "\":1";
  batiments += "}";
  cas.push_back({"bâtiments à 100 000 clés", ecrire(avec(neuve, [](Json& s) { s["batiments"] = "@@"; }, batiments)), "",
                 "", [](Campagne& c) { EXPECT_EQ(c.batiments.size(), 19u); }});

  // Des ids en double, des genres faux.
  Json doublons = neuve;
  for (auto& u : doublons["unites"]) u["id"] = 4;
  cas.push_back({"unités au même id", ecrire(moteur::json_compact(doublons)), "unité(s) à un id déjà pris, renumérotée(s)",
                 "", [](Campagne& c) {
                   std::set<int> ids;
                   for (const auto& u : c.unites) ids.insert(u.id);
                   EXPECT_EQ(ids.size(), c.unites.size());
                 }});
  Json version = neuve;
  version["version"] = "3";
  cas.push_back({"version en texte", ecrire(moteur::json_compact(version)), "version illisible (\"3\")",
                 "base_arriere.json.version-illisible-", {}});
  Json moiss = neuve;
  moiss["moissonneuses"] = {{"type", "rocaille"}};
  cas.push_back({"moissonneuses en objet", ecrire(moteur::json_compact(moiss)), "moissonneuses illisibles",
                 "base_arriere.json.illisible-", {}});

  // Des fichiers qui n'en sont pas, ou démesurés.
  cas.push_back({"tube nommé", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                 "sauvegarde illisible, nouvelle base", "base_arriere.json.illisible-", {}});
  cas.push_back({"fichier au-delà de la borne",
                 [](const std::string& p) {
                   ASSERT_TRUE(moteur::Fichiers::ecrire(p, "{"));
                   std::filesystem::resize_file(p, std::uintmax_t{2} << 30);  // creux : 2 Gio sans disque
                 },
                 "sauvegarde trop grosse (2147483648 octets", "base_arriere.json.trop-grosse-", {}});
  const std::string texte_neuve = moteur::json_ecrire_trie(neuve);
  cas.push_back({"lien symbolique",
                 [&](const std::string& p) {
                   std::filesystem::create_directories(dossier + "/ailleurs");
                   ASSERT_TRUE(moteur::Fichiers::ecrire(dossier + "/ailleurs/vraie.json", texte_neuve));
                   std::filesystem::create_symlink("ailleurs/vraie.json", p);
                 },
                 "", "",
                 [&](Campagne&) {
                   // Écrite à travers le lien : le lien reste, sa cible est la sauvegarde.
                   EXPECT_TRUE(std::filesystem::is_symlink(chemin()));
                   EXPECT_EQ(moteur::Fichiers::lire(dossier + "/ailleurs/vraie.json").value_or(""), texte_fichier());
                 }});

  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    k.poser(chemin());
    const bool ordinaire = std::filesystem::is_regular_file(chemin()) && !std::filesystem::is_symlink(chemin()) &&
                           std::filesystem::file_size(chemin()) <= Campagne::TAILLE_FICHIER_MAX;
    const std::string original = ordinaire ? texte_fichier() : std::string();
    moteur::CaptureJournal capture;
    Campagne c;
    const auto debut = std::chrono::steady_clock::now();
    c.demarrer_hors_ligne();
    // Garde-fou large (assainisseurs compris) ; la seconde se mesure au banc.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(30));
    const std::string journal = capture.texte();
    // Une fois, et pas une ligne par entrée.
    EXPECT_LE(occurrences(journal, "[kervo] sauvegarde"), 6u) << journal.substr(0, 3000);
    if (k.avertissement.empty()) {
      EXPECT_EQ(journal.find("[kervo] sauvegarde"), std::string::npos) << journal.substr(0, 3000);
    } else {
      EXPECT_EQ(occurrences(journal, k.avertissement), 1u) << journal.substr(0, 3000);
    }
    const bool refusee = !k.mis_de_cote.empty();
    EXPECT_EQ(c.faction_a_choisir, refusee);
    if (refusee) {
      // Mise de côté intacte (du même genre, de la même taille), une base neuve à sa place.
      const auto gardes = fichiers_commencant(k.mis_de_cote);
      ASSERT_EQ(gardes.size(), 1u);
      if (!original.empty()) {
        EXPECT_EQ(moteur::Fichiers::lire(chemin(gardes[0])).value_or(""), original);
      }
    } else {
      // Lue en partie : l'original est gardé tel quel ; lue entière : rien à côté.
      const auto gardes = fichiers_commencant("base_arriere.json.original-");
      if (k.avertissement.empty()) {
        EXPECT_TRUE(gardes.empty());
      } else {
        ASSERT_EQ(gardes.size(), 1u);
        EXPECT_EQ(moteur::Fichiers::lire(chemin(gardes[0])).value_or(""), original);
      }
    }
    // Réécrite, elle n'est jamais plus grosse que la plus grande base valide, et se relit dans ses bornes.
    ASSERT_TRUE(c.sauvegarder());
    if (k.verifier) k.verifier(c);
    EXPECT_LE(texte_fichier().size(), taille_max_ecrite);
    moteur::CaptureJournal relecture;
    Campagne d;
    EXPECT_TRUE(d.charger());
    EXPECT_FALSE(relecture.contient("au-delà")) << relecture.texte().substr(0, 2000);
    EXPECT_FALSE(relecture.contient("trop grosse")) << relecture.texte().substr(0, 2000);
  }
}

}  // namespace
}  // namespace essais_base

namespace essais_base {
namespace {

// Un autre programme remplace (ou réécrit sur place) la sauvegarde pendant la partie : la sauvegarde
// suivante le remarque, garde la sienne à côté et écrit la nôtre, une fois ; sans changement, rien.
TEST_F(SauvegardesDemesurees, RemplaceeParUnAutreProgrammeGardeeACote) {
  auto c = base_neuve();
  ASSERT_TRUE(c->sauvegarder());
  const std::string notre = texte_fichier();
  struct Cas {
    const char* nom;
    std::function<void(const std::string&)> changer;
  };
  const Cas cas[] = {
      {"remplacée par renommage",
       [&](const std::string& p) {
         ASSERT_TRUE(moteur::Fichiers::ecrire(p + ".autre", "{\"autre\": 1}\n"));
         ASSERT_TRUE(moteur::Fichiers::renommer(p + ".autre", p));
       }},
      {"réécrite sur place", [&](const std::string& p) { ASSERT_TRUE(moteur::Fichiers::ecrire(p, "{\"autre\": 22}\n")); }},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    for (const auto& n : fichiers_commencant("base_arriere.json.remplacee-")) std::filesystem::remove(chemin(n));
    k.changer(chemin());
    const std::string sienne = texte_fichier();
    moteur::CaptureJournal capture;
    ASSERT_TRUE(c->sauvegarder());
    EXPECT_TRUE(capture.contient("[kervo] sauvegarde changée par un autre programme pendant la partie")) << capture.texte();
    const auto gardes = fichiers_commencant("base_arriere.json.remplacee-");
    ASSERT_EQ(gardes.size(), 1u);
    EXPECT_EQ(texte_fichier(gardes[0]), sienne);
    EXPECT_EQ(texte_fichier().substr(0, 20), notre.substr(0, 20));
    // La suivante, sans changement, n'en dit rien.
    moteur::CaptureJournal suite;
    ASSERT_TRUE(c->sauvegarder());
    EXPECT_FALSE(suite.contient("autre programme"));
    EXPECT_EQ(fichiers_commencant("base_arriere.json.remplacee-").size(), 1u);
  }
  // Effacée pendant la partie : rien à garder, la nôtre est écrite sans un mot.
  std::filesystem::remove(chemin());
  moteur::CaptureJournal capture;
  ASSERT_TRUE(c->sauvegarder());
  EXPECT_FALSE(capture.contient("autre programme"));
  EXPECT_TRUE(std::filesystem::exists(chemin()));
}

// À sa borne, la liste des unités ne grandit plus : l'atelier refuse, avec la raison ; et une base plus
// grosse que ce que la lecture accepte n'est jamais écrite (l'ancienne reste).
TEST_F(SauvegardesDemesurees, UnitesABorneEtEcritureBornee) {
  auto c = base_neuve();
  c->batiments["atelier"] = 1;
  for (const auto& r : Campagne::RESSOURCES) c->ressources[r] = c->stock_max(r);
  EXPECT_EQ(c->refus_produire("furet"), "");
  while (c->unites.size() + 1 < Campagne::UNITES_MAX) c->_nouvelle_unite("furet");
  ASSERT_TRUE(c->produire("furet"));
  EXPECT_EQ(c->refus_produire("furet"), "la base suit déjà 5000 unités, le plus qu'elle puisse");
  // Une unité perdue pour de bon (hors de la grille) laisse sa place : l'atelier reprend, et la fiche
  // neuve prend la place de la plus ancienne perdue ; une perdue encore dans la grille reste.
  int dans_la_grille = 0;
  for (const auto& [cat, cases] : c->grille)
    for (int id : cases)
      if (id > 0 && dans_la_grille == 0) dans_la_grille = id;
  ASSERT_GT(dans_la_grille, 0);
  c->unite(dans_la_grille)->etat = "perdue";
  EXPECT_NE(c->refus_produire("furet"), "");
  FicheUnite& oubliee = c->unites.back();
  oubliee.etat = "perdue";
  const int id_oubliee = oubliee.id;
  EXPECT_EQ(c->refus_produire("furet"), "");
  c->production.clear();
  c->_nouvelle_unite("furet");  // la dernière place
  ASSERT_EQ(c->unites.size(), Campagne::UNITES_MAX);
  EXPECT_NE(c->unite(id_oubliee), nullptr);
  const int neuve = c->_nouvelle_unite("furet").id;
  EXPECT_EQ(c->unites.size(), Campagne::UNITES_MAX);
  EXPECT_EQ(c->unite(id_oubliee), nullptr);
  EXPECT_NE(c->unite(dans_la_grille), nullptr);
  EXPECT_NE(c->unite(neuve), nullptr);

  ASSERT_TRUE(c->sauvegarder());
  const std::string avant = texte_fichier();
  c->journal.assign(Campagne::JOURNAL_MAX, std::string(Campagne::TAILLE_FICHIER_MAX / 4, 'x'));
  moteur::CaptureJournal capture;
  EXPECT_FALSE(c->sauvegarder());
  EXPECT_TRUE(capture.contient("[kervo] sauvegarde trop grosse (")) << capture.texte().substr(0, 300);
  EXPECT_EQ(texte_fichier(), avant);
}

}  // namespace
}  // namespace essais_base
