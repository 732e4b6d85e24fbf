// Les vrais écrans sans affichage : de la base arrière hors ligne à l'écran de connexion, et retour
// « Hors ligne » sur la même base ; un démarrage hors ligne demandé passe l'écran de connexion sans rien
// montrer.
#include <gtest/gtest.h>

#include "moteur/base/arguments.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/champ_texte.h"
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
  EXPECT_NE(dynamic_cast<BaseArriere*>(arbre.ecran_courant()), nullptr);
  EXPECT_EQ(r->mode, "hors_ligne");
  EXPECT_TRUE(c->pret);
}

}  // namespace
