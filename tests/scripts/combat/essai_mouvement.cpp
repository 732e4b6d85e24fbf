// Conduite des unités au sol, vitesse permise, espacement, carburant, vol, pose et couvert, sur le
// vrai champ de bataille vidé de son déploiement.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/maths/maths.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/vision.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/modeles/modeles.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Principal;
using jeu::Terrain;
using jeu::Unite;

namespace {

// Un coin découvert et presque plat de la petite carte (70 m autour sans bois, route, talus ni gué).
const glm::vec3 OUVERT{-650.0f, 0.0f, 150.0f};

int compter(const moteur::CaptureJournal& j, const std::string& m) {
  int n = 0;
  for (auto p = j.texte().find(m); p != std::string::npos; p = j.texte().find(m, p + 1)) ++n;
  return n;
}

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// La vraie bataille, dont on retire toutes les unités du déploiement : le champ reste à l'essai.
struct ChampVide : essai::BatailleEssai {
  ChampVide() { rouvrir(); }
  // Une nouvelle bataille, vidée de même (elle prend les services tels qu'ils sont à son ouverture).
  void rouvrir() {
    ouvrir("arvel");
    for (Unite* u : p->liste_unites()) p->retirer_unite(u);
  }
  Terrain& t() { return *p->terrain(); }
  Unite* poser(const std::string& type, glm::vec3 pos = OUVERT, double cap = 0.0, int camp = Unite::ARVEL) {
    return p->_nouvelle(type, camp, pos, cap);
  }
  // Images fixes de 1/60 s de jeu.
  void images(int n, double dt = 1.0 / 60.0) { arbre.executer_images(n, dt / arbre.echelle_temps()); }
};

}  // namespace

// Chaque facteur de la vitesse permise, dans son ordre, sur le sol découvert.
TEST(Mouvement, FacteursDeVitesseDansLeurOrdre) {
  ChampVide c;
  struct Cas {
    const char* nom;
    const char* type;
    std::function<void(Unite&)> regler;
    std::function<double(const Unite&, double sol)> attendu;  // sol : facteur du terrain
  };
  const std::vector<Cas> cas = {
      {"type seul", "tarkan", [](Unite&) {}, [](const Unite& u, double s) { return 9.5 * s; }},
      {"plafond du groupe", "tarkan", [](Unite& u) { u.vitesse_groupe = 5.0; }, [](const Unite&, double s) { return 5.0 * s; }},
      {"plafond au-dessus du type", "furet", [](Unite& u) { u.vitesse_groupe = 40.0; }, [](const Unite&, double s) { return 15.0 * s; }},
      {"réservoir vide", "furet", [](Unite& u) { u.carburant = 0.0; }, [](const Unite&, double s) { return 15.0 * s * 0.2; }},
      {"immobilisé", "tarkan", [](Unite& u) { u.pv = 0.1 * u.pv_max; }, [](const Unite&, double) { return 0.0; }},
      {"en réparation", "furet", [](Unite& u) { u.reparation_t = 1.0; }, [](const Unite&, double) { return 0.0; }},
      {"déguisé au pas", "ombres", [](Unite& u) { jeu::AccesEssai::deguise(u) = true; }, [](const Unite&, double) { return 2.0; }},
      {"déguisé qui court", "ombres", [](Unite& u) { jeu::AccesEssai::deguise(u) = u.courir = true; }, [](const Unite&, double s) { return 6.5 * s; }},
      {"choc", "furet", [](Unite& u) { u.choc_jusqu = u.jeu->temps() + 5.0; },
       [](const Unite&, double s) { return 15.0 * s * jeu::Compagnie::CHOC_VITESSE; }},
      {"choc sur réservoir vide", "furet",
       [](Unite& u) {
         u.choc_jusqu = u.jeu->temps() + 5.0;
         u.carburant = 0.0;
       },
       [](const Unite&, double s) { return 15.0 * s * 0.2 * 1.25; }},
      {"robot brouillé", "fourmi", [](Unite& u) { u.brouille = true; }, [](const Unite&, double) { return 0.0; }},
      {"robot sans liaison", "semeur", [](Unite& u) { u.robot()->liaison_ok = false; }, [](const Unite&, double) { return 0.0; }},
      {"veilleur sans batterie", "veilleur", [](Unite& u) { u.robot()->batterie = 0.0; }, [](const Unite&, double) { return 0.0; }},
      {"veilleur chargé", "veilleur", [](Unite& u) { u.robot()->batterie = 100.0; }, [](const Unite&, double s) { return 6.8 * s; }},
      {"robot à fibre", "fourmi", [](Unite& u) { u.robot()->liaison = "fibre"; }, [](const Unite&, double s) { return 5.0 * s * 0.9; }},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    Unite* u = c.poser(k.type);
    ASSERT_NE(u, nullptr);
    k.regler(*u);
    const double sol = c.t().mult_vitesse(*u);
    EXPECT_GT(sol, 0.8);
    EXPECT_NEAR(u->vitesse_max(), k.attendu(*u, sol), 1e-9);
    c.p->retirer_unite(u);
  }
}

TEST(Mouvement, LogistiqueRalentieSeulementDansLesBoisEtBlindesDeLaProgression) {
  ChampVide c;
  // Un camion de convoi au milieu d'un bois : 0,6, sans le facteur du terrain.
  const glm::vec3 bois(-618.0f, 0.0f, 466.0f);
  ASSERT_TRUE(c.t().dans_bois(bois.x, bois.z));
  Unite* mulet = c.poser("mulet", bois);
  mulet->regler_position(bois);
  EXPECT_NEAR(mulet->vitesse_max(), 10.0 * 0.6, 1e-9);
  // Les blindés du joueur suivent l'effet « vitesse_blindes » en ligne, pas l'ennemi ; la bataille
  // prend les effets à son ouverture.
  c.arbre.racine().trouver_type<jeu::Reseau>("Reseau")->mode = "en_ligne";
  c.arbre.racine().trouver_type<jeu::Commandement>("Commandement")->effets = {{"vitesse_blindes", 1.2}};
  c.rouvrir();
  Unite* ami = c.poser("tarkan");
  Unite* ennemi = c.poser("tarkan", OUVERT + glm::vec3(40, 0, 0), 0.0, Unite::KOSTRAVA);
  EXPECT_NEAR(ami->vitesse_max(), 9.5 * c.t().mult_vitesse(*ami) * 1.2, 1e-9);
  EXPECT_NEAR(ennemi->vitesse_max(), 9.5 * c.t().mult_vitesse(*ennemi), 1e-9);
  c.arbre.racine().trouver_type<jeu::Reseau>("Reseau")->mode = "hors_ligne";
}

TEST(Mouvement, ArriveeFreinageEtFinDeLOrdre) {
  struct Cas {
    const char* ordre;
    const char* apres;
  };
  for (const Cas& k : {Cas{"trajet", "aucun"}, Cas{"tenir", "tenir"}, Cas{"patrouille", "patrouille"}}) {
    SCOPED_TRACE(k.ordre);
    ChampVide c;
    // Cap 0 : regarde vers -z ; le point est 100 m devant.
    Unite* u = c.poser("furet", OUVERT + glm::vec3(0, 0, 50), 0.0);
    const glm::vec3 but = u->position() + glm::vec3(0, 0, -100);
    jeu::AccesEssai::ordre(*u) = k.ordre;
    u->poste = but;
    u->donner_route({but});
    double pire = -1.0;
    for (int i = 0; i < 60 * 30 && !u->route.empty(); ++i) {
      c.images(1);
      if (u->route.empty()) break;
      const double reste = au_sol(u->position(), but);
      pire = std::max(pire, u->vitesse - (0.6 * reste + 1.5));
    }
    EXPECT_TRUE(u->route.empty());
    EXPECT_LT(au_sol(u->position(), but), 3.5);
    // Freinage : jamais plus vite que 0,6 × la distance restante + 1,5 m/s, à un pas près : pendant un
    // pas de 1/30 s à 15 m/s, la distance fond de 0,5 m, la vitesse permise de 0,3 m/s.
    EXPECT_LT(pire, 0.6 * 15.0 * moteur::Arbre::PAS_TIC + 0.02);
    EXPECT_EQ(u->ordre(), k.apres);
    c.images(120);
    EXPECT_LT(std::abs(u->vitesse), 1e-6);
    EXPECT_GT(u->immobile_t, 1.5);
  }
}

TEST(Mouvement, AccelerationFreinageEtVirageSurPlace) {
  ChampVide c;
  // Lourd : 3 m/s² ; léger : 6 m/s² ; freinage deux fois plus vif.
  Unite* lourd = c.poser("tarkan", OUVERT + glm::vec3(-30, 0, 60), 0.0);
  Unite* leger = c.poser("chacal", OUVERT + glm::vec3(30, 0, 60), 0.0);
  lourd->donner_route({lourd->position() + glm::vec3(0, 0, -400)});
  leger->donner_route({leger->position() + glm::vec3(0, 0, -400)});
  c.images(30);
  EXPECT_NEAR(lourd->vitesse, 1.5, 0.06);
  EXPECT_NEAR(leger->vitesse, 3.0, 0.06);
  const double v = lourd->vitesse;
  lourd->arreter();
  c.images(6);
  EXPECT_NEAR(lourd->vitesse, v - 6.0 * 0.1, 0.02);
  // Erreur de cap de 90° : vitesse voulue nulle, virage au taux du type.
  Unite* u = c.poser("furet", OUVERT + glm::vec3(0, 0, -40), 0.0);
  u->donner_route({u->position() + glm::vec3(60, 0, 0)});  // à droite : cap -π/2
  c.images(2);  // un pas de 1/30 s
  EXPECT_NEAR(u->lacet, -glm::radians(110.0) * moteur::Arbre::PAS_TIC, 1e-6);
  EXPECT_DOUBLE_EQ(u->vitesse, 0.0);
}

TEST(Mouvement, EspacementDesUnitesAuSol) {
  ChampVide c;
  // Deux chars à l'arrêt à 2 m : ils s'écartent jusqu'à la demi-somme de leurs rayons.
  Unite* a = c.poser("tarkan", OUVERT);
  Unite* b = c.poser("tarkan", OUVERT);
  a->regler_position(OUVERT + glm::vec3(-1, 0, 0));
  b->regler_position(OUVERT + glm::vec3(1, 0, 0));
  c.images(60 * 10);
  const double requis = 6.5 * 1.5 * 1.3;
  EXPECT_NEAR(au_sol(a->position(), b->position()), requis, 0.1);
  EXPECT_LE(au_sol(a->position(), b->position()), requis + 1e-3);
  // Qui pousse : une épave de char non ; la base déployable détruite oui ; un rempart jamais ; un drone non.
  struct Cas {
    const char* type;
    bool vivant;
    bool pousse;
  };
  for (const Cas& k : {Cas{"tarkan", false, false}, Cas{"tarkan", true, true}, Cas{"relais", false, true},
                       Cas{"gabions", true, false}, Cas{"grive", true, false}}) {
    SCOPED_TRACE(std::string(k.type) + (k.vivant ? " vivant" : " détruit"));
    Unite* x = c.poser(k.type, OUVERT + glm::vec3(0, 0, 60));
    Unite* y = c.poser("furet", OUVERT + glm::vec3(0, 0, 60));
    x->vivant = k.vivant;
    x->regler_position(OUVERT + glm::vec3(0, 0, 60));
    y->regler_position(OUVERT + glm::vec3(3, 0, 60));
    const glm::vec3 pousse = y->_separation();
    if (k.pousse) {
      EXPECT_GT(pousse.x, 0.5f);
    } else {
      EXPECT_FLOAT_EQ(pousse.x, 0.0f);
    }
    c.p->retirer_unite(x);
    c.p->retirer_unite(y);
  }
}

TEST(Mouvement, EnlisementReplanifieVersLeDernierPoint) {
  ChampVide c;
  // Immobile pendant plus de 3 s de conduite : nouvelle route vers le dernier point.
  Unite* u = c.poser("furet", OUVERT, 0.0);
  u->reparation_t = 1.0;  // vitesse permise nulle
  const glm::vec3 fin = OUVERT + glm::vec3(0, 0, -60);
  const std::vector<glm::vec3> route = {OUVERT + glm::vec3(40, 0, -20), OUVERT + glm::vec3(-40, 0, -40), fin};
  u->donner_route(route);
  c.images(170);
  EXPECT_EQ(u->route, route);
  c.images(20);
  EXPECT_EQ(u->route, c.t().chemin(u->position(), fin, u->genre_nav));
  EXPECT_EQ(u->etape, 0);
  // Une unité qui avance lentement (plus de 4 m en 3 s) garde sa route.
  Unite* v = c.poser("tarkan", OUVERT + glm::vec3(0, 0, 40), 0.0);
  v->donner_route({v->position() + glm::vec3(0, 0, -30), v->position() + glm::vec3(0, 0, -60)});
  v->vitesse_groupe = 2.0;
  const auto avant = v->route;
  c.images(60 * 7);
  EXPECT_EQ(v->route, avant);
}

TEST(Mouvement, ButInatteignableArreteEtDitUneFois) {
  ChampVide c;
  // Un enclos fermé autour du but : la route donnée droit dessus (un tracé, un couvert choisi) bute
  // contre le mur, et aucun chemin refait n'y entre.
  const glm::vec2 m{OUVERT.x, OUVERT.z - 70.0f};
  const std::vector<int> genres = {Terrain::PIED, Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN};
  const float r = 16.0f;
  for (const auto& [a, b] : std::vector<std::pair<glm::vec2, glm::vec2>>{
           {{-r, -r}, {r, -r}}, {{r, -r}, {r, r}}, {{r, r}, {-r, r}}, {{-r, r}, {-r, -r}}})
    c.t().bloquer_segment(m + a, m + b, 2.0, genres);
  const glm::vec3 but{m.x, 0.0f, m.y};
  Unite* u = c.poser("furet", OUVERT, 0.0);
  jeu::AccesEssai::ordre(*u) = "trajet";
  u->donner_route({but});
  moteur::CaptureJournal j;
  c.images(60 * 12);
  EXPECT_TRUE(u->route.empty());
  EXPECT_EQ(u->ordre(), "aucun");
  EXPECT_GT(au_sol(u->position(), but), r - 1.0);
  EXPECT_EQ(compter(j, "Furet : point inatteignable, l'unité s'arrête"), 1) << j.texte();
  // Le même but redonné : arrêt encore, sans le redire ; l'ennemi ne le dit jamais au joueur, et
  // aucun des deux ne pousse contre le mur jusqu'à la fin.
  u->donner_route({but});
  Unite* e = c.poser("furet", OUVERT + glm::vec3(30, 0, 0), 0.0, Unite::KOSTRAVA);
  e->donner_route({but + glm::vec3(4, 0, 0)});
  c.images(60 * 25);
  EXPECT_TRUE(u->route.empty());
  EXPECT_TRUE(e->route.empty());
  EXPECT_EQ(compter(j, "point inatteignable"), 1) << j.texte();
}

TEST(Mouvement, CarburantEpuiseSignaleUneFois) {
  ChampVide c;
  Unite* u = c.poser("furet", OUVERT + glm::vec3(0, 0, 60), 0.0);
  u->donner_route({u->position() + glm::vec3(0, 0, -600)});
  c.images(60 * 4);
  u->carburant = 1.0;
  moteur::CaptureJournal j;
  c.images(60);
  EXPECT_DOUBLE_EQ(u->carburant, 0.0);
  EXPECT_TRUE(u->_alerte_carburant);
  c.images(60);
  EXPECT_EQ(compter(j, "[kervo] message : Furet : réservoir vide, avance au pas"), 1) << j.texte();
  EXPECT_NEAR(u->vitesse, 15.0 * 0.2 * c.t().mult_vitesse(*u), 0.2);
  // Refait le plein puis vidé encore : signalé de nouveau.
  u->carburant = 0.5;
  u->_alerte_carburant = false;
  c.images(60);
  EXPECT_EQ(compter(j, "[kervo] message : Furet : réservoir vide, avance au pas"), 2);
  // L'ennemi ne le dit pas au joueur ; un type sans réservoir ne manque jamais.
  Unite* e = c.poser("furet", OUVERT + glm::vec3(40, 0, 60), 0.0, Unite::KOSTRAVA);
  e->carburant = 0.1;
  e->donner_route({e->position() + glm::vec3(0, 0, -300)});
  Unite* r = c.poser("veilleur", OUVERT + glm::vec3(-40, 0, 60), 0.0);
  r->robot()->batterie = 50.0;
  r->donner_route({r->position() + glm::vec3(0, 0, -300)});
  c.images(120);
  EXPECT_TRUE(e->_alerte_carburant);
  EXPECT_EQ(compter(j, "réservoir vide"), 2);
  EXPECT_FALSE(r->sans_carburant());
}

TEST(Mouvement, RestentDansLaCarte) {
  ChampVide c;
  struct Cas {
    const char* type;
    double marge;
  };
  for (const Cas& k : {Cas{"chacal", 15.0}, Cas{"mulet", 2.0}}) {
    SCOPED_TRACE(k.type);
    // Parti de l'anneau du bord (bloqué, qu'on peut toujours quitter) vers l'extérieur : le camion de
    // convoi reste à 2 m du bord, les autres à 15 m.
    Unite* u = c.poser(k.type, {-650.0f, 0.0f, -600.0f}, 0.0);
    u->regler_position({-650.0f, 0.0f, -747.0f});
    u->donner_route({glm::vec3(-650.0f, 0.0f, -900.0f)});
    c.images(60 * 2);  // avant le contrôle d'enlisement, qui la ramènerait vers un point atteignable
    EXPECT_NEAR(u->position().z, -(c.t().DEMI - k.marge), 1e-3);
    EXPECT_FLOAT_EQ(u->position().y, c.t().hauteur(u->position().x, u->position().z));
    c.p->retirer_unite(u);
  }
}

TEST(Mouvement, UniteFixeNeBougePas) {
  ChampVide c;
  Unite* r = c.poser("relais", OUVERT);
  const glm::vec3 p = r->position();
  r->donner_route({p + glm::vec3(0, 0, -100)});
  c.images(120);
  EXPECT_EQ(r->position(), p);
  ASSERT_TRUE(r->presentation()->modele && r->presentation()->modele->tourelle.valide());
  EXPECT_NEAR(r->presentation()->modele->tourelle->rotation_y(), 0.5 * 2.0, 1e-3);
}

TEST(Mouvement, RetraitSansDestruction) {
  ChampVide c;
  Unite* u = c.poser("furet");
  int detruites = 0;
  u->detruite.connecter([&detruites](Unite*) { ++detruites; });
  u->donner_route({OUVERT + glm::vec3(0, 0, -100)});
  const glm::vec3 p = u->position();
  c.p->retirer_unite(u);
  c.images(30);
  EXPECT_FALSE(u->vivant);
  EXPECT_TRUE(u->retiree);
  EXPECT_TRUE(u->route.empty());
  EXPECT_FALSE(u->visible());
  EXPECT_EQ(u->position(), p);
  EXPECT_EQ(detruites, 0);
  EXPECT_TRUE(c.p->unites().empty());
}

// --- Vol ---

TEST(Vol, DroitSurLeCentrePuisEnCercleDAngleCroissant) {
  ChampVide c;
  Unite* g = c.poser("grive", OUVERT, 0.0);
  const glm::vec3 loin(600.0f, 0.0f, 150.0f);
  g->donner_route({loin});
  EXPECT_EQ(g->drone()->orbite_centre, loin);
  EXPECT_DOUBLE_EQ(g->drone()->orbite_rayon, 110.0);
  // En chemin, il se rapproche sans cesse du centre.
  double d = au_sol(g->position(), loin);
  for (int i = 0; i < 20; ++i) {
    c.images(60);
    const double n = au_sol(g->position(), loin);
    if (n < 150.0 + 20.0) break;
    EXPECT_LT(n, d + 1.0);
    d = n;
  }
  // Puis il tourne autour, à peu près au rayon, l'angle croissant.
  c.images(60 * 40);
  double angle = g->drone()->orbite_angle;
  int croissant = 0;
  for (int i = 0; i < 30; ++i) {
    c.images(15);
    EXPECT_NEAR(au_sol(g->position(), loin), 110.0, 25.0);
    croissant += moteur::envelopper_angle(g->drone()->orbite_angle - angle) > 0.0;
    angle = g->drone()->orbite_angle;
  }
  EXPECT_EQ(croissant, 30);
  EXPECT_NEAR(g->position().y - c.t().hauteur_sol(g->position().x, g->position().z), g->drone()->altitude, 3.0);
  EXPECT_GE(g->drone()->altitude, 115.0);
  EXPECT_LE(g->drone()->altitude, 130.0);
}

TEST(Vol, AttenteQuandChoisiPuisRetourAuCentre) {
  ChampVide c;
  Unite* g = c.poser("grive", OUVERT, 0.0);
  c.images(60);
  const glm::vec3 centre = g->drone()->orbite_centre;
  c.p->selectionner({g});
  EXPECT_TRUE(g->drone()->drone_attente);
  EXPECT_NEAR(au_sol(g->drone()->orbite_centre, g->position() + g->avant() * 20.0f), 0.0, 1.0);
  EXPECT_DOUBLE_EQ(g->vitesse_vol(), 0.3 * 32.0);
  g->drone()->drone_survole = true;
  EXPECT_DOUBLE_EQ(g->vitesse_vol(), 0.3 * 32.0);  // l'attente passe avant le survol
  c.images(60 * 20);
  EXPECT_NEAR(au_sol(g->position(), g->drone()->orbite_centre), 28.0, 10.0);
  c.p->selectionner({});
  EXPECT_FALSE(g->drone()->drone_attente);
  EXPECT_EQ(g->drone()->orbite_centre, centre);
  EXPECT_DOUBLE_EQ(g->vitesse_vol(), 0.45 * 32.0);
  g->drone()->drone_survole = false;
  EXPECT_DOUBLE_EQ(g->vitesse_vol(), 32.0);
  // Une nouvelle route annule l'attente : le centre ancien n'est pas rendu plus tard.
  c.p->selectionner({g});
  const glm::vec3 but = OUVERT + glm::vec3(300, 0, 0);
  g->donner_route({but});
  EXPECT_FALSE(g->drone()->drone_attente);
  c.p->selectionner({});
  EXPECT_EQ(g->drone()->orbite_centre, but);
  EXPECT_DOUBLE_EQ(g->drone()->orbite_rayon, 110.0);
  // « Orbiter ici » : rayon 60 m, route vidée ; sans effet sur une unité au sol.
  g->orbiter(OUVERT);
  EXPECT_DOUBLE_EQ(g->drone()->orbite_rayon, 60.0);
  EXPECT_TRUE(g->route.empty());
  // Au sol, pas de cercle de vol (le type n'a pas le rôle du drone) ni de route vidée.
  Unite* f = c.poser("furet");
  f->donner_route({but});
  f->orbiter(but);
  EXPECT_EQ(f->drone(), nullptr);
  EXPECT_FALSE(f->route.empty());
}

TEST(Vol, BrouilleIlDeriveDansLaCarte) {
  ChampVide c;
  // Dans un coin, pour que la dérive bute sur la marge de 60 m.
  const glm::vec3 coin(-640.0f, 0.0f, -640.0f);
  Unite* g = c.poser("grive", coin, 0.0);
  g->drone()->orbite_centre = coin;
  // Un Écho ennemi au coin : la détection brouille le drone tant qu'il reste dans son rayon.
  c.poser("echo", coin, 0.0, Unite::KOSTRAVA);
  double dmin = 1e9, dmax = 0.0;
  int brouillees = 0;
  for (int i = 0; i < 60 * 90; ++i) {
    c.images(1);
    brouillees += g->brouille;
    EXPECT_LE(std::abs(g->drone()->orbite_centre.x), c.t().DEMI - 60.0 + 1e-3);
    EXPECT_LE(std::abs(g->drone()->orbite_centre.z), c.t().DEMI - 60.0 + 1e-3);
    EXPECT_LE(glm::length(g->drone()->derive), 14.0f + 1e-4f);
    if (i > 60 * 30) {
      const double d = au_sol(g->position(), g->drone()->orbite_centre);
      dmin = std::min(dmin, d);
      dmax = std::max(dmax, d);
    }
  }
  // Le centre a dérivé ; le drone tourne autour, sur un cercle qui respire entre 70 et 150 m.
  EXPECT_GT(brouillees, 60 * 30);
  EXPECT_GT(au_sol(g->drone()->orbite_centre, coin), 20.0);
  EXPECT_GE(dmin, 29.0);  // au plus près quand le bord de la carte (30 m) coupe le cercle
  EXPECT_LT(dmax, 200.0);
}

// --- Pose et couvert ---

TEST(Pose, LaCaisseSuitLaPenteEnDouceur) {
  ChampVide c;
  // Un point pentu près du joueur.
  glm::vec3 pente(0.0f);
  for (float x = -700; x < 0 && pente.x == 0.0f; x += 10)
    for (float z = -700; z < 700; z += 10)
      if (c.t().pente(x, z) > 0.12 && c.t().roulable({x, 0, z}, Terrain::CHENILLES) && !c.t().dans_bois(x, z)) {
        pente = {x, 0, z};
        break;
      }
  ASSERT_NE(pente.x, 0.0f);
  Unite* u = c.poser("tarkan", pente, 0.0);
  const glm::vec3 n = c.t().normale(u->position().x, u->position().z);
  // Immédiate au démarrage.
  EXPECT_NEAR(glm::dot(u->presentation()->normale_lisse, n), 1.0, 1e-5);
  EXPECT_NEAR(glm::dot(u->presentation()->pivot->base()[1], n), 1.0, 1e-4);
  // Lissée ensuite : 1 − e^(−6/60) ≈ 9,5 % de l'écart par image.
  u->presentation()->normale_lisse = {0, 1, 0};
  const float avant = glm::length(n - glm::vec3(0, 1, 0));
  c.images(1);
  const float apres = glm::length(c.t().normale(u->position().x, u->position().z) - u->presentation()->normale_lisse);
  EXPECT_NEAR(apres / avant, std::exp(-0.1), 0.02);
  // Le cap ne change pas : l'avant du porteur reste dans le plan vertical du cap.
  const glm::vec3 av = -u->presentation()->pivot->base()[2];
  EXPECT_NEAR(moteur::cap_de(moteur::xz(av)), u->lacet, 1e-4);
}

TEST(CouvertVu, AfficheApresSixReleves) {
  ChampVide c;
  const glm::vec3 bois(-618.0f, 0.0f, 466.0f);
  Unite* u = c.poser("fusiliers", bois);
  u->regler_position({bois.x, c.t().hauteur(bois.x, bois.z), bois.z});
  c.images(60 * 2);
  EXPECT_EQ(u->couvert_vu, "bois");
  // Sorti du bois : « bois » reste affiché 1,25 à 1,5 s.
  u->regler_position({OUVERT.x, c.t().hauteur(OUVERT.x, OUVERT.z), OUVERT.z});
  int images = 0;
  while (u->couvert_vu == "bois" && images < 200) {
    c.images(1);
    ++images;
  }
  EXPECT_EQ(u->couvert_vu, "");
  EXPECT_GE(images, 75);
  EXPECT_LE(images, 91);
  // Traversée d'un bois en moins de 1,25 s : jamais affichée.
  u->regler_position({bois.x, c.t().hauteur(bois.x, bois.z), bois.z});
  c.images(60);
  u->regler_position({OUVERT.x, c.t().hauteur(OUVERT.x, OUVERT.z), OUVERT.z});
  c.images(120);
  EXPECT_EQ(u->couvert_vu, "");
}

// La grille des voisines donne exactement la poussée calculée sur toute la liste, foule comprise.
TEST(Mouvement, EspacementParLaGrilleIdentiqueAToutesLesUnites) {
  ChampVide c;
  const char* types[] = {"tarkan", "furet", "fusiliers", "relais", "gabions", "grive"};
  for (int k = 0; k < 120; ++k)
    c.poser(types[k % 6], OUVERT + glm::vec3(float(k % 10) * 7.0f - 30.0f, 0.0f, float(k / 10) * 7.0f - 40.0f), 0.0,
            k % 2);
  std::vector<Unite*>(c.p->liste_unites())[7]->vivant = false;  // une épave mobile, qui ne pousse pas
  std::vector<const Unite*> toutes;
  std::vector<Unite*> tenues;  // les mêmes, à changer : la poussée prépare la grille de la bataille
  for (Unite* u : c.p->liste_unites()) {
    toutes.push_back(u);
    tenues.push_back(u);
  }
  std::vector<Unite*> mobiles;
  for (Unite* u : c.p->liste_unites())
    if (!u->est_fixe()) mobiles.push_back(u);
  jeu::Ordres::trajet(*c.p, mobiles, {OUVERT, OUVERT + glm::vec3(200, 0, 0)});
  int comparees = 0, poussees = 0;
  for (int i = 0; i < 40; ++i) {
    c.images(3);
    for (Unite* u : tenues) {
      if (u->aerien) continue;
      const glm::vec3 a = u->_separation(), b = u->_separation_parmi(toutes);
      EXPECT_EQ(a, b);
      ++comparees;
      poussees += glm::length(b) > 0.0f;
    }
  }
  EXPECT_GT(comparees, 1000);
  EXPECT_GT(poussees, 100);
}

// Ordre « attaquer » suivi par l'unité : approche replanifiée au plus toutes les 2 s vers la dernière
// position connue tant que la cible est cachée, arrêt dès qu'elle est vue à portée avec une ligne de tir.
TEST(Mouvement, PoursuiteDUneCible) {
  ChampVide c;
  Unite* u = c.poser("furet", OUVERT, -moteur::PI / 2.0);
  Unite* e = c.poser("tarkan", OUVERT + glm::vec3(1000, 0, 0), 0.0, Unite::KOSTRAVA);
  const glm::vec3 connue = OUVERT + glm::vec3(300, 0, 0);
  essai::marquer_vue(*c.p->vision(), *e, connue);
  jeu::AccesEssai::ordre(*u) = "attaquer";
  u->cible_ordre = e;
  u->_repath = 0.0;
  c.images(2);  // un pas
  ASSERT_FALSE(u->route.empty());
  EXPECT_LT(au_sol(u->destination(), connue), 8.0);
  // Entre deux replanifications, la route ne change pas même si la marque bouge.
  essai::marquer_vue(*c.p->vision(), *e, OUVERT + glm::vec3(320, 0, 40));
  c.images(60);
  EXPECT_LT(au_sol(u->destination(), connue), 8.0);
  c.images(62);
  EXPECT_LT(au_sol(u->destination(), OUVERT + glm::vec3(320, 0, 40)), 8.0);
  // Vue, à portée et en ligne de tir : l'unité s'arrête (le joueur ne cherche pas de couvert).
  e->regler_position(u->position() + glm::vec3(150, 0, 0));
  e->visible_pour[0] = true;
  ASSERT_TRUE(u->ligne_de_tir(*e));
  c.images(2);  // un pas
  EXPECT_TRUE(u->route.empty());
  EXPECT_EQ(u->ordre(), "attaquer");
  EXPECT_FALSE(u->_couvert_cherche.valide());
  // La cible détruite : l'ordre s'achève.
  e->vivant = false;
  c.images(2);  // un pas
  EXPECT_EQ(u->ordre(), "aucun");
  EXPECT_FALSE(u->cible_ordre.valide());
}

// L'ennemi arrêté à portée de sa cible cherche une fois un couvert d'où tirer.
TEST(Mouvement, LEnnemiChercheUnCouvertDOuTirer) {
  ChampVide c;
  // Un talus fixe : la cellule au pied du talus est un couvert.
  const jeu::Talus& ta = c.t().talus.front();
  const glm::vec2 m = (ta.a + ta.b) * 0.5f;
  const glm::vec3 pied = c.t().couvert_proche({m.x, 0, m.y}, 20.0, Terrain::CHENILLES);
  ASSERT_FALSE(Terrain::est_aucun_point(pied));
  struct Cas {
    const char* nom;
    glm::vec3 depart;
    bool bouge;
  };
  // À découvert, le meilleur couvert à une vingtaine de mètres, en s'éloignant du talus par le travers.
  const glm::vec2 d = glm::normalize(ta.b - ta.a);
  glm::vec3 loin_du_talus = Terrain::AUCUN_POINT;
  for (float k = 10.0f; k <= 34.0f && Terrain::est_aucun_point(loin_du_talus); k += 2.0f)
    for (float sens : {-1.0f, 1.0f}) {
      const glm::vec3 q = pied + glm::vec3(-d.y, 0, d.x) * (sens * k);
      const glm::vec3 cv = c.t().couvert_proche(q, 36.0, Terrain::CHENILLES);
      if (c.t().couvert_en(q, false).empty() && !Terrain::est_aucun_point(cv) && au_sol(cv, q) >= 12.0 &&
          c.t().roulable(q, Terrain::CHENILLES)) {
        loin_du_talus = q;
        break;
      }
    }
  ASSERT_FALSE(Terrain::est_aucun_point(loin_du_talus));
  for (const Cas& k : {Cas{"à 20 m d'un talus", loin_du_talus, true}, Cas{"au pied du talus", pied, false}}) {
    SCOPED_TRACE(k.nom);
    Unite* e = c.poser("tarkan", k.depart, 0.0, Unite::KOSTRAVA);
    e->regler_position({k.depart.x, c.t().hauteur(k.depart.x, k.depart.z), k.depart.z});
    // Une cible du joueur à 200 m, vue par l'ennemi, et qui reste en vue depuis le couvert.
    glm::vec3 cp(0.0f);
    bool trouve = false;
    for (int a = 0; a < 16 && !trouve; ++a) {
      const double ang = a * moteur::PI / 8.0;
      cp = e->position() + glm::vec3(float(std::cos(ang) * 200.0), 0, float(std::sin(ang) * 200.0));
      cp.y = c.t().hauteur(cp.x, cp.z);
      trouve = c.t().roulable(cp, Terrain::CHENILLES) &&
               c.t().ligne_de_vue(Terrain::oeil(*e), cp + glm::vec3(0, 2.2f, 0)) &&
               c.t().ligne_de_vue(c.t().couvert_proche(e->position(), 36.0, e->genre_nav) + e->oeil_relatif(),
                                  cp + glm::vec3(0, 2.2f, 0));
    }
    ASSERT_TRUE(trouve);
    Unite* cible = c.poser("furet", cp);
    cible->regler_position(cp);
    cible->visible_pour[1] = true;
    jeu::AccesEssai::ordre(*e) = "attaquer";
    e->cible_ordre = cible;
    c.images(2);  // un pas
    EXPECT_EQ(e->_couvert_cherche.get(), cible);
    EXPECT_EQ(e->_vers_couvert, k.bouge);
    EXPECT_EQ(!e->route.empty(), k.bouge);
    c.p->retirer_unite(e);
    c.p->retirer_unite(cible);
  }
}

// « tenir » : loin de son poste et sans route, l'unité y retourne, au plus tard 3 s après.
TEST(Mouvement, RetourAuPosteTenu) {
  ChampVide c;
  Unite* u = c.poser("furet", OUVERT, 0.0);
  jeu::AccesEssai::ordre(*u) = "tenir";
  u->poste = OUVERT + glm::vec3(0, 0, -100);
  u->_repath = 3.0;
  c.images(170);
  EXPECT_TRUE(u->route.empty());
  c.images(20);
  ASSERT_FALSE(u->route.empty());
  EXPECT_LT(au_sol(u->destination(), u->poste), 6.0);
  c.images(60 * 20);
  EXPECT_LT(au_sol(u->position(), u->poste), 15.0);
  // À moins de 15 m du poste, elle reste où elle est.
  u->poste = u->position() + glm::vec3(10, 0, 0);
  c.images(60 * 5);
  EXPECT_TRUE(u->route.empty());
  EXPECT_EQ(u->ordre(), "tenir");
}
