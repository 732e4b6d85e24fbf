#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include <sys/stat.h>

#include "commun/dossier_essai.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"

using moteur::Fichiers;
using moteur::Json;
using moteur::Reglages;
namespace fs = std::filesystem;

namespace {

using ReglagesEssai = DossierEssai;

const std::string TEXTE_PIEGE = "a \"guillemets\" = b ; c # d\nligne 2\t[section]\\ é ";

}  // namespace

TEST_F(ReglagesEssai, AllerRetourDeChaqueGenre) {
  Reglages r;
  r.regler("session", "jeton", TEXTE_PIEGE);
  r.regler("session", "vide", "");
  r.regler("base", "numero", 42);
  r.regler("base", "min", std::numeric_limits<std::int64_t>::min());
  r.regler("base", "max", std::numeric_limits<std::int64_t>::max());
  r.regler("base", "taille", std::size_t{7});
  r.regler("base", "non_envoye", true);
  r.regler("base", "faux", false);
  r.regler("camera", "zoom", 2.5);
  r.regler("camera", "un", 1.0);
  r.regler("camera", "petit", 1e-7);
  r.regler("camera", "tiers", 1.0 / 3.0);
  r.regler("camera", "simple", 0.5f);
  const Json dico = moteur::json_lire(R"({"z":[1,2.5,"x=;"],"a":{"b":null}})");
  r.regler("divers", "dico", dico);
  ASSERT_TRUE(r.sauver(chemin("essai.cfg")));

  Reglages l;
  ASSERT_TRUE(l.charger(chemin("essai.cfg")));
  EXPECT_EQ(l.texte("session", "jeton"), TEXTE_PIEGE);
  EXPECT_TRUE(l.a("session", "vide"));
  EXPECT_EQ(l.texte("session", "vide", "d"), "");
  EXPECT_EQ(l.entier("base", "numero"), 42);
  EXPECT_TRUE(l.valeur("base", "numero").is_number_integer());
  EXPECT_EQ(l.entier("base", "min"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(l.entier("base", "max"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(l.entier("base", "taille"), 7);
  EXPECT_TRUE(l.booleen("base", "non_envoye", false));
  EXPECT_FALSE(l.booleen("base", "faux", true));
  EXPECT_EQ(l.reel("camera", "zoom"), 2.5);
  EXPECT_TRUE(l.valeur("camera", "un").is_number_float());  // 1.0 reste un réel
  EXPECT_EQ(l.reel("camera", "petit"), 1e-7);
  EXPECT_EQ(l.reel("camera", "tiers"), 1.0 / 3.0);
  EXPECT_EQ(l.reel("camera", "simple"), 0.5);
  EXPECT_EQ(moteur::json_compact(l.dictionnaire("divers", "dico")), moteur::json_compact(dico));
  // Ordre du fichier conservé, et le texte réécrit est identique.
  EXPECT_EQ(l.sections(), (std::vector<std::string>{"session", "base", "camera", "divers"}));
  EXPECT_EQ(l.en_texte(), r.en_texte());
}

TEST(Reglages, SyntaxeDuFichier) {
  Reglages r;
  r.regler("affichage", "sol", "origine");
  r.regler("camera", "bords", true);
  r.regler("camera", "vitesse", 3.0);
  r.regler("camera", "petit", 1e-7);
  r.regler("camera", "pas", 12);
  r.regler("camera", "dico", Json{{"b", 1}, {"a", "x"}});
  r.regler("camera", "texte", "a\"b\nc");
  EXPECT_EQ(r.en_texte(),
            "[affichage]\n"
            "sol=\"origine\"\n"
            "\n"
            "[camera]\n"
            "bords=true\n"
            "vitesse=3.0\n"
            "petit=1.0e-07\n"
            "pas=12\n"
            "dico={\"b\":1,\"a\":\"x\"}\n"
            "texte=\"a\\\"b\\nc\"\n");
}

TEST_F(ReglagesEssai, FichierAbsentOuIllisibleDonneUnContenuVide) {
  Reglages r;
  r.regler("a", "b", 1);
  {
    moteur::CaptureJournal c;
    EXPECT_FALSE(r.charger(chemin("absent.cfg")));
    EXPECT_EQ(c.texte(), "");  // un fichier absent n'est pas une erreur
  }
  EXPECT_TRUE(r.sections().empty());
  EXPECT_EQ(r.texte("affichage", "sol", "realiste"), "realiste");
  EXPECT_TRUE(r.booleen("camera", "bords", true));

  r.regler("a", "b", 1);
  moteur::CaptureJournal c;
  EXPECT_FALSE(r.charger(_dossier));  // un dossier à la place du fichier
  EXPECT_TRUE(r.sections().empty());
  EXPECT_TRUE(c.contient("[kervo] réglages illisibles"));
}

TEST(Reglages, LignesMalFormeesIgnoreesAvecAvertissement) {
  const std::string texte =
      "\xEF\xBB\xBF"
      "orpheline=1\n"             // 1 : hors section
      "[affichage]\n"
      "sol=\"origine\"\r\n"       // fin de ligne Windows acceptée
      "bords\n"                   // 4 : pas de « = »
      "x=mot nu\n"                // 5 : texte sans guillemets
      "y=\n"                      // 6 : valeur vide
      "z=null\n"                  // 7
      "=5\n"                      // 8 : clé vide
      "t=\"non fermé\n"           // 9
      "[incomplet\n"              // 10
      "perdue=2\n"                // 11 : sous un en-tête refusé
      "  [camera]  \n"
      "; commentaire\n"
      "# autre commentaire\n"
      "\n"
      "  bords = false  \n"
      "n=42 ; pas de commentaire en fin de ligne\n"  // 17
      "sol=\"realiste\"\n"
      "sol=\"origine\"\n";        // une clé répétée garde sa dernière valeur
  moteur::CaptureJournal c;
  Reglages r;
  r.lire_texte(texte, "reglages_kervo.cfg");
  EXPECT_EQ(r.sections(), (std::vector<std::string>{"affichage", "camera"}));
  EXPECT_EQ(r.cles("affichage"), std::vector<std::string>{"sol"});
  EXPECT_EQ(r.cles("camera"), (std::vector<std::string>{"bords", "sol"}));
  EXPECT_EQ(r.texte("affichage", "sol"), "origine");
  EXPECT_FALSE(r.booleen("camera", "bords", true));
  EXPECT_EQ(r.texte("camera", "sol"), "origine");
  for (int ligne : {1, 4, 5, 6, 7, 8, 9, 10, 11, 17}) {
    EXPECT_TRUE(c.contient("[kervo] reglages_kervo.cfg ligne " + std::to_string(ligne) + " ignorée")) << ligne;
  }
  EXPECT_FALSE(c.contient("ligne 3 "));
  EXPECT_FALSE(c.contient("ligne 16 "));
}

TEST(Reglages, LecteursTypesEtModifications) {
  Reglages r;
  r.regler("s", "texte", "12");
  r.regler("s", "entier", 3);
  r.regler("s", "reel", -2.75);
  r.regler("s", "oui", true);
  r.regler("s", "liste", Json::array({1, 2}));
  // Mauvais genre : le défaut ; entier ↔ réel convertis.
  EXPECT_EQ(r.entier("s", "texte", -1), -1);
  EXPECT_EQ(r.texte("s", "entier", "d"), "d");
  EXPECT_EQ(r.reel("s", "entier"), 3.0);
  EXPECT_EQ(r.entier("s", "reel"), -2);
  EXPECT_FALSE(r.booleen("s", "entier", false));
  EXPECT_EQ(r.dictionnaire("s", "liste", Json{{"d", 1}}), (Json{{"d", 1}}));
  EXPECT_TRUE(r.valeur("s", "liste").is_array());
  EXPECT_TRUE(r.valeur("s", "absente").is_null());
  EXPECT_TRUE(r.valeur("s", "texte").is_string());  // un const char* n'est pas pris pour un booléen

  // Noms et valeurs qu'on ne pourrait pas relire : refusés.
  moteur::CaptureJournal c;
  for (const char* nom : {"", "a=b", "[x]", " bord", "ligne\nsuite", ";note"}) {
    r.regler("s", nom, 1);
    r.regler(nom, "cle", 1);
  }
  r.regler("s", "nul", Json());
  r.regler("s", "infini", std::numeric_limits<double>::infinity());
  EXPECT_EQ(r.cles("s"), (std::vector<std::string>{"texte", "entier", "reel", "oui", "liste"}));
  EXPECT_EQ(r.sections(), std::vector<std::string>{"s"});
  EXPECT_TRUE(c.contient("[kervo] réglage refusé"));

  r.regler("t", "seule", 1);
  r.effacer("t", "seule");
  r.effacer("s", "oui");
  r.effacer("absente", "x");
  EXPECT_FALSE(r.a("s", "oui"));
  EXPECT_EQ(r.sections(), std::vector<std::string>{"s"});  // section vidée : retirée
  r.regler("s", "entier", "remplacé");
  EXPECT_EQ(r.texte("s", "entier"), "remplacé");
}

TEST_F(ReglagesEssai, SauvegardeAtomiqueEtPrivee) {
  Reglages r;
  r.regler("appareil", "secret", "0123abcd");
  const std::string f = chemin("reseau.cfg");
  ASSERT_TRUE(r.sauver(f, true));
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Fichiers::lister(_dossier), std::vector<std::string>{"reseau.cfg"});

  // Une sauvegarde impossible le dit, et le chargement suivant remplace le contenu au lieu de le fusionner.
  moteur::CaptureJournal c;
  EXPECT_FALSE(r.sauver(chemin("absent/reseau.cfg")));
  EXPECT_TRUE(c.contient("[kervo] impossible d'écrire les réglages"));
  r.regler("autre", "cle", 1);
  ASSERT_TRUE(r.charger(f));
  EXPECT_EQ(r.sections(), std::vector<std::string>{"appareil"});
  EXPECT_EQ(r.texte("appareil", "secret"), "0123abcd");
}
