// Banc de l'A* sur grille : notre AEtoileGrille face à astar_search de Boost Graph, sur la même grille de
// 250 × 250 cases (murs percés, taches, poids variés), avec les mêmes règles de voisinage, les mêmes coûts
// et la même estimation. Mesure : cases développées par seconde (compteur « noeuds/s »).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>

#include "moteur/chemins/aetoile_grille.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/maths/bruit.h"

namespace {

// Side of the square grid. Cells are stored row by row, so cell (3, 2) has index 2 * 250 + 3 =
// 503; the Boost graphs use the same number as vertex index.
constexpr int N = 250;
constexpr int NB_TRAJETS = 24;

struct Terrain {
  std::vector<std::uint8_t> bloque = std::vector<std::uint8_t>(N * N, 0);
  std::vector<float> poids = std::vector<float>(N * N, 1.0f);
  std::vector<std::pair<int, int>> trajets;  // indices de cases (départ, arrivée)

  // Anything outside the grid counts as blocked. The bound tests come first, so the array is never
  // read out of range when arcs_grille looks at the neighbours of an edge cell.
  bool b(int x, int y) const { return x < 0 || y < 0 || x >= N || y >= N || bloque[y * N + x]; }
};

// One generator supplies the walls, then the patches, then the journeys. Adding or moving a draw
// changes everything drawn after it, and so the terrain being measured.
Terrain fabriquer_terrain() {
  Terrain t;
  moteur::Aleatoire a(1234);
  const moteur::Bruit relief(7, 0.03, 4);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Poids de 1 à 4 selon un bruit : routes, champs, bois, marais.
      const double v = relief.valeur(x, y);
      // A noise value of 0.1 gives 0.7 * 3 = 2.1, floored to 2, hence weight 3. The clamp keeps
      // weights between 1 and 4; the minimum of 1 matters because EstimationOctile counts every
      // step at weight 1 and must not overestimate.
      t.poids[y * N + x] = static_cast<float>(1.0 + std::floor(std::clamp((v + 0.6) * 3.0, 0.0, 3.0)));
      if (x == 0 || y == 0 || x == N - 1 || y == N - 1) t.bloque[y * N + x] = 1;  // anneau extérieur
    }
  // Murs longs, percés de quelques brèches.
  for (int m = 0; m < 14; ++m) {
    const bool vertical = m % 2 == 0;
    const int fixe = static_cast<int>(a.entier(15, N - 16));
    const int debut = static_cast<int>(a.entier(0, 60)), fin = static_cast<int>(a.entier(N - 60, N - 1));
    for (int k = debut; k <= fin; ++k) {
      // The loop's own ++k follows the jump: a gap drawn at k = 100 leaves cells 100 to 103
      // untouched and the next draw happens at 104. Untouched cells can still be blocked by
      // another wall or a patch.
      if (a.reel() < 0.03) {  // brèche de trois cases
        k += 3;
        continue;
      }
      (vertical ? t.bloque[k * N + fixe] : t.bloque[fixe * N + k]) = 1;
    }
  }
  // Taches rondes (maisons, étangs).
  for (int m = 0; m < 70; ++m) {
    const int cx = static_cast<int>(a.entier(5, N - 6)), cy = static_cast<int>(a.entier(5, N - 6));
    const int r = static_cast<int>(a.entier(2, 8));
    // A disc can overrun the grid: centre 5 with radius 7 starts at -2. The bound tests therefore
    // have to precede the write.
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if (x > 0 && y > 0 && x < N - 1 && y < N - 1 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
          t.bloque[y * N + x] = 1;
  }
  // Longs trajets d'un bord à l'autre (coins opposés, côtés opposés), entre cases libres.
  auto case_libre = [&](int x0, int x1, int y0, int y1) {
    // Draws again until a free cell comes up, so the strip must contain at least one. It has to
    // run after all obstacles are placed, otherwise a chosen end could be covered later.
    for (;;) {
      const int x = static_cast<int>(a.entier(x0, x1)), y = static_cast<int>(a.entier(y0, y1));
      if (!t.bloque[y * N + x]) return y * N + x;
    }
  };
  for (int k = 0; k < NB_TRAJETS; ++k) {
    const int s = case_libre(1, 40, 1, N - 2);
    const int g = case_libre(N - 41, N - 2, 1, N - 2);
    // s lies in the left strip and g in the right one. Odd k goes left to right, even k right to
    // left, so both directions are measured.
    t.trajets.push_back(k % 2 ? std::make_pair(s, g) : std::make_pair(g, s));
  }
  return t;
}

const Terrain& terrain() {
  static const Terrain t = fabriquer_terrain();
  return t;
}

// --- Notre recherche ---------------------------------------------------------------------------------

moteur::AEtoileGrille& notre_grille() {
  // Filled once, on the first call, then shared by all the benchmarks. The reference is not const
  // because callers run searches on it and then read the node count from the same object.
  static moteur::AEtoileGrille g = [] {
    moteur::AEtoileGrille g;
    g.dimensionner(N, N);
    const Terrain& t = terrain();
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        g.regler_bloque({x, y}, t.bloque[y * N + x] != 0);
        // Cells of weight 1 are not set, so this relies on dimensionner leaving them at that
        // weight.
        if (t.poids[y * N + x] != 1.0f) g.regler_poids({x, y}, t.poids[y * N + x]);
      }
    return g;
  }();
  return g;
}

glm::ivec2 cellule(int i) { return {i % N, i / N}; }

// Recomputes the cost from the terrain weights, with the same rule as arcs_grille: each step pays
// for the cell it enters, and the start cell is free. A diagonal into weight 3 then a straight
// step into weight 2 costs 4.243 + 2 = 6.243. Consecutive cells must be neighbours, since a longer
// jump would be charged as one step. An empty path gives 0, which is why verifier_accord tests for
// it first.
double cout_chemin(const std::vector<glm::ivec2>& ch) {
  double c = 0.0;
  for (std::size_t i = 1; i < ch.size(); ++i) {
    const glm::ivec2 d = ch[i] - ch[i - 1];
    c += (d.x != 0 && d.y != 0 ? std::sqrt(2.0) : 1.0) * terrain().poids[ch[i].y * N + ch[i].x];
  }
  return c;
}

// --- Boost Graph --------------------------------------------------------------------------------------

using GrapheCSR = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property,
                                                     boost::property<boost::edge_weight_t, double>>;
using GrapheListe = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                          boost::property<boost::edge_weight_t, double>>;

// Arcs de la grille : huit voisins, diagonale seulement sans coin bloqué, coût octile × poids d'arrivée.
void arcs_grille(std::vector<std::pair<int, int>>& arcs, std::vector<double>& couts) {
  const Terrain& t = terrain();
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          // Only the arrival cell is tested. A blocked cell may have outgoing arcs but never an
          // incoming one, so a search from a free cell cannot reach it.
          if ((dx == 0 && dy == 0) || t.b(x + dx, y + dy)) continue;
          if (dx != 0 && dy != 0 && (t.b(x + dx, y) || t.b(x, y + dy))) continue;
          // The outer loops make the source index grow steadily, an order graphe_csr depends on.
          // Each arc is pushed together with its cost, so the two vectors stay aligned.
          arcs.emplace_back(y * N + x, (y + dy) * N + x + dx);
          couts.push_back((dx != 0 && dy != 0 ? std::sqrt(2.0) : 1.0) * t.poids[(y + dy) * N + x + dx]);
        }
    }
}

const GrapheCSR& graphe_csr() {
  static const GrapheCSR g = [] {
    std::vector<std::pair<int, int>> arcs;
    std::vector<double> couts;
    arcs_grille(arcs, couts);
    // The edges_are_sorted tag promises arcs grouped by increasing source; Boost builds its row
    // offsets on that basis. Blocked cells count among the N * N vertices, so that vertex number
    // and cell index coincide.
    return GrapheCSR(boost::edges_are_sorted, arcs.begin(), arcs.end(), couts.begin(), N * N);
  }();
  return g;
}

const GrapheListe& graphe_liste() {
  static const GrapheListe g = [] {
    std::vector<std::pair<int, int>> arcs;
    std::vector<double> couts;
    arcs_grille(arcs, couts);
    return GrapheListe(arcs.begin(), arcs.end(), couts.begin(), N * N);
  }();
  return g;
}

// Octile distance to the goal. For dx = 5 and dy = 2 it gives 7 - 0.586 * 2 = 5.828, that is three
// straight steps and two diagonals. With weights of at least 1 it never exceeds the real cost, so
// the path found is optimal.
template <typename G>
struct EstimationOctile : boost::astar_heuristic<G, double> {
  int but;
  explicit EstimationOctile(int b) : but(b) {}
  double operator()(typename boost::graph_traits<G>::vertex_descriptor v) const {
    // Vertex descriptors are unsigned; converting to int first lets the differences go negative
    // before abs.
    const int dx = std::abs(static_cast<int>(v) % N - but % N), dy = std::abs(static_cast<int>(v) / N - but / N);
    return (dx + dy) + (std::sqrt(2.0) - 2.0) * std::min(dx, dy);
  }
};

struct Trouve {};

// Compte les sommets développés et arrête la recherche au but (l'usage prévu par Boost : une exception).
template <typename G>
struct VisiteurComptable : boost::default_astar_visitor {
  int but;
  // Boost passes visitors by value, so the count lives outside and every copy increments the same
  // one.
  std::size_t* compte;
  VisiteurComptable(int b, std::size_t* c) : but(b), compte(c) {}
  void examine_vertex(typename boost::graph_traits<G>::vertex_descriptor v, const G&) const {
    // Counting comes before the goal test, so the goal itself is included.
    ++*compte;
    if (static_cast<int>(v) == but) throw Trouve{};
  }
};

// Holds the graph by reference, so the graph must outlive it. The working vectors are allocated
// once and reused; astar_search reinitialises them at each call, which keeps allocation of these
// maps out of the timings.
template <typename G>
struct RechercheBoost {
  const G& g;
  std::vector<typename boost::graph_traits<G>::vertex_descriptor> pred;
  std::vector<double> dist, rang;
  std::vector<boost::default_color_type> couleurs;
  explicit RechercheBoost(const G& graphe)
      : g(graphe), pred(num_vertices(graphe)), dist(num_vertices(graphe)), rang(num_vertices(graphe)),
        couleurs(num_vertices(graphe)) {}

  // Coût du chemin trouvé (infini sans chemin) ; ajoute les sommets développés à `compte`.
  double chercher(int s, int t, std::size_t& compte) {
    const auto index = get(boost::vertex_index, g);
    try {
      boost::astar_search(g, static_cast<typename boost::graph_traits<G>::vertex_descriptor>(s),
                          EstimationOctile<G>(t),
                          boost::visitor(VisiteurComptable<G>(t, &compte))
                              .predecessor_map(boost::make_iterator_property_map(pred.begin(), index))
                              .distance_map(boost::make_iterator_property_map(dist.begin(), index))
                              .rank_map(boost::make_iterator_property_map(rang.begin(), index))
                              .color_map(boost::make_iterator_property_map(couleurs.begin(), index))
                              .weight_map(get(boost::edge_weight, g)));
    } catch (const Trouve&) {
      // The goal has just left the queue, so its distance is final. The throw and catch are part
      // of the measured time.
      return dist[static_cast<std::size_t>(t)];
    }
    return std::numeric_limits<double>::infinity();
  }
};

// Avant toute mesure : les deux recherches trouvent des chemins de même coût sur chaque trajet.
void verifier_accord() {
  static bool fait = false;
  if (fait) return;
  // Google Benchmark may call a benchmark function several times while it chooses the iteration
  // count; this flag keeps the check to one run per process.
  fait = true;
  moteur::AEtoileGrille& g = notre_grille();
  RechercheBoost<GrapheCSR> csr(graphe_csr());
  RechercheBoost<GrapheListe> liste(graphe_liste());
  std::size_t n_nous = 0, n_csr = 0, n_liste = 0;
  for (const auto& [s, t] : terrain().trajets) {
    const auto ch = g.chemin(cellule(s), cellule(t));
    n_nous += g.noeuds_developpes();
    const double c_nous = ch.empty() ? std::numeric_limits<double>::infinity() : cout_chemin(ch);
    const double c_csr = csr.chercher(s, t, n_csr), c_liste = liste.chercher(s, t, n_liste);
    // Infinite costs are handled apart because infinity minus infinity is NaN and would fail the
    // comparison. The tolerance is relative: a cost of 400 allows a gap of 0.04.
    const bool accord = std::isinf(c_nous) ? (std::isinf(c_csr) && std::isinf(c_liste))
                                           : std::fabs(c_nous - c_csr) <= 1e-4 * c_csr &&
                                                 std::fabs(c_nous - c_liste) <= 1e-4 * c_liste;
    // Agreement that no path exists also aborts, so every measured journey is known to have a
    // solution.
    if (!accord || std::isinf(c_nous)) {
      std::fprintf(stderr, "désaccord ou trajet impossible %d -> %d : nous %f, Boost %f / %f\n", s, t, c_nous,
                   c_csr, c_liste);
      std::abort();
    }
  }
  std::fprintf(stderr, "accord sur %d trajets ; cases développées : nous %zu, Boost %zu (CSR) / %zu (liste)\n",
               NB_TRAJETS, n_nous, n_csr, n_liste);
}

void BM_AEtoileGrille(benchmark::State& etat) {
  verifier_accord();
  moteur::AEtoileGrille& g = notre_grille();
  std::vector<glm::ivec2> sortie;
  // The same buffer serves every search, with room for 1000 cells reserved before timing starts.
  sortie.reserve(4 * N);
  std::size_t noeuds = 0;
  for (auto _ : etat) {
    for (const auto& [s, t] : terrain().trajets) {
      benchmark::DoNotOptimize(g.chemin(cellule(s), cellule(t), false, sortie));
      noeuds += g.noeuds_developpes();
    }
  }
  // kIsRate divides the total by the elapsed time when the result is reported.
  etat.counters["noeuds/s"] = benchmark::Counter(static_cast<double>(noeuds), benchmark::Counter::kIsRate);
  etat.counters["noeuds/recherche"] =
      static_cast<double>(noeuds) / (static_cast<double>(etat.iterations()) * NB_TRAJETS);
}

template <typename G>
void banc_boost(benchmark::State& etat, const G& graphe) {
  verifier_accord();
  // Built before the timed loop, so sizing the vectors is not measured.
  RechercheBoost<G> r(graphe);
  std::size_t noeuds = 0;
  for (auto _ : etat)
    for (const auto& [s, t] : terrain().trajets) benchmark::DoNotOptimize(r.chercher(s, t, noeuds));
  etat.counters["noeuds/s"] = benchmark::Counter(static_cast<double>(noeuds), benchmark::Counter::kIsRate);
  etat.counters["noeuds/recherche"] =
      static_cast<double>(noeuds) / (static_cast<double>(etat.iterations()) * NB_TRAJETS);
}

// Les deux recherches chronométrées tour à tour sur chaque trajet : le rapport des débits ne dépend pas
// des variations de charge de la machine d'une mesure à l'autre.
void BM_Rapport(benchmark::State& etat) {
  verifier_accord();
  moteur::AEtoileGrille& g = notre_grille();
  RechercheBoost<GrapheCSR> csr(graphe_csr());
  std::vector<glm::ivec2> sortie;
  std::size_t n_nous = 0, n_boost = 0;
  double t_nous = 0.0, t_boost = 0.0;
  using Horloge = std::chrono::steady_clock;
  for (auto _ : etat) {
    for (const auto& [s, t] : terrain().trajets) {
      const auto t0 = Horloge::now();
      benchmark::DoNotOptimize(g.chemin(cellule(s), cellule(t), false, sortie));
      const auto t1 = Horloge::now();
      benchmark::DoNotOptimize(csr.chercher(s, t, n_boost));
      const auto t2 = Horloge::now();
      // Read after t2 to stay out of both intervals. It still refers to our search, since only
      // Boost has run in between.
      n_nous += g.noeuds_developpes();
      t_nous += std::chrono::duration<double>(t1 - t0).count();
      t_boost += std::chrono::duration<double>(t2 - t1).count();
    }
  }
  const double debit_nous = static_cast<double>(n_nous) / t_nous, debit_boost = static_cast<double>(n_boost) / t_boost;
  etat.counters["nous_noeuds/s"] = debit_nous;
  etat.counters["boost_noeuds/s"] = debit_boost;
  // Above 1, our search expands more cells per second. The ratio compares throughput, not time per
  // journey, because each side is divided by its own node count.
  etat.counters["rapport"] = debit_nous / debit_boost;
}

void BM_BoostCSR(benchmark::State& etat) { banc_boost(etat, graphe_csr()); }
void BM_BoostListe(benchmark::State& etat) { banc_boost(etat, graphe_liste()); }

}  // namespace

// One iteration covers all 24 journeys, so the reported milliseconds are for the whole set.
BENCHMARK(BM_AEtoileGrille)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostCSR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostListe)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rapport)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
