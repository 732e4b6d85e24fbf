// L'adversaire prépare sa défense : point de défense, épaulement et batterie masquée, ouvrages des
// sapeurs dans l'ordre, char dans l'épaulement, mines signalées ; et le choix des cibles de son
// artillerie ; sur une vraie bataille rapide.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <string>
#include <vector>

#include "scripts/appui/artillerie.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::IAKostrava;
using jeu::Principal;
using jeu::Unite;

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Defense {
  essai::BatailleEssai b;
  Principal* p = nullptr;
  explicit Defense(bool tir = false) {
    p = b.ouvrir("arvel");
    p->activer_regles(false);
    p->autoriser_tir({false, tir});
    b.avancer(0.2);  // l'adversaire s'installe au premier pas
  }
  IAKostrava& ia() { return *p->ia(); }
  jeu::Terrain& t() { return *p->terrain(); }
  glm::vec3 menace() { return p->logistique()->camp(Unite::ARVEL).base_pos; }
};

}  // namespace

TEST(IADefense, SitesEtTachesPrevus) {
  Defense d;
  IAKostrava& ia = d.ia();
  ASSERT_TRUE(ia.installee);
  const glm::vec3 c = ia._carriere;
  const glm::vec3 dm = ia._dir_menace(c);
  // Le point de défense : devant la carrière, côté joueur, hors de ses 80 m.
  ASSERT_FALSE(jeu::Terrain::est_aucun_point(ia.point_defense));
  const double dd = au_sol(ia.point_defense, c);
  EXPECT_GE(dd, 80.0);
  EXPECT_LE(dd, 115.0 + 60.0 + 1.0);
  EXPECT_LT(au_sol(ia.point_defense, d.menace()), au_sol(c, d.menace()));
  // L'épaulement autour du point à 40 m, la batterie autour de sa base.
  EXPECT_LE(au_sol(ia.lieu_epaulement, c + dm * 40.0f), 70.0 + 1.0);
  EXPECT_TRUE(d.t().point_libre(ia.lieu_epaulement, jeu::Terrain::CHENILLES));
  EXPECT_FALSE(d.t().dans_bois(ia.lieu_epaulement.x, ia.lieu_epaulement.z));
  EXPECT_LE(au_sol(ia.point_batterie, d.p->logistique()->camp(Unite::KOSTRAVA).base_pos), 220.0 + 1.0);
  // Les trois ouvrages, dans l'ordre, à leurs places.
  ASSERT_EQ(ia.taches_genie.size(), 3u);
  EXPECT_EQ(ia.taches_genie[0].ouvrage, "epaulement");
  EXPECT_EQ(ia.taches_genie[1].ouvrage, "barbeles");
  EXPECT_EQ(ia.taches_genie[2].ouvrage, "fosse");
  EXPECT_NEAR(au_sol(ia.taches_genie[1].point, ia.point_defense), 32.0, 8.0);
  EXPECT_NEAR(au_sol(ia.taches_genie[2].point, c), 120.0, 8.0);
  // Les rôles du détachement, la section d'infanterie, le char d'épaulement, la pièce en route.
  EXPECT_EQ(ia.infanterie.size(), 3u);
  ASSERT_NE(ia.section_inf, nullptr);
  ASSERT_TRUE(ia.sapeurs && ia.piece && ia.char_rempart);
  EXPECT_EQ(ia.char_rempart->type, "tarkan");
  EXPECT_EQ(ia.piece->ordre(), "trajet");
  EXPECT_FALSE(ia.piece->route.empty());
  EXPECT_LE(au_sol(ia.piece->route.back(), ia.point_batterie), 12.0);
}

// Les sapeurs bâtissent l'épaulement, les barbelés, puis le fossé ; le char rejoint l'épaulement et
// quitte la garde ; l'infanterie tient le point de défense à la cinquième pensée.
TEST(IADefense, OuvragesBatisEtCharDansLEpaulement) {
  Defense d;
  IAKostrava& ia = d.ia();
  jeu::Genie& g = *d.p->genie();
  Unite* tank = ia.char_rempart.get();
  ASSERT_NE(tank, nullptr);
  d.b.avancer(6.0);
  EXPECT_TRUE(ia.section_inf->mission.empty());
  d.b.avancer(3.0);
  EXPECT_EQ(ia.section_inf->mission, "tenir");
  std::vector<std::string> ordre_des_ouvrages;
  std::size_t epaulements = 0, barbeles = 0, fosses = 0;
  for (int s = 0; s < 400; ++s) {
    d.b.avancer(1.0);
    if (g.epaulements.size() > epaulements) ordre_des_ouvrages.push_back("epaulement");
    if (g.barbeles.size() > barbeles) ordre_des_ouvrages.push_back("barbeles");
    if (g.fosses.size() > fosses) ordre_des_ouvrages.push_back("fosse");
    epaulements = g.epaulements.size();
    barbeles = g.barbeles.size();
    fosses = g.fosses.size();
    if (fosses > 0 && tank->epaulement) break;
  }
  EXPECT_EQ(ordre_des_ouvrages, (std::vector<std::string>{"epaulement", "barbeles", "fosse"}));
  ASSERT_FALSE(g.epaulements.empty());
  EXPECT_EQ(g.epaulements[0]->camp, Unite::KOSTRAVA);
  EXPECT_LE(au_sol(g.epaulements[0]->pos, ia.lieu_epaulement), 20.0);
  EXPECT_EQ(tank->epaulement, g.epaulements[0]);
  EXPECT_EQ(ia._epaulement_kostrava(), g.epaulements[0]);
  for (const Unite* u : jeu::unites_de(ia.groupe("garde")->unites)) EXPECT_NE(u, tank);
  EXPECT_TRUE(ia.taches_genie.empty());
  // Plus rien à bâtir : loin du point de défense, les sapeurs vont attendre 25 m derrière lui.
  d.b.avancer(5.0);
  Unite* s = ia.sapeurs.get();
  ASSERT_FALSE(s->genie()->chantier);
  const glm::vec3 loin = d.t().libre_proche(ia.point_defense + glm::vec3(0.0f, 0.0f, 90.0f), jeu::Terrain::PIED);
  s->arreter();
  s->regler_position(loin);
  ia._genie();
  const glm::vec3 derriere = ia.point_defense - ia._dir_menace(ia.point_defense) * 25.0f;
  EXPECT_EQ(s->ordre(), "tenir");
  EXPECT_LE(au_sol(s->zone_centre, derriere), 12.0);
}

// Deux mines à 20 m l'une de l'autre : un seul signalement ; les sapeurs déminent avant le reste.
TEST(IADefense, MinesSignaleesAvantLesOuvrages) {
  Defense d;
  IAKostrava& ia = d.ia();
  const glm::vec3 m = ia.point_defense + glm::vec3(10.0f, 0.0f, 0.0f);
  ia.mine_sautee(m);
  ia.mine_sautee(m + glm::vec3(20.0f, 0.0f, 0.0f));
  ia.mine_sautee(m + glm::vec3(45.0f, 0.0f, 0.0f));
  ASSERT_EQ(ia.mines_signalees.size(), 2u);
  Unite* s = ia.sapeurs.get();
  ASSERT_NE(s, nullptr);
  d.p->genie()->annuler(*s);
  const std::size_t taches = ia.taches_genie.size();
  ia._genie();
  ASSERT_TRUE(s->genie()->chantier);
  EXPECT_EQ(s->genie()->chantier->ouvrage, "deminage");
  EXPECT_EQ(ia.mines_signalees.size(), 1u);
  EXPECT_EQ(ia.taches_genie.size(), taches);
}

// Les notes des cibles : une pièce révélée, seule et immobile, vaut 8 ; une infanterie retranchée
// seule 7 et, avec deux voisins à 25 m, 8,4 ; un départ localisé passe avant toute cible qui n'est pas
// une pièce révélée ; la fenêtre de tir est [min + 15, max − 15].
TEST(IADefense, CiblesDeLArtillerieEtLeursNotes) {
  Defense d(true);
  IAKostrava& ia = d.ia();
  Principal& p = *d.p;
  Unite* v = ia.piece.get();
  ASSERT_NE(v, nullptr);
  // Le champ vidé des unités du joueur, pour que seules les cibles posées comptent.
  for (Unite* u : p.liste_unites())
    if (u->camp == Unite::ARVEL) u->retirer();
  p.artillerie()->departs_reperes[1].clear();
  const glm::vec3 o = v->position();
  const auto poser = [&](const std::string& type, float dx, float dz) {
    const glm::vec3 q = d.t().libre_proche(o + glm::vec3(dx, 0.0f, dz), jeu::Terrain::PIED);
    Unite* u = p._nouvelle(type, Unite::ARVEL, q, 0.0);
    u->visible_pour[1] = true;
    return u;
  };
  const auto tirer = [&]() {
    v->arreter();
    v->artillerie()->tir_arti.reset();
    v->artillerie()->arti_recharge = 0.0;
    jeu::AccesEssai::ordre(*v) = "aucun";
    ia._artillerie();
    return v->artillerie()->tir_arti;
  };
  // Une pièce révélée contre une infanterie retranchée seule.
  Unite* pilon = poser("pilon", -600.0f, 0.0f);
  pilon->revele_jusqu[1] = p.temps() + 2.0;
  Unite* fus = poser("fusiliers", -700.0f, 200.0f);
  auto pos = p.fortifs()->_nouvelle(fus->position(), 0.0, Unite::ARVEL);
  p.fortifs()->occuper(*fus, pos);
  pos->palier = 1;
  ASSERT_GE(p.fortifs()->palier(*fus), 1);
  auto m = tirer();
  ASSERT_TRUE(m);
  EXPECT_LT(au_sol(m->point, pilon->position()), 1.0);
  EXPECT_EQ(ia.cibles_arti.back().genre, "contre-batterie");
  EXPECT_EQ(ia.cibles_arti.back().nom, pilon->nom);
  // Deux voisins à moins de 25 m : l'infanterie passe à 8,4 et l'emporte.
  poser("fusiliers", -700.0f + 12.0f, 200.0f);
  poser("fusiliers", -700.0f, 200.0f + 12.0f);
  m = tirer();
  ASSERT_TRUE(m);
  EXPECT_LT(au_sol(m->point, fus->position()), 1.0);
  EXPECT_EQ(ia.cibles_arti.back().genre, "position retranchée");
  // Un départ localisé dans la fenêtre passe avant l'infanterie.
  const glm::vec3 depart = d.t().libre_proche(o + glm::vec3(-500.0f, 0.0f, -100.0f), jeu::Terrain::PIED);
  p.artillerie()->departs_reperes[1].push_back({depart, p.temps() + 30.0, {}});
  m = tirer();
  ASSERT_TRUE(m);
  EXPECT_LT(au_sol(m->point, depart), 1.0);
  EXPECT_EQ(ia.cibles_arti.back().nom, "lieu repéré");
  const int tirs = ia.tirs_arti;
  // La fenêtre : rien hors de [min + 15, max − 15], et tir interdit = rien, aucune note.
  p.artillerie()->departs_reperes[1].clear();
  for (Unite* u : p.liste_unites())
    if (u->camp == Unite::ARVEL) u->retirer();
  const jeu::LignePiece& l = jeu::Artillerie::donnees(*v);
  poser("bastion", -static_cast<float>(l.max - 5.0), 0.0f);
  poser("bastion", -static_cast<float>(l.min + 5.0), 0.0f);
  EXPECT_FALSE(tirer());
  EXPECT_EQ(ia.tirs_arti, tirs);
  Unite* dedans = poser("bastion", -static_cast<float>(l.max - 20.0), 30.0f);
  jeu::AccesEssai(p).tir_autorise()[1] = false;
  EXPECT_FALSE(tirer());
  jeu::AccesEssai(p).tir_autorise()[1] = true;
  m = tirer();
  ASSERT_TRUE(m);
  EXPECT_LT(au_sol(m->point, dedans->position()), 1.0);
}

// À sec, base debout : la mission est levée, la pièce va se ravitailler, puis revient à sa batterie.
TEST(IADefense, PieceASecVaSeRavitailler) {
  Defense d(true);
  IAKostrava& ia = d.ia();
  Unite* v = ia.piece.get();
  ASSERT_NE(v, nullptr);
  v->munitions = 0;
  ia._artillerie();
  EXPECT_TRUE(v->a_etiquette("ravit"));
  EXPECT_FALSE(v->artillerie()->tir_arti);
  EXPECT_EQ(v->ordre(), "tenir");
  v->munitions = v->munitions_max;
  ia._artillerie();
  EXPECT_FALSE(v->a_etiquette("ravit"));
  EXPECT_EQ(v->ordre(), "trajet");
  EXPECT_LE(au_sol(v->route.back(), ia.point_batterie), 12.0);
}
