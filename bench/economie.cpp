// Bancs de l'économie de la base arrière : une heure de base pas à pas, une sauvegarde de 500 unités,
// la simulation « --simulation » entière.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "moteur/donnees/fichiers.h"
#include "moteur/base/journal.h"
#include "scripts/base/campagne.h"
#include "scripts/base/simulation.h"

namespace {

// Un dossier utilisateur jetable, HOME compris : les bancs n'écrivent jamais dans le vrai.
struct DossierJetable {
  std::string chemin, home;
  DossierJetable() {
    std::string modele = (std::filesystem::temp_directory_path() / "kervo-banc-XXXXXX").string();
    if (char* d = mkdtemp(modele.data())) chemin = d;
    if (const char* h = std::getenv("HOME")) home = h;
    setenv("HOME", chemin.c_str(), 1);
    moteur::Fichiers::regler_dossier_utilisateur(chemin);
  }
  ~DossierJetable() {
    moteur::Fichiers::regler_dossier_utilisateur("");
    setenv("HOME", home.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(chemin, ec);
  }
};

// Objectif : une heure de base (3600 pas de 1 s) en 0,2 s au plus.
void BM_HeureDeBase(benchmark::State& etat) {
  DossierJetable d;
  for (auto _ : etat) {
    etat.PauseTiming();
    jeu::Campagne c;
    c.nouvelle_base("arvel");
    etat.ResumeTiming();
    for (int t = 0; t < 3600; ++t) c.avancer(1.0);
    benchmark::DoNotOptimize(c.ressources);
  }
}
BENCHMARK(BM_HeureDeBase)->Unit(benchmark::kMillisecond);

// Objectif : une sauvegarde d'une base de 500 unités en 20 ms au plus.
void BM_Sauvegarde500Unites(benchmark::State& etat) {
  DossierJetable d;
  jeu::Campagne c;
  c.nouvelle_base("arvel");
  while (c.unites.size() < 500) c._nouvelle_unite(jeu::Campagne::ORDRE_VEHICULES[c.unites.size() % 28]);
  for (auto _ : etat) benchmark::DoNotOptimize(c.sauvegarder());
}
BENCHMARK(BM_Sauvegarde500Unites)->Unit(benchmark::kMillisecond);

// Objectif : la simulation entière (base neuve, 3600 s de base, rapport écrit) en 1 s au plus sur un cœur.
void BM_Simulation(benchmark::State& etat) {
  DossierJetable d;
  moteur::capter_journal([](const std::string&, bool) {});  // ni journal de la base ni rapport à l'écran
  std::size_t lignes = 0;
  for (auto _ : etat) {
    jeu::Campagne c;
    lignes = jeu::Simulation::lancer_et_ecrire(c, false).lignes.size();
  }
  moteur::capter_journal(nullptr);
  etat.counters["lignes"] = static_cast<double>(lignes);
}
BENCHMARK(BM_Simulation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
