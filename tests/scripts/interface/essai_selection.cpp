// Le choix du joueur est un état de l'interface, pas de la bataille : une bataille sans interface,
// semée de même, refait les mêmes empreintes quoi que sa sélection choisisse et quand elle change, et
// un ordre joue sur les unités qu'il nomme, pas sur celles qui sont choisies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace {

using jeu::Principal;
using jeu::Unite;

// Les empreintes de six secondes de bataille sans interface, où un ordre d'aller part pour des
// unités au sol ; `choisir` : d'autres unités sont choisies à l'ouverture, puis celles de l'ordre au
// milieu (sinon rien n'est choisi).
std::vector<std::uint64_t> empreintes(bool choisir) {
  essai::BatailleEssai b;
  b.sans_interface();
  Principal* p = b.ouvrir();
  if (!p) return {};
  EXPECT_FALSE(p->interface().valide());
  // Des unités au sol : choisir un drone le met dans son cercle d'attente, un ordre de la bataille.
  std::vector<Unite*> sol;
  for (Unite* u : b.camp(Unite::ARVEL))
    if (u->commandable() && !u->aerien) sol.push_back(u);
  if (sol.size() < 4) {
    ADD_FAILURE() << "trop peu d'unités au sol : " << sol.size();
    return {};
  }
  const std::vector<Unite*> debut(sol.begin(), sol.begin() + 2), milieu(sol.begin() + 2, sol.end());
  if (choisir) {
    p->selectionner(debut);
    EXPECT_EQ(p->selection().size(), debut.size());
  }
  // Un ordre qui nomme d'autres unités que les choisies : il les déplace, elles seules.
  jeu::Ordre o;
  o.genre = jeu::Ordre::Genre::aller;
  o.camp = p->joueur();
  for (Unite* u : milieu) o.unites.emplace_back(u);
  o.points = {milieu.front()->position() + glm::vec3(60.0f, 0.0f, 0.0f)};
  p->soumettre(o);
  b.avancer(3.0);
  if (choisir) {
    p->selectionner(milieu);
    EXPECT_EQ(p->selection().size(), milieu.size());
    EXPECT_TRUE(p->choisie(*milieu.front()));
    EXPECT_FALSE(p->choisie(*debut.front()));
  }
  b.avancer(3.0);
  return p->empreintes();
}

}  // namespace

TEST(Selection, UneBatailleSansInterfaceRefaitSesEmpreintesQuoiQueLOnChoisisse) {
  const std::vector<std::uint64_t> sans = empreintes(false);
  ASSERT_GE(sans.size(), 5u);
  EXPECT_EQ(empreintes(true), sans);
}
