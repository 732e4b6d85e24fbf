// Cible de fuzz du chargeur de sauvegarde : n'importe quel instantané lu doit se charger sainement ou
// être refusé, puis la base tourner, se sauver et se relire sans tomber. Une base lue autrement que le
// fichier ne le dit (stock ou niveau illisible remplacé, état ou expérience d'une unité changé, rangée de
// grille illisible vidée) l'est toujours avec une remarque « sauvegarde » dite.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <string>
#include <string_view>

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "scripts/base/campagne.h"
#include "scripts/base/simulation.h"

namespace {

// Vrai dès qu'une ligne dite parle de la sauvegarde (toutes les remarques du chargement).
bool remarque_dite = false;

// Vrai quand la base lue diffère de l'instantané sur un champ que la lecture ne change qu'en le disant.
bool change_sans_le_dire(const moteur::Json& s, const jeu::Campagne& c) {
  using moteur::Json;
  static const Json rien;
  auto champ = [](const Json& j, const char* cle) -> const Json& {
    if (!j.is_object()) return rien;
    const auto it = j.find(cle);
    return it == j.end() ? rien : *it;
  };
  for (const char* groupe : {"ressources", "batiments"}) {
    const Json& g = champ(s, groupe);
    if (!g.is_object()) continue;
    for (auto it = g.begin(); it != g.end(); ++it)
      if (!it->is_number() && (c.ressources.count(it.key()) || c.batiments.count(it.key()))) return true;
  }
  for (const auto& cat : jeu::Campagne::CATEGORIES)
    if (const Json& r = champ(champ(s, "grille"), cat.id.c_str()); !r.is_null() && !r.is_array()) return true;
  // La clôture d'une expédition en cours change ses unités (c'est son bilan qui le dit) : à part.
  if (!champ(champ(s, "expedition"), "active").is_null()) return false;
  const Json& unites = champ(s, "unites");
  if (!unites.is_array()) return false;
  std::map<std::int64_t, int> vus;
  for (const Json& u : unites)
    if (const Json& id = champ(u, "id"); id.is_number_integer()) ++vus[id.get<std::int64_t>()];
  for (const Json& u : unites) {
    const Json& id = champ(u, "id");
    if (!id.is_number_integer()) continue;
    const std::int64_t n = id.get<std::int64_t>();
    if (vus[n] != 1 || n <= 0 || n >= jeu::Campagne::ID_MAX) continue;
    const jeu::FicheUnite* f = c.unite(static_cast<int>(n));
    if (!f || champ(u, "type") != f->type) continue;
    // Une unité laissée sur la carte peut s'y perdre au chargement (sa tenue passée) : une règle du jeu.
    const Json& etat = champ(u, "etat");
    if (etat == "abandonnee") continue;
    if (etat.is_string() && etat.get<std::string>() != f->etat) return true;
    const Json& xp = champ(u, "xp");
    if (!xp.is_null() && (!xp.is_number() || xp.get<double>() != f->xp)) return true;
  }
  return false;
}

// Un dossier utilisateur jetable et une horloge figée ; la console se tait.
bool preparer() {
  const auto dossier = std::filesystem::temp_directory_path() / ("kervo-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dossier);
  setenv("HOME", dossier.c_str(), 1);
  moteur::Fichiers::regler_dossier_utilisateur(dossier.string());
  moteur::Horloges::activer_virtuel(1.0 / 60.0, 1'700'000'000.0);
  moteur::capter_journal([](const std::string& ligne, bool) {
    if (ligne.find("sauvegarde") != std::string::npos) remarque_dite = true;
  });
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  static const bool pret = preparer();
  (void)pret;
  const moteur::Json s = moteur::json_lire(std::string_view(reinterpret_cast<const char*>(donnees), taille));
  if (s.is_discarded()) return 0;
  jeu::Campagne c;
  // Le fichier de travail de la simulation s'écrit sans fsync : des milliers d'essais à la seconde.
  c.fichier = jeu::Simulation::FICHIER;
  remarque_dite = false;
  if (!c.charger_depuis_serveur(s, 0.0)) return 0;
  if (s.is_object() && !remarque_dite && change_sans_le_dire(s, c)) std::abort();
  for (int i = 0; i < 30; ++i) c.avancer(1.0);
  (void)c.conseils();
  const moteur::Json ecrit = c.donnees();
  jeu::Campagne d;
  d.fichier = jeu::Simulation::FICHIER;
  if (!d.charger_depuis_serveur(moteur::json_lire(moteur::json_ecrire_trie(ecrit)), 0.0)) std::abort();
  return 0;
}
