// Lien des composants vers leur bataille : le robot d'essai survit à l'écran de bataille et ne doit
// pas lire une bataille libérée.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"
#include "moteur/base/arguments.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/principal.h"
#include "scripts/ecrans.h"

namespace {

struct RobotTemoin : jeu::RobotBataille {};

// Les écrans du jeu (et un écran « ailleurs »), un robot témoin à chaque bataille, la bataille ouverte.
void ouvrir_bataille(moteur::Arbre& arbre) {
  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  arbre.enregistrer_ecran("ailleurs", [] { return std::make_unique<moteur::Noeud>("Ailleurs"); });
  arbre.ajouter_extension(std::make_unique<jeu::FabriqueRobot>([] { return std::make_unique<RobotTemoin>(); }));
  moteur::Arguments::definir(std::vector<std::string>{"--autotest"});
  arbre.changer_ecran("principal");
  arbre.executer_images(1, 1.0 / 60.0);
}

TEST(ComposantBataille, LeLienDuRobotSeLitVideUneFoisLaBatailleRemplacee) {
  moteur::Arbre arbre;
  ouvrir_bataille(arbre);

  auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p, nullptr);
  auto* r = dynamic_cast<RobotTemoin*>(p->trouver("RobotEssai"));
  ASSERT_NE(r, nullptr);
  // Le robot se range sous la racine, comme il le fait lui-même : il survit à la bataille.
  r->deplacer_vers(&arbre.racine());
  moteur::Lien<RobotTemoin> robot = r;
  ASSERT_EQ(r->jeu.get(), p);

  arbre.changer_ecran("ailleurs");
  arbre.executer_images(2, 1.0 / 60.0);
  ASSERT_TRUE(robot.valide());
  EXPECT_FALSE(r->jeu.valide());
  EXPECT_EQ(r->jeu.get(), nullptr);
  EXPECT_FALSE(r->jeu);

  // La bataille suivante le rebranche.
  arbre.changer_ecran("principal");
  arbre.executer_images(1, 1.0 / 60.0);
  auto* p2 = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(r->jeu.get(), p2);

  moteur::Arguments::definir(std::vector<std::string>{});
}

// Le robot lit la bataille en lecture seule ; sa porte n'atteint que la bataille qui s'est donnée à lui
// et qu'il lit : une mise en scène y est jouée et notée au journal, ailleurs elle est refusée sans rien
// changer, ni à la bataille lue, ni à celle de la porte.
TEST(ComposantBataille, LaPorteDuRobotNAtteintQueLaBatailleQuiSEstDonneeALui) {
  moteur::Arbre arbre;
  ouvrir_bataille(arbre);
  auto* p = dynamic_cast<jeu::Principal*>(arbre.ecran_courant());
  ASSERT_NE(p, nullptr);
  auto* r = dynamic_cast<RobotTemoin*>(p->trouver("RobotEssai"));
  ASSERT_NE(r, nullptr);
  r->deplacer_vers(&arbre.racine());
  auto fin = [] {
    jeu::Ordre o = jeu::Ordre::de_scene(jeu::Scene::fin);
    o.camp = jeu::Unite::KOSTRAVA;
    o.nom = "essai de la porte";
    return o;
  };

  // Une bataille que le robot lit sans qu'elle se soit donnée à lui : la porte la refuse.
  jeu::Principal autre;
  r->jeu = &autre;
  const std::size_t notes = p->journal_ordres().size();
  EXPECT_EQ(r->mettre_en_scene(fin()).refus, "pas de bataille");
  EXPECT_FALSE(autre.fini());
  EXPECT_TRUE(autre.journal_ordres().empty());
  EXPECT_FALSE(p->fini());
  EXPECT_EQ(p->journal_ordres().size(), notes);

  // La sienne : jouée sur-le-champ et notée pour le pas suivant.
  r->jeu = p;
  EXPECT_EQ(r->mettre_en_scene(fin()).refus, "");
  EXPECT_TRUE(p->fini());
  EXPECT_EQ(p->vainqueur(), jeu::Unite::KOSTRAVA);
  ASSERT_EQ(p->journal_ordres().size(), notes + 1);
  EXPECT_EQ(p->journal_ordres().back().ordre.scene, jeu::Scene::fin);

  // La bataille partie, la porte ne mène plus nulle part.
  arbre.changer_ecran("ailleurs");
  arbre.executer_images(2, 1.0 / 60.0);
  EXPECT_EQ(r->mettre_en_scene(fin()).refus, "pas de bataille");
  moteur::Arguments::definir(std::vector<std::string>{});
}

}  // namespace
