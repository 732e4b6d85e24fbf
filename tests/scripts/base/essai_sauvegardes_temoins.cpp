// Base arrière : chaque montage de sauvegarde (bases neuves, base qui a vécu, anciennes versions,
// sauvegardes abîmées, refusées ou aux bornes) se charge et se réécrit en un fichier identique, octet
// pour octet, à son témoin enregistré dans tests/scripts/base/temoins ; les lignes du journal et les
// fichiers laissés dans le dossier aussi. Une réorganisation de la lecture ou de l'écriture qui change
// un seul octet se voit ici.
//
// Pour récrire les témoins (après un changement voulu du format) : KERVO_TEMOINS_RECRIRE=1 ; l'essai
// échoue alors exprès, pour qu'aucune exécution ne passe en récrivant ses propres attendus.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "tests/commun/sauvegarde_maximale.h"
#include "tests/scripts/base/base_essai.h"

using namespace jeu;
using moteur::Json;

namespace essais_base {
namespace {

using SauvegardesTemoins = BaseEssai;

// Empreinte FNV-1a sur 64 bits : pour le montage aux bornes, trop gros pour un témoin en clair.
std::string empreinte(const std::string& t) {
  // Running 64-bit state. Each byte is first XORed in, then the whole is multiplied, so the order
  // of the bytes counts as well as their values. Changing either constant changes every recorded
  // fingerprint.
  std::uint64_t h = 1469598103934665603ull;
  // Reading the bytes as unsigned char keeps values from 0x80 up, such as those of accented UTF-8
  // letters, from being sign-extended into the high bits of h where plain char is signed.
  for (unsigned char c : t) {
    h ^= c;
    // The product is expected to exceed 64 bits: unsigned arithmetic wraps modulo 2^64, which is
    // well defined and gives the same result on every platform.
    h *= 1099511628211ull;
  }
  // Sixteen hexadecimal digits for 64 bits, plus the terminating zero; %016llx pads with leading
  // zeros so the width is constant.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return moteur::formater("%d octets, empreinte %s", static_cast<std::int64_t>(t.size()), std::string(hex));
}

// Une base qui a vécu : files, recherche, prospection, unités abandonnées, expédition en cours, bilan.
void faire_vivre(Campagne& c) {
  for (int i = 0; i < 40; ++i) c.avancer(1.0);
  c.construire("fonderie");
  c.produire("furet");
  c.produire_moiss("glaneuse");
  // The level is written straight into the map instead of going through construire, so the
  // building stands at level 1 when rechercher is called on the next line.
  c.batiments["recherche"] = 1;
  c.rechercher("blindage");
  c.prospecter();
  c.perdus["lourdes"] = {123.25};
  c.unites[0].etat = "abandonnee";
  // Filled by position, so reordering the fields of Abandon would shift these values without any
  // error where the types still convert. The deadline lies 500 after UNIX_ESSAI.
  c.unites[0].abandon = Abandon{12.5, -40.25, 0.3, UNIX_ESSAI + 500, "theatre_1"};
  c.dernier_bilan.resultat = "retrait";
  c.dernier_bilan.pertes = 1;
  c.dernier_bilan.recup = 12.0;
  c.dernier_bilan.en_attente = 2;
  c.dernier_bilan.vu = true;
  c.dernier_bilan.rapporte_detail = {{"minerai", 4.5}};
  c.dernier_bilan.unites.push_back({7, "Furet n°7", "furet", "rentrée", 10.5, 30.5, 1, 1});
  c.basculer_usine("chimie");
  // A reference, not a copy: every assignment below lands in the campaign itself.
  Expedition& e = c.expedition;
  e.active = true;
  // The ids listed here and the "engagee" states set just below go together. Loading turns an
  // engaged unit back to "pret" when no expedition is running, so changing one side alone would
  // make this a damaged save.
  e.ids = {c.unites[1].id, c.unites[2].id};
  c.unites[1].etat = "engagee";
  c.unites[2].etat = "engagee";
  e.renforts = {c.unites[2].id};
  e.en_route["furet"] = {c.unites[2].id};
  e.fournitures_depart = 120.0;
  e.fournitures_envoyees = 30.5;
  e.rapporte = 12.25;
  e.rapporte_detail = {{"petrole", 12.25}};
  // The per-unit maps of the expedition are keyed by the id in decimal text, whereas ids, renforts
  // and en_route hold the number itself.
  e.xp_depart[std::to_string(c.unites[1].id)] = 5.0;
  e.debut = UNIX_ESSAI - 300.0;
  e.hommes_depart = 12;
  e.rations_depart = 150.0;
  e.epaves_info[std::to_string(c.unites[2].id)] = {1.25, 2.5};
  e.civils_tues = 1;
  e.primes = 2;
  SortUnite s;
  s.sort = "rentree";
  s.xp = 4.125;
  s.vivant = true;
  s.x = 12.5;
  e.sur_carte[std::to_string(c.unites[1].id)] = s;
  e.grace_depuis = UNIX_ESSAI - 10.0;
  // Seven steps of 0.37, 2.59 in all, run with the expedition already active: what gets saved has
  // been through further updates and is not just the values assigned above.
  for (int i = 0; i < 7; ++i) c.avancer(0.37);
}

// One montage, with its input given in one of four ways. The test looks at base first, then
// abimer, then texte, and falls back on instantane when texte is empty, so a case should fill just
// one of them.
struct Cas {
  // Also the file name of the witness, under dossier_temoins(). It must be unique: with two cases
  // of the same name, the second would overwrite the first's witness when they are rewritten.
  std::string nom;
  std::function<void(Json&)> abimer;  // sur l'instantané d'une base neuve « arvel »
  Json instantane;                    // ou un instantané entier
  std::string texte;                  // ou un texte entier
  std::function<void(Campagne&)> base;  // ou une base construite par le jeu, sauvée puis relue
  bool grand = false;                   // témoin en empreinte seulement
};

// Builds the cases in the order they are run. Adding one here calls for a new pair of witness
// files, since the test stops on an absent witness.
std::vector<Cas> montages() {
  // The explicit Json& return type matters: with plain deduction the lambda would return a copy,
  // and assignments such as moiss(s)["i"] = -1 would leave the snapshot unchanged.
  auto moiss = [](Json& s) -> Json& { return s["moissonneuses"][0]; };
  auto unite = [](Json& s) -> Json& { return s["unites"][0]; };
  std::vector<Cas> v;
  auto abime = [&](std::string nom, std::function<void(Json&)> f) { v.push_back({std::move(nom), std::move(f), {}, "", {}}); };
  for (const char* f : {"arvel", "zarakh", "vargen", "shenlan"})
    v.push_back({std::string("neuve_") + f, {}, {}, "", [f](Campagne& c) { c.nouvelle_base(f); }});
  v.push_back({"vecue", {}, {}, "", [](Campagne& c) {
                 c.nouvelle_base("vargen");
                 faire_vivre(c);
               }});
  // The trailing true sets grand: the rewritten save is compared by size and fingerprint, in a
  // .empreinte file, and not as full text.
  v.push_back({"bornes", {}, {}, "", [](Campagne& c) {
                 c.nouvelle_base("arvel");
                 remplir_aux_bornes(c);
               }, true});
  v.push_back({"version_1", {}, ancien_instantane(1), "", {}});
  v.push_back({"version_0", {}, ancien_instantane(nullptr), "", {}});
  {
    Json s = ancien_instantane(2);
    // Whole objects are replaced here, not merged: only the three stocks and three buildings
    // listed remain in this version 2 snapshot, the others being absent.
    s["ressources"] = {{"kervo", 1800.0}, {"minerai", 12.0}, {"rations", 50.0}};
    s["batiments"] = {{"fonderie", 2}, {"intendance", 0}, {"entrepot", 1}};
    v.push_back({"version_2", {}, s, "", {}});
  }
  // Moissonneuses.
  abime("moiss_champ_inconnu", [&](Json& s) {
    moiss(s)["choix"] = "champ_de_lune";
    moiss(s)["etat"] = "decharge";
    moiss(s)["charge"] = 5.0;
    s["moissonneuses"][1]["champ"] = "nappe_1";
  });
  abime("moiss_etapes", [&](Json& s) {
    moiss(s)["i"] = -1;
    // 1LL << 40 is 1099511627776, past what a 32-bit int holds, while INT_MIN below is the lowest
    // value that still fits: one index is out of the type's range, the other at its very edge.
    s["moissonneuses"][1]["i"] = 1LL << 40;
    s["moissonneuses"][1]["etat"] = "recolte";
    s["moissonneuses"][2]["i"] = INT_MIN;
  });
  abime("moiss_charges", [&](Json& s) {
    moiss(s)["charge"] = 1e9;
    s["moissonneuses"][1]["charge"] = -50.0;
    s["moissonneuses"][2]["t"] = -3.0;
    s["moissonneuses"][3]["voyages"] = -2;
  });
  abime("moiss_ids", [&](Json& s) {
    // Both the id and the next-id counter sit at INT_MAX, where adding one would overflow an int.
    // The same case also carries a duplicated id and an entry with no id at all.
    moiss(s)["id"] = INT_MAX;
    s["prochain_moiss"] = INT_MAX;
    s["moissonneuses"][2]["id"] = s["moissonneuses"][1]["id"];
    s["moissonneuses"][3].erase("id");
  });
  abime("moiss_chemins", [&](Json& s) {
    Json long_chemin = Json::array();
    // Five points more than the limit, computed from the constant so the path stays too long if
    // the limit is changed.
    for (std::size_t k = 0; k < Campagne::CHEMIN_MOISS_MAX + 5; ++k) long_chemin.push_back({1.0 * k, 2.0});
    moiss(s)["chemin"] = long_chemin;
    s["moissonneuses"][1]["pos"] = "ici";
    // Readable points stand on both sides of a text and of a point with a single coordinate, so
    // the witness shows what becomes of the good ones around the bad.
    s["moissonneuses"][2]["chemin"] = Json::array({{1.0, 2.0}, "x", {3.0}, {5.0, 6.0}});
    s["moissonneuses"][3]["msg"] = std::string(300, 'm');
    s["moissonneuses"][4].erase("pos");
  });
  abime("moiss_en_trop", [&](Json& s) {
    s["moissonneuses"].push_back(7);
    s["moissonneuses"].push_back({{"type", "moissonneuse_de_lune"}});
    // Eight well-formed entries with ids 40 to 47, placed after a bare number and an unknown type,
    // so that the excess comes on top of unreadable entries.
    for (int k = 0; k < 8; ++k) s["moissonneuses"].push_back({{"type", "glaneuse"}, {"id", 40 + k}});
  });
  abime("champs_et_recolte", [&](Json& s) {
    s["champs"]["filon_1"] = 1e12;
    s["champs"]["nappe_1"] = -4.0;
    s["champs"].erase("champ_1");
    s["champs"]["champ_lune"] = 3.0;
    s["recolte_livree"] = {{"minerai", 12.5}, {"licorne", 3.0}, {"petrole", "beaucoup"}};
  });
  // Unités.
  abime("unites_ids", [&](Json& s) {
    s["unites"].push_back({{"id", INT_MAX}, {"type", "furet"}, {"xp", 0.0}, {"etat", "pret"}});
    s["unites"].push_back({{"id", 0}, {"type", "furet"}});
    s["unites"].push_back({{"id", 2}, {"type", "bastion"}, {"xp", 3.5}});
    s["unites"].push_back({{"id", 60}, {"type", "soucoupe"}, {"etat", "pret"}});
    s["unites"].push_back(12);
    s["prochain_id"] = INT_MAX;
  });
  abime("unites_prochain_bas", [&](Json& s) { s["prochain_id"] = 1; });
  abime("unites_valeurs", [&](Json& s) {
    unite(s)["xp"] = 1e300;
    s["unites"][1]["xp"] = -2.5e12;
    s["unites"][2]["etat"] = std::string(200, 'e');
    s["unites"][3].erase("etat");
    s["unites"][3].erase("xp");
  });
  abime("unites_abandons", [&](Json& s) {
    unite(s)["etat"] = "abandonnee";
    // The deadlines of this case fall on both sides of the reference time: UNIX_ESSAI + 100 here,
    // UNIX_ESSAI - 100 for the third unit. The second unit gives no deadline at all.
    unite(s)["abandon"] = {{"x", 1e6}, {"z", -3.0}, {"pv", 7.0}, {"jusqu", UNIX_ESSAI + 100}, {"carte", "theatre_1"}};
    s["unites"][1]["etat"] = "abandonnee";
    s["unites"][1]["abandon"] = {{"x", 10.0}, {"carte", std::string(300, 'c')}};
    s["unites"][2]["etat"] = "abandonnee";
    s["unites"][2]["abandon"] = {{"x", 4.0}, {"z", 5.0}, {"pv", 0.001}, {"jusqu", UNIX_ESSAI - 100}};
    s["unites"][3]["abandon"] = "par là";
  });
  abime("population", [&](Json& s) { s["hommes"] = 4e15; });
  abime("population_negative", [&](Json& s) { s["hommes"] = -7; });
  // Bâtiments et files.
  abime("files", [&](Json& s) {
    s["batiments"]["caserne"] = -4;
    s["batiments"]["mine"] = 99;
    s["batiments"]["palais"] = 2;
    s["chantier"] = Json::array({{{"batiment", "mine"}, {"niveau", 99}, {"t", 3.0}, {"total", 5.0}},
                                 {{"batiment", "palais"}, {"t", 1.0}},
                                 {{"batiment", "fonderie"}, {"t", 1.0}, {"total", 9.0}},
                                 "x",
                                 {{"batiment", "caserne"}, {"niveau", 1}},
                                 {{"batiment", "atelier"}, {"niveau", 2}}});
    // Eight entries in all: a negative id, a 200-character genre, an unknown type, an id beyond 32
    // bits, and four plain ones without id. Their order is part of the case, as it decides which
    // entries come first in the queue.
    s["production"] = Json::array({{{"genre", "vehicule"}, {"type", "furet"}, {"id", -5}, {"t", 1.0}, {"total", 4.0}},
                                   {{"genre", std::string(200, 'g')}, {"type", "glaneuse"}, {"id", 3}},
                                   {{"type", "soucoupe"}},
                                   {{"type", "furet"}},
                                   {{"type", "furet"}, {"id", 1LL << 40}},
                                   {{"type", "furet"}},
                                   {{"type", "furet"}},
                                   {{"type", "furet"}}});
  });
  abime("recherches", [&](Json& s) {
    s["recherche"] = {{"id", "blindage"}, {"t", 4.5}, {"total", 30.0}};
    s["technologies"] = {"blindage", "blindage", "telepathie", 3, "optique"};
  });
  abime("recherche_inconnue", [&](Json& s) {
    s["recherche"] = {{"id", "telepathie"}, {"t", 4.5}};
    s["prospection"] = {{"t", 3.0}};
  });
  abime("grille_perdus", [&](Json& s) {
    s["grille"]["legeres"] = Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    s["grille"]["lourdes"] = "rien";
    s["grille"]["volantes"] = {1, 2};
    // Adds twelve unknown categories, cat_0 to cat_11, besides "volantes", so the grid is tested
    // on the number of its keys as well as on the content of its rows.
    for (int k = 0; k < 12; ++k) s["grille"]["cat_" + std::to_string(k)] = {0};
    s["perdus"]["legeres"] = Json::array({1.0, "x", 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0});
    s["perdus"]["inconnue"] = {5.0};
  });
  // Expédition et bilan.
  abime("expedition", [&](Json& s) {
    const int id = unite(s)["id"].get<int>();
    unite(s)["etat"] = "engagee";
    s["unites"][1]["etat"] = "engagee";
    // dump() on an integer gives its decimal digits, so b has the same form as a. Both then serve
    // as keys in xp_depart, sur_carte and epaves_info.
    const std::string a = std::to_string(id), b = s["unites"][1]["id"].dump();
    // Both units are engaged and listed in ids, so the expedition holds together as a whole and
    // the damage lies in individual fields: a text among the ids, huge experience, overlong
    // strings, a number in place of an object.
    s["expedition"] = {{"active", true},
                       {"ids", {id, s["unites"][1]["id"], "x"}},
                       {"renforts", {s["unites"][1]["id"]}},
                       {"en_route", {{"furet", {1, 2, 3}}, {"bastion", "rien"}}},
                       {"xp_depart", {{a, 1e300}, {b, 3.0}, {"z", "x"}}},
                       {"sur_carte", {{a, {{"sort", "rentree"}, {"xp", 1e300}}},
                                      {b, {{"sort", std::string(200, 's')}, {"vivant", false}, {"x", 1.0}, {"jusqu", 3.0}}},
                                      {"9", 4}}},
                       {"epaves_info", {{a, {{"xp_avant", -3.0}, {"xp_apres", 2e6}}}}},
                       {"carte", std::string(300, 'k')},
                       {"fournitures_depart", 50.0},
                       {"rations_envoyees", 3.0},
                       {"rapporte_detail", {{"minerai", 3.0}, {"or", 8.0}}},
                       {"grace_depuis", UNIX_ESSAI - 5.0},
                       {"hommes_depart", 1e12},
                       {"civils_tues", 2}};
  });
  abime("expedition_inactive", [&](Json& s) { s["expedition"] = {{"active", false}, {"ids", {1}}}; });
  abime("bilan_demesure", [&](Json& s) {
    s["dernier_bilan"] = {{"resultat", "retrait"},
                          {"raison", std::string(2000, 'r')},
                          {"rapporte", 1e300},
                          {"rations", -1e300},
                          {"fournitures", 3e9},
                          {"duree", 1e200},
                          {"pertes", -3},
                          {"en_attente", -2},
                          {"recup", 5e10},
                          {"vu", true},
                          {"emplacement_perdu", "lourdes"},
                          {"rapporte_detail", {{"minerai", 1e300}, {"or", 3.0}}},
                          {"unites", Json::array({{{"nom", "Furet n°1"}, {"xp_avant", -1e300}, {"xp_apres", 1e300}},
                                                  3,
                                                  {{"id", 4}, {"type", "furet"}, {"niveau_avant", 2}}})}};
  });
  abime("bilan_sans_resultat", [&](Json& s) { s["dernier_bilan"] = {{"raison", "rien"}, {"pertes", 3}}; });
  // Le reste de l'instantané.
  abime("journal_long", [&](Json& s) {
    // Fifty ordinary lines come first, then a number and a 2000-character line, so the odd entries
    // are the most recent ones.
    for (int i = 0; i < 50; ++i) s["journal"].push_back("ligne " + std::to_string(i));
    s["journal"].push_back(3);
    s["journal"].push_back(std::string(2000, 'l'));
  });
  abime("valeurs_bornees", [&](Json& s) {
    s["lingots_test"] = -5;
    s["vitesse"] = 7.0;
    s["niveau_base_dep"] = 9;
    s["reputation"] = -3.0;
    s["arretees"] = {"chimie", "chimie", "fusion", 4};
    s["decouverts"] = {"mine", "mine", "lune"};
    s["confisque"] = {{"kervo", 3.0}, {"or", 4.0}};
    s["temps_base"] = 99.5;
  });
  abime("valeurs_hautes", [&](Json& s) {
    s["lingots_test"] = 1e12;
    s["vitesse"] = 0.0;
    s["ressources"]["kervo"] = 1e12;
    s["ressources"]["minerai"] = -4.0;
    s["ressources"]["or"] = 7.0;
    s["faction"] = "martiens";
  });
  // 7200 seconds before UNIX_ESSAI, that is two hours of absence to account for on loading.
  abime("absence_deux_heures", [&](Json& s) { s["horodatage"] = UNIX_ESSAI - 7200.0; });
  // A finite double, yet far above the 64-bit integer maximum of about 9.2e18; the next case is
  // its mirror on the negative side.
  abime("horodatage_futur", [&](Json& s) { s["horodatage"] = 1e300; });
  abime("horodatage_passe", [&](Json& s) { s["horodatage"] = -1e300; });
  // Refusées : gardées à part, une base neuve à leur place.
  abime("refus_version_texte", [&](Json& s) { s["version"] = "3"; });
  abime("refus_version_future", [&](Json& s) { s["version"] = 99; });
  abime("refus_moissonneuses", [&](Json& s) { s["moissonneuses"] = "aucune"; });
  abime("refus_sans_ressources", [&](Json& s) { s.erase("ressources"); });
  v.push_back({"refus_tronquee", {}, {}, "{\"ressources\": {\"kervo\": 1", {}});
  return v;
}

std::string dossier_temoins() { return KERVO_TEMOINS; }

// For each montage: produce the input, put it alone in an empty folder, load and save it, then
// load and save the result once more. The rewritten save is compared with one witness. The other,
// .journal, holds a report made of the log lines, the folder's files with their fingerprints, and
// the outcome of the second pass.
TEST_F(SauvegardesTemoins, ChaqueMontageRelueEtReecriteALOctetPres) {
  // Le dossier de l'essai (sous un HOME jetable) et la date d'un fichier mis de côté (selon le fuseau de
  // la machine) changent d'une exécution à l'autre : ils ne sont pas comparés.
  auto sans_dossier_ni_date = [&](std::string t) {
    // The search restarts from the beginning after each replacement and ends when no occurrence is
    // left. This needs dossier to be non-empty, since an empty string is found in any text.
    for (std::size_t p; (p = t.find(dossier)) != std::string::npos;) t.replace(p, dossier.size(), "DOSSIER");
    // « -AAAAMMJJ-HHMMSS » devient « -DATE » (sans <regex>, que GCC ne compile pas sans avertissement
    // sous les assainisseurs).
    auto chiffres = [&t](std::size_t p, std::size_t n) {
      // The length is checked before any character is read, so a text ending in the middle of a
      // date simply gives false.
      if (p + n > t.size()) return false;
      for (std::size_t i = p; i < p + n; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
      return true;
    };
    std::string r;
    for (std::size_t p = 0; p < t.size();) {
      // The pattern is 1 + 8 + 1 + 6 = 16 characters, hence the jump below. For example
      // "remplacee-20200106-120000-2" becomes "remplacee-DATE-2": the suffix that tells apart two
      // files of the same second is kept.
      if (t[p] == '-' && chiffres(p + 1, 8) && p + 9 < t.size() && t[p + 9] == '-' && chiffres(p + 10, 6)) {
        r += "-DATE";
        p += 16;
      } else {
        r += t[p++];
      }
    }
    return r;
  };
  // Only the presence of the variable counts, not its value: KERVO_TEMOINS_RECRIRE=0 rewrites the
  // witnesses too.
  const bool recrire = std::getenv("KERVO_TEMOINS_RECRIRE") != nullptr;
  for (const Cas& k : montages()) {
    SCOPED_TRACE(k.nom);
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    std::string compte_rendu;
    // L'entrée : écrite par le jeu (base construite) ou posée telle quelle.
    std::string entree = k.texte;
    if (k.base) {
      Campagne c;
      c.pret = true;
      k.base(c);
      ASSERT_TRUE(c.sauvegarder());
      entree = texte_fichier();
      // The input written by the game goes into the report as a fingerprint, so a change in what
      // is first written shows up even if reading and rewriting would even it out.
      compte_rendu += "== écrite : " + empreinte(entree) + "\n";
    } else if (k.abimer) {
      Campagne c;
      c.pret = true;
      c.nouvelle_base("arvel");
      Json s = c.donnees();
      k.abimer(s);
      entree = moteur::json_ecrire_trie(s);
    } else if (entree.empty()) {
      entree = moteur::json_ecrire_trie(k.instantane);
    }
    // Emptied a second time because building the input may have saved into this folder. The
    // listing made further down must show only the input and what loading and rewriting leave.
    std::filesystem::remove_all(dossier);
    std::filesystem::create_directories(dossier);
    ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(), entree));
    std::string sortie;
    {
      // Declared before the campaign so that its start is captured. The block ends both before the
      // second reading, while sortie, declared outside, lives on for the comparisons.
      moteur::CaptureJournal capture;
      Campagne c;
      c.demarrer_hors_ligne();
      ASSERT_TRUE(c.sauvegarder());
      sortie = texte_fichier();
      compte_rendu += "== journal\n" + sans_dossier_ni_date(capture.texte());
    }
    compte_rendu += "== dossier\n";
    std::vector<std::string> noms = moteur::Fichiers::lister(dossier);
    // Sorted because a directory listing comes in no guaranteed order; otherwise the report could
    // differ between machines for the same files.
    std::sort(noms.begin(), noms.end());
    for (const auto& n : noms)
      compte_rendu += sans_dossier_ni_date(n) + " : " + empreinte(moteur::Fichiers::lire(chemin(n)).value_or("")) + "\n";
    // Relue une seconde fois, la réécriture ne bouge plus.
    {
      Campagne d;
      d.pret = true;
      // Must succeed even for the refused montages: the file on disk by now is the one the first
      // campaign wrote, not the damaged input.
      ASSERT_TRUE(d.charger());
      d.sauvegarder();
      const std::string seconde = texte_fichier();
      // The comparison is recorded, not asserted: the report says "identique" or gives the second
      // file's fingerprint, and it is the .journal witness that decides whether this is expected.
      compte_rendu += "== seconde relecture " + (seconde == sortie ? std::string("identique") : empreinte(seconde)) + "\n";
    }
    const std::string base = dossier_temoins() + "/" + k.nom;
    const std::string attendu_sortie = k.grand ? empreinte(sortie) + "\n" : sortie;
    if (recrire) {
      ASSERT_TRUE(moteur::Fichiers::ecrire(base + (k.grand ? ".empreinte" : ".json"), attendu_sortie));
      ASSERT_TRUE(moteur::Fichiers::ecrire(base + ".journal", compte_rendu));
      // Skips the comparison, which would only check the files against what has just been written
      // to them.
      continue;
    }
    const auto lu_sortie = moteur::Fichiers::lire(base + (k.grand ? ".empreinte" : ".json"));
    const auto lu_journal = moteur::Fichiers::lire(base + ".journal");
    // ASSERT leaves the whole test, so the montages after an absent witness are not run, whereas a
    // mere difference below is reported and the loop goes on.
    ASSERT_TRUE(lu_sortie && lu_journal) << "témoin absent : " << base;
    EXPECT_EQ(attendu_sortie, *lu_sortie);
    EXPECT_EQ(compte_rendu, *lu_journal);
  }
  // Placed after the loop so that all montages have been rewritten before the failure is reported.
  if (recrire) ADD_FAILURE() << "témoins récrits dans " << dossier_temoins() << " : relancer sans KERVO_TEMOINS_RECRIRE";
}

}  // namespace
}  // namespace essais_base
