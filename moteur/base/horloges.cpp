#include "moteur/base/horloges.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace moteur {
namespace {
struct Etat {
  bool virtuel = false;
  double pas = 1.0 / 60.0;
  std::int64_t mono_us = 0;    // en virtuel
  double unix_s = 0.0;         // en virtuel
  double decalage_unix = 0.0;  // décalage injecté (réel comme virtuel)
};
Etat& etat() {
  static Etat e;
  return e;
}
// Un million de secondes : jamais zéro (l'instant nul d'un événement veut dire « pas encore daté »).
constexpr std::int64_t DEPART_VIRTUEL_US = 1'000'000'000'000;
std::int64_t mono_reel_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
double unix_reel() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1e6;
}
}  // namespace

std::int64_t Horloges::monotone_us() { return etat().virtuel ? etat().mono_us : mono_reel_us(); }
std::int64_t Horloges::monotone_ms() { return monotone_us() / 1000; }
std::int64_t Horloges::reelle_ms() { return mono_reel_us() / 1000; }
double Horloges::unix() { return (etat().virtuel ? etat().unix_s : unix_reel()) + etat().decalage_unix; }

DateLocale Horloges::date_locale() {
  std::time_t t = static_cast<std::time_t>(std::floor(unix()));
  std::tm tm{};
  localtime_r(&t, &tm);
  DateLocale d;
  d.annee = tm.tm_year + 1900;
  d.mois = tm.tm_mon + 1;
  d.jour = tm.tm_mday;
  d.heure = tm.tm_hour;
  d.minute = tm.tm_min;
  d.seconde = tm.tm_sec;
  d.jour_semaine = tm.tm_wday;
  d.decalage_s = static_cast<int>(tm.tm_gmtoff);
  return d;
}

void Horloges::activer_virtuel(double pas_s, double unix_depart) {
  Etat& e = etat();
  if (!e.virtuel) {
    // L'horloge monotone virtuelle part toujours du même instant : ce qui se règle sur ses secondes
    // (la pulsation de la minicarte, le temps des nuanceurs) se répète d'une exécution à l'autre.
    e.mono_us = DEPART_VIRTUEL_US;
    e.unix_s = unix_reel();
  }
  if (unix_depart >= 0.0) e.unix_s = unix_depart;
  e.pas = pas_s;
  e.virtuel = true;
}
void Horloges::desactiver_virtuel() { etat().virtuel = false; }
bool Horloges::virtuel() { return etat().virtuel; }
double Horloges::pas_virtuel() { return etat().pas; }
void Horloges::avancer(double s) {
  Etat& e = etat();
  if (!e.virtuel) return;
  e.mono_us += static_cast<std::int64_t>(std::llround(s * 1e6));
  e.unix_s += s;
}
void Horloges::decaler_unix(double s) { etat().decalage_unix += s; }

bool appareil_mobile() { return false; }

}  // namespace moteur
