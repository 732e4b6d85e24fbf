// Retranchement de l'infanterie : paliers, facteurs, reprise des positions, déplacement d'une position
// jamais creusée, plafond de détection et libération par un autre ordre ; sur une vraie bataille.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/fortifications.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Fortifications;
using jeu::Principal;
using jeu::Terrain;
using jeu::Unite;

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Firing is off for both camps and the rules are disabled, so digging runs undisturbed. The
// message callback captures this, so an instance has to stay where it was built; the tests neither
// copy nor move one.
struct Tranchees {
  essai::BatailleEssai b;
  Principal* p = nullptr;
  std::vector<std::string> messages;
  Tranchees() {
    p = b.ouvrir();
    p->autoriser_tir({false, false});
    p->activer_regles(false);
    p->evenements.message.connecter(p, [this](const std::string& t, const moteur::Couleur&) { messages.push_back(t); });
  }
  Fortifications& f() { return *p->fortifs(); }
  Terrain& t() { return *p->terrain(); }
  // Tries 200 points 4 m apart towards growing x (0 to 796 m) and returns the first that is open
  // to infantry, out of woods and out of water, with y set to the ground. If none fits, the start
  // comes back unchanged, with no signal to the caller.
  glm::vec3 libre(glm::vec3 depuis) {
    for (int k = 0; k < 200; ++k) {
      glm::vec3 q = depuis + glm::vec3(4.0f * k, 0.0f, 0.0f);
      if (t().point_libre(q, Terrain::PIED) && !t().dans_bois(q.x, q.z) && !t().est_eau(q.x, q.z)) {
        q.y = t().hauteur(q.x, q.z);
        return q;
      }
    }
    return depuis;
  }
  // The position is set again after creation so that the unit stands exactly at pos; the 6 m and
  // 12 m limits tested below depend on it.
  Unite* poser(const std::string& type, int camp, glm::vec3 pos) {
    Unite* u = p->_nouvelle(type, camp, pos, 0.0);
    u->regler_position(pos);
    return u;
  }
};

}  // namespace

TEST(Fortifications, PaliersAuxTempsEtFacteurs) {
  Tranchees c;
  const glm::vec3 w = c.libre({-250.0f, 0.0f, 320.0f});
  Unite* u = c.poser("combattants", 0, w);
  ASSERT_EQ(c.f().retrancher({u}), 1);
  ASSERT_NE(u->fortif(), nullptr);
  EXPECT_EQ(u->ordre(), "tenir");
  EXPECT_EQ(c.f().texte(*u), "creuse · trous dans 0:30");
  struct Cas {
    double t;
    int palier;
    double direct, indirect, discret;
    const char* nom;
  };
  // Times count from the order, not from the previous row: the loop advances 29, 2, 60, then 90 s.
  // 29 and 31 s frame the 30 s announced by the text. Indirect fire is reduced only at the last
  // level, while concealment starts at the second.
  const Cas cas[] = {
      {29.0, 0, 1.0, 1.0, 0.0, ""},
      {31.0, 1, 0.75, 1.0, 0.0, "trous"},
      {91.0, 2, 0.5, 1.0, 150.0, "tranchée"},
      {181.0, 3, 0.35, 0.5, 150.0, "renforcée"},
  };
  double fait = 0.0;
  for (const Cas& k : cas) {
    c.b.avancer(k.t - fait);
    fait = k.t;
    EXPECT_EQ(c.f().palier(*u), k.palier) << k.t;
    EXPECT_DOUBLE_EQ(c.f().facteur(*u, true), k.direct) << k.t;
    EXPECT_DOUBLE_EQ(c.f().facteur(*u, false), k.indirect) << k.t;
    EXPECT_DOUBLE_EQ(c.f().discretion(*u), k.discret) << k.t;
    EXPECT_EQ(c.f().nom(*u), k.nom) << k.t;
  }
  EXPECT_EQ(c.f().texte(*u), "position renforcée");
  EXPECT_EQ(c.messages.back(), u->nom + " : position renforcée (−65 %, −50 % contre l'artillerie)");
  // La marque du couvert montre le palier (plutôt que le couvert du terrain) une fois tenu 1,5 s.
  c.b.avancer(1.0);
  EXPECT_EQ(u->couvert_vu, "renforcée");
  // Hors de sa position (plus de 6 m), plus de protection.
  u->regler_position(u->fortif()->pos + glm::vec3(7.0f, 0.0f, 0.0f));
  // -1 means out of the position, whereas 0 means in it with nothing dug yet. The unit still owns
  // its position, hence the text below.
  EXPECT_EQ(c.f().palier(*u), -1);
  EXPECT_DOUBLE_EQ(c.f().facteur(*u, true), 1.0);
  EXPECT_EQ(c.f().texte(*u), "→ position");
}

TEST(Fortifications, DeuxPaliersDUnCoupNeDisentQueLeDernier) {
  Tranchees c;
  Unite* u = c.poser("combattants", 0, c.libre({-250.0f, 0.0f, 320.0f}));
  c.f().retrancher({u});
  // The level is still 0 here: 89.9 + 0.3 = 90.2 s takes the unit past both 30 and 90 s in one
  // short advance.
  u->fortif()->t = 89.9;
  c.b.avancer(0.3);
  EXPECT_EQ(u->fortif()->palier, 2);
  EXPECT_EQ(c.messages.back(), u->nom + " : tranchée creusée (−50 %, invisible à plus de 150 m)");
  for (const auto& m : c.messages) EXPECT_EQ(m.find("trous individuels"), std::string::npos);
}

TEST(Fortifications, RepriseDesPositionsDansDouzeMetres) {
  Tranchees c;
  const glm::vec3 w = c.libre({-250.0f, 0.0f, 320.0f});
  Unite* a = c.poser("combattants", 0, w);
  c.f().retrancher({a});
  auto pos_a = a->retranchement()->fortif;
  // Time and level are set together to stay consistent without simulating 40 s: 40 lies between 30
  // and 90, hence level 1.
  pos_a->t = 40.0;
  pos_a->palier = 1;
  // Se retrancher encore garde la même position et son avancement.
  c.f().retrancher({a});
  EXPECT_EQ(a->retranchement()->fortif, pos_a);
  EXPECT_DOUBLE_EQ(pos_a->t, 40.0);
  // Une seconde unité au même endroit en reçoit une autre.
  Unite* b = c.poser("combattants", 0, w);
  c.f().retrancher({b});
  EXPECT_NE(b->retranchement()->fortif, pos_a);
  EXPECT_EQ(c.f().nb_positions(), 2);
  // Abandonnée, une position à 12 m tout juste est reprise, par l'un ou l'autre camp.
  c.f().liberer(*a);
  EXPECT_EQ(c.f().position_libre(pos_a->pos + glm::vec3(12.0f, 0.0f, 0.0f), nullptr), pos_a);
  EXPECT_EQ(c.f().position_libre(pos_a->pos + glm::vec3(12.1f, 0.0f, 0.0f), nullptr), nullptr);
  // 3 m is within the 12 m reach, so the other camp takes over the abandoned position instead of
  // starting one.
  Unite* e = c.poser("combattants", 1, pos_a->pos + glm::vec3(0.0f, 0.0f, 3.0f));
  c.f().retrancher({e});
  EXPECT_EQ(e->retranchement()->fortif, pos_a);
  EXPECT_TRUE(pos_a->vue[1]);
  EXPECT_EQ(pos_a->palier, 1);  // le palier reste à qui vient ensuite
}

TEST(Fortifications, PositionJamaisCreuseeSuitLUniteSinonElleYRetourne) {
  Tranchees c;
  const glm::vec3 w = c.libre({-250.0f, 0.0f, 320.0f});
  // The second pass is shifted by 40 m, beyond the 12 m reach, so that it can't pick up the
  // position left by the first.
  for (bool creusee : {false, true}) {
    Unite* u = c.poser("combattants", 0, w + glm::vec3(0.0f, 0.0f, creusee ? 40.0f : 0.0f));
    c.f().retrancher({u});
    auto pos = u->retranchement()->fortif;
    // 5 s is short of the first level, yet enough for the position to count as begun and stay put.
    if (creusee) pos->t = 5.0;
    const glm::vec3 centre = pos->pos;
    // Stopped first, so that a route found after the advance can only be the one sending the unit
    // back; 8 m is past the 6 m limit.
    u->arreter();
    u->regler_position(centre + glm::vec3(8.0f, 0.0f, 0.0f));
    c.b.avancer(0.3);
    if (!creusee) {
      EXPECT_LT(au_sol(pos->pos, u->position()), 1.0);
      EXPECT_LT(au_sol(u->poste, pos->pos), 0.01);
      EXPECT_TRUE(u->route.empty());
    } else {
      EXPECT_LT(au_sol(pos->pos, centre), 0.01);
      EXPECT_FALSE(u->route.empty());
    }
  }
}

TEST(Fortifications, AutreOrdreLibereEtInaptesSautes) {
  Tranchees c;
  const glm::vec3 w = c.libre({-250.0f, 0.0f, 320.0f});
  Unite* u = c.poser("combattants", 0, w);
  Unite* char_ = c.poser("bastion", 0, w + glm::vec3(0.0f, 0.0f, 30.0f));
  Unite* deguise = c.poser("combattants", 0, w + glm::vec3(0.0f, 0.0f, 50.0f));
  jeu::AccesEssai::deguise(*deguise) = true;
  // Only the plain infantry is counted: the vehicle and the disguised unit are skipped without
  // making the call fail.
  EXPECT_EQ(c.f().retrancher({u, char_, deguise}), 1);
  EXPECT_EQ(char_->fortif(), nullptr);
  auto pos = u->retranchement()->fortif;
  c.b.avancer(31.0);
  ASSERT_EQ(pos->palier, 1);
  c.p->selectionner({u});
  c.p->ordre_aller(w + glm::vec3(-40.0f, 0.0f, 0.0f));
  c.b.avancer(0.6);
  EXPECT_EQ(u->fortif(), nullptr);
  EXPECT_EQ(pos->occupant.get(), nullptr);
  EXPECT_EQ(pos->palier, 1);
}

TEST(Fortifications, ReperageParLesDeuxCampsAvecLimite) {
  Tranchees c;
  // Un terrain dégagé : de 140 et de 160 m, l'oeil d'un éclaireur voit le centre de la position.
  auto a_vue = [&](const glm::vec3& w, float d) {
    glm::vec3 o = w + glm::vec3(0.0f, 0.0f, d);
    o.y = c.t().hauteur(o.x, o.z) + 1.7f;
    return c.t().point_libre(o, Terrain::PIED) && c.t().ligne_de_vue(o, w + glm::vec3(0.0f, 0.8f, 0.0f));
  };
  glm::vec3 w = c.libre({-400.0f, 0.0f, 300.0f});
  // Scans 20 columns 20 m apart and 10 rows 40 m apart until both sight lines are open. For k =
  // 45, column 5 and row 2 give x = -300 and z = 220 as the start for libre.
  for (int k = 0; k < 200 && !(a_vue(w, 140.0f) && a_vue(w, 160.0f)); ++k)
    w = c.libre({-400.0f + 20.0f * (k % 20), 0.0f, 300.0f - 40.0f * (k / 20)});
  ASSERT_TRUE(a_vue(w, 140.0f) && a_vue(w, 160.0f));
  Unite* u = c.poser("combattants", 0, w);
  c.f().retrancher({u});
  auto pos = u->retranchement()->fortif;
  // Level 2 limits detection to 150 m, which falls between the two observer distances.
  pos->palier = 2;
  pos->t = 100.0;
  // Un observateur ennemi à 160 m ne voit pas une tranchée ; à 140 m, si (ligne de vue dégagée).
  Unite* obs = c.poser("eclaireurs", 1, w + glm::vec3(0.0f, 0.0f, 160.0f));
  c.b.avancer(0.6);
  EXPECT_FALSE(u->visible_pour[1]);
  EXPECT_FALSE(pos->vue[1]);
  const glm::vec3 pres = w + glm::vec3(0.0f, 0.0f, 140.0f);
  obs->regler_position({pres.x, c.t().hauteur(pres.x, pres.z), pres.z});
  ASSERT_TRUE(c.t().ligne_de_vue(Terrain::oeil(*obs), pos->pos + glm::vec3(0.0f, 0.8f, 0.0f)));
  c.b.avancer(0.6);
  EXPECT_TRUE(pos->vue[1]);
}
