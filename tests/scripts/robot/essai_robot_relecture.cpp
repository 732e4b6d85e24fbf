// Le robot vide la base en mémoire puis la relit du fichier : une relecture ratée remet la base d'avant,
// pour que la sauvegarde automatique suivante n'écrive pas une base vide sur le fichier ; l'empreinte
// qui compare la base avant et après ne regarde que les parties entières.
#include <gtest/gtest.h>

#include <string>

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "scripts/base/campagne.h"
#include "scripts/robot/robot.h"
#include "tests/scripts/base/base_essai.h"

namespace {

using jeu::RobotEssai;

class RelectureRobot : public essais_base::BaseEssai {};

TEST_F(RelectureRobot, UneRelectureRateeRemetLaBaseEtLaSauvegardeSuivanteNEcritPasUneBaseVide) {
  struct Cas {
    const char* nom;
    bool supprimer;
    const char* texte;  // ce qui remplace le fichier (quand il n'est pas supprimé)
  };
  const Cas cas[] = {
      {"fichier abîmé", false, "{ceci n'est pas du json"},
      {"fichier absent", true, ""},
      {"version inconnue", false, "{\"version\": 99}"},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    auto c = base_neuve();
    c->ressources["kervo"] = 321.5;
    c->_nouvelle_unite("bastion", 42.0);
    ASSERT_TRUE(c->sauvegarder());
    const std::size_t n_unites = c->unites.size();
    const std::size_t n_batiments = c->batiments.size();
    ASSERT_GT(n_unites, 0u);
    ASSERT_GT(n_batiments, 0u);
    const std::string avant = RobotEssai::_empreinte(*c);
    if (k.supprimer)
      ASSERT_TRUE(moteur::Fichiers::supprimer(chemin()));
    else
      ASSERT_TRUE(moteur::Fichiers::ecrire(chemin(), k.texte));

    EXPECT_FALSE(RobotEssai::_vider_et_recharger(*c));
    EXPECT_EQ(RobotEssai::_empreinte(*c), avant);

    // La sauvegarde automatique qui suit écrit la base remise, pas la base vidée.
    ASSERT_TRUE(c->sauvegarder());
    const moteur::Json s = moteur::json_lire(texte_fichier());
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["unites"].size(), n_unites);
    EXPECT_EQ(s["batiments"].size(), n_batiments);
    EXPECT_DOUBLE_EQ(s["ressources"]["kervo"].get<double>(), 321.5);
    moteur::Fichiers::supprimer(chemin());
  }
}

TEST_F(RelectureRobot, UneRelectureReussieRendLaMemeBase) {
  auto c = base_neuve();
  c->_nouvelle_unite("furet", 17.0);
  ASSERT_TRUE(c->sauvegarder());
  const std::string avant = RobotEssai::_empreinte(*c);
  EXPECT_TRUE(RobotEssai::_vider_et_recharger(*c));
  EXPECT_EQ(RobotEssai::_empreinte(*c), avant);
}

TEST_F(RelectureRobot, LEmpreinteNeRegardeQueLesPartiesEntieres) {
  auto a = base_neuve();
  auto b = base_neuve();
  a->ressources["kervo"] = 100.2;
  b->ressources["kervo"] = 100.9;
  a->hommes = 30.1;
  b->hommes = 30.7;
  EXPECT_EQ(RobotEssai::_empreinte(*a), RobotEssai::_empreinte(*b));
  b->ressources["kervo"] = 101.0;
  EXPECT_NE(RobotEssai::_empreinte(*a), RobotEssai::_empreinte(*b));
  b->ressources["kervo"] = 100.9;
  b->hommes = 31.0;
  EXPECT_NE(RobotEssai::_empreinte(*a), RobotEssai::_empreinte(*b));
}

}  // namespace
