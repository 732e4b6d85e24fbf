// Caméra de commandement : inclinaison, clavier, bords, molette, glisser et lancer, sur une horloge
// virtuelle, avec une entrée injectée.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/reglages.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/horloges.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/commun/identite.h"
#include "terrain_essai.h"

namespace {

using jeu::CameraCommandement;
using moteur::Evenement;
namespace ph = moteur::physique;
namespace tc = moteur::touche;

constexpr double PAS = 0.05;  // secondes par image

// Une caméra sur une carte (plate à 10 m par défaut), horloges virtuelles.
struct Banc {
  std::unique_ptr<essai::CarteNeuve> carte;
  moteur::Arbre arbre;
  CameraCommandement* cam = nullptr;
  explicit Banc(bool plate = true) {
    moteur::Horloges::activer_virtuel(PAS);
    carte = plate ? std::make_unique<essai::CartePlate>() : std::make_unique<essai::CarteNeuve>();
    auto c = std::make_unique<CameraCommandement>();
    c->terrain = carte->t.get();
    cam = arbre.racine().ajouter(std::move(c));
    images(1);
  }
  ~Banc() { moteur::Horloges::desactiver_virtuel(); }
  void images(int n) { arbre.executer_images(n, PAS); }
  void touche(std::int32_t logique, std::int32_t physique, bool enfonce, moteur::Modificateurs m = {}) {
    arbre.injecter(Evenement::clavier(logique, enfonce, physique, m));
  }
  // Laisse la vue rejoindre la cible voulue.
  void stabiliser() { images(60); }
};

TEST(Camera, InclinaisonSelonLaDistance) {
  Banc b;
  const double cas[][2] = {{CameraCommandement::DIST_MIN, 38.0},
                           {b.cam->echelle.DIST_MAX, 62.0},
                           {(CameraCommandement::DIST_MIN + b.cam->echelle.DIST_MAX) / 2, 38.0 + 24.0 * std::sqrt(0.5)},
                           {10.0, 38.0},
                           {5000.0, 62.0}};
  for (const auto& c : cas) {
    b.cam->distance = c[0];
    EXPECT_NEAR(glm::degrees(b.cam->inclinaison()), c[1], 1e-9) << c[0];
  }
}

TEST(Camera, ClavierParPositionPhysiqueCtrlAnnuleLePanoramique) {
  Banc b;
  const glm::vec3 depart = b.cam->cible_voulue;
  // Ctrl tenu : W ne déplace rien.
  b.touche(tc::CTRL_G, ph::CTRL_G, true, {.ctrl = true});
  b.touche('z', ph::W, true, {.ctrl = true});
  b.images(10);
  EXPECT_EQ(b.cam->cible_voulue, depart);
  b.touche(tc::CTRL_G, ph::CTRL_G, false);
  // Sans Ctrl : la touche à la place du W (un « z » en AZERTY) avance de 0,9 × distance par seconde.
  b.images(10);
  const double d = glm::distance(b.cam->cible_voulue, depart);
  EXPECT_NEAR(d, 0.9 * 10 * PAS * b.cam->distance, 0.15 * d);
  EXPECT_LT(b.cam->cible_voulue.z, depart.z);  // lacet 0 : l'avant est vers -z
  b.touche('z', ph::W, false);
  // La lettre « w » tapée à une autre position (celle du Z) ne déplace rien.
  const glm::vec3 apres = b.cam->cible_voulue;
  b.touche('w', ph::Z, true);
  b.images(10);
  EXPECT_EQ(b.cam->cible_voulue, apres);
  b.touche('w', ph::Z, false);
  // Flèche droite : vers +x au lacet 0 ; Q tourne le lacet voulu de 1,6 rad/s.
  b.touche(tc::DROITE, ph::DROITE, true);
  b.touche('a', ph::Q, true);
  b.images(10);
  EXPECT_GT(b.cam->cible_voulue.x, apres.x + 10.0f);
  EXPECT_NEAR(b.cam->lacet_voulu, 1.6 * 10 * PAS, 1e-6);
}

TEST(Camera, ToucheZoomBorneeEtCameraActivePendantLaPause) {
  Banc b;
  b.arbre.regler_pause(true);
  b.arbre.regler_echelle_temps(2.0);
  b.touche(tc::PAGE_HAUT, ph::PAGE_HAUT, true);
  b.images(200);
  // La pause et la vitesse du jeu ne changent rien : la caméra suit l'horloge réelle.
  EXPECT_DOUBLE_EQ(b.cam->distance_voulue, CameraCommandement::DIST_MIN);
  EXPECT_NEAR(b.cam->distance, CameraCommandement::DIST_MIN, 1.0);
  b.touche(tc::PAGE_HAUT, ph::PAGE_HAUT, false);
  b.touche(tc::PAVE_MOINS, 0, true);
  b.images(400);
  EXPECT_DOUBLE_EQ(b.cam->distance_voulue, b.cam->echelle.DIST_MAX);
}

TEST(Camera, MoletteVersLePointSousLePointeurEtBornesDeDistance) {
  Banc b;
  b.stabiliser();
  // Un point du sol à 100 m de la cible voulue, vu à l'écran.
  // (à la hauteur de la cible : le plan de visée)
  glm::vec3 sol = b.cam->cible_voulue + glm::vec3(60.0f, 0.0f, -80.0f);
  sol.y = b.cam->cible.y;
  const glm::vec2 ecran = b.cam->camera->projeter(sol);
  const glm::vec3 avant = b.cam->cible_voulue;
  const double d0 = b.cam->distance_voulue;
  b.arbre.injecter(Evenement::roulette(ecran, {0.0f, 1.0f}));
  b.images(1);
  EXPECT_NEAR(b.cam->distance_voulue, d0 * 0.87, 1e-9);
  const glm::vec3 pas = b.cam->cible_voulue - avant;
  EXPECT_NEAR(glm::length(pas), 13.0f, 0.05f);
  glm::vec3 vers = sol - avant;
  vers.y = 0.0f;
  EXPECT_GT(glm::dot(glm::normalize(pas), glm::normalize(vers)), 0.9999f);
  // Aux bornes, un cran de plus dans le même sens ne change ni la distance ni la cible.
  for (auto [borne, facteur] : {std::pair{CameraCommandement::DIST_MIN, 0.87}, std::pair{b.cam->echelle.DIST_MAX, 1.15}}) {
    b.cam->distance_voulue = borne;
    const glm::vec3 c = b.cam->cible_voulue;
    b.cam->zoomer(facteur, ecran);
    EXPECT_DOUBLE_EQ(b.cam->distance_voulue, borne);
    EXPECT_EQ(b.cam->cible_voulue, c);
  }
  // Sans point du plan (ciel), seule la distance change.
  b.cam->distance_voulue = 400.0;
  b.cam->camera->regarder_vers(b.cam->camera->position() + glm::vec3(0.0f, 1.0f, -0.2f));
  const glm::vec3 c = b.cam->cible_voulue;
  b.cam->zoomer(1.15, {640.0f, 360.0f});
  EXPECT_DOUBLE_EQ(b.cam->distance_voulue, 460.0);
  EXPECT_EQ(b.cam->cible_voulue, c);
}

TEST(Camera, GlisserPuisLancerAvecInertie) {
  Banc b;
  b.stabiliser();
  const double d = b.cam->distance;
  // Deux glissements à 50 ms d'écart, lâchés 50 ms plus tard : vitesse = somme / 0,1 s.
  glm::vec3 avant = b.cam->cible_voulue;
  b.cam->glisser({640.0f, 400.0f}, {640.0f, 380.0f});
  const glm::vec3 d1 = b.cam->cible_voulue - avant;
  EXPECT_GT(glm::length(d1), 1.0f);
  // Le sol suit le pointeur sans retard.
  EXPECT_EQ(moteur::xz(b.cam->cible), moteur::xz(b.cam->cible_voulue));
  moteur::Horloges::avancer(0.05);
  avant = b.cam->cible_voulue;
  b.cam->glisser({640.0f, 400.0f}, {640.0f, 380.0f});
  const glm::vec3 d2 = b.cam->cible_voulue - avant;
  moteur::Horloges::avancer(0.05);
  b.cam->lancer_inertie();
  const glm::vec3 attendu = (d1 + d2) / 0.1f;
  ASSERT_LT(glm::length(attendu), 1.2 * d);
  ASSERT_GT(glm::length(attendu), 0.15 * d);
  EXPECT_NEAR(glm::distance(b.cam->inertie(), attendu), 0.0f, 1e-3f);
  // L'élan décroît puis s'arrête, la cible file dans son sens.
  const glm::vec3 c0 = b.cam->cible_voulue;
  b.images(200);
  EXPECT_EQ(b.cam->inertie(), glm::vec3(0.0f));
  EXPECT_GT(glm::dot(b.cam->cible_voulue - c0, attendu), 0.0f);

  // Un glissement trop lent ne lance rien.
  b.cam->glisser({640.0f, 400.0f}, {640.0f, 399.0f});
  moteur::Horloges::avancer(0.1);
  b.cam->lancer_inertie();
  EXPECT_EQ(b.cam->inertie(), glm::vec3(0.0f));
  // Un glissement très rapide est plafonné à 1,2 × distance par seconde.
  b.cam->glisser({640.0f, 700.0f}, {640.0f, 100.0f});
  b.cam->lancer_inertie();
  EXPECT_NEAR(glm::length(b.cam->inertie()), 1.2 * b.cam->distance, 1e-2);
  b.cam->arreter_inertie();
  EXPECT_EQ(b.cam->inertie(), glm::vec3(0.0f));
  // Des glissements de plus de 120 ms au lâcher ne comptent pas.
  b.cam->glisser({640.0f, 700.0f}, {640.0f, 100.0f});
  moteur::Horloges::avancer(0.2);
  b.cam->lancer_inertie();
  EXPECT_EQ(b.cam->inertie(), glm::vec3(0.0f));
}

TEST(Camera, BoutonDuMilieuGlisseEtTourneAvecCtrl) {
  Banc b;
  b.stabiliser();
  const glm::vec3 c = b.cam->cible_voulue;
  b.arbre.injecter(Evenement::clic({640.0f, 400.0f}, moteur::BOUTON_MILIEU, true, moteur::MASQUE_MILIEU));
  b.arbre.injecter(Evenement::mouvement({640.0f, 380.0f}, {0.0f, -20.0f}, moteur::MASQUE_MILIEU));
  b.images(1);
  EXPECT_GT(glm::distance(b.cam->cible_voulue, c), 1.0f);
  b.arbre.injecter(Evenement::mouvement({690.0f, 380.0f}, {50.0f, 0.0f}, moteur::MASQUE_MILIEU, {.ctrl = true}));
  b.images(1);
  EXPECT_NEAR(b.cam->lacet_voulu, -0.3, 1e-9);
  EXPECT_DOUBLE_EQ(b.cam->lacet, b.cam->lacet_voulu);
  // Relâché : un mouvement ne glisse plus.
  b.arbre.injecter(Evenement::clic({690.0f, 380.0f}, moteur::BOUTON_MILIEU, false, 0));
  b.images(1);
  const glm::vec3 c2 = b.cam->cible_voulue;
  b.arbre.injecter(Evenement::mouvement({690.0f, 300.0f}, {0.0f, -80.0f}, 0));
  b.images(1);
  EXPECT_EQ(b.cam->cible_voulue, c2);
}

TEST(Camera, BordsSeulementApresUneVraieSourisEtAvecLeFocus) {
  Banc b;
  ASSERT_TRUE(b.cam->bord_actif);
  const glm::vec3 c = b.cam->cible_voulue;
  // Une souris imitée par un doigt, au bord gauche : rien.
  Evenement e = Evenement::mouvement({2.0f, 360.0f}, {0.0f, 0.0f}, 0);
  e.emule = true;
  b.arbre.injecter(e);
  b.images(10);
  EXPECT_EQ(b.cam->cible_voulue, c);
  // Une vraie souris : le bord gauche déplace vers la gauche (-x au lacet 0).
  b.arbre.injecter(Evenement::mouvement({2.0f, 360.0f}, {-1.0f, 0.0f}, 0));
  b.images(10);
  EXPECT_LT(b.cam->cible_voulue.x, c.x - 10.0f);
  EXPECT_NEAR(b.cam->cible_voulue.z, c.z, 1e-3f);
  // Fenêtre sans focus : rien.
  b.arbre.injecter(Evenement::de_fenetre(moteur::EvenementFenetre::focus_perdu));
  b.images(1);
  const glm::vec3 c2 = b.cam->cible_voulue;
  b.images(10);
  EXPECT_EQ(b.cam->cible_voulue, c2);
  b.arbre.injecter(Evenement::de_fenetre(moteur::EvenementFenetre::focus_gagne));
  // Au milieu de l'écran : rien ; bords coupés : rien.
  b.arbre.injecter(Evenement::mouvement({640.0f, 360.0f}, {1.0f, 0.0f}, 0));
  b.images(1);
  const glm::vec3 c3 = b.cam->cible_voulue;
  b.images(10);
  EXPECT_EQ(b.cam->cible_voulue, c3);
  b.cam->bord_actif = false;
  b.arbre.injecter(Evenement::mouvement({1279.0f, 719.0f}, {1.0f, 0.0f}, 0));
  b.images(10);
  EXPECT_EQ(b.cam->cible_voulue, c3);
}

TEST(Camera, CibleDansLaCarteEtOeilAuMoins15MAuDessusDuSol) {
  Banc b(false);
  const jeu::Terrain& t = *b.carte->t;
  b.cam->distance = b.cam->distance_voulue = CameraCommandement::DIST_MIN;
  for (int i = -7; i <= 7; ++i)
    for (int j = -7; j <= 7; ++j)
      for (double lacet : {0.0, 1.3, 2.7, -2.0}) {
        b.cam->lacet = b.cam->lacet_voulu = lacet;
        b.cam->centrer_sur({i * 100.0f, 0.0f, j * 100.0f}, true);
        const glm::vec3 oeil = b.cam->camera->position();
        EXPECT_GE(oeil.y, t.hauteur_sol(oeil.x, oeil.z) + 15.0f - 1e-3f) << i << " " << j << " " << lacet;
      }
  b.cam->centrer_sur({5000.0f, 0.0f, -5000.0f});
  EXPECT_EQ(b.cam->cible_voulue, glm::vec3(750.0f, 0.0f, -750.0f));
}

TEST(Camera, SolSousContreLeTerrainLePontEtLeCiel) {
  Banc b(false);
  const jeu::Terrain& t = *b.carte->t;
  b.stabiliser();
  // Au centre de l'écran : le point touché est sur le relief.
  for (glm::vec2 ecran : {glm::vec2(640.0f, 360.0f), glm::vec2(100.0f, 600.0f), glm::vec2(1200.0f, 300.0f)}) {
    const auto p = b.cam->sol_sous(ecran);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->y, t.hauteur(p->x, p->z), 0.05f);
  }
  // Au-dessus du pont, c'est le tablier qui compte.
  b.cam->distance = b.cam->distance_voulue = 120.0;
  b.cam->centrer_sur({t.pont.centre.x, 0.0f, t.pont.centre.y}, true);
  const glm::vec2 ecran = b.cam->camera->projeter({t.pont.centre.x, t.pont.hauteur, t.pont.centre.y});
  const auto p = b.cam->sol_sous(ecran);
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->y, t.pont.hauteur, 0.1f);
  // Le ciel : rien.
  b.cam->camera->regarder_vers(b.cam->camera->position() + glm::vec3(0.0f, 1.0f, -0.5f));
  EXPECT_FALSE(b.cam->sol_sous({640.0f, 360.0f}).has_value());
}

TEST(Camera, ReglageDesBordsPartageAvecLeSol) {
  moteur::Fichiers::supprimer(jeu::Identite::chemin_reglages());
  {
    Banc b;
    EXPECT_TRUE(b.cam->bord_actif);  // fichier absent : bords actifs
    jeu::Identite::regler_terrain_realiste(false);
    b.cam->regler_bords(false);
    EXPECT_FALSE(b.cam->bord_actif);
  }
  moteur::Reglages r;
  ASSERT_TRUE(r.charger(jeu::Identite::chemin_reglages()));
  EXPECT_FALSE(r.booleen("camera", "bords", true));
  EXPECT_FALSE(jeu::Identite::terrain_realiste());  // l'autre clé est gardée
  Banc b2;
  EXPECT_FALSE(b2.cam->bord_actif);
  moteur::Fichiers::supprimer(jeu::Identite::chemin_reglages());
}

}  // namespace
