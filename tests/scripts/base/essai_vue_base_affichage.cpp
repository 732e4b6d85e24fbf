// Images de la base arrière rendues hors écran (pilote SDL « offscreen ») : toute la base depuis la
// caméra de départ, chaque famille de bâtiments de près aux niveaux 1 et 3 et en chantier, les champs
// avec leurs moissonneuses au travail, les étiquettes et les barres de charge. Les PNG sont écrits dans
// « captures_base » du dossier courant.
#include <gtest/gtest.h>

#include <filesystem>

#include "moteur/base/journal.h"
#include "moteur/scene/camera.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "moteur/scene/scene.h"
#include "moteur/ui/controle.h"
#include "vue_base_essai.h"

namespace {

using essais_base::VueBaseEssai;

class VueBaseImages : public VueBaseEssai {
 protected:
  void SetUp() override {
    VueBaseEssai::SetUp();
    if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "pas d'affichage (SDL_VIDEODRIVER=offscreen attendu)";
    moteur::OptionsFenetre o;
    o.taille = {1280, 720};
    o.synchro_verticale = false;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    arbre.regler_affichage(&fenetre);
    dossier = std::filesystem::current_path() / "captures_base";
    std::filesystem::create_directories(dossier);
  }
  void TearDown() override {
    arbre.regler_affichage(nullptr);
    VueBaseEssai::TearDown();
  }
  moteur::ImagePartagee capture() {
    auto f = fenetre.capturer_image_suivante();
    arbre.image(1.0 / 60.0);
    EXPECT_TRUE(f.pret());
    return f.pret() ? f.valeur() : std::make_shared<moteur::Image>(1, 1, 4);
  }
  bool ecrire(const moteur::Image& img, const std::string& nom) {
    return moteur::ecrire_png(img, (dossier / nom).string());
  }
  static void coller(moteur::Image& planche, const moteur::Image& v, int col, int rang) {
    const int x0 = col * v.largeur(), y0 = rang * v.hauteur();
    for (int y = 0; y < v.hauteur() && y0 + y < planche.hauteur(); ++y)
      std::copy(v.pixel(0, y), v.pixel(0, y) + v.largeur() * 4, planche.pixel(x0, y0 + y));
  }
  static std::size_t differences(const moteur::Image& a, const moteur::Image& b, int seuil = 24) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.pixels().size() && i + 3 < b.pixels().size(); i += 4)
      n += std::abs(a.pixels()[i] - b.pixels()[i]) + std::abs(a.pixels()[i + 1] - b.pixels()[i + 1]) +
               std::abs(a.pixels()[i + 2] - b.pixels()[i + 2]) >
           seuil;
    return n;
  }
  // Une base bien remplie : bâtiments à divers niveaux, deux sites découverts, un chantier.
  static void base_garnie(jeu::Campagne& c) {
    c.accel = 0.0;  // l'économie reste figée pendant les prises de vue
    int k = 0;
    for (const auto& b : jeu::Campagne::ORDRE_BATIMENTS) c.batiments[b] = 1 + (k++ % 3);
    c.batiments["recherche"] = 0;
    c.decouverts = {"site_1", "site_3"};
    c.batiments["site_1"] = 2;
    c.batiments["site_3"] = 1;
    c.chantier.push_back({"recherche", 1, 20.0, 60.0});
    c.chantier.push_back({"centrale", 3, 100.0, 100.0});
    // Quelques secondes d'économie pour que les usines aient un état à montrer.
    c.avancer(5.0);
    c.stabiliser_affichage();
  }

  moteur::Fenetre fenetre;
  std::filesystem::path dossier;
};

TEST_F(VueBaseImages, BaseEntiereEtiquettesEtBarres) {
  moteur::CaptureJournal journal;
  monter(base_garnie);
  // Moissonneuses au travail sur leurs champs, une qui décharge, une qui roule.
  moiss(1, "rocaille", C->champ("filon_3").pos, "recolte", 18);
  moiss(2, "naphtine", C->champ("nappe_2").pos + glm::dvec2(6, 0), "recolte", 9);
  moiss(3, "glaneuse", C->champ("champ_2").pos, "recolte", 20);
  moiss(4, "rocaille", {-112, -3}, "decharge", 25);
  moiss(5, "naphtine", {150, -3}, "retour", 25);
  vue->choisir("fonderie");
  vue->regler_zones_hud({{{0, 0}, {1280, 64}}, {{0, 640}, {1280, 80}}, {{980, 70}, {300, 56}}});
  for (int i = 0; i < 4; ++i) arbre.image(1.0 / 60.0);
  auto img = capture();
  EXPECT_TRUE(ecrire(*img, "base_depart.png"));
  EXPECT_FALSE(journal.contient("programme")) << journal.texte();
  // Étiquettes et barres posées, aucune sur les rectangles de l'interface ni sur une autre.
  EXPECT_GE(vue->rects_etiquettes().size(), 15u);
  EXPECT_GE(vue->rects_barres().size(), 2u);
  for (const auto& [cle, r] : vue->rects_etiquettes())
    for (const auto& z : vue->zones_hud()) EXPECT_FALSE(jeu::BaseArriere::chevauche(r, z)) << cle;
  // La même vue sans la surcouche : les étiquettes se voient.
  vue->couche_surcouche()->cacher();
  auto nue = capture();
  EXPECT_GT(differences(*img, *nue), 2000u);
  vue->couche_surcouche()->montrer();

  // Plus près, sur le chantier de la recherche et l'usine de munitions : étiquettes à la plus grande
  // taille, pastilles, barre de progression du chantier, barre de charge d'une moissonneuse.
  moiss(6, "naphtine", {84, -20}, "aller", 16);
  vue->regarder({84, 0, -10}, 170);
  for (int i = 0; i < 2; ++i) arbre.image(1.0 / 60.0);
  EXPECT_TRUE(ecrire(*capture(), "base_pres_etiquettes.png"));
  // Le parc des véhicules de près, une épave assombrie au bout du premier rang.
  C->unites.front().etat = "epave";
  vue->_maj_parking();
  vue->regarder({0, 0, 80}, 110);
  EXPECT_TRUE(ecrire(*capture(), "parc.png"));
  EXPECT_EQ(vue->taille_police(), 17);
}

TEST_F(VueBaseImages, ChaqueBatimentAuxNiveaux1Et3EtEnChantier) {
  monter([](jeu::Campagne& c) {
    c.accel = 0.0;
    c.decouverts = {"site_1", "site_2", "site_3", "site_4"};
  });
  vue->couche_surcouche()->cacher();
  const glm::ivec2 V{480, 300};
  fenetre.regler_rendu_force(V);
  const auto cles = vue->emplacements_affiches();
  const int par_planche = 5;
  for (std::size_t debut = 0; debut < cles.size(); debut += par_planche) {
    const int rangs = static_cast<int>(std::min<std::size_t>(par_planche, cles.size() - debut));
    moteur::Image planche(V.x * 4, V.y * rangs, 4);
    for (int r = 0; r < rangs; ++r) {
      const std::string& cle = cles[debut + r];
      SCOPED_TRACE(cle);
      const glm::vec3 p = jeu::BaseArriere::position_emplacement(cle);
      vue->regarder(p + glm::vec3(0, 4, 2), 56);
      struct Etat {
        int niveau;
        bool chantier;
      };
      const Etat etats[4] = {{1, false}, {3, false}, {0, true}, {0, false}};
      moteur::ImagePartagee premiere;
      for (int e = 0; e < 4; ++e) {
        C->batiments[cle] = etats[e].niveau;
        C->chantier.clear();
        if (etats[e].chantier) C->chantier.push_back({cle, 1, 10.0, 30.0});
        vue->_maj_batiments();
        auto img = capture();
        if (e == 0) premiere = img;
        // Chaque état change l'image de la parcelle.
        if (e > 0) {
          EXPECT_GT(differences(*premiere, *img), 700u) << "état " << e;
        }
        coller(planche, *img, e, r);
      }
    }
    EXPECT_TRUE(ecrire(planche, "batiments_" + std::to_string(debut / par_planche + 1) + ".png"));
  }
  // La parcelle d'un site inexploré.
  C->decouverts.clear();
  vue->_maj_batiments();
  const glm::vec3 p = jeu::BaseArriere::position_emplacement("site_2");
  vue->regarder(p + glm::vec3(0, 4, 2), vue->distance());
  EXPECT_TRUE(ecrire(*capture(), "site_inexplore.png"));
  fenetre.regler_rendu_force(std::nullopt);
}

TEST_F(VueBaseImages, ChampsEtMoissonneusesAuTravail) {
  monter([](jeu::Campagne& c) { c.accel = 0.0; });
  vue->couche_surcouche()->cacher();
  struct Prise {
    const char* champ;
    const char* type;
  };
  const Prise prises[] = {{"filon_3", "rocaille"}, {"nappe_2", "naphtine"}, {"champ_3", "glaneuse"}};
  const glm::ivec2 V{640, 400};
  fenetre.regler_rendu_force(V);
  moteur::Image planche(V.x * 3, V.y * 2, 4);
  int col = 0;
  for (const Prise& p : prises) {
    const auto f = C->champ(p.champ);
    C->moissonneuses.clear();
    moiss(1, p.type, f.pos + glm::dvec2(8, 6), "recolte", 14);
    C->champs[p.champ] = C->champ_max(p.champ) * 0.8;
    vue->carte()->maj_champs();
    vue->regarder(glm::vec3(static_cast<float>(f.pos.x), 0, static_cast<float>(f.pos.y)), 95);
    for (int i = 0; i < 30; ++i) arbre.image(1.0 / 60.0);
    coller(planche, *capture(), col, 0);
    // Le même champ presque vide.
    C->champs[p.champ] = C->champ_max(p.champ) * 0.05;
    vue->carte()->maj_champs();
    coller(planche, *capture(), col, 1);
    ++col;
  }
  EXPECT_TRUE(ecrire(planche, "champs_moissonneuses.png"));

  // Les trois modèles de près, chargés, outil au travail, sur le champ de blé.
  const auto f = C->champ("champ_3");
  C->moissonneuses.clear();
  moiss(1, "rocaille", f.pos + glm::dvec2(-14, 8), "recolte", 20);
  moiss(2, "naphtine", f.pos + glm::dvec2(0, 8), "recolte", 12);
  moiss(3, "glaneuse", f.pos + glm::dvec2(16, 8), "decharge", 25);
  vue->regarder(glm::vec3(static_cast<float>(f.pos.x), 2, static_cast<float>(f.pos.y) + 8), 45);
  for (int i = 0; i < 60; ++i) arbre.image(1.0 / 60.0);
  EXPECT_TRUE(ecrire(*capture(), "moissonneuses_pres.png"));
  fenetre.regler_rendu_force(std::nullopt);
}

}  // namespace
