// Gestes sur une vraie bataille sans affichage, par la file d'entrée de l'arbre et l'horloge
// virtuelle : choix à l'écran, automate des doigts, règles du toucher, traces, souris, touches et
// groupes. La bataille est en pause : les unités ne bougent pas, les gestes tournent quand même.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "scripts/appui/artillerie.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/anneau_appui.h"
#include "scripts/interface/gestes.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/acces_essai.h"
#include "tests/scripts/combat/bataille_essai.h"

namespace {

using jeu::Gestes;
using jeu::Unite;
using moteur::Evenement;
namespace tc = moteur::touche;
namespace ph = moteur::physique;

std::vector<glm::vec2> cercle(glm::vec2 c, float r, int n, float tours = 1.0f) {
  std::vector<glm::vec2> v;
  for (int i = 0; i <= n; ++i) {
    const float a = tours * 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    v.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

class EssaiGestes : public testing::Test {
 protected:
  essai::BatailleEssai b;
  jeu::Principal* p = nullptr;
  Gestes* g = nullptr;
  // Un coin du champ sans autre unité, sous la caméra.
  glm::vec3 centre{60.0f, 0.0f, 260.0f};

  void SetUp() override {
    p = b.ouvrir();
    ASSERT_NE(p, nullptr);
    g = p->gestes().get();
    ASSERT_NE(g, nullptr);
    b.arbre.regler_pause(true);
    centre.y = p->terrain()->hauteur(centre.x, centre.z);
    p->cam()->distance = p->cam()->distance_voulue = 160.0;
    p->cam()->lacet = p->cam()->lacet_voulu = 0.0;
    p->cam()->centrer_sur(centre, true);
    p->selectionner({});
    image(2);
  }
  void image(int n = 1) { b.arbre.executer_images(n, 1.0 / 60.0); }
  // Attente en temps réel : l'horloge virtuelle avance d'une image à l'autre.
  void attendre(double s) { image(static_cast<int>(std::lround(s * 60.0))); }
  Unite* poser(const std::string& type, glm::vec2 decalage, int camp = Unite::ARVEL) {
    glm::vec3 pos = centre + glm::vec3(decalage.x, 0.0f, decalage.y);
    pos.y = p->terrain()->hauteur(pos.x, pos.z);
    Unite* u = p->_nouvelle(type, camp, pos, 0.0);
    if (u && camp != p->joueur()) u->visible_pour[p->joueur()] = true;
    return u;
  }
  glm::vec2 ecran(const Unite* u) const { return *g->position_ecran(*u); }
  void injecter(Evenement e) { b.arbre.injecter(std::move(e)); }
  void doigt(int i, glm::vec2 q, bool bas) { injecter(Evenement::doigt_pose(i, q, bas)); }
  void glisse(int i, glm::vec2 q) { injecter(Evenement::doigt_glisse(i, q, {0.0f, 0.0f})); }
  void toucher(glm::vec2 q) {
    doigt(0, q, true);
    image();
    doigt(0, q, false);
    image();
  }
  void tracer(const std::vector<glm::vec2>& pts) {
    doigt(0, pts.front(), true);
    image();
    for (std::size_t i = 1; i < pts.size(); ++i) glisse(0, pts[i]);
    image();
    doigt(0, pts.back(), false);
    image();
  }
  void souris(glm::vec2 q, int bouton, bool bas, moteur::Modificateurs m = {}, bool double_clic = false) {
    injecter(Evenement::clic(q, bouton, bas, bas ? moteur::masque_bouton(bouton) : 0, m, double_clic));
  }
  void bouger(glm::vec2 q, int masque, moteur::Modificateurs m = {}) { injecter(Evenement::mouvement(q, {0, 0}, masque, m)); }
  void touche(std::int32_t t, std::int32_t phy, moteur::Modificateurs m = {}) {
    injecter(Evenement::clavier(t, true, phy, m));
    injecter(Evenement::clavier(t, false, phy, m));
    image();
  }
  std::vector<Unite*> sel() const { return g->choisies(); }
  // Plus d'ordre en cours : l'ordre suivant se lit sans ambiguïté.
  static void repos(Unite* u) {
    u->arreter();
    jeu::AccesEssai::ordre(*u) = "aucun";
  }
  // Un point de l'écran sans unité dessous et avec du sol, hors des boîtes du bas à droite.
  glm::vec2 vide() const { return {960.0f, 430.0f}; }
};

// --- Choix à l'écran ---

TEST_F(EssaiGestes, ZonesDeToucherEtScoresDuChoix) {
  Unite* char_ = poser("bastion", {0, 0});
  Unite* fant = poser("fantassins", {30, 0});
  Unite* drone = poser("grive", {8, 0});
  ASSERT_TRUE(char_ && fant && drone);
  // Le drone, en pause, tenu bas juste à côté du char.
  drone->regler_position(char_->position() + glm::vec3(8.0f, 4.0f, 0.0f));
  image();
  // Moindres rayons : aéronef 56, petite unité ou infanterie 32, le reste le rayon demandé.
  EXPECT_DOUBLE_EQ(g->zone_toucher(*drone, 30.0), 56.0);
  EXPECT_DOUBLE_EQ(g->zone_toucher(*fant, 30.0), 32.0);
  EXPECT_DOUBLE_EQ(g->zone_toucher(*fant, 44.0), 44.0);
  EXPECT_DOUBLE_EQ(g->zone_toucher(*char_, 30.0), 30.0);
  p->regler_echelle_ui(1.5);
  EXPECT_DOUBLE_EQ(g->zone_toucher(*drone, 30.0), 84.0);
  p->regler_echelle_ui(1.0);
  // Rayon à l'écran : 0,9 × la taille du type, projetée ; il décroît quand la caméra s'éloigne.
  const double pres = g->rayon_ecran(*char_);
  EXPECT_GT(pres, 3.0);
  // Au même rapport distance / rayon, le char l'emporte sur le drone (scores d'aéronef × 1,1).
  const glm::vec2 a = ecran(char_), d = ecran(drone);
  const double ra = std::max(g->rayon_ecran(*char_), 30.0), rd = std::max(g->rayon_ecran(*drone), 56.0);
  ASSERT_LT(glm::length(d - a), ra + rd);
  const float f = static_cast<float>(ra / (ra + rd));
  EXPECT_EQ(g->unite_sous(a + (d - a) * f, Unite::ARVEL), char_);
  // Un peu plus près du drone (moins de 10 %), toujours le char ; bien plus près, le drone.
  EXPECT_EQ(g->unite_sous(a + (d - a) * (f + 0.02f), Unite::ARVEL), char_);
  EXPECT_EQ(g->unite_sous(d, Unite::ARVEL), drone);
  // Hors de portée : rien.
  EXPECT_EQ(g->unite_sous(a + glm::vec2(0.0f, 200.0f), Unite::ARVEL), nullptr);
  // Un ennemi que le camp du joueur ne voit pas ne se choisit pas.
  Unite* e = poser("tarkan", {0, -60}, Unite::KOSTRAVA);
  image();
  EXPECT_EQ(g->unite_sous(ecran(e), Unite::KOSTRAVA, 34.0), e);
  e->visible_pour[p->joueur()] = false;
  EXPECT_EQ(g->unite_sous(ecran(e), Unite::KOSTRAVA, 34.0), nullptr);
  // Une unité abandonnée n'est plus choisie, mais se trouve comme abandonnée.
  fant->abandonnee = true;
  EXPECT_EQ(g->unite_sous(ecran(fant), Unite::ARVEL), nullptr);
  EXPECT_EQ(g->abandonnee_sous(ecran(fant)), fant);
  // Derrière la caméra : pas de point à l'écran.
  Unite* loin = poser("bastion", {0, 800});
  EXPECT_FALSE(g->position_ecran(*loin).has_value());
}

TEST_F(EssaiGestes, EpaveEtImmobiliseeSousLePoint) {
  Unite* ep = poser("bastion", {0, 0});
  Unite* im = poser("tarkan", {40, 0});
  image();
  ep->vivant = false;
  ep->epave_etat = "carte";
  im->pv = im->pv_max * 0.1;
  EXPECT_EQ(g->epave_sous(ecran(ep) + glm::vec2(20.0f, 0.0f)), ep);
  EXPECT_EQ(g->epave_sous(ecran(ep) + glm::vec2(0.0f, 90.0f)), nullptr);
  ep->epave_etat = "recuperee";
  EXPECT_EQ(g->epave_sous(ecran(ep)), nullptr);
  EXPECT_EQ(g->immobilisee_sous(ecran(im)), im);
  p->selectionner({im});
  EXPECT_EQ(g->immobilisee_sous(ecran(im)), nullptr);  // déjà choisie
}

// Dépannage refusé ou accepté : la doublure de la logistique accepte et note l'épave.
struct LogistiqueAcceptante : jeu::Logistique {
  std::vector<Unite*> epaves, reparees;
  bool peut_depanner(const Unite&, const Unite&) const override { return true; }
  bool peut_reparer(const Unite&, const Unite&) const override { return true; }
  bool ordre_depanner(Unite&, Unite& e) override {
    epaves.push_back(&e);
    return true;
  }
  bool ordre_reparer(Unite&, Unite& x) override {
    reparees.push_back(&x);
    return true;
  }
};

TEST_F(EssaiGestes, DepanneurSurUneEpaveOuUneUniteImmobilisee) {
  Unite* bison = poser("bison", {-40, 0});
  Unite* ep = poser("bastion", {0, 0});
  Unite* im = poser("tarkan", {40, 0});
  image();
  ep->vivant = false;
  ep->epave_etat = "carte";
  im->pv = im->pv_max * 0.1;
  p->selectionner({bison});
  // Refusé par la logistique (plus de base : pas de remorquage) : le toucher passe à la règle
  // suivante, le dépanneur y va.
  p->logistique()->camp(Unite::ARVEL).etat = "detruite";
  toucher(ecran(ep));
  EXPECT_EQ(bison->ordre(), "trajet");
  repos(bison);
  // Base debout : la vraie logistique prend l'ordre, le dépanneur part vers l'épave au pas suivant.
  p->logistique()->camp(Unite::ARVEL).etat = "active";
  attendre(0.5);
  toucher(ecran(ep));
  attendre(0.1);
  EXPECT_EQ(bison->ordre(), "depanner");
  EXPECT_EQ(bison->depannage()->depannage, "aller");
  EXPECT_EQ(bison->depannage()->cible_epave.get(), ep);
  bison->_lacher_remorque();
  repos(bison);
  // Accepté : l'épave, puis l'unité immobilisée, anneau bleu, aucun mouvement.
  auto* l = p->creer<LogistiqueAcceptante>();
  l->jeu = p;
  p->brancher(moteur::Lien<jeu::Logistique>(l));
  attendre(0.5);
  toucher(ecran(ep));
  attendre(0.5);
  toucher(ecran(im));
  EXPECT_EQ(l->epaves, std::vector<Unite*>{ep});
  EXPECT_EQ(l->reparees, std::vector<Unite*>{im});
  EXPECT_EQ(bison->ordre(), "aucun");
  EXPECT_EQ(g->retour->anneaux().back().couleur, Gestes::COUL_TRAJET);
  // Sans dépanneur choisi, l'unité immobilisée se choisit comme une autre.
  p->selectionner({});
  attendre(0.5);
  toucher(ecran(im));
  EXPECT_EQ(sel(), std::vector<Unite*>{im});
  EXPECT_EQ(l->reparees.size(), 1u);
}

// --- Automate des doigts ---

TEST_F(EssaiGestes, ToucherAppuiLongEtTouchersTardifs) {
  Unite* u = poser("bastion", {-40, 0});
  image();
  const glm::vec2 q = vide();
  ASSERT_EQ(g->unite_sous(q, Unite::ARVEL), nullptr);
  // Sans sélection, un toucher dans le vide ne fait rien et ne vide rien.
  toucher(q);
  EXPECT_TRUE(sel().empty());
  EXPECT_TRUE(g->retour->anneaux().empty());
  // Un toucher sur l'unité la choisit.
  toucher(ecran(u));
  ASSERT_EQ(sel(), std::vector<Unite*>{u});
  // Bougé de 10 px seulement : toujours un toucher, l'unité y va, anneau bleu.
  doigt(0, q, true);
  image();
  glisse(0, q + glm::vec2(10.0f, 0.0f));
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::INDECIS);
  doigt(0, q + glm::vec2(10.0f, 0.0f), false);
  image();
  EXPECT_EQ(u->ordre(), "trajet");
  ASSERT_EQ(g->retour->anneaux().size(), 1u);
  EXPECT_EQ(g->retour->anneaux()[0].couleur, Gestes::COUL_TRAJET);
  EXPECT_EQ(sel(), std::vector<Unite*>{u});

  // Appui long : à 0,45 s une trace commence, avec un anneau au point d'appui.
  p->selectionner({});
  repos(u);
  attendre(0.5);
  doigt(0, q, true);
  attendre(0.40);
  EXPECT_EQ(g->etat, Gestes::Etat::INDECIS);
  attendre(0.07);
  EXPECT_EQ(g->etat, Gestes::Etat::TRACE);
  ASSERT_FALSE(g->retour->anneaux().empty());
  EXPECT_EQ(g->retour->anneaux().back().couleur, Gestes::COUL_SELECTION);
  EXPECT_EQ(g->retour->anneaux().back().point, q);
  // Relâché avant 0,6 s sans bouger : c'est encore un toucher (ici sur l'unité).
  doigt(0, ecran(u), false);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::RIEN);

  // Un appui long sur le sol avec l'unité choisie, relâché après 0,6 s : rien.
  p->selectionner({u});
  repos(u);
  doigt(0, q, true);
  attendre(0.75);
  EXPECT_EQ(g->etat, Gestes::Etat::TRACE);
  doigt(0, q, false);
  image();
  EXPECT_NE(u->ordre(), "trajet");
  EXPECT_TRUE(g->trace_affichee.empty());
  // Le même, relâché à 0,5 s : un toucher, l'unité part.
  doigt(0, q, true);
  attendre(0.5);
  doigt(0, q, false);
  image();
  EXPECT_EQ(u->ordre(), "trajet");
}

TEST_F(EssaiGestes, GlisserPincerTournerEtEvenementsImites) {
  auto& cam = *p->cam();
  const glm::vec3 avant = cam.cible_voulue;
  const glm::vec2 q{640.0f, 400.0f};
  ASSERT_EQ(g->unite_sous(q, Unite::ARVEL), nullptr);
  // Un doigt qui glisse au-delà de 14 px fait glisser la vue ; lâché vite, elle continue sur sa lancée.
  doigt(0, q, true);
  image();
  for (int i = 1; i <= 5; ++i) {
    glisse(0, q + glm::vec2(0.0f, 24.0f * i));
    image();
  }
  EXPECT_EQ(g->etat, Gestes::Etat::GLISSE);
  EXPECT_GT(glm::length(cam.cible_voulue - avant), 5.0f);
  doigt(0, q + glm::vec2(0.0f, 120.0f), false);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::RIEN);
  EXPECT_GT(glm::length(cam.inertie()), 0.0f);

  // Deux doigts : écarter rapproche la vue, tourner la ligne tourne le cap.
  image(30);
  const double dist = cam.distance_voulue;
  doigt(0, {540.0f, 400.0f}, true);
  doigt(1, {740.0f, 400.0f}, true);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::DEUX);
  EXPECT_EQ(glm::length(cam.inertie()), 0.0f);  // la glisse s'arrête au contact
  glisse(1, {840.0f, 400.0f});
  image();
  EXPECT_NEAR(cam.distance_voulue, dist * 200.0 / 300.0, 1e-6);
  const double lacet = cam.lacet_voulu;
  glisse(1, {540.0f + 300.0f * std::cos(0.3f), 400.0f + 300.0f * std::sin(0.3f)});
  image();
  EXPECT_NEAR(cam.lacet_voulu - lacet, 0.3, 1e-4);
  // Un doigt levé : le geste se fige jusqu'à ce que les deux soient levés.
  doigt(1, {800.0f, 480.0f}, false);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::IGNORE);
  const double fige = cam.distance_voulue;
  glisse(0, {300.0f, 300.0f});
  image();
  EXPECT_EQ(cam.distance_voulue, fige);
  doigt(0, {300.0f, 300.0f}, false);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::RIEN);

  // Ce que la plateforme imite d'un autre genre est jeté : ni doigt, ni clic.
  Unite* u = poser("bastion", {0, 0});
  image();
  Evenement e = Evenement::doigt_pose(0, ecran(u), true);
  e.emule = true;
  injecter(e);
  image();
  EXPECT_TRUE(g->doigts.empty());
  Evenement c = Evenement::clic(ecran(u), moteur::BOUTON_GAUCHE, true, moteur::MASQUE_GAUCHE);
  c.emule = true;
  injecter(c);
  c.enfonce = false;
  injecter(c);
  image();
  EXPECT_TRUE(sel().empty());
  // Un doigt jamais posé qui glisse ou se lève : ignoré.
  glisse(4, {10.0f, 10.0f});
  doigt(4, {10.0f, 10.0f}, false);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::RIEN);
}

// Une machine lente : des images rares et irrégulières, des événements datés entre elles. Chaque
// événement part à l'image qui suit son instant ; les gestes se jugent sur ces instants.
TEST_F(EssaiGestes, GestesSurLesInstantsDesEvenementsAvecDesImagesLentes) {
  using Dates = std::vector<std::pair<double, Evenement>>;
  auto jouer = [&](Dates evts, const std::vector<double>& images) {
    const std::int64_t t0 = moteur::Horloges::monotone_us();
    double avant = 0.0;
    std::size_t i = 0;
    for (const double f : images) {
      for (; i < evts.size() && evts[i].first <= f; ++i) {
        evts[i].second.instant_us = t0 + std::llround(evts[i].first * 1e6);
        injecter(evts[i].second);
      }
      b.arbre.executer_images(1, f - avant);
      avant = f;
    }
    ASSERT_EQ(i, evts.size());
  };
  Unite* u = poser("bastion", {-40, 0});
  Unite* autre = poser("bastion", {40, 0});
  image();
  const glm::vec2 qu = ecran(u);

  // Deux touchers sur l'unité : double quand leurs relâches sont à moins de 0,4 s, quelles que soient
  // les images qui les portent.
  struct Tap {
    const char* nom;
    double pose2, leve2;
    std::vector<double> images;
    bool double_tap;
  };
  for (const Tap& c : {Tap{"images toutes les 200 ms, relâches à 0,38 s", 0.41, 0.43, {0.2, 0.4, 0.6}, true},
                       Tap{"seconde relâche après une image de 0,5 s", 0.15, 0.20, {0.1, 0.6}, true},
                       Tap{"relâches à 0,6 s, portées par la même image", 0.60, 0.65, {0.8}, false},
                       Tap{"images régulières, relâches à 0,45 s", 0.45, 0.50, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, false}}) {
    SCOPED_TRACE(c.nom);
    p->selectionner({});
    p->cam()->centrer_sur(centre, true);
    attendre(1.0);
    jouer({{0.01, Evenement::doigt_pose(0, qu, true)},
           {0.05, Evenement::doigt_pose(0, qu, false)},
           {c.pose2, Evenement::doigt_pose(0, qu, true)},
           {c.leve2, Evenement::doigt_pose(0, qu, false)}},
          c.images);
    EXPECT_EQ(sel().size(), c.double_tap ? 2u : 1u);
    EXPECT_EQ(g->etat, Gestes::Etat::RIEN);
  }
  EXPECT_TRUE(autre->vivant);

  // L'élan d'un glisser : lancé quand le doigt se lève juste après ses derniers mouvements, même si
  // l'image suivante vient 200 ms plus tard ; aucun quand le doigt s'est arrêté 0,4 s avant de se lever,
  // même si une seule image porte tout.
  struct Elan {
    const char* nom;
    double premier, leve;
    std::vector<double> images;
    bool lance;
  };
  const glm::vec2 q = vide();
  for (const Elan& c : {Elan{"levé 30 ms après, à l'image suivante", 0.10, 0.21, {0.2, 0.4}, true},
                        Elan{"levé 0,4 s après, dans la même image", 0.01, 0.45, {0.5}, false}}) {
    SCOPED_TRACE(c.nom);
    image(60);
    Dates evts{{0.0, Evenement::doigt_pose(0, q, true)}};
    for (int k = 1; k <= 5; ++k)
      evts.push_back({c.premier + 0.02 * (k - 1), Evenement::doigt_glisse(0, q + glm::vec2(0.0f, 12.0f * k), {})});
    evts.push_back({c.leve, Evenement::doigt_pose(0, q + glm::vec2(0.0f, 60.0f), false)});
    const glm::vec3 avant = p->cam()->cible_voulue;
    jouer(evts, c.images);
    EXPECT_EQ(g->etat, Gestes::Etat::RIEN);
    const glm::vec3 glisse = p->cam()->cible_voulue - avant;
    ASSERT_GT(glm::length(glisse), 1.0f);
    if (c.lance) {
      EXPECT_GT(glm::length(p->cam()->inertie()), 0.15f * 0.5f * p->cam()->distance);
      EXPECT_GT(glm::dot(p->cam()->inertie(), glisse), 0.0f);
    } else {
      EXPECT_EQ(p->cam()->inertie(), glm::vec3(0.0f));
    }
  }

  // L'appui long : posé juste après une image, il est long passé 0,45 s de sa pose (ici 0,47 s), à
  // l'image qui suit, bien que cette image ne vienne que 0,28 s après celle qui a porté la pose.
  p->selectionner({});
  image(60);
  jouer({{0.01, Evenement::doigt_pose(0, q, true)}}, {0.2, 0.4});
  EXPECT_EQ(g->etat, Gestes::Etat::INDECIS);
  jouer({}, {0.08});
  EXPECT_EQ(g->etat, Gestes::Etat::TRACE);
  doigt(0, q, false);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::RIEN);
}

TEST_F(EssaiGestes, RelachesPerduesEtEntreeCoupee) {
  Unite* u = poser("bastion", {0, 0});
  image();
  // Un doigt dont la relâche a été prise ailleurs (par un panneau) : l'automate ne s'y bloque pas.
  g->doigts[3] = {50.0f, 50.0f};
  g->etat = Gestes::Etat::INDECIS;
  toucher(ecran(u));
  EXPECT_EQ(sel(), std::vector<Unite*>{u});
  EXPECT_TRUE(g->doigts.empty());
  // Entrée coupée pendant une trace (vue du drone) : la trace est oubliée, la relâche n'arrive
  // jamais ; rétablie, un toucher marche de nouveau.
  p->selectionner({});
  doigt(0, ecran(u), true);
  image();
  ASSERT_EQ(g->etat, Gestes::Etat::TRACE);
  g->regler_entree(false);
  doigt(0, ecran(u), false);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::RIEN);
  EXPECT_TRUE(g->trace_affichee.empty());
  EXPECT_TRUE(sel().empty());
  g->regler_entree(true);
  attendre(0.5);
  toucher(ecran(u));
  EXPECT_EQ(sel(), std::vector<Unite*>{u});
}

// --- Règles du toucher ---

TEST_F(EssaiGestes, ReglesDuToucherDansLeurOrdre) {
  Unite* a = poser("bastion", {-30, 0});
  Unite* b2 = poser("bastion", {0, 0});
  Unite* t = poser("tarkan", {30, 0});
  Unite* e = poser("tarkan", {0, -70}, Unite::KOSTRAVA);
  image();
  // Un ennemi touché sans sélection n'est pas attaqué : rien n'est choisi non plus.
  toucher(ecran(e));
  EXPECT_TRUE(sel().empty());
  // Deux touchers sur la même unité à 0,3 s : tout son type à l'écran, la caméra va sur elle.
  toucher(ecran(a));
  attendre(0.2);
  toucher(ecran(a));
  EXPECT_EQ(sel(), (std::vector<Unite*>{a, b2}));
  EXPECT_NEAR(p->cam()->cible_voulue.x, a->position().x, 1e-3f);
  // À plus de 0,4 s : l'unité seule. Deux unités différentes : chacune à son tour.
  attendre(0.5);
  toucher(ecran(b2));
  EXPECT_EQ(sel(), std::vector<Unite*>{b2});
  attendre(0.1);
  toucher(ecran(t));
  EXPECT_EQ(sel(), std::vector<Unite*>{t});
  // Avec une sélection, l'ennemi est attaqué, anneau rouge.
  attendre(0.5);
  toucher(ecran(e));
  EXPECT_EQ(t->ordre(), "attaquer");
  EXPECT_EQ(t->cible_ordre.get(), e);
  EXPECT_EQ(g->retour->anneaux().back().couleur, Gestes::COUL_ATTAQUE);
  // Une unité abandonnée : elle le dit, la sélection ne change pas.
  Unite* ab = poser("tarkan", {60, 40});
  image();
  ab->abandonnee = true;
  {
    moteur::CaptureJournal j;
    toucher(ecran(ab));
    EXPECT_TRUE(j.contient("abandonn")) << j.texte();
  }
  EXPECT_EQ(sel(), std::vector<Unite*>{t});
}

TEST_F(EssaiGestes, ToucherSurUneSection) {
  Unite* a = poser("fantassins", {-20, 0});
  Unite* b2 = poser("fantassins", {0, 0});
  Unite* c = poser("fantassins", {20, 0});
  auto s = std::make_shared<jeu::Section>();
  s->genre = "section";
  s->unites = {a, b2, c};
  for (Unite* m : {a, b2, c}) m->section = s;
  p->sections()->liste.push_back(s);
  image();
  // Le premier toucher choisit toute la section, le second (plus de 0,4 s après) le seul membre.
  toucher(ecran(b2));
  EXPECT_EQ(sel().size(), 3u);
  attendre(0.5);
  toucher(ecran(b2));
  EXPECT_EQ(sel(), std::vector<Unite*>{b2});
  // Un membre abandonné ne compte pas ; seul, l'autre membre vivant ne fait plus une section.
  a->abandonnee = true;
  c->vivant = false;
  attendre(0.5);
  toucher(ecran(b2));
  EXPECT_EQ(sel(), std::vector<Unite*>{b2});
}

// --- Traces ---

TEST(Traces, BoucleFermeeOuTrajet) {
  struct Cas {
    const char* nom;
    std::vector<glm::vec2> pts;
    bool ferme;
  };
  std::vector<glm::vec2> mince;
  for (int i = 0; i < 12; ++i) mince.push_back({100.0f + 20.0f * (i < 6 ? i : 11 - i), 100.0f + (i < 6 ? 0.0f : 4.0f)});
  const std::vector<Cas> cas = {
      {"cercle de 50 px", cercle({300, 300}, 50, 16), true},
      {"sept points", cercle({300, 300}, 60, 6), false},
      {"trop court (moins de 130 px)", cercle({300, 300}, 18, 16), false},
      {"ouvert au tiers", cercle({300, 300}, 60, 16, 0.7f), false},
      {"ouvert de 55 px, moins de 60", cercle({300, 300}, 60, 16, 0.85f), true},
      {"aller-retour mince", mince, false},
  };
  for (const Cas& c : cas) EXPECT_EQ(Gestes::est_ferme(c.pts), c.ferme) << c.nom;
  // Le bord de l'écart : la plus grande de 60 px et 22 % de la longueur.
  std::vector<glm::vec2> grand = cercle({600, 400}, 300, 48, 0.9f);
  EXPECT_TRUE(Gestes::est_ferme(grand));  // écart ≈ 185 px, sous 22 % de ≈ 1700 px
}

TEST_F(EssaiGestes, LassoPuisZoneATenir) {
  Unite* a = poser("bastion", {-15, 0});
  Unite* b2 = poser("bastion", {15, 0});
  image();
  const glm::vec2 m = (ecran(a) + ecran(b2)) * 0.5f;
  const auto boucle = cercle(m, 110, 24);
  ASSERT_EQ(g->unite_sous(boucle.front(), Unite::ARVEL), nullptr);
  // Sans sélection, loin des unités : il faut un appui long pour tracer.
  doigt(0, boucle.front(), true);
  attendre(0.5);
  ASSERT_EQ(g->etat, Gestes::Etat::TRACE);
  for (std::size_t i = 1; i < boucle.size(); ++i) glisse(0, boucle[i]);
  image();
  EXPECT_EQ(g->couleur_trace, Gestes::COUL_SELECTION);  // d'autres unités que la sélection : blanc
  doigt(0, boucle.back(), false);
  image();
  EXPECT_EQ(sel(), (std::vector<Unite*>{a, b2}));
  EXPECT_EQ(a->ordre(), "aucun");  // rien ne bouge
  // La même boucle autour de la sélection : elle tient la zone (tracée tout de suite, près d'elle).
  attendre(0.5);
  doigt(0, boucle.front(), true);
  image();
  for (std::size_t i = 1; i < boucle.size(); ++i) glisse(0, boucle[i]);
  image();
  EXPECT_EQ(g->couleur_trace, Gestes::COUL_ZONE);
  doigt(0, boucle.back(), false);
  image();
  EXPECT_EQ(a->ordre(), "tenir");
  EXPECT_EQ(b2->ordre(), "tenir");
  EXPECT_GE(a->zone_rayon, 25.0);
  EXPECT_LE(a->zone_rayon, 250.0);
}

TEST_F(EssaiGestes, RayonDeLaZoneBorne) {
  Unite* a = poser("bastion", {0, 0});
  image();
  p->selectionner({a});
  struct Cas {
    double distance;
    float rayon_px;
    double attendu;
  };
  for (const Cas c : {Cas{45.0, 70.0f, 25.0}, Cas{950.0, 330.0f, 250.0}}) {
    p->cam()->distance = p->cam()->distance_voulue = c.distance;
    p->cam()->centrer_sur(a->position(), true);
    image(2);
    const glm::vec2 m = ecran(a);
    const auto boucle = cercle(m, c.rayon_px, 32);
    doigt(0, m + glm::vec2(2, 0), true);  // sur l'unité : une trace tout de suite
    image();
    for (const glm::vec2& q : boucle) glisse(0, q);
    glisse(0, boucle.front() + glm::vec2(0.0f, 3.0f));
    image();
    doigt(0, boucle.front(), false);
    image();
    EXPECT_EQ(a->ordre(), "tenir");
    EXPECT_DOUBLE_EQ(a->zone_rayon, c.attendu) << c.distance;
    repos(a);
    attendre(0.5);
  }
}

TEST_F(EssaiGestes, FinsDUneTrace) {
  Unite* a = poser("bastion", {-30, 0});
  Unite* b2 = poser("bastion", {0, 20});
  Unite* vu = poser("tarkan", {0, -90}, Unite::KOSTRAVA);
  Unite* cache = poser("tarkan", {60, -90}, Unite::KOSTRAVA);
  image();
  cache->visible_pour[p->joueur()] = false;
  auto ligne = [](glm::vec2 de, glm::vec2 a_, int n) {
    std::vector<glm::vec2> v;
    for (int i = 0; i <= n; ++i) v.push_back(de + (a_ - de) * (static_cast<float>(i) / n));
    return v;
  };
  // Partie d'une unité non choisie : elle seule suit le trajet.
  p->selectionner({b2});
  tracer(ligne(ecran(a), ecran(a) + glm::vec2(150, 80), 10));
  EXPECT_EQ(sel(), std::vector<Unite*>{a});
  EXPECT_EQ(a->ordre(), "trajet");
  EXPECT_NE(b2->ordre(), "trajet");
  // Partie d'une unité choisie : toute la sélection ; finie sur un ennemi vu, une attaque.
  attendre(0.5);
  p->selectionner({a, b2});
  tracer(ligne(ecran(a), ecran(vu), 12));
  EXPECT_EQ(a->ordre(), "attaquer");
  EXPECT_EQ(b2->cible_ordre.get(), vu);
  EXPECT_EQ(g->couleur_trace, Gestes::COUL_ATTAQUE);
  // Finie sur un ennemi que le joueur ne voit pas : un trajet.
  attendre(0.5);
  tracer(ligne(ecran(a), ecran(cache), 12));
  EXPECT_EQ(a->ordre(), "trajet");
  // Une nouvelle trace pendant le fondu de la précédente : pleine et entière.
  ASSERT_GE(g->_fondu_debut, 0.0);
  attendre(0.1);
  EXPECT_LT(g->opacite_trace, 1.0);
  const auto suite = ligne(ecran(a), ecran(a) + glm::vec2(-120, 60), 8);
  doigt(0, suite.front(), true);
  image();
  for (std::size_t i = 1; i < suite.size(); ++i) glisse(0, suite[i]);
  attendre(0.5);
  EXPECT_EQ(g->opacite_trace, 1.0);
  EXPECT_EQ(g->trace_affichee.size(), suite.size());
  // Un deuxième doigt efface la trace (fondu de 0,15 s) et commence un pincement.
  doigt(1, {200.0f, 200.0f}, true);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::DEUX);
  attendre(0.2);
  EXPECT_TRUE(g->trace_affichee.empty());
  doigt(0, suite.back(), false);
  doigt(1, {200.0f, 200.0f}, false);
  image();
  EXPECT_EQ(g->etat, Gestes::Etat::RIEN);
}

TEST_F(EssaiGestes, TraceEnPartieSurLeCiel) {
  Unite* a = poser("bastion", {0, 0});
  image();
  p->selectionner({a});
  // Une vue levée vers l'horizon : le haut de l'écran est du ciel.
  p->cam()->camera->regarder_vers(p->cam()->camera->position() + glm::vec3(0.0f, -0.15f, -1.0f), {0.0f, 1.0f, 0.0f});
  int ciel = -1;
  for (int y = 0; y < 720 && ciel < 0; y += 10)
    if (p->cam()->sol_sous({640.0f, static_cast<float>(y)})) ciel = y - 10;
  ASSERT_GT(ciel, 40);
  // Des points au-dessus de l'horizon sont jetés ; avec moins de deux points au sol, rien.
  std::vector<glm::vec2> pts;
  for (int i = 0; i < 10; ++i) pts.push_back({400.0f + 30.0f * i, 10.0f});
  EXPECT_TRUE(g->_vers_monde(pts, 6.0).empty());
  pts.push_back({700.0f, static_cast<float>(ciel + 60)});
  pts.push_back({740.0f, static_cast<float>(ciel + 80)});
  EXPECT_EQ(g->_vers_monde(pts, 6.0).size(), 2u);
  g->points = pts;
  g->_fin_trace();
  EXPECT_EQ(a->ordre(), "trajet");
  g->points.resize(11);
  repos(a);
  g->_fin_trace();
  EXPECT_NE(a->ordre(), "trajet");
  // Un toucher sur le ciel : pas d'ordre.
  g->_toucher({640.0f, 10.0f});
  EXPECT_NE(a->ordre(), "trajet");
}

// --- Souris ---

TEST_F(EssaiGestes, ClicsMajEtRectangle) {
  Unite* a = poser("bastion", {-20, 0});
  Unite* b2 = poser("bastion", {20, 0});
  Unite* c = poser("tarkan", {0, 40});
  image();
  const moteur::Modificateurs maj{.maj = true};
  auto clic = [&](glm::vec2 q, moteur::Modificateurs m = {}) {
    souris(q, moteur::BOUTON_GAUCHE, true, m);
    souris(q, moteur::BOUTON_GAUCHE, false, m);
    image();
  };
  clic(ecran(a));
  EXPECT_EQ(sel(), std::vector<Unite*>{a});
  clic(ecran(b2), maj);
  EXPECT_EQ(sel(), (std::vector<Unite*>{a, b2}));
  clic(ecran(a), maj);  // Maj sur une unité choisie : retirée
  EXPECT_EQ(sel(), std::vector<Unite*>{b2});
  clic(vide(), maj);  // Maj dans le vide : rien ne change
  EXPECT_EQ(sel(), std::vector<Unite*>{b2});
  clic(vide());  // dans le vide : la sélection se vide
  EXPECT_TRUE(sel().empty());
  // Un glisser de 8 px reste un clic ; au-delà, un rectangle grandi de 6 px de chaque côté.
  const glm::vec2 pa = ecran(a), pb = ecran(b2), pc = ecran(c);
  souris(pa, moteur::BOUTON_GAUCHE, true);
  bouger(pa + glm::vec2(8.0f, 0.0f), moteur::MASQUE_GAUCHE);
  souris(pa + glm::vec2(8.0f, 0.0f), moteur::BOUTON_GAUCHE, false);
  image();
  EXPECT_EQ(sel(), std::vector<Unite*>{a});
  const glm::vec2 coin{std::min(pa.x, pb.x) + 4.0f, std::min(pa.y, pb.y) - 20.0f};
  const glm::vec2 fin{std::max(pa.x, pb.x) - 4.0f, std::max(pa.y, pb.y) + 5.0f};
  ASSERT_LT(fin.y + 6.0f, pc.y);
  souris(coin, moteur::BOUTON_GAUCHE, true);
  bouger(fin, moteur::MASQUE_GAUCHE);
  image();
  EXPECT_TRUE(g->retour->boite_visible());
  souris(fin, moteur::BOUTON_GAUCHE, false);
  image();
  EXPECT_FALSE(g->retour->boite_visible());
  EXPECT_EQ(sel(), (std::vector<Unite*>{a, b2}));
  // Avec Maj, le rectangle ajoute.
  p->selectionner({c});
  souris(coin, moteur::BOUTON_GAUCHE, true, maj);
  bouger(fin, moteur::MASQUE_GAUCHE, maj);
  souris(fin, moteur::BOUTON_GAUCHE, false, maj);
  image();
  EXPECT_EQ(sel(), (std::vector<Unite*>{c, a, b2}));
  // Double clic : tout le type à l'écran ; sa relâche ne fait rien de plus.
  souris(ecran(a), moteur::BOUTON_GAUCHE, true);
  souris(ecran(a), moteur::BOUTON_GAUCHE, false);
  souris(ecran(a), moteur::BOUTON_GAUCHE, true, {}, true);
  souris(ecran(a), moteur::BOUTON_GAUCHE, false);
  image();
  EXPECT_EQ(sel(), (std::vector<Unite*>{a, b2}));
  // Une relâche sans appui reçu (pris par l'interface) : rien.
  souris(vide(), moteur::BOUTON_GAUCHE, false);
  image();
  EXPECT_EQ(sel(), (std::vector<Unite*>{a, b2}));
}

// Clic droit d'un dépanneur choisi, avec la vraie logistique : sur une épave, il part la remorquer ;
// sur une unité immobilisée, la réparer ; sur une épave ennemie, il y va seulement.
TEST_F(EssaiGestes, ClicDroitDuDepanneurAvecLaLogistique) {
  Unite* bison = poser("bison", {-40, 0});
  Unite* ep = poser("bastion", {0, 0});
  Unite* im = poser("tarkan", {40, 0});
  image();
  ep->vivant = false;
  ep->epave_etat = "carte";
  im->pv = im->pv_max * 0.1;
  p->selectionner({bison});
  auto droit = [&](glm::vec2 q) {
    souris(q, moteur::BOUTON_DROIT, true);
    souris(q, moteur::BOUTON_DROIT, false);
    image(2);
  };
  droit(ecran(ep));
  EXPECT_EQ(bison->depannage()->depannage, "aller");
  EXPECT_EQ(bison->depannage()->cible_epave.get(), ep);
  droit(ecran(im));
  EXPECT_EQ(bison->depannage()->depannage, "reparer");
  EXPECT_EQ(bison->depannage()->cible_reparation.get(), im);
  EXPECT_EQ(bison->depannage()->cible_epave.get(), nullptr);
  EXPECT_EQ(g->retour->anneaux().back().couleur, Gestes::COUL_TRAJET);
}

TEST_F(EssaiGestes, BoutonDroitClicGlisserEtZoneForcee) {
  Unite* a = poser("bastion", {-20, 0});
  Unite* e = poser("tarkan", {0, -70}, Unite::KOSTRAVA);
  image();
  auto droit = [&](const std::vector<glm::vec2>& pts, moteur::Modificateurs m = {}) {
    souris(pts.front(), moteur::BOUTON_DROIT, true, m);
    for (std::size_t i = 1; i < pts.size(); ++i) bouger(pts[i], moteur::MASQUE_DROIT, m);
    souris(pts.back(), moteur::BOUTON_DROIT, false, m);
    image();
  };
  // Sans sélection, le bouton droit glisse la vue, même parti d'une unité, et ne choisit jamais.
  const glm::vec3 avant = p->cam()->cible_voulue;
  droit({ecran(a), ecran(a) + glm::vec2(0, 40), ecran(a) + glm::vec2(0, 80)});
  EXPECT_TRUE(sel().empty());
  EXPECT_GT(glm::length(p->cam()->cible_voulue - avant), 1.0f);
  p->cam()->centrer_sur(centre, true);
  image();
  droit({ecran(a)});
  EXPECT_TRUE(sel().empty());
  // Avec une sélection : clic droit sur sa propre unité, elle va au sol dessous.
  p->selectionner({a});
  droit({ecran(a)});
  EXPECT_EQ(a->ordre(), "trajet");
  EXPECT_EQ(sel(), std::vector<Unite*>{a});
  // Sur un ennemi : attaque.
  droit({ecran(e)});
  EXPECT_EQ(a->ordre(), "attaquer");
  // Un glisser de 10 px reste un clic ; au-delà, une trace (l'état des doigts reste RIEN).
  repos(a);
  const glm::vec2 q = vide();
  souris(q, moteur::BOUTON_DROIT, true);
  bouger(q + glm::vec2(10, 0), moteur::MASQUE_DROIT);
  image();
  EXPECT_FALSE(g->_d_trace);
  bouger(q + glm::vec2(30, 0), moteur::MASQUE_DROIT);
  image();
  EXPECT_TRUE(g->_d_trace);
  EXPECT_EQ(g->etat, Gestes::Etat::RIEN);
  for (int i = 2; i < 10; ++i) bouger(q + glm::vec2(-30.0f * i, -10.0f * i), moteur::MASQUE_DROIT);
  souris(q + glm::vec2(-270, -90), moteur::BOUTON_DROIT, false);
  image();
  EXPECT_EQ(a->ordre(), "trajet");
  // Avec Alt : une zone de toute forme, au rayon du point le plus loin.
  attendre(0.5);
  repos(a);
  const moteur::Modificateurs alt{.alt = true};
  std::vector<glm::vec2> zig{q, q + glm::vec2(40, 0), q + glm::vec2(80, 10), q + glm::vec2(120, -5)};
  droit(zig, alt);
  EXPECT_EQ(g->couleur_trace, Gestes::COUL_ZONE);
  EXPECT_EQ(a->ordre(), "tenir");
  const auto s0 = p->cam()->sol_sous(zig.front()), s1 = p->cam()->sol_sous(zig.back());
  EXPECT_GT(a->zone_rayon, 0.4 * std::hypot(s1->x - s0->x, s1->z - s0->z));
  // Le même glisser sans Alt finit en trajet ; la touche physique T vaut Alt.
  repos(a);
  droit(zig);
  EXPECT_EQ(a->ordre(), "trajet");
  repos(a);
  injecter(Evenement::clavier('y', true, ph::T));
  droit(zig);
  injecter(Evenement::clavier('y', false, ph::T));
  image();
  EXPECT_EQ(a->ordre(), "tenir");
}

TEST_F(EssaiGestes, SurvolDUnDrone) {
  Unite* d = poser("grive", {0, 0});
  image();
  const glm::vec2 q = ecran(d);
  bouger(q + glm::vec2(20, 0), 0);
  image();
  EXPECT_TRUE(d->drone()->drone_survole);
  EXPECT_EQ(g->drone_survole.get(), d);
  attendre(0.4);
  EXPECT_TRUE(d->drone()->drone_survole);
  attendre(0.2);
  EXPECT_FALSE(d->drone()->drone_survole);
  // Loin de tout drone : relâché tout de suite.
  bouger(q, 0);
  image();
  EXPECT_TRUE(d->drone()->drone_survole);
  bouger(q + glm::vec2(300, 0), 0);
  image();
  EXPECT_FALSE(d->drone()->drone_survole);
}

// --- Touches et groupes ---

TEST_F(EssaiGestes, TableDesTouches) {
  Unite* a = poser("bastion", {-20, 0});
  Unite* b2 = poser("fantassins", {20, 0});
  image();
  const moteur::Modificateurs ctrl{.ctrl = true};
  touche(tc::A, ph::Q, ctrl);  // Ctrl+A par la lettre (un A sur la touche physique Q)
  EXPECT_GE(sel().size(), 2u);
  touche(tc::ECHAP, ph::ECHAP);
  EXPECT_TRUE(sel().empty());
  // Espace, P et Ctrl+P : pause et reprise.
  EXPECT_TRUE(b.arbre.pause());
  touche(tc::ESPACE, ph::ESPACE);
  EXPECT_FALSE(b.arbre.pause());
  touche(tc::P, ph::P, ctrl);
  EXPECT_TRUE(b.arbre.pause());
  // H : consigne « tenir » ; Ctrl+H : rien.
  p->selectionner({a, b2});
  {
    moteur::CaptureJournal j;
    touche(tc::H, ph::H, ctrl);
    touche(tc::G, ph::G, ctrl);
    touche(tc::F, ph::F, ctrl);
    EXPECT_EQ(j.texte(), "");
    EXPECT_EQ(p->mode_consigne(), "");
    touche(tc::G, ph::G);
    EXPECT_EQ(p->mode_consigne(), "patrouille");
  }
  // B : les bords de l'écran basculent ; Ctrl+B : rien.
  const bool bords = p->cam()->bord_actif;
  touche(tc::B, ph::B, ctrl);
  EXPECT_EQ(p->cam()->bord_actif, bords);
  touche(tc::B, ph::B);
  EXPECT_NE(p->cam()->bord_actif, bords);
  // Une touche répétée ne compte pas ; 0 ne fait rien.
  p->selectionner({a});
  Evenement r = Evenement::clavier(tc::ECHAP, true, ph::ECHAP);
  r.echo = true;
  injecter(r);
  image();
  EXPECT_EQ(sel(), std::vector<Unite*>{a});
  touche(tc::N0, ph::N0);
  EXPECT_EQ(sel(), std::vector<Unite*>{a});
  // Tab : le drone suivant, choisi seul.
  {
    moteur::CaptureJournal j;
    touche(tc::TAB, ph::TAB);
    if (!j.contient("Aucun drone en vol")) {
      ASSERT_EQ(sel().size(), 1u);
      EXPECT_TRUE(sel()[0]->aerien);
    }
  }
}

TEST_F(EssaiGestes, GroupesRangerRappelerAjouter) {
  Unite* a = poser("bastion", {-30, 0});
  Unite* b2 = poser("bastion", {0, 0});
  Unite* c = poser("tarkan", {30, 0});
  image();
  const moteur::Modificateurs ctrl{.ctrl = true}, maj{.maj = true};
  // Ctrl+2 sans sélection : un groupe vide, annoncé ; 2 ne fait alors rien.
  {
    moteur::CaptureJournal j;
    touche(tc::N2, ph::N2, ctrl);
    EXPECT_TRUE(j.contient("Groupe 2 : 0 unité(s)")) << j.texte();
  }
  p->selectionner({c});
  touche(tc::N2, ph::N2);
  EXPECT_EQ(sel(), std::vector<Unite*>{c});
  // Ctrl+3 range la sélection ; 3 la rappelle, Maj+3 l'ajoute sans doublon.
  p->selectionner({a, b2});
  touche(tc::N3, ph::N3, ctrl);
  p->selectionner({c, a});
  touche(tc::N3, ph::N3, maj);
  EXPECT_EQ(sel(), (std::vector<Unite*>{c, a, b2}));
  // Une disposition dont la rangée du haut donne « é » sans Maj : lu par la position physique.
  p->selectionner({});
  attendre(0.5);
  touche(0xE9, ph::N3);
  EXPECT_EQ(sel(), (std::vector<Unite*>{a, b2}));
  // Deux fois en moins de 0,4 s : la caméra va au milieu du groupe.
  p->cam()->centrer_sur(centre + glm::vec3(200.0f, 0.0f, 0.0f), true);
  attendre(0.2);
  touche(tc::N3, ph::N3);
  const glm::vec3 milieu = (a->position() + b2->position()) * 0.5f;
  EXPECT_NEAR(p->cam()->cible_voulue.x, milieu.x, 1e-2f);
  EXPECT_NEAR(p->cam()->cible_voulue.z, milieu.z, 1e-2f);
  // Le pavé numérique ; une unité morte du groupe est sautée.
  a->vivant = false;
  p->selectionner({});
  attendre(0.5);
  touche(moteur::touche::depuis_scan(91), 91);  // pavé 3
  EXPECT_EQ(sel(), std::vector<Unite*>{b2});
}

// --- Anneaux et boîte ---

TEST_F(EssaiGestes, AnneauxEnTempsReelEtRepos) {
  jeu::AnneauAppui& r = *g->retour;
  image();
  const int repos = r.dessins();
  image(5);
  EXPECT_EQ(r.dessins(), repos);  // au repos, rien n'est redessiné
  // Un anneau vit 0,45 s réelles, à ×1, à ×2 et pendant la pause.
  for (const auto& [echelle, pause] : {std::pair{1.0, false}, std::pair{2.0, false}, std::pair{2.0, true}}) {
    b.arbre.regler_pause(pause);
    b.arbre.regler_echelle_temps(echelle);
    r.montrer({100.0f, 100.0f}, Gestes::COUL_TRAJET);
    // L'arbre donne aux noeuds le pas × l'échelle : on avance en pas réels de 1/60 s.
    b.arbre.executer_images(24, 1.0 / 60.0);
    EXPECT_EQ(r.anneaux().size(), 1u) << echelle;
    b.arbre.executer_images(4, 1.0 / 60.0);
    EXPECT_TRUE(r.anneaux().empty()) << echelle;
  }
  b.arbre.regler_echelle_temps(2.0);
  b.arbre.regler_pause(true);
  // Plusieurs anneaux grandissent et s'effacent chacun à son rythme.
  r.montrer({100.0f, 100.0f}, Gestes::COUL_ZONE);
  image(12);
  r.montrer({300.0f, 100.0f}, Gestes::COUL_ATTAQUE);
  image(16);
  ASSERT_EQ(r.anneaux().size(), 1u);
  EXPECT_EQ(r.anneaux()[0].couleur, Gestes::COUL_ATTAQUE);
  image(12);
  EXPECT_TRUE(r.anneaux().empty());
}

TEST(AnneauAppui, TailleEpaisseurOpaciteEtBoite) {
  jeu::AnneauAppui r;
  auto dessin = [&] {
    moteur::ListeDessin2D l;
    moteur::Canevas c(l);
    r.dessiner_sur(c);
    return l;
  };
  auto etendue = [](const moteur::ListeDessin2D& l, glm::vec2 centre, float& rmin, float& rmax, float& amax) {
    rmin = 1e9f, rmax = 0.0f, amax = 0.0f;
    for (const auto& lot : l.lots)
      for (const auto& s : lot.sommets) {
        if (s.couleur.a <= 0.0f) continue;
        const float d = glm::length(s.position - centre);
        rmin = std::min(rmin, d);
        rmax = std::max(rmax, d);
        amax = std::max(amax, s.couleur.a);
      }
  };
  // Boîte cachée : rien ; montrée : un fond et un bord.
  r.rectangle({{10, 10}, {100, 50}}, false);
  EXPECT_TRUE(dessin().lots.empty());
  r.rectangle({{10, 10}, {100, 50}}, true);
  EXPECT_FALSE(dessin().lots.empty());
  r.rectangle({}, false);
  // Anneau neuf : rayon 14, trait de 5 px, opaque ; à mi-vie : rayon 29, trait de 3 px, opacité 0,5.
  r.montrer({200.0f, 200.0f}, Gestes::COUL_TRAJET);
  float rmin, rmax, amax;
  etendue(dessin(), {200, 200}, rmin, rmax, amax);
  EXPECT_NEAR((rmin + rmax) * 0.5f, 14.0f, 1.5f);
  EXPECT_NEAR(rmax - rmin, 5.0f, 2.5f);
  EXPECT_NEAR(amax, 1.0f, 1e-3f);
  const_cast<jeu::AnneauAppui::Anneau&>(r.anneaux()[0]).age = 0.225;
  etendue(dessin(), {200, 200}, rmin, rmax, amax);
  EXPECT_NEAR((rmin + rmax) * 0.5f, 29.0f, 1.5f);
  EXPECT_NEAR(rmax - rmin, 3.0f, 2.5f);
  EXPECT_NEAR(amax, 0.5f, 1e-3f);
}

}  // namespace

// Le mode de tir d'artillerie en attente prend le toucher : sur un ennemi vu, sa position ; à côté, le
// sol ; le mode se ferme et rien d'autre n'est ordonné.
TEST_F(EssaiGestes, ModeDeTirDArtillerieVisePuisSeFerme) {
  Unite* h = poser("hulotte", {-600, 0});
  Unite* e = poser("tarkan", {0, -40}, Unite::KOSTRAVA);
  ASSERT_TRUE(h && e && p->artillerie());
  image();
  p->selectionner({h});
  p->artillerie()->demander();
  ASSERT_TRUE(p->attend(jeu::Attente::artillerie));
  toucher(ecran(e));
  EXPECT_FALSE(p->attend(jeu::Attente::artillerie));
  ASSERT_TRUE(h->artillerie()->tir_arti);
  EXPECT_LT(glm::distance(glm::vec2(h->artillerie()->tir_arti->point.x, h->artillerie()->tir_arti->point.z),
                          glm::vec2(e->position().x, e->position().z)),
            0.01f);
  EXPECT_EQ(g->retour->anneaux().back().couleur, Gestes::COUL_ATTAQUE);
  EXPECT_EQ(sel(), std::vector<Unite*>{h});
  // À côté de l'ennemi : le sol sous le doigt, toujours dans la zone qu'il repère.
  h->artillerie()->tir_arti.reset();
  p->artillerie()->demander();
  const glm::vec2 a_cote = ecran(e) + glm::vec2(60.0f, 0.0f);
  const auto sol = p->cam()->sol_sous(a_cote);
  ASSERT_TRUE(sol.has_value());
  toucher(a_cote);
  ASSERT_TRUE(h->artillerie()->tir_arti);
  EXPECT_LT(glm::distance(h->artillerie()->tir_arti->point, *sol), 0.5f);
  EXPECT_GT(glm::distance(h->artillerie()->tir_arti->point, e->position()), 1.0f);
  EXPECT_EQ(h->ordre(), "tir");
}
