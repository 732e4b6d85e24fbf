// Images de la bataille déployée rendues hors écran (pilote SDL « offscreen ») : les deux camps à leurs
// places, puis le groupe du joueur en marche vers le pont. Les PNG sont écrits dans le dossier
// « captures » du dossier courant.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/donnees/png.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "tests/commun/bataille_affichage.h"

namespace {

void placer(jeu::Principal& p, glm::vec3 centre, double distance, double lacet) {
  p.cam()->lacet = p.cam()->lacet_voulu = lacet;
  p.cam()->distance = p.cam()->distance_voulue = distance;
  p.cam()->centrer_sur(centre, true);
}

// Part des pixels qui changent nettement quand les unités sont cachées.
double part_des_unites(const moteur::Image& avec, const moteur::Image& sans) {
  const int n = avec.largeur() * avec.hauteur();
  int differents = 0;
  for (int k = 0; k < n; ++k) {
    const std::uint8_t* a = avec.pixels().data() + k * 4;
    const std::uint8_t* b = sans.pixels().data() + k * 4;
    differents += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
  }
  return double(differents) / n;
}

}  // namespace

TEST(BatailleImages, LesDeuxCampsDeployesPuisEnMarche) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
  const std::string faction = jeu::Factions::joueur;
  jeu::Factions::joueur = "arvel";
  moteur::Arbre arbre;
  jeu::Principal* p = essais::ouvrir_bataille(arbre, fenetre);
  ASSERT_NE(p, nullptr);
  // Sans brouillard de guerre, comme les vues de contrôle : l'ennemi se voit à ses places.
  p->vision()->actif = false;
  auto vue = [&](const char* nom, glm::vec3 centre, double distance, double lacet, double part_min) {
    SCOPED_TRACE(nom);
    placer(*p, centre, distance, lacet);
    arbre.executer_images(2, 1.0 / 60.0);
    // Les deux images en pause : aucun pas entre elles, la vision ne remontre pas les unités cachées.
    arbre.regler_pause(true);
    auto avec = essais::capturer_png(arbre, fenetre, std::string("captures/bataille_") + nom + ".png");
    ASSERT_NE(avec, nullptr);
    for (jeu::Unite* u : p->liste_unites()) u->regler_visible(false);
    auto sans = essais::capturer_png(arbre, fenetre, std::string("captures/bataille_") + nom + "_vide.png");
    for (jeu::Unite* u : p->liste_unites()) u->regler_visible(true);
    arbre.regler_pause(false);
    ASSERT_NE(sans, nullptr);
    // Les modèles se voient : une part de l'image change quand on les cache.
    EXPECT_GT(part_des_unites(*avec, *sans), part_min);
    std::filesystem::remove(std::string("captures/bataille_") + nom + "_vide.png");
  };
  const double xj = -600.0, xe = 610.0;
  vue("joueur", {float(xj + 10), 0, float(p->terrain()->route_z(xj))}, 200.0, -moteur::PI / 2.0, 0.01);
  vue("ennemi", {float(xe), 0, float(p->terrain()->route_z(xe))}, 200.0, moteur::PI / 2.0, 0.01);
  // Le groupe du joueur en rangs de trois vers le pont.
  std::vector<jeu::Unite*> groupe;
  for (jeu::Unite* u : p->liste_unites())
    if (u->camp == 0 && (u->type == "bastion" || u->type == "furet" || u->type == "hulotte" || u->type == "castor"))
      groupe.push_back(u);
  const glm::vec2 pc = p->terrain()->pont.centre;
  jeu::Ordres::trajet(*p, groupe, {{-560.0f, 0.0f, float(p->terrain()->route_z(-560.0))}, {pc.x - 120, 0, pc.y}, {pc.x + 80, 0, pc.y}});
  // 60 s de jeu à vitesse double, sans dessiner chaque image.
  arbre.regler_affichage(nullptr);
  arbre.executer_images(60 * 30, 1.0 / 60.0);
  arbre.regler_affichage(&fenetre);
  glm::vec3 centre(0.0f);
  for (jeu::Unite* u : groupe) centre += u->position() / float(groupe.size());
  vue("marche", centre, 160.0, -moteur::PI / 2.0 - 0.5, 0.005);
  arbre.regler_affichage(nullptr);
  jeu::Factions::joueur = faction;
  moteur::Arguments::definir(std::vector<std::string>{});
}

// La première image d'une bataille rapide, interface et aide comprises, sur chaque carte : les unités
// déployées du joueur s'y voient (une part de l'image change quand on les cache ; la logistique, à la
// base déployable et sur la route, n'en est pas).
TEST(BatailleImages, VueDeDepartSurLesDeuxCartes) {
  if (!moteur::Fenetre::affichage_disponible()) GTEST_SKIP() << "aucun affichage";
  moteur::Fenetre fenetre;
  ASSERT_TRUE(essais::ouvrir_fenetre(fenetre)) << fenetre.erreur();
  const std::string faction = jeu::Factions::joueur;
  jeu::Factions::joueur = "arvel";
  for (const bool grand : {false, true}) {
    SCOPED_TRACE(grand ? "grande carte" : "petite carte");
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    moteur::Arbre arbre;
    jeu::Principal* p = essais::ouvrir_bataille(arbre, fenetre, grand);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->config().carte.grand, grand);
    arbre.executer_images(2, 1.0 / 60.0);
    arbre.regler_pause(true);
    const std::string nom = std::string("captures/bataille_depart_") + (grand ? "grande" : "petite");
    auto avec = essais::capturer_png(arbre, fenetre, nom + ".png");
    ASSERT_NE(avec, nullptr);
    for (jeu::Unite* u : p->liste_unites())
      if (u->camp == p->joueur() && !u->est_logistique()) u->regler_visible(false);
    auto sans = essais::capturer_png(arbre, fenetre, nom + "_vide.png");
    ASSERT_NE(sans, nullptr);
    std::filesystem::remove(nom + "_vide.png");
    // Mesuré : 1,1 % de l'image sur la grande carte (900 m de recul), 1,6 % sur la petite ; quand la vue
    // partait à 530 m devant l'ancre de la grande carte, rien du tout.
    EXPECT_GT(part_des_unites(*avec, *sans), grand ? 0.004 : 0.008);
    arbre.regler_affichage(nullptr);
  }
  jeu::Factions::joueur = faction;
  moteur::Arguments::definir(std::vector<std::string>{});
}
