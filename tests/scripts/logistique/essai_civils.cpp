// Civils : population répétable, machine d'états des piétons, voitures, éclats, visibilité, pertes,
// réputation et secteurs de renseignement, sur une vraie bataille sans affichage.
#include <gtest/gtest.h>
#include "scripts/combat/acces_essai.h"

#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "tests/scripts/combat/champ_bataille_essai.h"

using jeu::Civil;
using jeu::Civils;
using jeu::Principal;
using jeu::Unite;

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Une bataille sans unités : seuls les civils s'y déplacent.
struct Village : essai::BatailleVision {
  Civils& cv;
  // Sans règles de victoire : une bataille sans unités ne finit pas.
  Village() : cv(*p->civils()) {
    p->activer_regles(false);
    vider();
  }
  void avancer(double s) { arbre.executer_images(static_cast<int>(std::lround(s * 30.0)), 1.0 / 30.0 / arbre.echelle_temps()); }
  std::vector<Civil*> pietons() const {
    std::vector<Civil*> v;
    for (Civil* c : cv.liste())
      if (c->pieton()) v.push_back(c);
    return v;
  }
  std::vector<Civil*> voitures() const {
    std::vector<Civil*> v;
    for (Civil* c : cv.liste())
      if (!c->pieton()) v.push_back(c);
    return v;
  }
  // Tous les civils figés : un essai réveille ceux qu'il regarde.
  void figer_tous() {
    for (Civil* c : cv.liste()) c->fige = true;
  }
  // Un point découvert et plat d'où une ligne de `longueur` m vers +x reste découverte.
  glm::vec3 decouvert(double longueur) {
    jeu::Terrain& t = terrain();
    const glm::vec2 q = chercher([&](double x, double z) {
      for (double k = -20.0; k <= longueur + 20.0; k += 10.0) {
        if (t.dans_bois(x + k, z) || t.est_eau(x + k, z) || t.en_hauteur(x + k, z) || t.pres_maison(x + k, z)) return false;
        if (std::abs(t.hauteur(x + k, z) - t.hauteur(x, z)) > 4.0) return false;
      }
      return true;
    });
    return {q.x, t.hauteur(q.x, q.y), q.y};
  }
  // Un point libre du village, loin de ses bords.
  glm::vec3 libre(glm::vec2 decalage = {0.0f, 0.0f}) {
    const glm::vec2 vc = terrain().village_centre;
    glm::vec3 q = terrain().libre_proche(glm::vec3(vc.x + decalage.x, 0.0f, vc.y + decalage.y));
    q.y = terrain().hauteur(q.x, q.z);
    return q;
  }
};

struct Photo {
  std::string nom, genre;
  glm::vec3 pos, maison, but;
  double x_min, x_max;
  int sens;
};

std::vector<Photo> photo(const Civils& cv) {
  std::vector<Photo> v;
  for (const Civil* c : cv.liste())
    v.push_back({c->nom(), c->genre, c->position(), c->maison, c->but, c->x_min, c->x_max, c->sens});
  return v;
}

}  // namespace

// La même population dans chaque bataille, quelle que soit la graine de la bataille ; tirer pour les
// civils ne touche pas au hasard du combat.
TEST(Civils, PopulationRepetableEtHasardPropre) {
  std::vector<Photo> a, b;
  {
    moteur::Aleatoire::partage().regler_graine(1);
    Village v;
    a = photo(v.cv);
    ASSERT_EQ(a.size(), 21u);
    int village = 0, route = 0, voitures = 0;
    for (const Civil* c : v.cv.liste()) {
      if (!c->pieton()) {
        ++voitures;
        EXPECT_EQ(c->occupants, 2);
        EXPECT_EQ(c->pv, Civils::PV_VOITURE);
        EXPECT_LT(v.terrain().dist_route(c->position().x, c->position().z), 6.0);
        EXPECT_EQ(c->roues.size(), 4u);
      } else if (c->route_pieton) {
        ++route;
        EXPECT_GE(c->position().x, c->x_min);
        EXPECT_LE(c->position().x, c->x_max);
        EXPECT_NEAR(std::abs(c->position().z - v.terrain().route_z(c->position().x)), 7.0, 0.01);
      } else {
        ++village;
        // Parti de sa porte (la bataille a déjà fait quelques pas).
        EXPECT_LT(au_sol(c->position(), c->maison), 0.5);
        EXPECT_LE(au_sol(c->but, glm::vec3(v.terrain().village_centre.x, 0, v.terrain().village_centre.y)), 105.01);
        EXPECT_TRUE(v.terrain().point_libre(c->but));
      }
      EXPECT_NEAR(c->position().y, v.terrain().hauteur(c->position().x, c->position().z), 1e-3);
    }
    EXPECT_EQ(village, 14);
    EXPECT_EQ(route, 3);
    EXPECT_EQ(voitures, 4);
    EXPECT_EQ(a.front().nom, "Civil_0");
    EXPECT_EQ(a[16].nom, "Civil_16");
    EXPECT_EQ(a[17].nom, "Voiture_0");
    // Les tirages des civils laissent le hasard de la bataille où il est.
    moteur::Aleatoire copie = v.p->alea();
    for (int k = 0; k < 20; ++k) v.cv._point_village();
    EXPECT_EQ(v.p->alea().brut(), copie.brut());
  }
  {
    moteur::Aleatoire::partage().regler_graine(987654);
    Village v;
    b = photo(v.cv);
  }
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].nom);
    EXPECT_EQ(a[i].nom, b[i].nom);
    EXPECT_EQ(a[i].pos, b[i].pos);
    EXPECT_EQ(a[i].maison, b[i].maison);
    EXPECT_EQ(a[i].but, b[i].but);
    EXPECT_EQ(a[i].x_min, b[i].x_min);
    EXPECT_EQ(a[i].sens, b[i].sens);
  }
}

// Chaque passage de la machine d'états d'un piéton.
TEST(Civils, MachineDEtatsDuPieton) {
  Village v;
  v.figer_tous();
  Civil* c = v.pietons().front();
  c->fige = false;
  const glm::vec3 ici = v.libre();
  auto poser = [&](const std::string& etat, glm::vec3 but) {
    c->etat = etat;
    c->regler_position(ici);
    c->but = but;
    c->bloque_t = 0.0;
  };
  // Arrivée d'une marche : une pause de 2 à 7 s, puis une marche vers un nouveau but.
  poser("marche", ici);
  v.avancer(0.1);
  ASSERT_EQ(c->etat, "pause");
  EXPECT_GE(c->t, 2.0 - 0.2);
  EXPECT_LE(c->t, 7.0);
  const glm::vec3 ancien_but = c->but;
  v.avancer(7.5);
  EXPECT_EQ(c->etat, "marche");
  EXPECT_NE(c->but, ancien_but);
  // Alerte pendant la marche : fuite vers sa maison, à 4 m/s.
  poser("marche", ici + glm::vec3(30.0f, 0.0f, 0.0f));
  v.cv.alerte(ici, 5.0);
  EXPECT_EQ(c->etat, "fuite");
  EXPECT_EQ(c->but, c->maison);
  // Arrivé chez lui : à l'abri 40 s, caché, sourd aux éclats et aux alertes.
  poser("fuite", ici);
  v.avancer(0.1);
  ASSERT_EQ(c->etat, "abrite");
  EXPECT_FALSE(c->visible());
  EXPECT_NEAR(c->t, 40.0 - 0.1 + 1.0 / 30.0, 0.05);
  const double pv = c->pv;
  v.cv.eclats(c->position(), 5.0, 30.0, 0);
  v.cv.alerte(c->position(), 5.0);
  EXPECT_EQ(c->pv, pv);
  EXPECT_EQ(c->etat, "abrite");
  // Blessé : 0,6 m/s vers la maison, sourd aux alertes, puis 120 s à l'abri.
  poser("blesse", ici + glm::vec3(0.0f, 0.0f, 40.0f));
  c->but = c->maison = v.libre({0.0f, 40.0f});
  v.cv.alerte(ici, 10.0);
  EXPECT_EQ(c->etat, "blesse");
  const glm::vec3 depart = c->position();
  v.avancer(1.0);
  EXPECT_NEAR(au_sol(depart, c->position()), 0.6, 0.05);
  poser("blesse", ici);
  v.avancer(0.1);
  ASSERT_EQ(c->etat, "abrite");
  EXPECT_NEAR(c->t, 120.0, 0.2);
}

// La sortie de l'abri : points de vie remontés à 60 %, drapeau de blessé gardé sous la moitié.
TEST(Civils, SortieDeLAbri) {
  Village v;
  v.figer_tous();
  Civil* c = v.pietons().front();
  c->fige = false;
  struct Cas {
    double pv_avant, pv_apres;
    bool encore_blesse;
  };
  for (const Cas& k : {Cas{10.0, 24.0, true}, Cas{25.0, 25.0, false}}) {
    SCOPED_TRACE(k.pv_avant);
    c->etat = "abrite";
    c->t = 0.01;
    c->blesse = true;
    c->pv = k.pv_avant;
    c->regler_position(v.libre({20.0f, 0.0f}));
    v.avancer(0.1);
    EXPECT_EQ(c->etat, "marche");
    EXPECT_DOUBLE_EQ(c->pv, k.pv_apres);
    EXPECT_EQ(c->blesse, k.encore_blesse);
    EXPECT_LT(au_sol(c->position(), c->maison), 0.5);
  }
  // Encore marqué blessé : un coup qui ne tue pas n'est pas recompté ; un coup qui tue compte.
  c->pv = 24.0;
  c->blesse = true;
  v.cv.toucher(c, 10.0, 0);
  EXPECT_EQ(v.cv.blesses[0], 0);
  EXPECT_TRUE(v.cv.incidents.empty());
  v.cv.toucher(c, 20.0, 0);
  EXPECT_EQ(c->etat, "mort");
  EXPECT_EQ(v.cv.tues[0], 1);
  // Un civil figé ne bouge pas et ignore les alertes, mais peut être touché.
  Civil* f = v.pietons()[1];
  const glm::vec3 p = f->position();
  v.avancer(1.0);
  v.cv.alerte(p, 50.0);
  EXPECT_EQ(f->position(), p);
  EXPECT_EQ(f->etat, "marche");
  v.cv.toucher(f, 5.0, 1);
  EXPECT_EQ(f->etat, "blesse");
  EXPECT_EQ(v.cv.blesses[1], 1);
}

// Éclats : plein au centre, moitié au bord exact, une voiture atteinte 2,5 m plus loin.
TEST(Civils, EclatsDecroissantEtPortee) {
  Village v;
  v.figer_tous();
  Civil* pieton = v.pietons().front();
  Civil* voiture = v.voitures().front();
  struct Cas {
    const char* nom;
    Civil* c;
    double d, pv_attendus;
  };
  const Cas cas[] = {
      {"piéton au centre", pieton, 0.0, 40.0 - 20.0},
      {"piéton au bord", pieton, 7.0, 40.0 - 10.0},
      {"piéton juste dehors", pieton, 7.05, 40.0},
      {"voiture au bord (7 + 2,5 m)", voiture, 9.5, 120.0 - 10.0},
      {"voiture à 9,6 m", voiture, 9.6, 120.0},
  };
  const glm::vec3 o = v.libre({-300.0f, 300.0f});
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    k.c->pv = k.c->pv_max;
    k.c->blesse = false;
    k.c->etat = "marche";
    k.c->regler_position(o + glm::vec3(float(k.d), 0.0f, 0.0f));
    v.cv.eclats(o, 7.0, 20.0, 1);
    EXPECT_NEAR(k.c->pv, k.pv_attendus, 1e-6);
    k.c->regler_position(o + glm::vec3(k.c->pieton() ? 200.0f : -200.0f, 0.0f, 0.0f));
  }
  // Une voiture touchée sans mourir compte un blessé et garde son état.
  voiture->blesse = false;
  const int avant = v.cv.blesses[1];
  v.cv.eclats(voiture->position(), 2.0, 30.0, 1);
  EXPECT_TRUE(voiture->blesse);
  EXPECT_EQ(v.cv.blesses[1], avant + 1);
  EXPECT_EQ(voiture->etat, "marche");
}

// Voitures : ralenties au village, bloquées par un char, demi-tour après 8 s, retour aux bouts.
TEST(Civils, VoituresVoiesBlocageEtDemiTour) {
  Village v;
  v.figer_tous();
  Civil* c = v.voitures().front();
  c->fige = false;
  const jeu::Terrain& t = v.terrain();
  const double E = t.E;
  // Un bout de route loin du village, vers +x.
  const double x0 = Civils::ROUTE_X_MIN * E + 60.0;
  c->sens = 1;
  c->vitesse = 10.0;
  c->regler_position({float(x0), 0.0f, float(t.route_z(x0) + 3.0)});
  // Un char arrêté sur la route à 14 m devant.
  Unite* ch = v.poser("bastion", 0, glm::vec2(float(x0 + 14.0), float(t.route_z(x0 + 14.0))));
  v.avancer(2.0);
  EXPECT_LT(c->vitesse, 0.1);
  EXPECT_EQ(c->sens, 1);
  v.avancer(6.5);
  EXPECT_EQ(c->sens, -1);
  ch->liberer();
  jeu::AccesEssai(v.p).unites().clear();
  // Vers l'extrémité basse : tenue au bout, puis repartie vers +x.
  v.avancer(12.0);
  EXPECT_EQ(c->sens, 1);
  EXPECT_GE(c->position().x, Civils::ROUTE_X_MIN * E - 1e-3);
  // Dans sa voie (3 m du côté de son sens), au sol.
  v.avancer(4.0);
  EXPECT_NEAR(c->position().z, t.route_z(c->position().x) + 3.0, 0.5);
  EXPECT_NEAR(c->position().y, t.hauteur(c->position().x, c->position().z), 1e-3);
  // Au village, la vitesse visée est 6 m/s ; en fuite, 15 m/s.
  const double xv = t.village_centre.x;
  c->regler_position({float(xv), 0.0f, float(t.route_z(xv) + 3.0)});
  c->vitesse = 6.0;
  v.avancer(1.0);
  EXPECT_NEAR(c->vitesse, 6.0, 1e-6);
  v.cv.alerte(c->position(), 10.0);
  EXPECT_EQ(c->etat, "fuite");
  EXPECT_NEAR(c->t, 20.0, 1e-9);
  v.avancer(3.0);
  EXPECT_NEAR(c->vitesse, 15.0, 1e-6);
}

// Un char envoyé par la route à travers la circulation : la voiture d'en face s'arrête devant lui, le
// passant planté sur la chaussée s'écarte, et le char arrive sans jamais attendre les civils.
TEST(Civils, LaCirculationNArretePasUnChar) {
  Village v;
  v.figer_tous();
  const jeu::Terrain& t = v.terrain();
  const double x0 = Civils::ROUTE_X_MIN * t.E + 60.0;
  auto sur_route = [&t](double x, double cote = 0.0) {
    return glm::vec3(float(x), float(t.hauteur(x, t.route_z(x) + cote)), float(t.route_z(x) + cote));
  };
  // La voiture d'en face dans sa voie, le passant arrêté au milieu de la chaussée.
  Civil* voiture = v.voitures().front();
  voiture->fige = false;
  voiture->sens = -1;
  voiture->vitesse = 10.0;
  voiture->regler_position(sur_route(x0 + 70.0, -3.0));
  Civil* passant = v.pietons().front();
  passant->fige = false;
  passant->etat = "pause";
  passant->t = 1000.0;
  passant->regler_position(sur_route(x0 + 35.0));
  const glm::vec3 depart_passant = passant->position();
  Unite* ch = v.poser("bastion", 0, glm::vec2(float(x0), float(t.route_z(x0))));
  const glm::vec3 but = sur_route(x0 + 110.0);
  ch->donner_route({sur_route(x0 + 55.0), but});
  double vitesse_min = voiture->vitesse, ecart_min = 1e9;
  for (int k = 0; k < 30 * 40 && !ch->route.empty(); ++k) {
    v.avancer(1.0 / 30.0);
    vitesse_min = std::min(vitesse_min, voiture->vitesse);
    ecart_min = std::min(ecart_min, au_sol(passant->position(), ch->position()));
  }
  EXPECT_TRUE(ch->route.empty());
  EXPECT_LT(au_sol(ch->position(), but), 6.0);
  EXPECT_LT(vitesse_min, 1.0);
  // Le passant s'est écarté sans être touché, et n'a pas quitté sa pause.
  EXPECT_GT(au_sol(passant->position(), depart_passant), 2.0);
  EXPECT_GT(ecart_min, 2.0);
  EXPECT_EQ(passant->etat, "pause");
  EXPECT_DOUBLE_EQ(passant->pv, passant->pv_max);
}

// Visibilité : sans brouillard tout ce qui n'est pas abrité ; avec, seulement sous nos capteurs.
TEST(Civils, VisibiliteParNosCapteurs) {
  Village v;
  v.figer_tous();
  Civil* pres = v.pietons()[0];
  Civil* loin = v.pietons()[1];
  Civil* abri = v.pietons()[2];
  const glm::vec3 o = v.libre();
  pres->regler_position(o + glm::vec3(50.0f, 0.0f, 0.0f));
  loin->regler_position(o + glm::vec3(600.0f, 0.0f, 0.0f));
  abri->regler_position(o + glm::vec3(40.0f, 0.0f, 0.0f));
  abri->etat = "abrite";
  Unite* f = v.poser("furet", 0, glm::vec2(o.x, o.z));
  const double r = v.p->vision()->portee_capteurs(*f);
  ASSERT_GT(r, 50.0);
  ASSERT_LT(r, 600.0);
  v.avancer(0.3);
  EXPECT_TRUE(pres->visible());
  EXPECT_FALSE(loin->visible());
  EXPECT_FALSE(abri->visible());
  EXPECT_TRUE(v.cv.vu_par_joueur(pres->position()));
  f->capteur_actif = false;
  v.avancer(0.3);
  EXPECT_FALSE(pres->visible());
  v.p->vision()->actif = false;
  v.avancer(0.3);
  EXPECT_TRUE(pres->visible());
  EXPECT_TRUE(loin->visible());
  EXPECT_FALSE(abri->visible());
}

// Impacts lourds et légers, coups tirés : qui fuit.
TEST(Civils, AlertesDesImpactsEtDesTirs) {
  Village v;
  v.figer_tous();
  Civil* c = v.pietons().front();
  c->fige = false;
  const glm::vec3 o = v.libre({-400.0f, -300.0f});
  struct Cas {
    const char* nom;
    double d;
    bool lourd, fuit;
  };
  const Cas cas[] = {{"lourd à 160 m", 160.0, true, true}, {"lourd à 161 m", 161.0, true, false},
                     {"léger à 96 m", 96.0, false, true}, {"léger à 97 m", 97.0, false, false}};
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    c->etat = "marche";
    c->regler_position(o + glm::vec3(float(k.d), 0.0f, 0.0f));
    v.cv.impact(o, k.lourd, 1);
    EXPECT_EQ(c->etat == "fuite", k.fuit);
  }
  // Un tir d'une unité fait fuir ceux qui sont à moins de 96 m du tireur.
  c->etat = "marche";
  const glm::vec3 d = v.decouvert(200.0);
  Unite* t = v.poser("tarkan", 0, glm::vec2(d.x, d.z), -1.5707963);
  Unite* e = v.poser("tarkan", 1, glm::vec2(d.x + 150.0f, d.z), 1.5707963);
  c->regler_position(t->position() + glm::vec3(-90.0f, 0.0f, 0.0f));
  v.p->vision()->actif = false;
  for (int k = 0; k < 300 && t->a_tire_depuis > 0.05; ++k) v.avancer(1.0 / 30.0);
  ASSERT_LE(t->a_tire_depuis, 0.05);
  EXPECT_EQ(c->etat, "fuite");
  (void)e;
}

// Un blessé par le joueur en bataille rapide : −2, 5 fournitures, un secteur de 90 s pour l'ennemi,
// la ligne de l'interface en rouge clair avec sa deuxième ligne.
TEST(Civils, BlessePenaliteSecteurEtLigne) {
  Village v;
  v.figer_tous();
  std::vector<std::string> console;
  moteur::capter_journal([&](const std::string& l, bool) { console.push_back(l); });
  std::vector<std::string> messages;
  v.p->evenements.message.connecter(v.p, [&](const std::string& t, const moteur::Couleur&) { messages.push_back(t); });
  std::string ligne;
  moteur::Couleur couleur;
  v.p->evenements.ligne_civils.connecter(v.p, [&](const std::string& t, const moteur::Couleur& c) {
    ligne = t;
    couleur = c;
  });
  jeu::CampLogistique& cl = v.p->logistique()->camp(0);
  cl.fournitures = 100.0;
  EXPECT_EQ(v.cv.texte_ligne(), "Civils : 0 tué · 0 blessé · réputation 100");
  Civil* c = v.pietons().front();
  v.cv.toucher(c, 10.0, 0);
  moteur::capter_journal(nullptr);
  EXPECT_EQ(v.cv.blesses[0], 1);
  EXPECT_DOUBLE_EQ(v.cv.reputation(), 98.0);
  EXPECT_DOUBLE_EQ(cl.fournitures, 95.0);
  EXPECT_DOUBLE_EQ(v.cv.confisque_carte, 5.0);
  ASSERT_EQ(v.cv.secteurs.size(), 1u);
  EXPECT_EQ(v.cv.secteurs[0].camp, 1);
  EXPECT_NEAR(v.cv.secteurs[0].jusqu, v.p->temps() + 90.0, 1e-9);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(),
            "Un civil blessé par nos tirs : réputation −2, 5 fournitures confisquées, recrutement ralenti ; les "
            "habitants renseignent l'ennemi (90 s)");
  bool trace = false;
  for (const std::string& l : console) trace |= l == "[kervo] civils : un civil blessé (réputation 98)";
  EXPECT_TRUE(trace);
  v.avancer(0.6);
  EXPECT_EQ(ligne, "Civils : 0 tué · 1 blessé · réputation 98\nLes habitants renseignent l'ennemi");
  EXPECT_FLOAT_EQ(couleur.g, 0.55f);
  // Le secteur se ferme 90 s après l'incident.
  v.avancer(89.0);
  EXPECT_EQ(v.cv.secteurs.size(), 1u);
  v.avancer(1.0);
  EXPECT_TRUE(v.cv.secteurs.empty());
  v.avancer(0.6);
  EXPECT_EQ(ligne, "Civils : 0 tué · 1 blessé · réputation 98");
  EXPECT_FLOAT_EQ(couleur.g, 0.88f);
  // Plus de fournitures : rien de confisqué, la réputation tombe quand même ; jamais sous 0.
  cl.fournitures = 0.0;
  v.cv.reputation_partie = 3.0;
  v.cv.toucher(v.pietons()[1], 100.0, 0);
  EXPECT_DOUBLE_EQ(v.cv.reputation(), 0.0);
  EXPECT_DOUBLE_EQ(cl.fournitures, 0.0);
  EXPECT_EQ(messages.back(),
            "1 civil tué par nos tirs : réputation −5, 0 fournitures confisquées, recrutement ralenti ; les "
            "habitants renseignent l'ennemi (90 s)");
  // Un obus qui blesse trois civils : trois pénalités, trois secteurs.
  const std::size_t avant = v.cv.incidents.size();
  const glm::vec3 o = v.libre({-250.0f, 250.0f});
  for (int k = 2; k < 5; ++k) v.pietons()[static_cast<std::size_t>(k)]->regler_position(o + glm::vec3(float(k), 0.0f, 0.0f));
  v.cv.eclats(o, 6.0, 30.0, 0);
  EXPECT_EQ(v.cv.incidents.size(), avant + 3);
  EXPECT_EQ(v.cv.blesses[0], 4);
}

// Une voiture détruite par le joueur : deux tués, −10, 20 fournitures ; en expédition, 40 kervo et
// 20 carburant de la base arrière.
TEST(Civils, VoitureDetruiteEnExpedition) {
  struct Cas {
    const char* nom;
    bool expedition;
  };
  for (const Cas& k : {Cas{"bataille rapide", false}, Cas{"expédition", true}}) {
    SCOPED_TRACE(k.nom);
    Village v;
    v.figer_tous();
    jeu::Campagne& cp = *v.p->campagne();
    cp.reputation = 60.0;
    cp.ressources["kervo"] = 500.0;
    cp.ressources["carburant"] = 500.0;
    jeu::AccesEssai(v.p).expedition() = k.expedition;
    cp.expedition.active = k.expedition;
    v.p->logistique()->camp(0).fournitures = 100.0;
    std::string dernier;
    v.p->evenements.message.connecter(v.p, [&](const std::string& t, const moteur::Couleur&) { dernier = t; });
    EXPECT_DOUBLE_EQ(v.cv.reputation_partie, 100.0);  // base neuve à l'ouverture de cette bataille
    Civil* c = v.voitures().front();
    v.cv.toucher(c, 500.0, 0);
    EXPECT_EQ(c->etat, "mort");
    EXPECT_EQ(v.cv.tues[0], 2);
    EXPECT_DOUBLE_EQ(v.p->logistique()->camp(0).fournitures, 80.0);
    if (k.expedition) {
      EXPECT_DOUBLE_EQ(cp.reputation, 50.0);
      EXPECT_DOUBLE_EQ(v.cv.reputation(), 50.0);
      EXPECT_DOUBLE_EQ(cp.ressources["kervo"], 460.0);
      EXPECT_DOUBLE_EQ(cp.ressources["carburant"], 480.0);
      EXPECT_EQ(cp.expedition.civils_tues, 2);
      EXPECT_NE(dernier.find("2 civils tués par nos tirs : réputation −10, 20 fournitures confisquées (+ 40 "),
                std::string::npos)
          << dernier;
      EXPECT_NE(dernier.find("à la base arrière), recrutement ralenti"), std::string::npos) << dernier;
    } else {
      EXPECT_DOUBLE_EQ(cp.reputation, 60.0);
      EXPECT_DOUBLE_EQ(v.cv.reputation(), 90.0);
      EXPECT_EQ(dernier,
                "2 civils tués par nos tirs : réputation −10, 20 fournitures confisquées, recrutement ralenti ; les "
                "habitants renseignent l'ennemi (90 s)");
    }
  }
}

// Un incident de l'ennemi ne lui coûte rien et ouvre un secteur pour nous : ses unités au sol à 250 m
// au plus sont vues 90 s ; ni déguisées ni aériennes.
TEST(Civils, IncidentEnnemiEtBorneDe250m) {
  Village v;
  v.figer_tous();
  v.p->logistique()->camp(1).fournitures = 100.0;
  std::string dernier;
  v.p->evenements.message.connecter(v.p, [&](const std::string& t, const moteur::Couleur&) { dernier = t; });
  const glm::vec3 o = v.libre({300.0f, -300.0f});
  Civil* c = v.pietons().front();
  c->regler_position(o);
  v.cv.toucher(c, 100.0, 1);
  EXPECT_EQ(v.cv.tues[1], 1);
  EXPECT_DOUBLE_EQ(v.cv.reputation(), 100.0);
  EXPECT_DOUBLE_EQ(v.p->logistique()->camp(1).fournitures, 100.0);
  EXPECT_EQ(dernier, "Kostrava a frappé des civils (1 civil tué) : les habitants du secteur nous renseignent");
  ASSERT_EQ(v.cv.secteurs.size(), 1u);
  EXPECT_EQ(v.cv.secteurs[0].camp, 0);
  struct Cas {
    const char* nom;
    std::string type;
    int camp;
    double d;
    bool deguise, renseigne;
  };
  const Cas cas[] = {
      {"char à 250 m", "tarkan", 1, 250.0, false, true},  {"char à 251 m", "tarkan", 1, 251.0, false, false},
      {"char déguisé", "ombres", 1, 100.0, true, false},  {"drone", "grive", 1, 100.0, false, false},
      {"unité du camp renseigné", "tarkan", 0, 50.0, false, false},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    Unite* u = v.poser(k.type, k.camp, glm::vec2(o.x + float(k.d), o.z));
    u->regler_position({o.x + float(k.d), u->position().y, o.z});
    jeu::AccesEssai::deguise(*u) = k.deguise;
    EXPECT_EQ(v.cv.renseigne(0, *u), k.renseigne);
    u->liberer();
  }
  jeu::AccesEssai(v.p).unites().clear();
  // Par la vision : un char ennemi à 200 m, sans aucun capteur du joueur, est vu pendant 90 s.
  Unite* e = v.poser("tarkan", 1, glm::vec2(o.x + 200.0f, o.z));
  v.avancer(0.5);
  EXPECT_TRUE(e->visible_pour[0]);
  v.avancer(90.0);
  EXPECT_FALSE(e->visible_pour[0]);
}

// Tir explicite sur un civil : la tourelle le suit, le coup part et le touche pour le camp du tireur ;
// un civil abrité ou hors de portée est lâché.
TEST(Civils, TirExpliciteSurUnCivil) {
  Village v;
  v.figer_tous();
  v.p->vision()->actif = false;
  const glm::vec3 d = v.decouvert(200.0);
  Unite* t = v.poser("furet", 0, glm::vec2(d.x, d.z), -1.5707963);
  Civil* c = v.pietons().front();
  c->regler_position(d + glm::vec3(90.0f, 0.0f, 0.0f));
  c->etat = "marche";
  struct Cas {
    const char* nom;
    std::string etat;
    double d;
    bool garde;
  };
  for (const Cas& k : {Cas{"abrité", "abrite", 90.0, false}, Cas{"hors de portée", "marche", 2000.0, false}}) {
    SCOPED_TRACE(k.nom);
    c->etat = k.etat;
    c->regler_position(d + glm::vec3(float(k.d), 0.0f, 0.0f));
    t->cible_civil = c;
    v.avancer(0.1);
    EXPECT_EQ(t->cible_civil.valide(), k.garde);
  }
  c->etat = "marche";
  c->regler_position(d + glm::vec3(90.0f, 0.0f, 0.0f));
  t->cible_civil = c;
  for (int k = 0; k < 300 && v.cv.tues[0] + v.cv.blesses[0] == 0; ++k) v.avancer(1.0 / 30.0);
  EXPECT_GT(v.cv.tues[0] + v.cv.blesses[0], 0);
  EXPECT_FALSE(v.cv.incidents.empty());
  EXPECT_EQ(v.cv.incidents.front().camp, 0);
}

// Montrer du doigt : le civil montré le plus proche sous le rayon en pixels, puis une unité ennemie
// déguisée montrée qui serait plus proche ; rien pour un abrité, un caché ou au-delà du rayon.
TEST(Civils, CivilSousLeDoigt) {
  Village v;
  v.figer_tous();
  v.p->vision()->actif = false;
  v.avancer(0.3);
  auto* cam = v.p->cam().get();
  ASSERT_TRUE(cam && cam->camera);
  Civil* c = v.pietons().front();
  const glm::vec3 o = v.libre({-200.0f, 200.0f});
  c->regler_position(o);
  cam->distance = cam->distance_voulue = 120.0;
  cam->centrer_sur(o, true);
  v.avancer(0.3);
  const moteur::Camera3D& vue = *cam->camera;
  const glm::vec2 ici = vue.projeter(o + glm::vec3(0.0f, 2.0f, 0.0f));
  struct Cas {
    const char* nom;
    glm::vec2 decalage;
    std::string etat;
    bool montre, trouve;
  };
  const Cas cas[] = {
      {"sous le doigt", {0, 0}, "marche", true, true},   {"à 39 px", {39, 0}, "pause", true, true},
      {"à 40 px", {40, 0}, "marche", true, false},       {"abrité", {0, 0}, "abrite", true, false},
      {"caché au joueur", {0, 0}, "marche", false, false},
  };
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    c->etat = k.etat;
    c->regler_visible(k.montre);
    const jeu::CibleCivileLue r = v.cv.civil_sous(ici + k.decalage, vue);
    EXPECT_EQ(r.civil == c, k.trouve);
    EXPECT_EQ(r.unite, nullptr);
  }
  // Une unité ennemie déguisée, montrée, plus près du doigt que le civil, l'emporte ; non déguisée, non.
  c->etat = "marche";
  c->regler_visible(true);
  Unite* e = v.poser("ombres", 1, glm::vec2(o.x + 6.0f, o.z));
  e->regler_position({o.x + 6.0f, o.y, o.z});
  const glm::vec2 sur_e = vue.projeter(e->position() + glm::vec3(0.0f, 2.0f, 0.0f));
  e->regler_visible(true);
  jeu::AccesEssai::deguise(*e) = true;
  EXPECT_EQ(v.cv.civil_sous(sur_e, vue).unite, e);
  jeu::AccesEssai::deguise(*e) = false;
  EXPECT_EQ(v.cv.civil_sous(sur_e, vue).civil, glm::distance(sur_e, ici) < 40.0f ? c : nullptr);
}

// Sans composant de vision, pas de brouillard : civils loin de nos capteurs, épaulement et position
// retranchée de l'ennemi jamais repérés, tous montrés ; l'abri cache toujours.
TEST(Civils, SansVisionPasDeBrouillardCommeLesOuvrages) {
  Village v;
  v.figer_tous();
  Civil* loin = v.pietons()[0];
  Civil* abri = v.pietons()[1];
  const glm::vec3 o = v.libre();
  loin->regler_position(o + glm::vec3(600.0f, 0.0f, 0.0f));
  abri->regler_position(o + glm::vec3(40.0f, 0.0f, 0.0f));
  abri->etat = "abrite";
  auto ep = v.p->genie()->creer_epaulement(o + glm::vec3(0.0f, 0.0f, 300.0f), 0.0, 1);
  auto pos = v.p->fortifs()->_nouvelle(o + glm::vec3(0.0f, 0.0f, -300.0f), 0.0, 1);
  ASSERT_TRUE(ep && ep->noeud && pos);
  v.avancer(1.2);
  // Avec la vision : rien de tout cela n'est vu.
  EXPECT_FALSE(loin->visible());
  EXPECT_FALSE(ep->noeud->visible());
  EXPECT_FALSE(v.p->fortifs()->visible_joueur(*pos));
  v.p->vision()->liberer();
  v.avancer(1.2);
  ASSERT_FALSE(v.p->vision());
  EXPECT_TRUE(loin->visible());
  EXPECT_FALSE(abri->visible());
  EXPECT_TRUE(ep->noeud->visible());
  EXPECT_TRUE(v.p->fortifs()->visible_joueur(*pos));
}
