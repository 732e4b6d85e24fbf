// Combat : chance de toucher, blindage et couvert, expérience, épaves et tourelle soufflée, coups en
// vol, drones d'attaque, munitions rôdeuses, et un duel de chars sur terrain découvert.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/speciales.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/effets.h"
#include "moteur/scene/particules.h"
#include "moteur/scene/scene.h"
#include "tests/scripts/combat/champ_bataille_essai.h"

using jeu::Unite;

namespace {

// Une unité hors bataille (sans racine ni terrain) : aucune règle de couvert, aucun effet.
std::unique_ptr<Unite> seule(const std::string& type, int camp, glm::vec3 pos, double cap = 0.0) {
  auto u = std::make_unique<Unite>();
  u->configurer(nullptr, type, camp, pos, cap);
  return u;
}

// Point au sol à `d` m devant une unité au cap 0 placée à l'origine, tourné de `angle_deg`.
glm::vec3 autour(double d, double angle_deg) {
  const double a = glm::radians(angle_deg);
  return {static_cast<float>(-std::sin(a) * d), 0.0f, static_cast<float>(-std::cos(a) * d)};
}

// Un vrai civil de la bataille posé et figé à ce point ; assez solide pour y rester sous les éclats.
jeu::Civil* civil_a(jeu::Principal* p, glm::vec3 q) {
  jeu::Civil* c = p->civils()->liste().front();
  c->fige = true;
  c->etat = "marche";
  c->pv = c->pv_max = 1.0e9;
  c->regler_position(q);
  return c;
}

// Une bataille vide sur le vrai terrain, son hasard semé.
struct Champ : essai::BatailleVision {
  Champ() {
    vider();
    p->semer(42);
  }
  void avancer(double s, double image = 1.0 / 30.0) {
    arbre.executer_images(static_cast<int>(std::lround(s / image)), image / arbre.echelle_temps());
  }
  // Un point découvert et plat (ni bois, ni eau, ni hauteur) à partir duquel une ligne de `long` m
  // vers +x reste découverte.
  glm::vec2 decouvert(double longueur) {
    jeu::Terrain& t = terrain();
    return chercher([&](double x, double z) {
      for (double k = -20.0; k <= longueur + 20.0; k += 10.0) {
        if (t.dans_bois(x + k, z) || t.est_eau(x + k, z) || t.en_hauteur(x + k, z)) return false;
        if (std::abs(t.hauteur(x + k, z) - t.hauteur(x, z)) > 4.0) return false;
      }
      return true;
    });
  }
};

}  // namespace

// Chance de toucher : distance, mouvement de chaque côté, cible aérienne, expérience.
TEST(Combat, ChanceDeToucher) {
  struct Cas {
    const char* nom;
    std::string tireur, cible;
    double distance;
    double v_tireur, v_cible;
    int niveau;
    double attendu;
  };
  const Cas cas[] = {
      {"à mi-portée, immobiles", "tarkan", "bastion", 215, 0, 0, 1, 0.745},
      {"à portée, tous deux en marche", "tarkan", "bastion", 430, 3, 5, 1, 0.33},
      {"au-delà de la portée (hauteur)", "tarkan", "bastion", 473, 0, 0, 1, 0.535},
      {"cible lente, tireur à 2 m/s", "tarkan", "bastion", 0, 2, 4, 1, 0.92},
      {"équipage de niveau 5", "tarkan", "bastion", 215, 0, 0, 5, 0.865},
      {"mitrailleuse sur un drone", "furet", "frelon", 160, 0, 38, 1, 0.92 - 0.175 - 0.12 - 0.25},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    auto t = seule(c.tireur, 0, {0, 0, 0});
    auto v = seule(c.cible, 1, {float(c.distance), 0, 0});
    t->vitesse = c.v_tireur;
    v->vitesse = c.v_cible;
    jeu::AccesEssai::niveau(*t) = c.niveau;
    EXPECT_NEAR(t->chance_toucher(*v), c.attendu, 1e-9);
  }
}

// Blindage selon le côté touché, et la mitrailleuse contre le blindage lourd.
TEST(Combat, BlindageSelonLeCoteEtMitrailleuse) {
  struct Cas {
    double angle;  // degrés depuis le nez
    double facteur;
  };
  auto bastion = seule("bastion", 1, {0, 0, 0});
  for (const Cas c : {Cas{0, 0.25}, {49, 0.25}, {50, 0.55}, {90, 0.55}, {-120, 0.55}, {125, 0.95}, {180, 0.95}}) {
    SCOPED_TRACE(c.angle);
    EXPECT_DOUBLE_EQ(bastion->facteur_blindage(autour(100, c.angle)), c.facteur);
  }
  // Une origine confondue avec l'unité compte comme le flanc.
  EXPECT_DOUBLE_EQ(bastion->facteur_blindage({0, 0, 0}), 0.55);
  // Un « furet » de dos sur un « tarkan » à découvert : 24 × 1 × 0,06, puis la dispersion.
  auto tarkan = seule("tarkan", 1, {0, 0, 0});
  auto furet = seule("furet", 0, autour(100, 180));
  tarkan->alea().regler_graine(5);
  tarkan->subir(24, furet->position(), "mitrailleuse", furet.get());
  const double perte = 760 - tarkan->pv;
  EXPECT_GE(perte, 1.44 * 0.85);
  EXPECT_LE(perte, 1.44 * 1.15);
}

// Expérience : un dixième des dégâts réels, 30 de plus au coup fatal ; tir ami sans expérience ni
// « sous le feu ».
TEST(Combat, ExperienceEtTirAmi) {
  auto cible = seule("fusiliers", 1, {0, 0, 0});
  cible->alea().regler_graine(9);
  auto tireur = seule("tarkan", 0, {200, 0, 0});
  cible->subir(100, tireur->position(), "canon", tireur.get());
  const double reel = 220 - cible->pv;
  EXPECT_NEAR(tireur->xp_gagne(), reel * 0.1, 1e-9);
  // Le coup fatal ne compte que les points de vie qui restaient.
  cible->subir(5000, tireur->position(), "canon", tireur.get());
  EXPECT_FALSE(cible->vivant);
  EXPECT_NEAR(tireur->xp_gagne(), 220 * 0.1 + 30, 1e-9);
  // Un coup sur une unité détruite ne change rien.
  cible->subir(100, tireur->position(), "canon", tireur.get());
  EXPECT_NEAR(tireur->xp_gagne(), 220 * 0.1 + 30, 1e-9);
  // Tir ami.
  auto ami = seule("fusiliers", 0, {0, 0, 0});
  ami->subir(100, tireur->position(), "canon", tireur.get());
  EXPECT_LT(ami->pv, 220);
  EXPECT_NEAR(tireur->xp_gagne(), 220 * 0.1 + 30, 1e-9);
}

// Paliers d'irréparable et chargeur en carrousel, tirés avec le générateur semé.
TEST(Combat, PaliersIrreparablesEtCarrousel) {
  struct Cas {
    double exces;
    bool carrousel;
    double chance;
  };
  for (const Cas c : {Cas{0.0, false, 0.0}, {0.249, false, 0.0}, {0.25, false, 0.5}, {0.5, false, 0.5},
                      {0.501, false, 1.0}, {0.0, true, 0.3}, {0.487, true, 0.8}, {0.9, true, 1.0}, {-1, false, 0}}) {
    SCOPED_TRACE(c.exces);
    EXPECT_DOUBLE_EQ(Unite::chance_irreparable(c.exces, c.carrousel), c.chance);
  }
  // Un coup juste mortel : soufflé trois fois sur dix pour un carrousel, jamais pour un « bastion » ;
  // jamais pour l'infanterie ni un aéronef, même très au-delà.
  auto tarkan = seule("tarkan", 0, {0, 0, 0});
  tarkan->alea().regler_graine(2024);
  auto bastion = seule("bastion", 0, {0, 0, 0});
  auto inf = seule("fusiliers", 0, {0, 0, 0});
  auto drone = seule("frelon", 0, {0, 0, 0});
  int souffles_t = 0, souffles_b = 0, autres = 0;
  const int n = 4000;
  for (int k = 0; k < n; ++k) {
    souffles_t += tarkan->est_irreparable(0.0);
    souffles_b += bastion->est_irreparable(0.0);
    autres += inf->est_irreparable(1e6) + drone->est_irreparable(1e6);
  }
  EXPECT_NEAR(double(souffles_t) / n, 0.3, 0.03);
  EXPECT_EQ(souffles_b, 0);
  EXPECT_EQ(autres, 0);
}

// Ce qui reste d'une unité détruite, selon son genre.
TEST(Combat, CeQuiResteApresDestruction) {
  Champ b;
  const glm::vec2 o = b.decouvert(200);
  struct Cas {
    std::string type;
    bool en_morceaux;
    bool irreparable;
    std::string epave;
  };
  const Cas cas[] = {{"lancier", false, false, "carte"}, {"fusiliers", false, false, ""},
                     {"relais", false, false, ""},       {"mulet", false, false, ""},
                     {"tarkan", true, true, ""},         {"furet", true, true, ""}};
  int k = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.type);
    Unite* u = b.poser(c.type, 1, o + glm::vec2(float(30 * k++), 0.0f));
    b.avancer(0.1);
    int annonces = 0;
    u->detruite.connecter(u, [&](Unite*) { ++annonces; });
    u->_detruire(c.en_morceaux);
    u->_detruire(c.en_morceaux);
    b.avancer(0.1);
    EXPECT_FALSE(u->vivant);
    EXPECT_EQ(annonces, 1);
    EXPECT_EQ(u->irreparable, c.irreparable);
    EXPECT_EQ(u->epave_etat, c.epave);
  }
  // Un aéronef s'écrase 40 m devant, posé au sol, et reste irréparable.
  Unite* d = b.poser("frelon", 1, o + glm::vec2(0.0f, 60.0f));
  b.avancer(0.5);
  const glm::vec3 avant = d->position() + d->avant() * 40.0f;
  d->_detruire();
  b.avancer(3.0);
  EXPECT_TRUE(d->irreparable);
  EXPECT_NEAR(d->position().x, avant.x, 0.01);
  EXPECT_NEAR(d->position().z, avant.z, 0.01);
  EXPECT_LT(d->position().y, b.terrain().hauteur(d->position().x, d->position().z) + 5.0);
}

// La tourelle soufflée : bornes du vol, sommet atteint à mi-course, posée au sol à l'arrivée.
TEST(Combat, TourelleSouffleeBornesEtAtterrissage) {
  Champ b;
  const glm::vec2 o = b.decouvert(100);
  for (int essai = 0; essai < 5; ++essai) {
    SCOPED_TRACE(essai);
    Unite* t = b.poser("tarkan", 1, o + glm::vec2(float(essai * 15), 0.0f));
    b.avancer(0.1);
    t->_detruire(true);
    auto* tour = dynamic_cast<moteur::Noeud3D*>(t->presentation()->tourelle_ejectee.get());
    ASSERT_NE(tour, nullptr);
    EXPECT_EQ(tour->parent(), t);
    const auto& v = t->presentation()->vol_tourelle;
    const double dist = std::hypot(v.arrivee.x, v.arrivee.z);
    EXPECT_GE(dist, 15.0);
    EXPECT_LE(dist, 40.0);
    EXPECT_GE(v.sommet, 18.0);
    EXPECT_LE(v.sommet, 24.0);
    EXPECT_GE(v.duree, 2.4);
    EXPECT_LE(v.duree, 3.0);
    EXPECT_TRUE(t->presentation()->jet_feu.valide());
    EXPECT_TRUE(t->presentation()->debris.valide());
    b.avancer(3.2);
    const glm::vec3 w = tour->position_globale();
    EXPECT_NEAR(w.y, b.terrain().hauteur(w.x, w.z) + 0.6, 0.05);
    EXPECT_NEAR(w.x - t->position().x, v.arrivee.x, 0.01);
    // Le plus haut au-dessus du départ : le sommet, à la pente du trajet près.
    EXPECT_GT(t->presentation()->tourelle_sommet, v.sommet - 12.0);
    EXPECT_LE(t->presentation()->tourelle_sommet, v.sommet + std::abs(v.arrivee.y - v.depart.y) + 0.01);
  }
}

// Deux coups mortels dans la même image : une seule annonce, une seule épave ; un coup dont la
// cible ou le tireur a disparu tombe sans rien toucher.
TEST(Combat, CoupsEnVolSansDoubleDestructionNiCibleDisparue) {
  Champ b;
  const glm::vec2 o = b.decouvert(300);
  Unite* cible = b.poser("lancier", 1, o + glm::vec2(250, 0));
  Unite* a = b.poser("tarkan", 0, o);
  Unite* c = b.poser("tarkan", 0, o + glm::vec2(0, 20));
  b.avancer(0.1);
  b.p->autoriser_tir({false, false});
  int annonces = 0;
  cible->detruite.connecter(cible, [&](Unite*) { ++annonces; });
  cible->subir(5000, a->position(), "canon", a);
  cible->subir(5000, c->position(), "canon", c);
  b.avancer(0.1);
  EXPECT_EQ(annonces, 1);
  EXPECT_TRUE(cible->irreparable);
  EXPECT_TRUE(cible->presentation()->debris.valide());
  // Un coup tiré, puis la cible disparaît avant l'arrivée.
  Unite* cible2 = b.poser("lancier", 1, o + glm::vec2(250, 40));
  b.avancer(0.1);
  b.p->autoriser_tir({true, false});
  a->cible_ordre = cible2;
  jeu::AccesEssai::ordre(*a) = "attaquer";
  cible2->visible_pour[0] = true;
  int tirs = 0;
  for (int k = 0; k < 600 && tirs == 0; ++k) {
    b.avancer(1.0 / 60.0, 1.0 / 60.0);
    if (a->a_tire_depuis < 0.02) ++tirs;
  }
  ASSERT_EQ(tirs, 1);
  const double xp = a->xp_gagne();
  b.p->autoriser_tir({false, false});
  cible2->liberer();
  b.avancer(0.5);
  EXPECT_EQ(a->xp_gagne(), xp);
  // Le tireur disparaît : son coup tombe avec lui.
  Unite* cible3 = b.poser("lancier", 1, o + glm::vec2(250, -40));
  b.avancer(0.1);
  b.p->autoriser_tir({true, false});
  c->cible_ordre = cible3;
  jeu::AccesEssai::ordre(*c) = "attaquer";
  for (int k = 0; k < 600 && c->a_tire_depuis > 0.02; ++k) b.avancer(1.0 / 60.0, 1.0 / 60.0);
  ASSERT_LT(c->a_tire_depuis, 0.02);
  c->liberer();
  b.avancer(0.5);
  EXPECT_EQ(cible3->pv, cible3->pv_max);
}

// Drone d'attaque : refus, frappe, retour, recharge, prêt ; puis sans base.
TEST(Combat, DroneDAttaqueEtatsEtRefus) {
  Champ b;
  const glm::vec2 o = b.decouvert(300);
  auto& base = b.p->logistique()->camp(0);
  base.etat = "active";
  base.base_pos = glm::vec3(o.x, 0.0f, o.y + 500.0f);
  Unite* drone = b.poser("essaim", 0, o);
  Unite* cible = b.poser("tarkan", 1, o + glm::vec2(300, 0));
  Unite* ami = b.poser("tarkan", 0, o + glm::vec2(0, 40));
  b.avancer(0.1);
  b.p->autoriser_tir({false, false});
  EXPECT_EQ(drone->etat_drone(), "chargé");
  // Refus : ami, aucune cible, cible détruite, puis drone vide.
  EXPECT_FALSE(drone->ordre_frappe(ami));
  EXPECT_FALSE(drone->ordre_frappe(nullptr));
  ASSERT_TRUE(drone->ordre_frappe(cible));
  b.avancer(0.1);
  EXPECT_EQ(drone->drone()->drone_etat(), "frappe");
  EXPECT_EQ(drone->etat_drone(), "→ frappe");
  for (int k = 0; k < 900 && drone->drone()->drone_etat() == "frappe"; ++k) b.avancer(1.0 / 30.0);
  EXPECT_EQ(drone->drone()->drone_etat(), "retour");
  EXPECT_EQ(drone->drone()->frappes, 1);
  EXPECT_FALSE(drone->drone()->charge);
  EXPECT_LT(cible->pv, cible->pv_max);
  EXPECT_EQ(drone->ordre(), "aucun");
  EXPECT_FALSE(drone->ordre_frappe(cible));
  for (int k = 0; k < 1800 && drone->drone()->drone_etat() == "retour"; ++k) b.avancer(1.0 / 30.0);
  ASSERT_EQ(drone->drone()->drone_etat(), "recharge");
  EXPECT_EQ(drone->etat_drone(), "recharge 18 s");
  b.avancer(5.0);
  EXPECT_EQ(drone->etat_drone(), "recharge 13 s");
  EXPECT_FALSE(drone->ordre_frappe(cible));
  b.avancer(13.1);
  EXPECT_EQ(drone->drone()->drone_etat(), "pret");
  EXPECT_TRUE(drone->drone()->charge);
  // Frappe encore possible sans base : le drone devient « sans_base » après la frappe.
  ASSERT_TRUE(drone->ordre_frappe(cible));
  base.etat = "detruite";
  for (int k = 0; k < 1800 && drone->drone()->drone_etat() != "sans_base"; ++k) b.avancer(1.0 / 30.0);
  EXPECT_EQ(drone->drone()->drone_etat(), "sans_base");
  EXPECT_EQ(drone->drone()->frappes, 2);
  EXPECT_EQ(drone->etat_drone(), "vide, sans base");
  // La cible perdue avant la frappe : le drone reprend son cercle là où il est.
  Unite* d2 = b.poser("frelon", 0, o + glm::vec2(-200, 0));
  Unite* c2 = b.poser("bastion", 1, o + glm::vec2(300, 80));
  b.avancer(0.1);
  ASSERT_TRUE(d2->ordre_frappe(c2));
  b.avancer(0.5);
  c2->_detruire();
  b.avancer(0.1);
  EXPECT_EQ(d2->drone()->drone_etat(), "pret");
  EXPECT_EQ(d2->ordre(), "aucun");
  EXPECT_TRUE(d2->drone()->charge);
}

// Munition rôdeuse : transit, rôdage à 130 m de la zone, plongée annulée près d'un civil,
// brouillage de 5,9 s oublié, écrasée au bout de 6 s ; fin d'autonomie à 150 s.
TEST(Combat, MunitionRodeusePhases) {
  Champ b;
  const glm::vec2 o = b.decouvert(500);
  const glm::vec3 zone(o.x + 400.0f, 0.0f, o.y);
  auto lancer = [&](glm::vec2 p) {
    Unite* r = b.poser("rodeuse", 0, p);
    r->rodeuse()->rod_zone = zone;
    r->rodeuse()->rod_etat = "transit";
    r->drone()->orbite_centre = zone;
    return r;
  };
  Unite* r = lancer(o);
  b.p->autoriser_tir({false, false});
  b.avancer(0.1);
  EXPECT_EQ(r->etat_rodeuse(), "rôdeuse → zone");
  double d_entree = 1e9;
  for (int k = 0; k < 900 && r->rodeuse()->rod_etat == "transit"; ++k) {
    b.avancer(1.0 / 30.0);
    d_entree = std::hypot(r->position().x - zone.x, r->position().z - zone.z);
  }
  ASSERT_EQ(r->rodeuse()->rod_etat, "rodage");
  EXPECT_LE(d_entree, 130.0);
  EXPECT_GT(d_entree, 125.0);
  // Plongée sur un char, puis un civil s'approche à moins de 20 m.
  Unite* c = b.poser("tarkan", 1, glm::vec2(zone.x, zone.z + 50.0f));
  b.avancer(0.1);
  r->rodeuse()->rod_cible = c;
  b.avancer(0.1);
  EXPECT_EQ(r->rodeuse()->rod_etat, "plongee");
  EXPECT_EQ(r->etat_rodeuse(), "→ Tarkan ZR-9");
  jeu::Civil* civil = civil_a(b.p, c->position() + glm::vec3(10.0f, 0.0f, 0.0f));
  b.avancer(0.1);
  EXPECT_EQ(r->rodeuse()->rod_etat, "rodage");
  EXPECT_EQ(b.p->speciales()->evitees, 1);
  // Un civil abrité ne retient pas la frappe : elle part, frappe l'arrière et retire la munition.
  civil->etat = "abrite";
  int annonces = 0;
  r->detruite.connecter(r, [&](Unite*) { ++annonces; });
  r->rodeuse()->rod_cible = c;
  for (int k = 0; k < 900 && r->vivant; ++k) b.avancer(1.0 / 30.0);
  EXPECT_FALSE(r->vivant);
  EXPECT_TRUE(r->retiree);
  EXPECT_EQ(annonces, 0);
  EXPECT_LT(c->pv, c->pv_max);
  // Brouillage par un « écho » ennemi : 5,9 s puis libre, rien ; 6 s d'affilée, elle s'écrase.
  Unite* r2 = lancer(glm::vec2(zone.x, zone.z));
  b.avancer(0.1);
  Unite* echo = b.poser("echo", 1, glm::vec2(zone.x, zone.z + 60.0f));
  for (int k = 0; k < 30 && !r2->brouille; ++k) b.avancer(1.0 / 60.0, 1.0 / 60.0);
  ASSERT_TRUE(r2->brouille);
  b.avancer(5.8);
  EXPECT_TRUE(r2->vivant);
  EXPECT_EQ(r2->etat_rodeuse(), "BROUILLÉE");
  b.p->retirer_unite(echo);
  b.avancer(0.3);
  EXPECT_FALSE(r2->brouille);
  EXPECT_EQ(r2->rodeuse()->rod_brouille_t, 0.0);
  int chutes = 0;
  r2->detruite.connecter(r2, [&](Unite*) { ++chutes; });
  Unite* echo2 = b.poser("echo", 1, glm::vec2(zone.x, zone.z + 60.0f));
  b.avancer(5.7);
  EXPECT_TRUE(r2->vivant);
  b.avancer(0.6);
  EXPECT_FALSE(r2->vivant);
  EXPECT_TRUE(r2->irreparable);
  EXPECT_EQ(chutes, 1);
  b.p->retirer_unite(echo2);
  // Sans cible (le char parti), fin d'autonomie à 150 s de vol : retirée, sans annonce de destruction.
  b.p->retirer_unite(c);
  Unite* r3 = lancer(glm::vec2(zone.x, zone.z));
  int fins = 0;
  r3->detruite.connecter(r3, [&](Unite*) { ++fins; });
  b.avancer(100.0, 0.1);
  EXPECT_TRUE(r3->vivant);
  const double t = r3->rodeuse()->rod_t;
  r3->rodeuse()->rod_t = 99.5;
  EXPECT_EQ(r3->etat_rodeuse(), "rôde 51 s");
  r3->rodeuse()->rod_t = t;
  for (int k = 0; k < 700 && r3->vivant; ++k) b.avancer(0.1, 0.1);
  EXPECT_FALSE(r3->vivant);
  EXPECT_GE(r3->rodeuse()->rod_t, 150.0);
  EXPECT_LT(r3->rodeuse()->rod_t, 150.2);
  EXPECT_TRUE(r3->retiree);
  EXPECT_EQ(fins, 0);
}

// Duel de chars sur terrain découvert, à 220 m (à vue) : trois contre trois, tir permis. Fini en quelques minutes
// avec au moins une épave ; même graine, même issue.
TEST(Combat, DuelDeCharsRepetable) {
  auto duel = [](std::vector<double>& pv, double& duree) {
    Champ b;
    const glm::vec2 o = b.decouvert(240);
    std::vector<Unite*> chars;
    for (int k = 0; k < 3; ++k) {
      chars.push_back(b.poser("tarkan", 0, o + glm::vec2(0.0f, float(k * 20 - 20)), -1.5707963));
      chars.push_back(b.poser("lancier", 1, o + glm::vec2(220.0f, float(k * 20 - 20)), 1.5707963));
    }
    b.p->semer(777);
    duree = 0.0;
    auto vivants = [&](int camp) {
      int n = 0;
      for (Unite* u : chars) n += u->camp == camp && u->vivant;
      return n;
    };
    while (duree < 300.0 && vivants(0) > 0 && vivants(1) > 0) {
      b.avancer(1.0);
      duree += 1.0;
    }
    pv.clear();
    int epaves = 0;
    for (Unite* u : chars) {
      pv.push_back(u->pv);
      epaves += !u->vivant;
    }
    return epaves;
  };
  std::vector<double> pv1, pv2;
  double d1 = 0, d2 = 0;
  const int e1 = duel(pv1, d1);
  const int e2 = duel(pv2, d2);
  EXPECT_GE(e1, 1);
  EXPECT_LT(d1, 300.0);
  EXPECT_EQ(e1, e2);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(pv1, pv2);
}

namespace {

// Maillages et matériaux tenus par l'arbre à cet instant.
void ressources_de(const moteur::Noeud& n, std::set<const void*>& v) {
  if (auto* m = dynamic_cast<const moteur::InstanceMaillage*>(&n)) {
    v.insert(m->maillage.get());
    v.insert(m->materiau.get());
  } else if (auto* d = dynamic_cast<const moteur::InstanceDessinee*>(&n)) {
    v.insert(d->materiau.get());
  } else if (auto* p = dynamic_cast<const moteur::Particules*>(&n)) {
    v.insert(p->materiau.get());
  }
  for (const auto& e : n.enfants()) ressources_de(*e, v);
}

}  // namespace

// Mille coups (canon et mitrailleuse, touchés et manqués) : aucun maillage ni matériau neuf.
TEST(Combat, MilleCoupsSansNouvelleRessource) {
  Champ b;
  const glm::vec2 o = b.decouvert(240);
  Unite* canon = b.poser("tarkan", 0, o, -1.5707963);
  Unite* mitr = b.poser("furet", 0, o + glm::vec2(0, 20), -1.5707963);
  Unite* cible = b.poser("bastion", 1, o + glm::vec2(200, 0), 1.5707963);
  b.p->autoriser_tir({true, false});
  // Quelques coups d'abord : chaque genre d'effet a fait ses ressources partagées.
  auto tirer = [&](int n) {
    int coups = 0;
    for (int k = 0; coups < n && k < 20 * n; ++k) {
      for (Unite* u : {canon, mitr}) {
        u->recharge = -1.0;
        u->munitions = u->munitions_max;
      }
      cible->pv = cible->pv_max;
      b.avancer(1.0 / 30.0);
      coups += (canon->a_tire_depuis < 1e-9) + (mitr->a_tire_depuis < 1e-9);
    }
    return coups;
  };
  ASSERT_GE(tirer(40), 40);
  b.avancer(3.0);
  std::set<const void*> avant;
  ressources_de(b.arbre.racine(), avant);
  const auto& r = b.p->effets()->ressources();
  for (const void* x : {(const void*)r.fumee.get(), (const void*)r.feu.get(), (const void*)r.poussiere.get(),
                        (const void*)r.trace.get(), (const void*)r.eclair.get(), (const void*)r.trace_lourde.get(),
                        (const void*)r.trace_legere.get()})
    avant.insert(x);
  std::set<const void*> pendant;
  int coups = 0;
  while (coups < 1000) {
    coups += tirer(50);
    ressources_de(b.arbre.racine(), pendant);
  }
  EXPECT_TRUE(cible->vivant);
  for (const void* x : pendant) EXPECT_TRUE(avant.count(x)) << "ressource neuve " << x;
}

// Couvert retenu à chaque coup : le bois vaut pour le tir indirect comme direct ; la mine n'en prend
// aucun et laisse le dernier couvert tel quel.
TEST(Combat, CouvertSelonLArme) {
  Champ b;
  jeu::Terrain& t = b.terrain();
  const glm::vec2 bois = b.chercher([&](double x, double z) { return t.dans_bois(x, z) && t.dans_bois(x + 8, z); });
  const glm::vec2 nu = b.decouvert(60);
  Unite* dans_bois = b.poser("tarkan", 1, bois);
  Unite* dehors = b.poser("tarkan", 1, nu);
  Unite* tireur = b.poser("fusiliers", 0, nu + glm::vec2(50, 0));
  b.avancer(0.1);
  b.p->autoriser_tir({false, false});
  ASSERT_EQ(t.nom_couvert(*dans_bois), "bois");
  struct Cas {
    Unite* cible;
    const char* arme;
    std::string nom;
  };
  for (const Cas& c : {Cas{dans_bois, "obus", "bois"}, Cas{dans_bois, "canon", "bois"}, Cas{dehors, "canon", ""},
                       Cas{dans_bois, "mine", "repère"}}) {
    SCOPED_TRACE(std::string(c.arme) + " " + c.nom);
    c.cible->dernier_couvert = {0.123, "repère"};
    c.cible->subir(1, c.cible->position() + glm::vec3(60, 0, 0), c.arme, tireur);
    EXPECT_EQ(c.cible->dernier_couvert.second, c.nom);
    if (c.nom == "repère") {
      EXPECT_DOUBLE_EQ(c.cible->dernier_couvert.first, 0.123);
    }
    if (c.nom == "bois") {
      EXPECT_LT(c.cible->dernier_couvert.first, 1.0);
    }
  }
}

// Qui tire : civil près de la cible (l'ordre du joueur seul passe outre), déguisement, brouilleur,
// munitions épuisées signalées une fois jusqu'au ravitaillement.
TEST(Combat, QuiTireEtQuiRetientSonFeu) {
  Champ b;
  const glm::vec2 o = b.decouvert(240);
  Unite* cible = b.poser("bastion", 1, o + glm::vec2(200, 0), 1.5707963);
  b.avancer(0.2);
  b.p->autoriser_tir({true, false});
  civil_a(b.p, cible->position() + glm::vec3(8.0f, 0.0f, 0.0f));
  struct Cas {
    const char* nom;
    std::string type;
    bool explicite;
    bool deguise;
    bool tire;
  };
  const Cas cas[] = {
      {"ordre d'attaque sans le joueur, civil à 8 m", "tarkan", false, false, false},
      {"ordre du joueur, civil à 8 m", "tarkan", true, false, true},
      {"forces spéciales déguisées, sans ordre du joueur", "ombres", false, true, false},
      {"forces spéciales déguisées, ordre du joueur", "ombres", true, true, true},
      {"brouilleur", "echo", true, false, false},
  };
  int k = 0;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Unite* u = b.poser(c.type, 0, o + glm::vec2(0.0f, float(10 * k++)), -1.5707963);
    jeu::AccesEssai::deguise(*u) = c.deguise;
    b.avancer(0.1);
    jeu::AccesEssai::ordre(*u) = "attaquer";
    u->cible_ordre = cible;
    u->tir_explicite = c.explicite;
    const double tl = u->tourelle_lacet;
    bool tire = false;
    for (int i = 0; i < 300 && !tire; ++i) {
      b.avancer(1.0 / 30.0);
      tire = u->a_tire_depuis < 1e-9;
    }
    EXPECT_EQ(tire, c.tire);
    if (c.type == "echo") {
      EXPECT_NE(u->tourelle_lacet, tl);
    }
    jeu::AccesEssai::ordre(*u) = "aucun";
    u->cible_ordre = nullptr;
    b.p->retirer_unite(u);
  }
  // Munitions épuisées : une alerte, puis une autre après le plein et une nouvelle panne.
  b.p->civils()->civils.clear();
  Unite* t = b.poser("tarkan", 0, o, -1.5707963);
  b.avancer(0.1);
  t->munitions = 0;
  b.avancer(1.0);
  EXPECT_TRUE(t->_alerte_munitions);
  EXPECT_FALSE(t->cible_tir.valide());
  t->munitions = 1;
  t->_alerte_munitions = false;  // le ravitaillement efface l'alerte
  for (int i = 0; i < 600 && t->munitions > 0; ++i) b.avancer(1.0 / 30.0);
  EXPECT_EQ(t->munitions, 0);
  b.avancer(0.2);
  EXPECT_TRUE(t->_alerte_munitions);
}
