// Artillerie : refus des ordres dans leur ordre, zone repérée, mise en batterie et salve, recharge des
// vétérans, dispersion, durée de vol, souffle des impacts, départs repérés ; sur une vraie bataille.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scripts/appui/artillerie.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/civils.h"
#include "tests/scripts/appui/appui_essai.h"
#include "tests/scripts/combat/acces_essai.h"

using essai::au_sol;
using jeu::Artillerie;
using jeu::LignePiece;
using jeu::Unite;

namespace {

// Un point à `d` m de `o` le long des x (même z).
glm::vec3 a_distance(const glm::vec3& o, double d) { return o + glm::vec3(static_cast<float>(d), 0.0f, 0.0f); }

}  // namespace

TEST(Artillerie, TableEtLignesDeLaGrandeCarte) {
  const LignePiece& h = Artillerie::piece("hulotte");
  EXPECT_EQ(h.max, 1300.0);
  EXPECT_EQ(h.coups, 3);
  EXPECT_EQ(Artillerie::piece("averse").coups, 12);
  EXPECT_EQ(Artillerie::piece("tarkan").max, 0.0);  // hors table : ligne vide
  const LignePiece& g = Artillerie::piece("grele", true);
  EXPECT_EQ(g.max, 7000.0);
  EXPECT_EQ(g.min, 160.0);
  EXPECT_EQ(g.vol, 420.0);
  EXPECT_DOUBLE_EQ(g.disp_pct, 0.005);
  EXPECT_EQ(g.degats, 110.0);
  // La copie est faite une fois et gardée ; la ligne simple ne change pas.
  EXPECT_EQ(&Artillerie::piece("grele", true), &g);
  EXPECT_EQ(Artillerie::piece("grele").max, 600.0);
}

// Chaque refus, dans l'ordre ; les bornes sont comprises et les mètres tronqués.
TEST(Artillerie, RefusDansLeurOrdre) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-700.0f, 0.0f, -600.0f});
  Unite* h = e.poser("hulotte", Unite::ARVEL, o);
  Unite* av = e.poser("averse", Unite::ARVEL, e.libre(o + glm::vec3(0.0f, 0.0f, 30.0f)));
  Unite* tank = e.poser("bastion", Unite::ARVEL, e.libre(o + glm::vec3(0.0f, 0.0f, 60.0f)));
  ASSERT_TRUE(h && av && tank);
  // Le point non repéré d'abord : personne ne le voit encore.
  const glm::vec3 cache = a_distance(o, 1000.0);
  ASSERT_FALSE(e.a().zone_reperee(Unite::ARVEL, cache));
  EXPECT_EQ(e.a()._refus(*h, cache), "zone non repérée (il faut qu'une de vos unités la voie)");
  for (double d : {1300.0, 1301.0, 199.5, 1000.0}) e.reperer(Unite::ARVEL, a_distance(o, d));
  struct Cas {
    Unite* u;
    glm::vec3 point;
    std::string refus;
  };
  const std::vector<Cas> cas = {
      {tank, a_distance(o, 1000.0), "ce n'est pas une pièce d'artillerie"},
      {h, a_distance(o, 1301.0), "hors de portée (1301 m, portée maximale 1300 m)"},
      {h, a_distance(o, 199.5), "trop près (199 m, portée minimale 200 m)"},
      {h, a_distance(o, 1300.0), ""},
      {av, av->position() + glm::vec3(250.0f, 0.0f, 0.0f), "trop près (250 m, portée minimale 350 m)"},
  };
  for (const Cas& c : cas) EXPECT_EQ(e.a()._refus(*c.u, c.point), c.refus) << c.refus;
  // Munitions, puis recharge, avant la zone : l'ordre des refus compte.
  h->artillerie()->arti_recharge = 9.2;
  EXPECT_EQ(e.a()._refus(*h, cache), "en recharge (10 s)");
  h->munitions = 0;
  EXPECT_EQ(e.a()._refus(*h, cache), "plus de munitions");
  // Un refus ne touche pas à la mission en cours.
  h->munitions = 30;
  h->artillerie()->arti_recharge = 0.0;
  ASSERT_EQ(e.a().ordonner(*h, a_distance(o, 1000.0)), "");
  EXPECT_EQ(e.a().ordonner(*h, a_distance(o, 1301.0)), "hors de portée (1301 m, portée maximale 1300 m)");
  ASSERT_TRUE(h->artillerie()->tir_arti);
  EXPECT_NEAR(h->artillerie()->tir_arti->point.x, a_distance(o, 1000.0).x, 1e-3);
  EXPECT_EQ(h->ordre(), "tir");
}

// Une zone désignée est repérée 45 s, et seulement pour le camp qui l'a désignée ; un drone ami qui la
// couvre de ses capteurs la repère aussi.
TEST(Artillerie, ZoneDesigneePuisEchue) {
  essai::Appui e;
  const glm::vec3 q = e.libre({150.0f, 0.0f, 500.0f});
  ASSERT_FALSE(e.a().zone_reperee(Unite::ARVEL, q));
  e.a().designer(Unite::ARVEL, q);
  EXPECT_TRUE(e.a().zone_reperee(Unite::ARVEL, q + glm::vec3(39.0f, 0.0f, 0.0f)));
  EXPECT_FALSE(e.a().designee(Unite::ARVEL, q + glm::vec3(41.0f, 0.0f, 0.0f)));
  EXPECT_FALSE(e.a().designee(Unite::KOSTRAVA, q));
  ASSERT_EQ(e.a().designations.size(), 1u);
  EXPECT_TRUE(e.a().designations[0].noeud.valide());
  e.avancer(44.0);
  EXPECT_TRUE(e.a().designee(Unite::ARVEL, q));
  e.avancer(1.5);
  EXPECT_FALSE(e.a().designee(Unite::ARVEL, q));
  EXPECT_TRUE(e.a().designations.empty());
  // Un drone du joueur au-dessus : l'air voit toujours dans sa portée de capteurs.
  Unite* d = e.poser("frelon", Unite::ARVEL, q + glm::vec3(50.0f, 0.0f, 0.0f));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(e.a().zone_reperee(Unite::ARVEL, q));
}

// Mise en batterie, départ des coups, vol de 2 + d / v, dispersion bornée, recharge du vétéran.
TEST(Artillerie, SalveDUneHulotteVeterane) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-650.0f, 0.0f, -650.0f});
  Unite* h = e.poser("hulotte", Unite::ARVEL, o, 0.0);
  ASSERT_NE(h, nullptr);
  jeu::AccesEssai::niveau(*h) = 3;
  const glm::vec3 vise = e.libre(o + glm::vec3(1000.0f, 0.0f, 0.0f), 0.5f);
  const double dist = au_sol(o, vise);
  e.reperer(Unite::ARVEL, vise);
  ASSERT_EQ(e.a().ordonner(*h, vise), "");
  const double ordre_t = e.p->temps();
  EXPECT_EQ(e.a().texte(*h), "mise en batterie");
  const double sigma = e.a().dispersion(*h, vise);
  EXPECT_NEAR(sigma, 6.0 + 0.015 * dist, 1e-9);
  // Aucun coup pendant la mise en batterie (4 s).
  e.avancer(3.8);
  EXPECT_EQ(e.a().coups_tires[0], 0);
  std::vector<double> departs;
  std::vector<double> chutes;
  for (int k = 0; k < 30 * 20; ++k) {
    const int avant = e.a().coups_tires[0];
    const std::size_t impacts = e.a().derniers_impacts.size();
    e.avancer(1.0 / 30.0);
    if (e.a().coups_tires[0] > avant) departs.push_back(e.p->temps());
    if (e.a().derniers_impacts.size() > impacts) chutes.push_back(e.p->temps());
  }
  ASSERT_EQ(departs.size(), 3u);
  EXPECT_GE(departs[0] - ordre_t, 4.0 - 1.0 / 30.0 - 1e-6);
  EXPECT_NEAR(departs[1] - departs[0], 3.0, 0.05);
  ASSERT_EQ(chutes.size(), 3u);
  const double vol = 2.0 + dist / 300.0;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(chutes[k] - departs[k], vol, 0.05);
  int a_cote = 0;
  for (const jeu::ImpactNote& i : e.a().derniers_impacts) {
    EXPECT_LE(au_sol(i.p, vise), 3.035 * sigma + 0.01);
    if (au_sol(i.p, vise) > 0.01) ++a_cote;
  }
  EXPECT_GE(a_cote, 1);
  // Salve finie : recharge de 20 × 0,92, annoncée en secondes entières.
  EXPECT_FALSE(h->artillerie()->tir_arti);
  EXPECT_EQ(h->munitions, 27);
  EXPECT_TRUE(e.a_dit(h->nom + " : salve tirée, recharge 18 s"));
  EXPECT_NEAR(h->artillerie()->arti_recharge + (e.p->temps() - departs[2]), 18.4, 0.05);
}

// Sans munitions au milieu de la salve : mission finie, recharge pleine, sans message ; une pièce
// qui roule ne tire qu'arrêtée et pointée ; un ordre de mouvement lève la mission au pas suivant.
TEST(Artillerie, PanneSecheArretEtOrdreDeMouvement) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-650.0f, 0.0f, -600.0f});
  Unite* h = e.poser("hulotte", Unite::ARVEL, o, 0.0);
  ASSERT_NE(h, nullptr);
  jeu::AccesEssai::niveau(*h) = 3;
  const glm::vec3 vise = o + glm::vec3(900.0f, 0.0f, 0.0f);
  e.reperer(Unite::ARVEL, vise);
  h->munitions = 1;
  ASSERT_EQ(e.a().ordonner(*h, vise), "");
  e.avancer(12.0);
  EXPECT_EQ(e.a().coups_tires[0], 1);
  EXPECT_FALSE(h->artillerie()->tir_arti);
  EXPECT_GT(h->artillerie()->arti_recharge, 20.0 - 12.0);
  for (const auto& m : e.messages) EXPECT_EQ(m.find("salve tirée"), std::string::npos) << m;
  // Un ordre de mouvement pendant la mise en batterie.
  h->munitions = 30;
  h->artillerie()->arti_recharge = 0.0;
  ASSERT_EQ(e.a().ordonner(*h, vise), "");
  e.p->selectionner({h});
  e.p->ordre_aller(e.libre(o + glm::vec3(0.0f, 0.0f, 60.0f)));
  e.avancer(2.0 / 30.0);
  EXPECT_FALSE(h->artillerie()->tir_arti);
  EXPECT_EQ(e.a().texte(*h), "");
  // Ordonnée en roulant : elle s'arrête, et le coup part seulement à l'arrêt.
  ASSERT_EQ(e.a().ordonner(*h, vise), "");
  EXPECT_TRUE(h->route.empty());
  for (int k = 0; k < 30 * 8; ++k) {
    const int avant = e.a().coups_tires[0];
    const double v = h->vitesse;
    e.avancer(1.0 / 30.0);
    if (e.a().coups_tires[0] > avant) {
      EXPECT_LE(std::min(v, h->vitesse), 0.5);
    }
  }
}

// Deux pièces, l'une à portée et l'autre non : un seul succès, sans « s » ni refus.
TEST(Artillerie, ViserCompteLesPiecesQuiAcceptent) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-650.0f, 0.0f, -560.0f});
  Unite* h = e.poser("hulotte", Unite::ARVEL, o);
  Unite* g = e.poser("grele", Unite::ARVEL, e.libre(o + glm::vec3(0.0f, 0.0f, 20.0f)));
  ASSERT_TRUE(h && g);
  const glm::vec3 vise = o + glm::vec3(1000.0f, 0.0f, 0.0f);
  e.reperer(Unite::ARVEL, vise);
  e.p->selectionner({h, g, e.poser("bastion", Unite::ARVEL, e.libre(o + glm::vec3(0.0f, 0.0f, 40.0f)))});
  EXPECT_EQ(e.a().artillerie_selection().size(), 2u);
  e.a().demander();
  EXPECT_TRUE(e.p->attend(jeu::Attente::artillerie));
  EXPECT_EQ(e.a().viser(vise), 1);
  EXPECT_FALSE(e.p->attend(jeu::Attente::artillerie));
  EXPECT_EQ(e.messages.back(), "Tir d'artillerie : 1 pièce en batterie sur la zone");
  for (const auto& m : e.messages) EXPECT_EQ(m.find("Tir impossible"), std::string::npos) << m;
  // Sans point, le mode se ferme sans rien dire ; deux appuis sur le bouton l'ouvrent et l'annulent.
  const std::size_t n = e.messages.size();
  e.a().demander();
  EXPECT_EQ(e.a().viser(std::nullopt), 0);
  EXPECT_EQ(e.messages.size(), n + 1);
  e.a().demander();
  e.a().demander();
  EXPECT_FALSE(e.p->attend(jeu::Attente::artillerie));
  EXPECT_EQ(e.messages.back(), "Tir d'artillerie annulé");
}

TEST(Artillerie, DispersionDesignationEtPortee) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-650.0f, 0.0f, -500.0f});
  Unite* h = e.poser("hulotte", Unite::ARVEL, o);
  Unite* av = e.poser("averse", Unite::ARVEL, o + glm::vec3(0.0f, 0.0f, 20.0f));
  ASSERT_TRUE(h && av);
  const glm::vec3 q = o + glm::vec3(1000.0f, 0.0f, 0.0f);
  EXPECT_NEAR(e.a().dispersion(*h, q), 21.0, 1e-9);
  EXPECT_NEAR(e.a().dispersion(*av, av->position() + glm::vec3(1400.0f, 0.0f, 0.0f)), 60.0, 1e-9);
  e.a().designer(Unite::ARVEL, q);
  EXPECT_NEAR(e.a().dispersion(*h, q), 10.5, 1e-9);
}

// Un coup : la pièce se montre 10 s à l'autre camp, qui la note au départ (une entrée par pièce, sa
// dernière place) et l'entend.
TEST(Artillerie, DepartReperesEtRevele) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-600.0f, 0.0f, 600.0f});
  Unite* g = e.poser("grele", Unite::ARVEL, o);
  Unite* autre = e.poser("pilon", Unite::ARVEL, e.libre(o + glm::vec3(0.0f, 0.0f, -40.0f)));
  ASSERT_TRUE(g && autre);
  const LignePiece& l = Artillerie::donnees(*g);
  auto& liste = e.a().departs_reperes[1];
  liste.clear();
  const glm::vec3 vise = o + glm::vec3(400.0f, 0.0f, 0.0f);
  e.a()._tirer(*autre, vise, Artillerie::donnees(*autre));
  e.a()._tirer(*g, vise, l);
  EXPECT_NEAR(g->revele_jusqu[1], e.p->temps() + 10.0, 1e-9);
  EXPECT_EQ(g->munitions, 35);
  EXPECT_EQ(liste.size(), 2u);
  const glm::vec3 ailleurs = e.libre(o + glm::vec3(0.0f, 0.0f, 80.0f));
  g->regler_position(ailleurs);
  e.a()._tirer(*g, vise, l);
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0].piece.get(), autre);
  EXPECT_EQ(liste[1].piece.get(), g);
  EXPECT_NEAR(au_sol(liste[1].pos, ailleurs), 0.0, 1e-3);
  EXPECT_NEAR(liste[1].jusqu, e.p->temps() + Artillerie::MEMOIRE_DEPART, 1e-9);
  // L'autre camp a entendu les trois coups.
  int entendus = 0;
  for (const jeu::Localisation& x : e.cb().localisations[1]) entendus += x.n_ecoute;
  EXPECT_EQ(entendus, 3);
  EXPECT_EQ(e.a().coups_tires[0], 3);
  EXPECT_EQ(e.a().obus_en_vol.size(), 3u);
}

// Le souffle : plein au centre, 0,3 au bord et au-delà, jamais sur son propre camp ni sur l'air.
TEST(Artillerie, SouffleDesImpacts) {
  essai::Appui e;
  struct Cas {
    double distance;  // du centre de la cible au point de chute
    double k;         // part des dégâts avant les facteurs de l'unité
  };
  // Pilon : 210 points de vie, blindage 1 de tous côtés, 4,8 m ; Hulotte : 260 de dégâts, rayon 20 m.
  // 22 m : le centre 2 m au-delà du rayon, le bord de la cible dedans.
  const std::vector<Cas> cas = {{10.0, 0.65}, {22.0, 0.3}, {0.0, 1.0}};
  float z = -300.0f;
  for (const Cas& c : cas) {
    const glm::vec3 q = e.libre({-200.0f, 0.0f, z});
    z += 80.0f;
    Unite* cible = e.poser("pilon", Unite::KOSTRAVA, q);
    ASSERT_NE(cible, nullptr);
    cible->pv = cible->pv_max = 1000.0;  // assez pour ne pas tomber
    const double k = c.k;
    const double avant = cible->pv;
    const int n = e.a().impact(q + glm::vec3(static_cast<float>(c.distance), 0.0f, 0.0f), "hulotte", Unite::ARVEL, nullptr);
    EXPECT_EQ(n, 1);
    const double recu = (avant - cible->pv) / cible->dernier_couvert.first;
    EXPECT_GE(recu, 260.0 * k * 0.85 - 1e-6) << c.distance;
    EXPECT_LE(recu, 260.0 * k * 1.15 + 1e-6) << c.distance;
  }
  // Hors du rayon et de la demi-taille : rien ; un ami sur le point : rien ; un drone : rien.
  const glm::vec3 q = e.libre({-200.0f, 0.0f, 100.0f});
  Unite* loin = e.poser("pilon", Unite::KOSTRAVA, q + glm::vec3(23.0f, 0.0f, 0.0f));
  Unite* ami = e.poser("pilon", Unite::ARVEL, q);
  Unite* drone = e.poser("grive", Unite::KOSTRAVA, q);
  ASSERT_TRUE(loin && ami && drone);
  const double pv_loin = loin->pv, pv_ami = ami->pv, pv_drone = drone->pv;
  EXPECT_EQ(e.a().impact(q, "hulotte", Unite::ARVEL, nullptr), 0);
  EXPECT_EQ(loin->pv, pv_loin);
  EXPECT_EQ(ami->pv, pv_ami);
  EXPECT_EQ(drone->pv, pv_drone);
  EXPECT_EQ(e.a().impacts[0], 4);
}

// Un obus dont la pièce est détruite en vol tombe quand même, sans auteur, et touche.
TEST(Artillerie, ObusOrphelinTombeEtTouche) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-600.0f, 0.0f, 520.0f});
  Unite* g = e.poser("grele", Unite::ARVEL, o);
  const glm::vec3 q = e.libre(o + glm::vec3(300.0f, 0.0f, 0.0f));
  Unite* cible = e.poser("pilon", Unite::KOSTRAVA, q);
  ASSERT_TRUE(g && cible);
  cible->pv = cible->pv_max = 5000.0;
  e.a()._tirer(*g, q, Artillerie::donnees(*g));
  ASSERT_EQ(e.a().obus_en_vol.size(), 1u);
  e.a().obus_en_vol[0].p = q;  // le coup au but, pour que le souffle le prenne à coup sûr
  g->_detruire();
  e.avancer(5.0);
  EXPECT_TRUE(e.a().obus_en_vol.empty());
  EXPECT_LT(cible->pv, 5000.0);
}

// Sous la même graine, la même salve tombe aux mêmes points.
TEST(Artillerie, SalveRepetableSousUneGraine) {
  auto salve = []() {
    essai::Appui e;
    const glm::vec3 o = e.libre({-650.0f, 0.0f, -650.0f});
    Unite* av = e.poser("averse", Unite::ARVEL, o);
    const glm::vec3 vise = o + glm::vec3(900.0f, 0.0f, 0.0f);
    e.reperer(Unite::ARVEL, vise);
    EXPECT_EQ(e.a().ordonner(*av, vise), "");
    e.avancer(20.0);
    std::vector<glm::vec3> points;
    for (const jeu::ImpactNote& i : e.a().derniers_impacts)
      if (i.camp == Unite::ARVEL) points.push_back(i.p);
    return points;
  };
  const std::vector<glm::vec3> a = salve(), b = salve();
  ASSERT_EQ(a.size(), 12u);
  ASSERT_EQ(b.size(), a.size());
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(a[k], b[k]) << k;
  EXPECT_NE(a[0], a[1]);
}

// Une pièce choisie montre au sol ses deux cercles de portée et, en mission, le point visé.
TEST(Artillerie, CerclesDePorteeEtPointDeTirAuSol) {
  essai::Appui e;
  const glm::vec3 o = e.libre({-650.0f, 0.0f, -450.0f});
  Unite* g = e.poser("grele", Unite::ARVEL, o);
  ASSERT_NE(g, nullptr);
  const auto compter = [&](int style) {
    const jeu::ParametresSol s = e.p->vision()->parametres_sol();
    std::vector<float> rayons;
    for (int k = 0; k < s.nb_marques; ++k)
      if (std::lround(s.marques[k].w) == style && au_sol(glm::vec3(s.marques[k].x, 0.0f, s.marques[k].y), o) < 1.0)
        rayons.push_back(s.marques[k].z);
    return rayons;
  };
  EXPECT_TRUE(compter(6).empty());
  e.p->selectionner({g});
  EXPECT_EQ(compter(6), (std::vector<float>{80.0f, 600.0f}));
  const glm::vec3 vise = o + glm::vec3(400.0f, 0.0f, 0.0f);
  e.reperer(Unite::ARVEL, vise);
  ASSERT_EQ(e.a().ordonner(*g, vise), "");
  const jeu::ParametresSol s = e.p->vision()->parametres_sol();
  int points = 0;
  for (int k = 0; k < s.nb_marques; ++k)
    if (std::lround(s.marques[k].w) == 5 && std::abs(s.marques[k].z - 14.0f) < 1e-3f &&
        std::abs(s.marques[k].x - vise.x) < 0.5f)
      ++points;
  EXPECT_EQ(points, 1);
}

// Les civils : ceux à moins de 96 m de la pièce fuient au départ du coup ; à l'arrivée, les éclats
// blessent ceux du rayon de l'obus et les civils à 160 m fuient, pas au-delà.
TEST(Artillerie, CivilsAuDepartEtALArrivee) {
  essai::Appui e;
  ASSERT_TRUE(e.p->civils());
  jeu::Civils& cv = *e.p->civils();
  std::vector<jeu::Civil*> pietons;
  for (jeu::Civil* c : cv.liste()) {
    c->fige = true;
    if (c->pieton()) pietons.push_back(c);
  }
  ASSERT_GE(pietons.size(), 3u);
  for (jeu::Civil* c : pietons) c->fige = false;
  const glm::vec3 o = e.libre({-600.0f, 0.0f, 600.0f});
  Unite* g = e.poser("grele", Unite::ARVEL, o);
  ASSERT_NE(g, nullptr);
  struct Cas {
    double d;
    bool fuit;
  };
  for (const Cas& k : {Cas{95.0, true}, Cas{98.0, false}}) {
    SCOPED_TRACE(k.d);
    jeu::Civil* c = pietons[0];
    c->etat = "marche";
    c->regler_position(a_distance(o, -k.d));
    e.a()._tirer(*g, o + glm::vec3(0.0f, 0.0f, -400.0f), Artillerie::donnees(*g));
    EXPECT_EQ(c->etat == "fuite", k.fuit);
  }
  // Hulotte : rayon 20 m. Un piéton à 5 m du point de chute, un à 150 m, un à 170 m.
  const glm::vec3 q = e.libre({-200.0f, 0.0f, -300.0f});
  jeu::Civil* pres = pietons[0];
  jeu::Civil* moyen = pietons[1];
  jeu::Civil* loin = pietons[2];
  const std::vector<std::pair<jeu::Civil*, double>> places = {{pres, 5.0}, {moyen, 150.0}, {loin, 170.0}};
  for (auto& [c, d] : places) {
    c->etat = "marche";
    c->pv = c->pv_max;
    c->regler_position(a_distance(q, d));
  }
  const int blesses_avant = cv.blesses[0] + cv.tues[0];
  e.a().impact(q, "hulotte", Unite::ARVEL, nullptr);
  EXPECT_LT(pres->pv, pres->pv_max);
  EXPECT_EQ(moyen->pv, moyen->pv_max);
  EXPECT_EQ(moyen->etat, "fuite");
  EXPECT_EQ(loin->etat, "marche");
  EXPECT_GT(cv.blesses[0] + cv.tues[0], blesses_avant);
}
