// Trait d'ordre sur le sol : ruban sans éclairage, additif, par-dessus tout, effacé en temps réel
// même pendant la pause.
#include <gtest/gtest.h>

#include <algorithm>

#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/scene.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/principal.h"
#include "scripts/ecrans.h"

namespace {

// Une bataille rapide ouverte sans affichage.
struct Bataille {
  moteur::Arbre arbre;
  jeu::Principal* p = nullptr;
  Bataille() {
    jeu::installer_services(arbre);
    jeu::enregistrer_ecrans(arbre);
    moteur::Arguments::definir(std::vector<std::string>{});
    arbre.changer_ecran("principal");
    arbre.executer_images(1, 1.0 / 60.0);
    p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  }
};

}  // namespace

TEST(TraitMonde, TraitDOrdreSEffaceEnTempsReelPendantLaPause) {
  Bataille b;
  ASSERT_NE(b.p, nullptr);
  b.arbre.regler_pause(true);
  b.p->trait_monde({{0.0f, 0.0f, 0.0f}}, {1.0f, 1.0f, 1.0f}, false);
  EXPECT_EQ(b.p->trouver("TraitOrdre"), nullptr);
  b.p->trait_monde({{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {80.0f, 0.0f, 30.0f}}, {0.45f, 0.88f, 1.0f}, false);
  auto* t = b.p->trouver_type<moteur::InstanceMaillage>("TraitOrdre");
  ASSERT_NE(t, nullptr);
  const auto& m = *t->materiau;
  EXPECT_TRUE(m.sans_eclairage);
  EXPECT_TRUE(m.sans_test_profondeur);
  EXPECT_TRUE(m.double_face);
  EXPECT_EQ(m.melange, moteur::Melange::additif);
  EXPECT_FALSE(t->projette_ombre);
  // Opacité des sommets : 0,35 au départ, 1 au bout ; la pointe de flèche en plus.
  const auto& coul = t->maillage->couleurs;
  // Ligne ouverte lissée et rééchantillonnée : deux sommets par point, puis les trois de la flèche.
  ASSERT_GE(coul.size(), 3u * 2u + 3u);
  ASSERT_EQ((coul.size() - 3) % 2, 0u);
  EXPECT_NEAR(coul.front().a, 0.35f, 1e-5f);
  EXPECT_NEAR(coul[coul.size() - 4].a, 1.0f, 1e-5f);
  EXPECT_LT(coul[2].a, coul[coul.size() - 6].a);
  // Largeur : distance de caméra × 0,011 bornée à 1,5..9.
  const float demi = glm::length(t->maillage->positions[1] - t->maillage->positions[0]) / 2.0f;
  EXPECT_NEAR(demi, std::clamp(b.p->cam()->distance * 0.011, 1.5, 9.0), 1e-3);
  // Bornes de la largeur : 9 m de loin, 1,5 m de près.
  for (auto [distance, attendu] : {std::pair{1000.0, 9.0f}, std::pair{50.0, 1.5f}}) {
    b.p->cam()->distance = distance;
    b.p->trait_monde({{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}}, {1.0f, 1.0f, 1.0f}, true);
    auto* r = dynamic_cast<moteur::InstanceMaillage*>(b.p->enfants().back().get());
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(glm::length(r->maillage->positions[1] - r->maillage->positions[0]) / 2.0f, attendu, 1e-3f);
    r->liberer();
  }
  // En pause, l'échelle du temps à 2 : 0,6 s tel quel puis 1,6 s d'effacement, en temps réel.
  b.arbre.regler_echelle_temps(2.0);
  b.arbre.executer_images(30, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(t->materiau->albedo.a, 1.0f);
  b.arbre.executer_images(54, 1.0 / 60.0);  // 1,4 s en tout
  EXPECT_NEAR(t->materiau->albedo.a, 0.5f, 0.03f);
  b.arbre.executer_images(60, 1.0 / 60.0);
  EXPECT_EQ(b.p->trouver("TraitOrdre"), nullptr);
  // Contour fermé : opacité 0,9 partout, pas de flèche.
  b.p->trait_monde({{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}}, {0.45f, 1.0f, 0.55f}, true);
  auto* z = b.p->trouver_type<moteur::InstanceMaillage>("TraitOrdre");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->maillage->couleurs.size(), 4u * 2u);
  for (const auto& c : z->maillage->couleurs) EXPECT_NEAR(c.a, 0.9f, 1e-5f);
}

