// Ordres de mouvement d'un groupe : lissage, places en rangs de trois, trajet en formation, tenir et
// attaquer, sur le vrai champ de bataille.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>

#include "moteur/maths/maths.h"
#include "moteur/base/journal.h"
#include "scripts/combat/ordres.h"
#include "tests/scripts/champ/terrain_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Ordres;
using jeu::Principal;
using jeu::Terrain;
using jeu::Unite;

namespace {

const glm::vec3 OUVERT{-650.0f, 0.0f, 150.0f};

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct ChampVide : essai::BatailleEssai {
  ChampVide() {
    ouvrir("arvel");
    for (Unite* u : p->liste_unites()) p->retirer_unite(u);
  }
  Terrain& t() { return *p->terrain(); }
  Unite* poser(const std::string& type, glm::vec3 pos, int camp = Unite::ARVEL) {
    return p->_nouvelle(type, camp, pos, -moteur::PI / 2.0);
  }
};

}  // namespace

TEST(OrdresMouvement, PlacesEnRangsDeTrois) {
  using P = std::vector<glm::vec2>;
  const std::vector<std::pair<int, P>> cas = {
      {0, {}},
      {1, {{0, 0}}},
      {2, {{-10, 0}, {10, 0}}},
      {3, {{-20, 0}, {0, 0}, {20, 0}}},
      {4, {{-20, 0}, {0, 0}, {20, 0}, {0, 24}}},
      {5, {{-20, 0}, {0, 0}, {20, 0}, {-10, 24}, {10, 24}}},
      {7, {{-20, 0}, {0, 0}, {20, 0}, {-20, 24}, {0, 24}, {20, 24}, {0, 48}}},
  };
  for (const auto& [n, attendu] : cas) EXPECT_EQ(Ordres::places(n), attendu) << n;
}

TEST(OrdresMouvement, LisserLeTrace) {
  const Terrain& t = essai::petit_terrain();
  // Moins de trois points gardés : rendus tels quels, à plat ; les points à moins de 2 m tombent.
  const auto deux = Ordres::lisser({{0, 5, 0}, {1, 5, 1}, {30, 7, 0}, {31, 0, 0.5f}}, t);
  ASSERT_EQ(deux.size(), 2u);
  EXPECT_EQ(deux[0], glm::vec3(0, 0, 0));
  EXPECT_EQ(deux[1], glm::vec3(30, 0, 0));
  EXPECT_TRUE(Ordres::lisser({}, t).empty());
  // Une ligne droite de 100 m : un point tous les 12 m, puis le bout, au sol (tablier du pont compris).
  std::vector<glm::vec3> droite;
  for (int i = 0; i <= 10; ++i) droite.push_back({-300.0f + 10.0f * i, 0.0f, 40.0f});
  const auto l = Ordres::lisser(droite, t);
  ASSERT_EQ(l.size(), 10u);
  for (std::size_t i = 0; i + 1 < l.size(); ++i) EXPECT_NEAR(l[i].x, -300.0 + 12.0 * i, 1e-3) << i;
  EXPECT_NEAR(l.back().x, -200.0, 1e-3);
  for (const glm::vec3& q : l) EXPECT_FLOAT_EQ(q.y, t.hauteur(q.x, q.z));
  // Un angle droit : coin coupé, points régulièrement espacés, du premier au dernier point.
  const auto coin = Ordres::lisser({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, t);
  EXPECT_EQ(glm::vec2(coin.front().x, coin.front().z), glm::vec2(0, 0));
  EXPECT_LT(au_sol(coin.back(), {100, 0, 100}), 2.0);
  for (std::size_t i = 1; i + 1 < coin.size(); ++i) EXPECT_NEAR(au_sol(coin[i], coin[i - 1]), 12.0, 0.5) << i;
  for (const glm::vec3& q : coin) EXPECT_GT(au_sol(q, {100, 0, 0}), 10.0);
  // Un pont : les points du tablier sont à sa hauteur.
  const glm::vec2 pc = t.pont.centre;
  const auto pont = Ordres::lisser({{pc.x - 60, 0, pc.y}, {pc.x, 0, pc.y}, {pc.x + 60, 0, pc.y}}, t);
  for (const glm::vec3& q : pont)
    if (t.sur_pont(q.x, q.z)) { EXPECT_GE(q.y, t.pont.hauteur - 1e-3f); }
}

TEST(OrdresMouvement, PointSurLeChemin) {
  const std::vector<glm::vec3> c = {{0, 0, 0}, {10, 2, 0}, {10, 2, 10}};
  const std::vector<double> cumul = {0, 10, 20};
  struct Cas {
    double s;
    glm::vec3 p, t;
  };
  for (const Cas& k : {Cas{-5, {0, 0, 0}, {1, 0, 0}}, Cas{5, {5, 1, 0}, {1, 0, 0}}, Cas{10, {10, 2, 0}, {1, 0, 0}},
                       Cas{15, {10, 2, 5}, {0, 0, 1}}, Cas{99, {10, 2, 10}, {0, 0, 1}}}) {
    const auto [p, t] = Ordres::_point_a(c, cumul, k.s);
    EXPECT_LT(glm::distance(p, k.p), 1e-5f) << k.s;
    EXPECT_LT(glm::distance(t, k.t), 1e-5f) << k.s;
  }
  // Un segment sans longueur : pas de direction.
  EXPECT_EQ(Ordres::_point_a({{3, 0, 3}, {3, 0, 3}}, {0, 0}, 0).second, glm::vec3(0.0f));
}

TEST(OrdresMouvement, FormationPlafondEtPointsDArrivee) {
  ChampVide c;
  // Quatre unités côte à côte, le tracé droit vers +x : la quatrième prend la place (0, 24).
  std::vector<Unite*> g;
  for (int i = 0; i < 4; ++i) g.push_back(c.poser(i == 2 ? "tarkan" : "furet", OUVERT + glm::vec3(0, 0, -30 + 20 * i)));
  const glm::vec3 fin = OUVERT + glm::vec3(160, 0, 0);
  Ordres::trajet(*c.p, g, {OUVERT, OUVERT + glm::vec3(80, 0, 0), fin});
  for (Unite* u : g) {
    EXPECT_EQ(u->ordre(), "trajet");
    // Le groupe roule au pas du plus lent.
    EXPECT_DOUBLE_EQ(u->vitesse_groupe, 9.5);
    ASSERT_FALSE(u->route.empty());
  }
  // Les bouts : la fin du tracé décalée de côté de 20 m (l'axe de côté de +x est +z).
  std::vector<double> bouts;
  for (Unite* u : g) bouts.push_back(u->route.back().z - fin.z);
  std::sort(bouts.begin(), bouts.end());
  EXPECT_NEAR(bouts[0], -20.0, 0.5);
  EXPECT_NEAR(bouts[1], 0.0, 0.5);
  EXPECT_NEAR(bouts[2], 0.0, 0.5);
  EXPECT_NEAR(bouts[3], 20.0, 0.5);
  for (Unite* u : g) EXPECT_NEAR(u->route.back().x, fin.x, 0.5);
  // Une seule unité : place (0, 0), pas de plafond.
  Unite* seul = c.poser("furet", OUVERT + glm::vec3(0, 0, 60));
  Ordres::trajet(*c.p, {seul}, {seul->position(), seul->position() + glm::vec3(100, 0, 0)});
  EXPECT_DOUBLE_EQ(seul->vitesse_groupe, 0.0);
  EXPECT_LT(au_sol(seul->route.back(), seul->position() + glm::vec3(100, 0, 0)), 0.5);
}

TEST(OrdresMouvement, AllerTresPresOuSurLeCentre) {
  ChampVide c;
  std::vector<Unite*> g = {c.poser("furet", OUVERT + glm::vec3(0, 0, -20)), c.poser("furet", OUVERT + glm::vec3(0, 0, 20))};
  // Le centre est OUVERT ; un point à 1 m : chacun va à sa place de côté près du point.
  Ordres::aller(*c.p, g, OUVERT + glm::vec3(1, 0, 0));
  std::vector<double> z;
  for (Unite* u : g) z.push_back(u->route.back().z - OUVERT.z);
  std::sort(z.begin(), z.end());
  EXPECT_NEAR(z[0], -10.0, 0.5);
  EXPECT_NEAR(z[1], 10.0, 0.5);
  // Exactement le centre : plus de direction, tous vont au point lui-même.
  Ordres::aller(*c.p, g, OUVERT);
  for (Unite* u : g) EXPECT_LT(au_sol(u->destination(), OUVERT), 0.5);
  // Sans unité au sol, seuls les appareils partent, droit au point.
  Unite* d = c.poser("grive", OUVERT);
  Ordres::aller(*c.p, {d}, OUVERT + glm::vec3(300, 0, 0));
  EXPECT_EQ(d->ordre(), "trajet");
  EXPECT_EQ(d->drone()->orbite_centre, OUVERT + glm::vec3(300, 0, 0));
  // Un tracé vide ne change rien.
  Ordres::trajet(*c.p, g, {});
  EXPECT_LT(au_sol(g[0]->destination(), OUVERT), 0.5);
}

TEST(OrdresMouvement, UneUniteDejaEnAvantRejointSaLigne) {
  ChampVide c;
  Unite* u = c.poser("furet", OUVERT + glm::vec3(50, 0, 0));
  // Le tracé part 50 m derrière elle : elle le rejoint là où elle est, sans revenir au départ.
  Ordres::trajet(*c.p, {u}, {OUVERT, OUVERT + glm::vec3(200, 0, 0)});
  ASSERT_FALSE(u->route.empty());
  EXPECT_GT(u->route.front().x, OUVERT.x + 40.0f);
  // Sur une ligne courte, la plus proche est la dernière : elle court toute la ligne.
  Unite* v = c.poser("furet", OUVERT + glm::vec3(0, 0, 60));
  Ordres::trajet(*c.p, {v}, {v->position() + glm::vec3(-40, 0, 0), v->position() + glm::vec3(2, 0, 0)});
  ASSERT_FALSE(v->route.empty());
  EXPECT_LT(v->route.front().x, v->position().x - 30.0f);
}

TEST(OrdresMouvement, TenirUneZone) {
  ChampVide c;
  // Rayon nul : tous à la place du centre.
  std::vector<Unite*> g = {c.poser("furet", OUVERT), c.poser("furet", OUVERT + glm::vec3(20, 0, 0)),
                           c.poser("tarkan", OUVERT + glm::vec3(40, 0, 0))};
  Ordres::tenir(*c.p, g, OUVERT, 0.0);
  for (Unite* u : g) {
    EXPECT_EQ(u->ordre(), "tenir");
    EXPECT_LT(au_sol(u->poste, OUVERT), 0.5);
    EXPECT_FLOAT_EQ(u->poste.y, c.t().hauteur(u->poste.x, u->poste.z));
  }
  // Grand rayon : l'anneau plafonne à 18 + 6 × 3 = 36 m ; un seul : au centre.
  Ordres::tenir(*c.p, g, OUVERT, 500.0);
  for (Unite* u : g) EXPECT_NEAR(au_sol(u->poste, OUVERT), 36.0, 0.5);
  EXPECT_DOUBLE_EQ(g[0]->zone_rayon, 500.0);
  Ordres::tenir(*c.p, {g[0]}, OUVERT, 500.0);
  EXPECT_LT(au_sol(g[0]->poste, OUVERT), 0.5);
  // L'ennemi prend un couvert proche dans la zone ; le joueur garde sa place de l'anneau.
  const glm::vec3 bois(-618.0f, 0.0f, 466.0f);
  const glm::vec3 lisiere = bois + glm::vec3(0, 0, -130);  // au sud du bois
  Unite* e = c.poser("tarkan", lisiere + glm::vec3(0, 0, -20), Unite::KOSTRAVA);
  Unite* a = c.poser("tarkan", lisiere + glm::vec3(20, 0, -20));
  Ordres::tenir(*c.p, {e}, lisiere, 60.0);
  Ordres::tenir(*c.p, {a}, lisiere, 60.0);
  EXPECT_LT(au_sol(a->poste, lisiere), 0.5);
  const glm::vec3 cp = c.t().couvert_proche(lisiere, 40.0, e->genre_nav);
  ASSERT_FALSE(Terrain::est_aucun_point(cp));
  EXPECT_LT(au_sol(e->poste, cp), 0.5);
}

TEST(OrdresMouvement, AttaquerUneUnite) {
  ChampVide c;
  Unite* cible = c.poser("tarkan", OUVERT + glm::vec3(300, 0, 0), Unite::KOSTRAVA);
  Unite* drone_ennemi = c.poser("grive", OUVERT + glm::vec3(300, 0, 60), Unite::KOSTRAVA);
  Unite* char_ = c.poser("tarkan", OUVERT);
  Unite* furet = c.poser("furet", OUVERT + glm::vec3(0, 0, 40));
  Unite* castor = c.poser("castor", OUVERT + glm::vec3(0, 0, -40));
  Unite* frelon = c.poser("frelon", OUVERT);
  Unite* grive = c.poser("grive", OUVERT);
  char_->route = {OUVERT};
  Ordres::attaquer(*c.p, {char_, castor, frelon, grive}, cible);
  EXPECT_EQ(char_->ordre(), "attaquer");
  EXPECT_EQ(char_->cible_ordre.get(), cible);
  EXPECT_DOUBLE_EQ(char_->_repath, 0.0);
  EXPECT_EQ(frelon->ordre(), "attaquer");
  EXPECT_EQ(frelon->cible_ordre.get(), cible);
  EXPECT_EQ(grive->ordre(), "trajet");
  EXPECT_FALSE(grive->cible_ordre.valide());
  // Sans arme : à 250 m de la cible, de son côté.
  EXPECT_EQ(castor->ordre(), "trajet");
  EXPECT_NEAR(au_sol(castor->destination(), cible->position()), 250.0, 8.0);
  // Un canon contre un appareil : à 250 m ; une mitrailleuse l'attaque.
  Ordres::attaquer(*c.p, {char_, furet}, drone_ennemi);
  EXPECT_EQ(char_->ordre(), "trajet");
  EXPECT_NEAR(au_sol(char_->destination(), drone_ennemi->position()), 250.0, 8.0);
  EXPECT_EQ(furet->ordre(), "attaquer");
  // Un drone qui n'est pas prêt refuse, et le joueur apprend pourquoi.
  jeu::AccesEssai::drone_etat(*frelon->drone()) = "recharge";
  frelon->drone()->t_recharge = 12.3;
  jeu::AccesEssai::ordre(*frelon) = "aucun";
  moteur::CaptureJournal j;
  Ordres::attaquer(*c.p, {frelon}, cible);
  EXPECT_TRUE(j.contient("[kervo] message : Frelon : recharge 13 s, pas de frappe possible")) << j.texte();
  EXPECT_EQ(frelon->ordre(), "aucun");
}

// Du départ du joueur à l'autre rive par le pont : en rangs, sans qu'aucun char ne pose une chenille
// dans l'eau, et tous arrivés.
TEST(OrdresMouvement, TrajetDuDepartALAutreRiveParLePont) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir("arvel");
  const Terrain& t = *p->terrain();
  std::vector<Unite*> groupe;
  for (const char* type : {"bastion", "furet", "hulotte", "castor"})
    for (Unite* u : b.de_type(type)) groupe.push_back(u);
  ASSERT_EQ(groupe.size(), 6u);
  // L'ennemi sans munitions, et sans tir même une fois ravitaillé à sa base : le trajet seul est en
  // cause, pas les pertes en chemin.
  for (Unite* e : b.camp(Unite::KOSTRAVA))
    if (e->munitions_max > 0) e->munitions = 0;
  jeu::AccesEssai(p).tir_autorise()[Unite::KOSTRAVA] = false;
  const glm::vec2 pc = t.pont.centre, d = t.pont.dir;
  const auto point = [&](float s) { return glm::vec3(pc.x + d.x * s, 0.0f, pc.y + d.y * s); };
  const glm::vec3 depart(-560.0f, 0.0f, float(t.route_z(-560.0)));
  const glm::vec3 fin = point(160.0f);
  Ordres::trajet(*p, groupe, {depart, point(-200.0f), point(-45.0f), point(0.0f), point(45.0f), fin});
  int dans_l_eau = 0;
  for (int i = 0; i < 30 * 240; ++i) {
    b.avancer(1.0 / 30.0);
    for (const Unite* u : groupe)
      if (u->donnees->lourd && t.est_eau(u->position().x, u->position().z)) ++dans_l_eau;
    if (std::all_of(groupe.begin(), groupe.end(), [](const Unite* u) { return u->route.empty(); })) break;
  }
  EXPECT_EQ(dans_l_eau, 0);
  for (const Unite* u : groupe) {
    // Arrivés vivants : la route d'une unité détruite en chemin est vide aussi.
    EXPECT_TRUE(u->vivant) << u->type;
    EXPECT_TRUE(u->route.empty()) << u->type;
    EXPECT_LT(au_sol(u->position(), fin), 60.0) << u->type;
    // Sur l'autre rive.
    EXPECT_GT(u->position().x, t.riviere_x(u->position().z)) << u->type;
  }
}
