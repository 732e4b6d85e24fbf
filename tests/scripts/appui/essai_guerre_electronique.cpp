// Guerre électronique : règles du brouillage et des liaisons, messages des robots, sauts de fréquence
// de l'ennemi, changements du joueur et goniométrie.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/scene/camera.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/logistique.h"
#include "tests/commun/canevas_enregistreur.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::GuerreElectronique;
using jeu::Unite;

namespace {

constexpr int JOUEUR = Unite::ARVEL;
constexpr int ENNEMI = Unite::KOSTRAVA;

// Une bataille rapide dont toutes les unités d'origine sont hors jeu : l'essai pose les siennes.
struct GeEssai : essai::BatailleEssai {
  GuerreElectronique* ge = nullptr;
  moteur::CaptureJournal journal;
  explicit GeEssai(bool grande_carte = false) {
    campagne().grande_carte = grande_carte;
    ouvrir("arvel");
    p->activer_regles(false);
    p->autoriser_tir({false, false});
    for (Unite* u : p->liste_unites()) u->vivant = false;
    ge = p->ge().get();
    journal.vider();
  }
  // Une unité à l'arrêt en (x, z), loin de tout ce que l'essai n'a pas posé.
  Unite* poser(const std::string& type, int camp, double x, double z = 0.0) {
    Unite* u = p->_nouvelle(type, camp, {float(x), 0.0f, float(z)}, 0.0);
    u->regler_position({float(x), u->position().y, float(z)});
    u->arreter();
    u->vitesse = 0.0;
    if (jeu::RoleRobot* r = u->robot()) r->fibre_origine = u->position();
    return u;
  }
  bool message(const std::string& m) const { return journal.contient("[kervo] message : " + m + "\n"); }
  void mode(Unite* e, const std::string& m, int f) {
    e->guerre_electronique()->ge_mode = m;
    e->guerre_electronique()->ge_freq = f;
  }
};

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

}  // namespace

// Brouilleur ennemi, mode, fréquence et distance ; relais du camp de la radio qui l'abrite ou non.
TEST(GuerreElectronique, RegleDuBrouillage) {
  struct Cas {
    const char* nom;
    const char* brouilleur;
    const char* mode;
    int ge_freq;
    double distance;  // du brouilleur à la radio
    const char* radio;
    int frequence;
    std::optional<double> relais;  // distance du relais de la radio, déployé sauf `relais_bouge`
    bool relais_bouge;
    bool brouillee;
  };
  const std::vector<Cas> cas = {
      {"ciblé sur la 2, radio sur la 1", "echo", "cible", 1, 200, "grive", 0, {}, false, false},
      {"ciblé sur la 2, radio sur la 2", "echo", "cible", 1, 200, "grive", 1, {}, false, true},
      {"large : toutes les fréquences", "echo", "large", 0, 200, "grive", 0, {}, false, true},
      {"écho large au bord exact", "echo", "large", 0, 300, "grive", 2, {}, false, true},
      {"écho large juste au-delà", "echo", "large", 0, 300.5, "grive", 2, {}, false, false},
      {"écho ciblé : 450 m", "echo", "cible", 2, 449, "grive", 2, {}, false, true},
      {"écho ciblé : pas 451 m", "echo", "cible", 2, 451, "grive", 2, {}, false, false},
      {"sirène large : 480 m", "sirene", "large", 0, 479, "fourmi", 0, {}, false, true},
      {"robot radio sans relais", "echo", "large", 0, 250, "fourmi", 0, {}, false, true},
      {"relais à 100 m, brouilleur à 250 m", "echo", "large", 0, 250, "fourmi", 0, 100.0, false, false},
      {"relais à 100 m, brouilleur à 80 m", "echo", "large", 0, 80, "fourmi", 0, 100.0, false, true},
      {"relais à 700 m : aucun abri", "echo", "large", 0, 250, "fourmi", 0, 700.0, false, true},
      {"relais qui roule : aucun abri", "echo", "large", 0, 250, "fourmi", 0, 100.0, true, true},
      {"le relais n'abrite pas un drone", "echo", "large", 0, 250, "grive", 0, 100.0, false, true},
      {"l'Aiguille n'est jamais une radio", "echo", "large", 0, 80, "aiguille", 0, {}, false, false},
      {"un char n'est pas une radio", "echo", "large", 0, 80, "bastion", 0, {}, false, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    GeEssai b;
    Unite* g = b.poser(c.radio, JOUEUR, 0.0);
    g->frequence = c.frequence;
    Unite* e = b.poser(c.brouilleur, ENNEMI, c.distance);
    b.mode(e, c.mode, c.ge_freq);
    if (c.relais) {
      // Du côté opposé au brouilleur : la distance au brouilleur ne change pas.
      Unite* r = b.poser("relais_radio", JOUEUR, -*c.relais);
      if (c.relais_bouge) r->vitesse = 0.6;
    }
    EXPECT_EQ(b.ge->brouille(*g), c.brouillee);
    // Un brouilleur du même camp ne brouille jamais.
    e->camp = JOUEUR;
    EXPECT_FALSE(b.ge->brouille(*g));
  }
}

// Rôles : la fibre n'est jamais une radio, un relais qui a une route n'est pas déployé.
TEST(GuerreElectronique, RolesEtRelais) {
  GeEssai b;
  Unite* radio = b.poser("fourmi", JOUEUR, 0.0);
  Unite* fibre = b.poser("fourmi", JOUEUR, 10.0);
  fibre->robot()->liaison = "fibre";
  Unite* aiguille = b.poser("aiguille", JOUEUR, 20.0);
  Unite* echo = b.poser("echo", JOUEUR, 30.0);
  Unite* relais = b.poser("relais_radio", JOUEUR, 40.0);
  EXPECT_TRUE(GuerreElectronique::est_radio(radio));
  EXPECT_FALSE(GuerreElectronique::est_radio(fibre));
  EXPECT_FALSE(GuerreElectronique::est_radio(aiguille));
  EXPECT_FALSE(GuerreElectronique::est_radio(echo));
  EXPECT_TRUE(GuerreElectronique::est_radio(relais));
  EXPECT_TRUE(GuerreElectronique::est_brouilleur(echo));
  EXPECT_TRUE(b.ge->relais_deploye(relais));
  relais->vitesse = -0.7;
  EXPECT_FALSE(b.ge->relais_deploye(relais));
  relais->vitesse = 0.0;
  relais->route = {relais->position() + glm::vec3(50.0f, 0.0f, 0.0f)};
  EXPECT_FALSE(b.ge->relais_deploye(relais));
  relais->arreter();
  relais->vivant = false;
  EXPECT_FALSE(b.ge->relais_deploye(relais));
  EXPECT_FALSE(GuerreElectronique::est_radio(relais));
  // Un robot filoguidé près d'un brouilleur ennemi n'est pas brouillé.
  b.poser("echo", ENNEMI, 15.0);
  EXPECT_FALSE(b.ge->brouille(*fibre));
  EXPECT_TRUE(b.ge->brouille(*radio));
}

// Liaison des robots : câble de fibre, base active, relais, goniomètre ; rien d'autre.
TEST(GuerreElectronique, RegleDeLaLiaison) {
  GeEssai b;
  jeu::Logistique& l = *b.p->logistique();
  const glm::vec3 base = l.camp(JOUEUR).base_pos;
  auto a = [&](double dx, double dz = 0.0) { return base + glm::vec3(float(dx), 0.0f, float(dz)); };
  // La fibre : 2 000 m depuis son départ, pas un de plus.
  Unite* fibre = b.poser("fourmi", JOUEUR, base.x + 5000.0);
  fibre->robot()->liaison = "fibre";
  fibre->robot()->fibre_origine = fibre->position();
  fibre->regler_position(fibre->robot()->fibre_origine + glm::vec3(0.0f, 0.0f, 2000.0f));
  EXPECT_TRUE(b.ge->a_portee(*fibre));
  fibre->regler_position(fibre->robot()->fibre_origine + glm::vec3(0.0f, 0.0f, 2001.0f));
  EXPECT_FALSE(b.ge->a_portee(*fibre));
  // Un engin qui n'est pas un robot est toujours en liaison.
  EXPECT_TRUE(b.ge->a_portee(*b.poser("grive", JOUEUR, base.x + 9000.0)));
  // La base active : 1 200 m.
  Unite* r = b.poser("fourmi", JOUEUR, base.x);
  r->regler_position(a(1199.0));
  EXPECT_TRUE(b.ge->a_portee(*r));
  r->regler_position(a(1201.0));
  EXPECT_FALSE(b.ge->a_portee(*r));
  // La base perdue ne donne plus de liaison, même tout près.
  l.camp(JOUEUR).etat = "detruite";
  r->regler_position(a(100.0));
  EXPECT_FALSE(b.ge->a_portee(*r));
  // Un relais déployé à 1 200 m au plus ; plus quand il roule.
  Unite* relais = b.poser("relais_radio", JOUEUR, 0.0);
  relais->regler_position(a(100.0, 1200.0));
  EXPECT_TRUE(b.ge->a_portee(*r));
  relais->regler_position(a(100.0, 1201.0));
  EXPECT_FALSE(b.ge->a_portee(*r));
  relais->regler_position(a(100.0, 500.0));
  relais->vitesse = 2.0;
  EXPECT_FALSE(b.ge->a_portee(*r));
  // Le relais ne se relie pas à lui-même.
  relais->vitesse = 0.0;
  EXPECT_FALSE(b.ge->a_portee(*relais));
  relais->vivant = false;
  // Un goniomètre, même en route : 600 m.
  Unite* oreille = b.poser("oreille", JOUEUR, 0.0);
  oreille->regler_position(a(100.0, -600.0));
  oreille->vitesse = 5.0;
  oreille->route = {a(0.0, -2000.0)};
  EXPECT_TRUE(b.ge->a_portee(*r));
  oreille->regler_position(a(100.0, -601.0));
  EXPECT_FALSE(b.ge->a_portee(*r));
  // Un goniomètre ennemi ne relie pas nos robots.
  oreille->regler_position(a(100.0, -100.0));
  oreille->camp = ENNEMI;
  EXPECT_FALSE(b.ge->a_portee(*r));
  // Sans logistique, tout robot radio est en liaison.
  b.p->brancher(moteur::Lien<jeu::Logistique>());
  EXPECT_TRUE(b.ge->a_portee(*r));
}

// Sur la grande carte : relais ×4 (abri 2 400 m, liaison 4 800 m), base et fibre ×5, goniomètre ×3.
TEST(GuerreElectronique, GrandeCarte) {
  GeEssai b(true);
  ASSERT_TRUE(b.p->config().carte.grand);
  jeu::Logistique& l = *b.p->logistique();
  l.camp(JOUEUR).etat = "detruite";
  // Sirène ciblée : 480 × 4 × 1,5 = 2 880 m ; le relais à 2 400 m abrite encore, à 2 401 m plus.
  Unite* r = b.poser("fourmi", JOUEUR, 0.0);
  Unite* relais = b.poser("relais_radio", JOUEUR, -2400.0);
  Unite* e = b.poser("sirene", ENNEMI, 2450.0);
  b.mode(e, "cible", 0);
  EXPECT_FALSE(b.ge->brouille(*r));
  relais->regler_position({-2401.0f, 0.0f, 0.0f});
  EXPECT_TRUE(b.ge->brouille(*r));
  e->vivant = false;
  relais->regler_position({-4800.0f, 0.0f, 0.0f});
  EXPECT_TRUE(b.ge->a_portee(*r));
  relais->regler_position({-4801.0f, 0.0f, 0.0f});
  EXPECT_FALSE(b.ge->a_portee(*r));
  r->robot()->liaison = "fibre";
  r->robot()->fibre_origine = {0.0f, 0.0f, 0.0f};
  r->regler_position({0.0f, 0.0f, 10000.0f});
  EXPECT_TRUE(b.ge->a_portee(*r));
  // Un émetteur à 7 500 m d'une station est entendu, pas à 7 501 m.
  Unite* o = b.poser("oreille", JOUEUR, 0.0, 30000.0);
  Unite* grive = b.poser("grive", ENNEMI, 7500.0, 30000.0);
  b.ge->_goniometrie();
  ASSERT_EQ(b.ge->detections.size(), 1u);
  EXPECT_EQ(b.ge->detections[0].unite.get(), grive);
  grive->regler_position({7501.0f, grive->position().y, 30000.0f});
  b.ge->_goniometrie();
  EXPECT_TRUE(b.ge->detections.empty());
  (void)o;
}

// La mise à jour des robots : brouillé puis libéré, sorti de portée puis revenu ; les messages au joueur.
TEST(GuerreElectronique, MiseAJourDesRobotsEtMessages) {
  GeEssai b;
  jeu::Logistique& l = *b.p->logistique();
  const glm::vec3 base = l.camp(JOUEUR).base_pos;
  Unite* f = b.poser("fourmi", JOUEUR, base.x + 300.0, base.z);
  Unite* d = b.poser("dogue", JOUEUR, base.x + 330.0, base.z);
  Unite* e = b.poser("echo", ENNEMI, base.x + 500.0, base.z);
  const std::string coupe = " brouillée : liaison radio coupée (changez de fréquence ou approchez un relais)";
  b.ge->_maj_robots();
  EXPECT_TRUE(f->brouille && d->brouille);
  EXPECT_FALSE(f->robot()->liaison_ok || d->robot()->liaison_ok);
  EXPECT_EQ(b.ge->robots_brouilles, 2);
  EXPECT_TRUE(b.message(f->nom + coupe)) << b.journal.texte();
  EXPECT_TRUE(b.message(d->nom + " brouillé : liaison radio coupée (changez de fréquence ou approchez un relais)"))
      << b.journal.texte();
  // Brouillé, il n'est pas dit hors de portée ; toujours brouillé, rien de plus.
  EXPECT_FALSE(b.journal.contient("hors de portée"));
  b.journal.vider();
  b.ge->_maj_robots();
  EXPECT_EQ(b.journal.texte(), "");
  EXPECT_EQ(b.ge->robots_brouilles, 2);
  // Libéré à portée de la base : liaison rétablie.
  e->vivant = false;
  b.ge->_maj_robots();
  EXPECT_FALSE(f->brouille);
  EXPECT_TRUE(f->robot()->liaison_ok);
  EXPECT_TRUE(b.message(f->nom + " : liaison rétablie")) << b.journal.texte();
  // Trop loin de la base.
  b.journal.vider();
  f->regler_position(base + glm::vec3(1300.0f, 0.0f, 0.0f));
  b.ge->_maj_robots();
  EXPECT_FALSE(f->robot()->liaison_ok);
  EXPECT_TRUE(b.message(f->nom + " : hors de portée radio (base ou relais trop loin)")) << b.journal.texte();
  // Un robot coupé ne roule plus.
  f->donner_route({base + glm::vec3(1400.0f, 0.0f, 0.0f)});
  EXPECT_EQ(f->vitesse_max(), 0.0);
  // Un robot de l'ennemi : compté, rien dit au joueur.
  b.journal.vider();
  Unite* fk = b.poser("fourmi", ENNEMI, base.x + 3000.0, base.z);
  b.poser("echo", JOUEUR, base.x + 3100.0, base.z);
  b.ge->_maj_robots();
  EXPECT_TRUE(fk->brouille);
  EXPECT_EQ(b.ge->robots_brouilles, 3);
  EXPECT_FALSE(b.journal.contient(fk->nom));
}

// Sauts de fréquence : 15 s de brouillage d'affilée, un pas de 1 ou de 2 selon le numéro, toujours le
// même ; l'interruption remet le compte à zéro ; un ciblé sur l'ancienne fréquence ne la prend plus.
TEST(GuerreElectronique, SautsDeFrequenceDeLEnnemi) {
  GeEssai b;
  Unite* fk = b.poser("fourmi", ENNEMI, 0.0);
  fk->frequence = 1;
  Unite* e = b.poser("echo", JOUEUR, 200.0);
  b.mode(e, "cible", 1);
  b.poser("oreille", JOUEUR, -1000.0);
  auto passe = [&] {
    b.ge->_maj_robots();
    b.ge->_sauts(GuerreElectronique::PERIODE);
  };
  b.ge->_goniometrie();
  ASSERT_EQ(b.ge->detections.size(), 1u);
  EXPECT_EQ(b.ge->detections[0].freq, 1);
  // 14,75 s : pas encore.
  for (int k = 0; k < 59; ++k) passe();
  EXPECT_TRUE(fk->brouille);
  EXPECT_EQ(fk->frequence, 1);
  EXPECT_EQ(b.ge->sauts_kostrava, 0);
  // 15 s : il saute, et son relèvement ne montre plus de fréquence jusqu'à la passe suivante.
  passe();
  const int pas = (fk->frequence - 1 + 3) % 3;
  EXPECT_TRUE(pas == 1 || pas == 2) << fk->frequence;
  EXPECT_EQ(pas, 1 + int(b.ge->_numero(*fk) % 2));
  EXPECT_EQ(b.ge->sauts_kostrava, 1);
  EXPECT_EQ(b.ge->detections[0].freq, -1);
  b.ge->_goniometrie();
  EXPECT_EQ(b.ge->detections[0].freq, fk->frequence);
  // Le brouilleur ciblé sur l'ancienne fréquence ne le prend plus.
  passe();
  EXPECT_FALSE(fk->brouille);
  // Sauf si un autre couvre la nouvelle.
  Unite* e2 = b.poser("echo", JOUEUR, -200.0);
  b.mode(e2, "cible", fk->frequence);
  // 14 s brouillé, une passe libre, 14 s brouillé : aucun saut, le temps a été oublié.
  for (int k = 0; k < 56; ++k) passe();
  e2->vivant = false;
  passe();
  EXPECT_FALSE(fk->brouille);
  e2->vivant = true;
  for (int k = 0; k < 56; ++k) passe();
  EXPECT_EQ(b.ge->sauts_kostrava, 1);
  // Encore 1 s : le second saut, du même pas que le premier.
  const int avant = fk->frequence;
  for (int k = 0; k < 4; ++k) passe();
  EXPECT_EQ(b.ge->sauts_kostrava, 2);
  EXPECT_EQ((fk->frequence - avant + 3) % 3, pas);
  // Nos radios ne sautent jamais d'elles-mêmes.
  Unite* f = b.poser("fourmi", JOUEUR, 5000.0);
  b.poser("echo", ENNEMI, 5100.0);
  for (int k = 0; k < 80; ++k) passe();
  EXPECT_TRUE(f->brouille);
  EXPECT_EQ(f->frequence, 0);
}

// Fréquence et mode du joueur, par la porte des ordres comme le feraient les boutons.
TEST(GuerreElectronique, FrequenceEtModeDuJoueur) {
  GeEssai b;
  Unite* g = b.poser("grive", JOUEUR, 0.0);
  Unite* f = b.poser("fourmi", JOUEUR, 20.0);
  f->frequence = 2;
  Unite* ge_ennemi = b.poser("grive", ENNEMI, 40.0);
  Unite* fibre = b.poser("fourmi", JOUEUR, 60.0);
  fibre->robot()->liaison = "fibre";
  Unite* char_ = b.poser("bastion", JOUEUR, 80.0);
  EXPECT_EQ(b.ge->changer_frequence({char_, g, ge_ennemi, f, fibre}), 2);
  EXPECT_EQ(g->frequence, 1);
  EXPECT_EQ(f->frequence, 0);
  EXPECT_EQ(ge_ennemi->frequence, 0);
  EXPECT_EQ(fibre->frequence, 0);
  EXPECT_TRUE(b.message("Fréquence 2 pour 2 engins")) << b.journal.texte();
  b.journal.vider();
  EXPECT_EQ(b.ge->changer_frequence({char_, fibre}), 0);
  EXPECT_EQ(b.journal.texte(), "");
  // Par un ordre : exécuté au pas suivant.
  jeu::Ordre o;
  o.genre = jeu::Ordre::Genre::frequence;
  o.unites = {f};
  b.p->soumettre(o);
  b.avancer(2.0 / 30.0);
  EXPECT_EQ(f->frequence, 1);
  EXPECT_TRUE(b.message("Fréquence 2 pour 1 engin")) << b.journal.texte();

  // Le mode : large, fréquence 1, 2, 3, large ; le premier brouilleur décide pour tous.
  Unite* echo = b.poser("echo", JOUEUR, 100.0);
  Unite* sirene = b.poser("sirene", JOUEUR, 120.0);
  b.mode(sirene, "cible", 2);
  Unite* echo_ennemi = b.poser("echo", ENNEMI, 140.0);
  const std::vector<std::string> attendus = {
      "Brouillage fréquence 1 (rayon 450 m)", "Brouillage fréquence 2 (rayon 450 m)",
      "Brouillage fréquence 3 (rayon 450 m)", "Brouillage large (rayon 300 m)", "Brouillage fréquence 1 (rayon 450 m)"};
  for (const std::string& t : attendus) {
    b.journal.vider();
    EXPECT_EQ(b.ge->changer_mode({g, echo_ennemi, echo, sirene}), t);
    EXPECT_TRUE(b.message(t)) << b.journal.texte();
    EXPECT_EQ(GuerreElectronique::nom_mode(*sirene), GuerreElectronique::nom_mode(*echo));
  }
  EXPECT_EQ(GuerreElectronique::nom_mode(*echo_ennemi), "large");
  EXPECT_DOUBLE_EQ(b.ge->rayon_brouilleur(*sirene), 720.0);
  b.mode(sirene, "large", 0);
  EXPECT_DOUBLE_EQ(b.ge->rayon_brouilleur(*sirene), 480.0);
  // Sans brouilleur du joueur : rien.
  b.journal.vider();
  EXPECT_EQ(b.ge->changer_mode({g, echo_ennemi}), "");
  EXPECT_EQ(b.journal.texte(), "");
  // Par un ordre.
  o.genre = jeu::Ordre::Genre::mode_brouillage;
  o.unites = {sirene};
  b.p->soumettre(o);
  b.avancer(2.0 / 30.0);
  EXPECT_EQ(GuerreElectronique::nom_mode(*sirene), "fréquence 1");
  EXPECT_TRUE(b.message("Brouillage fréquence 1 (rayon 720 m)")) << b.journal.texte();
}

// Rayon d'erreur selon les stations qui entendent l'émetteur ; le vrai point dans le cercle.
TEST(GuerreElectronique, RayonDErreurDeLaGoniometrie) {
  struct Cas {
    const char* nom;
    std::vector<glm::vec2> stations;  // (x, z) ; l'émetteur est à l'origine
    double rayon;                     // 0 : aucun relèvement
  };
  const std::vector<Cas> cas = {
      {"une station à 2 500 m", {{2500, 0}}, 150.0},
      {"deux stations à 2 500 m", {{2500, 0}, {0, 2500}}, 50.0},
      {"une station à 200 m", {{200, 0}}, 20.0},
      {"deux stations à 200 et 300 m", {{200, 0}, {0, -300}}, 10.0},
      {"une à 600 m, l'autre trop loin", {{600, 0}, {-2600, 0}}, 36.0},
      {"deux à 1 000 m et 1 500 m", {{1000, 0}, {-1500, 0}}, 20.0},
      {"hors de portée", {{2501, 0}}, 0.0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    GeEssai b;
    Unite* e = b.poser("echo", ENNEMI, 0.0);
    for (const glm::vec2& s : c.stations) b.poser("oreille", JOUEUR, s.x, s.y);
    jeu::AccesEssai(b.p).temps() = 7.0;
    b.ge->_goniometrie();
    if (c.rayon == 0.0) {
      EXPECT_TRUE(b.ge->detections.empty());
      continue;
    }
    ASSERT_EQ(b.ge->detections.size(), 1u);
    const jeu::DetectionGonio& d = b.ge->detections[0];
    EXPECT_NEAR(d.rayon, c.rayon, 1e-9);
    EXPECT_NEAR(au_sol(d.pos, e->position()), 0.6 * c.rayon, 1e-3);
    EXPECT_EQ(d.genre, "brouilleur");
    EXPECT_EQ(d.freq, -1);
    EXPECT_DOUBLE_EQ(d.t, 7.0);
    // La zone d'émission repérée : le cercle et 15 m de plus, pour le joueur seul.
    EXPECT_TRUE(b.ge->zone_emission(JOUEUR, d.pos + glm::vec3(float(d.rayon + 14.9), 0.0f, 0.0f)));
    EXPECT_FALSE(b.ge->zone_emission(JOUEUR, d.pos + glm::vec3(0.0f, 0.0f, float(d.rayon + 15.1))));
    EXPECT_FALSE(b.ge->zone_emission(ENNEMI, d.pos));
  }
}

// Qui émet, comment on le nomme ; les stations qui roulent n'entendent rien ; l'ennemi ne relève rien.
TEST(GuerreElectronique, EmetteursEtStations) {
  GeEssai b;
  Unite* oreille = b.poser("oreille", JOUEUR, 0.0);
  Unite* grive = b.poser("grive", ENNEMI, 500.0);
  grive->frequence = 2;
  Unite* relais = b.poser("relais_radio", ENNEMI, 600.0);
  Unite* fk = b.poser("fourmi", ENNEMI, 700.0);
  fk->frequence = 1;
  Unite* echo = b.poser("echo", ENNEMI, 800.0);
  Unite* fibre = b.poser("fourmi", ENNEMI, 900.0);
  fibre->robot()->liaison = "fibre";
  b.poser("aiguille", ENNEMI, 950.0);
  b.poser("tarkan", ENNEMI, 1000.0);
  Unite* relais_roule = b.poser("relais_radio", ENNEMI, 1100.0);
  relais_roule->vitesse = 3.0;
  // Les nôtres n'émettent pas pour notre goniométrie.
  b.poser("grive", JOUEUR, 1200.0);
  const std::vector<Unite*> em = b.ge->emetteurs_ennemis(JOUEUR);
  EXPECT_EQ(em, (std::vector<Unite*>{grive, relais, fk, echo, relais_roule}));
  b.ge->_goniometrie();
  struct Attendu {
    Unite* u;
    const char* genre;
    int freq;
  };
  // Le relais qui roule est encore une radio : émetteur, nommé « relais ».
  const std::vector<Attendu> attendus = {
      {grive, "drone", 2}, {relais, "relais", 0}, {fk, "robot", 1}, {echo, "brouilleur", -1}, {relais_roule, "relais", 0}};
  ASSERT_EQ(b.ge->detections.size(), attendus.size());
  for (std::size_t k = 0; k < attendus.size(); ++k) {
    EXPECT_EQ(b.ge->detections[k].unite.get(), attendus[k].u);
    EXPECT_EQ(b.ge->detections[k].genre, attendus[k].genre);
    EXPECT_EQ(b.ge->detections[k].freq, attendus[k].freq);
  }
  // Un goniomètre qui roule n'entend rien : les relèvements s'effacent.
  oreille->vitesse = 0.6;
  b.ge->_goniometrie();
  EXPECT_TRUE(b.ge->detections.empty());
  oreille->vitesse = 0.0;
  oreille->route = {glm::vec3(0.0f, 0.0f, 300.0f)};
  b.ge->_goniometrie();
  EXPECT_TRUE(b.ge->detections.empty());
  // Un goniomètre ennemi ne donne rien à personne.
  oreille->vivant = false;
  b.poser("oreille", ENNEMI, 0.0, 100.0);
  b.poser("grive", JOUEUR, 0.0, 600.0);
  b.ge->_goniometrie();
  EXPECT_TRUE(b.ge->detections.empty());
}

// Une bataille jouée sous une graine : les relèvements (numéros tirés du hasard de la simulation)
// sont les mêmes d'une fois à l'autre ; l'estimation tient tout un créneau de 3 s et bouge au suivant.
namespace {

struct Releve {
  std::vector<glm::vec3> pos;
  std::vector<int> freq;
  int sauts = 0;
};

Releve jouer_goniometrie(std::uint64_t graine, double duree) {
  GeEssai b;
  b.p->semer(graine);
  b.poser("oreille", JOUEUR, 0.0);
  b.poser("oreille", JOUEUR, 0.0, 900.0);
  for (int k = 0; k < 4; ++k) b.poser("fourmi", ENNEMI, 300.0 + 100.0 * k, 200.0);
  b.poser("grive", ENNEMI, 900.0, -300.0);
  b.poser("echo", JOUEUR, 500.0, 400.0);
  b.avancer(duree);
  Releve r;
  for (const jeu::DetectionGonio& d : b.ge->detections) {
    r.pos.push_back(d.pos);
    r.freq.push_back(d.freq);
  }
  r.sauts = b.ge->sauts_kostrava;
  return r;
}

}  // namespace

TEST(GuerreElectronique, GoniometrieDeterministeSousUneGraine) {
  const Releve a = jouer_goniometrie(77, 20.0);
  const Releve b = jouer_goniometrie(77, 20.0);
  ASSERT_EQ(a.pos.size(), 5u);
  EXPECT_EQ(a.pos, b.pos);
  EXPECT_EQ(a.freq, b.freq);
  // Les quatre robots ennemis, brouillés plus de 15 s, ont sauté.
  EXPECT_EQ(a.sauts, 4);
  EXPECT_EQ(a.sauts, b.sauts);
  // Une autre graine, d'autres numéros : d'autres estimations.
  const Releve c = jouer_goniometrie(78, 20.0);
  ASSERT_EQ(c.pos.size(), 5u);
  EXPECT_NE(a.pos, c.pos);
}

TEST(GuerreElectronique, EstimationParCreneau) {
  GeEssai b;
  b.poser("oreille", JOUEUR, 0.0);
  Unite* e = b.poser("grive", ENNEMI, 1000.0);
  auto estime = [&](double t) {
    jeu::AccesEssai(b.p).temps() = t;
    b.ge->_goniometrie();
    return b.ge->detections.at(0).pos;
  };
  const glm::vec3 a = estime(6.1);
  EXPECT_EQ(estime(8.9), a);
  const glm::vec3 c = estime(9.0);
  EXPECT_NE(c, a);
  // Le vrai point reste à 0,6 rayon du centre.
  EXPECT_NEAR(au_sol(c, e->position()), 0.6 * 60.0, 1e-3);
  EXPECT_NEAR(au_sol(a, e->position()), 0.6 * 60.0, 1e-3);
}

// Le cycle : rien en pause ni après la fin ; la première passe au premier pas, puis toutes les 0,25 s,
// la goniométrie toutes les 3 s.
TEST(GuerreElectronique, CycleDesPasses) {
  GeEssai b;
  b.poser("oreille", JOUEUR, 0.0);
  Unite* e = b.poser("grive", ENNEMI, 1000.0);
  Unite* f = b.poser("fourmi", JOUEUR, b.p->logistique()->camp(JOUEUR).base_pos.x + 200.0,
                     b.p->logistique()->camp(JOUEUR).base_pos.z);
  b.ge->_t = 0.0;
  b.ge->_t_ore = 0.0;
  b.avancer(1.0 / 30.0);
  ASSERT_EQ(b.ge->detections.size(), 1u);
  const double t0 = b.ge->detections[0].t;
  // Un brouilleur posé maintenant : la passe suivante des robots le voit au plus 0,25 s après.
  Unite* echo = b.poser("echo", ENNEMI, f->position().x + 100.0, f->position().z);
  b.avancer(0.26);
  EXPECT_TRUE(f->brouille);
  b.avancer(2.5);
  EXPECT_DOUBLE_EQ(b.ge->detections[0].t, t0);
  b.avancer(0.3);
  EXPECT_NEAR(b.ge->detections[0].t, t0 + 3.0, 0.05);
  // Bataille finie : plus rien ne change.
  echo->vivant = false;
  e->vivant = false;
  jeu::AccesEssai(b.p).fini() = true;
  const std::size_t n = b.ge->detections.size();
  b.avancer(4.0);
  EXPECT_TRUE(f->brouille);
  EXPECT_EQ(b.ge->detections.size(), n);
}

// La vision passe par la règle de la guerre électronique pour les aériens.
TEST(GuerreElectronique, VisionDesAeriens) {
  GeEssai b;
  Unite* g = b.poser("grive", JOUEUR, 0.0);
  Unite* a = b.poser("aiguille", JOUEUR, 50.0);
  Unite* e = b.poser("echo", ENNEMI, 200.0);
  b.mode(e, "cible", 1);
  b.p->vision()->calculer();
  EXPECT_FALSE(g->brouille);
  EXPECT_TRUE(g->capteur_actif);
  g->frequence = 1;
  b.p->vision()->calculer();
  EXPECT_TRUE(g->brouille);
  EXPECT_FALSE(g->capteur_actif);
  EXPECT_TRUE(b.message("Grive brouillée : liaison perdue, elle dérive")) << b.journal.texte();
  // L'Aiguille, à fibre, ne l'est jamais, même en large.
  b.mode(e, "large", 0);
  b.p->vision()->calculer();
  EXPECT_FALSE(a->brouille);
  EXPECT_TRUE(a->capteur_actif);
}

// Le dessin d'un relèvement : un cercle de 25 points au sol (+1 m) fermé, orange, 2 px, et l'étiquette
// du genre et de la fréquence ; un relèvement derrière la caméra n'est pas dessiné du tout.
TEST(GuerreElectronique, DessinDesReleves) {
  GeEssai b;
  jeu::Principal& p = *b.p;
  const glm::vec2 v = p.terrain()->village_centre;
  p.cam()->centrer_sur({v.x, 0.0f, v.y}, true);
  p.cam()->distance = p.cam()->distance_voulue = 600.0;
  p.cam()->placer_vue();
  const moteur::Camera3D& cam = *p.cam()->camera;
  Unite* echo = b.poser("echo", ENNEMI, v.x, v.y);
  Unite* fk = b.poser("fourmi", ENNEMI, v.x + 80.0, v.y);
  fk->frequence = 1;
  const glm::vec3 pe = echo->position() + glm::vec3(12.0f, 0.0f, -5.0f);
  b.ge->res_ajouter(*echo, pe, 50.0);
  b.ge->res_ajouter(*fk, fk->position(), 20.0);
  // Derrière l'oeil : sauté.
  glm::vec3 arriere = cam.avant();
  arriere.y = 0.0f;
  const glm::vec3 dos = cam.position_globale() - glm::normalize(arriere) * 5000.0f;
  ASSERT_TRUE(cam.derriere({dos.x, p.terrain()->hauteur(dos.x, dos.z) + 1.0f, dos.z}));
  b.ge->res_ajouter(*fk, {dos.x, 0.0f, dos.z}, 20.0);
  ASSERT_EQ(b.ge->detections[0].genre, "brouilleur");
  ASSERT_EQ(b.ge->detections[1].freq, 1);
  for (const double e : {1.0, 1.5}) {
    SCOPED_TRACE(e);
    essais::CanevasEnregistreur cv;
    b.ge->dessiner(cv, cam, e);
    const std::vector<essais::Trace> cercles = cv.de_sorte("polyligne");
    ASSERT_EQ(cercles.size(), 2u);
    EXPECT_EQ(cv.textes(), (std::vector<std::string>{"brouilleur · fréq. ?", "robot · fréq. 2"}));
    for (std::size_t k = 0; k < 2; ++k) {
      const jeu::DetectionGonio& d = b.ge->detections[k];
      const essais::Trace& c = cercles[k];
      ASSERT_EQ(c.points.size(), 25u);
      EXPECT_NEAR(glm::distance(c.points.front(), c.points.back()), 0.0f, 1e-3f);
      EXPECT_EQ(c.couleur, glm::vec4(1.0f, 0.62f, 0.2f, 0.85f));
      EXPECT_FLOAT_EQ(c.largeur, 2.0f);
      // Le point k = 6 (un quart de tour) : au sud du centre, sur le sol relevé d'un mètre.
      glm::vec3 q = d.pos + glm::vec3(0.0f, 0.0f, float(d.rayon));
      q.y = p.terrain()->hauteur(q.x, q.z) + 1.0f;
      const glm::vec2 attendu = cam.projeter(q) / float(e);
      EXPECT_NEAR(c.points[6].x, attendu.x, 0.05f);
      EXPECT_NEAR(c.points[6].y, attendu.y, 0.05f);
      const essais::Trace* t = cv.texte_egal(cv.textes()[k]);
      ASSERT_NE(t, nullptr);
      const glm::vec2 ancre = cam.projeter(d.pos + glm::vec3(0.0f, 2.0f, 0.0f)) / float(e);
      EXPECT_NEAR(t->points[0].x, ancre.x - 40.0f, 0.05f);
      EXPECT_NEAR(t->points[0].y, ancre.y - 6.0f, 0.05f);
      EXPECT_EQ(t->taille, 14);
      EXPECT_EQ(t->couleur, glm::vec4(1.0f, 0.75f, 0.4f, 1.0f));
    }
  }
}

// La bataille rapide telle qu'elle s'ouvre : les robots des deux camps sont en liaison et libres, le
// câble de la Fourmi à fibre part d'où elle se trouvait au départ.
TEST(GuerreElectronique, RobotsDuDepartEnLiaison) {
  essai::BatailleEssai b;
  b.ouvrir("arvel");
  std::vector<Unite*> robots;
  Unite* fibre = nullptr;
  for (Unite* u : b.p->liste_unites())
    if (u->donnees->robot) {
      robots.push_back(u);
      if (u->robot()->liaison == "fibre") fibre = u;
    }
  ASSERT_GE(robots.size(), 8u);
  ASSERT_NE(fibre, nullptr);
  EXPECT_EQ(fibre->robot()->fibre_origine, fibre->position());
  b.avancer(1.0);
  for (const Unite* u : robots) {
    SCOPED_TRACE(u->nom);
    EXPECT_TRUE(u->robot()->liaison_ok);
    EXPECT_FALSE(u->brouille);
  }
}
