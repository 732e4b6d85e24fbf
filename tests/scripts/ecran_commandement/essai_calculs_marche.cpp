// Les calculs de l'onglet du marché, sans écran : estimation d'une vente, prix du formulaire, boutons d'achat
// d'une annonce, refus d'un retrait que la base ne peut pas recevoir.
#include <gtest/gtest.h>

#include "scripts/ecran_commandement/calculs_marche.h"

using jeu::CalculsMarche;
using jeu::EstimationVente;
using jeu::EntreeCatalogue;
using jeu::ReglesMarche;

namespace {
ReglesMarche regles(std::optional<std::int64_t> taxe, std::optional<std::int64_t> frais) {
  ReglesMarche r;
  r.taxe_pct = taxe;
  r.frais_annonce_pct = frais;
  return r;
}
EntreeCatalogue entree(std::optional<std::int64_t> reference, std::optional<std::int64_t> bas,
                       std::optional<std::int64_t> haut) {
  EntreeCatalogue e;
  e.ressource = "kervo";
  e.reference = reference;
  e.prix_min = bas;
  e.prix_max = haut;
  return e;
}
}  // namespace

TEST(CalculsMarche, EstimationDeLaVente) {
  const ReglesMarche serveur = regles(8, 1);
  struct Cas {
    int lots, prix;
    ReglesMarche regles;
    EstimationVente attendue;
  };
  const Cas cas[] = {
      // 5 lots à 12 : frais au minimum de 1 (0,6 arrondi), taxe de 4,8 arrondie à 5.
      {5, 12, serveur, {60, 1, 5, 54}},
      // Sans les pourcentages : 1 % de frais et 8 % de taxe.
      {5, 12, ReglesMarche{}, {60, 1, 5, 54}},
      {5, 12, regles(std::nullopt, 1), {60, 1, 5, 54}},
      // Les moitiés vont loin de zéro, jamais au pair : 1 % de 250 = 2,5 → 3 ; 1 % de 150 = 1,5 → 2 ; 8 % → 20 et 12.
      {25, 10, serveur, {250, 3, 20, 227}},
      {10, 15, serveur, {150, 2, 12, 136}},
      // Sous la moitié, vers le bas : 8 % de 99 = 7,92 → 8 ; 1 % de 349 = 3,49 → 3 ; 8 % de 349 = 27,92 → 28.
      {3, 33, serveur, {99, 1, 8, 90}},
      {1, 349, serveur, {349, 3, 28, 318}},
      // Les pourcentages du relevé priment : 0 % de taxe, 5 % de frais.
      {500, 36, regles(0, 5), {18000, 900, 0, 17100}},
      // Le plus petit : 1 lot à 1 Crédit, les frais minimaux mangent tout.
      {1, 1, serveur, {1, 1, 0, 0}},
      // Les cas que le serveur d'essai vérifie sur ses ventes.
      {1, 36, serveur, {36, 1, 3, 32}},
      {25, 7, serveur, {175, 2, 14, 159}},
  };
  for (const auto& c : cas) {
    const EstimationVente e = CalculsMarche::estimer(c.lots, c.prix, c.regles);
    EXPECT_EQ(e, c.attendue) << c.lots << " lots à " << c.prix << " avec " << c.regles.taxe_pct.value_or(-1) << " % : " << e.brut
                             << " " << e.frais << " " << e.taxe << " " << e.net;
  }
  EXPECT_EQ(CalculsMarche::texte_estimation(CalculsMarche::estimer(5, 12, serveur)),
            "Si tout se vend : 60 Crédits, moins 1 de frais d'annonce (payés tout de suite) et 5 de taxe, soit 54.");
}

TEST(CalculsMarche, PrixRameneDansLesBornes) {
  const EntreeCatalogue kervo = entree(12, 6, 36);
  const EntreeCatalogue sans_bornes = entree(12, std::nullopt, std::nullopt);
  const EntreeCatalogue nue = entree(std::nullopt, std::nullopt, std::nullopt);
  struct Cas {
    long long prix;
    const EntreeCatalogue* entree;
    long long attendu;
  };
  const EntreeCatalogue* rien = nullptr;
  const Cas cas[] = {
      {0, &kervo, 12},          // 0 : la référence
      {-3, &kervo, 12},         // négatif : la référence
      {6, &kervo, 6},           // les bornes comprises
      {36, &kervo, 36},
      {5, &kervo, 12},          // sous la borne basse
      {37, &kervo, 12},         // au-dessus de la borne haute
      {20, &kervo, 20},
      {100000, &sans_bornes, 100000},   // sans bornes : jusqu'à 2^30
      {(1LL << 30) + 1, &sans_bornes, 12},
      {0, &nue, 1},             // sans référence : 1
      {0, rien, 1},             // marchandise absente du catalogue
      {7, rien, 7},
  };
  for (const auto& c : cas)
    EXPECT_EQ(CalculsMarche::prix_normalise(c.prix, c.entree), c.attendu) << c.prix << " " << (c.entree != nullptr);

  // Changer de marchandise remet le prix à 0, donc à la référence de la nouvelle : un prix de kervo hors des
  // bornes des rations n'est jamais gardé.
  const EntreeCatalogue rations = entree(6, 3, 18);
  EXPECT_EQ(CalculsMarche::prix_normalise(30, &rations), 6);
  EXPECT_EQ(CalculsMarche::prix_normalise(0, &rations), 6);

  // Le champ du prix : les bornes de l'entrée, 1 quand elles manquent.
  EXPECT_EQ(CalculsMarche::prix_champ_min(&kervo), 6);
  EXPECT_EQ(CalculsMarche::prix_champ_max(&kervo), 36);
  EXPECT_EQ(CalculsMarche::prix_champ_min(&nue), 1);
  EXPECT_EQ(CalculsMarche::prix_champ_max(&nue), 1);
  EXPECT_EQ(CalculsMarche::prix_champ_max(nullptr), 1);
}

TEST(CalculsMarche, BoutonsDAchatDUneAnnonce) {
  EXPECT_EQ(CalculsMarche::lots_achat(1), (std::vector<int>{1}));
  EXPECT_EQ(CalculsMarche::lots_achat(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(CalculsMarche::lots_achat(3), (std::vector<int>{1, 3}));
  EXPECT_EQ(CalculsMarche::lots_achat(5), (std::vector<int>{1, 5}));
  EXPECT_EQ(CalculsMarche::lots_achat(12), (std::vector<int>{1, 5}));
}

TEST(CalculsMarche, UnRetraitNeDetruitJamaisDeMarchandise) {
  struct Cas {
    long long lots;
    double stock, stock_max;
    bool refuse;
  };
  const Cas cas[] = {
      {1, 0, 100, false},      // place pour 100
      {1, 90, 100, false},     // juste la place : 10 unités pour 10
      {1, 90.5, 100, true},    // 9,5 de place : 10 unités n'y tiennent pas
      {1, 100, 100, true},     // base pleine
      {1, 120, 100, true},     // au-dessus du plafond (aucune place, pas une place négative)
      {3, 70, 100, false},
      {4, 70, 100, true},
  };
  for (const auto& c : cas)
    EXPECT_EQ(!CalculsMarche::refus_retrait(c.lots, c.stock, c.stock_max, "kervo").empty(), c.refuse)
        << c.lots << " lots, stock " << c.stock << " sur " << c.stock_max;
  EXPECT_EQ(CalculsMarche::refus_retrait(1, 95.5, 100, "kervo"),
            "la base n'a de place que pour 4 kervo (stock 95 sur 100) : rien n'a été retiré");
  EXPECT_EQ(CalculsMarche::refus_retrait(1, 120, 100, "rations"),
            "la base n'a de place que pour 0 rations (stock 120 sur 100) : rien n'a été retiré");
}
