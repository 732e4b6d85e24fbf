// La porte vers la fenêtre : « --rendu LxH », l'affichage nul d'une exécution sans fenêtre et
// l'affichage branché sur l'arbre.
#include <gtest/gtest.h>

#include "commun/affichage_essai.h"
#include "moteur/base/journal.h"
#include "moteur/noyau/arbre.h"

#include <algorithm>

using namespace moteur;

TEST(TailleRendu, seuls_deux_entiers_positifs_sont_acceptes) {
  struct Cas {
    const char* texte;
    bool accepte;
    glm::ivec2 taille;
  };
  const Cas cas[] = {
      {"1280x720", true, {1280, 720}}, {"1x1", true, {1, 1}},   {"0x0", false, {}},   {"-5x10", false, {}},
      {"12x", false, {}},              {"x12", false, {}},      {"3x4x5", false, {}}, {"12 x 5", false, {}},
      {"+5x5", false, {}},             {"1280", false, {}},     {"", false, {}},      {"640x0", false, {}},
      {"99999999999x5", false, {}},    {"1.5x2", false, {}},
  };
  for (const auto& c : cas) {
    auto r = analyser_taille_rendu(c.texte);
    EXPECT_EQ(r.has_value(), c.accepte) << c.texte;
    if (r && c.accepte) { EXPECT_EQ(*r, c.taille) << c.texte; }
  }
}

// « --rendu » : une taille démesurée est ramenée à la borne en gardant ses proportions, une valeur mal
// formée est nommée ; chaque fois un seul avertissement, aucun pour une taille juste.
TEST(TailleRendu, option_bornee_et_valeur_mal_formee_nommee) {
  struct Cas {
    const char* texte;
    std::optional<glm::ivec2> taille;
    const char* avertissement;  // nullptr : rien à dire
  };
  const Cas cas[] = {
      {"1280x720", glm::ivec2(1280, 720), nullptr},
      {"7680x4320", glm::ivec2(7680, 4320), nullptr},
      {"16384x16384", glm::ivec2(7680, 7680), "[kervo] --rendu : 16384x16384 dépasse 7680 par côté, ramené à 7680x7680"},
      {"30720x1080", glm::ivec2(7680, 270), "ramené à 7680x270"},
      {"1x2000000000", glm::ivec2(1, 7680), "ramené à 1x7680"},
      {"1280×720", std::nullopt, "[kervo] --rendu : « 1280×720 » n'est pas une taille LxH (par exemple 1280x720), ignorée"},
      {"99999999999x5", std::nullopt, "« 99999999999x5 » n'est pas une taille LxH"},
      {"", std::nullopt, "«  » n'est pas une taille LxH"},
  };
  for (const auto& c : cas) {
    CaptureJournal j;
    EXPECT_EQ(taille_rendu_option(c.texte), c.taille) << c.texte;
    if (c.avertissement) {
      EXPECT_TRUE(j.contient(c.avertissement)) << j.texte();
      EXPECT_EQ(std::count(j.texte().begin(), j.texte().end(), '\n'), 1) << j.texte();
    } else {
      EXPECT_EQ(j.texte(), "") << c.texte;
    }
    CaptureJournal silencieux;
    EXPECT_EQ(taille_rendu_option(c.texte, TAILLE_RENDU_MAX, false), c.taille) << c.texte;
    EXPECT_EQ(silencieux.texte(), "");
  }
  // Une borne plus petite (celle du pilote, par exemple).
  EXPECT_EQ(taille_rendu_option("4096x2048", 2048, false), glm::ivec2(2048, 1024));
}

TEST(Affichage, sans_fenetre_l_arbre_repond_par_un_affichage_nul_qui_garde_les_reglages) {
  Arbre arbre;
  ASSERT_FALSE(arbre.affichage());
  Affichage& f = arbre.fenetre();
  f.regler_titre("Essai");
  f.regler_rendu_force(glm::ivec2(640, 360));
  f.regler_echelle_contenu(2.0f);
  EXPECT_EQ(arbre.fenetre().titre(), "Essai");
  EXPECT_EQ(arbre.fenetre().rendu_force(), glm::ivec2(640, 360));
  EXPECT_FLOAT_EQ(arbre.fenetre().echelle_contenu(), 2.0f);
  // Une taille forcée < 1 ou une échelle ≤ 0 ne sont pas des réglages.
  f.regler_rendu_force(glm::ivec2(0, 360));
  EXPECT_FALSE(f.rendu_force().has_value());
  f.regler_echelle_contenu(-1.0f);
  EXPECT_FLOAT_EQ(f.echelle_contenu(), 1.0f);
  // Ni événement ni image.
  arbre.executer_images(3, 1.0 / 60.0);
  EXPECT_EQ(arbre.images(), 3u);
  EXPECT_EQ(arbre.images_dessinees(), 0u);
}

TEST(Affichage, l_affichage_branche_recoit_les_reglages_et_dessine) {
  Arbre arbre;
  essais::AffichageEnregistreur a;
  arbre.regler_affichage(&a);
  EXPECT_TRUE(arbre.affichage());
  EXPECT_EQ(&arbre.fenetre(), &a);
  arbre.fenetre().regler_titre("Ostrevalden");
  arbre.fenetre().regler_rendu_force(glm::ivec2(800, 600));
  arbre.executer_images(2, 1.0 / 60.0);
  EXPECT_EQ(a.titres, std::vector<std::string>{"Ostrevalden"});
  ASSERT_EQ(a.rendus_forces.size(), 1u);
  EXPECT_EQ(a.rendus_forces[0], glm::ivec2(800, 600));
  EXPECT_EQ(a.dessins, 2);
  EXPECT_EQ(arbre.images_dessinees(), 2u);
  // Débranché : l'affichage nul reprend, sans les réglages de l'autre.
  arbre.regler_affichage(nullptr);
  EXPECT_NE(&arbre.fenetre(), &a);
  EXPECT_EQ(arbre.fenetre().titre(), "");
}
