// Consignes permanentes et seuils de repli, sur le vrai champ de bataille vidé de ses unités :
// chaque passage est appelé à la main, la vue de chaque camp posée par l'essai.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "moteur/base/journal.h"
#include "moteur/maths/maths.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/sections.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::Consignes;
using jeu::Unite;

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct Champ : essai::BatailleEssai {
  Consignes* c = nullptr;
  moteur::CaptureJournal journal;
  Champ() {
    ouvrir("arvel");
    // Ni adversaire ni convois automatiques : seules les consignes de l'essai jouent.
    p->ia()->regler_mode(moteur::ModeTraitement::desactive);
    p->logistique()->regler_mode(moteur::ModeTraitement::desactive);
    for (Unite* u : p->liste_unites()) p->retirer_unite(u);
    c = p->consignes().get();
    journal.vider();
  }
  // Posée exactement au point donné (au sol), cap vers +x.
  Unite* poser(const std::string& type, float x, float z, int camp = Unite::ARVEL) {
    Unite* u = p->_nouvelle(type, camp, {x, 0.0f, z}, -moteur::PI / 2.0);
    u->regler_position({x, p->terrain()->hauteur(x, z), z});
    return u;
  }
  // Un ennemi vu des deux camps.
  Unite* ennemi(float x, float z, int camp = Unite::KOSTRAVA) {
    Unite* e = poser(camp == Unite::KOSTRAVA ? "tarkan" : "bastion", x, z, camp);
    e->visible_pour = {true, true};
    return e;
  }
  bool message(const std::string& m) const { return journal.contient("[kervo] message : " + m + "\n"); }
};

// La consigne d'une unité, vide quand son type n'a pas le rôle des consignes.
std::string consigne_de(const Unite& u) { return u.consignes() ? u.consignes()->consigne : std::string(); }

}  // namespace

TEST(Consignes, CycleDesSeuilsEtGroupesDeRepli) {
  Champ b;
  Unite* u = b.poser("bastion", -600, 150);
  Unite* v = b.poser("bastion", -580, 150);
  // Le bouton : aucun, 25, 50, 75, aucun ; une valeur hors table passe à 25 %.
  const std::vector<std::pair<double, double>> cas = {{0.0, 0.25}, {0.25, 0.5}, {0.5, 0.75}, {0.75, 0.0},
                                                      {0.3, 0.25}, {0.51, 0.75}, {0.9, 0.25}};
  for (const auto& [avant, apres] : cas) {
    u->consignes()->seuil_repli = avant;
    EXPECT_DOUBLE_EQ(b.c->seuil_suivant({u, v}), apres) << avant;
    EXPECT_DOUBLE_EQ(v->consignes()->seuil_repli, apres) << avant;
    EXPECT_EQ(u->consignes()->repli_groupe != nullptr, apres > 0.0) << avant;
  }
  // Un nouveau seuil sort l'unité de son ancien groupe ; la référence est la vie du moment.
  b.c->seuil({u, v}, 0.5);
  const auto ancien = u->consignes()->repli_groupe;
  u->pv = 400.0;
  b.c->seuil({u}, 0.25);
  EXPECT_EQ(ancien->unites.size(), 1u);
  EXPECT_EQ(ancien->unites[0].get(), v);
  EXPECT_DOUBLE_EQ(u->consignes()->repli_groupe->pv_ref, 400.0);
  EXPECT_EQ(u->consignes()->repli_groupe->camp, Unite::ARVEL);
  // Une structure fixe et un camion de convoi ne prennent ni seuil ni consigne.
  Unite* fixe = b.poser("gabions", -560, 150);
  Unite* camion = b.poser("mulet", -540, 150);
  EXPECT_DOUBLE_EQ(b.c->seuil_suivant({fixe, camion}), 0.0);
  b.c->tenir({fixe, camion});
  EXPECT_EQ(consigne_de(*fixe), "");
  EXPECT_EQ(consigne_de(*camion), "");
}

TEST(Consignes, ReplisAuSeuilDePertes) {
  // Deux chars égaux, l'un détruit d'un coup : 50 % de pertes tout juste.
  for (const double seuil : {0.5, 0.75}) {
    Champ b;
    Unite* a = b.ennemi(300, -200);
    Unite* s = b.ennemi(320, -200);
    b.c->seuil({a, s}, seuil);
    const auto g = a->consignes()->repli_groupe;
    a->_detruire();
    b.c->_verifier_replis();
    const bool repli = seuil <= 0.5;
    EXPECT_EQ(g->declenche, repli) << seuil;
    EXPECT_EQ(s->consignes()->consigne, repli ? "repli" : "") << seuil;
    if (repli) {
      const glm::vec3 r = b.p->logistique()->point_repli(Unite::KOSTRAVA);
      EXPECT_EQ(s->ordre(), "tenir");
      EXPECT_DOUBLE_EQ(s->zone_rayon, 45.0);
      EXPECT_LT(au_sol(s->zone_centre, r), 1.0);
      EXPECT_TRUE(b.journal.contient("[kervo] repli (Kostrava) : pertes 50 % >= seuil 50 %\n"));
      EXPECT_TRUE(b.message("L'ennemi se replie"));
      // Déclenché une seule fois ; le groupe reste tant qu'un membre vit, puis il est oublié.
      b.journal.vider();
      b.c->_verifier_replis();
      EXPECT_FALSE(b.journal.contient("repli ("));
      ASSERT_EQ(b.c->groupes_repli.size(), 1u);
      s->_detruire();
      EXPECT_TRUE(b.c->groupes_repli.empty());
    }
  }
}

TEST(Consignes, ReplisDuJoueurEtGroupeMortOublie) {
  Champ b;
  Unite* a = b.poser("bastion", -600, 150);
  Unite* s = b.poser("bastion", -580, 150);
  Unite* x = b.poser("bastion", -560, 150);
  b.c->seuil({a, s}, 0.25);
  b.c->seuil({x}, 0.75);
  s->pv = s->pv * 0.4;  // 30 % de pertes pour le groupe
  b.c->_verifier_replis();
  EXPECT_EQ(a->consignes()->consigne, "repli");
  EXPECT_TRUE(b.message("Repli : pertes de 30 % (seuil 25 %), retour à la base"));
  // Un groupe dont tous les membres sont morts avant le seuil ne déclenche rien et s'en va.
  x->vivant = false;
  b.c->_verifier_replis();
  EXPECT_EQ(b.c->groupes_repli.size(), 1u);
  EXPECT_EQ(b.c->groupes_repli[0], a->consignes()->repli_groupe);
}

TEST(Consignes, TenirEngageEtRompt) {
  // Rayon 90 m : engage jusqu'à 250 m du centre, rompt au-delà de 410 m.
  struct Cas {
    float ennemi;         // distance de l'ennemi au centre
    bool deja_attaque;    // l'unité le poursuit déjà
    std::string attendu;  // ordre après le passage
  };
  const std::vector<Cas> cas = {{240, false, "attaquer"}, {260, false, "tenir"}, {400, true, "attaquer"},
                                {420, true, "tenir"}};
  for (const Cas& k : cas) {
    Champ b;
    Unite* u = b.poser("bastion", -600, 150);
    b.c->tenir({u});
    EXPECT_EQ(u->consignes()->consigne, "tenir");
    EXPECT_DOUBLE_EQ(u->zone_rayon, Consignes::RAYON_TENIR);
    const glm::vec3 centre = u->consignes()->cons_a;
    Unite* e = b.ennemi(centre.x + k.ennemi, centre.z);
    if (k.deja_attaque) {
      jeu::AccesEssai::ordre(*u) = "attaquer";
      u->cible_ordre = e;
    }
    b.c->_executer(*u);
    EXPECT_EQ(u->ordre(), k.attendu) << k.ennemi;
    EXPECT_EQ(u->cible_ordre.get(), k.attendu == "attaquer" ? e : nullptr) << k.ennemi;
  }
  // Sans arme (un Écho) : il ne poursuit personne, il regagne son poste.
  Champ b;
  Unite* echo = b.poser("echo", -600, 150);
  b.c->tenir({echo}, glm::vec3(-600, 0, 150), 60.0);
  b.ennemi(-500, 150);
  jeu::AccesEssai::ordre(*echo) = "aucun";
  b.c->_executer(*echo);
  EXPECT_EQ(echo->ordre(), "tenir");
}

TEST(Consignes, PatrouilleEnFormationAvecPause) {
  Champ b;
  std::vector<Unite*> v;
  for (int i = 0; i < 4; ++i) v.push_back(b.poser("bastion", -650.0f + 20.0f * i, 150));
  const glm::vec3 a(-650, 0, 150), fin(-350, 0, 150);
  b.c->patrouiller(v, a, fin);
  // Trois de front à 20 m, le quatrième 12 m derrière celui du milieu (vers -x en allant vers +x).
  const std::vector<glm::vec3> decalages = {{0, 0, -20}, {0, 0, 0}, {0, 0, 20}, {-12, 0, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(glm::distance(v[i]->consignes()->cons_decalage, decalages[i]), 0.0f, 1e-4f) << i;
    EXPECT_EQ(v[i]->ordre(), "patrouille");
    EXPECT_LT(au_sol(v[i]->destination(), fin + decalages[i]), 8.0) << i;
  }
  // Arrivé au bout : 4 s d'attente (huit passages), puis demi-tour.
  Unite* u = v[1];
  u->arreter();
  for (int k = 1; k < 8; ++k) {
    b.c->_executer(*u);
    EXPECT_TRUE(u->consignes()->cons_vers_b) << k;
  }
  b.c->_executer(*u);
  EXPECT_FALSE(u->consignes()->cons_vers_b);
  EXPECT_EQ(u->consignes()->cons_allers, 1);
  EXPECT_DOUBLE_EQ(u->consignes()->cons_pause, 0.0);
  EXPECT_LT(au_sol(u->destination(), a), 8.0);
  // Un ennemi vu à moins de 300 m de l'unité : attaqué ; au-delà, ignoré.
  for (const auto& [d, attaque] : std::vector<std::pair<float, bool>>{{310.0f, false}, {290.0f, true}}) {
    Unite* e = b.ennemi(u->position().x + d, u->position().z);
    b.c->_executer(*u);
    EXPECT_EQ(u->ordre() == "attaquer", attaque) << d;
    e->vivant = false;
  }
  // La cible tombée, la patrouille reprend.
  jeu::AccesEssai::ordre(*u) = "aucun";
  b.c->_executer(*u);
  EXPECT_EQ(u->ordre(), "patrouille");
  EXPECT_FALSE(u->route.empty());
}

TEST(Consignes, EscorteAttendSurLaMsrPuisSuitLeCamion) {
  Champ b;
  std::vector<Unite*> v;
  for (int i = 0; i < 6; ++i) v.push_back(b.poser("furet", -600.0f + 15.0f * i, 150));
  b.c->escorter(v);
  const std::vector<float> cotes = {-14, 14, -20, 20, -26, 26};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i]->consignes()->cons_decalage, glm::vec3(cotes[i], 0, 0)) << i;
    EXPECT_TRUE(v[i]->route.empty()) << i;  // rien avant le prochain passage
  }
  // Pas de convoi : attente au point à 70 % de la MSR, décalage compris.
  Unite* u = v[0];
  b.c->_executer(*u);
  EXPECT_EQ(u->ordre(), "escorte");
  const glm::vec3 attente = b.p->logistique()->point_msr(Unite::ARVEL, 0.7) + glm::vec3(-14, 0, 0);
  EXPECT_LT(au_sol(u->destination(), attente), 8.0);
  // Un convoi sur la route : 12 m derrière le camion, 14 m à sa gauche (cap vers +x : gauche = -z).
  Unite* camion = b.poser("mulet", -300, 150);
  auto convoi = std::make_shared<jeu::Convoi>();
  convoi->camp = Unite::ARVEL;
  convoi->etat = "route";
  convoi->camions = {camion};
  b.p->logistique()->camp(Unite::ARVEL).convois.push_back(convoi);
  for (std::size_t i = 0; i < 2; ++i) {
    b.c->_executer(*v[i]);
    EXPECT_EQ(v[i]->consignes()->cons_escorte.get(), camion);
    const glm::vec3 place = camion->position() + glm::vec3(-12, 0, i == 0 ? -14 : 14);
    EXPECT_LT(au_sol(v[i]->destination(), place), 6.0) << i;
  }
  // Un ennemi vu près du camion (moins de 280 m de lui) : l'escorte l'attaque.
  for (const auto& [d, attaque] : std::vector<std::pair<float, bool>>{{290.0f, false}, {270.0f, true}}) {
    Unite* e = b.ennemi(camion->position().x + d, camion->position().z);
    b.c->_executer(*u);
    EXPECT_EQ(u->ordre() == "attaquer", attaque) << d;
    e->vivant = false;
  }
}

TEST(Consignes, SuspendueParLaSectionLeFeuOuLeCamp) {
  Champ b;
  Unite* u = b.poser("bastion", -600, 150);
  b.c->tenir({u});
  jeu::AccesEssai::ordre(*u) = "aucun";
  // Consigne suspendue pendant 12 s (réaction au feu) ou sous une mission de section autre qu'escorte.
  u->consignes()->cons_libre_jusqu = b.p->temps() + 12.0;
  b.c->_executer(*u);
  EXPECT_EQ(u->ordre(), "aucun");
  u->consignes()->cons_libre_jusqu = -1.0;
  u->section = std::make_shared<jeu::Section>();
  u->section->mission = "attaquer";
  b.c->_executer(*u);
  EXPECT_EQ(u->ordre(), "aucun");
  u->section->mission = "escorter";
  b.c->_executer(*u);
  EXPECT_EQ(u->ordre(), "tenir");
  u->section = nullptr;
  // Camp coupé : la consigne reste sans rien faire, mais le seuil joue toujours (un ennemi au loin
  // garde la bataille ouverte).
  b.poser("tarkan", 600, -300, Unite::KOSTRAVA);
  b.c->actif[Unite::ARVEL] = false;
  jeu::AccesEssai::ordre(*u) = "aucun";
  b.avancer(1.0);
  EXPECT_EQ(u->consignes()->consigne, "tenir");
  EXPECT_EQ(u->ordre(), "aucun");
  Unite* v = b.poser("bastion", -580, 150);
  b.c->seuil({u, v}, 0.25);
  v->pv = 0.0;
  b.avancer(1.0);
  EXPECT_EQ(u->consignes()->consigne, "repli");
  EXPECT_EQ(u->ordre(), "tenir");
}
