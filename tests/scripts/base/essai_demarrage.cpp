// Démarrage du service de la base : titre de la fenêtre et thème, puis la carte des unités
// abandonnées relues d'une sauvegarde.
#include "moteur/noyau/arbre.h"
#include "moteur/base/journal.h"
#include "moteur/ui/theme.h"
#include "scripts/champ/terrain.h"
#include "scripts/commun/identite.h"
#include "scripts/commun/theme_jeu.h"
#include "tests/scripts/base/base_essai.h"

using essais_base::BaseEssai;
using essais_base::UNIX_ESSAI;
using jeu::Campagne;
using moteur::Json;

using Demarrage = BaseEssai;

TEST_F(Demarrage, TitreDeLaFenetreEtTheme) {
  std::vector<std::pair<const void*, std::string>> titres;
  jeu::Identite::regler_titre = [&](moteur::Fenetre& f, const std::string& t) { titres.emplace_back(&f, t); };
  moteur::Theme& defaut = moteur::Theme::defaut();
  const auto avant = defaut.police_defaut();
  defaut.regler_police_defaut(moteur::Theme::police_secours());
  {
    // Sans affichage : pas de titre, mais le thème est prêt.
    moteur::Arbre arbre;
    arbre.racine().creer<Campagne>();
    EXPECT_TRUE(titres.empty());
    EXPECT_EQ(defaut.police_defaut(), jeu::ThemeJeu::texte());
  }
  {
    // Avec une fenêtre (le crochet de l'essai n'y touche pas) : le nom du programme, une fois.
    moteur::Arbre arbre;
    auto c = std::make_unique<Campagne>();
    int fausse_fenetre = 0;
    c->fenetre = reinterpret_cast<moteur::Fenetre*>(&fausse_fenetre);
    arbre.racine().ajouter(std::move(c));
    ASSERT_EQ(titres.size(), 1u);
    EXPECT_EQ(titres[0].first, &fausse_fenetre);
    EXPECT_EQ(titres[0].second, "Ostrevalden");
  }
  jeu::Identite::regler_titre = nullptr;
  defaut.regler_police_defaut(avant);
}

// Une unité abandonnée sur la carte des expéditions (la petite) est relue si elle est dans la carte,
// écartée sinon, même quand la dernière bataille s'est jouée sur la grande carte.
TEST_F(Demarrage, UnitesAbandonneesDansLaPetiteCarte) {
  Json s = base_neuve()->donnees();
  const int id = s["unites"][0]["id"];
  struct Cas {
    double x, z;
    bool gardee;
  };
  for (bool grand : {false, true}) {
    jeu::Terrain::configurer(grand);
    for (const Cas& c : {Cas{749.0, -749.0, true}, Cas{-751.0, 0.0, false}, Cas{0.0, 760.0, false},
                         Cas{4000.0, 0.0, false}}) {
      s["unites"][0]["etat"] = "abandonnee";
      s["unites"][0]["abandon"] = {{"x", c.x}, {"z", c.z}, {"pv", 0.5}, {"jusqu", UNIX_ESSAI + 60}, {"carte", "theatre_1"}};
      moteur::CaptureJournal capture;
      Campagne d;
      ASSERT_TRUE(d.charger_depuis_serveur(s, 0));
      EXPECT_EQ(d.unite(id) != nullptr, c.gardee) << grand << " " << c.x << " " << c.z;
      EXPECT_EQ(capture.contient("hors de la carte"), !c.gardee) << grand << " " << c.x << " " << c.z;
    }
  }
  jeu::Terrain::configurer(false);
}
