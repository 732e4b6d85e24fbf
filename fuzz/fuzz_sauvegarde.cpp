// Cible de fuzz du chargeur de sauvegarde : n'importe quel instantané lu doit se charger sainement ou
// être refusé, puis la base tourner, se sauver et se relire sans tomber.
#include <cstdint>
#include <cstdlib>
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

// Un dossier utilisateur jetable et une horloge figée ; la console se tait.
bool preparer() {
  const auto dossier = std::filesystem::temp_directory_path() / ("kervo-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dossier);
  setenv("HOME", dossier.c_str(), 1);
  moteur::Fichiers::regler_dossier_utilisateur(dossier.string());
  moteur::Horloges::activer_virtuel(1.0 / 60.0, 1'700'000'000.0);
  moteur::capter_journal([](const std::string&, bool) {});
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
  if (!c.charger_depuis_serveur(s, 0.0)) return 0;
  for (int i = 0; i < 30; ++i) c.avancer(1.0);
  (void)c.conseils();
  const moteur::Json ecrit = c.donnees();
  jeu::Campagne d;
  d.fichier = jeu::Simulation::FICHIER;
  if (!d.charger_depuis_serveur(moteur::json_lire(moteur::json_ecrire_trie(ecrit)), 0.0)) std::abort();
  return 0;
}
