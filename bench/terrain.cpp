// Bancs du champ de bataille : construction des deux cartes, chemins longs, ligne de vue et cache de vue.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/maths/aleatoire.h"
#include "scripts/champ/terrain.h"

using jeu::Terrain;

namespace {
void silence() {
  moteur::capter_journal([](const std::string&, bool) {});
}

// Built on the first call and kept for the whole run, so the path and sight benches share one map.
// Callers fetch it before their timed loop, which keeps the build out of their figures.
Terrain& petite() {
  static std::unique_ptr<Terrain> t = [] {
    silence();
    auto p = std::make_unique<Terrain>();
    p->construire();
    return p;
  }();
  return *t;
}

// The map is created inside the loop, so each iteration times the constructor, the build and the
// destruction together.
void construire(benchmark::State& etat, bool grand) {
  silence();
  for (auto _ : etat) {
    Terrain t(jeu::EchelleCarte::de(grand));
    t.construire();
    benchmark::DoNotOptimize(t.hauteurs.data());
  }
}
void BM_construire_petite(benchmark::State& e) { construire(e, false); }
void BM_construire_grande(benchmark::State& e) { construire(e, true); }
BENCHMARK(BM_construire_petite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_construire_grande)->Unit(benchmark::kMillisecond);

// Routes longues à travers la petite carte (rivière, crêtes, village), pour les chenilles et le genre commun.
void BM_chemin_long(benchmark::State& etat) {
  Terrain& t = petite();
  const int genre = static_cast<int>(etat.range(0));
  const glm::vec3 trajets[][2] = {
      {{-690, 0, -40}, {690, 0, -95}},   {{-600, 0, 600}, {600, 0, -600}}, {{-700, 0, -700}, {650, 0, 650}},
      {{470, 0, 470}, {-470, 0, -405}}, {{-300, 0, 700}, {300, 0, -700}},
  };
  double noeuds = 0, routes = 0;
  for (auto _ : etat) {
    // One iteration runs all five routes, so the reported time is for the five together;
    // noeuds/route and routes/s bring it back to one.
    for (const auto& tr : trajets) {
      auto r = t.chemin(tr[0], tr[1], genre);
      benchmark::DoNotOptimize(r.data());
      // Read right after its own search and added up here, from the same genre that was passed to
      // chemin.
      noeuds += static_cast<double>(t.navs[genre].noeuds_developpes());
      routes += 1;
    }
  }
  etat.counters["noeuds/s"] = benchmark::Counter(noeuds, benchmark::Counter::kIsRate);
  etat.counters["noeuds/route"] = benchmark::Counter(noeuds / routes);
  etat.counters["routes/s"] = benchmark::Counter(routes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_chemin_long)->Arg(Terrain::CHENILLES)->Arg(Terrain::COMMUN)->Arg(Terrain::PIED)->Unit(benchmark::kMillisecond);

// Paires au hasard sur la petite carte, yeux de char à 3 m du sol.
std::vector<std::pair<glm::vec3, glm::vec3>> paires(const Terrain& t, double portee) {
  // The fixed seed repeats the same draws for a given range, so runs stay comparable.
  moteur::Aleatoire a(5);
  std::vector<std::pair<glm::vec3, glm::vec3>> v;
  while (v.size() < 4096) {
    const float x = float(a.reel(-740, 740)), z = float(a.reel(-740, 740));
    const double ang = a.reel(0, 6.283), d = a.reel(10, portee);
    const float x2 = float(x + d * std::cos(ang)), z2 = float(z + d * std::sin(ang));
    // An end point off the map is dropped and the whole pair redrawn: x = 700 with d = 100 along
    // +x gives 800, over 745. The loop therefore draws until 4096 pairs are kept.
    if (std::abs(x2) > 745 || std::abs(z2) > 745) continue;
    v.push_back({{x, t.hauteur(x, z) + 3.0f, z}, {x2, t.hauteur(x2, z2) + 2.2f, z2}});
  }
  return v;
}

void BM_ligne_de_vue(benchmark::State& etat) {
  const Terrain& t = petite();
  const auto v = paires(t, double(etat.range(0)));
  std::size_t i = 0, vues = 0;
  for (auto _ : etat) {
    // The mask wraps the index without a division and relies on paires returning exactly 4096
    // entries, a power of two.
    const auto& p = v[i++ & 4095];
    vues += t.ligne_de_vue(p.first, p.second);
  }
  etat.counters["vues %"] = benchmark::Counter(100.0 * double(vues) / double(etat.iterations()));
}
BENCHMARK(BM_ligne_de_vue)->Arg(600)->Arg(1500);

// voit : réponse du cache (même paire dans les 200 ms), puis calcul (entrée périmée à chaque appel).
void voit(benchmark::State& etat, bool cache) {
  const Terrain& t = petite();
  const auto v = paires(t, 600);
  moteur::Horloges::activer_virtuel(1.0 / 60.0);
  jeu::CacheLdv c;
  jeu::ProfilSol obs, cible;
  obs.id = 1;
  // obs keeps a raw pointer to c, which must outlive the loop; being local, the cache starts new
  // on each run.
  obs.ldv_cache = &c;
  std::size_t i = 0;
  for (auto _ : etat) {
    const auto& p = v[i & 4095];
    // Takes off the eye heights added by paires, 3 and 2.2, to get back to ground positions.
    obs.position = p.first - glm::vec3(0, 3, 0);
    cible.position = p.second - glm::vec3(0, 2.2f, 0);
    // Target ids cycle through 100 to 163, never meeting the observer's 1.
    cible.id = 100 + (i & 63);
    ++i;
    // A step of 0.25 s exceeds the 200 ms lifetime, and an id returns only after 64 calls, 16 s
    // later.
    if (!cache) obs.instant += 0.25;
    benchmark::DoNotOptimize(t.voit(obs, cible));
  }
  moteur::Horloges::desactiver_virtuel();
}
void BM_voit_cache(benchmark::State& e) { voit(e, true); }
void BM_voit_calcul(benchmark::State& e) { voit(e, false); }
BENCHMARK(BM_voit_cache);
BENCHMARK(BM_voit_calcul);
}  // namespace

BENCHMARK_MAIN();
