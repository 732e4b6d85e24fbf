// Robots terrestres : le Veilleur et ses multiplicateurs, batteries et recharges, le Dogue et sa
// posture, les textes d'état et les boutons, l'évacuation des blessés, le Semeur et ses mines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/sections.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/modeles.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Robots;
using jeu::Section;
using jeu::Unite;

namespace {

constexpr int JOUEUR = Unite::ARVEL;
constexpr int ENNEMI = Unite::KOSTRAVA;

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Une bataille rapide calme dont toutes les unités d'origine sont hors jeu : l'essai pose les siennes.
struct RobotsEssai : essai::BatailleEssai {
  Robots* r = nullptr;
  // L'attente du champ de mines, tenue par l'interface : "mines" ou "".
  std::string mode() const { return p->attend(jeu::Attente::mines) ? "mines" : ""; }
  void regler_mode(const std::string& m) {
    if (m.empty()) p->couper_attente(jeu::Attente::mines);
    else p->attentes()->ouvrir(jeu::Attente::mines);
  }
  moteur::CaptureJournal journal;
  explicit RobotsEssai(bool grande_carte = false) {
    campagne().grande_carte = grande_carte;
    ouvrir("arvel");
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    for (Unite* u : p->liste_unites()) u->vivant = false;
    r = p->robots().get();
    journal.vider();
  }
  // Une unité à l'arrêt en (x, z) exactement, préparée comme au départ quand c'est un robot.
  Unite* poser(const std::string& type, int camp, double x, double z, bool preparer = true) {
    Unite* u = p->_nouvelle(type, camp, {float(x), 0.0f, float(z)}, 0.0);
    u->regler_position({float(x), u->position().y, float(z)});
    u->arreter();
    u->vitesse = 0.0;
    if (preparer && u->robot()) {
      // Le Veilleur est rattaché par l'essai lui-même.
      const std::string t = u->type;
      if (t == "veilleur") u->robot()->batterie = Robots::VEILLEUR_BATTERIE;
      else r->preparer_unite(*u);
    }
    return u;
  }
  // Une section à pied du camp de `chef`, sans Veilleur.
  std::shared_ptr<Section> section(Unite* chef, const std::string& nom, std::vector<Unite*> autres = {},
                                   const std::string& genre = "section") {
    auto s = std::make_shared<Section>();
    s->camp = chef->camp;
    s->genre = genre;
    s->nom = nom;
    s->chef = chef;
    s->unites.emplace_back(chef);
    chef->section = s;
    for (Unite* u : autres) {
      s->unites.emplace_back(u);
      u->section = s;
    }
    p->sections()->liste.push_back(s);
    return s;
  }
  // Un point sec et libre près de `depuis`, cherché vers les x croissants.
  glm::vec3 sec(glm::vec3 depuis) {
    jeu::Terrain& t = *p->terrain();
    for (int k = 0; k < 400; ++k) {
      const glm::vec3 q = depuis + glm::vec3(6.0f * k, 0.0f, 0.0f);
      if (t.point_libre(q, jeu::Terrain::ROUES) && !t.est_eau(q.x, q.z) && !t.dans_eau_gue(q.x, q.z) &&
          !t.dans_bois(q.x, q.z))
        return q;
    }
    return depuis;
  }
  glm::vec3 base() const { return p->logistique()->camp(JOUEUR).base_pos; }
  bool message(const std::string& m) const { return journal.contient("[kervo] message : " + m + "\n"); }
  int compter(const std::string& bout) const {
    int n = 0;
    const std::string t = journal.texte();
    for (std::size_t i = t.find(bout); i != std::string::npos; i = t.find(bout, i + 1)) ++n;
    return n;
  }
  int messages() const {
    int n = 0;
    const std::string t = journal.texte();
    for (std::size_t i = t.find("[kervo] message : "); i != std::string::npos; i = t.find("[kervo] message : ", i + 1)) ++n;
    return n;
  }
};

}  // namespace

// ---------------------------------------------------------------- Veilleur

// Le Veilleur compte jusqu'à 80 m exactement de son chef (160 m sur la grande carte), avec batterie et
// liaison ; ses trois multiplicateurs selon le genre de l'unité et la mission de la section.
TEST(Robots, VeilleurEtSesMultiplicateurs) {
  struct Cas {
    const char* nom;
    double distance;
    double batterie;
    bool brouille;
    bool liaison;
    const char* mission;
    double avance, creuse, pertes;  // du chef (à pied)
    double creuse_char, pertes_char, avance_char;
  };
  const std::vector<Cas> cas = {
      {"à 80 m exactement, à l'assaut", 80.0, 100.0, false, true, "attaquer", 1.2, 1.2, 0.75, 1.2, 1.0, 1.0},
      {"à 80,5 m", 80.5, 100.0, false, true, "attaquer", 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
      {"mission de tenir : pas de pertes en moins", 40.0, 100.0, false, true, "tenir", 1.2, 1.2, 1.0, 1.2, 1.0, 1.0},
      {"sans mission", 40.0, 100.0, false, true, "", 1.2, 1.2, 1.0, 1.2, 1.0, 1.0},
      {"batterie vide", 40.0, 0.0, false, true, "attaquer", 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
      {"brouillé", 40.0, 100.0, true, true, "attaquer", 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
      {"hors liaison", 40.0, 100.0, false, false, "attaquer", 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
  };
  RobotsEssai b;
  Unite* chef = b.poser("fusiliers", JOUEUR, -300, 300);
  Unite* blinde = b.poser("tarkan", JOUEUR, -300, 340);
  Unite* v = b.poser("veilleur", JOUEUR, -300, 300);
  const auto s = b.section(chef, "1re section", {blinde});
  ASSERT_TRUE(b.r->accompagner(*v));
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    v->regler_position(chef->position() + glm::vec3(float(c.distance), 0.0f, 0.0f));
    v->robot()->batterie = c.batterie;
    v->brouille = c.brouille;
    v->robot()->liaison_ok = c.liaison;
    s->mission = c.mission;
    EXPECT_EQ(b.r->veilleur_actif(s.get()) != nullptr, c.avance > 1.0);
    EXPECT_DOUBLE_EQ(b.r->mult_avance(*chef), c.avance);
    EXPECT_DOUBLE_EQ(b.r->mult_creuse(*chef), c.creuse);
    EXPECT_DOUBLE_EQ(b.r->mult_pertes(*chef), c.pertes);
    EXPECT_DOUBLE_EQ(b.r->mult_avance(*blinde), c.avance_char);
    EXPECT_DOUBLE_EQ(b.r->mult_creuse(*blinde), c.creuse_char);
    EXPECT_DOUBLE_EQ(b.r->mult_pertes(*blinde), c.pertes_char);
  }
  // Une unité hors de toute section : rien.
  Unite* seul = b.poser("fusiliers", JOUEUR, -200, 300);
  EXPECT_DOUBLE_EQ(b.r->mult_avance(*seul), 1.0);
  EXPECT_EQ(b.r->veilleur_actif(nullptr), nullptr);
}

// Les multiplicateurs passent bien dans la vitesse, les dégâts reçus et le creusement.
TEST(Robots, VeilleurLuParLUniteEtLeRetranchement) {
  RobotsEssai b;
  Unite* chef = b.poser("fusiliers", JOUEUR, -300, 300);
  Unite* v = b.poser("veilleur", JOUEUR, -290, 300);
  const auto s = b.section(chef, "1re section");
  ASSERT_TRUE(b.r->accompagner(*v));
  s->mission = "attaquer";
  auto mesurer = [&] {
    struct M {
      double vitesse, degats, creuse;
    } m{};
    m.vitesse = chef->vitesse_max();
    b.p->alea().regler_graine(77);
    chef->pv = chef->pv_max;
    chef->subir(100.0, chef->position() + glm::vec3(150.0f, 0.0f, 0.0f), "canon", nullptr);
    m.degats = chef->pv_max - chef->pv;
    chef->pv = chef->pv_max;
    m.creuse = b.p->fortifs()->vitesse_creuse(*chef);
    return m;
  };
  const auto avec = mesurer();
  v->regler_position(chef->position() + glm::vec3(-300.0f, 0.0f, 0.0f));
  const auto sans = mesurer();
  ASSERT_GT(sans.vitesse, 0.0);
  ASSERT_GT(sans.degats, 0.0);
  EXPECT_NEAR(avec.vitesse / sans.vitesse, 1.2, 1e-9);
  EXPECT_NEAR(avec.degats / sans.degats, 0.75, 1e-9);
  EXPECT_NEAR(avec.creuse / sans.creuse, 1.2, 1e-9);
}

TEST(Robots, VeilleurSurLaGrandeCarteCompteA160m) {
  RobotsEssai b(true);
  Unite* chef = b.poser("fusiliers", JOUEUR, -1200, 900);
  Unite* v = b.poser("veilleur", JOUEUR, -1200, 900);
  const auto s = b.section(chef, "1re section");
  ASSERT_TRUE(b.r->accompagner(*v));
  v->regler_position(chef->position() + glm::vec3(160.0f, 0.0f, 0.0f));
  EXPECT_EQ(b.r->veilleur_actif(s.get()), v);
  v->regler_position(chef->position() + glm::vec3(160.5f, 0.0f, 0.0f));
  EXPECT_EQ(b.r->veilleur_actif(s.get()), nullptr);
}

// Le choix de la section : le chef le plus proche, la première à égalité, ni peloton, ni chef mort, ni
// section déjà veillée par un autre ; un nouveau choix retire l'ancienne.
TEST(Robots, AccompagnerChoisitLaSectionLaPlusProche) {
  RobotsEssai b;
  Unite* v = b.poser("veilleur", JOUEUR, -300, 300);
  Unite* ca = b.poser("fusiliers", JOUEUR, -300, 400);  // 100 m
  Unite* cb = b.poser("fusiliers", JOUEUR, -300, 200);  // 100 m, après A
  Unite* cp = b.poser("fusiliers", JOUEUR, -280, 300);  // 20 m, mais peloton
  Unite* cm = b.poser("fusiliers", JOUEUR, -290, 300);  // 10 m, chef mort
  Unite* ce = b.poser("fusiliers", ENNEMI, -295, 300);  // 5 m, ennemi
  const auto a = b.section(ca, "A");
  const auto sb = b.section(cb, "B");
  b.section(cp, "P", {}, "peloton");
  b.section(cm, "M");
  b.section(ce, "E");
  cm->vivant = false;
  ASSERT_TRUE(b.r->accompagner(*v));
  EXPECT_EQ(v->robot()->section_suivie, a);
  EXPECT_EQ(a->veilleur.get(), v);
  EXPECT_TRUE(b.message("Veilleur avec la A : avance et creusement +20 %, pertes à l'assaut −25 %")) << b.journal.texte();
  // Plus près de B : il change, A perd sa clé.
  v->regler_position({-300.0f, v->position().y, 250.0f});
  ASSERT_TRUE(b.r->accompagner(*v));
  EXPECT_EQ(v->robot()->section_suivie, sb);
  EXPECT_EQ(a->veilleur.get(), nullptr);
  // Un second Veilleur ne prend pas B (veillée) : il va à A. Un troisième ne trouve plus rien.
  Unite* v2 = b.poser("veilleur", JOUEUR, -300, 210);
  ASSERT_TRUE(b.r->accompagner(*v2));
  EXPECT_EQ(v2->robot()->section_suivie, a);
  Unite* v3 = b.poser("veilleur", JOUEUR, -300, 210);
  b.journal.vider();
  EXPECT_FALSE(b.r->accompagner(*v3));
  EXPECT_EQ(v3->robot()->section_suivie, nullptr);
  EXPECT_EQ(b.messages(), 0);
  // Détruit : la section perd son Veilleur.
  b.r->robot_detruit(*v2);
  EXPECT_EQ(a->veilleur.get(), nullptr);
}

// Le Veilleur suit son chef à plus de 22 m, vers 12 m derrière lui ; brouillé, il reste.
TEST(Robots, VeilleurSuitSonChef) {
  RobotsEssai b;
  const glm::vec3 o = b.sec({-400.0f, 0.0f, 300.0f});
  Unite* chef = b.poser("fusiliers", JOUEUR, o.x, o.z);
  Unite* v = b.poser("veilleur", JOUEUR, o.x + 60.0, o.z);
  b.section(chef, "1re section");
  ASSERT_TRUE(b.r->accompagner(*v));
  b.avancer(0.2);
  ASSERT_FALSE(v->route.empty());
  const glm::vec3 derriere = chef->position() - chef->avant() * 12.0f;
  EXPECT_LT(au_sol(v->route.back(), derriere), 6.0);
  // Brouillé : plus de nouvelle route, et il ne bouge pas.
  v->arreter();
  v->regler_position({float(o.x + 60.0), v->position().y, o.z});
  v->_repath = 0.0;
  v->brouille = true;
  b.r->_pas_veilleur(*v, 1.0 / 30.0);
  EXPECT_TRUE(v->route.empty());
  EXPECT_DOUBLE_EQ(v->vitesse_max(), 0.0);
}

// ---------------------------------------------------------------- batteries

// La batterie s'use d'une seconde par seconde, trois dans l'eau, jamais sous zéro.
TEST(Robots, BatterieDuVeilleurEtEau) {
  RobotsEssai b;
  jeu::Terrain& t = *b.p->terrain();
  std::optional<glm::vec3> eau;
  for (float x = -1400.0f; x < 1400.0f && !eau; x += 10.0f)
    for (float z = -1400.0f; z < 1400.0f && !eau; z += 10.0f)
      if (t.est_eau(x, z)) eau = glm::vec3(x, 0.0f, z);
  ASSERT_TRUE(eau.has_value());
  const glm::vec3 o = b.sec({-400.0f, 0.0f, 300.0f});
  Unite* sec = b.poser("veilleur", JOUEUR, o.x, o.z);
  Unite* mouille = b.poser("veilleur", JOUEUR, eau->x, eau->z);
  mouille->regler_position({eau->x, mouille->position().y, eau->z});
  Unite* vide = b.poser("veilleur", JOUEUR, o.x + 20.0, o.z);
  vide->robot()->batterie = 0.5;
  for (int i = 0; i < 30; ++i)
    for (Unite* u : {sec, mouille, vide}) b.r->_pas_veilleur(*u, 1.0 / 30.0);
  EXPECT_NEAR(sec->robot()->batterie, 7200.0 - 1.0, 1e-6);
  EXPECT_NEAR(mouille->robot()->batterie, 7200.0 - 3.0, 1e-6);
  EXPECT_DOUBLE_EQ(vide->robot()->batterie, 0.0);
}

// Recharge : 12 s par seconde (72 pour un Dogue), les deux pleins à vide en 600 s ; près de la base
// active (60 m), d'une Fourmi vivante du camp (30 m), pas au-delà ni d'une Fourmi ennemie ou morte.
TEST(Robots, RechargesAuxPointsDeCharge) {
  RobotsEssai b;
  const glm::vec3 o = b.sec({-500.0f, 0.0f, -500.0f});
  Unite* fourmi = b.poser("fourmi", JOUEUR, o.x, o.z);
  Unite* fk = b.poser("fourmi", ENNEMI, o.x + 200.0, o.z);
  Unite* morte = b.poser("fourmi", JOUEUR, o.x + 400.0, o.z);
  morte->vivant = false;
  struct Cas {
    const char* nom;
    const char* type;
    glm::vec3 pos;
    bool charge;
  };
  const glm::vec3 base = b.base();
  const std::vector<Cas> cas = {
      {"Dogue à 30 m de la Fourmi", "dogue", fourmi->position() + glm::vec3(30, 0, 0), true},
      {"Veilleur à 30,5 m de la Fourmi", "veilleur", fourmi->position() + glm::vec3(0, 0, 30.5f), false},
      {"Veilleur près de la Fourmi ennemie", "veilleur", fk->position() + glm::vec3(5, 0, 0), false},
      {"Dogue près d'une Fourmi morte", "dogue", morte->position() + glm::vec3(5, 0, 0), false},
      {"Veilleur à 60 m de la base", "veilleur", base + glm::vec3(60, 0, 0), true},
      {"Dogue à 61 m de la base", "dogue", base + glm::vec3(0, 0, 61), false},
  };
  std::vector<Unite*> robots;
  for (const Cas& c : cas) {
    Unite* u = b.poser(c.type, JOUEUR, c.pos.x, c.pos.z);
    u->robot()->batterie = 0.0;
    robots.push_back(u);
  }
  for (int i = 0; i < 2400; ++i) b.r->_recharges(Robots::PERIODE);
  for (std::size_t k = 0; k < cas.size(); ++k) {
    SCOPED_TRACE(cas[k].nom);
    const double plein = cas[k].type == std::string("dogue") ? 43200.0 : 7200.0;
    EXPECT_NEAR(robots[k]->robot()->batterie, cas[k].charge ? plein : 0.0, 1e-6);
  }
  // Une passe de plus ne dépasse pas le plein ; la base perdue ne recharge plus.
  b.r->_recharges(Robots::PERIODE);
  EXPECT_DOUBLE_EQ(robots[0]->robot()->batterie, 43200.0);
  b.p->logistique()->camp(JOUEUR).etat = "detruite";
  robots[4]->robot()->batterie = 100.0;
  b.r->_recharges(Robots::PERIODE);
  EXPECT_DOUBLE_EQ(robots[4]->robot()->batterie, 100.0);
}

// Dans la bataille : un Dogue vide ne bouge pas ; à 100 s près d'une Fourmi, plus de 150 s après 3 s.
TEST(Robots, DogueSeRechargePresDUneFourmi) {
  RobotsEssai b;
  const glm::vec3 o = b.sec({-500.0f, 0.0f, -500.0f});
  b.poser("fourmi", JOUEUR, o.x, o.z);
  Unite* d = b.poser("dogue", JOUEUR, o.x + 12.0, o.z);
  d->robot()->batterie = 0.0;
  EXPECT_DOUBLE_EQ(d->vitesse_max(), 0.0);
  d->robot()->batterie = 100.0;
  b.avancer(3.0);
  EXPECT_GT(d->robot()->batterie, 150.0);
  // 12 ou 13 passes de 0,25 s selon où en était le compte, chacune +18 s ; l'usure de 3 s en plus.
  EXPECT_LE(d->robot()->batterie, 100.0 + 13 * 18.0 - 3.0 + 1e-6);
}

// ---------------------------------------------------------------- Dogue

// Le Dogue qui tient prend seul une cible dans les 250 m de son poste, mesurés depuis le poste.
TEST(Robots, ZoneDeGardeDuDogue) {
  RobotsEssai b;
  Unite* d = b.poser("dogue", JOUEUR, -300, -300);
  b.r->basculer_tenir({d});
  ASSERT_TRUE(d->robot()->tenir_robot);
  EXPECT_EQ(d->ordre(), "tenir");
  EXPECT_TRUE(b.message("Dogue : posture Tenir — riposte seul dans sa zone de 250 m")) << b.journal.texte();
  // Le robot s'est écarté de 30 m de son poste.
  d->regler_position(d->poste + glm::vec3(-30.0f, 0.0f, 0.0f));
  Unite* proche = b.poser("furet", ENNEMI, d->poste.x + 250.0, d->poste.z);
  Unite* loin = b.poser("furet", ENNEMI, d->poste.x + 260.0, d->poste.z);
  EXPECT_NEAR(au_sol(d->position(), proche->position()), 280.0, 1e-3);
  EXPECT_TRUE(b.r->dogue_peut_seul(*d, *proche));
  EXPECT_FALSE(b.r->dogue_peut_seul(*d, *loin));
  // Écarté de plus de 20 m sans route, son ordre redevient « tenir » et il repart vers son poste.
  jeu::AccesEssai::ordre(*d) = "aucun";
  b.avancer(0.1);
  EXPECT_EQ(d->ordre(), "tenir");
  b.avancer(1.0);
  EXPECT_FALSE(d->route.empty());
  // Libre, il ne prend rien seul.
  b.r->basculer_tenir({d});
  EXPECT_FALSE(b.r->dogue_peut_seul(*d, *proche));
  EXPECT_EQ(d->ordre(), "aucun");
  EXPECT_TRUE(b.message("Dogue : tire seulement sur vos ordres"));
}

// Une sélection mêlée : le premier décide pour tous ; sans Dogue vivant, rien.
TEST(Robots, BasculerTenirSurUneSelectionMelee) {
  RobotsEssai b;
  Unite* tient = b.poser("dogue", JOUEUR, -300, -300);
  Unite* libre = b.poser("dogue", JOUEUR, -300, -250);
  Unite* mort = b.poser("dogue", JOUEUR, -300, -200);
  tient->robot()->tenir_robot = true;
  mort->vivant = false;
  b.r->basculer_tenir({tient, libre, mort});
  EXPECT_FALSE(tient->robot()->tenir_robot);
  EXPECT_FALSE(libre->robot()->tenir_robot);
  EXPECT_FALSE(mort->robot()->tenir_robot);
  b.journal.vider();
  b.r->basculer_tenir({mort, b.poser("fourmi", JOUEUR, -250, -250)});
  EXPECT_EQ(b.messages(), 0);
}

// Sans ordre, le Dogue libre ne choisit pas sa cible et compte ses refus ; en posture Tenir, il tire
// sur un ennemi dans sa zone.
TEST(Robots, DogueNeTireSeulQuEnPostureTenir) {
  RobotsEssai b;
  const glm::vec3 o = b.sec({-300.0f, 0.0f, -500.0f});
  Unite* d = b.poser("dogue", JOUEUR, o.x, o.z);
  d->lacet = -M_PI / 2.0;
  const glm::vec3 q = b.sec(o + glm::vec3(120.0f, 0.0f, 0.0f));
  Unite* f = b.poser("furet", ENNEMI, q.x, q.z);
  f->capteur_actif = false;
  ASSERT_TRUE(d->ligne_de_tir(*f));
  f->revele_jusqu[JOUEUR] = 1e9;
  b.p->autoriser_tir({true, false});
  const int refus = b.r->refus_dogue;
  b.avancer(3.0);
  EXPECT_DOUBLE_EQ(f->pv, f->pv_max);
  EXPECT_GT(b.r->refus_dogue, refus);
  b.r->basculer_tenir({d});
  b.avancer(4.0);
  EXPECT_LT(f->pv, f->pv_max);
}

// ---------------------------------------------------------------- textes et boutons

TEST(Robots, Duree) {
  const std::vector<std::pair<double, std::string>> cas = {
      {7200.0, "2 h 00"}, {43200.0, "12 h 00"}, {3599.0, "59 min"}, {3600.0, "1 h 00"},
      {5400.0, "1 h 30"}, {59.9, "0 min"},      {0.0, "0 min"},     {3661.5, "1 h 01"},
  };
  for (const auto& [s, t] : cas) EXPECT_EQ(Robots::duree(s), t) << s;
}

TEST(Robots, TextesDEtat) {
  RobotsEssai b;
  Unite* dogue = b.poser("dogue", JOUEUR, -300, -300);
  b.r->basculer_tenir({dogue});
  Unite* ff = b.poser("fourmi", JOUEUR, -300, -250);
  ff->robot()->liaison = "fibre";
  Unite* echo = b.poser("echo", JOUEUR, -300, -200);
  echo->guerre_electronique()->ge_mode = "cible";
  echo->guerre_electronique()->ge_freq = 1;
  Unite* chef = b.poser("fusiliers", JOUEUR, -600, 300);
  Unite* v = b.poser("veilleur", JOUEUR, -600, 310);
  b.section(chef, "1re section");
  ASSERT_TRUE(b.r->accompagner(*v));
  const std::string suit = b.r->texte(*v);
  v->brouille = true;
  v->robot()->batterie = 90 * 60 + 20;
  Unite* sb = b.poser("saint_bernard", JOUEUR, -300, -150);
  Unite* se = b.poser("semeur", JOUEUR, -300, -100);
  Unite* relais = b.poser("relais_radio", JOUEUR, -300, -50);
  relais->frequence = 2;
  Unite* char_ = b.poser("tarkan", JOUEUR, -300, 0);
  EXPECT_EQ(b.r->texte(*dogue), "fréq. 1 · radio OK · autonomie 12 h 00 · tient");
  EXPECT_EQ(b.r->texte(*ff), "fibre · stock 20");
  EXPECT_EQ(b.r->texte(*echo), "fréquence 2");
  EXPECT_EQ(suit, "fréq. 1 · radio OK · batterie 2 h 00 · avec 1re section");
  EXPECT_EQ(b.r->texte(*v), "fréq. 1 · BROUILLÉ · batterie 1 h 30 · loin de 1re section");
  EXPECT_EQ(b.r->texte(*sb), "fréq. 1 · radio OK · attend");
  EXPECT_EQ(b.r->texte(*se), "fréq. 1 · radio OK · 10 mines");
  EXPECT_EQ(b.r->texte(*relais), "fréq. 3 · radio OK");
  EXPECT_EQ(b.r->texte(*char_), "");
  sb->robot()->liaison_ok = false;
  sb->evacuation()->evac_etat = "retour";
  sb->evacuation()->evac_blesses = 2;
  EXPECT_EQ(b.r->texte(*sb), "fréq. 1 · hors liaison · 2 blessé(s) à bord");
  se->poseur_mines()->semeur_etat = "recharge";
  se->poseur_mines()->semeur_t = 12.2;
  EXPECT_EQ(b.r->texte(*se), "fréq. 1 · radio OK · recharge 13 s");
}

// Les boutons faits cachés ; montrés selon la sélection, avec leurs libellés.
TEST(Robots, BoutonsSelonLaSelection) {
  RobotsEssai b;
  b.r->maj_boutons({});  // avant `boutons` : rien, sans planter
  moteur::Controle boite;
  jeu::AtelierBarre atelier;
  atelier.bouton = [](const std::string& t, std::function<void()> action, glm::vec2 taille) {
    auto btn = std::make_unique<moteur::Bouton>(t);
    btn->regler_taille_min(taille);
    if (action) btn->presse.connecter(btn.get(), std::move(action));
    return btn;
  };
  b.r->boutons(atelier, boite);
  const std::vector<moteur::Bouton*> tous = {b.r->btn_mines.get(), b.r->btn_tenir.get(),  b.r->btn_evacuer.get(),
                                             b.r->btn_accompagner.get(), b.r->btn_freq.get(), b.r->btn_mode_ge.get()};
  const std::vector<std::string> noms = {"SemeurMines", "DogueTenir", "Evacuer", "VeilleurSection", "Frequence",
                                         "ModeBrouillage"};
  ASSERT_EQ(boite.enfants_controles().size(), 6u);
  for (std::size_t k = 0; k < tous.size(); ++k) {
    ASSERT_NE(tous[k], nullptr);
    EXPECT_EQ(tous[k]->nom(), noms[k]);
    EXPECT_FALSE(tous[k]->visible());
  }
  Unite* se = b.poser("semeur", JOUEUR, -300, -100);
  Unite* dg = b.poser("dogue", JOUEUR, -300, -150);
  Unite* sb = b.poser("saint_bernard", JOUEUR, -300, -200);
  Unite* ve = b.poser("veilleur", JOUEUR, -300, -250);
  Unite* grive = b.poser("grive", JOUEUR, -300, -300);
  Unite* fo = b.poser("fourmi", JOUEUR, -300, -350);
  Unite* echo = b.poser("echo", JOUEUR, -300, -400);
  Unite* char_ = b.poser("tarkan", JOUEUR, -300, -450);
  grive->frequence = 1;
  dg->robot()->tenir_robot = true;
  echo->guerre_electronique()->ge_mode = "cible";
  echo->guerre_electronique()->ge_freq = 1;
  struct Cas {
    const char* nom;
    std::vector<Unite*> sel;
    std::string mode;
    std::string visibles;  // une lettre par bouton montré : m t e a f b
    std::string freq, brouillage, mines, tenir;
  };
  const std::vector<Cas> cas = {
      {"rien", {}, "", "", "Fréquence", "Brouillage : large", "Champ de mines", "Dogue : tenir"},
      {"un char", {char_}, "", "", "Fréquence", "Brouillage : large", "Champ de mines", "Dogue : tenir"},
      {"mode mines sans Semeur", {char_}, "mines", "m", "Fréquence", "Brouillage : large", "Touchez la zone…",
       "Dogue : tenir"},
      {"Semeur", {se}, "", "mf", "Fréquence 1", "Brouillage : large", "Champ de mines", "Dogue : tenir"},
      {"Dogue qui tient", {dg}, "", "tf", "Fréquence 1", "Brouillage : large", "Champ de mines", "Dogue : tient ✓"},
      {"drone puis robot", {grive, fo, sb, ve}, "", "eaf", "Fréquence 2", "Brouillage : large", "Champ de mines",
       "Dogue : tient ✓"},
      {"brouilleur ciblé", {echo}, "", "b", "Fréquence 2", "Brouillage : fréquence 2", "Champ de mines",
       "Dogue : tient ✓"},
  };
  const std::string lettres = "mteafb";
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    b.regler_mode(c.mode);
    b.r->maj_boutons(c.sel);
    std::string vus;
    for (std::size_t k = 0; k < tous.size(); ++k)
      if (tous[k]->visible()) vus += lettres[k];
    EXPECT_EQ(vus, c.visibles);
    EXPECT_EQ(b.r->btn_freq->texte(), c.freq);
    EXPECT_EQ(b.r->btn_mode_ge->texte(), c.brouillage);
    EXPECT_EQ(b.r->btn_mines->texte(), c.mines);
    EXPECT_EQ(b.r->btn_tenir->texte(), c.tenir);
  }
  // Les boutons passent par la porte des ordres avec la sélection du moment.
  b.regler_mode("");
  b.p->selectionner({dg});
  dg->robot()->tenir_robot = false;
  b.r->btn_tenir->presse();
  b.avancer(0.1);
  EXPECT_TRUE(dg->robot()->tenir_robot);
}

// ---------------------------------------------------------------- Saint-Bernard

// Un groupe blessé : de l'infanterie du camp sous 85 %, à moins de 700 m, ni abandonnée ni déjà servie.
TEST(Robots, GroupeBlesse) {
  struct Cas {
    const char* nom;
    double part_pv;
    double distance;
    bool abandonnee;
    bool servie;
    bool pris;
  };
  const std::vector<Cas> cas = {
      {"85 % exactement", 0.85, 100, false, false, false},
      {"84,9 %", 0.849, 100, false, false, true},
      {"à 700 m exactement", 0.5, 700, false, false, false},
      {"à 699 m", 0.5, 699, false, false, true},
      {"abandonnée", 0.5, 100, true, false, false},
      {"servie par un autre", 0.5, 100, false, true, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    RobotsEssai b;
    Unite* sb = b.poser("saint_bernard", JOUEUR, -600, 0);
    Unite* g = b.poser("fusiliers", JOUEUR, -600 + c.distance, 0);
    g->pv = c.part_pv * g->pv_max;
    g->abandonnee = c.abandonnee;
    if (c.servie) b.poser("saint_bernard", JOUEUR, -900, 0)->evacuation()->evac_groupe = g;
    b.poser("tarkan", JOUEUR, -590, 0)->pv = 10.0;  // pas de l'infanterie
    b.poser("fusiliers", ENNEMI, -595, 0)->pv = 10.0;  // pas du camp
    EXPECT_EQ(b.r->groupe_blesse(*sb), c.pris ? g : nullptr);
  }
}

// Blessés pris au chargement : un par sixième perdu, un au moins, deux au plus.
TEST(Robots, BlessesAuChargement) {
  const std::vector<std::pair<double, int>> cas = {{0.6, 2}, {0.8, 1}, {0.84, 1}, {0.1, 2}, {0.5, 2}, {0.7, 1}};
  RobotsEssai b;
  Unite* sb = b.poser("saint_bernard", JOUEUR, -600, 0);
  Unite* g = b.poser("fusiliers", JOUEUR, -590, 0);
  for (const auto& [part, n] : cas) {
    SCOPED_TRACE(part);
    g->pv = part * g->pv_max;
    sb->evacuation()->evac_groupe = g;
    sb->evacuation()->evac_etat = "charge";
    sb->evacuation()->evac_t = 0.25;
    b.r->_evacuations(0.25);
    EXPECT_EQ(sb->evacuation()->evac_etat, "retour");
    EXPECT_EQ(sb->evacuation()->evac_blesses, n);
    // Le chargement ne prend rien au groupe.
    EXPECT_DOUBLE_EQ(g->pv, part * g->pv_max);
  }
}

// La course entière : le bouton l'envoie, il charge 2 blessés d'un groupe à 60 %, les ramène ; le
// groupe remonte à 60 % + 2/12 ≈ 76,7 %.
TEST(Robots, CourseDEvacuation) {
  RobotsEssai b;
  const glm::vec3 base = b.base();
  const glm::vec3 o = b.sec(base + glm::vec3(30.0f, 0.0f, 10.0f));
  Unite* sb = b.poser("saint_bernard", JOUEUR, o.x, o.z);
  sb->evacuation()->evac_auto = false;
  const glm::vec3 q = b.sec(base + glm::vec3(220.0f, 0.0f, 60.0f));
  Unite* g = b.poser("fusiliers", JOUEUR, q.x, q.z);
  g->pv = 0.6 * g->pv_max;
  // Ni base ni liaison demandées au bouton.
  EXPECT_EQ(b.r->evacuer({sb}), 1);
  EXPECT_EQ(sb->evacuation()->evac_etat, "aller");
  EXPECT_TRUE(b.message("Saint-Bernard part chercher les blessés de " + g->nom)) << b.journal.texte();
  // Déjà en route : le bouton ne le renvoie pas.
  EXPECT_EQ(b.r->evacuer({sb}), 0);
  EXPECT_TRUE(b.message("Aucun groupe blessé à portée (ou Saint-Bernard déjà en route)"));
  bool charge = false;
  for (int i = 0; i < 240 && sb->evacuation()->evac_etat != "retour"; ++i) {
    b.avancer(0.5);
    charge = charge || sb->evacuation()->evac_etat == "charge";
  }
  EXPECT_TRUE(charge);
  ASSERT_EQ(sb->evacuation()->evac_etat, "retour");
  EXPECT_EQ(sb->evacuation()->evac_blesses, 2);
  EXPECT_TRUE(b.message("Saint-Bernard : 2 blessés à bord, retour vers la base"));
  for (int i = 0; i < 240 && sb->evacuation()->evac_etat == "retour"; ++i) b.avancer(0.5);
  EXPECT_EQ(sb->evacuation()->evac_etat, "");
  EXPECT_EQ(b.r->blesses_sauves, 2);
  EXPECT_NEAR(g->pv / g->pv_max, 0.6 + 2.0 / 12.0, 1e-9);
  EXPECT_LE(au_sol(sb->position(), base), 45.0);
  EXPECT_TRUE(b.message("2 blessés sauvés par le Saint-Bernard (soignés, ils rejoignent " + g->nom + ")"));
}

// Le groupe détruit au chargement ou au retour, la base perdue en route, le robot détruit.
TEST(Robots, EvacuationInterrompue) {
  struct Cas {
    const char* nom;
    int blesses;         // à bord au départ du retour
    bool groupe_meurt;   // pendant le retour
    bool base_perdue;    // pendant le retour
    int sauves;
    const char* message;  // à l'arrivée ("" : aucun)
  };
  const std::vector<Cas> cas = {
      {"groupe détruit au chargement", 0, false, false, 0, ""},
      {"groupe détruit au retour", 2, true, false, 2, "2 blessés sauvés par le Saint-Bernard"},
      {"un seul blessé", 1, false, false, 1, "1 blessé sauvé par le Saint-Bernard (soignés, ils rejoignent Fusiliers)"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    RobotsEssai b;
    const glm::vec3 base = b.base();
    Unite* sb = b.poser("saint_bernard", JOUEUR, base.x + 100.0, base.z);
    Unite* g = b.poser("fusiliers", JOUEUR, base.x + 300.0, base.z);
    g->nom = "Fusiliers";
    g->pv = 0.5 * g->pv_max;
    jeu::RoleEvacuation& e = *sb->evacuation();
    e.evac_groupe = g;
    e.evac_etat = "retour";
    e.evac_blesses = c.blesses;
    if (c.groupe_meurt) g->vivant = false;
    b.journal.vider();
    sb->regler_position(base + glm::vec3(40.0f, 0.0f, 0.0f));
    b.r->_evacuations(0.25);
    EXPECT_EQ(e.evac_etat, "");
    EXPECT_EQ(b.r->blesses_sauves, c.sauves);
    if (std::string(c.message).empty()) EXPECT_EQ(b.messages(), 0) << b.journal.texte();
    else EXPECT_TRUE(b.message(c.message)) << b.journal.texte();
  }
  // Un groupe détruit pendant le chargement : aucun blessé, aucun message.
  {
    RobotsEssai b;
    Unite* sb = b.poser("saint_bernard", JOUEUR, -600, 0);
    Unite* g = b.poser("fusiliers", JOUEUR, -590, 0);
    g->pv = 0.5 * g->pv_max;
    sb->evacuation()->evac_groupe = g;
    sb->evacuation()->evac_etat = "charge";
    sb->evacuation()->evac_t = 0.25;
    g->vivant = false;
    b.r->_evacuations(0.25);
    EXPECT_EQ(sb->evacuation()->evac_etat, "retour");
    EXPECT_EQ(sb->evacuation()->evac_blesses, 0);
    EXPECT_EQ(b.messages(), 0);
    // Détruit sans blessé à bord : rien de perdu.
    b.r->robot_detruit(*sb);
    EXPECT_EQ(b.r->blesses_perdus, 0);
    EXPECT_EQ(b.messages(), 0);
  }
  // La base perdue pendant le retour : il attend où il est.
  {
    RobotsEssai b;
    const glm::vec3 base = b.base();
    Unite* sb = b.poser("saint_bernard", JOUEUR, base.x + 300.0, base.z);
    sb->evacuation()->evac_etat = "retour";
    sb->evacuation()->evac_blesses = 2;
    b.p->logistique()->camp(JOUEUR).etat = "detruite";
    for (int i = 0; i < 8; ++i) b.r->_evacuations(0.25);
    EXPECT_EQ(sb->evacuation()->evac_etat, "retour");
    EXPECT_TRUE(sb->route.empty());
    EXPECT_EQ(b.r->blesses_sauves, 0);
    // Détruit avec ses deux blessés : perdus.
    sb->subir(99999.0, sb->position() + glm::vec3(10.0f, 0.0f, 0.0f), "canon", nullptr);
    EXPECT_FALSE(sb->vivant);
    EXPECT_EQ(b.r->blesses_perdus, 2);
    EXPECT_EQ(sb->evacuation()->evac_blesses, 0);
    EXPECT_TRUE(b.message("Saint-Bernard détruit : 2 blessés perdus")) << b.journal.texte();
  }
}

// La recherche d'elle-même demande une base et une liaison.
TEST(Robots, EvacuationAutomatique) {
  struct Cas {
    const char* nom;
    bool liaison, base, automatique;
    const char* etat;
  };
  const std::vector<Cas> cas = {
      {"base et liaison", true, true, true, "aller"},
      {"hors liaison", false, true, true, ""},
      {"sans base", true, false, true, ""},
      {"sans recherche d'elle-même", true, true, false, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    RobotsEssai b;
    Unite* sb = b.poser("saint_bernard", JOUEUR, -600, 0);
    Unite* g = b.poser("fusiliers", JOUEUR, -500, 0);
    g->pv = 0.5 * g->pv_max;
    sb->robot()->liaison_ok = c.liaison;
    sb->evacuation()->evac_auto = c.automatique;
    if (!c.base) b.p->logistique()->camp(JOUEUR).etat = "detruite";
    b.r->_evacuations(0.25);
    EXPECT_EQ(sb->evacuation()->evac_etat, c.etat);
  }
}

// ---------------------------------------------------------------- Semeur et mines

// Le champ : 10 mines en deux rangées, 48 m de large et 10 m de profondeur devant le Semeur.
TEST(Robots, GeometrieDuChamp) {
  RobotsEssai b;
  const glm::vec3 o = b.sec({-350.0f, 0.0f, -250.0f});
  Unite* s = b.poser("semeur", JOUEUR, o.x, o.z);
  s->lacet = 0.7;
  ASSERT_EQ(s->mines, 10);
  EXPECT_EQ(b.r->poser_champ(*s), 10);
  ASSERT_EQ(b.r->mines.size(), 10u);
  const glm::vec3 avant = s->avant();
  const glm::vec3 cote(-avant.z, 0.0f, avant.x);
  std::vector<double> laterales, profondeurs;
  for (std::size_t i = 0; i < 10; ++i) {
    const jeu::MineRobot& m = b.r->mines[i];
    const glm::vec3 d = m.pos - s->position();
    laterales.push_back(glm::dot(glm::vec2(d.x, d.z), glm::vec2(cote.x, cote.z)));
    profondeurs.push_back(glm::dot(glm::vec2(d.x, d.z), glm::vec2(avant.x, avant.z)));
    EXPECT_EQ(m.camp, JOUEUR);
    EXPECT_EQ(m.poseur.get(), s);
    EXPECT_TRUE(m.noeud.valide());
    EXPECT_NEAR(m.pos.y, b.p->terrain()->hauteur(m.pos.x, m.pos.z), 1e-3);
  }
  const double lat[] = {-24, -24, -12, -12, 0, 0, 12, 12, 24, 24};
  const double prof[] = {6, 16, 6, 16, 6, 16, 6, 16, 6, 16};
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_NEAR(laterales[i], lat[i], 1e-3) << i;
    EXPECT_NEAR(profondeurs[i], prof[i], 1e-3) << i;
  }
  EXPECT_EQ(s->mines, 0);
  EXPECT_EQ(b.r->mines_posees, 10);
  EXPECT_EQ(s->poseur_mines()->semeur_etat, "retour");
  EXPECT_TRUE(b.message("Champ de 10 mines posé par le Semeur ; il rentre se recharger"));
  // Ceux de l'ennemi n'ont pas de repère et ne comptent pas.
  Unite* sk = b.poser("semeur", ENNEMI, o.x + 300.0, o.z);
  EXPECT_EQ(b.r->poser_champ(*sk), 10);
  EXPECT_FALSE(b.r->mines.back().noeud.valide());
  EXPECT_EQ(b.r->mines_posees, 10);
}

// Le rayon : 7 m plus la moitié de la taille ; ni son propre camp, ni un aérien, ni une installation fixe.
TEST(Robots, DeclenchementDesMines) {
  struct Cas {
    const char* nom;
    const char* type;
    int camp;
    double distance;
    bool saute;
  };
  const std::vector<Cas> cas = {
      {"Tarkan ennemi à 10,25 m", "tarkan", ENNEMI, 10.25, true},
      {"Tarkan ennemi à 10,3 m", "tarkan", ENNEMI, 10.3, false},
      {"Tarkan du camp sur la mine", "tarkan", JOUEUR, 0.0, false},
      {"drone ennemi au-dessus", "grive", ENNEMI, 0.0, false},
      {"installation fixe ennemie", "relais", ENNEMI, 0.0, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    RobotsEssai b;
    const glm::vec3 o = b.sec({-350.0f, 0.0f, -250.0f});
    Unite* s = b.poser("semeur", JOUEUR, o.x, o.z);
    b.r->mines.push_back({o + glm::vec3(0.0f, 0.0f, 40.0f), JOUEUR, {}, s});
    const glm::vec3 m = b.r->mines.back().pos;
    Unite* u = b.poser(c.type, c.camp, m.x + c.distance, m.z);
    ASSERT_TRUE(u);
    const double pv = u->pv;
    b.r->_mines(0.25);
    EXPECT_EQ(b.r->mines.empty(), c.saute);
    EXPECT_EQ(b.r->mines_sautees, c.saute ? 1 : 0);
    EXPECT_EQ(u->pv < pv, c.saute);
  }
}

// Une explosion touche toutes les victimes du rayon ; le message nomme la première ; les mines de
// l'ennemi sautent sans message ni compte.
TEST(Robots, UneExplosionPourTous) {
  RobotsEssai b;
  const glm::vec3 o = b.sec({-350.0f, 0.0f, -250.0f});
  Unite* s = b.poser("semeur", JOUEUR, o.x, o.z);
  Unite* sk = b.poser("semeur", ENNEMI, o.x + 200.0, o.z);
  const glm::vec3 m = o + glm::vec3(0.0f, 0.0f, 60.0f);
  b.r->mines.push_back({m, JOUEUR, {}, s});
  Unite* a = b.poser("furet", ENNEMI, m.x + 5.0, m.z);
  a->nom = "Furet A";
  Unite* c = b.poser("furet", ENNEMI, m.x - 5.0, m.z);
  b.journal.vider();
  b.r->_mines(0.25);
  EXPECT_LT(a->pv, a->pv_max);
  EXPECT_LT(c->pv, c->pv_max);
  EXPECT_TRUE(b.message("Une mine du Semeur a sauté sous Furet A ennemi")) << b.journal.texte();
  EXPECT_EQ(b.compter("a sauté sous"), 1);
  // Une mine ennemie sous un robot du joueur.
  const glm::vec3 mk = o + glm::vec3(100.0f, 0.0f, 60.0f);
  b.r->mines.push_back({mk, ENNEMI, {}, sk});
  Unite* f = b.poser("fourmi", JOUEUR, mk.x, mk.z);
  b.journal.vider();
  b.r->_mines(0.25);
  EXPECT_LT(f->pv, f->pv_max);
  EXPECT_EQ(b.r->mines_sautees, 1);
  EXPECT_EQ(b.compter("a sauté sous"), 0);
}

// Demander un champ : refus sans Semeur chargé, second appui qui annule, toucher hors du sol, deux
// Semeurs choisis dont seul le premier part.
TEST(Robots, DemanderEtViserLeChamp) {
  RobotsEssai b;
  const glm::vec3 o = b.sec({-350.0f, 0.0f, -250.0f});
  Unite* s1 = b.poser("semeur", JOUEUR, o.x - 60.0, o.z);
  Unite* s2 = b.poser("semeur", JOUEUR, o.x - 60.0, o.z + 20.0);
  b.p->selectionner({});
  b.r->demander_mines();
  EXPECT_EQ(b.mode(), "");
  EXPECT_TRUE(b.message("Choisissez un Semeur chargé de mines"));
  b.p->selectionner({s1, s2});
  b.r->demander_mines();
  EXPECT_EQ(b.mode(), "mines");
  EXPECT_TRUE(b.message("Touchez la zone du champ de mines"));
  b.journal.vider();
  b.r->demander_mines();
  EXPECT_EQ(b.mode(), "");
  EXPECT_EQ(b.messages(), 0);
  // Un toucher hors du sol ferme le mode sans envoyer personne.
  b.r->demander_mines();
  EXPECT_FALSE(b.r->viser(std::nullopt));
  EXPECT_EQ(b.mode(), "");
  b.avancer(0.1);
  EXPECT_EQ(s1->poseur_mines()->semeur_etat, "");
  // Sans mode, un toucher ne fait rien.
  EXPECT_FALSE(b.r->viser(o));
  b.r->demander_mines();
  EXPECT_TRUE(b.r->viser(o));
  b.avancer(0.1);
  EXPECT_EQ(s1->poseur_mines()->semeur_etat, "aller");
  EXPECT_EQ(s2->poseur_mines()->semeur_etat, "");
  EXPECT_FALSE(s1->route.empty());
  EXPECT_TRUE(b.message("Semeur en route vers la zone du champ de mines"));
  // Il arrive, pose ses 10 mines d'un coup et rentre.
  for (int i = 0; i < 120 && b.r->mines_posees == 0; ++i) b.avancer(0.5);
  EXPECT_EQ(b.r->mines_posees, 10);
  EXPECT_LE(au_sol(s1->position(), s1->poseur_mines()->semeur_zone), 10.0 + 2.0);
  EXPECT_EQ(s1->poseur_mines()->semeur_etat, "retour");
}

// Le cycle de recharge à la base, et la fin sans base : vide pour le reste de la bataille.
TEST(Robots, RechargeDuSemeurEtFinSansBase) {
  RobotsEssai b;
  const glm::vec3 base = b.base();
  Unite* s = b.poser("semeur", JOUEUR, base.x + 40.0, base.z);
  s->mines = 0;
  jeu::RolePoseurMines& pm = *s->poseur_mines();
  pm.semeur_etat = "retour";
  b.r->_semeurs(0.25);
  EXPECT_EQ(pm.semeur_etat, "recharge");
  EXPECT_DOUBLE_EQ(pm.semeur_t, 30.0);
  for (int i = 0; i < 119; ++i) b.r->_semeurs(0.25);
  EXPECT_EQ(pm.semeur_etat, "recharge");
  EXPECT_EQ(b.r->texte(*s), "fréq. 1 · radio OK · recharge 1 s");
  b.p->selectionner({s});
  b.r->demander_mines();
  EXPECT_EQ(b.mode(), "");
  b.r->_semeurs(0.25);
  EXPECT_EQ(pm.semeur_etat, "");
  EXPECT_EQ(s->mines, 10);
  EXPECT_TRUE(b.message("Semeur rechargé : 10 mines"));
  // Sans base : il rentre à vide et reste vide.
  s->mines = 0;
  pm.semeur_etat = "retour";
  b.p->logistique()->camp(JOUEUR).etat = "detruite";
  b.r->_semeurs(0.25);
  EXPECT_EQ(pm.semeur_etat, "");
  EXPECT_EQ(s->mines, 0);
  b.r->demander_mines();
  EXPECT_EQ(b.mode(), "");
}

// Le mât du relais : dressé à l'arrêt, replié au quart en route, à 1,5 par seconde au plus.
TEST(Robots, MatDuRelais) {
  RobotsEssai b;
  const glm::vec3 o = b.sec({-400.0f, 0.0f, 300.0f});
  Unite* rel = b.poser("relais_radio", JOUEUR, o.x, o.z);
  ASSERT_TRUE(rel->presentation() && rel->presentation()->modele && rel->presentation()->modele->tourelle.valide());
  moteur::Noeud3D& mat = *rel->presentation()->modele->tourelle;
  b.avancer(0.5);
  EXPECT_NEAR(mat.echelle().y, 1.0, 1e-6);
  rel->donner_route({b.sec(o + glm::vec3(200.0f, 0.0f, 0.0f))});
  b.avancer(0.2);
  EXPECT_NEAR(mat.echelle().y, 1.0 - 1.5 * 0.2, 0.06);
  b.avancer(1.0);
  EXPECT_NEAR(mat.echelle().y, 0.25, 1e-6);
  rel->arreter();
  rel->vitesse = 0.0;
  b.avancer(0.2);
  EXPECT_GT(mat.echelle().y, 0.25);
  b.avancer(1.0);
  EXPECT_NEAR(mat.echelle().y, 1.0, 1e-6);
}
