// Les vrais écrans sans affichage : de la base arrière hors ligne à l'écran de connexion, et retour
// « Hors ligne » sur la même base ; un démarrage hors ligne demandé passe l'écran de connexion sans rien
// montrer.
#include <gtest/gtest.h>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_connexion/ecran_connexion.h"
#include "scripts/enligne/reseau.h"

namespace {

using jeu::BaseArriere;
using jeu::Campagne;
using jeu::EcranConnexion;
using jeu::Reseau;

struct LiensConnexion : ::testing::Test {
  moteur::Arbre arbre;
  Campagne* c = nullptr;
  Reseau* r = nullptr;

  void demarrer(std::vector<std::string> args) {
    moteur::Arguments::definir(std::move(args));
    moteur::Fichiers::supprimer(moteur::Fichiers::chemin_utilisateur(Campagne::FICHIER));
    c = arbre.racine().creer<Campagne>();
    r = arbre.racine().creer<Reseau>();
    arbre.image(0.0);
    BaseArriere::enregistrer(arbre);
    EcranConnexion::enregistrer(arbre);
  }
  void images(int n) {
    for (int i = 0; i < n; ++i) arbre.image(1.0 / 60.0);
  }
  static bool dans_journal(const Campagne& k, const std::string& t) {
    for (const std::string& l : k.journal)
      if (l.find(t) != std::string::npos) return true;
    return false;
  }
};

TEST_F(LiensConnexion, DeLaBaseALEcranDeConnexionPuisHorsLigneSurLaMemeBase) {
  demarrer({"ostrevalden"});
  arbre.changer_ecran("connexion");
  images(2);
  ASSERT_NE(dynamic_cast<EcranConnexion*>(arbre.ecran_courant()), nullptr);
  dynamic_cast<EcranConnexion*>(arbre.ecran_courant())->hors_ligne();
  images(3);
  auto* B = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(r->mode, "hors_ligne");
  c->noter("marque de l'essai : base de l'appareil");
  c->batiments["mine"] = 3;

  B->vers_connexion();
  images(3);
  auto* E = dynamic_cast<EcranConnexion*>(arbre.ecran_courant());
  ASSERT_NE(E, nullptr) << "l'écran de connexion s'ouvre";
  EXPECT_TRUE(E->champ_id.valide());
  EXPECT_EQ(r->mode, "");
  EXPECT_TRUE(moteur::Fichiers::existe(moteur::Fichiers::chemin_utilisateur(Campagne::FICHIER))) << "base enregistrée";

  E->hors_ligne();
  images(3);
  ASSERT_NE(dynamic_cast<BaseArriere*>(arbre.ecran_courant()), nullptr);
  EXPECT_EQ(r->mode, "hors_ligne");
  EXPECT_EQ(c->fichier, Campagne::fichier_local());
  EXPECT_TRUE(dans_journal(*c, "marque de l'essai"));
  EXPECT_EQ(c->batiments["mine"], 3);
}

TEST_F(LiensConnexion, DemarrageHorsLigneDemandePasseSansRienMontrer) {
  demarrer({"ostrevalden", "--hors-ligne"});
  arbre.changer_ecran("connexion");
  images(1);
  auto* E = dynamic_cast<EcranConnexion*>(arbre.ecran_courant());
  ASSERT_NE(E, nullptr);
  EXPECT_FALSE(E->champ_id.valide()) << "rien de construit";
  images(2);
  auto* B = dynamic_cast<BaseArriere*>(arbre.ecran_courant());
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(r->mode, "hors_ligne");
  EXPECT_TRUE(c->pret);

  // L'option ne vaut qu'au démarrage : « Se connecter à un compte… », touché dans le panneau du compte, ouvre
  // bien l'écran de connexion.
  const auto toucher = [&](const moteur::Controle* b) {
    ASSERT_NE(b, nullptr);
    const glm::vec2 p = b->rect_global().centre();
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE));
    arbre.injecter(moteur::Evenement::clic(p, moteur::BOUTON_GAUCHE, false, 0));
    images(1);
  };
  // Une base neuve s'ouvre sur le choix de sa faction, touché d'abord.
  ASSERT_TRUE(B->boutons_faction().count("arvel"));
  toucher(B->boutons_faction().at("arvel").get());
  images(2);
  B = dynamic_cast<BaseArriere*>(arbre.ecran_courant());  // l'écran a pu se refaire sur la faction choisie
  ASSERT_NE(B, nullptr);
  toucher(B->btn_liaison().get());
  ASSERT_TRUE(B->panneau_compte()->visible());
  toucher(dynamic_cast<moteur::Controle*>(B->panneau_compte()->trouver_descendant("BoutonVersConnexion")));
  images(3);
  E = dynamic_cast<EcranConnexion*>(arbre.ecran_courant());
  ASSERT_NE(E, nullptr);
  EXPECT_TRUE(E->champ_id.valide()) << "l'écran de connexion est construit et reste";
  EXPECT_EQ(r->mode, "");
}

}  // namespace
