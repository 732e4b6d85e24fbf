// Forces spéciales : déguisement, causes de démasquage dans leur ordre, tirage de 8 %/s sur le hasard
// de la bataille, marquage, renseignement sur la logistique ennemie ; munitions rôdeuses : coût en
// expédition, priorités, choix de la cible, vol jusqu'à l'impact et pertes.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "scripts/appui/speciales.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"
#include "tests/scripts/combat/champ_bataille_essai.h"

using jeu::Speciales;
using jeu::Unite;

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Une bataille vide sur le vrai terrain, son hasard semé, ses messages relevés.
struct Champ : essai::BatailleVision {
  std::vector<std::string> messages;
  Champ() {
    // Règles de fin coupées avant de vider le champ : sinon la bataille finit et plus rien n'avance.
    p->activer_regles(false);
    vider();
    p->semer(42);
    p->autoriser_tir({false, false});
    p->evenements.message.connecter(p, [this](const std::string& t, const moteur::Couleur&) { messages.push_back(t); });
  }
  Speciales& s() { return *p->speciales(); }
  void avancer(double s, double image = 1.0 / 30.0) {
    arbre.executer_images(static_cast<int>(std::lround(s / image)), image / arbre.echelle_temps());
  }
  // Un point découvert et plat d'où une ligne de `longueur` m vers +x reste découverte.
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
  int compte(const std::string& m) const {
    int n = 0;
    for (const auto& x : messages) n += x == m ? 1 : 0;
    return n;
  }
};

// Un vrai civil de la bataille posé et figé à ce point.
jeu::Civil* civil_a(jeu::Principal* p, glm::vec3 q) {
  jeu::Civil* c = p->civils()->liste().front();
  c->fige = true;
  c->etat = "marche";
  c->pv = c->pv_max = 1.0e9;
  c->regler_position(q);
  return c;
}

}  // namespace

// Se déguiser : seulement les forces spéciales, pas sous les yeux de l'ennemi ; une seconde fois ne
// change rien.
TEST(Speciales, DeguisementRefuseSousLesYeuxDeLEnnemi) {
  Champ b;
  const glm::vec2 o = b.decouvert(200);
  Unite* fs = b.poser("ombres", 0, o);
  Unite* char_j = b.poser("tarkan", 0, o + glm::vec2(0, 30));
  Unite* mort = b.poser("ombres", 0, o + glm::vec2(0, -30));
  mort->vivant = false;
  Unite* guetteur = b.poser("tarkan", 1, o + glm::vec2(100, 0));
  b.avancer(0.5);
  ASSERT_TRUE(fs->visible_pour[1]);
  const std::string seules = "seules les forces spéciales se déguisent";
  EXPECT_EQ(b.s().deguiser(nullptr), seules);
  EXPECT_EQ(b.s().deguiser(char_j), seules);
  EXPECT_EQ(b.s().deguiser(mort), seules);
  EXPECT_FALSE(char_j->deguise());
  EXPECT_EQ(b.s().deguiser(fs), "Ombres : l'ennemi les voit, impossible de se déguiser maintenant");
  EXPECT_FALSE(fs->deguise());
  // L'ennemi parti, le déguisement prend : silhouettes de civils, pas de course.
  b.p->retirer_unite(guetteur);
  b.avancer(0.5);
  ASSERT_FALSE(fs->visible_pour[1]);
  fs->courir = true;
  EXPECT_EQ(b.s().deguiser(fs), "");
  EXPECT_TRUE(fs->deguise());
  EXPECT_FALSE(fs->courir);
  const jeu::RolePresentation* pr = fs->presentation();
  ASSERT_TRUE(pr && pr->modele && pr->modele->civils && pr->modele->soldats);
  EXPECT_TRUE(pr->modele->civils->visible());
  EXPECT_FALSE(pr->modele->soldats->visible());
  // Déjà déguisées, même sous les yeux de l'ennemi : rien ne change.
  fs->courir = true;
  fs->visible_pour[1] = true;
  EXPECT_EQ(b.s().deguiser(fs), "");
  EXPECT_TRUE(fs->deguise());
  EXPECT_TRUE(fs->courir);
  EXPECT_TRUE(b.s().demasquages.empty());
}

// Les causes de démasquage dans leur ordre : le tir avant la course, la course avant la base ennemie ;
// au pas, rien ; une base perdue ne démasque plus.
TEST(Speciales, CausesDeDemasquageDansLOrdre) {
  Champ b;
  const glm::vec2 o = b.decouvert(100);
  Unite* fs = b.poser("ombres", 0, o);
  jeu::CampLogistique& base = b.p->logistique()->camp(1);
  ASSERT_GT(au_sol(fs->position(), base.base_pos), 300.0);
  const glm::vec3 loin = fs->position();
  const glm::vec3 chiens = b.terrain().libre_proche(base.base_pos + glm::vec3(-70.0f, 0.0f, 20.0f), jeu::Terrain::COMMUN);
  ASSERT_LE(au_sol(chiens, base.base_pos), 90.0);
  struct Cas {
    const char* nom;
    double tire_depuis, vitesse;
    bool pres_base;
    std::string etat_base;
    std::string cause;  // "" : reste déguisée
  };
  const Cas cas[] = {
      {"tir récent et course", 0.3, 4.0, true, "active", "elles ont tiré"},
      {"tir à 0,5 s : plus compté", 0.5, 0.0, false, "active", ""},
      {"course près de la base", 99.0, 3.2, true, "active", "elles ont couru"},
      {"au pas", 99.0, 2.0, false, "active", ""},
      {"à 3,0 m/s tout juste", 99.0, 3.0, false, "active", ""},
      {"à moins de 90 m de la base active", 99.0, 0.0, true, "active", "chiens de garde et capteurs de la base ennemie"},
      {"base ennemie détruite", 99.0, 0.0, true, "detruite", ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    base.etat = c.etat_base;
    fs->regler_position(c.pres_base ? chiens : loin);
    jeu::AccesEssai::deguise(*fs) = true;
    fs->a_tire_depuis = c.tire_depuis;
    fs->vitesse = c.vitesse;
    const std::size_t avant = b.s().demasquages.size();
    b.s()._test_demasquage(*fs, 1.0 / 30.0);
    if (c.cause.empty()) {
      EXPECT_TRUE(fs->deguise());
      EXPECT_EQ(b.s().demasquages.size(), avant);
    } else {
      EXPECT_FALSE(fs->deguise());
      ASSERT_EQ(b.s().demasquages.size(), avant + 1);
      EXPECT_EQ(b.s().demasquages.back().cause, c.cause);
      EXPECT_EQ(b.s().demasquages.back().camp, 0);
      EXPECT_EQ(b.s().demasquages.back().nom, "Ombres");
      EXPECT_EQ(b.messages.back(), "Ombres démasquées : " + c.cause);
    }
  }
  base.etat = "active";
}

// Dans la bataille : déguisées, elles vont au pas sans être démasquées ; lancées à la course, elles le
// sont aussitôt ; un tir les démasque au pas suivant.
TEST(Speciales, AuPasDeguiseesALaCourseDemasquees) {
  Champ b;
  const glm::vec2 o = b.decouvert(160);
  Unite* fs = b.poser("ombres", 0, o);
  b.avancer(0.3);
  ASSERT_EQ(b.s().deguiser(fs), "");
  fs->donner_route({b.terrain().libre_proche({o.x + 150.0f, 0.0f, o.y}, jeu::Terrain::COMMUN)});
  double v_max = 0.0;
  for (int k = 0; k < 90; ++k) {
    b.avancer(1.0 / 30.0);
    v_max = std::max(v_max, fs->vitesse);
  }
  EXPECT_TRUE(fs->deguise());
  EXPECT_GT(v_max, 1.5);
  EXPECT_LE(v_max, jeu::Factions::SPECIALES.marche + 0.05);
  fs->courir = true;
  for (int k = 0; k < 120 && fs->deguise(); ++k) b.avancer(1.0 / 30.0);
  EXPECT_FALSE(fs->deguise());
  ASSERT_EQ(b.s().demasquages.size(), 1u);
  EXPECT_EQ(b.s().demasquages[0].cause, "elles ont couru");
  EXPECT_GT(fs->vitesse, jeu::Factions::SPECIALES.courir);
  // Un tir : démasquées au pas qui suit.
  fs->arreter();
  b.avancer(2.0);
  ASSERT_EQ(b.s().deguiser(fs), "");
  fs->a_tire_depuis = 0.0;
  b.avancer(1.0 / 30.0);
  EXPECT_FALSE(fs->deguise());
  ASSERT_EQ(b.s().demasquages.size(), 2u);
  EXPECT_EQ(b.s().demasquages[1].cause, "elles ont tiré");
}

// Un ennemi immobile depuis 2 s, capteurs allumés, à 50 m : 8 % par seconde, tirés sur le hasard de la
// bataille (même graine, mêmes démasquages) ; un ennemi qui bouge, un aéronef, un ouvrage, des capteurs
// coupés, un ennemi déguisé ou trop loin ne démasquent jamais.
TEST(Speciales, TirageDeHuitPourCentParSeconde) {
  Champ b;
  const glm::vec2 o = b.decouvert(100);
  Unite* fs = b.poser("ombres", 0, o);
  Unite* e = b.poser("tarkan", 1, o + glm::vec2(50, 0));
  ASSERT_NEAR(au_sol(fs->position(), e->position()), 50.0, 0.5);
  e->immobile_t = 2.0;
  const double pas = 1.0 / 30.0;
  // 2000 s de jeu, pas à pas : la liste des pas où elles sont démasquées.
  auto derouler = [&]() {
    std::vector<int> pas_demasques;
    for (int k = 0; k < 60000; ++k) {
      jeu::AccesEssai::deguise(*fs) = true;
      b.s()._test_demasquage(*fs, pas);
      if (!fs->deguise()) pas_demasques.push_back(k);
    }
    return pas_demasques;
  };
  b.p->semer(7);
  const std::vector<int> une = derouler();
  // Attendu 160 (0,08 × 2000 s), écart type 12,6.
  EXPECT_GT(une.size(), 120u);
  EXPECT_LT(une.size(), 200u);
  EXPECT_EQ(b.s().demasquages.back().cause,
            "repérées par Tarkan ZR-9, immobile à " +
                std::to_string(static_cast<int>(au_sol(fs->position(), e->position()))) + " m");
  b.p->semer(7);
  EXPECT_EQ(derouler(), une);
  // Ceux qui ne démasquent jamais : 500 tirages d'une seconde chacun n'y font rien.
  b.p->retirer_unite(e);
  struct Cas {
    const char* nom;
    std::string type;
    int camp;
    float distance;
    double immobile;
    bool capteurs, deguise;
  };
  const Cas cas[] = {
      {"char qui bouge", "tarkan", 1, 50, 1.9, true, false},
      {"aéronef", "grive", 1, 50, 10.0, true, false},
      {"ouvrage", "gabions", 1, 50, 10.0, true, false},
      {"capteurs coupés", "tarkan", 1, 50, 10.0, false, false},
      {"ennemi déguisé", "ombres", 1, 50, 10.0, true, true},
      {"à 62 m", "tarkan", 1, 62, 10.0, true, false},
      {"char de son camp", "tarkan", 0, 50, 10.0, true, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Unite* u = b.poser(c.type, c.camp, o + glm::vec2(c.distance, 0));
    u->immobile_t = c.immobile;
    u->capteur_actif = c.capteurs;
    jeu::AccesEssai::deguise(*u) = c.deguise;
    const std::size_t avant = b.s().demasquages.size();
    jeu::AccesEssai::deguise(*fs) = true;
    for (int k = 0; k < 500 && fs->deguise(); ++k) b.s()._test_demasquage(*fs, 1.0);
    EXPECT_TRUE(fs->deguise());
    EXPECT_EQ(b.s().demasquages.size(), avant);
    b.p->retirer_unite(u);
  }
}

// Touchées par un tir : démasquées avec leur cause, la ligne du journal ; l'ennemi démasqué est
// annoncé au joueur et son adversaire le rappelle à sa base.
TEST(Speciales, DemasqueesQuandTouchees) {
  Champ b;
  const glm::vec2 o = b.decouvert(100);
  Unite* fs = b.poser("ombres", 0, o);
  Unite* g = b.poser("ombres", 1, o + glm::vec2(80, 0));
  jeu::AccesEssai::deguise(*fs) = jeu::AccesEssai::deguise(*g) = true;
  b.p->ia()->guetteur = g;
  moteur::CaptureJournal journal;
  fs->subir(5.0, g->position(), "mitrailleuse", g);
  EXPECT_FALSE(fs->deguise());
  ASSERT_EQ(b.s().demasquages.size(), 1u);
  EXPECT_EQ(b.s().demasquages[0].cause, "touchées par un tir");
  EXPECT_EQ(b.compte("Ombres démasquées : touchées par un tir"), 1);
  EXPECT_TRUE(journal.contient("[kervo] force spéciale démasquée (" + jeu::Principal::nom_court(0) +
                               ") : touchées par un tir"));
  // L'ennemi : le joueur l'apprend, les guetteurs repartent vers leur base.
  ASSERT_TRUE(g->route.empty());
  g->subir(5.0, fs->position(), "mitrailleuse", fs);
  EXPECT_FALSE(g->deguise());
  ASSERT_EQ(b.s().demasquages.size(), 2u);
  EXPECT_EQ(b.s().demasquages[1].camp, 1);
  EXPECT_EQ(b.compte("Force spéciale ennemie démasquée : elle se faisait passer pour des civils (touchées par un tir)"), 1);
  EXPECT_TRUE(journal.contient("[kervo] force spéciale démasquée (Kostrava) : touchées par un tir"));
  EXPECT_FALSE(g->route.empty());
  // Plus déguisées : un second coup ne démasque plus rien.
  fs->subir(5.0, g->position(), "mitrailleuse", g);
  EXPECT_EQ(b.s().demasquages.size(), 2u);
}

// Le marquage : 6 s après la dernière vue des forces spéciales, ×1,25 tant qu'il dure ; les deux
// camps marquent ; un ennemi déguisé n'est pas marqué.
TEST(Speciales, MarquageSixSecondesApresLaDerniereVue) {
  Champ b;
  const glm::vec2 o = b.decouvert(320);
  Unite* fs = b.poser("ombres", 0, o);
  Unite* cible = b.poser("tarkan", 1, o + glm::vec2(300, 0));
  Unite* deguisee = b.poser("ombres", 1, o + glm::vec2(200, 0));
  jeu::AccesEssai::deguise(*deguisee) = true;
  Unite* castor = b.poser("castor", 0, o + glm::vec2(200, 150));
  EXPECT_EQ(Speciales::mult_marque(cible, 0), 1.0);
  EXPECT_EQ(Speciales::mult_marque(nullptr, 0), 1.0);
  b.avancer(1.0);
  ASSERT_TRUE(cible->visible_pour[0]);
  EXPECT_GT(cible->marquee[0], 5.0);
  EXPECT_LE(cible->marquee[0], 6.0);
  EXPECT_EQ(Speciales::mult_marque(cible, 0), 1.25);
  EXPECT_EQ(Speciales::mult_marque(cible, 1), 1.0);
  EXPECT_EQ(deguisee->marquee[0], 0.0);
  // L'équipe ennemie déguisée marque ce qu'elle voit.
  EXPECT_GT(castor->marquee[1], 0.0);
  // Les forces spéciales ne voient plus : marquée encore 6 s.
  fs->capteur_actif = false;
  b.avancer(5.0);
  EXPECT_GT(cible->marquee[0], 0.0);
  EXPECT_EQ(Speciales::mult_marque(cible, 0), 1.25);
  b.avancer(1.2);
  EXPECT_EQ(cible->marquee[0], 0.0);
  EXPECT_EQ(Speciales::mult_marque(cible, 0), 1.0);
}

// Le renseignement : la MSR ennemie suivie montre ses camions partout, pas les autres véhicules ; un
// poste ennemi repéré montre qui le tient tant que l'ennemi le tient ou le dispute.
TEST(Speciales, RenseignementSurLaLogistiqueEnnemie) {
  Champ b;
  jeu::Logistique& lo = *b.p->logistique();
  const std::vector<glm::vec3>& msr = lo.camp(1).msr;
  ASSERT_GE(msr.size(), 3u);
  Unite* mulet = b.poser("mulet", 1, {msr[2].x, msr[2].z});
  Unite* castor = b.poser("castor", 1, {msr[2].x + 20.0f, msr[2].z});
  Unite* mulet_deguise = b.poser("mulet", 1, {msr[2].x, msr[2].z + 20.0f});
  jeu::AccesEssai::deguise(*mulet_deguise) = true;
  b.avancer(0.6);
  EXPECT_FALSE(b.s().msr_suivie[0]);
  EXPECT_FALSE(b.s().renseigne(0, *mulet));
  // Les forces spéciales à 300 m du milieu de la MSR : elle est suivie, pour toute la bataille.
  const glm::vec3 m = msr[msr.size() / 2];
  Unite* fs = b.poser("ombres", 0, glm::vec2(m.x - 300.0f, m.z));
  b.avancer(0.6);
  EXPECT_TRUE(b.s().msr_suivie[0]);
  EXPECT_FALSE(b.s().msr_suivie[1]);
  EXPECT_EQ(b.compte("Ombres : MSR ennemie repérée, ses convois restent suivis"), 1);
  b.p->retirer_unite(fs);
  b.avancer(0.6);
  EXPECT_TRUE(b.s().renseigne(0, *mulet));
  EXPECT_TRUE(mulet->visible_pour[0]);
  EXPECT_FALSE(b.s().renseigne(0, *castor));
  EXPECT_FALSE(b.s().renseigne(0, *mulet_deguise));
  EXPECT_FALSE(b.s().renseigne(1, *mulet));
  // Un poste de collecte que l'ennemi tient.
  const std::size_t i = 0;
  const jeu::Gisement& g = lo.gisements.at(i);
  Unite* tenant = b.poser("tarkan", 1, {g.pos.x + 10.0f, g.pos.z});
  b.avancer(1.2);
  ASSERT_EQ(g.occupant, 1);
  EXPECT_FALSE(b.s().renseigne(0, *tenant));
  Unite* fs2 = b.poser("ombres", 0, {g.pos.x - 430.0f, g.pos.z});
  b.avancer(0.6);
  ASSERT_EQ(b.s().postes_reperes[0], std::vector<std::size_t>{i});
  EXPECT_EQ(b.compte("Ombres : poste de collecte ennemi repéré (" + g.nom + ")"), 1);
  b.p->retirer_unite(fs2);
  b.avancer(0.6);
  EXPECT_TRUE(b.s().renseigne(0, *tenant));
  // Disputé : toujours montré ; abandonné : plus personne ; repris : montré, sans nouvelle annonce.
  Unite* notre = b.poser("tarkan", 0, {g.pos.x - 10.0f, g.pos.z});
  b.avancer(1.2);
  ASSERT_EQ(g.occupant, 2);
  EXPECT_TRUE(b.s().renseigne(0, *tenant));
  b.p->retirer_unite(notre);
  tenant->regler_position(b.terrain().libre_proche(g.pos + glm::vec3(150.0f, 0.0f, 0.0f), jeu::Terrain::COMMUN));
  Unite* passant = b.poser("fusiliers", 1, {g.pos.x + 5.0f, g.pos.z + 5.0f});
  b.avancer(1.2);
  EXPECT_EQ(g.occupant, 1);
  EXPECT_TRUE(b.s().renseigne(0, *passant));
  EXPECT_FALSE(b.s().renseigne(0, *tenant));
  jeu::AccesEssai::deguise(*passant) = true;
  EXPECT_FALSE(b.s().renseigne(0, *passant));
  EXPECT_EQ(b.s().postes_reperes[0].size(), 1u);
  EXPECT_EQ(b.compte("Ombres : poste de collecte ennemi repéré (" + g.nom + ")"), 1);
}

// La table des priorités et de leurs noms.
TEST(Speciales, PrioritesDesCibles) {
  struct Cas {
    std::string type;
    int priorite;
  };
  const Cas cas[] = {{"tarkan", 3},  {"bastion", 3}, {"pilon", 2},  {"varak", 2},    {"mulet", 1},  {"castor", 1},
                     {"bison", 1},   {"fourmi", 1},  {"echo", 1},   {"sirene", 1},   {"furet", 0},  {"fusiliers", 0},
                     {"effraie", 0}, {"dogue", 0},   {"relais", 0}, {"gabions", 0}, {"ombres", 0}};
  for (const Cas& c : cas) {
    auto u = std::make_unique<Unite>();
    u->configurer(nullptr, c.type, 1, {0.0f, 0.0f, 0.0f}, 0.0);
    EXPECT_EQ(Speciales::priorite(*u), c.priorite) << c.type;
  }
  const std::pair<int, const char*> noms[] = {{-1, "autre"},     {0, "autre"},  {1, "camion"},
                                              {2, "artillerie"}, {3, "blindé"}, {9, "blindé"}};
  for (const auto& [p, n] : noms) EXPECT_EQ(Speciales::nom_priorite(p), n) << p;
}

// Le choix de la cible : vue dans 300 m de la zone et la vision de la munition, marquée dans 400 m ;
// la priorité d'abord, marquée ensuite, puis la plus proche ; jamais déguisée, de son camp ou de
// priorité nulle.
TEST(Speciales, ChoixDeLaCible) {
  Champ b;
  const glm::vec2 o = b.decouvert(460);
  const glm::vec2 z = o + glm::vec2(20, 0);
  Unite* r = b.poser("rodeuse", 0, z + glm::vec2(20, 0));
  r->rodeuse()->rod_zone = {z.x, 0.0f, z.y};
  struct Pose {
    std::string type;
    float x;  // depuis la zone, vers +x
    bool marquee = false;
    int camp = 1;
    bool deguise = false;
  };
  struct Cas {
    const char* nom;
    std::vector<Pose> poses;
    int choisie;  // indice dans poses, -1 : aucune
    bool capteur = true;
  };
  const std::vector<Cas> cas = {
      {"char à 290 m de la zone, 270 m de la munition", {{"tarkan", 290}}, -1},
      {"le même, marqué", {{"tarkan", 290, true}}, 0},
      {"marqué à 350 m de la zone", {{"tarkan", 350, true}}, 0},
      {"marqué à 410 m de la zone", {{"tarkan", 410, true}}, -1},
      {"camion marqué contre char non marqué", {{"mulet", 50, true}, {"tarkan", 150}}, 1},
      {"artillerie lourde contre char", {{"varak", 50}, {"tarkan", 200}}, 1},
      {"artillerie contre camion marqué", {{"mulet", 40, true}, {"pilon", 200}}, 1},
      {"même priorité : la marquée avant la plus proche", {{"castor", 30}, {"castor", 150, true}}, 1},
      {"même priorité, rien de marqué : la plus proche de la munition", {{"tarkan", 150}, {"tarkan", 60}}, 1},
      {"char déguisé", {{"tarkan", 60, false, 1, true}}, -1},
      {"char de son camp", {{"tarkan", 60, false, 0}}, -1},
      {"Furet, fantassins, radar", {{"furet", 60}, {"fusiliers", 80}, {"effraie", 100}}, -1},
      {"autodirecteur coupé : vue seulement par la marque", {{"tarkan", 60}, {"mulet", 100, true}}, 1, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    r->capteur_actif = c.capteur;
    std::vector<Unite*> poses;
    for (const Pose& q : c.poses) {
      Unite* u = b.poser(q.type, q.camp, z + glm::vec2(q.x, 0));
      u->marquee[0] = q.marquee ? 3.0 : 0.0;
      jeu::AccesEssai::deguise(*u) = q.deguise;
      poses.push_back(u);
    }
    EXPECT_EQ(b.s().choisir_cible(*r), c.choisie < 0 ? nullptr : poses[static_cast<std::size_t>(c.choisie)]);
    for (Unite* u : poses) b.p->retirer_unite(u);
  }
  r->capteur_actif = true;
  // Un civil à moins de 20 m : le char est passé, compté à chaque recherche ; le camion sans civil
  // est pris.
  Unite* t = b.poser("tarkan", 1, z + glm::vec2(60, 0));
  civil_a(b.p, t->position() + glm::vec3(0.0f, 0.0f, 12.0f));
  const int avant = b.s().evitees;
  EXPECT_EQ(b.s().choisir_cible(*r), nullptr);
  EXPECT_EQ(b.s().choisir_cible(*r), nullptr);
  EXPECT_EQ(b.s().evitees, avant + 2);
  Unite* camion = b.poser("mulet", 1, z + glm::vec2(160, 0));
  EXPECT_EQ(b.s().choisir_cible(*r), camion);
  EXPECT_EQ(b.s().evitees, avant + 3);
}

// Le lancement : gratuit hors expédition ; en expédition la base arrière paie le coût de la faction
// (1,0 ou 0,8), et sans les matières rien ne part, la munition reste au lanceur ; sans munition, rien.
TEST(Speciales, CoutDUneMunitionEnExpedition) {
  struct Cas {
    std::string faction;
    double composants, terres_rares;
  };
  for (const Cas& c : {Cas{"arvel", 14, 8}, Cas{"vargen", 11, 6}}) {
    SCOPED_TRACE(c.faction);
    essai::BatailleEssai be;
    jeu::Principal* p = be.ouvrir(c.faction);
    ASSERT_NE(p, nullptr);
    std::vector<std::string> messages;
    p->evenements.message.connecter(p, [&](const std::string& t, const moteur::Couleur&) { messages.push_back(t); });
    jeu::Campagne& k = be.campagne();
    Speciales& s = *p->speciales();
    Unite* l = p->_nouvelle("furet", 0, p->terrain()->libre_proche({-200.0f, 0.0f, 250.0f}, jeu::Terrain::COMMUN), 0.0);
    l->rodeuses = 3;
    const glm::vec3 zone(-100.0f, 50.0f, -200.0f);
    k.ressources["composants"] = 50.0;
    k.ressources["terres_rares"] = 20.0;
    // Partie rapide : rien n'est payé.
    ASSERT_FALSE(p->expedition());
    Unite* r = s.lancer_rodeuse(l, zone);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(k.ressources["composants"], 50.0);
    EXPECT_EQ(l->rodeuses, 2);
    EXPECT_EQ(s.lancees, 1);
    EXPECT_EQ(r->type, "rodeuse");
    EXPECT_EQ(r->camp, 0);
    const jeu::RoleRodeuse& ro = *r->rodeuse();
    EXPECT_EQ(ro.rod_etat, "transit");
    EXPECT_EQ(ro.rod_lanceur, l->nom);
    EXPECT_FLOAT_EQ(ro.rod_zone.y, p->terrain()->hauteur(zone.x, zone.z));
    EXPECT_EQ(r->drone()->orbite_centre, ro.rod_zone);
    EXPECT_NEAR(r->position().y, p->terrain()->hauteur(l->position().x, l->position().z) + 4.0f, 0.01);
    EXPECT_EQ(messages.back(), "Munition rôdeuse lancée par Furet : elle rôde 2 min 30 s au-dessus de la zone et "
                               "choisit seule sa cible");
    // En expédition : le coût de la faction.
    jeu::AccesEssai(p).expedition() = true;
    ASSERT_NE(s.lancer_rodeuse(l, zone), nullptr);
    EXPECT_EQ(k.ressources["composants"], 50.0 - c.composants);
    EXPECT_EQ(k.ressources["terres_rares"], 20.0 - c.terres_rares);
    EXPECT_EQ(l->rodeuses, 1);
    // Il manque des terres rares : refusé, rien de payé, la munition reste.
    k.ressources["terres_rares"] = c.terres_rares - 3.0;
    const double composants = k.ressources["composants"];
    EXPECT_EQ(s.lancer_rodeuse(l, zone), nullptr);
    EXPECT_EQ(l->rodeuses, 1);
    EXPECT_EQ(s.lancees, 2);
    EXPECT_EQ(k.ressources["composants"], composants);
    EXPECT_EQ(messages.back(), "Munition rôdeuse : il manque 3 terres rares à la base arrière");
    // Sans munition : rien, pas un mot.
    jeu::AccesEssai(p).expedition() = false;
    l->rodeuses = 0;
    const std::size_t n = messages.size();
    EXPECT_EQ(s.lancer_rodeuse(l, zone), nullptr);
    EXPECT_EQ(s.lancer_rodeuse(nullptr, zone), nullptr);
    EXPECT_EQ(messages.size(), n);
    EXPECT_EQ(s.lancees, 2);
  }
}

// Le vol entier : la munition lancée choisit seule le char marqué plutôt que le camion, plonge,
// explose ; l'impact est relevé et annoncé. Puis une munition brouillée et une à bout d'autonomie sont
// notées perdues.
TEST(Speciales, MunitionLanceeJusquALImpactEtPertes) {
  Champ b;
  const glm::vec2 o = b.decouvert(460);
  const glm::vec2 z = o + glm::vec2(420, 0);
  Unite* l = b.poser("furet", 0, o);
  l->rodeuses = 3;
  Unite* fs = b.poser("ombres", 0, z + glm::vec2(-200, 40));
  Unite* t = b.poser("tarkan", 1, z + glm::vec2(30, 0));
  Unite* camion = b.poser("castor", 1, z + glm::vec2(-20, 25));
  b.avancer(0.2);
  Unite* r = b.s().lancer_rodeuse(l, {z.x, 0.0f, z.y});
  ASSERT_NE(r, nullptr);
  const double pv = t->pv;
  for (int k = 0; k < 900 && b.s().impacts.empty(); ++k) b.avancer(1.0 / 30.0);
  ASSERT_EQ(b.s().impacts.size(), 1u);
  const jeu::ImpactRodeuse& i = b.s().impacts[0];
  EXPECT_EQ(i.cible.get(), t);
  EXPECT_EQ(i.type, "tarkan");
  EXPECT_EQ(i.priorite, 3);
  EXPECT_TRUE(i.marquee);
  EXPECT_EQ(i.camp, 0);
  EXPECT_EQ(i.pv_avant, pv);
  EXPECT_EQ(i.pv_apres, t->pv);
  EXPECT_LT(t->pv, pv - 150.0);
  EXPECT_EQ(camion->pv, camion->pv_max);
  EXPECT_EQ(b.compte("Rôdeuse : cible choisie — Tarkan ZR-9 (blindé, marquée)"), 1);
  EXPECT_EQ(b.compte("Rôdeuse : impact sur Tarkan ZR-9 (" + std::to_string(std::lround(pv - t->pv)) + " dégâts)"), 1);
  EXPECT_FALSE(r->vivant);
  b.p->retirer_unite(fs);
  b.p->retirer_unite(t);
  b.p->retirer_unite(camion);
  // Vers un Écho ennemi : brouillée en route, elle s'écrase au bout de 6 s.
  Unite* echo = b.poser("echo", 1, z);
  Unite* r2 = b.s().lancer_rodeuse(l, {z.x, 0.0f, z.y});
  ASSERT_NE(r2, nullptr);
  for (int k = 0; k < 900 && b.s().perdues.empty(); ++k) b.avancer(1.0 / 30.0);
  ASSERT_EQ(b.s().perdues.size(), 1u);
  EXPECT_EQ(b.s().perdues[0].cause, "brouillee");
  EXPECT_EQ(b.s().perdues[0].camp, 0);
  EXPECT_FALSE(r2->vivant);
  EXPECT_EQ(b.compte("Rôdeuse brouillée, liaison perdue : elle s'écrase"), 1);
  EXPECT_EQ(b.compte("Munition rôdeuse abattue"), 0);
  EXPECT_EQ(echo->pv, echo->pv_max);
  b.p->retirer_unite(echo);
  // Sans cible, au bout de son autonomie.
  Unite* r3 = b.s().lancer_rodeuse(l, {z.x, 0.0f, z.y});
  ASSERT_NE(r3, nullptr);
  b.avancer(0.2);
  r3->rodeuse()->rod_t = jeu::Factions::RODEUSE.duree - 0.5;
  b.avancer(1.0);
  ASSERT_EQ(b.s().perdues.size(), 2u);
  EXPECT_EQ(b.s().perdues[1].cause, "autonomie");
  EXPECT_TRUE(r3->retiree);
  EXPECT_EQ(b.compte("Rôdeuse plus d'autonomie, sans cible : autodestruction"), 1);
  EXPECT_EQ(b.s().impacts.size(), 1u);
  EXPECT_EQ(b.s().lancees, 3);
}
