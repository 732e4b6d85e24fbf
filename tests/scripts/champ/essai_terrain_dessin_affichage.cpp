// Images du champ de bataille rendues hors écran (pilote SDL « offscreen ») : vue de départ, village
// et pont, bois et talus, grande carte vue de haut, dans les deux styles de sol. Les PNG sont écrits
// dans le dossier « captures » du dossier courant.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/controle.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/vision.h"
#include "scripts/ecrans.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

namespace {

struct Vue {
  const char* nom;
  bool grand;
  // Place la caméra sur la carte construite.
  void (*placer)(jeu::Principal&);
  // Proportion minimale de l'image occupée par l'eau (la rivière doit se voir sous le pont).
  double eau_min = 0.0;
};

void placer(jeu::Principal& p, glm::vec2 centre, double distance, double lacet) {
  p.cam()->lacet = p.cam()->lacet_voulu = lacet;
  p.cam()->distance = p.cam()->distance_voulue = distance;
  p.cam()->centrer_sur({centre.x, 0.0f, centre.y}, true);
}

const Vue VUES[] = {
    {"depart", false, [](jeu::Principal&) {}},
    {"village_pont", false,
     [](jeu::Principal& p) {
       const glm::vec2 c = (p.terrain()->village_centre + p.terrain()->pont.centre) * 0.5f;
       placer(p, c, 260.0, -2.2);
     },
     0.05},
    {"bois_talus", false,
     [](jeu::Principal& p) {
       const auto& t = p.terrain()->talus.front();
       placer(p, (t.a + t.b) * 0.5f, 150.0, 0.6);
     }},
    {"grande_carte", true, [](jeu::Principal& p) { placer(p, {0.0f, 0.0f}, 9000.0, -moteur::PI / 2.0); }},
};

// Ce qu'une image du champ de bataille doit montrer, mesuré sur ses pixels (0..255).
struct Mesures {
  double ecart = 0;   // écart type de la luminance
  double sol = 0;     // proportion des pixels de terre, d'herbe ou de bois : vert au-dessus du bleu de 8
  double champs = 0;  // proportion des pixels jaunes ou bruns (rouge au-dessus du vert) : champs, terre, toits
  double eau = 0;     // proportion des pixels bleutés (bleu au-dessus du vert) : eau, mais aussi ciel et brume
};

Mesures mesurer(const moteur::Image& img) {
  Mesures m;
  double s = 0, s2 = 0;
  const int n = img.largeur() * img.hauteur();
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* p = img.pixels().data() + k * 4;
    const double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    s += l;
    s2 += l * l;
    m.sol += p[1] > p[2] + 8;
    m.champs += p[0] > p[1];
    m.eau += p[2] > p[1];
  }
  m.ecart = std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n)));
  m.sol /= n;
  m.champs /= n;
  m.eau /= n;
  return m;
}

TEST(TerrainImages, VuesDuChampDeBatailleDansLesDeuxStyles) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  for (const char* style : {"--terrain-realiste", "--terrain-origine"})
    for (const Vue& v : VUES) {
      moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide", style});
      moteur::Arbre arbre;
      arbre.regler_affichage(&fenetre);
      jeu::installer_services(arbre);
      jeu::enregistrer_ecrans(arbre);
      arbre.service<jeu::Campagne>()->grande_carte = v.grand;
      moteur::CaptureJournal journal;
      arbre.changer_ecran("principal");
      arbre.executer_images(1, 1.0 / 60.0);
      auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
      ASSERT_NE(p, nullptr);
      v.placer(*p);
      // Le terrain seul est mesuré : l'interface de bataille est cachée.
      if (p->interface() && p->interface()->couche) p->interface()->couche->cacher();
      arbre.executer_images(3, 1.0 / 60.0);
      const std::string chemin = std::string("captures/terrain_") + v.nom + "_" + (style + 10) + ".png";
      p->vision()->actif = false;  // le terrain seul, sans brouillard de guerre (remis au sol à chaque image)
      auto futur = fenetre.capturer_png_suivante(chemin);
      arbre.executer_images(1, 1.0 / 60.0);
      ASSERT_TRUE(futur.pret());
      EXPECT_TRUE(futur.valeur()) << chemin;
      // Les trois programmes de surface compilent (sinon un avertissement et le matériau standard).
      EXPECT_FALSE(journal.contient("programme")) << journal.texte();
      auto img = moteur::lire_png(chemin);
      ASSERT_NE(img, nullptr);
      EXPECT_EQ(img->largeur(), 1280);
      // Seuils tirés des images mesurées, avec de la marge des deux côtés. Images justes : écart type
      // de 6,6 (grande carte dans la brume, sol d'origine) à 21,5 ; sol de 0,86 (grande carte réaliste,
      // brume et rivière) à 0,99 ; champs de 0,25 à 0,58 en style réaliste ; eau de 0,074 à 0,086 sur la
      // vue du pont. Fautes provoquées : rien du terrain dessiné (ciel et brume seuls), écart type sous
      // 0,9 et sol 0 ; sol et bordure absents, sol sous 0,08 ; sol d'une seule couleur, champs 0 ; eau
      // absente, eau de 0,015 à 0,028 (les rives restent bleutées). Il faut donc au moins 70 % de sol
      // (un ciel, une brume ou un vide de plus de 30 % échoue), un écart type de 3 (une image presque
      // unie échoue), 10 % de champs en style réaliste et 5 % d'eau là où la rivière passe.
      const Mesures m = mesurer(*img);
      EXPECT_GT(m.ecart, 3.0) << chemin;
      EXPECT_GT(m.sol, 0.7) << chemin;
      if (std::string(style) == "--terrain-realiste") {
        EXPECT_GT(m.champs, 0.1) << chemin;
      }
      EXPECT_GE(m.eau, v.eau_min) << chemin;
      arbre.regler_affichage(nullptr);
    }
  moteur::Arguments::definir(std::vector<std::string>{});
}

}  // namespace
