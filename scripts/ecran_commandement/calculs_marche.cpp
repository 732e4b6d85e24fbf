/*
 * Turns lots, prices and catalogue bounds into the amounts, button choices and sentences of the
 * market form. estimer gets its fee and tax through pourcentage, and texte_estimation prints the
 * result. The functions keep no state, so they can be called in any order.
 */
#include "scripts/ecran_commandement/calculs_marche.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"

namespace jeu {


// With 1 %, an amount of 149 gives 398 / 200 = 1 and an amount of 150 gives 400 / 200 = 2.
std::int64_t CalculsMarche::pourcentage(std::int64_t montant, std::int64_t pct) {
  // Multiplier d'abord, puis diviser : pour un montant positif ou nul, (2 × m × p + 100) / 200 arrondit au plus
  // proche, les moitiés vers le haut (loin de zéro).
  return (2 * montant * pct + 100) / 200;
}

EstimationVente CalculsMarche::estimer(std::int64_t lots, std::int64_t prix, const ReglesMarche& regles) {
  EstimationVente e;
  e.brut = lots * prix;
  // The fee never falls below 1: 2 lots at 20 with the default rates give brut 40, fee 1, tax 740
  // / 200 = 3 and net 36.
  e.frais = std::max<std::int64_t>(1, pourcentage(e.brut, regles.frais_annonce_pct.value_or(1)));
  e.taxe = pourcentage(e.brut, regles.taxe_pct.value_or(8));
  e.net = e.brut - e.frais - e.taxe;
  return e;
}

std::string CalculsMarche::texte_estimation(const EstimationVente& e) {
  return moteur::formater(
      "Si tout se vend : %d Crédits, moins %d de frais d'annonce (payés tout de suite) et %d de taxe, soit %d.",
      e.brut, e.frais, e.taxe, e.net);
}

std::int64_t CalculsMarche::prix_normalise(std::int64_t prix, const EntreeCatalogue* entree) {
  const std::int64_t bas = entree ? entree->prix_min.value_or(0) : 0;
  const std::int64_t haut = entree ? entree->prix_max.value_or(PRIX_MAX) : PRIX_MAX;
  // A price outside the bounds is replaced by the reference, not moved to the nearest bound.
  if (prix <= 0 || prix < bas || prix > haut) return entree ? entree->reference.value_or(1) : 1;
  return prix;
}

std::int64_t CalculsMarche::prix_champ_min(const EntreeCatalogue* entree) {
  return entree ? entree->prix_min.value_or(1) : 1;
}

std::int64_t CalculsMarche::prix_champ_max(const EntreeCatalogue* entree) {
  return entree ? entree->prix_max.value_or(1) : 1;
}

std::vector<int> CalculsMarche::lots_achat(std::int64_t lots) {
  std::vector<int> v{1};
  // 1 lot gives {1}, 3 lots give {1, 3}, 12 lots give {1, 5}.
  if (lots > 1) v.push_back(static_cast<int>(std::min<std::int64_t>(lots, ACHAT_MAX)));
  return v;
}

std::string CalculsMarche::refus_retrait(std::int64_t lots, double stock, double stock_max, const std::string& nom) {
  const double place = std::max(0.0, stock_max - stock);
  const double unites = static_cast<double>(lots) * LOT;
  // Compared before rounding: 2 lots need 20 units, so 19.6 free units refuse them and the message
  // says 19.
  if (unites <= place) return "";
  return moteur::formater("la base n'a de place que pour %d %s (stock %d sur %d) : rien n'a été retiré",
                          static_cast<std::int64_t>(std::floor(place)), nom,
                          static_cast<std::int64_t>(std::floor(std::max(0.0, stock))),
                          static_cast<std::int64_t>(std::floor(stock_max)));
}

}  // namespace jeu
