// Base arrière : des sauvegardes abîmées ou modifiées à la main, comme un joueur pourrait en avoir.
// Chacune se charge avec un avertissement « [kervo] » et des valeurs saines, ou est refusée et gardée à part ;
// aucune ne doit faire tomber le jeu pendant la partie qui suit.
#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include <sys/stat.h>

#include "moteur/noyau/arbre.h"
#include "moteur/base/journal.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;
using moteur::Json;

namespace essais_base {
namespace {

using SauvegardesAbimees = BaseEssai;

std::string imbrique(int profondeur) { return std::string(profondeur, '[') + std::string(profondeur, ']'); }

TEST_F(SauvegardesAbimees, ChargeesSainesOuGardeesAPart) {
  struct Cas {
    const char* nom;
    std::function<void(Json&)> abimer;  // sur l'instantané d'une base neuve
    std::string texte;                  // ou un texte entier à la place du fichier
    const char* avertissement;          // nullptr : se charge sans rien dire
    bool refusee;
    std::function<void(Campagne&)> verifier;
  };
  auto moiss = [](Json& s) -> Json& { return s["moissonneuses"][0]; };
  const Cas cas[] = {
      {"moissonneuse vers un champ inconnu",
       [&](Json& s) {
         moiss(s)["choix"] = "champ_de_lune";
         moiss(s)["etat"] = "decharge";
         moiss(s)["charge"] = 5.0;
       },
       "", "[kervo] sauvegarde : moissonneuse rocaille envoyée au champ inconnu « champ_de_lune », champ oublié",
       false,
       [](Campagne& c) { EXPECT_EQ(c.moissonneuses[0].choix, ""); }},
      {"moissonneuse vers un champ d'une autre matière", [&](Json& s) { moiss(s)["champ"] = "nappe_1"; }, "",
       "champ inconnu « nappe_1 »", false, [](Campagne& c) { EXPECT_NE(c.moissonneuses[0].champ, "nappe_1"); }},
      {"index de chemin -1", [&](Json& s) { moiss(s)["i"] = -1; }, "",
       "[kervo] sauvegarde : moissonneuse rocaille à l'étape -1 hors de son chemin, ramenée", false,
       [](Campagne& c) { EXPECT_GE(c.moissonneuses[0].i, 0); }},
      {"index de chemin -2147483648", [&](Json& s) { moiss(s)["i"] = INT_MIN; }, "",
       "à l'étape -2147483648 hors de son chemin", false,
       [](Campagne& c) { EXPECT_GE(c.moissonneuses[0].i, 0); }},
      {"index de chemin au-delà du chemin, en récolte",
       [&](Json& s) {
         moiss(s)["i"] = 1LL << 40;
         moiss(s)["etat"] = "recolte";
       },
       "", "à l'étape 1099511627776 hors de son chemin", false,
       [](Campagne& c) { EXPECT_LE(c.moissonneuses[0].i, static_cast<int>(c.moissonneuses[0].chemin.size())); }},
      {"charge démesurée", [&](Json& s) { moiss(s)["charge"] = 1e9; }, "", nullptr, false,
       [](Campagne& c) {
         EXPECT_DOUBLE_EQ(c.moissonneuses[0].charge, Campagne::MOISSONNEUSES.at(c.moissonneuses[0].type).capacite);
       }},
      {"charge négative", [&](Json& s) { moiss(s)["charge"] = -50.0; }, "", nullptr, false,
       [](Campagne& c) { EXPECT_DOUBLE_EQ(c.moissonneuses[0].charge, 0.0); }},
      {"moissonneuse à l'id maximal",
       [&](Json& s) {
         moiss(s)["id"] = INT_MAX;
         s["prochain_moiss"] = INT_MAX;
       },
       "", "moissonneuse à l'id 2147483647 invalide, renumérotée", false,
       [](Campagne& c) {
         for (const auto& m : c.moissonneuses) EXPECT_LE(m.id, static_cast<int>(c.moissonneuses.size()) + 1);
         // Cinq de départ, la renumérotée en 6 : la neuve prend 7.
         EXPECT_EQ(c.nouvelle_moiss("rocaille").id, 7);
       }},
      {"deux moissonneuses au même id", [&](Json& s) { s["moissonneuses"][1]["id"] = moiss(s)["id"]; }, "",
       "renumérotée", false,
       [](Campagne& c) { EXPECT_NE(c.moissonneuses[0].id, c.moissonneuses[1].id); }},
      {"unité à l'id maximal",
       [&](Json& s) {
         s["unites"].push_back({{"id", INT_MAX}, {"type", "furet"}, {"xp", 0.0}, {"etat", "pret"}});
         s["prochain_id"] = INT_MAX;
       },
       "", "à l'id 2147483647 hors des bornes gardée hors du jeu", false,
       [](Campagne& c) {
         const int id = c._nouvelle_unite("furet").id;
         EXPECT_EQ(id, static_cast<int>(c.unites.size()));
         EXPECT_EQ(moteur::json_lire(moteur::json_ecrire_trie(c.donnees()))["unites"].back()["id"], INT_MAX);
       }},
      {"prochain id sous les ids en usage", [&](Json& s) { s["prochain_id"] = 1; }, "", nullptr, false,
       [](Campagne& c) {
         const int id = c._nouvelle_unite("furet").id;
         EXPECT_EQ(std::count_if(c.unites.begin(), c.unites.end(), [&](const FicheUnite& u) { return u.id == id; }),
                   1);
       }},
      {"journal trop long",
       [&](Json& s) {
         for (int i = 0; i < 50; ++i) s["journal"].push_back("ligne " + std::to_string(i));
       },
       "", "[kervo] sauvegarde : journal : 43 ligne(s) plus ancienne(s) que les 8 dernières oubliée(s)", false,
       [](Campagne& c) {
         ASSERT_EQ(c.journal.size(), Campagne::JOURNAL_MAX);
         EXPECT_EQ(c.journal.back(), "ligne 49");
       }},
      {"niveaux hors de la table",
       [&](Json& s) {
         s["batiments"]["caserne"] = -4;
         s["chantier"] = Json::array({{{"batiment", "mine"}, {"niveau", 99}, {"t", 3.0}, {"total", 5.0}}});
       },
       "", nullptr, false,
       [](Campagne& c) {
         EXPECT_EQ(c.niveau("caserne"), 0);
         EXPECT_EQ(c.chantier.at(0).niveau, Campagne::NIVEAU_MAX);
       }},
      {"horodatage loin dans le futur", [&](Json& s) { s["horodatage"] = 1e300; }, "",
       "horodatage incohérent", false,
       [](Campagne& c) { EXPECT_DOUBLE_EQ(c.temps_base, 0.0); }},
      {"horodatage loin dans le passé", [&](Json& s) { s["horodatage"] = -1e300; }, "",
       "[kervo] sauvegarde : horodatage incohérent (-1e+300), absence bornée", false,
       [](Campagne& c) {
         EXPECT_DOUBLE_EQ(c.temps_base, Campagne::HORS_LIGNE_MAX);
         EXPECT_THAT(c.journal.back(), testing::StartsWith("Retour après 5256000 min 00 s d'absence"));
       }},
      {"expérience démesurée", [&](Json& s) { s["unites"][0]["xp"] = 1e300; }, "",
       "hors des bornes (1e+300), ramenée à 1000000", false,
       [](Campagne& c) { EXPECT_DOUBLE_EQ(c.unites.at(0).xp, Campagne::XP_LUE_MAX); }},
      {"expérience négative", [&](Json& s) { s["unites"][0]["xp"] = -2.5e12; }, "",
       "[kervo] sauvegarde : expérience de l'unité 1 hors des bornes (-2500000000000.0), ramenée à 0", false,
       [](Campagne& c) { EXPECT_DOUBLE_EQ(c.unites.at(0).xp, 0.0); }},
      {"population démesurée", [&](Json& s) { s["hommes"] = 4e15; }, "",
       "[kervo] sauvegarde : population hors des bornes (4e+15), ramenée à 1000000", false,
       [](Campagne& c) { EXPECT_LE(c.hommes, Campagne::HOMMES_LUS_MAX); }},
      {"population négative", [&](Json& s) { s["hommes"] = -7; }, "", "population hors des bornes (-7), ramenée à 0",
       false, [](Campagne& c) { EXPECT_GE(c.hommes, 0.0); }},
      {"bilan aux chiffres démesurés",
       [&](Json& s) {
         s["dernier_bilan"] = {{"resultat", "retrait"},
                               {"raison", "essai"},
                               {"rapporte", 1e300},
                               {"rations", -1e300},
                               {"fournitures", 3e9},
                               {"duree", 1e200},
                               {"pertes", -3},
                               {"rapporte_detail", {{"minerai", 1e300}}},
                               {"unites", Json::array({{{"nom", "Furet n°1"}, {"xp_avant", -1e300}, {"xp_apres", 1e300}}})}};
       },
       "", "[kervo] sauvegarde : 8 chiffre(s) du bilan hors des bornes, ramené(s)", false,
       [](Campagne& c) {
         const Bilan& b = c.dernier_bilan;
         EXPECT_DOUBLE_EQ(b.rapporte, Campagne::CHIFFRE_BILAN_MAX);
         EXPECT_DOUBLE_EQ(b.rations, 0.0);
         EXPECT_DOUBLE_EQ(b.fournitures, Campagne::CHIFFRE_BILAN_MAX);
         EXPECT_DOUBLE_EQ(b.duree, Campagne::CHIFFRE_BILAN_MAX);
         EXPECT_EQ(b.pertes, 0);
         EXPECT_DOUBLE_EQ(b.rapporte_detail.at("minerai"), Campagne::CHIFFRE_BILAN_MAX);
         ASSERT_EQ(b.unites.size(), 1u);
         EXPECT_DOUBLE_EQ(b.unites[0].xp_avant, 0.0);
         EXPECT_DOUBLE_EQ(b.unites[0].xp_apres, Campagne::XP_LUE_MAX);
       }},
      {"expédition aux expériences démesurées",
       [&](Json& s) {
         const int id = s["unites"][0]["id"].get<int>();
         s["unites"][0]["etat"] = "engagee";
         s["expedition"] = {{"active", true},
                            {"ids", {id}},
                            {"xp_depart", {{std::to_string(id), 1e300}}},
                            {"sur_carte", {{std::to_string(id), {{"sort", "rentree"}, {"xp", 1e300}}}}}};
       },
       "", "[kervo] sauvegarde : 2 expérience(s) de l'expédition hors des bornes, ramenée(s) entre 0 et 1000000", false,
       [](Campagne& c) {
         // La clôture au chargement (retrait) ajoute au plus sa prime de retour aux bornes lues.
         for (const FicheUnite& u : c.unites) EXPECT_LE(u.xp, Campagne::XP_LUE_MAX + 100.0) << u.id;
         for (const LigneBilan& l : c.dernier_bilan.unites) EXPECT_LE(l.xp_apres, Campagne::XP_LUE_MAX + 100.0);
       }},
      {"JSON imbriqué 100 000 fois", {}, imbrique(100'000), "sauvegarde illisible, nouvelle base", true, {}},
      {"JSON imbriqué 10 000 fois dans le bilan", {},
       "{\"dernier_bilan\": " + imbrique(10'000) + ", \"ressources\": {}, \"batiments\": {}}",
       "sauvegarde illisible, nouvelle base", true, {}},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    std::string texte = k.texte;
    if (texte.empty()) {
      Json s = base_neuve()->donnees();
      k.abimer(s);
      texte = moteur::json_ecrire_trie(s);
    }
    ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(), texte));
    moteur::CaptureJournal capture;
    Campagne c;
    c.demarrer_hors_ligne();
    if (k.avertissement) {
      EXPECT_TRUE(capture.contient(k.avertissement)) << capture.texte();
    } else {
      EXPECT_FALSE(capture.contient("sauvegarde :")) << capture.texte();
    }
    EXPECT_EQ(c.faction_a_choisir, k.refusee);
    if (k.refusee) {
      const auto gardes = fichiers_commencant("base_arriere.json.illisible-");
      ASSERT_EQ(gardes.size(), 1u);
      EXPECT_EQ(moteur::Fichiers::lire(chemin(gardes[0])).value_or("").size(), texte.size());
      continue;
    }
    k.verifier(c);
    // La partie continue sans tomber, et la sauvegarde suivante reste petite et se relit.
    for (int i = 0; i < 300; ++i) c.avancer(1.0);
    for (const auto& m : c.moissonneuses) {
      EXPECT_TRUE(std::isfinite(m.pos.x) && std::isfinite(m.pos.y)) << m.id;
      EXPECT_GE(m.i, 0);
    }
    ASSERT_TRUE(c.sauvegarder());
    EXPECT_LT(texte_fichier().size(), 200'000u);
    Campagne d;
    EXPECT_TRUE(d.charger());
  }
}

// Des sauvegardes d'une forme que le jeu ne sait pas lire sans deviner, ou qui ne sont pas des fichiers
// ordinaires : mises de côté intactes avec un avertissement, une base neuve à leur place ; celles qui
// se lisent en partie le disent une fois.
TEST_F(SauvegardesAbimees, FormesEtFichiersMisDeCoteOuRepares) {
  struct Cas {
    const char* nom;
    std::function<void(Json&)> abimer;      // sur l'instantané d'une base neuve
    std::function<void(const std::string&)> poser;  // ou un fichier posé à la place de la sauvegarde
    const char* avertissement;
    const char* suffixe;                    // nullptr : la sauvegarde se charge
    std::function<void(Campagne&)> verifier;
  };
  const Cas cas[] = {
      {"version en texte", [](Json& s) { s["version"] = "3"; }, {},
       "[kervo] sauvegarde à la version illisible (\"3\"), nouvelle base", "base_arriere.json.version-illisible-", {}},
      {"version réelle", [](Json& s) { s["version"] = 3.0; }, {}, "version illisible (3.0)",
       "base_arriere.json.version-illisible-", {}},
      {"version négative", [](Json& s) { s["version"] = -1; }, {}, "version illisible (-1)",
       "base_arriere.json.version-illisible-", {}},
      {"version en objet", [](Json& s) { s["version"] = {{"majeure", 3}}; }, {}, "version illisible",
       "base_arriere.json.version-illisible-", {}},
      {"moissonneuses en texte", [](Json& s) { s["moissonneuses"] = "aucune"; }, {},
       "[kervo] sauvegarde aux moissonneuses illisibles, nouvelle base", "base_arriere.json.illisible-", {}},
      {"moissonneuses en partie illisibles",
       [](Json& s) {
         s["moissonneuses"].push_back(7);
         s["moissonneuses"].push_back({{"type", "moissonneuse_de_lune"}});
       },
       {}, "[kervo] sauvegarde : 2 moissonneuse(s) illisible(s) ou de type inconnu oubliée(s)", nullptr,
       [](Campagne& c) { EXPECT_EQ(c.moissonneuses.size(), 5u); }},
      {"unités au même id",
       [](Json& s) {
         for (auto& u : s["unites"]) u["id"] = 4;
       },
       {}, "unité(s) à un id déjà pris, renumérotée(s)", nullptr,
       [](Campagne& c) {
         std::set<int> ids;
         for (const auto& u : c.unites) ids.insert(u.id);
         EXPECT_EQ(ids.size(), c.unites.size());
         EXPECT_TRUE(ids.count(4));
         EXPECT_GT(c.prochain_id, *ids.rbegin());
         EXPECT_NE(c._nouvelle_unite("furet").id, 4);
       }},
      {"tube nommé", {}, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "[kervo] sauvegarde illisible, nouvelle base", "base_arriere.json.illisible-", {}},
      {"fichier au-delà de la borne", {},
       [](const std::string& p) {
         // Creux : la taille est là sans occuper le disque, et rien ne doit la lire.
         ASSERT_TRUE(moteur::Fichiers::ecrire(p, "{"));
         std::filesystem::resize_file(p, Campagne::TAILLE_FICHIER_MAX + 1);
       },
       "[kervo] sauvegarde trop grosse (8388609 octets, au plus 8388608), nouvelle base",
       "base_arriere.json.trop-grosse-", {}},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    std::string texte;
    if (k.poser) {
      k.poser(chemin());
    } else {
      Json s = base_neuve()->donnees();
      k.abimer(s);
      texte = moteur::json_ecrire_trie(s);
      ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(), texte));
    }
    moteur::CaptureJournal capture;
    Campagne c;
    c.demarrer_hors_ligne();
    EXPECT_TRUE(capture.contient(k.avertissement)) << capture.texte();
    const std::string t = capture.texte();
    EXPECT_EQ(t.find(k.avertissement), t.rfind(k.avertissement)) << "un seul avertissement";
    if (!k.suffixe) {
      EXPECT_FALSE(c.faction_a_choisir);
      k.verifier(c);
      continue;
    }
    EXPECT_TRUE(c.faction_a_choisir);
    const auto gardes = fichiers_commencant(k.suffixe);
    ASSERT_EQ(gardes.size(), 1u);
    // L'original est à côté, tel quel (du même genre, de la même taille).
    const std::string garde = chemin(gardes[0]);
    if (!texte.empty()) {
      EXPECT_EQ(moteur::Fichiers::lire(garde).value_or(""), texte);
    } else if (std::filesystem::is_fifo(garde)) {
      SUCCEED();
    } else {
      EXPECT_EQ(std::filesystem::file_size(garde), Campagne::TAILLE_FICHIER_MAX + 1);
    }
    // La base neuve a repris le nom habituel, en fichier ordinaire.
    EXPECT_TRUE(std::filesystem::is_regular_file(chemin()));
  }
}

// Les temporaires laissés par des sauvegardes interrompues (un arrêt brutal) partent au démarrage ;
// un temporaire récent, peut-être d'une autre instance en pleine écriture, reste.
TEST_F(SauvegardesAbimees, TemporairesAbandonnesSupprimesAuDemarrage) {
  const std::string vieux = chemin(".base_arriere.json.tmp-Ab12cD");
  const std::string vieux2 = chemin(".compte_7.json.tmp-zzzzzz");
  const std::string recent = chemin(".base_arriere.json.tmp-Q1w2E3");
  const std::string autre = chemin("notes.tmp-abcdef");
  for (const auto& f : {vieux, vieux2, recent, autre}) ASSERT_TRUE(moteur::Fichiers::ecrire(f, "{"));
  const auto avant = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& f : {vieux, vieux2, autre}) std::filesystem::last_write_time(f, avant);
  moteur::CaptureJournal capture;
  moteur::Arbre arbre;
  arbre.racine().creer<Campagne>();
  EXPECT_FALSE(moteur::Fichiers::existe(vieux));
  EXPECT_FALSE(moteur::Fichiers::existe(vieux2));
  EXPECT_TRUE(moteur::Fichiers::existe(recent));
  EXPECT_TRUE(moteur::Fichiers::existe(autre));  // pas de notre façon de nommer
  EXPECT_TRUE(capture.contient("2 fichier(s) temporaire(s) d'écritures interrompues supprimé(s)"));
}

// Un paiement de reconstitution en vol gèle les emplacements perdus : revenus pendant l'attente,
// ils rendraient le paiement inutile.
TEST_F(SauvegardesAbimees, EmplacementsGelesPendantUnPaiement) {
  auto c = base_neuve();
  c->perdus["legeres"] = {5.0};
  c->reconstitution_en_vol = true;
  c->avancer(10.0);
  EXPECT_EQ(c->perdus["legeres"], std::vector<double>{5.0});
  c->reconstitution_en_vol = false;
  c->avancer(10.0);
  EXPECT_TRUE(c->perdus["legeres"].empty());
}

}  // namespace
}  // namespace essais_base
