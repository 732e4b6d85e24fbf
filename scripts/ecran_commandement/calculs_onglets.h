#pragma once
// Calculs des onglets progression, scores et menaces, sans écran : arrondis, textes des nœuds et des coûts,
// bandes d'intégrité des sites, liste des doctrines après un basculement, frappes permises par la phase.
#include <cstdint>
#include <string>
#include <vector>

#include "scripts/enligne/fiches_commandement.h"

namespace jeu {

// La bande d'intégrité d'un site : verte dès 90 %, orange de 70 à 89 %, rouge sous 70 %.
enum class BandeIntegrite { verte, orange, rouge };

class CalculsOnglets {
 public:
  CalculsOnglets() = delete;

  // Étiquettes des paliers, par numéro.
  static constexpr const char* PALIERS[] = {"", "I", "II", "III", "IV", "V"};
  // Frappes reçues montrées, au plus.
  static constexpr int FRAPPES_MONTREES = 8;
  // Prix du renseignement sur un complexe adverse, en Crédits.
  static constexpr int PRIX_RENSEIGNEMENT = 30;

  // Au plus proche, les moitiés loin de zéro.
  static std::int64_t arrondi(double x);
  // L'étiquette d'un palier ; un palier hors de 0 à 5 est écrit en chiffres.
  static std::string palier(std::int64_t p);
  // Un rang en abrégé : « 1er », puis « 2e », « 3e »… ; un rang inconnu (0 ou moins) : « – ».
  static std::string rang(std::int64_t r);
  // Une ligne du tableau des dix premiers : « 1. nom (carrière) — score », la carrière tue tant que le joueur
  // n'en a pas choisi.
  static std::string ligne_tableau(std::int64_t rang, const std::string& nom, const std::string& carriere,
                                   std::int64_t score);
  // « 120 Cr + 5 kervo + 2 composants » : le prix puis les marchandises du dépôt, dans l'ordre de la fiche.
  static std::string texte_cout(const NoeudProgression& noeud);
  // « IV · nom — effet », avec « ✓ » et la fin de campagne pour un nœud débloqué, la raison pour un verrouillé.
  static std::string ligne_noeud(const NoeudProgression& noeud);
  // Les grades joints par « → », ceux atteints entre crochets.
  static std::string texte_grades(const std::vector<GradeProgression>& grades);
  // La nouvelle liste des doctrines équipées : `id` retiré s'il y est, sinon ajouté au bout.
  static std::vector<std::string> doctrines_basculees(const std::vector<std::string>& doctrines, const std::string& id);

  // L'intégrité d'un site en pour cent, arrondie, et sa bande.
  static std::int64_t pour_cent(double fraction);
  static BandeIntegrite bande(double integrite);
  // « 40 Crédits, 5 kervo » puis « , 2 composants » quand le coût en nomme.
  static std::string texte_cout_defense(const CoutDefense& cout);
  // Les genres de frappe que la phase de la fiche permet (phase −1 : aucun).
  static std::vector<GenreMenace> frappes_permises(const FicheMenaces& menaces);
};

}  // namespace jeu
