#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "commun/dossier_essai.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"
#include "moteur/donnees/texte.h"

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

// Une réécriture garde les commentaires, les lignes vides et les lignes ignorées à leur place ; une clé
// changée garde sa ligne, une clé effacée la perd, une nouvelle suit sa section ; relue, elle redonne
// les mêmes réglages.
TEST_F(ReglagesEssai, ReecritureGardeCommentairesEtLignesInconnues) {
  const std::string f = chemin("kervo.cfg");
  ASSERT_TRUE(Fichiers::ecrire(f,
                               "; réglages du joueur\r\n"
                               "[affichage]\n"
                               "# le sol réaliste est plus lent\n"
                               "sol=\"origine\"\n"
                               "ligne_inconnue\n"
                               "ancienne=1\n"
                               "\n"
                               "[camera]\n"
                               "bords=false\n"));
  Reglages r;
  {
    moteur::CaptureJournal c;
    ASSERT_TRUE(r.charger(f));
    EXPECT_TRUE(c.contient("ligne 5 ignorée"));
  }
  r.regler("affichage", "sol", std::string("realiste"));
  r.effacer("affichage", "ancienne");
  r.regler("affichage", "echelle", 1.5);
  r.regler("son", "volume", 3);
  ASSERT_TRUE(r.sauver(f));
  EXPECT_EQ(Fichiers::lire(f).value_or(""),
            "; réglages du joueur\n"
            "[affichage]\n"
            "# le sol réaliste est plus lent\n"
            "sol=\"realiste\"\n"
            "ligne_inconnue\n"
            "echelle=1.5\n"
            "\n"
            "[camera]\n"
            "bords=false\n"
            "\n"
            "[son]\n"
            "volume=3\n");
  Reglages relus;
  ASSERT_TRUE(relus.charger(f));
  EXPECT_EQ(relus.texte("affichage", "sol"), "realiste");
  EXPECT_DOUBLE_EQ(relus.reel("affichage", "echelle"), 1.5);
  EXPECT_FALSE(relus.a("affichage", "ancienne"));
  EXPECT_EQ(relus.entier("son", "volume"), 3);
  EXPECT_FALSE(relus.booleen("camera", "bords", true));
}

// Les réglages se relisent à chaque usage : une ligne fautive n'est dite qu'une fois par exécution, et
// citée sans ses caractères de commande (ni titre de terminal, ni fausse ligne « [kervo] »).
TEST_F(ReglagesEssai, AvertissementUneFoisEtSansCaracteresDeCommande) {
  const std::string f = chemin("kervo.cfg");
  ASSERT_TRUE(Fichiers::ecrire(f, "[a]\n\x1B]0;pirate\x07=\n[kervo] faux\rx\n"));
  moteur::CaptureJournal c;
  for (int i = 0; i < 5; ++i) {
    Reglages r;
    r.charger(f);
  }
  const std::string t = c.texte();
  std::size_t n = 0;
  for (auto p = t.find("ligne 2 ignorée"); p != std::string::npos; p = t.find("ligne 2 ignorée", p + 1)) ++n;
  EXPECT_EQ(n, 1u) << t;
  EXPECT_EQ(t.find('\x1B'), std::string::npos) << t;
  EXPECT_EQ(t.find('\x07'), std::string::npos) << t;
  EXPECT_TRUE(c.contient("\\e]0;pirate\\x07=")) << t;
  // Chaque ligne du journal commence par « [kervo] » : la ligne 3 n'en fabrique pas une seconde.
  for (const std::string& l : moteur::decouper(t, "\n"))
    if (!l.empty()) {
      EXPECT_EQ(l.rfind("[kervo] ", 0), 0u) << l;
    }
  EXPECT_TRUE(c.contient("ligne 3 ignorée (en-tête de section invalide) : [kervo] faux\\rx")) << t;
}

// Un fichier de réglages qui ne se lit pas n'est jamais remplacé : démesuré (300 Mo, creux : refusé sur
// sa taille, sans lecture), tube nommé, ou sans droit de lecture.
TEST_F(ReglagesEssai, FichierIllisiblePasRemplace) {
  struct Cas {
    const char* nom;
    std::function<void(const std::string&)> poser;
    const char* raison;
  };
  const Cas cas[] = {
      {"300 Mo",
       [](const std::string& p) {
         ASSERT_TRUE(Fichiers::ecrire(p, "[a]\nb=1\n"));
         fs::resize_file(p, 300u << 20);
       },
       "trop gros : 314572800 octets, au plus 1048576"},
      {"tube nommé", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "pas un fichier ordinaire"},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    const std::string f = chemin(std::string("illisible-") + (k.nom[0] == '3' ? "gros" : "tube") + ".cfg");
    k.poser(f);
    const auto avant = fs::status(f).type();
    const std::uintmax_t taille = fs::is_regular_file(f) ? fs::file_size(f) : 0;
    moteur::CaptureJournal c;
    Reglages r;
    EXPECT_FALSE(r.charger(f));
    EXPECT_TRUE(r.sections().empty());
    EXPECT_TRUE(c.contient(std::string("[kervo] réglages illisibles (") + k.raison + "), ignorés et laissés tels quels"))
        << c.texte();
    r.regler("affichage", "sol", std::string("origine"));
    EXPECT_FALSE(r.sauver(f));
    EXPECT_TRUE(c.contient("[kervo] réglages non écrits : le fichier en place ne se lit pas")) << c.texte();
    EXPECT_EQ(fs::status(f).type(), avant);
    if (taille) {
      EXPECT_EQ(fs::file_size(f), taille);
    }
  }
}

TEST_F(ReglagesEssai, FichierSansDroitDeLecturePasRemplace) {
  // Le superutilisateur lit un fichier en mode 000 : rien d'illisible à montrer (le tube nommé et le
  // fichier démesuré de l'essai précédent le montrent pour lui).
  if (::geteuid() == 0) GTEST_SKIP() << "exécuté en superutilisateur : un fichier en mode 000 reste lisible";
  const std::string f = chemin("ferme.cfg");
  ASSERT_TRUE(Fichiers::ecrire(f, "[a]\nb=1\n"));
  ASSERT_EQ(::chmod(f.c_str(), 0), 0);
  moteur::CaptureJournal c;
  Reglages r;
  EXPECT_FALSE(r.charger(f));
  EXPECT_TRUE(c.contient("[kervo] réglages illisibles (illisible), ignorés et laissés tels quels")) << c.texte();
  r.regler("a", "b", 2);
  EXPECT_FALSE(r.sauver(f));
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0u);
  ::chmod(f.c_str(), 0600);
  EXPECT_EQ(Fichiers::lire(f).value_or(""), "[a]\nb=1\n");
}
