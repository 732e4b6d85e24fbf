// L'adversaire : choix de cible, bonds du peloton, ravitaillement, réaction au feu, renforts. Sur le
// vrai champ de bataille vidé de ses unités, les groupes remplis par l'essai et chaque pensée appelée
// à la main ; les sections sont une doublure qui note les missions demandées.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/maths/maths.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/sections.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::GroupeIA;
using jeu::IAKostrava;
using jeu::Unite;

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

struct SectionsNotees : jeu::Sections {
  std::vector<std::pair<std::string, Unite*>> missions;
  int annulations = 0;
  void mission(const std::shared_ptr<jeu::Section>&, const std::string& cle, std::optional<glm::vec3>,
               Unite* cible) override {
    missions.emplace_back(cle, cible);
  }
  void annuler(const std::vector<Unite*>&) override { ++annulations; }
};

struct Adversaire : essai::BatailleEssai {
  IAKostrava* ia = nullptr;
  SectionsNotees* sections = nullptr;
  moteur::CaptureJournal journal;
  Adversaire() {
    ouvrir("arvel");
    avancer(0.1);  // l'installation de l'IA, une image après sa création
    ia = p->ia().get();
    // Chaque pensée est appelée par l'essai ; les consignes ne tournent pas non plus d'elles-mêmes.
    ia->regler_mode(moteur::ModeTraitement::desactive);
    p->consignes()->regler_mode(moteur::ModeTraitement::desactive);
    p->logistique()->regler_mode(moteur::ModeTraitement::desactive);
    for (Unite* u : p->liste_unites()) p->retirer_unite(u);
    sections = p->creer<SectionsNotees>();
    sections->jeu = p;
    p->brancher(moteur::Lien<jeu::Sections>(sections));
    ia->peloton = nullptr;
    for (GroupeIA& g : ia->groupes) {
      g.unites.clear();
      g.cible = nullptr;
      if (g.etat == "attente") g.etat = "consigne";
    }
    journal.vider();
  }
  Unite* poser(const std::string& type, float x, float z, int camp = Unite::KOSTRAVA) {
    Unite* u = p->_nouvelle(type, camp, {x, 0.0f, z}, -moteur::PI / 2.0);
    u->regler_position({x, p->terrain()->hauteur(x, z), z});
    return u;
  }
  // Une unité du joueur vue par l'adversaire.
  Unite* vue(const std::string& type, float x, float z) {
    Unite* u = poser(type, x, z, Unite::ARVEL);
    u->visible_pour[Unite::KOSTRAVA] = true;
    return u;
  }
  GroupeIA& groupe(const std::string& nom, const std::vector<Unite*>& membres) {
    GroupeIA& g = *ia->groupe(nom);
    for (Unite* u : membres) g.unites.push_back(u);
    return g;
  }
};

}  // namespace

TEST(IA, InstallationDesGroupesEtDesRoles) {
  essai::BatailleEssai b;
  b.ouvrir("arvel");
  b.avancer(0.1);
  IAKostrava& ia = *b.p->ia();
  ASSERT_TRUE(ia.installee);
  ASSERT_EQ(ia.groupes.size(), 3u);
  const auto types = [](const GroupeIA& g) {
    std::vector<std::string> v;
    for (const auto& u : g.unites) v.push_back(u->type);
    return v;
  };
  EXPECT_EQ(ia.groupes[0].nom, "choc");
  EXPECT_EQ(types(ia.groupes[0]), (std::vector<std::string>{"tarkan", "tarkan"}));
  EXPECT_EQ(ia.groupes[0].etat, "attente");
  EXPECT_DOUBLE_EQ(ia.groupes[0].attente, 45.0);
  EXPECT_EQ(types(ia.groupes[1]), (std::vector<std::string>{"tarkan", "echo"}));
  EXPECT_EQ(ia.groupes[1].etat, "garde");
  EXPECT_EQ(types(ia.groupes[2]), (std::vector<std::string>{"furet"}));
  EXPECT_DOUBLE_EQ(ia.groupes[2].attente, 3.0);
  EXPECT_EQ(ia.guetteur->type, "ombres");
  // La garde tient la carrière dès le départ, rayon 60 m.
  for (const auto& u : ia.groupes[1].unites) {
    EXPECT_EQ(u->consignes()->consigne, "tenir");
    EXPECT_LT(au_sol(u->consignes()->cons_a, ia._carriere), 1.0);
    EXPECT_DOUBLE_EQ(u->zone_rayon, 60.0);
  }
  // Le drone tourne au-delà du pont, la patrouille va de l'entrepôt au pont.
  const glm::vec2 pont = b.p->terrain()->pont.centre;
  ASSERT_TRUE(ia.grive);
  EXPECT_LT(au_sol(ia.grive->destination(), {pont.x + 140.0f, 0.0f, pont.y - 60.0f}), 1.0);
  EXPECT_LT(au_sol(ia._patrouille_b, {pont.x + 95.0f, 0.0f, pont.y + 20.0f}), 1e-3);
  for (const jeu::Gisement& g : b.p->logistique()->gisements)
    if (g.genre == "entrepot") {
      EXPECT_EQ(ia._patrouille_a, g.pos);
    }
}

TEST(IA, CibleUnConvoiDAbordPuisLePlusProche) {
  struct Cas {
    std::string groupe;
    float mulet;   // distance d'un camion de convoi vu (0 : aucun)
    float char_;   // distance d'un char vu (0 : aucun)
    bool grand;    // grande carte : distances multipliées par 5
    std::string attendu;  // "mulet", "char" ou ""
  };
  const std::vector<Cas> cas = {
      {"choc", 1050, 200, false, "mulet"},  {"choc", 1150, 200, false, "char"},  {"choc", 0, 690, false, "char"},
      {"choc", 0, 710, false, ""},          {"garde", 0, 340, false, "char"},   {"garde", 0, 360, false, ""},
      {"garde", 900, 0, false, "mulet"},    {"choc", 0, 1400, true, "char"},    {"garde", 0, 1400, true, "char"},
      {"escorte", 0, 500, false, "char"},
  };
  for (const Cas& k : cas) {
    Adversaire b;
    jeu::AccesEssai(b.p).config().carte.grand = k.grand;  // les distances de l'IA seules, sur la petite carte
    Unite* a = b.poser(k.groupe == "escorte" ? "furet" : "tarkan", -650, 0);
    GroupeIA& g = b.groupe(k.groupe, {a});
    Unite* m = k.mulet > 0 ? b.vue("mulet", -650 + k.mulet, 0) : nullptr;
    Unite* c = k.char_ > 0 ? b.vue("bastion", -650 + k.char_, 10) : nullptr;
    b.ia->_penser(g);
    Unite* attendu = k.attendu == "mulet" ? m : k.attendu == "char" ? c : nullptr;
    EXPECT_EQ(g.cible.get(), attendu) << k.groupe << " " << k.mulet << " " << k.char_;
    EXPECT_EQ(a->ordre() == "attaquer" && a->cible_ordre.get() == attendu, attendu != nullptr) << k.groupe;
    // Le convoi pris pour cible : une ligne et un avertissement, la première fois seulement.
    const std::string ligne = "[kervo] IA : le groupe " + k.groupe + " attaque un convoi\n";
    EXPECT_EQ(b.journal.contient(ligne), attendu == m && m) << k.groupe;
    EXPECT_EQ(b.journal.contient("message : Un de nos convois est pris pour cible !"), attendu == m && m);
    b.journal.vider();
    b.ia->_penser(g);
    EXPECT_FALSE(b.journal.contient("attaque un convoi"));
  }
}

TEST(IA, LePelotonBonditDeLoinPuisLesCharsAttaquent) {
  Adversaire b;
  Unite* t1 = b.poser("tarkan", -650, 0);
  Unite* t2 = b.poser("tarkan", -650, 20);
  GroupeIA& g = b.groupe("choc", {t1, t2});
  auto peloton = std::make_shared<jeu::Section>();
  peloton->genre = "peloton";
  t1->section = t2->section = peloton;
  b.ia->peloton = peloton;
  Unite* e = b.vue("bastion", -150, 10);  // 500 m
  // Au-delà de 280 m : la mission d'attaque par bonds, une seule fois tant qu'elle court.
  b.ia->_penser(g);
  ASSERT_EQ(b.sections->missions.size(), 1u);
  EXPECT_EQ(b.sections->missions[0], std::make_pair(std::string("attaquer"), e));
  EXPECT_EQ(g.cible.get(), e);
  EXPECT_NE(t1->ordre(), "attaquer");
  peloton->mission = "attaquer";
  peloton->cible = e;
  b.ia->_penser(g);
  EXPECT_EQ(b.sections->missions.size(), 1u);
  // Sur le point d'être atteinte par l'assaut : il suit son cours.
  e->regler_position({-400, e->position().y, 10});
  peloton->etat = "assaut";
  b.ia->_penser(g);
  EXPECT_EQ(b.sections->annulations, 0);
  EXPECT_NE(t1->ordre(), "attaquer");
  // Sans assaut en cours : la mission prend fin, les chars attaquent eux-mêmes.
  peloton->etat = "bond";
  b.ia->_penser(g);
  EXPECT_EQ(b.sections->annulations, 1);
  EXPECT_EQ(t1->ordre(), "attaquer");
  EXPECT_EQ(t2->cible_ordre.get(), e);
  // Un convoi lointain n'est jamais confié aux bonds.
  Unite* m = b.vue("mulet", 300, 0);
  b.ia->_penser(g);
  EXPECT_EQ(b.sections->missions.size(), 1u);
  EXPECT_EQ(t1->cible_ordre.get(), m);
}

TEST(IA, RavitaillementALaBase) {
  // Munitions sous 25 % ou carburant sous 15 % de leur maximum : retour à la base.
  struct Cas {
    int munitions;
    double carburant;  // fraction du maximum
    bool part;
  };
  for (const Cas& k : std::vector<Cas>{{7, 1.0, true}, {8, 1.0, false}, {32, 0.14, true}, {32, 0.15, false}}) {
    Adversaire b;
    Unite* t = b.poser("tarkan", -650, 0);
    GroupeIA& g = b.groupe("choc", {t});
    ASSERT_EQ(t->munitions_max, 32);
    t->munitions = k.munitions;
    t->carburant = k.carburant * t->carburant_max;
    t->consignes()->consigne = "patrouiller";
    b.ia->_penser(g);
    EXPECT_EQ(t->a_etiquette("ravit"), k.part) << k.munitions << " " << k.carburant;
    if (!k.part) continue;
    const glm::vec3 base = b.p->logistique()->camp(IAKostrava::CAMP).base_pos;
    EXPECT_EQ(t->consignes()->consigne, "");
    EXPECT_EQ(t->ordre(), "tenir");
    EXPECT_DOUBLE_EQ(t->zone_rayon, 40.0);
    EXPECT_LT(au_sol(t->zone_centre, base), 1.0);
    // Plein (95 % du carburant suffit) : retour à la consigne du groupe.
    t->munitions = 32;
    t->carburant = 0.95 * t->carburant_max;
    b.ia->_penser(g);
    EXPECT_FALSE(t->a_etiquette("ravit"));
    EXPECT_EQ(t->consignes()->consigne, "patrouiller");
    EXPECT_DOUBLE_EQ(t->consignes()->seuil_repli, 0.5);
    // La base perdue : il rentre au devoir tel qu'il est.
    t->munitions = 2;
    b.ia->_penser(g);
    ASSERT_TRUE(t->a_etiquette("ravit"));
    b.p->logistique()->camp(IAKostrava::CAMP).etat = "detruite";
    b.ia->_penser(g);
    EXPECT_FALSE(t->a_etiquette("ravit"));
    EXPECT_EQ(t->consignes()->consigne, "patrouiller");
  }
}

TEST(IA, ReactionAuFeu) {
  Adversaire b;
  Unite* t1 = b.poser("tarkan", -650, 0);
  Unite* t2 = b.poser("tarkan", -650, 20);
  Unite* gardien = b.poser("tarkan", -600, 100);
  GroupeIA& choc = b.groupe("choc", {t1, t2});
  b.groupe("garde", {gardien});
  const glm::vec3 origine(-350, 0, 0);
  // La garde ne bouge pas.
  b.ia->sous_le_feu(*gardien, origine);
  EXPECT_TRUE(gardien->route.empty());
  // Le choc sans cible vue : vers l'origine du tir, consignes suspendues 12 s.
  t2->consignes()->consigne = "repli";  // un membre qui se replie ne suit pas
  b.ia->sous_le_feu(*t1, origine);
  EXPECT_EQ(b.sections->annulations, 1);
  EXPECT_DOUBLE_EQ(t1->consignes()->cons_libre_jusqu, b.p->temps() + 12.0);
  EXPECT_LT(au_sol(t1->destination(), origine), 15.0);
  EXPECT_TRUE(t2->route.empty());
  // Déjà au combat contre une cible vue : rien.
  t1->arreter();
  choc.cible = b.vue("bastion", -300, 0);
  b.ia->sous_le_feu(*t1, origine);
  EXPECT_TRUE(t1->route.empty());
  // Une unité hors des groupes non plus.
  Unite* seul = b.poser("fusiliers", -650, -40);
  b.ia->sous_le_feu(*seul, origine);
  EXPECT_TRUE(seul->route.empty());
}

TEST(IA, DestructionAvanceLaPensee) {
  Adversaire b;
  Unite* u = b.poser("tarkan", -650, 0);
  for (const auto& [avant, apres] : std::vector<std::pair<double, double>>{{1.2, 0.2}, {0.1, 0.1}}) {
    b.ia->_t_pense = avant;
    b.ia->unite_perdue(*u);
    EXPECT_DOUBLE_EQ(b.ia->_t_pense, apres);
  }
}

TEST(IA, RenfortsSelonLeurType) {
  Adversaire b;
  IAKostrava& ia = *b.ia;
  ia.groupes[0].etat = "attente";
  Unite* t1 = b.poser("tarkan", -650, 0);
  b.groupe("choc", {t1});
  // Un Tarkan rejoint le choc tant qu'il y manque un char, ensuite la garde (consigne aussitôt).
  Unite* r1 = b.poser("tarkan", -650, 40);
  ia.renfort_arrive(*r1);
  EXPECT_EQ(ia.groupes[0].unites.size(), 2u);
  EXPECT_EQ(r1->consignes()->consigne, "");  // le choc attend encore
  Unite* r2 = b.poser("tarkan", -650, 80);
  ia.renfort_arrive(*r2);
  EXPECT_EQ(ia.groupes[1].unites.back().get(), r2);
  EXPECT_EQ(r2->consignes()->consigne, "tenir");
  // Un Furet rejoint l'escorte vide, un second la garde.
  Unite* f1 = b.poser("furet", -650, 120);
  Unite* f2 = b.poser("furet", -650, 140);
  ia.renfort_arrive(*f1);
  ia.renfort_arrive(*f2);
  EXPECT_EQ(ia.groupes[2].unites.back().get(), f1);
  EXPECT_EQ(f1->consignes()->consigne, "escorter");
  EXPECT_EQ(ia.groupes[1].unites.back().get(), f2);
  // Les rôles : pris seulement quand le titulaire est mort.
  Unite* s1 = b.poser("sapeurs", -650, 160);
  Unite* s2 = b.poser("sapeurs", -650, 180);
  ia.renfort_arrive(*s1);
  ia.renfort_arrive(*s2);
  EXPECT_EQ(ia.sapeurs.get(), s1);
  s1->vivant = false;
  ia.renfort_arrive(*s2);
  EXPECT_EQ(ia.sapeurs.get(), s2);
  // L'infanterie : les morts retirés, la section renvoyée tenir à la prochaine pensée.
  Unite* i1 = b.poser("fusiliers", -650, 200);
  Unite* i2 = b.poser("fusiliers", -650, 220);
  ia.infanterie = {i1};
  i1->vivant = false;
  ia.section_inf = std::make_shared<jeu::Section>();
  ia.section_inf->mission = "tenir";
  ia.renfort_arrive(*i2);
  ASSERT_EQ(ia.infanterie.size(), 1u);
  EXPECT_EQ(ia.infanterie[0].get(), i2);
  EXPECT_EQ(ia.section_inf->mission, "");
  EXPECT_EQ(ia.groupes[1].unites.size(), 2u);  // ni sapeurs ni fusiliers dans les groupes
}

TEST(IA, GuetteurFlaneAuVillagePuisRentreDemasque) {
  Adversaire b;
  IAKostrava& ia = *b.ia;
  const glm::vec2 v = b.p->terrain()->village_centre;
  Unite* g = b.p->_nouvelle("ombres", IAKostrava::CAMP, {v.x, 0.0f, v.y}, 0.0);
  jeu::AccesEssai::deguise(*g) = true;
  ia.guetteur = g;
  int departs = 0;
  for (int k = 0; k < 80; ++k) {
    ia._guetter();
    if (g->route.empty()) continue;
    ++departs;
    EXPECT_EQ(g->ordre(), "trajet");
    EXPECT_LT(au_sol(g->destination(), {v.x, 0.0f, v.y}), 95.0);
    g->arreter();
  }
  // Un tirage sur quatre environ.
  EXPECT_GT(departs, 8);
  EXPECT_LT(departs, 35);
  // En route, ou démasqué : plus de flânerie ; démasqué, il rentre à sa base.
  jeu::AccesEssai::deguise(*g) = false;
  ia._guetter();
  EXPECT_TRUE(g->route.empty());
  ia.guetteur_demasque(*g);
  EXPECT_LT(au_sol(g->destination(), b.p->logistique()->camp(IAKostrava::CAMP).base_pos), 30.0);
  Unite* autre = b.poser("ombres", v.x + 20, v.y);
  ia.guetteur_demasque(*autre);
  EXPECT_TRUE(autre->route.empty());
}

TEST(IA, CiblesArtiGardeLesVingtDernieres) {
  IAKostrava ia;
  for (int i = 0; i < 25; ++i) ia.noter_cible_arti({"unité repérée", "n" + std::to_string(i), {}});
  ASSERT_EQ(ia.cibles_arti.size(), 20u);
  EXPECT_EQ(ia.cibles_arti.front().nom, "n5");
  EXPECT_EQ(ia.cibles_arti.back().nom, "n24");
}
