// Cible de fuzz structurée du chargeur de sauvegarde : quelques octets d'entrée décident quelles
// collections d'une base neuve grossissent, de combien (jusqu'à plus d'un million d'entrées) et de
// quelle forme d'entrée (valide, courte, d'un autre genre, au texte démesuré). Le fichier ainsi fait
// passe par le vrai chemin (taille vue avant la lecture, analyse, bornes) : il se charge dans ses
// bornes ou est mis de côté, puis la base se sauve et se relit sans tomber. La cible JSON, elle, ne
// dépasse pas 64 Ko d'entrée et n'atteint aucune de ces tailles.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "scripts/base/campagne.h"
#include "scripts/base/simulation.h"

namespace {

using jeu::Campagne;

std::string dossier;

bool preparer() {
  dossier = (std::filesystem::temp_directory_path() / ("kervo-fuzz-grandes-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dossier);
  setenv("HOME", dossier.c_str(), 1);
  moteur::Fichiers::regler_dossier_utilisateur(dossier);
  moteur::Horloges::activer_virtuel(1.0 / 60.0, 1'700'000'000.0);
  moteur::capter_journal([](const std::string&, bool) {});
  return true;
}

// L'instantané compact d'une base neuve (faite une fois).
const moteur::Json& neuve() {
  static const moteur::Json s = [] {
    Campagne c;
    c.fichier = jeu::Simulation::FICHIER;
    c.nouvelle_base("arvel");
    return c.donnees();
  }();
  return s;
}

// Une collection : où la poser, et ses quatre formes d'entrée k.
struct Collection {
  std::function<moteur::Json&(moteur::Json&)> place;
  std::function<std::string(std::size_t, int)> entree;
  bool objet = false;  // les entrées sont des paires « clé: valeur »
};

std::string texte_long(std::size_t n) { return "\"" + std::string(n, 'x') + "\""; }

const std::vector<Collection>& collections() {
  static const std::vector<Collection> c = {
      {[](moteur::Json& s) -> moteur::Json& { return s["moissonneuses"]; },
       [](std::size_t k, int f) {
         static const char* types[] = {"rocaille", "naphtine", "glaneuse"};
         if (f == 0) return "{\"type\":\"" + std::string(types[k % 3]) + "\",\"id\":" + std::to_string(k) + "}";
         if (f == 1) return std::string("{}");
         if (f == 2) return std::string("7");
         return "{\"type\":\"rocaille\",\"msg\":" + texte_long(5000) + "}";
       }},
      {[](moteur::Json& s) -> moteur::Json& { return s["chantier"]; },
       [](std::size_t, int f) {
         return f == 0 ? std::string("{\"batiment\":\"mine\",\"niveau\":2}") : f == 1 ? std::string("{}") : std::string("0");
       }},
      {[](moteur::Json& s) -> moteur::Json& { return s["production"]; },
       [](std::size_t, int f) {
         return f == 0 ? std::string("{\"type\":\"furet\",\"genre\":\"vehicule\"}")
                       : f == 3 ? "{\"type\":\"furet\",\"genre\":" + texte_long(3000) + "}" : std::string("[]");
       }},
      {[](moteur::Json& s) -> moteur::Json& { return s["grille"]["legeres"]; },
       [](std::size_t k, int f) { return f == 0 ? std::to_string(k) : f == 1 ? std::string("0") : std::string("\"a\""); }},
      {[](moteur::Json& s) -> moteur::Json& { return s["perdus"]["lourdes"]; },
       [](std::size_t, int f) { return f == 0 ? std::string("30.5") : std::string("null"); }},
      {[](moteur::Json& s) -> moteur::Json& { return s["technologies"]; },
       [](std::size_t k, int f) {
         static std::vector<std::string> ids = [] {
           std::vector<std::string> v;
           for (const auto& [id, r] : Campagne::RECHERCHES) v.push_back(id);
           return v;
         }();
         return f == 0 ? "\"" + ids[k % ids.size()] + "\"" : f == 1 ? std::string("1") : texte_long(100);
       }},
      {[](moteur::Json& s) -> moteur::Json& { return s["unites"]; },
       [](std::size_t k, int f) {
         if (f == 0) return "{\"id\":" + std::to_string(k + 1) + ",\"type\":\"furet\",\"etat\":\"pret\"}";
         if (f == 1) return std::string("{}");
         if (f == 2)
           return "{\"id\":" + std::to_string(k % 7) + ",\"type\":\"bastion\",\"etat\":\"abandonnee\",\"abandon\":{\"x\":1}}";
         return "{\"id\":" + std::to_string(k + 1) + ",\"type\":\"soucoupe\",\"n\":" + texte_long(700) + "}";
       }},
      {[](moteur::Json& s) -> moteur::Json& { return s["journal"]; },
       [](std::size_t k, int f) { return f == 3 ? texte_long(5000) : f == 2 ? std::string("3") : "\"l" + std::to_string(k) + "\""; }},
      {[](moteur::Json& s) -> moteur::Json& {
         s["dernier_bilan"]["resultat"] = "victoire";
         return s["dernier_bilan"]["unites"];
       },
       [](std::size_t k, int f) { return f == 0 ? "{\"id\":" + std::to_string(k) + "}" : f == 3 ? "{\"nom\":" + texte_long(900) + "}" : std::string("{}"); }},
      {[](moteur::Json& s) -> moteur::Json& { return s["expedition"]["ids"]; },
       [](std::size_t k, int) { return std::to_string(k); }},
      {[](moteur::Json& s) -> moteur::Json& { return s["grille"]; },
       [](std::size_t k, int f) { return "\"c" + std::to_string(k) + "\":" + (f == 0 ? "[1,2]" : "0"); }, true},
      {[](moteur::Json& s) -> moteur::Json& { return s["recolte_livree"]; },
       [](std::size_t k, int) { return "\"r" + std::to_string(k) + "\":1"; }, true},
  };
  return c;
}

[[noreturn]] void faute(const char* quoi) {
  std::fprintf(stderr, "[kervo] fuzz : %s\n", quoi);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  static const bool pret = preparer();
  (void)pret;
  FuzzedDataProvider f(donnees, taille);
  moteur::Json s = neuve();
  if (f.ConsumeBool()) s["expedition"] = {{"active", true}, {"ids", moteur::Json::array()}};
  std::vector<std::string> textes;
  std::size_t en_tout = 0;  // assez pour être refusé sans être lu, pas plus
  for (const Collection& c : collections()) {
    if (!f.ConsumeBool()) continue;
    // Souvent autour des bornes, parfois jusqu'à plus d'un million.
    const std::size_t n = f.ConsumeBool() ? f.ConsumeIntegralInRange<std::size_t>(0, 300)
                                          : f.ConsumeIntegralInRange<std::size_t>(0, 1'200'000);
    const int forme = f.ConsumeIntegralInRange<int>(0, 3);
    std::string t(1, c.objet ? '{' : '[');
    for (std::size_t k = 0; k < n; ++k) {
      if (k) t += ',';
      t += c.entree(k, forme);
      if (en_tout + t.size() > 2 * Campagne::TAILLE_FICHIER_MAX) break;
    }
    en_tout += t.size();
    t += c.objet ? '}' : ']';
    c.place(s) = "@@" + std::to_string(textes.size());
    textes.push_back(std::move(t));
  }
  std::string texte = moteur::json_compact(s);
  for (std::size_t k = 0; k < textes.size(); ++k) {
    const std::string marque = "\"@@" + std::to_string(k) + "\"";
    const auto p = texte.find(marque);
    if (p != std::string::npos) texte.replace(p, marque.size(), textes[k]);
  }

  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dossier, ec)) std::filesystem::remove_all(e.path(), ec);
  Campagne c;
  c.fichier = jeu::Simulation::FICHIER;
  if (!moteur::Fichiers::ecrire(c.chemin_fichier(), texte)) faute("sauvegarde fabriquée impossible à écrire");
  if (!c.charger()) return 0;  // mise de côté
  // Lue : chaque collection dans ses bornes.
  if (c.moissonneuses.size() > Campagne::MOISS_MAX * Campagne::ORDRE_MOISSONNEUSES.size()) faute("moissonneuses");
  if (c.chantier.size() > static_cast<std::size_t>(Campagne::FILE_MAX)) faute("chantier");
  if (c.production.size() > static_cast<std::size_t>(Campagne::PROD_MAX)) faute("atelier");
  if (c.technologies.size() > Campagne::RECHERCHES.size()) faute("technologies");
  if (c.unites.size() + c.unites_inconnues.size() > Campagne::UNITES_MAX) faute("unités");
  if (c.journal.size() > Campagne::JOURNAL_MAX) faute("journal");
  if (c.dernier_bilan.unites.size() > Campagne::EXPEDITION_MAX) faute("bilan");
  for (const auto& [cat, cases] : c.grille)
    if (cases.size() > 64) faute("grille");
  for (const auto& [cat, l] : c.perdus)
    if (l.size() > 64) faute("emplacements perdus");
  if (c.recolte_livree.size() > Campagne::RESSOURCES.size()) faute("récolte livrée");
  // Réécrite dans la taille que la lecture accepte, et relue.
  if (!c.sauvegarder()) faute("base lue impossible à réécrire");
  Campagne d;
  d.fichier = jeu::Simulation::FICHIER;
  if (!d.charger()) faute("base réécrite illisible");
  return 0;
}
