#pragma once
// Simulation de l'économie : une base « arvel » neuve, une heure de base (30 min de jeu à ×2) sous
// une politique d'achats fixe, et le rapport de ce qui a été bâti, commandé, récolté et produit.
#include <string>
#include <vector>

#include "scripts/base/campagne.h"

namespace jeu {

class Simulation {
 public:
  static const std::vector<std::string> AMELIORATIONS, AMELIORATIONS_ARMEE;
  static const std::vector<std::string> SEQUENCE_MOISS;
  static const std::map<std::string, int> CIBLES_MOISS;
  static constexpr double RESERVE = 200.0;            // kervo gardé après un achat
  static constexpr double RESERVE_FIN_LISTE = 150.0;  // pour un véhicule, la liste épuisée
  static constexpr int DUREE = 3600;
  static constexpr int SECTIONS[2] = {1200, 3600};
  static constexpr const char* FICHIER = "simulation.json";
  static constexpr const char* RAPPORT = "simulation.txt";

  // Un achat, à la seconde de base de sa passe, et le kervo qu'il laisse, avec la réserve qu'il devait garder.
  struct Achat {
    std::string quoi;
    double kervo_apres = 0.0, reserve = 0.0;
    int t = 0;
  };
  struct Resultat {
    std::vector<std::string> lignes;
    std::vector<Achat> achats;
    // Faux quand une sauvegarde ou le rapport n'a pas pu s'écrire.
    bool ecrit = true;
    std::string texte() const;
  };

  // Fait tourner la simulation sur le service (qui en sort avec la base simulée).
  static Resultat lancer(Campagne& c, bool armee);
  // La même sous une liste de bâtiments donnée.
  static Resultat lancer_liste(Campagne& c, const std::vector<std::string>& liste, bool armee);
  // Lance, imprime le rapport, l'écrit dans « simulation.txt » et efface « simulation.json ».
  static Resultat lancer_et_ecrire(Campagne& c, bool armee);
  static std::string _stocks(const Stock& s);
};

}  // namespace jeu
