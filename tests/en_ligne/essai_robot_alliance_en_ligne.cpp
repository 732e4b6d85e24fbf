// Le scénario de l'alliance du robot contre le serveur de la fixture, sur un écran de la carte auquel son
// bouton « Alliance » manque : le scénario s'arrête sans planter, et chaque contrôle annoncé finit en échec
// avec la raison, jamais en succès ni oublié.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "scripts/robot/robot.h"
#include "tests/en_ligne/en_ligne_essai.h"

namespace {

using namespace essais_en_ligne;

// Le robot sans son déroulé : l'essai lance lui-même le scénario.
struct RobotNu : jeu::RobotEssai {
 protected:
  void pret() override {
    regler_mode(moteur::ModeTraitement::toujours);
    C = arbre()->service<jeu::Campagne>();
    affichage = false;
  }
};

}  // namespace

TEST(RobotAllianceEnLigne, UnBoutonQuiManqueArreteLeScenarioEtNoteChaqueControleRestant) {
  const std::string adresse = "https://127.0.0.1:" + std::to_string(port_fixture());
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden", "--serveur", adresse});
  moteur::Fichiers::regler_dossier_programme(KERVO_SERVEUR_DOSSIER);
  for (const char* f : {jeu::Reseau::CONFIG, jeu::Campagne::FICHIER})
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(f));
  moteur::Arbre arbre;
  auto* c = arbre.racine().creer<jeu::Campagne>();
  auto* r = arbre.racine().creer<jeu::Reseau>();
  arbre.racine().creer<jeu::Theatre>();
  arbre.racine().creer<jeu::Commandement>();
  arbre.image(0.016);
  r->adresse = adresse;
  c->pret = true;
  c->nouvelle_base("arvel");
  jeu::BaseArriere::enregistrer(arbre);
  jeu::EcranCampagne::enregistrer(arbre);
  arbre.changer_ecran("base_arriere");
  arbre.image(0.016);
  auto* robot = arbre.racine().creer<RobotNu>();
  arbre.image(0.016);

  // Dès que l'écran de la carte est prêt, son bouton « Alliance » s'en va.
  bool retire = false, fini = false;
  robot->lancer([&](moteur::FermetureTenue) -> moteur::Tache<> {
    while (!(robot->ecran_cp && robot->ecran_cp->est_pret)) co_await moteur::image_suivante();
    if (moteur::Bouton* b = robot->ecran_cp->btn_alliance.get()) b->liberer();
    retire = true;
  });
  robot->lancer([&](moteur::FermetureTenue) -> moteur::Tache<> {
    co_await robot->_alliance_essai();
    fini = true;
  });
  for (int i = 0; i < 200000 && !fini; ++i) {
    arbre.image(0.016);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(fini) << "le scénario ne s'est pas arrêté";
  ASSERT_TRUE(retire) << "l'écran de la carte ne s'est pas ouvert";
  robot->_clore(robot->raison_arret);
  const auto& annonces = jeu::RobotEssai::CONTROLES.at("_alliance_essai");
  ASSERT_EQ(robot->resultats.size(), annonces.size());
  for (std::size_t i = 0; i < annonces.size(); ++i) {
    SCOPED_TRACE(annonces[i]);
    EXPECT_EQ(robot->resultats[i].nom, annonces[i]);
    EXPECT_FALSE(robot->resultats[i].ok);
    EXPECT_EQ(robot->resultats[i].detail, "(non joué : le bouton « Alliance » manque à l'écran Campagne)");
  }
  moteur::Arguments::definir(std::vector<std::string>{"ostrevalden"});
}
