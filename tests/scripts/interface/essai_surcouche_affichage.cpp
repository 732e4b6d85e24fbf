// Images de la surcouche (pilote hors écran, 1280×720 et rendu forcé 1920×1080) : barres de santé et jauges de près,
// symboles de carte de loin, liste sous le feu et barre de compagnie en bas à gauche.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

namespace {

// Part des pixels d'un rectangle qui s'écartent du gris moyen (quelque chose y est dessiné).
double part_coloree(const moteur::Image& img, int x0, int y0, int l, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + l; ++x) {
      const std::uint8_t* p = img.pixels().data() + (y * img.largeur() + x) * 4;
      const int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
      if (mx - mn > 60) ++n;
    }
  return static_cast<double>(n) / (l * h);
}

}  // namespace

TEST(SurcoucheImages, BarresDePresSymbolesDeLoinEtBarreDeCompagnie) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  // À 1280×720, puis en rendu forcé 1920×1080 (échelle de l'interface 1,5).
  for (const bool grand : {false, true}) {
  SCOPED_TRACE(grand);
  std::vector<std::string> options{"--partie-rapide"};
  if (grand) options.insert(options.end(), {"--rendu", "1920x1080"});
  moteur::Arguments::definir(options);
  const std::string suffixe = grand ? "_1920" : "_1280";
  const int haut = grand ? 1080 : 720;
  const float e = grand ? 1.5f : 1.0f;
  moteur::Arbre arbre;
  auto* p = essais::ouvrir_bataille(arbre, fenetre);
  ASSERT_NE(p, nullptr);
  p->activer_regles(false);
  p->autoriser_tir({false, false});
  jeu::Interface& h = *p->interface();
  h._t_aide = 100.0;
  auto capturer = [&](const std::string& nom) {
    arbre.executer_images(3, 1.0 / 60.0);
    const std::string chemin = "captures/surcouche_" + nom + suffixe + ".png";
    auto futur = fenetre.capturer_png_suivante(chemin);
    arbre.executer_images(1, 1.0 / 60.0);
    EXPECT_TRUE(futur.pret() && futur.valeur()) << chemin;
    auto img = moteur::lire_png(chemin);
    EXPECT_NE(img, nullptr) << chemin;
    return img;
  };
  // Les unités de combat du joueur et leur centre.
  std::vector<jeu::Unite*> miennes;
  glm::vec3 centre{0.0f};
  for (jeu::Unite* u : p->liste_unites())
    if (u->camp == p->joueur() && u->vivant && !u->est_fixe() && !u->aerien && !u->est_logistique()) {
      miennes.push_back(u);
      centre += u->position();
    }
  ASSERT_GE(miennes.size(), 4u);
  centre /= static_cast<float>(miennes.size());
  auto regarder = [&](glm::vec3 c, double d) {
    p->cam()->centrer_sur(c, true);
    p->cam()->distance = p->cam()->distance_voulue = d;
    p->cam()->placer_vue();
  };

  // 1. De près : trois unités abîmées (une choisie, avec ses jauges), sous le feu.
  jeu::Unite* u0 = miennes[0];
  for (std::size_t i = 0; i < 3; ++i) {
    miennes[i]->pv = miennes[i]->pv_max * (0.85 - 0.3 * static_cast<double>(i));
    miennes[i]->sous_feu_jusqu = p->temps() + 30.0;
  }
  u0->carburant = 0.6 * u0->carburant_max;
  p->selectionner({u0});
  regarder(u0->position(), 110.0);
  h._t_lent = 0.0;
  auto pres = capturer("barres");
  ASSERT_NE(pres, nullptr);
  EXPECT_EQ(h.symboles_dessines, 0);
  EXPECT_TRUE(h.boite_feu->visible());

  // 2. De loin : les symboles des unités et des sections.
  p->selectionner({});
  regarder(centre, 650.0);
  auto loin = capturer("symboles");
  ASSERT_NE(loin, nullptr);
  EXPECT_GT(h.symboles_dessines, 0);
  // La barre de compagnie, à droite de la minicarte en bas : des icônes aux bords colorés.
  ASSERT_FALSE(h.icones_compagnie.empty());
  EXPECT_GT(part_coloree(*loin, static_cast<int>(190 * e), haut - static_cast<int>(56 * e), static_cast<int>(200 * e),
                         static_cast<int>(44 * e)),
            0.02);
  }
}
