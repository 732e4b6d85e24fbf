// Images de la vue subjective de l'Aiguille (pilote hors écran) : la vue de jour avec son HUD, la
// caméra thermique en gris, la liaison perdue, une plongée verrouillée, le fil laissé au sol vu de la
// caméra de commandement, et le HUD en 1920 × 1080.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/rendu/rendu_gl.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/controles.h"
#include "scripts/appui/aiguille.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

namespace {

// Le vert du HUD (#6CFF8E) et l'ambre du verrou (#FFB547), à peu près.
bool vert_hud(const std::uint8_t* p) { return p[0] > 70 && p[0] < 150 && p[1] > 200 && p[2] > 100 && p[2] < 180; }
bool ambre(const std::uint8_t* p) { return p[0] > 220 && p[1] > 150 && p[1] < 205 && p[2] < 110; }
bool noir(const std::uint8_t* p) { return p[0] < 12 && p[1] < 12 && p[2] < 14; }
bool gris(const std::uint8_t* p) { return std::abs(p[0] - p[1]) <= 3 && std::abs(p[1] - p[2]) <= 3; }

struct Scene {
  moteur::Fenetre fenetre;
  moteur::Arbre arbre;
  jeu::Principal* p = nullptr;
  jeu::Aiguille* a = nullptr;
  jeu::Unite* eq = nullptr;
  bool ouvrir(glm::ivec2 taille = {1280, 720}) {
    std::filesystem::create_directories("captures");
    moteur::OptionsFenetre o;
    o.synchro_verticale = false;
    o.taille = taille;
    if (!fenetre.ouvrir(o)) return false;
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    p = essais::ouvrir_bataille(arbre, fenetre);
    if (!p) return false;
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    p->interface()->_t_aide = 100.0;
    a = p->aiguille().get();
    for (jeu::Unite* u : p->liste_unites())
      if (u->type == "pilotes" && u->camp == p->joueur()) eq = u;
    return a && eq;
  }
  // Lance et monte le drone à 35 m, tourné vers l'est (vers l'ennemi).
  void lancer(const std::string& camera = "jour") {
    a->choix.camera = camera;
    ASSERT_TRUE(a->decoller(eq));
    glm::vec3 q = a->drone->position();
    q.y = p->terrain()->hauteur_sol(q.x, q.z) + 35.0f;
    a->drone->regler_position(q);
    a->lacet = -M_PI / 2.0;
    a->tangage = -0.25;
    arbre.executer_images(3, 1.0 / 60.0);
  }
};

}  // namespace

TEST(AiguilleImages, VueSubjectiveThermiqueEtLiaisonPerdue) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Scene s;
  ASSERT_TRUE(s.ouvrir()) << s.fenetre.erreur();
  s.lancer();
  auto jour = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_vue_jour.png");
  ASSERT_NE(jour, nullptr);
  // Le HUD se voit (équerres, jauges, textes, boutons) ; celui de la bataille non.
  EXPECT_GT(essais::compter_pixels(*jour, vert_hud), 1500);
  EXPECT_LT(essais::compter_pixels(*jour, gris), jour->largeur() * jour->hauteur() / 2);
  // Thermique : l'image 3D est en gris.
  s.a->sortir();
  s.a->_perdre();
  s.arbre.executer_images(2, 1.0 / 60.0);
  s.lancer("thermique");
  auto th = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_vue_thermique.png");
  ASSERT_NE(th, nullptr);
  EXPECT_GT(essais::compter_pixels(*th, gris), th->largeur() * th->hauteur() * 3 / 4);
  // Liaison perdue : l'écran presque noir, deux lignes de texte.
  s.a->_couper("Fil cassé (accroché)");
  s.a->_perdre();
  auto perdu = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_liaison_perdue.png");
  ASSERT_NE(perdu, nullptr);
  const int n = perdu->largeur() * perdu->hauteur();
  EXPECT_GT(essais::compter_pixels(*perdu, noir), n * 9 / 10);
  EXPECT_LT(essais::compter_pixels(*perdu, noir), n - 2000);
  // Rien d'autre : la place de la minicarte (en bas à gauche) est noire aussi.
  EXPECT_TRUE(noir(perdu->pixels().data() + (static_cast<std::size_t>(620) * perdu->largeur() + 80) * 4));
  s.arbre.executer_images(90, 1.0 / 60.0);
  EXPECT_FALSE(s.a->actif);
}

TEST(AiguilleImages, PlongeeVerrouilleeEtFilAuSol) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Scene s;
  ASSERT_TRUE(s.ouvrir()) << s.fenetre.erreur();
  s.lancer();
  // Une cible au milieu de l'image, 120 m devant.
  glm::vec3 q = s.a->drone->position() + glm::vec3(120.0f, 0.0f, 0.0f);
  jeu::Unite* c = s.p->_nouvelle("tarkan_v", jeu::Unite::KOSTRAVA, q, 0.0);
  ASSERT_NE(c, nullptr);
  c->arreter();
  const glm::vec3 vise = c->position() + glm::vec3(0.0f, 1.2f, 0.0f);
  const glm::vec3 dd = vise - s.a->drone->position();
  s.a->tangage = std::atan2(dd.y, std::hypot(dd.x, dd.z));
  s.arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_EQ(s.a->verrouiller(), c);
  ASSERT_TRUE(s.a->plonger());
  s.arbre.executer_images(20, 1.0 / 60.0);
  auto pl = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_plongee.png");
  ASSERT_NE(pl, nullptr);
  EXPECT_TRUE(s.a->plongee);
  EXPECT_GT(essais::compter_pixels(*pl, ambre), 300);
  // Le drone perdu plus loin, son fil reste : vu de la caméra de commandement.
  s.a->plongee = false;
  s.a->verrou = nullptr;
  const glm::vec3 o = s.eq->position();
  s.a->fil_points.clear();
  for (int k = 0; k <= 30; ++k) {
    const glm::vec3 f = o + glm::vec3(6.0f * k, 0.0f, 20.0f * std::sin(k * 0.3f));
    s.a->fil_points.emplace_back(f.x, s.p->terrain()->hauteur_sol(f.x, f.z) + 0.15f, f.z);
  }
  s.a->_couper("essai");
  s.a->_perdre();
  s.arbre.executer_images(90, 1.0 / 60.0);
  ASSERT_FALSE(s.a->actif);
  s.p->basculer_pause();
  for (jeu::Unite* u : s.p->liste_unites()) u->regler_visible(false);
  s.p->cam()->centrer_sur(o + glm::vec3(90.0f, 0.0f, 0.0f), true);
  s.p->cam()->distance = s.p->cam()->distance_voulue = 120.0;
  s.p->cam()->placer_vue();
  s.arbre.executer_images(3, 1.0 / 60.0);
  auto avec = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_fil_au_sol.png");
  ASSERT_NE(avec, nullptr);
  for (auto& n : s.a->fils[0].noeuds) n->regler_visible(false);
  s.arbre.executer_images(2, 1.0 / 60.0);
  auto sans = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_sans_fil.png");
  ASSERT_NE(sans, nullptr);
  // Les pixels que le fil éclaircit nettement.
  int eclaircis = 0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(avec->largeur() * avec->hauteur()); ++k) {
    const std::uint8_t* x = avec->pixels().data() + k * 4;
    const std::uint8_t* y = sans->pixels().data() + k * 4;
    eclaircis += (x[0] + x[1] + x[2]) - (y[0] + y[1] + y[2]) > 60 ? 1 : 0;
  }
  EXPECT_GT(eclaircis, 150);
}

TEST(AiguilleImages, VueSubjectiveAuDetailDeSonChamp) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Scene s;
  ASSERT_TRUE(s.ouvrir()) << s.fenetre.erreur();
  s.lancer();
  // Le champ de la caméra du drone, plus large que celui de commandement, avance les niveaux de détail.
  moteur::Camera3D& cam = *s.a->camera;
  ASSERT_GT(cam.echelle_detail, 1.2f);
  const float echelle = cam.echelle_detail;
  auto detail = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_vue_detail.png");
  ASSERT_NE(detail, nullptr);
  const std::size_t triangles = s.fenetre.rendu().statistiques().triangles;
  // La même vue avec les distances de commandement : bien plus de triangles pour presque la même image
  // (ni trou dans le sol, ni bois ou horizon disparus).
  cam.echelle_detail = 1.0f;
  s.arbre.executer_images(2, 1.0 / 60.0);
  auto plein = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_vue_plein_detail.png");
  ASSERT_NE(plein, nullptr);
  EXPECT_LT(triangles, s.fenetre.rendu().statistiques().triangles * 3 / 4);
  ASSERT_EQ(detail->pixels().size(), plein->pixels().size());
  int ecarts = 0;
  for (std::size_t k = 0; k + 3 < detail->pixels().size(); k += 4) {
    int e = 0;
    for (int c = 0; c < 3; ++c) e = std::max(e, std::abs(detail->pixels()[k + c] - plein->pixels()[k + c]));
    ecarts += e > 40;
  }
  EXPECT_LT(ecarts, detail->largeur() * detail->hauteur() / 50) << ecarts;
  cam.echelle_detail = echelle;
}

TEST(AiguilleImages, HudEn1920Sur1080) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Scene s;
  ASSERT_TRUE(s.ouvrir({1920, 1080})) << s.fenetre.erreur();
  s.p->regler_echelle_ui(1.5);
  s.lancer();
  auto im = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_hud_1920.png");
  ASSERT_NE(im, nullptr);
  ASSERT_EQ(im->largeur(), 1920);
  // Le bouton « Quitter la vue » est en haut à droite, à l'échelle : son cadre vert y est.
  const auto r = s.a->rects_boutons().at("quitter");
  int n = 0;
  for (int y = static_cast<int>(r.position.y * 1.5f); y < static_cast<int>(r.fin().y * 1.5f); ++y)
    for (int x = static_cast<int>(r.position.x * 1.5f); x < static_cast<int>(r.fin().x * 1.5f); ++x)
      n += vert_hud(im->pixels().data() + (static_cast<std::size_t>(y) * im->largeur() + x) * 4) ? 1 : 0;
  EXPECT_GT(n, 300);
}

TEST(AiguilleImages, DispositionTactileManchesEtReverrouiller) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  Scene s;
  ASSERT_TRUE(s.ouvrir()) << s.fenetre.erreur();
  s.lancer();
  // Le premier toucher passe la vue en disposition tactile et prend le manche gauche.
  const auto c = s.a->centres_manches();
  s.arbre.injecter(moteur::Evenement::doigt_pose(0, c[0] + glm::vec2(60.0f, -30.0f), true));
  s.arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_TRUE(s.a->entrees.tactile);
  jeu::Unite* cible = s.p->_nouvelle("tarkan_v", jeu::Unite::KOSTRAVA, s.a->drone->position() + glm::vec3(150.0f, 0.0f, 0.0f), 0.0);
  ASSERT_NE(cible, nullptr);
  s.a->verrou = cible;
  s.arbre.executer_images(2, 1.0 / 60.0);
  auto im = essais::capturer_png(s.arbre, s.fenetre, "captures/aiguille_tactile.png");
  ASSERT_NE(im, nullptr);
  // Les anneaux des manches (rayon 95) passent à gauche de leur centre, visibles : la minicarte est
  // partie au milieu du bas ; le bouton « Reverrouiller » existe.
  for (const glm::vec2 centre : c) {
    int n = 0;
    for (int y = static_cast<int>(centre.y) - 3; y <= static_cast<int>(centre.y) + 3; ++y)
      for (int x = static_cast<int>(centre.x) - 98; x <= static_cast<int>(centre.x) - 92; ++x)
        n += vert_hud(im->pixels().data() + (static_cast<std::size_t>(y) * im->largeur() + x) * 4) ? 1 : 0;
    EXPECT_GT(n, 3) << centre.x;
  }
  auto* radar = dynamic_cast<moteur::Controle*>(s.a->vue->trouver("RadarAiguille"));
  ASSERT_NE(radar, nullptr);
  EXPECT_NEAR(radar->rect_global().centre().x, 640.0f, 2.0f);
  EXPECT_EQ(s.a->rects_boutons().count("verrou"), 1u);
}
