// Démarrage du service de la base : titre de la fenêtre et thème, puis la carte des unités
// abandonnées relues d'une sauvegarde.
#include <cmath>

#include "commun/affichage_essai.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/journal.h"
#include "moteur/ui/theme.h"
#include "scripts/champ/terrain.h"
#include "scripts/commun/theme_jeu.h"
#include "tests/scripts/base/base_essai.h"

using essais_base::BaseEssai;
using essais_base::UNIX_ESSAI;
using jeu::Campagne;
using moteur::Json;

using Demarrage = BaseEssai;

TEST_F(Demarrage, TitreDeLaFenetreEtTheme) {
  moteur::Theme& defaut = moteur::Theme::defaut();
  const auto avant = defaut.police_defaut();
  defaut.regler_police_defaut(moteur::Theme::police_secours());
  {
    // Sans affichage : le titre va à l'affichage nul de l'arbre, et le thème est prêt.
    moteur::Arbre arbre;
    arbre.racine().creer<Campagne>();
    EXPECT_EQ(arbre.fenetre().titre(), "Ostrevalden");
    EXPECT_EQ(defaut.police_defaut(), jeu::ThemeJeu::texte());
  }
  {
    // Avec un affichage : le nom du programme, une fois.
    moteur::Arbre arbre;
    essais::AffichageEnregistreur fenetre;
    arbre.regler_affichage(&fenetre);
    arbre.racine().creer<Campagne>();
    EXPECT_EQ(fenetre.titres, std::vector<std::string>{"Ostrevalden"});
  }
  defaut.regler_police_defaut(avant);
}

// Une unité abandonnée hors de la carte des expéditions (la petite) n'est jamais retirée : elle est
// ramenée au bord de la carte, même quand la dernière bataille s'est jouée sur la grande carte ; une
// position non finie devient celle de la base.
TEST_F(Demarrage, UnitesAbandonneesDansLaPetiteCarte) {
  Json s = base_neuve()->donnees();
  const int id = s["unites"][0]["id"];
  const double nan = std::nan("");
  const double bx = jeu::Terrain::POINTS_RESERVES[0].x, bz = jeu::Terrain::POINTS_RESERVES[0].y;
  struct Cas {
    double x, z;
    double x_lu, z_lu;
    const char* avertissement;
  };
  for (const Cas& c : {Cas{749.0, -749.0, 749.0, -749.0, nullptr},
                       Cas{-751.0, 0.0, -750.0, 0.0, "hors de la carte, ramenée au bord"},
                       Cas{0.0, 760.0, 0.0, 750.0, "hors de la carte, ramenée au bord"},
                       Cas{4000.0, -9000.0, 750.0, -750.0, "hors de la carte, ramenée au bord"},
                       Cas{nan, 3.0, bx, bz, "position illisible, ramenée à la base"}}) {
    s["unites"][0]["etat"] = "abandonnee";
    s["unites"][0]["abandon"] = {{"x", c.x}, {"z", c.z}, {"pv", 0.5}, {"jusqu", UNIX_ESSAI + 60}, {"carte", "theatre_1"}};
    moteur::CaptureJournal capture;
    Campagne d;
    ASSERT_TRUE(d.charger_depuis_serveur(s, 0));
    const jeu::FicheUnite* u = d.unite(id);
    ASSERT_NE(u, nullptr) << c.x << " " << c.z;
    ASSERT_TRUE(u->abandon);
    EXPECT_EQ(u->etat, "abandonnee");
    EXPECT_NEAR(u->abandon->x, c.x_lu, 1e-3) << c.x;
    EXPECT_NEAR(u->abandon->z, c.z_lu, 1e-3) << c.z;
    if (c.avertissement) {
      EXPECT_TRUE(capture.contient(c.avertissement)) << c.x << " " << c.z;
    } else {
      EXPECT_FALSE(capture.contient("ramenée")) << c.x << " " << c.z;
    }
  }
}
