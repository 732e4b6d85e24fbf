// Galerie en images (pilote hors écran) : tous les modèles des deux camps en rangées, une vignette
// par modèle, et une image de chaque effet. Les PNG sont écrits dans « galerie » du dossier courant.
#include <gtest/gtest.h>

#include <filesystem>

#include "galerie.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"

using namespace essais_modeles;

namespace {

// Render size of one thumbnail, also the cell size of the contact sheets.
const glm::ivec2 VIGNETTE{480, 270};

// Tests here draw real frames into a window, read them back and write them as PNG files. No
// reference image is involved: the checks compare two captures of the same framing, taken before
// and after a change, by differing pixels or total brightness. A capture runs a frame of zero
// length, so game time moves only in avancer.
class EssaiGalerie : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp at once and the test body is not run, but TearDown still is.
    if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "pas d'affichage (SDL_VIDEODRIVER=offscreen attendu)";
    moteur::OptionsFenetre o;
    o.taille = {1280, 720};
    o.synchro_verticale = false;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    arbre.regler_affichage(&fenetre);
    dossier = std::filesystem::current_path() / "galerie";
    std::filesystem::create_directories(dossier / "vignettes");
  }
  // fenetre is declared after arbre and so destroyed first; detaching it here keeps the tree from
  // holding a pointer to a dead window.
  void TearDown() override { arbre.regler_affichage(nullptr); }

  moteur::ImagePartagee capture() {
    // The capture has to be requested before the frame that fulfils it. If it is not ready, the 1
    // × 1 image lets the test go on to its other checks instead of reading a missing result.
    auto f = fenetre.capturer_image_suivante();
    arbre.image(0.0);
    EXPECT_TRUE(f.pret());
    return f.pret() ? f.valeur() : std::make_shared<moteur::Image>(1, 1, 4);
  }
  // Avance le temps du jeu sans dessiner.
  void avancer(double secondes, double pas = 1.0 / 60.0) {
    arbre.regler_affichage(nullptr);
    // The 1e-9 margin absorbs rounding in the sum of t, so 0.25 s takes 15 steps and not a
    // sixteenth. Waits that are not whole frames round up: 0.03 s takes 2 steps, about 0.033 s.
    for (double t = 0; t < secondes - 1e-9; t += pas) arbre.image(pas);
    arbre.regler_affichage(&fenetre);
  }
  static void coller(moteur::Image& planche, const moteur::Image& v, int i, int colonnes) {
    // Cells fill from left to right, then down: with 8 columns, i = 9 gives column 1, row 1, so
    // the corner is at (480, 270). The sheet must have room for that cell.
    const int x0 = (i % colonnes) * v.largeur(), y0 = (i / colonnes) * v.hauteur();
    for (int y = 0; y < v.hauteur(); ++y)
      std::copy(v.pixel(0, y), v.pixel(0, y) + v.largeur() * 4, planche.pixel(x0, y0 + y));
  }
  static std::size_t differences(const moteur::Image& a, const moteur::Image& b, int seuil = 24) {
    // Counts pixels, not amounts: + binds tighter than >, so each pixel adds 0 or 1. Red and green
    // changes are summed, so 10 + 15 = 25 passes the default threshold of 24. With images of
    // different sizes the shorter one ends the loop.
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.pixels().size() && i + 3 < b.pixels().size(); i += 4)
      n += std::abs(a.pixels()[i] - b.pixels()[i]) + std::abs(a.pixels()[i + 1] - b.pixels()[i + 1]) > seuil;
    return n;
  }
  bool ecrire(const moteur::Image& img, const std::string& nom) {
    return moteur::ecrire_png(img, (dossier / nom).string());
  }

  moteur::Arbre arbre;
  moteur::Fenetre fenetre;
  std::filesystem::path dossier;
};

}  // namespace

TEST_F(EssaiGalerie, ModelesDesDeuxCampsEnRangees) {
  Galerie g = construire_galerie(arbre.racine());
  // Vue d'ensemble de chaque camp : ses rangées sous le soleil.
  fenetre.regler_rendu_force(glm::ivec2(1280, 720));
  for (int camp : {0, 1}) {
    moteur::Bornes b;
    for (const auto& p : g.pieces)
      if (p.camp == camp) b.etendre(p.bornes);
    const glm::vec3 c = b.centre(), t = b.taille();
    const float d = std::max(t.x * 0.6f, t.z) * 0.85f;
    g.camera->regler_position(c + glm::vec3(-t.x * 0.1f, d * 0.75f, -d * 0.8f));
    g.camera->regarder_vers(c + glm::vec3(0, 0, t.z * 0.05f));
    auto vue = capture();
    EXPECT_TRUE(ecrire(*vue, "galerie_rangees_camp" + std::to_string(camp) + ".png"));
  }

  // Une vignette par modèle, seul, cadré de trois quarts avant.
  fenetre.regler_rendu_force(VIGNETTE);
  const int colonnes = 8;
  for (int camp : {0, 1}) {
    // Room for 8 × 6 = 48 thumbnails; a camp with more pieces needs more rows.
    moteur::Image planche(VIGNETTE.x * colonnes, VIGNETTE.y * 6, 4);
    int i = 0;
    for (auto& p : g.pieces) {
      if (p.camp != camp) continue;
      SCOPED_TRACE(p.type + " camp " + std::to_string(camp));
      g.cadrer(p.bornes);
      g.montrer_seule(&p);
      auto avec = capture();
      // The two captures share camera and game time, so the pixels that differ come from the
      // model. More than 480 × 270 / 200 = 648 must change.
      p.socle->regler_visible(false);
      auto sans = capture();
      // Le modèle se dessine : une part visible de la vignette change quand on l'ôte.
      EXPECT_GT(differences(*avec, *sans), static_cast<std::size_t>(VIGNETTE.x * VIGNETTE.y / 200));
      coller(planche, *avec, i++, colonnes);
      EXPECT_TRUE(ecrire(*avec, "vignettes/" + p.type + "_" + std::to_string(camp) + ".png"));
    }
    EXPECT_TRUE(ecrire(planche, "galerie_camp" + std::to_string(camp) + ".png"));
  }
  g.montrer_seule(nullptr);
}

TEST_F(EssaiGalerie, UneImageDeChaqueEffet) {
  Galerie g = construire_galerie(arbre.racine());
  fenetre.regler_rendu_force(VIGNETTE);
  // Un char de chaque camp face à face, le reste caché.
  PieceGalerie* tireur = nullptr;
  PieceGalerie* cible = nullptr;
  for (auto& p : g.pieces) {
    if (p.type == "bastion" && p.camp == 0) tireur = &p;
    if (p.type == "tarkan" && p.camp == 1) cible = &p;
  }
  ASSERT_TRUE(tireur && cible);
  for (auto& p : g.pieces) p.socle->regler_visible(&p == tireur || &p == cible);
  tireur->socle->regler_position({0, 0, 0});
  cible->socle->regler_position({70, 0, 0});
  jeu::Effets& e = *g.effets;
  // Read after the tanks are moved, because the muzzle's world position follows its base.
  const glm::vec3 bouche = glm::vec3(tireur->modele.bouche->matrice_globale()[3]);
  const glm::vec3 vise = cible->socle->position() + glm::vec3(0, 2, 0);
  moteur::Bornes scene;
  scene.etendre({-8, 0, -8});
  scene.etendre({78, 6, 8});

  struct Prise {
    std::string nom;
    std::function<void()> lancer;
    double attente;
    glm::vec3 regard;
    float distance;
  };
  // The order matters: the shots share one scene, and the last two change it for good by darkening
  // the target and then hiding the shooter's model.
  const std::vector<Prise> prises = {
      {"tir", [&] { e.tir(bouche, vise, true); }, 0.03, bouche, 30},
      {"tracantes", [&] { for (int k = 0; k < 4; ++k) e.tir(bouche + glm::vec3(0, 0, k - 1.5f), vise, k % 2 == 0); }, 0.05,
       (bouche + vise) * 0.5f, 60},
      {"impact_sol", [&] { e.impact_sol(vise + glm::vec3(-12, -2, 4), true); }, 0.25, vise + glm::vec3(-12, 0, 4), 35},
      {"explosion", [&] { e.explosion(vise + glm::vec3(0, -1, 0), true); }, 0.3, vise + glm::vec3(0, 10, 0), 130},
      {"fumee_epave",
       [&] {
         for (auto* m : maillages(*cible->modele.racine))
           const_cast<moteur::InstanceMaillage*>(m)->regler_parametre_instance("epave", 1.0f);
         e.fumee_epave(cible->socle);
       },
       7.0, vise + glm::vec3(20, 25, 0), 170},
      {"debris",
       [&] {
         // Un véhicule soufflé cache tout son modèle.
         tireur->modele.racine->regler_visible(false);
         e.debris(tireur->socle, jeu::Modeles::couleurs(0));
       },
       2.5, glm::vec3(0, 2, 0), 75},
  };
  moteur::Image planche(VIGNETTE.x * 3, VIGNETTE.y * 2, 4);
  int i = 0;
  for (const Prise& p : prises) {
    SCOPED_TRACE(p.nom);
    g.camera->regler_position(p.regard + glm::normalize(glm::vec3(-0.5f, 0.45f, -1.0f)) * p.distance);
    g.camera->regarder_vers(p.regard);
    // Taken after the camera is placed and just before the launch, so both captures have the same
    // framing and earlier effects are already in the first one.
    auto avant = capture();
    p.lancer();
    avancer(p.attente);
    auto img = capture();
    EXPECT_GT(differences(*img, *avant), 500u);  // l'effet se voit
    EXPECT_TRUE(ecrire(*img, "effet_" + p.nom + ".png"));
    coller(planche, *img, i++, 3);
  }
  EXPECT_TRUE(ecrire(planche, "galerie_effets.png"));
}

// Le programme « vehicule » : la bande des chenilles défile, l'épave s'assombrit, l'éclat éclaircit.
TEST_F(EssaiGalerie, ProgrammeVehiculeReagitASesValeurs) {
  Galerie g = construire_galerie(arbre.racine());
  fenetre.regler_rendu_force(VIGNETTE);
  PieceGalerie* char_ = nullptr;
  for (auto& p : g.pieces)
    if (p.type == "tarkan" && p.camp == 0) char_ = &p;
  ASSERT_TRUE(char_);
  g.montrer_seule(char_);
  g.cadrer(char_->bornes, 0.6f);
  auto lumiere = [](const moteur::Image& img) {
    double s = 0;
    for (std::size_t i = 0; i + 3 < img.pixels().size(); i += 4) s += img.pixels()[i] + img.pixels()[i + 1] + img.pixels()[i + 2];
    return s;
  };
  auto* chenilles = char_->modele.chenilles[0].get();
  const auto repos = capture();
  chenilles->regler_parametre_instance("defil", 0.1f);  // 15 cm : plus d'une demi-maille
  const auto defile = capture();
  // A threshold of 6 instead of 24 lets a faint shift of the track pattern count.
  EXPECT_GT(differences(*defile, *repos, 6), 200u);
  chenilles->regler_parametre_instance("defil", 0.0f);
  const auto meshes = maillages(*char_->modele.racine);
  for (auto* m : meshes) const_cast<moteur::InstanceMaillage*>(m)->regler_parametre_instance("epave", 1.0f);
  const auto epave = capture();
  // The sums cover 129600 pixels, so a margin of 1e5 is less than one level per pixel over the
  // three channels together.
  EXPECT_LT(lumiere(*epave), lumiere(*repos) - 1e5);
  for (auto* m : meshes) {
    auto* mm = const_cast<moteur::InstanceMaillage*>(m);
    mm->regler_parametre_instance("epave", 0.0f);
    mm->regler_parametre_instance("eclat", 0.25f);
  }
  const auto eclat = capture();
  EXPECT_GT(lumiere(*eclat), lumiere(*repos) + 1e5);
  // Les valeurs propres restent sur les maillages : le matériau partagé garde ses valeurs nulles.
  auto* mat = dynamic_cast<moteur::MateriauProgramme*>(jeu::Modeles::materiau().get());
  ASSERT_TRUE(mat);
  // Read while the meshes still carry eclat = 0.25, so a setting that leaked into the shared
  // material would show here.
  EXPECT_EQ(std::get<float>(*mat->parametre("eclat")), 0.0f);
  EXPECT_EQ(std::get<bool>(*mat->parametre("chenille")), false);
  auto* mat_ch = dynamic_cast<moteur::MateriauProgramme*>(jeu::Modeles::materiau_chenilles().get());
  EXPECT_EQ(std::get<bool>(*mat_ch->parametre("chenille")), true);
}
