// Contre-batterie : mise en marche et secteur des radars, erreurs des détections, délais et oubli,
// zone localisée, riposte des pièces en posture (bornes de la bande, une réponse par détection),
// bascules et changement de position après la salve ; sur une vraie bataille.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scripts/appui/artillerie.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/appui/appui_essai.h"

using essai::au_sol;
using jeu::Artillerie;
using jeu::ContreBatterie;
using jeu::Localisation;
using jeu::Unite;

TEST(ContreBatterie, MiseEnMarcheDuRadarEtTexte) {
  essai::Appui e;
  Unite* r = e.poser("effraie", Unite::ARVEL, e.libre({-600.0f, 0.0f, 400.0f}));
  ASSERT_NE(r, nullptr);
  e.avancer(2.3);
  EXPECT_FALSE(e.cb().actif(*r));
  EXPECT_EQ(e.cb().texte(*r), "mise en marche");
  e.avancer(0.4);
  EXPECT_TRUE(e.cb().actif(*r));
  EXPECT_EQ(e.cb().texte(*r), "radar en marche");
  EXPECT_GT(r->canon_angle, 0.5);
  // En route, il s'éteint et ne dit rien.
  e.p->selectionner({r});
  e.p->ordre_aller(e.libre(r->position() + glm::vec3(0.0f, 0.0f, 120.0f)));
  e.avancer(0.5);
  EXPECT_FALSE(e.cb().actif(*r));
  EXPECT_EQ(e.cb().texte(*r), "");
  // Une Sirène ennemie à 480 m le brouille.
  Unite* s = e.poser("sirene", Unite::KOSTRAVA, r->position() + glm::vec3(470.0f, 0.0f, 0.0f));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(e.cb().brouille(*r));
  s->regler_position(r->position() + glm::vec3(490.0f, 0.0f, 0.0f));
  EXPECT_FALSE(e.cb().brouille(*r));
}

TEST(ContreBatterie, SecteurDeQuatreVingtDixDegresEtPortee) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-500.0f, 0.0f, 0.0f});
  Unite* r = e.poser("effraie", Unite::ARVEL, o, 0.0);  // regarde vers −z
  ASSERT_NE(r, nullptr);
  r->lacet = 0.0;
  auto point = [&](double deg, double d) {
    const double a = deg * M_PI / 180.0;
    return o + glm::vec3(static_cast<float>(-std::sin(a) * d), 0.0f, static_cast<float>(-std::cos(a) * d));
  };
  struct Cas {
    double angle, distance;
    bool vu;
  };
  const std::vector<Cas> cas = {{0, 1799, true},  {0, 1801, false}, {44.9, 500, true},
                                {-44.9, 500, true}, {46, 500, false}, {180, 500, false}, {180, 0.5, true}};
  for (const Cas& c : cas) EXPECT_EQ(e.cb().dans_secteur(*r, point(c.angle, c.distance)), c.vu) << c.angle << " " << c.distance;
}

// Les erreurs par nombre de détections, le meilleur capteur gagne, les délais de calcul et l'oubli.
TEST(ContreBatterie, ErreursDelaisEtOubli) {
  essai::Appui e;
  const glm::vec3 v = e.libre({300.0f, 0.0f, 300.0f});
  Unite* piece = e.poser("varak", Unite::KOSTRAVA, v);
  ASSERT_NE(piece, nullptr);
  auto& liste = e.cb().localisations[0];
  liste.clear();
  const std::vector<double> radar = {40.0, 28.28, 23.09, 20.0, 17.89};
  for (double attendu : radar) {
    e.cb().localiser(0, piece, v, "radar");
    ASSERT_EQ(liste.size(), 1u);
    EXPECT_NEAR(liste[0].erreur, attendu, 0.01);
    EXPECT_LE(au_sol(liste[0].pos, v), liste[0].erreur * 0.9 + 1e-3);
  }
  for (int k = 5; k < 45; ++k) e.cb().localiser(0, piece, v, "radar");
  EXPECT_NEAR(liste[0].erreur, 6.0, 1e-9);
  // L'écoute après le radar ne dégrade rien ; la source reste « radar ».
  const glm::vec3 avant = liste[0].pos;
  e.cb().localiser(0, piece, v, "ecoute");
  EXPECT_NEAR(liste[0].erreur, 6.0, 1e-9);
  EXPECT_EQ(liste[0].pos, avant);
  EXPECT_EQ(liste[0].source, "radar");
  // L'écoute seule : 60, 42,4, 34,6, 30, 26,8 puis 25 m dès la sixième.
  const glm::vec3 ailleurs = e.libre(v + glm::vec3(0.0f, 0.0f, 60.0f));
  const std::vector<double> son = {60.0, 42.43, 34.64, 30.0, 26.83, 25.0, 25.0};
  for (double attendu : son) {
    e.cb().localiser(0, piece, ailleurs, "ecoute");
    ASSERT_EQ(liste.size(), 2u);  // plus de 30 m de la première : une seconde localisation
    EXPECT_NEAR(liste[1].erreur, attendu, 0.01);
  }
  EXPECT_EQ(liste[1].source, "ecoute");
  // Prête 3 s après le radar, 6 s après l'écoute.
  const double t0 = e.p->temps();
  EXPECT_NEAR(liste[0].pret, t0 + 3.0, 1e-9);
  EXPECT_NEAR(liste[1].pret, t0 + 6.0, 1e-9);
  EXPECT_FALSE(e.cb().pret(liste[1]));
  e.avancer(3.1);
  EXPECT_TRUE(e.cb().pret(liste[0]));
  EXPECT_FALSE(e.cb().pret(liste[1]));
  e.avancer(3.0);
  EXPECT_TRUE(e.cb().pret(liste[1]));
  EXPECT_EQ(e.cb().points_radar().size(), 2u);
  EXPECT_EQ(e.cb().points_radar()[0].forme, "croix");
  ASSERT_TRUE(liste[0].noeud.valide());
  const auto noeud = liste[0].noeud;
  // Oubliée 40 s après la dernière détection, avec sa croix.
  e.avancer(40.0 - 6.1 + 0.1);
  EXPECT_TRUE(liste.empty());
  EXPECT_FALSE(noeud.valide());
  EXPECT_TRUE(e.cb().points_radar().empty());
  EXPECT_TRUE(e.a_dit("Départ de coups ennemi localisé (radar, à 6 m près)"));
}

// Une localisation grossière repère une zone plus large : max(25 m, erreur).
TEST(ContreBatterie, ZoneLocaliseeSelonLErreur) {
  essai::Appui e;
  const glm::vec3 v = e.libre({300.0f, 0.0f, -300.0f});
  Localisation l;
  l.pos = l.vrai = v;
  l.pret = e.p->temps();
  l.jusqu = e.p->temps() + 40.0;
  l.source = "radar";
  struct Cas {
    double erreur, distance;
    bool couverte;
  };
  const std::vector<Cas> cas = {{40.0, 35.0, true}, {40.0, 41.0, false}, {10.0, 24.0, true}, {10.0, 30.0, false}};
  for (const Cas& c : cas) {
    l.erreur = c.erreur;
    e.cb().localisations[0] = {l};
    EXPECT_EQ(e.cb().zone_localisee(0, v + glm::vec3(static_cast<float>(c.distance), 0.0f, 0.0f)), c.couverte)
        << c.erreur << " " << c.distance;
  }
  e.cb().localisations[0].clear();
}

// Trois obus de Varak dans le secteur d'un radar en marche : localisation radar prête 3 s après le
// premier, à 23,1 m près après le troisième, l'estimation à moins de l'erreur de la vraie place.
// Un obus derrière le radar n'est pas vu ; l'écoute, elle, entend toujours.
TEST(ContreBatterie, SalveVueParLeRadar) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-300.0f, 0.0f, 100.0f});
  Unite* r = e.poser("effraie", Unite::ARVEL, o, 0.0);
  ASSERT_NE(r, nullptr);
  const glm::vec3 pv = e.libre(o + glm::vec3(0.0f, 0.0f, -900.0f));
  Unite* varak = e.poser("varak", Unite::KOSTRAVA, pv);
  ASSERT_NE(varak, nullptr);
  r->lacet = std::atan2(-(pv.x - o.x), -(pv.z - o.z));
  e.avancer(3.0);
  ASSERT_TRUE(e.cb().actif(*r));
  const glm::vec3 vise = e.libre(o + glm::vec3(30.0f, 0.0f, -100.0f));
  e.reperer(Unite::KOSTRAVA, vise);
  ASSERT_EQ(e.a().ordonner(*varak, vise), "");
  double premier = -1.0;
  for (int k = 0; k < 30 * 25 && e.cb().obus_vus[0] < 3; ++k) {
    e.avancer(1.0 / 30.0);
    if (premier < 0.0 && e.cb().obus_vus[0] == 1) premier = e.p->temps();
  }
  ASSERT_EQ(e.cb().obus_vus[0], 3);
  const Localisation* radar = nullptr;
  for (const Localisation& l : e.cb().localisations[0])
    if (l.n_radar > 0) radar = &l;
  ASSERT_NE(radar, nullptr);
  EXPECT_EQ(radar->n_radar, 3);
  EXPECT_EQ(radar->source, "radar");
  EXPECT_NEAR(radar->erreur, 23.09, 0.01);
  EXPECT_NEAR(radar->pret, premier + 3.0, 1.0 / 30.0 + 1e-6);
  EXPECT_LE(au_sol(radar->pos, varak->position()), radar->erreur);
  // Radar tourné : la salve suivante n'est vue que par l'écoute.
  r->lacet += M_PI;
  varak->artillerie()->arti_recharge = 0.0;
  const int vus = e.cb().obus_vus[0];
  ASSERT_EQ(e.a().ordonner(*varak, vise), "");
  e.avancer(20.0);
  EXPECT_EQ(e.cb().obus_vus[0], vus);
}

TEST(ContreBatterie, BasculesDePostureEtDeDeplacement) {
  essai::Appui e;
  Unite* a = e.poser("hulotte", Unite::ARVEL, e.libre({-600.0f, 0.0f, 300.0f}));
  Unite* b = e.poser("grele", Unite::ARVEL, e.libre({-600.0f, 0.0f, 330.0f}));
  Unite* tank = e.poser("bastion", Unite::ARVEL, e.libre({-600.0f, 0.0f, 360.0f}));
  ASSERT_TRUE(a && b && tank);
  EXPECT_FALSE(e.cb().basculer_posture({tank}));
  EXPECT_TRUE(e.messages.empty() || e.messages.back().find("Contre-batterie") == std::string::npos);
  a->artillerie()->contre_batterie = true;
  EXPECT_TRUE(e.cb().basculer_posture({a, b, tank}));
  EXPECT_TRUE(e.cb().en_posture(*a) && e.cb().en_posture(*b));
  EXPECT_EQ(e.messages.back(), "Contre-batterie : oui, riposte automatique (2 pièces)");
  EXPECT_FALSE(e.cb().basculer_posture({a, b}));
  EXPECT_FALSE(e.cb().en_posture(*a) || e.cb().en_posture(*b));
  EXPECT_EQ(e.messages.back(), "Contre-batterie : non (2 pièces)");
  EXPECT_TRUE(e.cb().basculer_deplacement({b}));
  EXPECT_EQ(e.messages.back(), "Changer de position après la salve : oui");
  // L'adversaire suit le drapeau commun.
  Unite* v = e.poser("varak", Unite::KOSTRAVA, e.libre({500.0f, 0.0f, 300.0f}));
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(e.cb().en_posture(*v));
  e.cb().kostrava_actif = true;
  EXPECT_TRUE(e.cb().en_posture(*v) && e.cb().se_deplace(*v));
}

// La bande de riposte : de min + 5 à max − 5 ; une localisation n'est reprise qu'après une nouvelle
// détection ; une pièce occupée ne répond pas.
TEST(ContreBatterie, RiposteDansLaBandeUneFoisParDetection) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-700.0f, 0.0f, -200.0f});
  Unite* h = e.poser("hulotte", Unite::ARVEL, o);
  ASSERT_NE(h, nullptr);
  h->artillerie()->contre_batterie = true;
  const glm::vec3 loin = o + glm::vec3(1298.0f, 0.0f, 0.0f);
  Unite* v = e.poser("varak", Unite::KOSTRAVA, e.libre(loin, 0.5f));
  ASSERT_NE(v, nullptr);
  const double d = au_sol(o, v->position());
  ASSERT_GT(d, 1295.0);
  ASSERT_LE(d, 1300.0);
  // Une localisation exacte (le tirage d'estimation mis de côté) : 1 298 m n'est pas répondu.
  auto poser_loc = [&](const glm::vec3& q) {
    e.cb().localiser(0, v, q, "radar");
    Localisation& l = e.cb().localisations[0].back();
    l.pos = q;
    l.pret = e.p->temps();
    return &l;
  };
  poser_loc(v->position());
  e.avancer(0.5);
  EXPECT_FALSE(h->artillerie()->tir_arti);
  EXPECT_EQ(e.cb().ripostes[0], 0);
  // À 800 m : en batterie dans le quart de seconde, sans ordre.
  e.cb().localisations[0].clear();
  v->regler_position(e.libre(o + glm::vec3(800.0f, 0.0f, 0.0f)));
  Localisation* l = poser_loc(v->position());
  e.avancer(0.3);
  ASSERT_TRUE(h->artillerie()->tir_arti);
  EXPECT_EQ(e.cb().ripostes[0], 1);
  EXPECT_EQ(l->ripostes.at(h->id()), 1);
  EXPECT_TRUE(e.a_dit(h->nom + " : contre-batterie (radar)"));
  ASSERT_EQ(e.cb().dernieres_ripostes.size(), 1u);
  EXPECT_EQ(e.cb().dernieres_ripostes[0].source, "radar");
  // Salve et recharge finies : pas de nouvelle réponse sans nouvelle détection.
  e.avancer(4.0 + 6.0 + 6.0 + 20.0);
  ASSERT_FALSE(h->artillerie()->tir_arti);
  ASSERT_EQ(h->artillerie()->arti_recharge, 0.0);
  e.avancer(1.0);
  EXPECT_EQ(e.cb().ripostes[0], 1);
  EXPECT_FALSE(h->artillerie()->tir_arti);
  // Une détection de plus : elle répond de nouveau.
  e.cb().localiser(0, v, v->position(), "ecoute");
  e.avancer(0.3);
  EXPECT_EQ(e.cb().ripostes[0], 2);
  EXPECT_TRUE(h->artillerie()->tir_arti);
}

// Sans localisation, le départ révélé d'une pièce vue : réponse 4 s après le coup, une seule fois.
TEST(ContreBatterie, RiposteSurUnDepartRevele) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-700.0f, 0.0f, -100.0f});
  Unite* h = e.poser("hulotte", Unite::ARVEL, o);
  Unite* v = e.poser("varak", Unite::KOSTRAVA, e.libre(o + glm::vec3(700.0f, 0.0f, 0.0f)));
  ASSERT_TRUE(h && v);
  h->artillerie()->contre_batterie = true;
  e.cb().localisations[0].clear();
  e.a()._tirer(*v, v->position() + glm::vec3(-300.0f, 0.0f, 0.0f), Artillerie::donnees(*v));
  e.cb().localisations[0].clear();  // l'écoute mise de côté : seul le départ révélé reste
  e.avancer(3.5);
  EXPECT_FALSE(h->artillerie()->tir_arti);
  e.avancer(0.8);
  ASSERT_TRUE(h->artillerie()->tir_arti);
  EXPECT_EQ(e.cb().dernieres_ripostes.back().source, "départ révélé");
  EXPECT_FALSE(h->artillerie()->cb_revele.empty());
}

// Changer de position après la salve : 160 à 290 m, au sec, à plus de 30 m du bord ; le message dit
// la distance ; une pièce à court de munitions ne bouge pas.
TEST(ContreBatterie, ChangementDePositionApresLaSalve) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-600.0f, 0.0f, -300.0f});
  Unite* g = e.poser("grele", Unite::ARVEL, o);
  ASSERT_NE(g, nullptr);
  g->artillerie()->tirer_deplacer = true;
  const auto q = e.cb().position_de_repli(*g);
  ASSERT_TRUE(q.has_value());
  const double d = au_sol(*q, o);
  EXPECT_GE(d, 160.0 - 0.01);
  EXPECT_LE(d, 290.0 + 0.01);
  EXPECT_FALSE(e.t().est_eau(q->x, q->z));
  EXPECT_LE(std::abs(q->x), e.t().TAILLE / 2.0 - 30.0);
  const glm::vec3 vise = o + glm::vec3(400.0f, 0.0f, 0.0f);
  e.reperer(Unite::ARVEL, vise);
  ASSERT_EQ(e.a().ordonner(*g, vise), "");
  e.avancer(2.0 + 3.0 + 0.5);
  EXPECT_EQ(e.cb().deplacements[0], 1);
  EXPECT_EQ(g->ordre(), "trajet");
  EXPECT_FALSE(g->route.empty());
  bool dit = false;
  for (const auto& m : e.messages)
    if (m.rfind(g->nom + " change de position (", 0) == 0) dit = true;
  EXPECT_TRUE(dit);
  // À sec au milieu de la salve : pas de déplacement.
  Unite* p = e.poser("grele", Unite::ARVEL, e.libre({-600.0f, 0.0f, -200.0f}));
  ASSERT_NE(p, nullptr);
  p->artillerie()->tirer_deplacer = true;
  p->munitions = 2;
  e.reperer(Unite::ARVEL, p->position() + glm::vec3(400.0f, 0.0f, 0.0f));
  ASSERT_EQ(e.a().ordonner(*p, p->position() + glm::vec3(400.0f, 0.0f, 0.0f)), "");
  e.avancer(8.0);
  EXPECT_EQ(e.cb().deplacements[0], 1);
  EXPECT_TRUE(p->route.empty());
}

// La riposte de Kostrava se note dans la liste de son IA, bornée à ses vingt dernières notes.
TEST(ContreBatterie, RiposteDeKostravaNoteeDansLaListeBornee) {
  essai::Appui e;
  jeu::IAKostrava* ia = e.p->ia().get();
  ASSERT_NE(ia, nullptr);
  e.cb().kostrava_actif = true;
  const glm::vec3 o = e.libre({-700.0f, 0.0f, -200.0f});
  Unite* v = e.poser("varak", Unite::KOSTRAVA, o);
  Unite* h = e.poser("hulotte", Unite::ARVEL, e.libre(o + glm::vec3(800.0f, 0.0f, 0.0f)));
  ASSERT_TRUE(v && h);
  for (int i = 0; i < 20; ++i) ia->noter_cible_arti({"unité repérée", "n" + std::to_string(i), {}});
  const int tirs = ia->tirs_arti;
  e.cb().localiser(Unite::KOSTRAVA, h, h->position(), "radar");
  Localisation& l = e.cb().localisations[Unite::KOSTRAVA].back();
  l.pos = h->position();
  l.pret = e.p->temps();
  e.avancer(0.3);
  ASSERT_TRUE(v->artillerie()->tir_arti);
  EXPECT_EQ(ia->tirs_arti, tirs + 1);
  ASSERT_EQ(ia->cibles_arti.size(), jeu::IAKostrava::MAX_CIBLES_ARTI);
  EXPECT_EQ(ia->cibles_arti.back().genre, "contre-batterie");
}
