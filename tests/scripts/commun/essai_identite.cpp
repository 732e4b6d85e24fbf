/*
 * Checks how Identite chooses the terrain: a command-line option first, then the key sol of
 * [affichage] in the settings file, then realistic when neither settles it. The fixture clears the
 * file and the Arguments around its tests, since both outlive a single test. Choices are written
 * through Identite or a plain Reglages, and lire() loads the file anew, so the comparison is with
 * what reached the disk. The window title test stands apart and uses a recording display.
 */
#include <gtest/gtest.h>

#include "commun/affichage_essai.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"
#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "scripts/commun/identite.h"

using jeu::Identite;
using moteur::Arguments;
using moteur::Fichiers;
using moteur::Reglages;

namespace {

// Chaque essai part sans fichier de réglages ni option.
class IdentiteEssai : public ::testing::Test {
 protected:
  // chemin comes first because the deletion needs it. Cleaning here as well as in TearDown covers
  // a run that stopped halfway and left its file behind.
  void SetUp() override {
    chemin = Identite::chemin_reglages();
    Fichiers::supprimer(chemin);
    Arguments::definir(std::vector<std::string>{});
  }
  void TearDown() override {
    Fichiers::supprimer(chemin);
    Arguments::definir(std::vector<std::string>{});
  }
  static Reglages lire() {
    Reglages r;
    r.charger(Identite::chemin_reglages());
    return r;
  }
  // Ce que fait la caméra de commandement pour sa propre clé.
  static void camera_regle_bords(bool bords) {
    Reglages r;
    // Loading before setting keeps the keys of the other writer: saving a blank Reglages would
    // lose the stored sol.
    r.charger(Identite::chemin_reglages());
    r.regler("camera", "bords", bords);
    r.sauver(Identite::chemin_reglages());
  }
  std::string chemin;
};

}  // namespace

TEST_F(IdentiteEssai, FichierDansLeDossierUtilisateur) {
  EXPECT_EQ(chemin, Fichiers::dossier_utilisateur() + "/reglages_kervo.cfg");
  EXPECT_EQ(Identite::chemin_logo(), Fichiers::chemin_programme("images/logo.png"));
  EXPECT_EQ(Identite::NOM, "Ostrevalden");
}

TEST_F(IdentiteEssai, SansFichierNiOption) {
  // The capture starts before the first read, so a warning about the absent file would show up in
  // the text compared below.
  moteur::CaptureJournal c;
  EXPECT_TRUE(Identite::terrain_realiste());
  EXPECT_FALSE(Fichiers::existe(chemin));  // lire ne crée rien
  EXPECT_TRUE(lire().booleen("camera", "bords", true));
  EXPECT_EQ(c.texte(), "");
}

TEST_F(IdentiteEssai, ValeurRangeeDuSol) {
  struct Cas {
    const char* sol;
    bool realiste;
  };
  // Only the exact word "origine" gives false; an unknown word or an empty one counts as
  // realistic. The answer must follow the file at each turn, so a value remembered from the first
  // read would fail.
  for (const Cas& cas : {Cas{"origine", false}, Cas{"realiste", true}, Cas{"autre chose", true}, Cas{"", true}}) {
    Reglages r;
    r.regler("affichage", "sol", cas.sol);
    ASSERT_TRUE(r.sauver(chemin));
    EXPECT_EQ(Identite::terrain_realiste(), cas.realiste) << cas.sol;
  }
}

TEST_F(IdentiteEssai, OptionsPassentAvantLeFichierSansLeChanger) {
  // Stores the opposite of what the next option asks for, so the true that follows can only come
  // from the option.
  Identite::regler_terrain_realiste(false);
  Arguments::definir(std::vector<std::string>{"--terrain-realiste"});
  EXPECT_TRUE(Identite::terrain_realiste());
  // With both options present, --terrain-origine wins.
  Arguments::definir(std::vector<std::string>{"--terrain-realiste", "--terrain-origine"});
  EXPECT_FALSE(Identite::terrain_realiste());
  EXPECT_EQ(lire().texte("affichage", "sol"), "origine");
  // Ranger pendant que l'option est donnée écrit le fichier ; la réponse reste celle de l'option.
  Arguments::definir(std::vector<std::string>{"--terrain-origine"});
  Identite::regler_terrain_realiste(true);
  EXPECT_EQ(lire().texte("affichage", "sol"), "realiste");
  EXPECT_FALSE(Identite::terrain_realiste());
  Arguments::definir(std::vector<std::string>{});
  EXPECT_TRUE(Identite::terrain_realiste());
}

TEST_F(IdentiteEssai, ChaqueEcrivainGardeLaCleDeLAutre) {
  camera_regle_bords(false);
  Identite::regler_terrain_realiste(false);
  Reglages r = lire();
  // The default passed is the opposite of the stored value, so a lost key fails here instead of
  // passing by luck.
  EXPECT_FALSE(r.booleen("camera", "bords", true));
  EXPECT_EQ(r.texte("affichage", "sol"), "origine");
  camera_regle_bords(true);
  r = lire();
  EXPECT_TRUE(r.booleen("camera", "bords", false));
  EXPECT_EQ(r.texte("affichage", "sol"), "origine");
  EXPECT_FALSE(Identite::terrain_realiste());
}

TEST_F(IdentiteEssai, DeuxBasculesReviennentAuDepart) {
  // With no file the start is true, so the two switches go true, false, true.
  const bool depart = Identite::terrain_realiste();
  Identite::regler_terrain_realiste(!Identite::terrain_realiste());
  EXPECT_NE(Identite::terrain_realiste(), depart);
  Identite::regler_terrain_realiste(!Identite::terrain_realiste());
  EXPECT_EQ(Identite::terrain_realiste(), depart);
}

TEST_F(IdentiteEssai, FichierIllisible) {
  // Un dossier à la place du fichier : illisible, avec un avertissement, et les valeurs par défaut.
  ASSERT_TRUE(Fichiers::creer_dossier(chemin));
  {
    moteur::CaptureJournal c;
    EXPECT_TRUE(Identite::terrain_realiste());
    EXPECT_TRUE(c.contient("[kervo] réglages illisibles"));
  }
  // The folder has to go before a file can be written under the same name.
  Fichiers::supprimer(chemin);
  // Des lignes abîmées sont ignorées, les bonnes gardées, et la réécriture ne garde que ce qui se lisait.
  ASSERT_TRUE(Fichiers::ecrire(chemin, "[camera]\nbords=false\n[affichage]\nsol=origine sans guillemets\n\x01\x02\n"));
  {
    moteur::CaptureJournal c;
    // The unquoted sol line is dropped, so the answer is the default even though the line mentions
    // origine.
    EXPECT_TRUE(Identite::terrain_realiste());
    EXPECT_TRUE(c.contient("[kervo] "));
    Identite::regler_terrain_realiste(false);
  }
  Reglages r = lire();
  EXPECT_EQ(r.texte("affichage", "sol"), "origine");
  EXPECT_FALSE(r.booleen("camera", "bords", true));
}

TEST(Identite, TitreDeLaFenetre) {
  Identite::appliquer_titre(nullptr);  // sans fenêtre : rien
  essais::AffichageEnregistreur fenetre;
  Identite::appliquer_titre(&fenetre);
  EXPECT_EQ(fenetre.titres, std::vector<std::string>{"Ostrevalden"});
}
