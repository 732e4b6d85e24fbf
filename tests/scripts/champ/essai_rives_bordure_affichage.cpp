// Images hors écran des rives de la rivière vues de loin et de la vue vers l'est au-delà du bord de
// la carte (la bordure doit porter le sol jusqu'à l'horizon), écrites dans « captures ».
#include <gtest/gtest.h>

#include <filesystem>

#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/scene/camera.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/controle.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

namespace {

struct Vue {
  const char* nom;
  glm::vec2 centre;
  double distance;
  double lacet;
};

struct Rendu {
  moteur::ImagePartagee img;
  glm::mat4 vue_projection{1.0f};
  glm::vec3 oeil{0.0f};
  // Pixel d'un point du monde (hors de l'image si derrière).
  glm::vec2 pixel(const glm::vec3& p) const {
    const glm::vec4 c = vue_projection * glm::vec4(p, 1.0f);
    if (c.w <= 0.0f) return {-1.0f, -1.0f};
    return {(c.x / c.w * 0.5f + 0.5f) * img->largeur(), (0.5f - c.y / c.w * 0.5f) * img->hauteur()};
  }
  const std::uint8_t* px(glm::vec2 p) const {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    if (x < 0 || y < 0 || x >= img->largeur() || y >= img->hauteur()) return nullptr;
    return img->pixels().data() + (static_cast<std::size_t>(y) * img->largeur() + x) * 4;
  }
};

Rendu rendre(moteur::Fenetre& f, const Vue& v) {
  Rendu r;
  moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
  moteur::Arbre arbre;
  auto* p = essais::ouvrir_bataille(arbre, f);
  if (!p) return r;
  p->vision()->actif = false;  // le terrain seul
  p->cam()->lacet = p->cam()->lacet_voulu = v.lacet;
  p->cam()->distance = p->cam()->distance_voulue = v.distance;
  p->cam()->centrer_sur({v.centre.x, 0.0f, v.centre.y}, true);
  // Le terrain seul est mesuré : l'interface de bataille est cachée.
  if (p->interface() && p->interface()->couche) p->interface()->couche->cacher();
  arbre.executer_images(3, 1.0 / 60.0);
  const std::string chemin = std::string("captures/") + v.nom + ".png";
  auto futur = f.capturer_png_suivante(chemin);
  arbre.executer_images(1, 1.0 / 60.0);
  const moteur::Camera3D& cam = *p->cam()->camera;
  r.oeil = cam.position_globale();
  r.vue_projection = cam.matrice_projection() * cam.matrice_vue();
  arbre.regler_affichage(nullptr);
  moteur::Arguments::definir(std::vector<std::string>{});
  if (futur.pret() && futur.valeur()) r.img = moteur::lire_png(chemin);
  return r;
}

TEST(RivesBordureImages, RivesAuLoinEtSolJusquALHorizonALEst) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  const jeu::EchelleCarte petite;  // la bataille rapide de l'essai
  // Les rives au loin, là où le sol est dessiné à grandes mailles (à plus de 700 m de l'oeil) : l'eau
  // suit la rive au lieu des mailles.
  const Rendu rives = rendre(fenetre, {"rives_au_loin", {-250.0f, 200.0f}, petite.DIST_MAX,
                                       -moteur::PI / 2.0});
  ASSERT_NE(rives.img, nullptr);
  // Le long du cours, au loin : à 4 m en deçà de la rive, de l'eau ; à 6 m au-delà, la berge.
  int points = 0, eau_dedans = 0, eau_dehors = 0;
  const double lit = petite.LIT_RIVIERE;
  for (double z = -700.0; z <= 700.0; z += 4.0)
    for (double cote : {-1.0, 1.0}) {
      const double x = petite.riviere_x(z);
      const glm::vec2 n = glm::normalize(glm::vec2(1.0, -petite.riviere_dx(z)));
      const glm::vec3 dedans(x + n.x * cote * (lit - 4.0), 1.0, z + n.y * cote * (lit - 4.0));
      const glm::vec3 dehors(x + n.x * cote * (lit + 6.0), 2.3, z + n.y * cote * (lit + 6.0));
      if (glm::distance(dedans, rives.oeil) < 700.0) continue;
      const std::uint8_t *a = rives.px(rives.pixel(dedans)), *b = rives.px(rives.pixel(dehors));
      if (!a || !b) continue;
      ++points;
      eau_dedans += a[2] > a[1];
      eau_dehors += b[2] > b[1];
    }
  EXPECT_GT(points, 100);
  EXPECT_GE(eau_dedans, points * 0.95) << eau_dedans << " / " << points;
  EXPECT_LE(eau_dehors, points * 0.05) << eau_dehors << " / " << points;
  // Vers l'est, de biais depuis le bord : le haut de l'image est du sol jusqu'à la brume, pas le vide
  // gris du fond. Avant la correction, le haut à droite montrait le vide au-delà de 1500 m.
  const Rendu est = rendre(fenetre, {"bordure_est", {750.0f, 200.0f}, petite.DIST_MAX,
                                     -moteur::PI / 2.0 - 0.6});
  ASSERT_NE(est.img, nullptr);
  int haut = 0, sol = 0;
  for (int y = 0; y < est.img->hauteur() / 6; y += 2)
    for (int x = 0; x < est.img->largeur(); x += 2) {
      const std::uint8_t* c = est.px({x, y});
      ++haut;
      sol += c[1] > c[2] + 8;
    }
  EXPECT_GT(sol, haut * 0.95) << sol << " / " << haut;
}

}  // namespace
