// Les options de la ligne de commande : celles que le code lit, la table du jeu et la liste du README
// sont les mêmes ; un argument inconnu est nommé dans un avertissement qui donne la liste.
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "scripts/commun/options.h"

using jeu::Options;

namespace {

std::string lire(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::set<std::string> table() {
  std::set<std::string> r;
  for (const auto& o : Options::liste()) r.insert(std::string(o.nom));
  return r;
}

// Les « --nom » écrits entre guillemets dans le code du jeu et du programme : ce qu'il lit vraiment.
std::set<std::string> lues_par_le_code() {
  namespace fs = std::filesystem;
  const fs::path racine = KERVO_DONNEES;
  std::set<std::string> r;
  for (const char* d : {"scripts", "programme"})
    for (const auto& e : fs::recursive_directory_iterator(racine / d)) {
      const fs::path& p = e.path();
      if (p.extension() != ".cpp" && p.extension() != ".h") continue;
      // La table elle-même ne lit rien ; l'outil d'export a sa propre option, décrite à part.
      if (p.filename() == "options.cpp" || p.filename() == "export_carte.cpp") continue;
      const std::string t = lire(p);
      for (std::size_t i = t.find("\"--"); i != std::string::npos; i = t.find("\"--", i + 1)) {
        std::size_t j = i + 3;
        while (j < t.size() && (std::islower(static_cast<unsigned char>(t[j])) ||
                                std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '-'))
          ++j;
        if (j < t.size() && t[j] == '"' && j > i + 3) r.insert(t.substr(i + 1, j - i - 1));
      }
    }
  return r;
}

// Les rangées « | `--nom [VALEUR]` | … | » des tableaux de la section « Options » du README.
std::set<std::string> du_readme(std::vector<std::string>* avec_valeur = nullptr) {
  std::istringstream s(lire(std::filesystem::path(KERVO_DONNEES) / "README.md"));
  std::set<std::string> r;
  bool dedans = false;
  for (std::string l; std::getline(s, l);) {
    if (l.rfind("## ", 0) == 0) dedans = l == "## Options";
    if (!dedans || l.rfind("| `--", 0) != 0) continue;
    const std::size_t fin = l.find('`', 3);
    if (fin == std::string::npos) continue;
    const std::string forme = l.substr(3, fin - 3);
    r.insert(forme.substr(0, forme.find(' ')));
    if (avec_valeur) avec_valeur->push_back(forme);
  }
  return r;
}

TEST(Options, LeReadmeLaTableEtLeCodeDisentLesMemes) {
  const auto t = table();
  ASSERT_GE(t.size(), 10u);
  EXPECT_EQ(lues_par_le_code(), t);
  std::vector<std::string> formes;
  EXPECT_EQ(du_readme(&formes), t);
  // Une option à valeur s'écrit avec elle dans le README.
  for (const auto& o : Options::liste()) {
    const std::string attendu = std::string(o.nom) + (o.valeur.empty() ? "" : " " + std::string(o.valeur));
    EXPECT_THAT(formes, ::testing::Contains(attendu));
  }
}

TEST(Options, ArgumentsInconnus) {
  struct Cas {
    std::vector<std::string> arguments, inconnus;
  };
  const Cas cas[] = {
      {{}, {}},
      {{"--vue", "--captures", "/tmp/x", "--rendu", "640x360"}, {}},
      // La valeur d'une option à valeur lui appartient, même quand elle ressemble à une option.
      {{"--captures", "--vue"}, {}},
      {{"--nimportequoi"}, {"--nimportequoi"}},
      {{"--partie_rapide", "--grande-carte", "-v", "mot"}, {"--partie_rapide", "-v", "mot"}},
      // Une option sans valeur ne prend pas l'argument qui suit.
      {{"--vue", "--vue2"}, {"--vue2"}},
      {{"--captures"}, {}},
  };
  for (const Cas& c : cas) EXPECT_EQ(Options::inconnues(c.arguments), c.inconnus) << ::testing::PrintToString(c.arguments);
}

TEST(Options, UnArgumentInconnuEstNommeAvecLaListe) {
  moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide", "--nimportequoi"});
  {
    moteur::CaptureJournal j;
    EXPECT_FALSE(Options::verifier());
    EXPECT_EQ(std::count(j.texte().begin(), j.texte().end(), '\n'), 1);
    EXPECT_TRUE(j.contient("[kervo] option inconnue ignorée : « --nimportequoi »"));
    for (const auto& o : Options::liste()) EXPECT_TRUE(j.contient(o.nom)) << o.nom;
    EXPECT_TRUE(j.contient("--captures DOSSIER"));
  }
  moteur::Arguments::definir(std::vector<std::string>{"--vue", "--rendu", "640x360"});
  {
    moteur::CaptureJournal j;
    EXPECT_TRUE(Options::verifier());
    EXPECT_EQ(j.texte(), "");
  }
  moteur::Arguments::definir(std::vector<std::string>{});
}

}  // namespace
