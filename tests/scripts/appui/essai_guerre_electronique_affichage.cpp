// Image des relèvements goniométriques sur la surcouche (pilote hors écran) : cercles d'erreur orange
// autour des émetteurs ennemis, avec leur genre et leur fréquence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

namespace {

// L'orange des cercles (1,0 ; 0,62 ; 0,2) à 0,85 d'opacité, sur n'importe quel sol.
bool orange(const std::uint8_t* p) { return p[0] > 200 && p[1] > 105 && p[1] < 185 && p[2] < 110; }

}  // namespace

TEST(GuerreElectroniqueImages, CerclesDeGoniometrie) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  essais::BatailleRapide b;
  ASSERT_TRUE(b.ouvrir()) << b.fenetre.erreur();
  moteur::Fenetre& fenetre = b.fenetre;
  moteur::Arbre& arbre = b.arbre;
  jeu::Principal* p = b.p;
  for (jeu::Unite* u : p->liste_unites()) u->vivant = false;
  auto poser = [&](const std::string& t, int camp, glm::vec2 xz) {
    jeu::Unite* u = p->_nouvelle(t, camp, {xz.x, 0.0f, xz.y}, 0.0);
    u->arreter();
    u->vitesse = 0.0;
    return u;
  };
  // Deux Oreilles à l'ouest du village, trois émetteurs ennemis au-delà : un Écho, une Fourmi
  // sur la fréquence 2 (deux stations : cercle serré) et une Grive entendue d'une seule station.
  const glm::vec2 v = p->terrain()->village_centre;
  poser("oreille", 0, v + glm::vec2(-900.0f, -150.0f));
  poser("oreille", 0, v + glm::vec2(-900.0f, 150.0f));
  jeu::Unite* echo = poser("echo", 1, v + glm::vec2(-120.0f, -60.0f));
  jeu::Unite* fourmi = poser("fourmi", 1, v + glm::vec2(40.0f, 80.0f));
  fourmi->frequence = 1;
  poser("grive", 1, v + glm::vec2(-300.0f, 250.0f));
  jeu::GuerreElectronique& ge = *p->ge();
  ge._goniometrie();
  ASSERT_EQ(ge.detections.size(), 3u);
  // Relevés figés pendant les captures : seule la surcouche change.
  p->basculer_pause();
  p->cam()->centrer_sur({v.x - 150.0f, 0.0f, v.y + 60.0f}, true);
  p->cam()->distance = p->cam()->distance_voulue = 700.0;
  p->cam()->placer_vue();
  arbre.executer_images(3, 1.0 / 60.0);
  auto avec = essais::capturer_png(arbre, fenetre, "captures/ge_cercles_goniometrie.png");
  ASSERT_NE(avec, nullptr);
  const std::vector<jeu::DetectionGonio> gardees = ge.detections;
  ge.detections.clear();
  arbre.executer_images(2, 1.0 / 60.0);
  auto sans = essais::capturer_png(arbre, fenetre, "captures/ge_sans_releves.png");
  ASSERT_NE(sans, nullptr);
  const int n_avec = essais::compter_pixels(*avec, orange);
  const int n_sans = essais::compter_pixels(*sans, orange);
  EXPECT_GT(n_avec, n_sans + 800) << n_avec << " contre " << n_sans;
  // Le cercle de l'Écho passe par l'endroit prévu : un pixel orange près de son point le plus à l'est.
  const jeu::DetectionGonio* d = nullptr;
  for (const jeu::DetectionGonio& g : gardees)
    if (g.unite.get() == echo) d = &g;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->genre, "brouilleur");
  const moteur::Camera3D& cam = *p->cam()->camera;
  glm::vec3 est = d->pos + glm::vec3(float(d->rayon), 0.0f, 0.0f);
  est.y = p->terrain()->hauteur(est.x, est.z) + 1.0f;
  ASSERT_FALSE(cam.derriere(est));
  const glm::vec2 s = cam.projeter(est) / static_cast<float>(p->echelle_ui());
  int proches = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const int x = int(s.x) + dx, y = int(s.y) + dy;
      if (x < 0 || y < 0 || x >= avec->largeur() || y >= avec->hauteur()) continue;
      proches += orange(avec->pixels().data() + (std::size_t(y) * avec->largeur() + x) * 4) ? 1 : 0;
    }
  EXPECT_GT(proches, 0) << s.x << ", " << s.y;
}
