#pragma once
// Temps de calcul de tout le processus (fils du rendu logiciel compris), en millisecondes : rapporté à
// l'image, il compare deux versions du rendu même sur une machine chargée.
#include <sys/resource.h>

inline double temps_processus_ms() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(r.ru_utime) + ms(r.ru_stime);
}
