#pragma once
// Horloges du moteur : monotone, murale (Unix) et date locale. Toutes injectables :
// en temps virtuel, chaque image les fait avancer d'un pas fixe (essais, parties sans affichage).
#include <cstdint>
#include <functional>

namespace moteur {

struct DateLocale {
  int annee = 1970, mois = 1, jour = 1;
  int heure = 0, minute = 0, seconde = 0;
  int jour_semaine = 4;   // 0 = dimanche
  int decalage_s = 0;     // décalage du fuseau horaire par rapport à UTC, en secondes
};

class Horloges {
 public:
  // Horloge monotone (microsecondes, millisecondes).
  static std::int64_t monotone_us();
  static std::int64_t monotone_ms();
  // Horloge monotone du mur (millisecondes), jamais virtuelle : la durée réelle d'une exécution.
  static std::int64_t reelle_ms();
  // Horloge murale : secondes Unix avec fraction.
  static double unix();
  static DateLocale date_locale();

  // Temps virtuel : les horloges ne bougent que par avancer() ; l'arbre avance d'un pas par image.
  static void activer_virtuel(double pas_s, double unix_depart = -1.0);
  static void desactiver_virtuel();
  static bool virtuel();
  static double pas_virtuel();
  static void avancer(double s);
  // Décale l'horloge murale seule (essais d'absence, de rattrapage).
  static void decaler_unix(double s);
};

// Requêtes sur l'appareil : un ordinateur de bureau, jamais un mobile.
bool appareil_mobile();

}  // namespace moteur
