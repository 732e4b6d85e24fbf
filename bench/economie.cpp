// Bancs de l'économie de la base arrière : une heure de base pas à pas, une sauvegarde de 500 unités.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "moteur/donnees/fichiers.h"
#include "scripts/base/campagne.h"

namespace {

// Un dossier utilisateur jetable : les bancs n'écrivent jamais dans le vrai.
struct DossierJetable {
  std::string chemin;
  DossierJetable() {
    std::string modele = (std::filesystem::temp_directory_path() / "kervo-banc-XXXXXX").string();
    if (char* d = mkdtemp(modele.data())) chemin = d;
    moteur::Fichiers::regler_dossier_utilisateur(chemin);
  }
  ~DossierJetable() {
    moteur::Fichiers::regler_dossier_utilisateur("");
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

}  // namespace

BENCHMARK_MAIN();
