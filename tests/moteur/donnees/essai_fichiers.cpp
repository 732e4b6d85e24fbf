#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>

#include "commun/dossier_essai.h"
#include "moteur/donnees/fichiers.h"

using moteur::Fichiers;
namespace fs = std::filesystem;

namespace {

class DossierFichiers : public DossierEssai {
 protected:
  static mode_t droits(const std::string& chemin) {
    struct stat st {};
    ::stat(chemin.c_str(), &st);
    return st.st_mode & 07777;
  }
};

}  // namespace

TEST(Fichiers, DossierUtilisateurSuitHomeEtSeCreeAuBesoin) {
  const std::string home_essais = std::getenv("HOME");
  const std::string autre = home_essais + "/autre_home";
  setenv("HOME", autre.c_str(), 1);
  const std::string d = Fichiers::dossier_utilisateur();
  EXPECT_EQ(d, autre + "/.local/share/Kervo");
  EXPECT_TRUE(fs::is_directory(d));
  EXPECT_EQ(Fichiers::chemin_utilisateur("reseau.cfg"), autre + "/.local/share/Kervo/reseau.cfg");

  Fichiers::regler_dossier_utilisateur(home_essais + "/regle");
  EXPECT_EQ(Fichiers::dossier_utilisateur(), home_essais + "/regle");
  EXPECT_TRUE(fs::is_directory(home_essais + "/regle"));
  Fichiers::regler_dossier_utilisateur("");
  setenv("HOME", home_essais.c_str(), 1);
  EXPECT_EQ(Fichiers::dossier_utilisateur(), home_essais + "/.local/share/Kervo");
}

TEST(Fichiers, DossierProgrammeParDefautEtRegle) {
  EXPECT_EQ(Fichiers::dossier_programme(), KERVO_DONNEES);
  Fichiers::regler_dossier_programme("/opt/kervo");
  EXPECT_EQ(Fichiers::chemin_programme("shaders/terrain.glsl"), "/opt/kervo/shaders/terrain.glsl");
  Fichiers::regler_dossier_programme("");
  EXPECT_EQ(Fichiers::dossier_programme(), KERVO_DONNEES);
}

// Seul un fichier ordinaire se lit, sans jamais attendre : un tube nommé sans écrivain, un
// périphérique ou un fichier plus gros que la borne donnent « rien » tout de suite.
TEST_F(DossierFichiers, LectureSansAttenteEtBornee) {
  ASSERT_EQ(::mkfifo(chemin("tube").c_str(), 0600), 0);
  EXPECT_FALSE(Fichiers::lire(chemin("tube")).has_value());
  EXPECT_FALSE(Fichiers::lire("/dev/zero").has_value());
  ASSERT_TRUE(Fichiers::ecrire(chemin("dix"), "0123456789"));
  EXPECT_EQ(Fichiers::lire(chemin("dix"), 10), "0123456789");
  EXPECT_FALSE(Fichiers::lire(chemin("dix"), 9).has_value());
  EXPECT_EQ(Fichiers::lire(chemin("dix"), 0).has_value(), false);
  ASSERT_TRUE(Fichiers::ecrire(chemin("vide"), ""));
  EXPECT_EQ(Fichiers::lire(chemin("vide"), 0), "");
}

TEST_F(DossierFichiers, LireEcrireSupprimerRenommerLister) {
  const std::string binaire("a\0b\xff\n", 5);
  EXPECT_TRUE(Fichiers::ecrire(chemin("f.bin"), binaire));
  EXPECT_EQ(Fichiers::lire(chemin("f.bin")), binaire);
  EXPECT_TRUE(Fichiers::ecrire(chemin("f.bin"), "court"));  // remplace tout
  EXPECT_EQ(Fichiers::lire(chemin("f.bin")), "court");
  EXPECT_TRUE(Fichiers::ecrire(chemin("vide"), ""));
  EXPECT_EQ(Fichiers::lire(chemin("vide")), "");

  EXPECT_FALSE(Fichiers::lire(chemin("absent")).has_value());
  EXPECT_FALSE(Fichiers::lire(_dossier).has_value());  // un dossier n'est pas un fichier
  EXPECT_FALSE(Fichiers::ecrire(chemin("pas/de/dossier"), "x"));

  EXPECT_TRUE(Fichiers::creer_dossier(chemin("a/b/c")));
  EXPECT_TRUE(Fichiers::creer_dossier(chemin("a/b/c")));  // déjà là
  EXPECT_FALSE(Fichiers::creer_dossier(chemin("f.bin/sous")));

  EXPECT_TRUE(Fichiers::renommer(chemin("f.bin"), chemin("vide")));  // remplace la cible
  EXPECT_EQ(Fichiers::lire(chemin("vide")), "court");
  EXPECT_FALSE(Fichiers::existe(chemin("f.bin")));
  EXPECT_FALSE(Fichiers::renommer(chemin("absent"), chemin("x")));

  EXPECT_EQ(Fichiers::lister(_dossier), (std::vector<std::string>{"a", "vide"}));
  EXPECT_TRUE(Fichiers::lister(chemin("absent")).empty());

  EXPECT_TRUE(Fichiers::supprimer(chemin("vide")));
  EXPECT_FALSE(Fichiers::existe(chemin("vide")));
  EXPECT_TRUE(Fichiers::supprimer(chemin("vide")));    // déjà absent
  EXPECT_FALSE(Fichiers::supprimer(chemin("a")));      // dossier non vide : reste
  EXPECT_TRUE(Fichiers::existe(chemin("a/b")));
}

TEST_F(DossierFichiers, EcritureAtomiqueRemplaceSansLaisserDeTemporaire) {
  const std::string cible = chemin("base_arriere.json");
  EXPECT_TRUE(Fichiers::ecrire_atomique(cible, "v1"));
  EXPECT_EQ(droits(cible), 0644u);
  ::chmod(cible.c_str(), 0640);
  EXPECT_TRUE(Fichiers::ecrire_atomique(cible, "v2 plus longue"));
  EXPECT_EQ(Fichiers::lire(cible), "v2 plus longue");
  EXPECT_EQ(droits(cible), 0640u);  // les droits du fichier remplacé sont gardés
  EXPECT_EQ(Fichiers::lister(_dossier), std::vector<std::string>{"base_arriere.json"});

  const std::string secret = chemin("reseau.cfg");
  EXPECT_TRUE(Fichiers::ecrire_atomique(secret, "jeton", true));
  EXPECT_EQ(droits(secret), 0600u);
  EXPECT_TRUE(Fichiers::ecrire_atomique(secret, "jeton 2"));  // reste privé
  EXPECT_EQ(droits(secret), 0600u);
}

// À travers un lien symbolique (relatif, absolu, en chaîne, ou vers un fichier pas encore là), c'est
// la cible qui est remplacée, à côté d'elle ; le lien reste un lien.
TEST_F(DossierFichiers, EcritureAtomiqueATraversLesLiens) {
  Fichiers::creer_dossier(chemin("ailleurs"));
  ASSERT_TRUE(Fichiers::ecrire(chemin("ailleurs/vraie.json"), "v1"));
  fs::create_symlink("ailleurs/vraie.json", chemin("relatif"));
  fs::create_symlink(chemin("relatif"), chemin("chaine"));
  fs::create_symlink(chemin("ailleurs/pas_encore.json"), chemin("pendant"));
  EXPECT_EQ(Fichiers::resoudre_liens(chemin("chaine")), chemin("ailleurs/vraie.json"));
  EXPECT_EQ(Fichiers::resoudre_liens(chemin("sans_lien")), chemin("sans_lien"));

  EXPECT_TRUE(Fichiers::ecrire_atomique(chemin("relatif"), "v2"));
  EXPECT_TRUE(fs::is_symlink(chemin("relatif")));
  EXPECT_EQ(Fichiers::lire(chemin("ailleurs/vraie.json")), "v2");
  EXPECT_TRUE(Fichiers::ecrire_atomique(chemin("chaine"), "v3"));
  EXPECT_TRUE(fs::is_symlink(chemin("chaine")) && fs::is_symlink(chemin("relatif")));
  EXPECT_EQ(Fichiers::lire(chemin("ailleurs/vraie.json")), "v3");
  EXPECT_TRUE(Fichiers::ecrire_atomique(chemin("pendant"), "neuve"));
  EXPECT_TRUE(fs::is_symlink(chemin("pendant")));
  EXPECT_EQ(Fichiers::lire(chemin("pendant")), "neuve");
  EXPECT_EQ(Fichiers::lister(chemin("ailleurs")), (std::vector<std::string>{"pas_encore.json", "vraie.json"}));

  // Une boucle de liens : l'écriture échoue sans rien toucher.
  fs::create_symlink("boucle_b", chemin("boucle_a"));
  fs::create_symlink("boucle_a", chemin("boucle_b"));
  EXPECT_FALSE(Fichiers::ecrire_atomique(chemin("boucle_a"), "x"));
  EXPECT_TRUE(fs::is_symlink(chemin("boucle_a")) && fs::is_symlink(chemin("boucle_b")));
}

TEST_F(DossierFichiers, EcritureAtomiqueEchoueeLaisseLaCibleIntacte) {
  // Dossier absent : rien n'est créé.
  EXPECT_FALSE(Fichiers::ecrire_atomique(chemin("absent/f.json"), "x"));
  EXPECT_FALSE(Fichiers::existe(chemin("absent")));

  // La cible est un dossier : le renommage échoue, le dossier reste et le temporaire disparaît.
  Fichiers::creer_dossier(chemin("cible_dossier/dedans"));
  EXPECT_FALSE(Fichiers::ecrire_atomique(chemin("cible_dossier"), "x"));
  EXPECT_TRUE(fs::is_directory(chemin("cible_dossier/dedans")));

  // Écriture coupée en plein milieu (taille de fichier limitée, ce que root subit aussi) :
  // l'ancienne sauvegarde reste entière.
  const std::string cible = chemin("sauvegarde.json");
  ASSERT_TRUE(Fichiers::ecrire_atomique(cible, "ancienne"));
  struct rlimit avant {};
  ::getrlimit(RLIMIT_FSIZE, &avant);
  auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit petite = avant;
  petite.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &petite), 0);
  const bool ok = Fichiers::ecrire_atomique(cible, std::string(4096, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &avant);
  std::signal(SIGXFSZ, ancien_signal);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Fichiers::lire(cible), "ancienne");
  EXPECT_EQ(Fichiers::lister(_dossier), (std::vector<std::string>{"cible_dossier", "sauvegarde.json"}));
}
