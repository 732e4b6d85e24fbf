// Logistique sur le terrain : récolte des gisements, ravitaillement, dépannage et réparation, dessin
// et repérage des MSR, sur une vraie bataille sans affichage dont on ne garde que les deux bases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scripts/appui/capacites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

using jeu::CampLogistique;
using jeu::Gisement;
using jeu::Logistique;
using jeu::Principal;
using jeu::Unite;

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Capacités qui notent chaque gisement pris qu'on leur annonce.
struct CapacitesNotees : jeu::Capacites {
  std::vector<std::string> pris;
  void objectif_pris(const Gisement& g) override { pris.push_back(g.nom); }
};

// Une bataille ouverte dont il ne reste que les deux bases ; les messages du joueur sont gardés.
// On n'avance pas la bataille : chaque tour de la logistique est appelé à la main.
struct Terrain0 {
  essai::BatailleEssai b;
  Principal* p = nullptr;
  std::vector<std::string> fil;
  Terrain0() {
    p = b.ouvrir();
    for (Unite* u : p->liste_unites())
      if (u != l().camp(0).base.get() && u != l().camp(1).base.get()) p->retirer_unite(u);
    p->evenements.message.connecter([this](const std::string& t, const moteur::Couleur&) { fil.push_back(t); });
  }
  Logistique& l() { return *p->logistique(); }
  // Posée exactement au point demandé (la fabrique, elle, cherche un point libre).
  Unite* poser(const std::string& type, int camp, glm::vec3 pos) {
    Unite* u = p->_nouvelle(type, camp, pos, 0.0);
    pos.y = p->terrain()->hauteur(pos.x, pos.z);
    u->regler_position(pos);
    return u;
  }
  Unite* epave(const std::string& type, int camp, const glm::vec3& pos) {
    Unite* e = poser(type, camp, pos);
    e->vivant = false;
    e->epave_etat = "carte";
    return e;
  }
  int vus(const std::string& t) const { return static_cast<int>(std::count(fil.begin(), fil.end(), t)); }
};

Gisement& gisement(Logistique& l, const std::string& genre) {
  for (Gisement& g : l.gisements)
    if (g.genre == genre) return g;
  return l.gisements.front();
}

glm::vec3 decale(const glm::vec3& p, float dx, float dz) { return p + glm::vec3(dx, 0.0f, dz); }

}  // namespace

// --- Gisements ---

TEST(Recolte, GisementsCreesAvecLeurMatiereEtLeurStock) {
  Terrain0 t;
  ASSERT_EQ(t.l().gisements.size(), 5u);
  for (const Gisement& g : t.l().gisements) {
    EXPECT_EQ(g.matiere, Logistique::MATIERE_GISEMENT.at(g.genre)) << g.nom;
    EXPECT_EQ(g.stock, g.stock_max);
    EXPECT_EQ(g.stock_max, g.genre == "terres_rares" ? 90.0 : 200.0) << g.nom;
    EXPECT_EQ(g.occupant, -1);
    EXPECT_FALSE(g.recolte || g.pris || g.annonce);
    EXPECT_NEAR(g.pos.y, t.p->terrain()->hauteur(g.pos.x, g.pos.z), 1e-3);
  }
  EXPECT_EQ(gisement(t.l(), "carburant").matiere, "petrole");
  EXPECT_EQ(gisement(t.l(), "entrepot").matiere, "nourriture");
}

// Qui tient un gisement et ce qu'un tour de récolte rapporte.
TEST(Recolte, TableDesOccupants) {
  struct Cas {
    const char* nom;
    const char* genre;
    std::vector<std::pair<std::string, int>> presents;  // types et camps posés à 20 m
    int occupant;
    double recolte_joueur, recolte_ennemi;
  };
  const Cas cas[] = {
      {"char seul", "carburant", {{"tarkan", 0}}, 0, 0.3, 0.0},
      {"terres rares", "terres_rares", {{"tarkan", 0}}, 0, 0.15, 0.0},
      {"ennemi seul", "mine", {{"tarkan", 1}}, 1, 0.0, 0.3},
      {"disputé", "mine", {{"tarkan", 0}, {"bastion", 1}}, 2, 0.0, 0.0},
      {"camion de convoi", "carriere", {{"mulet", 0}}, -1, 0.0, 0.0},
      {"drone", "carriere", {{"grive", 0}}, -1, 0.0, 0.0},
      {"base", "carriere", {{"relais", 1}}, -1, 0.0, 0.0},
      {"ravitailleur", "entrepot", {{"castor", 0}}, 0, 0.3, 0.0},
      {"dépanneur contre camion", "entrepot", {{"bison", 1}, {"mulet", 0}}, 1, 0.0, 0.3},
  };
  for (const Cas& c : cas) {
    Terrain0 t;
    Gisement& g = gisement(t.l(), c.genre);
    for (const auto& [type, camp] : c.presents) t.poser(type, camp, decale(g.pos, 20.0f, 0.0f));
    t.l()._recolter(0.5);
    EXPECT_EQ(g.occupant, c.occupant) << c.nom;
    EXPECT_NEAR(t.l().camp(0).res_sur_place, c.recolte_joueur, 1e-9) << c.nom;
    EXPECT_NEAR(t.l().camp(1).res_sur_place, c.recolte_ennemi, 1e-9) << c.nom;
    EXPECT_NEAR(t.l().camp(0).detail_sur_place[g.matiere], c.recolte_joueur, 1e-9) << c.nom;
    EXPECT_NEAR(t.l().camp(0).recolte_totale, c.recolte_joueur, 1e-9) << c.nom;
    EXPECT_NEAR(g.stock, g.stock_max - c.recolte_joueur - c.recolte_ennemi, 1e-9) << c.nom;
    EXPECT_EQ(g.recolte, c.recolte_joueur + c.recolte_ennemi > 0.0) << c.nom;
  }
}

// Le rayon de 50 m compte sa borne ; un gisement se vide au bout de son stock, le dernier tour ne
// prenant que le reste ; vide, il se tient encore sans rien donner ; sans base, rien n'est récolté.
TEST(Recolte, RayonEpuisementEtBasePerdue) {
  Terrain0 t;
  Gisement& g = gisement(t.l(), "terres_rares");
  Unite* u = t.poser("tarkan", 0, decale(g.pos, 49.9f, 0.0f));
  int tours = 0;
  while (g.stock > 0.0 && tours < 1000) {
    t.l()._recolter(0.5);
    ++tours;
  }
  EXPECT_EQ(tours, 600);  // 90 à 0,15 par tour : 300 s
  EXPECT_NEAR(t.l().camp(0).res_sur_place, 90.0, 1e-6);
  EXPECT_EQ(t.vus("Récolte en cours : Terres rares"), 1);
  // Vide : tenu, plus rien.
  t.l()._recolter(0.5);
  EXPECT_EQ(g.occupant, 0);
  EXPECT_FALSE(g.recolte);
  EXPECT_NEAR(t.l().camp(0).res_sur_place, 90.0, 1e-6);
  // Le dernier tour prend le reste seulement.
  Gisement& m = gisement(t.l(), "mine");
  m.stock = 0.1;
  u->regler_position(decale(m.pos, 0.0f, 10.0f));
  t.l()._recolter(0.5);
  EXPECT_EQ(m.stock, 0.0);
  EXPECT_NEAR(t.l().camp(0).detail_sur_place["minerai"], 0.1, 1e-9);
  // Sans base : il tient et dispute encore, il ne récolte plus.
  Gisement& c = gisement(t.l(), "carburant");
  u->regler_position(decale(c.pos, 0.0f, 10.0f));
  t.l().camp(0).etat = "detruite";
  t.l()._recolter(0.5);
  EXPECT_EQ(c.occupant, 0);
  EXPECT_FALSE(c.recolte);
  EXPECT_EQ(c.stock, 200.0);
}

// Le crochet des capacités : une seule fois par gisement, au premier tour où le joueur le tient seul ;
// jamais pour une prise de l'ennemi, ni après une perte et une reprise.
TEST(Recolte, CrochetDePriseUneFois) {
  Terrain0 t;
  auto* cap = t.p->creer<CapacitesNotees>();
  cap->jeu = t.p;
  t.p->brancher(moteur::Lien<jeu::Capacites>(cap));
  Gisement& g = gisement(t.l(), "entrepot");
  Unite* ennemi = t.poser("tarkan", 1, decale(g.pos, 0.0f, 10.0f));
  t.l()._recolter(0.5);
  EXPECT_TRUE(cap->pris.empty());
  Unite* ami = t.poser("tarkan", 0, decale(g.pos, 10.0f, 0.0f));
  t.l()._recolter(0.5);  // disputé
  EXPECT_TRUE(cap->pris.empty());
  ennemi->regler_position(decale(g.pos, 0.0f, 400.0f));
  t.l()._recolter(0.5);
  t.l()._recolter(0.5);
  EXPECT_EQ(cap->pris, std::vector<std::string>{"Entrepôt de vivres"});
  EXPECT_TRUE(g.pris);
  // Perdu puis repris : rien de plus.
  ami->regler_position(decale(g.pos, 0.0f, 400.0f));
  ennemi->regler_position(decale(g.pos, 0.0f, 10.0f));
  t.l()._recolter(0.5);
  ennemi->regler_position(decale(g.pos, 0.0f, 400.0f));
  ami->regler_position(decale(g.pos, 10.0f, 0.0f));
  t.l()._recolter(0.5);
  EXPECT_EQ(cap->pris.size(), 1u);
  EXPECT_EQ(t.vus("Récolte en cours : Entrepôt de vivres"), 1);
}

// --- Ravitaillement ---

TEST(Ravitaillement, ALaBase) {
  Terrain0 t;
  CampLogistique& cl = t.l().camp(0);
  const glm::vec3 base = cl.base_pos;
  // Réservoir vide : 14 tours à 7,5 %, 10 fournitures en tout ; annoncé au premier tour.
  Unite* u = t.poser("tarkan", 0, decale(base, 30.0f, 0.0f));
  u->munitions = u->munitions_max;
  u->carburant = 0.0;
  const double f0 = cl.fournitures;
  int tours = 0;
  while (u->carburant < u->carburant_max - 1.0 && tours < 100) {
    t.l()._ravitailler(0.5);
    ++tours;
  }
  EXPECT_EQ(tours, 14);
  EXPECT_NEAR(f0 - cl.fournitures, 10.0 * (u->carburant / u->carburant_max), 1e-9);
  EXPECT_GT(f0 - cl.fournitures, 9.9);
  EXPECT_EQ(t.vus(u->nom + " ravitaillé à la base"), 1);
  // Moins d'une unité de carburant manquante : rien.
  const double f1 = cl.fournitures;
  t.l()._ravitailler(0.5);
  EXPECT_EQ(cl.fournitures, f1);
}

TEST(Ravitaillement, MunitionsParPasEntiers) {
  Terrain0 t;
  CampLogistique& cl = t.l().camp(0);
  Unite* u = t.poser("tarkan", 0, decale(cl.base_pos, 30.0f, 0.0f));
  u->carburant = u->carburant_max;
  u->munitions_max = 30;
  u->munitions = 0;
  const double f0 = cl.fournitures;
  std::vector<int> suite;
  for (int k = 0; k < 11; ++k) {
    t.l()._ravitailler(0.5);
    suite.push_back(u->munitions);
  }
  EXPECT_EQ(suite, (std::vector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 30}));
  EXPECT_NEAR(f0 - cl.fournitures, 10.0, 1e-9);
}

// Une demi-fourniture : 5 % du réservoir, aucune munition (le pas ne se coupe pas), la base à 0 ;
// annoncé seulement quand ni le carburant ni les munitions ne manquent plus.
TEST(Ravitaillement, DemiFournitureEtAnnonceDesDeuxManques) {
  Terrain0 t;
  CampLogistique& cl = t.l().camp(0);
  Unite* u = t.poser("tarkan", 0, decale(cl.base_pos, 30.0f, 0.0f));
  u->carburant = 0.0;
  u->munitions = 0;
  ASSERT_GT(u->munitions_max, 0);
  cl.fournitures = 0.5;
  t.l()._ravitailler(0.5);
  EXPECT_NEAR(u->carburant / u->carburant_max, 0.05, 1e-9);
  EXPECT_EQ(u->munitions, 0);
  EXPECT_EQ(cl.fournitures, 0.0);
  EXPECT_EQ(t.vus(u->nom + " ravitaillé à la base"), 0);
  cl.fournitures = 100.0;
  t.l()._ravitailler(0.5);
  EXPECT_GT(u->munitions, 0);
  EXPECT_EQ(t.vus(u->nom + " ravitaillé à la base"), 1);
}

// Qui sert qui : la base à 80 m (pas au-delà, même périmètre agrandi), le Castor à 45 m, jamais lui-même.
TEST(Ravitaillement, SourcesEtPortees) {
  Terrain0 t;
  CampLogistique& cl = t.l().camp(0);
  cl.niveau = 3;  // périmètre de 140 m
  Unite* loin = t.poser("tarkan", 0, decale(cl.base_pos, 90.0f, 0.0f));
  loin->carburant = 0.0;
  const double f0 = cl.fournitures;
  t.l()._ravitailler(0.5);
  EXPECT_EQ(loin->carburant, 0.0);
  EXPECT_EQ(cl.fournitures, f0);
  // Un Castor à 40 m le sert et s'en vide ; il ne se sert pas lui-même.
  Unite* castor = t.poser("castor", 0, decale(cl.base_pos, 130.0f, 0.0f));
  castor->stock = 20.0;
  castor->carburant = 0.0;
  t.l()._ravitailler(0.5);
  EXPECT_GT(loin->carburant, 0.0);
  EXPECT_NEAR(castor->stock, 20.0 - 0.75, 1e-9);
  EXPECT_EQ(castor->carburant, 0.0);
  EXPECT_EQ(t.vus(loin->nom + " ravitaillé par le Castor"), 1);
  // Un second Castor sert le premier.
  Unite* autre = t.poser("castor", 0, decale(cl.base_pos, 150.0f, 0.0f));
  autre->stock = 10.0;
  t.l()._ravitailler(0.5);
  EXPECT_GT(castor->carburant, 0.0);
  EXPECT_LT(autre->stock, 10.0);
  // À la base sans fournitures : le Castor proche sert ; à la base, il refait son stock.
  cl.fournitures = 0.0;
  Unite* a_base = t.poser("tarkan", 0, decale(cl.base_pos, 20.0f, 0.0f));
  a_base->carburant = 0.0;
  castor->regler_position(decale(cl.base_pos, 40.0f, 0.0f));
  const double s0 = castor->stock;
  t.l()._ravitailler(0.5);
  EXPECT_GT(a_base->carburant, 0.0);
  EXPECT_LT(castor->stock, s0);
  cl.fournitures = 100.0;
  castor->carburant = castor->carburant_max;
  a_base->carburant = a_base->carburant_max;
  const double s1 = castor->stock;
  t.l()._ravitailler(0.5);
  EXPECT_NEAR(castor->stock, s1 + 5.0, 1e-9);
  EXPECT_NEAR(cl.fournitures, 95.0, 1e-9);
}

// --- Dépannage ---

TEST(Depannage, EpavesLibresEtOrdresRefuses) {
  Terrain0 t;
  const glm::vec3 b = t.l().camp(0).base_pos;
  Unite* bison = t.poser("bison", 0, decale(b, 100.0f, 0.0f));
  Unite* char_ = t.epave("tarkan", 0, decale(b, 150.0f, 0.0f));
  Unite* ennemie = t.epave("tarkan", 1, decale(b, 150.0f, 20.0f));
  Unite* fantassins = t.poser("fusiliers", 0, decale(b, 150.0f, 40.0f));
  fantassins->vivant = false;  // aucune épave à dépanner : son état reste vide
  Unite* tank = t.poser("tarkan", 0, decale(b, 200.0f, 0.0f));
  EXPECT_TRUE(t.l().epave_libre(char_, 0));
  EXPECT_FALSE(t.l().epave_libre(ennemie, 0));
  EXPECT_FALSE(t.l().epave_libre(fantassins, 0));
  EXPECT_FALSE(t.l().epave_libre(tank, 0));
  EXPECT_FALSE(t.l().a_reparer(tank, 0));
  tank->pv = 0.1 * tank->pv_max;
  EXPECT_TRUE(t.l().a_reparer(tank, 0));
  EXPECT_FALSE(t.l().a_reparer(tank, 1));
  // Pas un dépanneur, un dépanneur abandonné, une base perdue : refusé.
  Unite* castor = t.poser("castor", 0, decale(b, 100.0f, 10.0f));
  EXPECT_FALSE(t.l().ordre_depanner(*castor, *char_));
  bison->abandonnee = true;
  EXPECT_FALSE(t.l().peut_depanner(*bison, *char_));
  bison->abandonnee = false;
  t.l().camp(0).etat = "detruite";
  EXPECT_FALSE(t.l().peut_depanner(*bison, *char_));
  // La réparation, elle, ne demande pas de base.
  EXPECT_TRUE(t.l().peut_reparer(*bison, *tank));
  EXPECT_EQ(bison->depannage()->depannage, "");  // la question ne change rien
}

// Aller, accrocher à 16 m, remorquer 13 m derrière, déposer à 60 m de la base (périmètre agrandi ou non).
TEST(Depannage, RemorquageJusquALaBase) {
  Terrain0 t;
  CampLogistique& cl = t.l().camp(0);
  cl.niveau = 3;
  const glm::vec3 b = cl.base_pos;
  Unite* bison = t.poser("bison", 0, decale(b, 100.0f, 0.0f));
  Unite* e = t.epave("tarkan", 0, decale(b, 300.0f, 0.0f));
  ASSERT_TRUE(t.l().ordre_depanner(*bison, *e));
  EXPECT_EQ(bison->depannage()->depannage, "aller");
  EXPECT_EQ(bison->ordre(), "depanner");
  EXPECT_FALSE(bison->route.empty());
  // À 17 m : pas encore.
  bison->regler_position(decale(e->position(), -17.0f, 0.0f));
  t.l()._depanner();
  EXPECT_EQ(e->epave_etat, "carte");
  bison->regler_position(decale(e->position(), -16.0f, 0.0f));
  t.l()._depanner();
  EXPECT_EQ(e->epave_etat, "remorquee");
  EXPECT_EQ(bison->depannage()->depannage, "remorque");
  EXPECT_EQ(t.vus(bison->nom + " accroche l'épave de " + e->nom), 1);
  // La route mène au point de dépôt, 40 m de la base du côté du dépanneur.
  ASSERT_FALSE(bison->route.empty());
  EXPECT_NEAR(au_sol(bison->route.back(), b), 40.0, 3.0);
  t.l()._remorquer(1.0 / 30.0);
  EXPECT_NEAR(au_sol(e->position(), bison->position()), 13.0, 1e-3);
  EXPECT_NEAR(au_sol(e->position(), bison->position() - 13.0f * bison->avant()), 0.0, 1e-3);
  EXPECT_EQ(e->lacet, bison->lacet);
  // À 61 m, rien ; à 60 m, déposée (le périmètre agrandi n'y change rien).
  bison->regler_position(decale(b, 61.0f, 0.0f));
  t.l()._depanner();
  EXPECT_EQ(e->epave_etat, "remorquee");
  bison->regler_position(decale(b, 59.9f, 0.0f));
  t.l()._depanner();
  EXPECT_EQ(e->epave_etat, "base");
  ASSERT_EQ(cl.epaves_base.size(), 1u);
  EXPECT_EQ(cl.epaves_base[0].get(), e);
  EXPECT_EQ(bison->depannage()->depannage, "");
  EXPECT_EQ(bison->ordre(), "aucun");
  EXPECT_EQ(t.vus("Épave de " + e->nom + " déposée à la base : départ par le prochain convoi vers l'arrière"), 1);
}

// Un second dépanneur reprend l'épave au premier ; une épave remorquée retombe « carte » là où elle
// est quand son dépanneur est envoyé ailleurs ; une épave qui n'est plus libre fait lâcher la tâche.
TEST(Depannage, ReprisesEtLachers) {
  Terrain0 t;
  const glm::vec3 b = t.l().camp(0).base_pos;
  Unite* un = t.poser("bison", 0, decale(b, 100.0f, 0.0f));
  Unite* deux = t.poser("bison", 0, decale(b, 100.0f, 20.0f));
  Unite* e = t.epave("tarkan", 0, decale(b, 300.0f, 0.0f));
  ASSERT_TRUE(t.l().ordre_depanner(*un, *e));
  un->regler_position(decale(e->position(), -10.0f, 0.0f));
  t.l()._depanner();
  ASSERT_EQ(e->epave_etat, "remorquee");
  t.l()._remorquer(1.0 / 30.0);
  const glm::vec3 ou = e->position();
  // Remorquée : plus libre, un second ordre est refusé ; lâchée, elle reste où elle est.
  EXPECT_FALSE(t.l().ordre_depanner(*deux, *e));
  un->_lacher_remorque();
  EXPECT_EQ(e->epave_etat, "carte");
  EXPECT_EQ(e->position(), ou);
  // Deux sur la même épave : le premier lâche.
  ASSERT_TRUE(t.l().ordre_depanner(*un, *e));
  ASSERT_TRUE(t.l().ordre_depanner(*deux, *e));
  EXPECT_EQ(un->depannage()->depannage, "");
  EXPECT_EQ(un->depannage()->cible_epave.get(), nullptr);
  EXPECT_EQ(deux->depannage()->cible_epave.get(), e);
  // L'épave part autrement (abandonnée) : le dépanneur en route lâche.
  e->abandonnee = true;
  t.l()._depanner();
  EXPECT_EQ(deux->depannage()->depannage, "");
  EXPECT_EQ(deux->ordre(), "aucun");
}

// Libre, il cherche seul à moins de 450 m, les réparations d'abord, puis les épaves ; un ordre
// remorque à toute distance.
TEST(Depannage, RechercheSeul) {
  Terrain0 t;
  const glm::vec3 b = t.l().camp(0).base_pos;
  Unite* bison = t.poser("bison", 0, decale(b, 100.0f, 0.0f));
  Unite* e = t.epave("tarkan", 0, decale(b, 100.0f, 450.0f));
  t.l()._depanner();
  EXPECT_EQ(bison->depannage()->depannage, "");
  e->regler_position(decale(b, 100.0f, 449.0f));
  Unite* im = t.poser("tarkan", 0, decale(b, 100.0f, 300.0f));
  im->pv = 0.1 * im->pv_max;
  Unite* epave_proche = t.epave("bastion", 0, decale(b, 100.0f, 60.0f));
  t.l()._depanner();
  EXPECT_EQ(bison->depannage()->depannage, "reparer");
  EXPECT_EQ(bison->depannage()->cible_reparation.get(), im);
  EXPECT_EQ(t.vus(bison->nom + " part seul réparer " + im->nom + " (immobilisé)"), 1);
  // Un second dépanneur libre laisse la réparation prise et va à l'épave la plus proche.
  Unite* autre = t.poser("bison", 0, decale(b, 100.0f, 20.0f));
  t.l()._depanner();
  EXPECT_EQ(autre->depannage()->depannage, "aller");
  EXPECT_EQ(autre->depannage()->cible_epave.get(), epave_proche);
  EXPECT_EQ(t.vus(autre->nom + " part seul dépanner " + epave_proche->nom), 1);
  // Un dépanneur sous consigne ou en route ne cherche pas.
  Unite* occupe = t.poser("bison", 0, decale(b, 100.0f, 40.0f));
  occupe->donner_route({decale(b, 100.0f, 45.0f)});
  jeu::AccesEssai::ordre(*occupe) = "trajet";
  t.l()._depanner();
  EXPECT_EQ(occupe->depannage()->depannage, "");
  // Loin (plus de 450 m), l'ordre du joueur est pris quand même.
  Unite* tres_loin = t.epave("tarkan", 0, decale(b, 100.0f, -900.0f));
  EXPECT_TRUE(t.l().ordre_depanner(*occupe, *tres_loin));
}

// 30 s à moins de 20 m : la moitié des points au moins, et il roule de nouveau ; sans base aussi.
TEST(Depannage, ReparationSurPlace) {
  Terrain0 t;
  const glm::vec3 b = t.l().camp(0).base_pos;
  Unite* bison = t.poser("bison", 0, decale(b, 100.0f, 0.0f));
  Unite* im = t.poser("tarkan", 0, decale(b, 100.0f, 120.0f));
  im->pv = 0.1 * im->pv_max;
  EXPECT_EQ(im->vitesse_max(), 0.0);
  t.l().camp(0).etat = "detruite";
  ASSERT_TRUE(t.l().ordre_reparer(*bison, *im));
  // À 21 m : il s'approche sans réparer.
  bison->regler_position(decale(im->position(), 0.0f, -21.0f));
  t.l()._depanner();
  EXPECT_EQ(bison->reparation_t, 0.0);
  bison->regler_position(decale(im->position(), 0.0f, -20.0f));
  for (int k = 0; k < 59; ++k) t.l()._depanner();
  EXPECT_EQ(t.vus(bison->nom + " répare " + im->nom + " sur place (30 s)"), 1);
  EXPECT_NEAR(im->reparation_t, 29.5, 1e-9);
  EXPECT_LT(im->pv, 0.5 * im->pv_max);
  t.l()._depanner();
  EXPECT_GE(im->pv, 0.5 * im->pv_max);
  EXPECT_EQ(im->reparation_t, 0.0);
  EXPECT_EQ(bison->reparation_t, 0.0);
  EXPECT_EQ(bison->depannage()->depannage, "");
  EXPECT_GT(im->vitesse_max(), 0.0);
  EXPECT_EQ(t.vus(im->nom + " réparé sur place : il peut de nouveau rouler"), 1);
  // Sous réparation, une unité qui n'est plus immobilisée ne roule pas tant que le temps court.
  im->pv = 0.1 * im->pv_max;
  ASSERT_TRUE(t.l().ordre_reparer(*bison, *im));
  t.l()._depanner();
  im->pv = 0.3 * im->pv_max;
  EXPECT_FALSE(im->immobilisee());
  EXPECT_EQ(im->vitesse_max(), 0.0);
  t.l()._depanner();
  EXPECT_EQ(bison->depannage()->depannage, "reparer");
  // Le dépanneur détruit : la réparation est perdue.
  bison->_lacher_remorque();
  EXPECT_EQ(im->reparation_t, 0.0);
}

// Arrivée à l'arrière et perte : états, compteurs, messages.
TEST(Depannage, ArriveeEtPerteDesEpaves) {
  Terrain0 t;
  const glm::vec3 b = t.l().camp(0).base_pos;
  Unite* e = t.epave("tarkan", 0, decale(b, 10.0f, 0.0f));
  Unite* f = t.epave("bastion", 0, decale(b, 10.0f, 10.0f));
  t.l()._epave_arrivee(e);
  EXPECT_EQ(e->epave_etat, "arrivee");
  EXPECT_EQ(t.l().camp(0).epaves_rapatriees, 1);
  EXPECT_EQ(t.vus("Épave de " + e->nom + " arrivée à la base arrière : à réparer à l'atelier"), 1);
  f->epave_etat = "base";
  t.l().camp(0).epaves_base.emplace_back(f);
  // Une épave en remorque quand la base tombe : elle retombe sur la carte, le dépanneur s'arrête.
  Unite* bison = t.poser("bison", 0, decale(b, 300.0f, 0.0f));
  Unite* g = t.epave("furet", 0, decale(b, 310.0f, 0.0f));
  ASSERT_TRUE(t.l().ordre_depanner(*bison, *g));
  t.l()._depanner();
  ASSERT_EQ(g->epave_etat, "remorquee");
  t.l()._base_perdue(0, "detruite");
  EXPECT_EQ(g->epave_etat, "carte");
  EXPECT_EQ(bison->depannage()->depannage, "");
  EXPECT_EQ(bison->depannage()->cible_epave.get(), nullptr);
  EXPECT_EQ(f->epave_etat, "perdue");
  EXPECT_EQ(t.l().camp(0).epaves_perdues, 1);
  EXPECT_EQ(t.vus("Épave de " + f->nom + " perdue (restée à la base)"), 1);
}

// --- MSR : dessin et repérage ---

TEST(Msr, MorceauxAuDepart) {
  essai::BatailleEssai b;
  Principal* p = b.ouvrir();
  Logistique& l = *p->logistique();
  const auto [r0, n0] = l.msr_reperee(0);
  const auto [r1, n1] = l.msr_reperee(1);
  EXPECT_EQ(n0, 12);
  EXPECT_EQ(r0, n0);
  EXPECT_EQ(n1, 9);
  EXPECT_EQ(r1, 0);
  EXPECT_TRUE(l.camp(0).entree_reperee);
  EXPECT_FALSE(l.camp(1).entree_reperee);
  for (int c : {0, 1}) {
    const CampLogistique& cl = l.camp(c);
    for (std::size_t i = 0; i < cl.morceaux.size(); ++i) {
      const jeu::MorceauMsr& m = cl.morceaux[i];
      ASSERT_TRUE(m.mi.valide());
      EXPECT_EQ(m.mi->nom(), "MSR_" + std::to_string(c) + "_" + std::to_string(i));
      EXPECT_EQ(m.mi->visible(), c == 0);
      EXPECT_GE(m.points.size(), 2u);
      // Des points de repérage à moins de 20 m les uns des autres environ.
      for (std::size_t k = 1; k + (i == 0 ? 1 : 0) < m.points.size(); ++k)
        EXPECT_LT(au_sol(m.points[k - 1], m.points[k]), 20.0);
    }
    EXPECT_EQ(cl.morceaux.front().points.back(), cl.entree);
    // La piste s'arrête à plus de 24 m de la base.
    EXPECT_GT(au_sol(cl.morceaux.back().points.back(), cl.base_pos), 24.0);
  }
  EXPECT_NE(l.trouver("Gisements"), nullptr);
}

// Une unité au milieu de la MSR ennemie repère les morceaux proches seulement ; l'entrée reste
// cachée jusqu'au premier morceau ; l'annonce une fois ; sans brouillard tout se montre, le compte
// ne change pas ; un capteur éteint ne voit rien.
TEST(Msr, ReperageMorceauParMorceau) {
  Terrain0 t;
  Logistique& l = t.l();
  CampLogistique& cl = l.camp(1);
  const std::size_t n = cl.morceaux.size();
  ASSERT_GE(n, 5u);
  const glm::vec3 milieu = cl.morceaux[n / 2].points.front();
  // Un drone brouillé (capteurs éteints) survole la MSR sans rien repérer.
  Unite* grive = t.poser("grive", 0, milieu);
  grive->capteur_actif = false;
  l._reperer_msr();
  EXPECT_EQ(l.msr_reperee(1).first, 0);
  t.p->retirer_unite(grive);
  // Un Castor (180 m de vue) au milieu.
  Unite* drone = t.poser("castor", 0, milieu);
  l._reperer_msr();
  const int vus = l.msr_reperee(1).first;
  EXPECT_GE(vus, 1);
  EXPECT_LT(vus, static_cast<int>(n));
  EXPECT_FALSE(cl.morceaux[0].repere);
  EXPECT_FALSE(cl.entree_reperee);
  EXPECT_TRUE(cl.morceaux[n / 2].repere);
  EXPECT_TRUE(cl.morceaux[n / 2].mi->visible());
  EXPECT_FALSE(cl.morceaux[0].mi->visible());
  EXPECT_EQ(t.vus("MSR ennemie repérée : on peut maintenant guetter ses convois"), 1);
  // Vers l'entrée : le premier morceau donne l'entrée ; pas de seconde annonce.
  drone->regler_position(cl.entree);
  l._reperer_msr();
  EXPECT_TRUE(cl.morceaux[0].repere);
  EXPECT_TRUE(cl.entree_reperee);
  EXPECT_EQ(t.vus("MSR ennemie repérée : on peut maintenant guetter ses convois"), 1);
  // Sans brouillard : tout montré, compte inchangé.
  drone->regler_position(cl.base_pos + glm::vec3(0.0f, 0.0f, 2000.0f));
  const int avant = l.msr_reperee(1).first;
  t.p->vision()->actif = false;
  l._reperer_msr();
  EXPECT_EQ(l.msr_reperee(1).first, avant);
  for (const jeu::MorceauMsr& m : cl.morceaux) EXPECT_TRUE(m.mi->visible());
  t.p->vision()->actif = true;
  l._reperer_msr();
  int montres = 0;
  for (const jeu::MorceauMsr& m : cl.morceaux) montres += m.mi->visible() ? 1 : 0;
  EXPECT_EQ(montres, avant);
}
