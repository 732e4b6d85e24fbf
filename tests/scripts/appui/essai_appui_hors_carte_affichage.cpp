// Image de l'appui hors carte, rendue hors écran sur la grande carte : une salve de roquettes ennemies
// qui tombe sur un groupe du joueur, comparée à la même vue juste avant. L'image reste dans captures/
// pour être regardée.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/appui/appui_hors_carte.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "tests/commun/bataille_affichage.h"

using jeu::Unite;

TEST(AppuiHorsCarteImages, SalveDeRoquettesQuiTombe) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  moteur::Arbre arbre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
  jeu::Principal* p = essais::ouvrir_bataille(arbre, fenetre, true);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->config().carte.grand);
  p->activer_regles(false);
  p->autoriser_tir({false, false});
  p->contre_batterie()->kostrava_actif = false;
  if (p->interface()) p->interface()->_t_aide = 100.0;
  jeu::Terrain& t = *p->terrain();
  // Un groupe du joueur au milieu de la carte, vu d'un guetteur ennemi.
  std::vector<Unite*> groupe;
  const glm::vec3 centre = t.libre_proche({0.0f, 0.0f, -300.0f}, jeu::Terrain::ROUES);
  for (const glm::vec2 d : {glm::vec2(0, 0), glm::vec2(30, 10), glm::vec2(-25, 25), glm::vec2(10, -35)}) {
    glm::vec3 q = t.libre_proche(centre + glm::vec3(d.x, 0.0f, d.y), jeu::Terrain::ROUES);
    groupe.push_back(p->_nouvelle("bastion", Unite::ARVEL, q, 0.0));
  }
  ASSERT_NE(p->_nouvelle("furet", Unite::KOSTRAVA, t.libre_proche(centre + glm::vec3(300, 0, 0), jeu::Terrain::ROUES), 0.0),
            nullptr);
  auto* cam = p->cam().get();
  cam->lacet = cam->lacet_voulu = 0.4;
  cam->distance = cam->distance_voulue = 260.0;
  cam->centrer_sur(centre, true);
  arbre.executer_images(20, 1.0 / 60.0);
  for (Unite* u : groupe) ASSERT_TRUE(u->visible_pour[Unite::KOSTRAVA]);
  auto avant = essais::capturer_png(arbre, fenetre, "captures/appui_roquettes_avant.png");
  ASSERT_NE(avant, nullptr);

  jeu::AppuiHorsCarte& a = *p->appui();
  a.prochaine_kostrava = 0.01;
  arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_EQ(a.salves[Unite::KOSTRAVA], 1);
  jeu::Artillerie& art = *p->artillerie();
  // Les roquettes tombent : l.image est prise au deuxième impact, les explosions encore en l'air.
  for (int k = 0; k < 60 * 45 && art.impacts[Unite::KOSTRAVA] < 2; ++k) arbre.executer_images(1, 1.0 / 60.0);
  ASSERT_GE(art.impacts[Unite::KOSTRAVA], 2);
  auto apres = essais::capturer_png(arbre, fenetre, "captures/appui_roquettes_impacts.png");
  ASSERT_NE(apres, nullptr);
  ASSERT_EQ(avant->largeur(), apres->largeur());
  int changes = 0;
  const int n = avant->largeur() * avant->hauteur();
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* x = avant->pixels().data() + static_cast<std::size_t>(k) * 4;
    const std::uint8_t* y = apres->pixels().data() + static_cast<std::size_t>(k) * 4;
    changes += std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]) > 40;
  }
  // Les explosions et leur fumée couvrent une part nette de la vue.
  EXPECT_GT(double(changes) / n, 0.005);
  arbre.regler_affichage(nullptr);
  moteur::Arguments::definir(std::vector<std::string>{});
}
