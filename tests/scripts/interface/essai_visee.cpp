// Les actions qui attendent un point : pour chaque paire ouverte à la fois, un toucher sert la première
// dans l'ordre de service et laisse l'autre attendre le toucher suivant ; sans rien d'ouvert, le
// toucher suit son cours.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

#include "moteur/ui/controle.h"
#include "scripts/appui/attentes.h"
#include "scripts/combat/principal.h"
#include "scripts/interface/gestes.h"
#include "scripts/interface/visee.h"
#include "tests/scripts/interface/hud_essai.h"

namespace {

using jeu::Attente;

// L'ordre de service, écrit ici à la main : robots, appui voisin, artillerie, génie, mission, puis la
// barre (désignation, orbite, rôdeuse, tir explicite) et l'appui de précision.
const std::array<Attente, jeu::NB_ATTENTES> ORDRE = {
    Attente::mines,       Attente::appui_voisin, Attente::artillerie, Attente::genie, Attente::mission,
    Attente::designation, Attente::orbite,       Attente::rodeuse,    Attente::tir,   Attente::appui,
};

// Ce qui précise une attente quand elle en demande (l'ouvrage, la mission).
std::string precision(Attente a) {
  if (a == Attente::genie) return "fosse";
  if (a == Attente::mission) return "tenir";
  return {};
}

}  // namespace

TEST(GestesVisee, LeToucherSertLaPremiereDeChaquePaireOuverte) {
  essai::HudEssai b;
  jeu::Gestes* g = b.p->gestes().get();
  jeu::PorteAttentes* porte = b.p->attentes();
  ASSERT_TRUE(g && porte);
  const glm::vec2 centre = moteur::Controle::taille_vue_courante() * 0.5f;
  // Rien d'ouvert : le toucher n'est pas pris.
  EXPECT_FALSE(g->viser_mode(centre));
  for (std::size_t i = 0; i < ORDRE.size(); ++i)
    for (std::size_t k = i; k < ORDRE.size(); ++k) {
      const Attente avant = ORDRE[i], apres = ORDRE[k];
      SCOPED_TRACE(std::to_string(i) + " puis " + std::to_string(k));
      // Ouvertes dans l'ordre inverse du service : l'ordre d'ouverture ne compte pas.
      porte->ouvrir(apres, precision(apres));
      porte->ouvrir(avant, precision(avant));
      EXPECT_EQ(g->visee->premiere(), avant);
      EXPECT_TRUE(g->viser_mode(centre));
      EXPECT_FALSE(b.p->attend(avant));
      EXPECT_TRUE(porte->precision(avant).empty());
      if (k != i) {
        // L'autre attend encore, avec ce qui la précise, et prend le toucher suivant.
        EXPECT_TRUE(b.p->attend(apres));
        EXPECT_EQ(porte->precision(apres), precision(apres));
        EXPECT_TRUE(g->viser_mode(centre));
        EXPECT_FALSE(b.p->attend(apres));
      }
      EXPECT_FALSE(g->visee->premiere().has_value());
      EXPECT_FALSE(g->viser_mode(centre));
    }
}
