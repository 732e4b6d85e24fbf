// Les rayures des champs labourés, de près et de loin, sur les deux cartes (pilote hors écran, sol
// réaliste, sans interface, unités ni brouillard de guerre). Loin, où un pixel couvre plus d'un mètre de
// sol, elles scintillaient : deux images prises à 0,7 m de caméra l'une de l'autre (un quart de leur
// période) y différaient comme deux bruits. Près, elles doivent rester aussi marquées. Les PNG sont
// écrits dans le dossier « captures » du dossier courant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/maths/maths.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/controle.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

namespace {

double luminance(const moteur::Image& im, int x, int y) {
  const std::uint8_t* p = im.pixel(x, y);
  return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
}

// Le sol sous chaque rangée de l'image, à la colonne du milieu : la longueur de sol qu'un pixel y couvre
// (m, vide au-dessus de l'horizon).
std::vector<std::optional<double>> empreintes(const jeu::CameraCommandement& cam, int l, int h) {
  std::vector<std::optional<double>> e(static_cast<std::size_t>(h));
  for (int y = 0; y + 1 < h; ++y) {
    const auto a = cam.plan_sous({l * 0.5f, y + 0.5f}), b = cam.plan_sous({l * 0.5f, y + 1.5f});
    if (a && b) e[static_cast<std::size_t>(y)] = glm::distance(*a, *b);
  }
  return e;
}

// Un pixel de champ labouré ou de chaume : rouge nettement au-dessus du vert et du bleu (l'herbe, les
// bois, le ciel, la route grise et ses accotements n'en sont pas).
bool champ(const moteur::Image& im, int x, int y) {
  const std::uint8_t* p = im.pixel(x, y);
  return p[0] >= p[1] + 12 && p[0] >= p[2] + 30;
}

// Écart moyen de luminance (0..255) entre deux images, sur les pixels de champ des rangées choisies.
double ecart(const moteur::Image& a, const moteur::Image& b, const std::vector<bool>& rangees, long* compte) {
  double s = 0.0;
  long n = 0;
  for (int y = 0; y < a.hauteur(); ++y) {
    if (!rangees[static_cast<std::size_t>(y)]) continue;
    for (int x = 0; x < a.largeur(); ++x)
      if (champ(a, x, y)) {
        s += std::abs(luminance(a, x, y) - luminance(b, x, y));
        ++n;
      }
  }
  *compte = n;
  return n ? s / n : 0.0;
}

// Énergie des détails fins : écart moyen de luminance entre pixels voisins, sur les pixels de champ
// (eux et leurs voisins) des rangées choisies.
double detail(const moteur::Image& a, const std::vector<bool>& rangees, long* compte) {
  double s = 0.0;
  long n = 0;
  for (int y = 0; y + 1 < a.hauteur(); ++y) {
    if (!rangees[static_cast<std::size_t>(y)]) continue;
    for (int x = 0; x + 1 < a.largeur(); ++x)
      if (champ(a, x, y) && champ(a, x + 1, y) && champ(a, x, y + 1)) {
        s += std::abs(luminance(a, x, y) - luminance(a, x + 1, y)) + std::abs(luminance(a, x, y) - luminance(a, x, y + 1));
        ++n;
      }
  }
  *compte = n;
  return n ? s / n : 0.0;
}

struct VueRayures {
  const char* nom;
  bool grand;
  glm::vec2 cible;  // en mètres de la petite carte, multipliés par E
  double distance;
  double lacet;
};

}  // namespace

TEST(RayuresImages, ChampsLointainsSansScintillementEtRayuresDePres) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  // Horloges arrêtées : ni le vent dans les arbres ni la caméra ne bougent d'une image à l'autre.
  const bool virtuel_pose = !moteur::Horloges::virtuel();
  if (virtuel_pose) moteur::Horloges::activer_virtuel(0.0);
  for (const bool grand : {false, true}) {
    SCOPED_TRACE(grand ? "grande carte" : "petite carte");
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide", "--terrain-realiste"});
    moteur::Arbre arbre;
    moteur::CaptureJournal journal;  // le programme du sol compile (sinon un avertissement)
    jeu::Principal* p = essais::ouvrir_bataille(arbre, fenetre, grand);
    ASSERT_NE(p, nullptr);
    p->vision()->actif = false;
    if (p->interface() && p->interface()->couche) p->interface()->couche->cacher();
    for (jeu::Unite* u : p->liste_unites()) u->regler_visible(false);
    arbre.regler_pause(true);
    jeu::CameraCommandement& cam = *p->cam();
      const std::string suffixe = grand ? "_grande" : "_petite";
    auto placer = [&](glm::vec2 c, double distance, double lacet) {
      cam.lacet = cam.lacet_voulu = lacet;
      cam.distance = cam.distance_voulue = distance;
      cam.centrer_sur({c.x, 0.0f, c.y}, true);
    };
    auto capturer = [&](const std::string& nom) {
      arbre.executer_images(4, 1.0 / 60.0);
      return essais::capturer_png(arbre, fenetre, "captures/rayures_" + nom + suffixe + ".png");
    };

    // 1. Loin : la vue de départ, puis la même à 0,7 m, sur les rangées où un pixel couvre plus d'un mètre.
    const glm::vec3 depart = cam.cible;
    auto loin = capturer("loin");
    ASSERT_NE(loin, nullptr);
    const auto emp = empreintes(cam, loin->largeur(), loin->hauteur());
    std::vector<bool> lointaines(emp.size()), proches(emp.size());
    int n_loin = 0;
    for (std::size_t y = 0; y < emp.size(); ++y) n_loin += lointaines[y] = emp[y] && *emp[y] > 1.0;
    ASSERT_GT(n_loin, 40) << "trop peu de sol lointain dans la vue de départ";
    placer({depart.x + 0.7f, depart.z}, cam.distance, cam.lacet);
    auto loin_decale = capturer("loin_decale");
    ASSERT_NE(loin_decale, nullptr);
    long px_loin = 0;
    const double scintillement = ecart(*loin, *loin_decale, lointaines, &px_loin);
    std::filesystem::remove("captures/rayures_loin_decale" + suffixe + ".png");

    // 2. Près : à 90 m du champ le plus proche du centre de la vue de départ, sur les rangées où un pixel
    // couvre moins de 30 cm (plus de neuf pixels par rayure).
    std::optional<glm::vec3> sur_champ;
    float meilleur = 1e9f;
    for (int y = 0; y < loin->hauteur(); y += 4)
      for (int x = 0; x < loin->largeur(); x += 4) {
        const float d = glm::distance(glm::vec2(x, y), glm::vec2(loin->largeur(), loin->hauteur()) * 0.5f);
        // Un carré de 9 × 9 pixels tout en champ : pas un bord ni un accotement de la route.
        bool plein = d < meilleur && x >= 4 && y >= 4 && x + 4 < loin->largeur() && y + 4 < loin->hauteur();
        for (int j = -4; plein && j <= 4; ++j)
          for (int i = -4; plein && i <= 4; ++i) plein = champ(*loin, x + i, y + j);
        if (!plein) continue;
        if (const auto q = cam.sol_sous({x + 0.5f, y + 0.5f})) {
          sur_champ = q;
          meilleur = d;
        }
      }
    ASSERT_TRUE(sur_champ.has_value()) << "aucun champ dans la vue de départ";
    placer({sur_champ->x, sur_champ->z}, 90.0, -moteur::PI / 2.0);
    auto pres = capturer("pres");
    ASSERT_NE(pres, nullptr);
    const auto emp_p = empreintes(cam, pres->largeur(), pres->hauteur());
    int n_pres = 0;
    for (std::size_t y = 0; y < emp_p.size(); ++y) n_pres += proches[y] = emp_p[y] && *emp_p[y] < 0.3;
    ASSERT_GT(n_pres, 200);
    long px_pres = 0;
    const double rayures = detail(*pres, proches, &px_pres);
    std::fprintf(stderr, "[essai] %s : scintillement lointain %.2f sur %ld pixels, détail de près %.2f sur %ld pixels\n",
                 grand ? "grande carte" : "petite carte", scintillement, px_loin, rayures, px_pres);
    // Mesuré (écarts de luminance sur 255). Rayures non filtrées : scintillement 7,3 (petite carte) et
    // 8,0 (grande), détail de près 2,0 et 1,8. Filtrées : scintillement 1,0 et 0,5, détail inchangé.
    // Sans aucune rayure : scintillement 0,75 et 0,42 (le sol qui glisse d'une fraction de pixel), détail
    // 0,2. Un moiré revenu dépasse donc 2,5 ; des rayures effacées de près tombent sous 1,2.
    EXPECT_GT(px_loin, 5000);
    EXPECT_LT(scintillement, 2.5);
    EXPECT_GT(px_pres, 20000);
    EXPECT_GT(rayures, 1.2);
    EXPECT_FALSE(journal.contient("programme")) << journal.texte();
    arbre.regler_affichage(nullptr);
  }
  if (virtuel_pose) moteur::Horloges::desactiver_virtuel();
  moteur::Arguments::definir(std::vector<std::string>{});
}
