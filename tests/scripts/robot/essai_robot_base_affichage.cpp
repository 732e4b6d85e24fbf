// Le tableau de bord, le conseiller et la prospection joués par le robot sur le pilote « offscreen » :
// les mêmes contrôles qu'en temps virtuel, et ses trois images écrites dans « captures_robot_base ».
#include <gtest/gtest.h>

#include <filesystem>

#include "moteur/base/arguments.h"
#include "moteur/rendu/fenetre.h"
#include "programme/captures_fenetre.h"
#include "scripts/robot/robot.h"
#include "tests/scripts/base/vue_base_essai.h"

namespace {

struct RobotNu : jeu::RobotEssai {
 protected:
  void pret() override { regler_mode(moteur::ModeTraitement::toujours); }
};

class RobotBaseImages : public essais_base::VueBaseEssai {
 protected:
  void SetUp() override {
    VueBaseEssai::SetUp();
    if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "pas d'affichage (SDL_VIDEODRIVER=offscreen attendu)";
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--autotest"});
    moteur::OptionsFenetre o;
    o.taille = {1280, 720};
    o.synchro_verticale = false;
    ASSERT_TRUE(fenetre.ouvrir(o)) << fenetre.erreur();
    arbre.regler_affichage(&fenetre);
    arbre.ajouter_extension<jeu::PorteCaptures>(std::make_unique<CapturesFenetre>(fenetre));
  }
  void TearDown() override {
    moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
    arbre.regler_affichage(nullptr);
    VueBaseEssai::TearDown();
  }
  moteur::Fenetre fenetre;
};

TEST_F(RobotBaseImages, TableauDeBordConseillerEtProspection) {
  monter();
  auto* r = arbre.racine().creer<RobotNu>();
  r->C = C.get();
  r->base = vue.get();
  r->affichage = true;
  const std::filesystem::path dossier = std::filesystem::current_path() / "captures_robot_base";
  std::filesystem::remove_all(dossier);
  std::filesystem::create_directories(dossier);
  r->dossier = dossier.string();
  bool fini = false;
  r->lancer([&](moteur::FermetureTenue) -> moteur::Tache<> {
    co_await r->_retours_base();
    fini = true;
  });
  for (int i = 0; i < 20000 && !fini; ++i) arbre.image(1.0 / 60.0);
  ASSERT_TRUE(fini);
  ASSERT_EQ(r->resultats.size(), 3u);
  for (const auto& v : r->resultats) EXPECT_TRUE(v.ok) << v.nom << " " << v.detail;
  for (const char* f : {"01_retours_tableau_de_bord.png", "02_retours_conseil_avec_bouton.png",
                        "03_retours_base_agrandie_gisement_trouve.png"})
    EXPECT_TRUE(std::filesystem::exists(dossier / f)) << f;
}

}  // namespace
