// Capacités de faction : unités cachées et mines zarakh, appui de précision arvel, primes d'objectif
// vargen, brouillage total shenlan, et les textes de la boîte de faction.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Capacites;
using jeu::Terrain;
using jeu::Unite;

namespace {

constexpr int JOUEUR = Unite::ARVEL;
constexpr int ENNEMI = Unite::KOSTRAVA;

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Une bataille rapide de la faction donnée dont toutes les unités d'origine sont hors jeu : l'essai
// pose les siennes. Personne ne tire, les règles de fin sont coupées, l'adversaire ne pense pas.
struct CapEssai : essai::BatailleEssai {
  Capacites* c = nullptr;
  std::vector<std::string> fil;
  explicit CapEssai(const std::string& faction) {
    ouvrir(faction);
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    for (Unite* u : p->liste_unites()) u->retirer();
    if (p->ia()) p->ia()->regler_mode(moteur::ModeTraitement::desactive);
    c = p->capacites().get();
    p->evenements.message.connecter(p, [this](const std::string& t, const moteur::Couleur&) { fil.push_back(t); });
  }
  Terrain& t() { return *p->terrain(); }
  // Les boutons de la capacité sont ceux de l'interface.
  jeu::BarreActions& barre() { return *jeu::barre_actions_de(p); }
  // Une unité à l'arrêt au point le plus proche de (x, z) libre pour elle.
  Unite* poser(const std::string& type, int camp, glm::vec3 q, double cap = 0.0) {
    Unite* u = p->_nouvelle(type, camp, q, cap);
    u->arreter();
    u->vitesse = 0.0;
    return u;
  }
  // Un point au sol libre pour les roues qui satisfait `garde`, cherché en spirale autour de `depuis`.
  std::optional<glm::vec3> chercher(glm::vec3 depuis, const std::function<bool(const glm::vec3&)>& garde) {
    for (int r = 0; r < 60; ++r)
      for (int k = 0; k < 24; ++k) {
        const double a = 6.283185307 * k / 24.0;
        glm::vec3 q = depuis + glm::vec3(float(std::cos(a) * r * 15.0), 0.0f, float(std::sin(a) * r * 15.0));
        if (std::abs(q.x) > 800.0f || std::abs(q.z) > 800.0f) continue;
        if (!t().point_libre(q, Terrain::ROUES) || t().est_eau(q.x, q.z)) continue;
        q.y = t().hauteur(q.x, q.z);
        if (garde(q)) return q;
      }
    return std::nullopt;
  }
  bool a_dit(const std::string& m) const {
    for (const auto& x : fil)
      if (x == m) return true;
    return false;
  }
  int combien_dit(const std::string& debut) const {
    int n = 0;
    for (const auto& x : fil) n += x.rfind(debut, 0) == 0;
    return n;
  }
};

}  // namespace

// Qui se cache : un fantassin zarakh immobile à l'abri, assez longtemps, sans avoir tiré de près.
TEST(Capacites, ConditionsDeLaCachette) {
  CapEssai e("zarakh");
  const auto bois = e.chercher({-300.0f, 0.0f, 200.0f}, [&](const glm::vec3& q) {
    return e.t().dans_bois(q.x, q.z) && glm::distance(glm::vec2(q.x, q.z), e.t().village_centre) > 200.0f;
  });
  const auto decouvert = e.chercher({-400.0f, 0.0f, 0.0f}, [&](const glm::vec3& q) {
    return !e.t().dans_bois(q.x, q.z) && !e.t().en_hauteur(q.x, q.z) &&
           glm::distance(glm::vec2(q.x, q.z), e.t().village_centre) > Terrain::VILLAGE_RAYON + 20.0;
  });
  ASSERT_TRUE(bois && decouvert);
  Unite* u = e.poser("combattants", JOUEUR, *bois);
  ASSERT_TRUE(e.c->abri(*u));
  u->regler_position(*decouvert);
  ASSERT_EQ(e.t().nom_couvert(*u), "");
  EXPECT_FALSE(e.c->abri(*u));
  const glm::vec2 vc = e.t().village_centre;
  const glm::vec3 village{vc.x, e.t().hauteur(vc.x, vc.y), vc.y};

  struct Cas {
    const char* nom;
    const char* type;
    int camp;
    glm::vec3 lieu;
    double immobile;
    double tir;
    bool cachee;
  };
  const std::vector<Cas> cas = {
      {"au bois, 3 s immobile, pas de tir depuis 5 s", "combattants", JOUEUR, *bois, 3.0, 5.0, true},
      {"au village", "combattants", JOUEUR, village, 3.0, 5.0, true},
      {"au bois, 2,9 s seulement", "combattants", JOUEUR, *bois, 2.9, 5.0, false},
      {"au bois, a tiré il y a 4 s", "combattants", JOUEUR, *bois, 10.0, 4.0, false},
      {"à découvert", "combattants", JOUEUR, *decouvert, 10.0, 10.0, false},
      {"camion logistique au bois", "mulet", JOUEUR, *bois, 10.0, 10.0, false},
      {"ennemi au bois", "combattants", ENNEMI, *bois, 10.0, 10.0, false},
  };
  for (const Cas& k : cas) {
    Unite* v = e.poser(k.type, k.camp, k.lieu);
    ASSERT_NE(v, nullptr) << k.nom;
    v->regler_position(k.lieu);
    v->immobile_t = k.immobile;
    v->a_tire_depuis = k.tir;
    e.c->maj_caches();
    EXPECT_EQ(v->cachee, k.cachee) << k.nom;
    v->retirer();
  }
  // Un drone posé immobile au-dessus du bois ne se cache pas.
  Unite* d = e.poser("grive", JOUEUR, *bois);
  d->immobile_t = 10.0;
  e.c->maj_caches();
  EXPECT_FALSE(d->cachee);
  // Seule la première cachette est annoncée, au nom de l'unité.
  int annonces = 0;
  for (const std::string& m : e.fil)
    annonces += m.find(" caché : invisible tant qu'il ne bouge pas et ne tire pas") != std::string::npos;
  EXPECT_EQ(annonces, 1);

  // La même cachette n'existe pas pour une autre faction.
  CapEssai a("arvel");
  Unite* w = a.poser("combattants", JOUEUR, *bois);
  w->regler_position(*bois);
  w->immobile_t = 10.0;
  a.c->maj_caches();
  EXPECT_FALSE(w->cachee);
}

// Dans la bataille : l'arrêt au bois cache après 3 s par la vision, le mouvement découvre.
TEST(Capacites, CacheAuBoisPuisDecouvertEnBougeant) {
  CapEssai e("zarakh");
  const auto bois = e.chercher({-300.0f, 0.0f, 200.0f}, [&](const glm::vec3& q) {
    for (float dx : {-30.0f, 0.0f, 30.0f})
      if (!e.t().dans_bois(q.x + dx, q.z)) return false;
    return true;
  });
  ASSERT_TRUE(bois);
  Unite* u = e.poser("combattants", JOUEUR, *bois);
  u->regler_position(*bois);
  e.avancer(2.0);
  EXPECT_FALSE(u->cachee);
  e.avancer(1.6);
  EXPECT_TRUE(u->cachee);
  e.p->selectionner({u});
  e.p->ordre_aller(*bois + glm::vec3(25.0f, 0.0f, 0.0f));
  e.avancer(1.0);
  EXPECT_FALSE(u->cachee);
}

// Une mine saute sous un ennemi au sol dans le rayon plus la moitié de sa taille ; ni un drone qui
// la survole ni nos unités ne la déclenchent ; chaque victime prend le coup.
TEST(Capacites, RayonDeDeclenchementDesMines) {
  CapEssai e("zarakh");
  const auto q = e.chercher({-350.0f, 0.0f, 100.0f}, [&](const glm::vec3&) { return true; });
  ASSERT_TRUE(q);
  Unite* chacal = e.poser("chacal", JOUEUR, *q + glm::vec3(-80.0f, 0.0f, 0.0f));
  EXPECT_EQ(chacal->mines, 3);
  chacal->mines = 10;
  const double rayon = jeu::Factions::val("mine_rayon", "zarakh");
  const double degats = jeu::Factions::val("mine_degats", "zarakh");
  EXPECT_EQ(rayon, 7.0);
  EXPECT_EQ(degats, 380.0);

  struct Cas {
    const char* nom;
    const char* type;
    int camp;
    double ecart_bord;  // distance au sol moins (rayon + taille / 2)
    bool saute;
  };
  const std::vector<Cas> cas = {
      {"char ennemi juste dans le rayon agrandi (7 m + 6,5 / 2)", "tarkan", ENNEMI, -0.2, true},
      {"char ennemi juste au-delà", "tarkan", ENNEMI, 0.3, false},
      {"ravitailleur ennemi (taille 6) à 9,9 m", "castor", ENNEMI, -0.1, true},
      {"drone ennemi droit dessus", "grive", ENNEMI, -20.0, false},
      {"notre char droit dessus", "tarkan", JOUEUR, -20.0, false},
  };
  for (const Cas& k : cas) {
    const int sautees = e.c->mines_sautees;
    const glm::vec3 m = *q;
    ASSERT_TRUE(e.c->poser_mine(chacal, &m)) << k.nom;
    Unite* v = e.poser(k.type, k.camp, m + glm::vec3(40.0f, 0.0f, 0.0f));
    const double bord = rayon + v->donnees->taille * 0.5;
    const double d = std::max(0.0, bord + k.ecart_bord);
    glm::vec3 pos = m + glm::vec3(float(d), 0.0f, 0.0f);
    pos.y = v->aerien ? v->position().y : e.t().hauteur(pos.x, pos.z);
    v->regler_position(pos);
    const double pv = v->pv;
    e.avancer(0.1);
    EXPECT_EQ(e.c->mines_sautees - sautees, k.saute ? 1 : 0) << k.nom;
    EXPECT_EQ(v->pv < pv, k.saute) << k.nom;
    EXPECT_EQ(e.c->mines.size(), k.saute ? 0u : 1u) << k.nom;
    v->retirer();
    e.c->lever_mines(m, 1.0);
  }
  // Deux ennemis dans le rayon prennent tous les deux le coup ; l'adversaire apprend où.
  chacal->mines = 3;
  ASSERT_TRUE(e.c->poser_mine(chacal, &*q));
  Unite* a = e.poser("tarkan", ENNEMI, *q + glm::vec3(40.0f, 0.0f, 0.0f));
  Unite* b = e.poser("combattants", ENNEMI, *q + glm::vec3(40.0f, 0.0f, 20.0f));
  a->regler_position(*q + glm::vec3(2.0f, 0.0f, 0.0f));
  b->regler_position(*q + glm::vec3(0.0f, 0.0f, 3.0f));
  const double pva = a->pv, pvb = b->pv;
  const int sautees = e.c->mines_sautees;
  e.avancer(0.1);
  EXPECT_EQ(e.c->mines_sautees, sautees + 1);
  EXPECT_LT(a->pv, pva);
  EXPECT_LT(b->pv, pvb);
  EXPECT_TRUE(e.a_dit("Une mine a sauté sous " + a->nom + " ennemi") || e.a_dit("Une mine a sauté sous " + b->nom + " ennemi"));
  ASSERT_FALSE(e.p->ia()->mines_signalees.empty());
  EXPECT_LT(au_sol(e.p->ia()->mines_signalees.back(), *q), 1.0);
}

// Poser une mine : derrière l'unité, une de moins, le message ; refus sans poseur ; le déminage lève
// les mines à 40 m du chantier et garde les autres.
TEST(Capacites, PoseEtDeminage) {
  CapEssai e("zarakh");
  const auto q = e.chercher({-350.0f, 0.0f, 100.0f}, [&](const glm::vec3&) { return true; });
  ASSERT_TRUE(q);
  Unite* mulet = e.poser("mulet", JOUEUR, *q + glm::vec3(0.0f, 0.0f, 30.0f));
  e.p->selectionner({mulet});
  EXPECT_FALSE(e.c->poser_mine_selection());
  EXPECT_TRUE(e.a_dit("Choisissez des Combattants ou un Chacal qui ont encore des mines"));
  EXPECT_EQ(e.c->etat_boite().bouton, "Poser une mine");
  EXPECT_TRUE(e.c->etat_boite().desactive);

  Unite* chacal = e.poser("chacal", JOUEUR, *q, 0.7);
  chacal->regler_position(*q);
  chacal->mines = 2;
  e.p->selectionner({mulet, chacal});
  EXPECT_EQ(e.c->etat_boite().bouton, "Poser une mine (2)");
  EXPECT_FALSE(e.c->etat_boite().desactive);
  ASSERT_TRUE(e.c->poser_mine_selection());
  ASSERT_EQ(e.c->mines.size(), 1u);
  const glm::vec3 derriere = chacal->position() - chacal->avant() * 6.0f;
  EXPECT_LT(au_sol(e.c->mines[0].pos, derriere), 0.01);
  EXPECT_NEAR(e.c->mines[0].pos.y, e.t().hauteur(derriere.x, derriere.z), 0.01);
  EXPECT_NE(e.c->mines[0].noeud.get(), nullptr);
  EXPECT_EQ(chacal->mines, 1);
  EXPECT_TRUE(e.a_dit("Mine posée par " + chacal->nom + " (1 restante)"));
  // Le bouton passe par la porte des ordres.
  e.barre().presser_capacite();
  e.avancer(0.1);
  EXPECT_EQ(chacal->mines, 0);
  EXPECT_EQ(e.c->mines_posees, 2);
  EXPECT_TRUE(e.a_dit("Mine posée par " + chacal->nom + " (0 restante)"));

  // Le robot poseur seul choisi : une seule mine de sa charge, 6 m derrière lui.
  Unite* semeur = e.poser("semeur", JOUEUR, *q + glm::vec3(30.0f, 0.0f, 0.0f));
  semeur->mines = 5;
  e.p->selectionner({semeur});
  const std::size_t avant = e.c->mines.size();
  ASSERT_TRUE(e.c->poser_mine_selection());
  EXPECT_EQ(semeur->mines, 4);
  ASSERT_EQ(e.c->mines.size(), avant + 1);
  EXPECT_LT(au_sol(e.c->mines.back().pos, semeur->position() - semeur->avant() * 6.0f), 0.01);
  e.c->lever_mines(e.c->mines.back().pos, 0.5);

  const glm::vec3 loin = *q + glm::vec3(0.0f, 0.0f, 45.0f);
  chacal->mines = 1;
  ASSERT_TRUE(e.c->poser_mine(chacal, &loin));
  ASSERT_EQ(e.c->mines.size(), 3u);
  moteur::Noeud3D* repere = e.c->mines[0].noeud.get();
  ASSERT_NE(repere, nullptr);
  const int levees = e.p->genie()->mines_levees;
  EXPECT_EQ(e.p->genie()->deminer(*q), 2);
  // Les mines levées s'ajoutent au compteur du génie.
  EXPECT_EQ(e.p->genie()->mines_levees, levees + 2);
  ASSERT_EQ(e.c->mines.size(), 1u);
  EXPECT_LT(au_sol(e.c->mines[0].pos, loin), 0.01);
}

// Appui de précision : 550 sur la cible, × 1,25 marquée, éclats 550 × 0,35 dans 14 m, aucun aérien
// touché ; la cible qui roule est suivie jusqu'à l'impact.
TEST(Capacites, AppuiDePrecision) {
  // La même bataille deux fois, la cible marquée ou non : le même tirage de dispersion, donc
  // exactement le rapport des dégâts demandés.
  struct Releve {
    double cible = 0.0, eclat = 0.0, drone = 0.0;
    double f_cible = 1.0, f_eclat = 1.0;
    int touchees = 0;
  };
  auto frappe = [](bool marquee) {
    CapEssai e("arvel");
    Releve r;
    const auto q = e.chercher({-100.0f, 0.0f, 100.0f}, [&](const glm::vec3& x) {
      return !e.t().dans_bois(x.x, x.z) && glm::distance(glm::vec2(x.x, x.z), e.t().village_centre) > 160.0f;
    });
    EXPECT_TRUE(q);
    if (!q) return r;
    Unite* cible = e.poser("tarkan", ENNEMI, *q);
    Unite* voisin = e.poser("tarkan", ENNEMI, *q + glm::vec3(10.0f, 0.0f, 0.0f));
    Unite* drone = e.poser("grive", ENNEMI, *q);
    Unite* loin = e.poser("tarkan", ENNEMI, *q + glm::vec3(0.0f, 0.0f, 60.0f));
    voisin->regler_position(*q + glm::vec3(10.0f, 0.0f, 0.0f));
    drone->regler_position(*q + glm::vec3(0.0f, 30.0f, 0.0f));
    for (Unite* u : {cible, voisin, drone, loin}) {
      u->pv = u->pv_max = 5000.0;
      u->visible_pour[JOUEUR] = true;
    }
    if (marquee) cible->marquee[JOUEUR] = 100.0;
    e.p->vision()->actif = false;
    EXPECT_TRUE(e.c->appui_sur(cible));
    EXPECT_GT(e.c->appui_recharge, 74.0);
    EXPECT_EQ(e.c->appuis.size(), 1u);
    EXPECT_TRUE(e.a_dit("Appui de précision en route sur " + cible->nom + " : impact dans 4 s"));
    const glm::vec3 flanc = cible->position() + glm::vec3(-cible->avant().z, 0.0f, cible->avant().x) * 5.0f;
    r.f_cible = cible->facteur_blindage(flanc);
    r.f_eclat = voisin->facteur_blindage(cible->position());
    e.avancer(4.2);
    EXPECT_EQ(e.c->appuis_faits, 1);
    r.cible = 5000.0 - cible->pv;
    r.eclat = 5000.0 - voisin->pv;
    r.drone = 5000.0 - drone->pv;
    EXPECT_EQ(loin->pv, 5000.0);
    r.touchees = e.c->dernier_appui.touchees;
    EXPECT_NEAR(e.c->dernier_appui.pv_avant - e.c->dernier_appui.pv_apres, r.cible, 1e-9);
    EXPECT_TRUE(e.a_dit("Appui de précision : impact (2 cibles touchées)"));
    return r;
  };
  const Releve simple = frappe(false), marque = frappe(true);
  EXPECT_EQ(simple.touchees, 2);
  EXPECT_EQ(simple.drone, 0.0);
  ASSERT_GT(simple.cible, 0.0);
  EXPECT_NEAR(marque.cible / simple.cible, 1.25, 1e-9);
  // Avant blindage et dispersion (0,85 à 1,15) : 550 sur la cible, 192,5 en éclats.
  for (const auto& [reel, f, attendu] : {std::tuple{simple.cible, simple.f_cible, 550.0},
                                         std::tuple{marque.cible, marque.f_cible, 687.5},
                                         std::tuple{simple.eclat, simple.f_eclat, 192.5}}) {
    EXPECT_GE(reel / f, attendu * 0.85 - 1e-6) << attendu;
    EXPECT_LE(reel / f, attendu * 1.15 + 1e-6) << attendu;
  }
}

// Le mode de visée, la recharge, la cible absente ou invisible, et la cible qui s'en va ou tombe.
TEST(Capacites, AppuiModeRechargeEtCibles) {
  CapEssai e("arvel");
  const auto q = e.chercher({-100.0f, 0.0f, 100.0f}, [&](const glm::vec3& x) {
    return !e.t().dans_bois(x.x, x.z) && glm::distance(glm::vec2(x.x, x.z), e.t().village_centre) > 160.0f;
  });
  ASSERT_TRUE(q);
  e.p->vision()->actif = false;
  EXPECT_EQ(e.c->etat_boite().bouton, "Appui de précision");
  e.barre().demander_appui();
  EXPECT_TRUE(e.p->attend(jeu::Attente::appui));
  EXPECT_EQ(e.c->etat_boite().bouton, "Touchez la cible…");
  EXPECT_TRUE(e.a_dit("Appui de précision : touchez une cible ennemie repérée"));
  e.barre().demander_appui();
  EXPECT_FALSE(e.p->attend(jeu::Attente::appui));
  EXPECT_TRUE(e.a_dit("Appui de précision annulé"));
  // Une demande de tir d'artillerie coupe le mode de visée de l'appui.
  e.barre().demander_appui();
  Unite* piece = e.poser("pilon", JOUEUR, *q + glm::vec3(-60.0f, 0.0f, 0.0f));
  e.p->selectionner({piece});
  e.p->artillerie()->demander();
  EXPECT_TRUE(e.p->attend(jeu::Attente::artillerie));
  EXPECT_FALSE(e.p->attend(jeu::Attente::appui));
  e.p->couper_attente(jeu::Attente::artillerie);
  e.p->selectionner({});

  Unite* cachee = e.poser("tarkan", ENNEMI, *q);
  cachee->visible_pour[JOUEUR] = false;
  Unite* ami = e.poser("tarkan", JOUEUR, *q + glm::vec3(0.0f, 0.0f, 40.0f));
  for (Unite* c : {static_cast<Unite*>(nullptr), cachee, ami}) {
    e.fil.clear();
    e.p->attentes()->ouvrir(jeu::Attente::appui);
    EXPECT_FALSE(e.c->appui_sur(c));
    EXPECT_FALSE(e.p->attend(jeu::Attente::appui));
    EXPECT_TRUE(e.a_dit("Appui de précision annulé : aucune cible repérée à cet endroit"));
    EXPECT_EQ(e.c->appui_recharge, 0.0);
  }

  // La cible roule : l'appui tombe où elle est au moment de l'impact.
  Unite* cible = e.poser("tarkan", ENNEMI, *q + glm::vec3(0.0f, 0.0f, -40.0f));
  cible->visible_pour[JOUEUR] = true;
  ASSERT_TRUE(e.c->appui_sur(cible));
  e.avancer(2.0);
  const glm::vec3 ailleurs = *q + glm::vec3(0.0f, 0.0f, -120.0f);
  cible->regler_position({ailleurs.x, e.t().hauteur(ailleurs.x, ailleurs.z), ailleurs.z});
  ASSERT_EQ(e.c->appuis.size(), 1u);
  e.avancer(0.5);
  EXPECT_LT(au_sol(e.c->appuis[0].pos, cible->position()), 0.01);
  // Pendant la recharge : le message, pas de mode.
  e.barre().demander_appui();
  EXPECT_FALSE(e.p->attend(jeu::Attente::appui));
  EXPECT_TRUE(e.a_dit("Appui de précision en recharge (73 s)"));
  EXPECT_EQ(e.c->etat_boite().bouton, "Appui : 73 s");
  EXPECT_TRUE(e.c->etat_boite().desactive);
  e.avancer(1.7);
  EXPECT_EQ(e.c->appuis_faits, 1);
  EXPECT_EQ(e.c->dernier_appui.cible.get(), cible);

  // Sur un drone ennemi vu : l'appui tombe sous lui sans le toucher ; le char à 10 m au sol, si.
  {
    e.c->appui_recharge = 0.0;
    Unite* drone = e.poser("grive", ENNEMI, *q + glm::vec3(200.0f, 0.0f, 0.0f));
    Unite* dessous = e.poser("tarkan", ENNEMI, *q + glm::vec3(210.0f, 0.0f, 0.0f));
    dessous->pv = dessous->pv_max = 5000.0;
    drone->visible_pour[JOUEUR] = true;
    const double pv_drone = drone->pv;
    ASSERT_TRUE(e.c->appui_sur(drone));
    // Le drone vole : le char se pose à 10 m sous lui juste avant l'impact (il file d'au plus 3 m ensuite).
    e.avancer(3.9);
    const glm::vec3 sous = drone->position() + glm::vec3(10.0f, 0.0f, 0.0f);
    dessous->regler_position({sous.x, e.t().hauteur(sous.x, sous.z), sous.z});
    e.avancer(0.3);
    EXPECT_EQ(drone->pv, pv_drone);
    EXPECT_LT(dessous->pv, 5000.0);
    EXPECT_EQ(e.c->dernier_appui.touchees, 1);
    drone->retirer();
    dessous->retirer();
  }

  // La cible détruite en route : l'appui tombe à sa dernière position et ne touche que les autres.
  e.c->appui_recharge = 0.0;
  const glm::vec3 p2 = cible->position();
  Unite* voisin = e.poser("tarkan", ENNEMI, p2 + glm::vec3(8.0f, 0.0f, 0.0f));
  voisin->regler_position(p2 + glm::vec3(8.0f, 0.0f, 0.0f));
  voisin->pv = voisin->pv_max = 5000.0;
  cible->visible_pour[JOUEUR] = true;
  ASSERT_TRUE(e.c->appui_sur(cible));
  e.avancer(1.0);
  cible->subir(1.0e6, cible->position(), "canon", nullptr);
  ASSERT_FALSE(cible->vivant);
  const int faits = e.c->appuis_faits;
  e.avancer(3.2);
  EXPECT_EQ(e.c->appuis_faits, faits + 1);
  EXPECT_LT(voisin->pv, 5000.0);
  EXPECT_EQ(e.c->dernier_appui.touchees, 1);
  EXPECT_EQ(e.c->dernier_appui.pv_avant, 0.0);
}

// Primes d'objectif : seulement pour vargen ; le texte dit si la base arrière en profite.
TEST(Capacites, PrimesPartieRapideEtExpedition) {
  jeu::Gisement g;
  g.nom = "Entrepôt de vivres";
  {
    CapEssai e("arvel");
    e.c->objectif_pris(g);
    EXPECT_EQ(e.c->primes, 0);
    EXPECT_TRUE(e.fil.empty());
  }
  CapEssai e("vargen");
  EXPECT_EQ(e.c->etat_boite().etat, "Primes d'objectif : 0\nprenez un gisement");
  e.c->objectif_pris(g);
  EXPECT_EQ(e.c->primes, 1);
  EXPECT_TRUE(e.a_dit("Prime d'objectif (Entrepôt de vivres) : +40 kervo, 20 carburant, 20 munitions "
                      "(partie rapide : sans effet sur la base)"))
      << (e.fil.empty() ? "" : e.fil.back());
  jeu::AccesEssai(e.p).expedition() = true;
  g.nom = "Carrière";
  e.c->objectif_pris(g);
  EXPECT_TRUE(e.a_dit("Prime d'objectif (Carrière) : +40 kervo, 20 carburant, 20 munitions à la base arrière"))
      << (e.fil.empty() ? "" : e.fil.back());
  EXPECT_EQ(e.c->primes, 2);
  EXPECT_EQ(e.c->etat_boite().etat, "Primes d'objectif : 2\n+40 carburant, 80 kervo, 40 munitions");
  EXPECT_EQ(e.c->etat_boite().bouton, "");
  EXPECT_EQ(Capacites::detail_txt({{"kervo", 39.6}, {"munitions", 0.4}}), "40 kervo, 0 munitions");
}

// Brouillage total : 12 s autour des Sirènes, capteurs ennemis × 0,4, puis 60 s de recharge.
TEST(Capacites, DureesDuBrouillageTotal) {
  CapEssai e("shenlan");
  EXPECT_FALSE(e.c->activer_brouillage());
  EXPECT_TRUE(e.a_dit("Brouillage total : il faut une Sirène sur la carte"));
  EXPECT_TRUE(e.c->etat_boite().desactive);
  const auto q = e.chercher({-300.0f, 0.0f, 0.0f}, [&](const glm::vec3&) { return true; });
  ASSERT_TRUE(q);
  Unite* s = e.poser("sirene", JOUEUR, *q);
  Unite* pres = e.poser("furet", ENNEMI, *q + glm::vec3(470.0f, 0.0f, 0.0f));
  Unite* loin = e.poser("furet", ENNEMI, *q + glm::vec3(0.0f, 0.0f, 495.0f));
  pres->regler_position(*q + glm::vec3(470.0f, 0.0f, 0.0f));
  loin->regler_position(*q + glm::vec3(0.0f, 0.0f, 495.0f));
  const double r0 = e.p->vision()->portee_capteurs(*pres);
  EXPECT_FALSE(e.c->etat_boite().desactive);
  EXPECT_EQ(e.c->etat_boite().bouton, "Brouillage total");

  e.barre().presser_capacite();
  e.avancer(0.1);
  EXPECT_EQ(e.c->brouillages, 1);
  EXPECT_TRUE(e.a_dit("Brouillage total : capteurs ennemis réduits de 60 % autour des Sirènes pendant 12 s"));
  EXPECT_TRUE(e.c->sous_brouillage_total(*pres));
  EXPECT_FALSE(e.c->sous_brouillage_total(*loin));
  EXPECT_FALSE(e.c->sous_brouillage_total(*s));
  EXPECT_NEAR(e.p->vision()->portee_capteurs(*pres), r0 * 0.4, 0.5);
  EXPECT_FALSE(e.c->activer_brouillage());
  EXPECT_EQ(e.c->etat_boite().bouton, "Brouillage : 12 s");
  EXPECT_TRUE(e.c->etat_boite().desactive);
  e.avancer(11.7);
  EXPECT_GT(e.c->brouillage_t, 0.0);
  EXPECT_FALSE(e.a_dit("Brouillage total terminé"));
  e.avancer(0.4);
  EXPECT_EQ(e.c->brouillage_t, 0.0);
  EXPECT_TRUE(e.a_dit("Brouillage total terminé"));
  EXPECT_FALSE(e.c->sous_brouillage_total(*pres));
  EXPECT_EQ(e.c->etat_boite().bouton, "Recharge : 60 s");
  EXPECT_FALSE(e.c->activer_brouillage());
  e.avancer(59.5);
  EXPECT_EQ(e.c->etat_boite().bouton, "Recharge : 1 s");
  e.avancer(0.6);
  EXPECT_EQ(e.c->etat_boite().bouton, "Brouillage total");
  // La dernière Sirène tombée : le bouton reste désactivé.
  s->subir(1.0e6, s->position(), "canon", nullptr);
  EXPECT_TRUE(e.c->etat_boite().desactive);
}

// Les textes de la boîte au repos et en cours, pour chaque faction.
TEST(Capacites, TextesDeLaBoite) {
  struct Cas {
    const char* faction;
    std::function<void(Capacites&)> regler;
    const char* etat;
    const char* bouton;
    bool desactive;
  };
  const std::vector<Cas> cas = {
      {"zarakh", [](Capacites&) {}, "Caches : 0 unité cachée\nMines posées 0 · sautées 0", "Poser une mine", true},
      {"zarakh", [](Capacites& c) { c.mines_posees = 3; c.mines_sautees = 1; },
       "Caches : 0 unité cachée\nMines posées 3 · sautées 1", "Poser une mine", true},
      {"arvel", [](Capacites&) {}, "Capteurs +15 %\nAppui : prêt", "Appui de précision", false},
      {"arvel", [](Capacites& c) { c.appui_recharge = 41.2; }, "Capteurs +15 %\nAppui : recharge 42 s", "Appui : 42 s", true},
      {"arvel", [](Capacites& c) { c.appui_recharge = 41.2; c.jeu->attentes()->armer(jeu::Attente::appui); },
       "Capteurs +15 %\nAppui : recharge 42 s", "Touchez la cible…", false},
      {"shenlan", [](Capacites& c) { c.brouillage_t = 7.5; }, "Usines +30 % · XP −30 %\nBrouillage : actif 8 s",
       "Brouillage : 8 s", true},
      {"shenlan", [](Capacites& c) { c.brouillage_recharge = 60.0; }, "Usines +30 % · XP −30 %\nBrouillage : recharge 60 s",
       "Recharge : 60 s", true},
  };
  for (const Cas& k : cas) {
    CapEssai e(k.faction);
    k.regler(*e.c);
    const Capacites::EtatBoite b = e.c->etat_boite();
    EXPECT_EQ(b.etat, k.etat) << k.faction;
    EXPECT_EQ(b.bouton, k.bouton) << k.faction;
    EXPECT_EQ(b.desactive, k.desactive) << k.faction << " " << k.etat;
  }
  // Les unités cachées se comptent, au pluriel à partir de deux.
  CapEssai z("zarakh");
  for (int k = 0; k < 2; ++k) z.poser("combattants", JOUEUR, {-300.0f, 0.0f, 40.0f * k})->cachee = true;
  EXPECT_EQ(z.c->etat_boite().etat, "Caches : 2 unités cachées\nMines posées 0 · sautées 0");
}
