// Le champ de nombre du formulaire de vente : des chiffres seuls, une valeur toujours dans ses bornes.
#include <gtest/gtest.h>

#include <vector>

#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/ecran_commandement/champ_nombre.h"

using jeu::ChampNombre;

TEST(ChampNombre, LectureBornee) {
  struct Cas {
    const char* texte;
    long long min, max, attendu;
  };
  const Cas cas[] = {
      {"", 6, 36, 6},        // vidé : la borne basse
      {"3", 6, 36, 6},       // en cours de frappe sous la borne basse
      {"20", 6, 36, 20},
      {"36", 6, 36, 36},
      {"37", 6, 36, 36},     // au-dessus : la borne haute
      {"0012", 1, 500, 12},  // zéros de tête
      {"99999999999999999999999", 1, 500, 500},  // sans débordement
      {"1a2", 1, 500, 12},   // un caractère qui n'est pas un chiffre ne compte pas
  };
  for (const auto& c : cas) EXPECT_EQ(ChampNombre::lire(c.texte, c.min, c.max), c.attendu) << c.texte;
  // La valeur de départ est bornée et écrite.
  ChampNombre n("VentePrix", 6, 36, 100);
  EXPECT_EQ(n.valeur(), 36);
  EXPECT_EQ(n.texte(), "36");
}

// Au clavier : les lettres n'entrent pas, chaque frappe donne une valeur bornée, les flèches changent d'une
// unité sans passer les bornes, et le champ quitté réécrit la valeur qu'il donne.
TEST(ChampNombre, Frappe) {
  moteur::Arbre arbre;
  auto* couche = arbre.racine().creer<moteur::CoucheUi>(10);
  auto* n = couche->creer<ChampNombre>("VenteLots", 1, 500, 5);
  moteur::GestionnaireUi::de(arbre).regler_taille_vue({800, 600});
  n->regler_rect({{10, 10}, {120, 40}});
  std::vector<long long> vus;
  n->valeur_changee.connecter(n, [&](std::int64_t v) { vus.push_back(v); });
  n->prendre_focus();
  auto taper = [&](const char* t) {
    arbre.injecter(moteur::Evenement::saisie(t));
    arbre.image(0.016);
  };
  auto touche = [&](std::int32_t t) {
    arbre.injecter(moteur::Evenement::clavier(t, true));
    arbre.injecter(moteur::Evenement::clavier(t, false));
    arbre.image(0.016);
  };
  n->tout_selectionner();
  taper("a4b");
  taper("2");
  EXPECT_EQ(n->texte(), "42");
  EXPECT_EQ(vus, (std::vector<long long>{4, 42}));
  taper("0");
  EXPECT_EQ(n->texte(), "420");
  taper("9");  // longueur des chiffres de la borne haute : rien de plus n'entre
  EXPECT_EQ(n->texte(), "420");
  touche(moteur::touche::HAUT);
  EXPECT_EQ(n->valeur(), 421);
  EXPECT_EQ(n->texte(), "421");
  n->regler_valeur(1);
  touche(moteur::touche::BAS);
  EXPECT_EQ(n->valeur(), 1) << "pas sous la borne basse";
  // Vidé puis quitté : la borne basse, écrite.
  n->regler_valeur(7);
  n->tout_selectionner();
  touche(moteur::touche::RETOUR_ARRIERE);
  EXPECT_EQ(n->texte(), "");
  EXPECT_EQ(n->valeur(), 1);
  n->relacher_focus();
  arbre.image(0.016);
  EXPECT_EQ(n->texte(), "1");
}
