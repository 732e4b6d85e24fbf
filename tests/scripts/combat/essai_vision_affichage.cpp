// Images du brouillard de guerre et du calque de couvert rendues hors écran (pilote SDL « offscreen »),
// écrites dans le dossier « captures » du dossier courant : la vue de départ avec les unités du joueur
// et le calque autour d'un char choisi près du village.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <filesystem>

#include "moteur/base/journal.h"
#include "moteur/scene/camera.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/champ/terrain_dessin.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/vision.h"
#include "champ_bataille_essai.h"

namespace {

using jeu::Unite;

// Luminance moyenne d'un carré de 9 × 9 pixels autour d'un point de l'image.
double luminance(const moteur::Image& img, glm::vec2 p) {
  double s = 0.0;
  int n = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
      if (x < 0 || y < 0 || x >= img.largeur() || y >= img.hauteur()) continue;
      const std::uint8_t* px = img.pixels().data() + (static_cast<std::size_t>(y) * img.largeur() + x) * 4;
      s += 0.3 * px[0] + 0.59 * px[1] + 0.11 * px[2];
      ++n;
    }
  return n ? s / n : 0.0;
}

glm::vec3 couleur(const moteur::Image& img, glm::vec2 p) {
  glm::vec3 s(0.0f);
  int n = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
      if (x < 0 || y < 0 || x >= img.largeur() || y >= img.hauteur()) continue;
      const std::uint8_t* px = img.pixels().data() + (static_cast<std::size_t>(y) * img.largeur() + x) * 4;
      s += glm::vec3(px[0], px[1], px[2]);
      ++n;
    }
  return n ? s / static_cast<float>(n) : s;
}

struct Fenetre {
  moteur::Fenetre f;
  bool ouvrir() {
    if (!moteur::Fenetre::affichage_disponible()) return false;
    std::filesystem::create_directories("captures");
    moteur::OptionsFenetre o;
    o.synchro_verticale = false;
    return f.ouvrir(o);
  }
};

moteur::ImagePartagee capturer(essai::BatailleVision& b, moteur::Fenetre& f, const std::string& chemin) {
  auto futur = f.capturer_png_suivante(chemin);
  b.arbre.executer_images(1, 1.0 / 60.0);
  EXPECT_TRUE(futur.pret() && futur.valeur()) << chemin;
  return moteur::lire_png(chemin);
}

// Le déploiement du joueur au départ et des ennemis derrière la crête.
void deployer(essai::BatailleVision& b) {
  // Le déploiement de la bataille rapide retiré d'abord : la scène n'a que les unités ci-dessous.
  for (jeu::Unite* u : b.p->liste_unites()) b.p->retirer_unite(u);
  const auto route = [&b](double x, double dz) { return glm::vec2(x, b.terrain().route_z(x) + dz); };
  b.poser("tarkan", 0, route(-560.0, 18.0), -1.57);
  b.poser("tarkan", 0, route(-540.0, -22.0), -1.57);
  b.poser("furet", 0, route(-480.0, 40.0), -1.57);
  b.poser("combattants", 0, route(-500.0, -60.0), -1.57);
  b.poser("combattants", 0, {-345.0f, -215.0f}, -1.57);
  b.poser("tarkan", 1, {-128.0f, -205.0f}, 1.57);
  b.poser("chacal", 1, {-90.0f, -150.0f}, 1.57);
}

void jusqu_au_champ(essai::BatailleVision& b) {
  for (int k = 0; k < 300 && !b.p->champ_vue()->a_jour(); ++k) b.arbre.executer_images(1, 1.0 / 60.0);
  b.arbre.executer_images(12, 1.0 / 60.0);  // envoi de la texture (0,15 s au plus) et un calcul de vision
}

TEST(VisionImages, VueDeDepartDansLeBrouillard) {
  Fenetre fenetre;
  if (!fenetre.ouvrir()) GTEST_SKIP() << "aucun affichage";
  moteur::CaptureJournal journal;
  essai::BatailleVision b(&fenetre.f);
  ASSERT_NE(b.p, nullptr);
  deployer(b);
  jusqu_au_champ(b);
  ASSERT_TRUE(b.p->champ_vue()->relief_pret);
  auto img = capturer(b, fenetre.f, "captures/vision_depart.png");
  ASSERT_NE(img, nullptr);
  EXPECT_FALSE(journal.contient("programme")) << journal.texte();
  const moteur::Camera3D* cam = moteur::Camera3D::courante_de(b.arbre);
  ASSERT_NE(cam, nullptr);
  // Le sol près des unités du joueur est éclairé ; au loin, derrière la crête et hors des cercles,
  // il est sombre.
  const jeu::Terrain& t = b.terrain();
  auto sol = [&t](double x, double z) { return glm::vec3(x, t.hauteur_sol(x, z), z); };
  const double eclaire = luminance(*img, cam->projeter(sol(-500.0, b.terrain().route_z(-500.0) + 10.0)));
  const glm::vec3 loin = sol(-60.0, b.terrain().route_z(-60.0) + 60.0);
  ASSERT_FALSE(cam->derriere(loin));
  const double sombre = luminance(*img, cam->projeter(loin));
  EXPECT_GT(eclaire, sombre * 1.4) << eclaire << " / " << sombre;
  // Chaque morceau du sol ne reçoit que les cercles qui le touchent et, le champ fait, que les cercles
  // aériens (il n'y en a pas ici) ; les marques sont celles de tout le champ, avec leur index : la case
  // sous l'anneau de chaque marque la liste.
  const auto* morcele = b.terrain().trouver_type<jeu::SolMorcele>("Sol");
  ASSERT_NE(morcele, nullptr);
  for (const jeu::SolMorcele::Morceau& mo : morcele->morceaux) {
    EXPECT_EQ(std::get<int>(*mo.niveaux[0]->parametre_instance("nb_vision")), 0);
    EXPECT_EQ(mo.niveaux[0]->parametre_instance("marques"), nullptr);
  }
  const auto& mat = *b.terrain().materiaux.front();
  const auto& marques = std::get<std::vector<glm::vec4>>(*mat.parametre("marques"));
  const int nb = std::get<int>(*mat.parametre("nb_marques"));
  const auto& index = *std::get<moteur::ImagePartagee>(*mat.parametre("index_marques"));
  ASSERT_EQ(index.largeur(), jeu::Vision::N_INDEX_MARQUES);
  EXPECT_GE(nb, 10);
  const double pas = 2.0 * b.terrain().DEMI / index.largeur();
  for (int k = 0; k < nb; ++k) {
    const glm::vec4& m = marques[k];
    const int i = static_cast<int>((m.x + m.z + b.terrain().DEMI) / pas), j = static_cast<int>((m.y + b.terrain().DEMI) / pas);
    const std::uint8_t* c = &index.pixels()[(static_cast<std::size_t>(j) * index.largeur() + i) * 4];
    EXPECT_TRUE(c[0] == k + 1 || c[1] == k + 1 || c[2] == k + 1 || c[3] == k + 1 || c[3] != 0) << k;
  }
  // De plus haut, la crête et ce qu'elle cache.
  b.p->cam()->distance = b.p->cam()->distance_voulue = 700.0;
  b.p->cam()->centrer_sur(sol(-330.0, -170.0), true);
  b.arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_NE(capturer(b, fenetre.f, "captures/vision_crete.png"), nullptr);
}

TEST(VisionImages, CalqueDeCouvertAutourDUnChar) {
  Fenetre fenetre;
  if (!fenetre.ouvrir()) GTEST_SKIP() << "aucun affichage";
  essai::BatailleVision b(&fenetre.f);
  ASSERT_NE(b.p, nullptr);
  const glm::vec2 v = b.terrain().village_centre;
  Unite* char_ = b.poser("tarkan", 0, v + glm::vec2(-170.0f, 40.0f), -1.57);
  b.poser("furet", 0, v + glm::vec2(-230.0f, -30.0f), -1.57);
  Unite* e1 = b.poser("tarkan", 1, v + glm::vec2(160.0f, -90.0f), 1.57);
  Unite* e2 = b.poser("combattants", 1, v + glm::vec2(60.0f, 220.0f), 1.57);
  e1->revele_jusqu[0] = e2->revele_jusqu[0] = 1e9;
  jeu::AccesEssai(b.p).selection() = {char_};
  b.p->cam()->distance = b.p->cam()->distance_voulue = 620.0;
  b.p->cam()->centrer_sur(char_->position(), true);
  jeu::ChampVue& cv = *b.p->champ_vue();
  cv.basculer_calque();
  jusqu_au_champ(b);
  for (int k = 0; k < 300 && cv.calque_maj == 0; ++k) b.arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_EQ(cv.calque_maj, 1);
  EXPECT_EQ(cv.calque_texte, "face à 2 ennemis repérés");
  auto img = capturer(b, fenetre.f, "captures/calque_char.png");
  ASSERT_NE(img, nullptr);
  // Une cellule rouge et une cellule verte du calque, vues à l'écran : leur teinte domine.
  const moteur::Camera3D* cam = moteur::Camera3D::courante_de(b.arbre);
  const jeu::Terrain& t = b.terrain();
  int rouges = 0, vertes = 0;
  for (int j = 0; j < b.terrain().G_N; j += 2)
    for (int i = 0; i < b.terrain().G_N; i += 2) {
      const double x = -b.terrain().DEMI + (i + 0.5) * b.terrain().G_PAS;
      const double z = -b.terrain().DEMI + (j + 0.5) * b.terrain().G_PAS;
      const glm::vec3 q(x, t.hauteur_sol(x, z), z);
      if (glm::distance(glm::vec2(x, z), char_->pos2d()) > 300.0 || cam->derriere(q)) continue;
      // Une cellule entourée de cellules de la même couleur, pour ne pas mesurer un bord.
      const std::string c = cv.couleur_calque(q);
      if (c.empty() || c == "vert_clair") continue;
      bool uni = true;
      for (float dx : {-12.0f, 12.0f})
        for (float dz : {-12.0f, 12.0f}) uni = uni && cv.couleur_calque(q + glm::vec3(dx, 0.0f, dz)) == c;
      if (!uni) continue;
      const glm::vec2 ecran = cam->projeter(q);
      if (ecran.x < 5 || ecran.y < 5 || ecran.x > 1275 || ecran.y > 715) continue;
      const glm::vec3 px = couleur(*img, ecran);
      if (c == "rouge") rouges += px.r > px.g;
      else vertes += px.g > px.r + 10.0f;
    }
  EXPECT_GT(rouges, 5);
  EXPECT_GT(vertes, 5);
}

}  // namespace
