#pragma once
// Calculs de l'onglet du marché, sans écran : l'estimation d'une vente, le prix du formulaire ramené dans les
// bornes de la marchandise, les boutons d'achat d'une annonce et le refus d'un retrait que la base ne peut pas
// recevoir. Tout se compte en nombres entiers ; un lot vaut 10 unités.
#include <cstdint>
#include <string>
#include <vector>

#include "scripts/enligne/fiches_commandement.h"

namespace jeu {

// Ce que rapporterait une annonce vendue en entier.
struct EstimationVente {
  std::int64_t brut = 0;   // lots × prix du lot
  std::int64_t frais = 0;  // frais d'annonce, payés à la publication
  std::int64_t taxe = 0;   // taxe prise sur chaque vente
  std::int64_t net = 0;    // brut − frais − taxe

  bool operator==(const EstimationVente&) const = default;
};

class CalculsMarche {
 public:
  CalculsMarche() = delete;

  static constexpr int LOT = 10;                // unités d'un lot, quel que soit l'en-tête
  static constexpr int LOTS_MAX = 500;          // lots d'une annonce, au plus
  static constexpr int ACHAT_MAX = 5;           // lots du second bouton d'achat, au plus
  static constexpr std::int64_t PRIX_MAX = std::int64_t{1} << 30;  // borne haute quand le catalogue n'en a pas

  // `pct` % d'un montant positif ou nul, en entiers, arrondi au plus proche, les moitiés loin de zéro (jamais l'arrondi au
  // pair) : le serveur compte ainsi les frais et la taxe.
  static std::int64_t pourcentage(std::int64_t montant, std::int64_t pct);
  // Estimation d'une vente avec les règles du relevé du marché : frais max(1, brut × frais_annonce_pct / 100)
  // (1 % sans le champ), taxe brut × taxe_pct / 100 (8 % sans le champ), arrondis comme au serveur, pour que
  // l'estimation dise ce qui sera payé.
  static EstimationVente estimer(std::int64_t lots, std::int64_t prix, const ReglesMarche& regles);
  // La ligne « Estimation » de la vente.
  static std::string texte_estimation(const EstimationVente& e);

  // Le prix du formulaire gardé quand il est permis pour l'entrée du catalogue (nulle : aucune), sinon le prix
  // de référence (1 sans référence). 0 ou moins veut dire « prendre la référence ».
  static std::int64_t prix_normalise(std::int64_t prix, const EntreeCatalogue* entree);
  // Bornes du champ du prix : prix_min et prix_max de l'entrée, chacune 1 quand elle manque.
  static std::int64_t prix_champ_min(const EntreeCatalogue* entree);
  static std::int64_t prix_champ_max(const EntreeCatalogue* entree);

  // Les lots proposés à l'achat d'une annonce : toujours 1, et min(lots, 5) quand l'annonce en a plus d'un.
  static std::vector<int> lots_achat(std::int64_t lots);

  // Le refus d'un retrait du dépôt vers la base, avant tout envoi : le retrait de `lots` lots ne doit jamais
  // dépasser la place de la base (stock_max − stock), sinon le surplus serait perdu. Vide quand il passe.
  static std::string refus_retrait(std::int64_t lots, double stock, double stock_max, const std::string& nom);
};

}  // namespace jeu
