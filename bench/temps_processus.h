#pragma once
// Temps de calcul de tout le processus (fils du rendu logiciel compris), en millisecondes : rapporté à
// l'image, il compare deux versions du rendu même sur une machine chargée.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

inline double temps_processus_ms() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(r.ru_utime) + ms(r.ru_stime);
}

// Compteurs communs des bancs d'images : cadence, triangles vus et d'ombre, appels de dessin (statistiques
// de la dernière image), temps de calcul du processus par image depuis `cpu_avant`.
template <class Statistiques>
void publier_images(benchmark::State& etat, const Statistiques& s, double cpu_avant) {
  const double n = static_cast<double>(etat.iterations());
  etat.counters["images_par_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  etat.counters["triangles_vus"] = static_cast<double>(s.triangles);
  etat.counters["triangles_ombre"] = static_cast<double>(s.triangles_ombre);
  etat.counters["appels"] = static_cast<double>(s.appels);
  etat.counters["ms_cpu_total"] = (temps_processus_ms() - cpu_avant) / n;
}
