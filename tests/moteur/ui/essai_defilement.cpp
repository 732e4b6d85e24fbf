// Défilement : glisser (né sur le fond ou sur un bouton de la liste), seuil, molette, axes, visibilité.
#include <gtest/gtest.h>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/gestionnaire_ui.h"

using namespace moteur;

namespace {
// Une liste de dix boutons de 200 × 30 dans une vue de 200 × 100 (défilement vertical 0..200),
// ou, en horizontal, une rangée de dix boutons de 60 de large dans une vue de 200 (0..400).
struct Glisser : ::testing::Test {
  Arbre arbre;
  CoucheUi* couche = arbre.racine().creer<CoucheUi>(10);
  Defilement* d = nullptr;
  std::vector<Bouton*> boutons;
  std::vector<int> presses = std::vector<int>(10, 0);
  void SetUp() override { GestionnaireUi::de(arbre).regler_taille_vue({800, 600}); }

  void construire(bool horizontal) {
    d = couche->creer<Defilement>();
    d->regler_position({100, 100});
    d->regler_taille({200, 100});
    d->regler_horizontal(horizontal);
    d->regler_vertical(!horizontal);
    Boite* b = horizontal ? static_cast<Boite*>(d->creer<BoiteH>()) : static_cast<Boite*>(d->creer<BoiteV>());
    b->regler_separation(0);
    for (int i = 0; i < 10; ++i) {
      auto* x = b->creer<Bouton>(std::to_string(i));
      x->regler_taille_min(horizontal ? glm::vec2(60, 30) : glm::vec2(50, 30));
      if (horizontal) x->regler_drapeaux_v(TAILLE_DEBUT);
      x->presse.connecter([this, i] { ++presses[i]; });
      boutons.push_back(x);
    }
  }
  // Appui en a, mouvements jusqu'à chacun des points, relâche au dernier.
  void glisser(glm::vec2 a, std::vector<glm::vec2> points) {
    arbre.injecter(Evenement::mouvement(a, {0, 0}, 0));
    arbre.injecter(Evenement::clic(a, BOUTON_GAUCHE, true, MASQUE_GAUCHE));
    glm::vec2 p = a;
    for (glm::vec2 q : points) {
      arbre.injecter(Evenement::mouvement(q, q - p, MASQUE_GAUCHE));
      p = q;
    }
    arbre.injecter(Evenement::clic(p, BOUTON_GAUCHE, false, 0));
    arbre.image(0.016);
  }
};
}  // namespace

TEST_F(Glisser, NeSurUnBoutonAuDelaDuSeuilFaitDefilerEtAnnuleLAppui) {
  construire(false);
  // Centre du deuxième bouton (contenu y 30..60) à l'écran : (200, 145).
  const glm::vec2 b1{200, 145};
  struct Cas {
    const char* quoi;
    std::vector<glm::vec2> trajet;
    float defil;   // défilement attendu (partant de 0)
    int presses;   // activations du bouton appuyé
  };
  const Cas cas[] = {
      {"sans mouvement : clic", {}, 0, 1},
      {"sous le seuil : clic", {{200, 140}}, 0, 1},
      {"vers le haut de 20 : le contenu suit depuis l'appui", {{200, 141}, {200, 125}}, 20, 0},
      {"retour au point d'appui après le seuil : pas de clic", {{200, 125}, {200, 145}}, 0, 0},
      {"au-delà du bout : borné", {{200, 135}, {200, -300}}, 200, 0},
      {"de travers (axe sans défilement) : clic", {{260, 145}}, 0, 1},
  };
  for (const Cas& c : cas) {
    d->regler_defilement_v(0);
    presses.assign(10, 0);
    glisser(b1, c.trajet);
    EXPECT_EQ(d->defilement_v(), c.defil) << c.quoi;
    EXPECT_EQ(presses[1], c.presses) << c.quoi;
    EXPECT_FALSE(boutons[1]->enfonce()) << c.quoi;
    EXPECT_FALSE(d->glisse()) << c.quoi;
    for (int i : {0, 2, 3}) EXPECT_EQ(presses[i], 0) << c.quoi;
  }
}

TEST_F(Glisser, PendantLeGlisserLeBoutonNEstPlusEnfonceEtLaRelacheNeVaPasAuBouton) {
  construire(false);
  arbre.injecter(Evenement::mouvement({200, 145}, {0, 0}, 0));
  arbre.injecter(Evenement::clic({200, 145}, BOUTON_GAUCHE, true, MASQUE_GAUCHE));
  arbre.image(0.016);
  EXPECT_TRUE(boutons[1]->enfonce());
  arbre.injecter(Evenement::mouvement({200, 130}, {0, -15}, MASQUE_GAUCHE));
  arbre.image(0.016);
  EXPECT_TRUE(d->glisse());
  EXPECT_FALSE(boutons[1]->enfonce());
  EXPECT_EQ(boutons[1]->etat(), "survol");  // toujours sous le pointeur, mais plus appuyé
  // La relâche se fait au-dessus d'un autre bouton : aucun n'est activé.
  arbre.injecter(Evenement::clic({200, 130}, BOUTON_GAUCHE, false, 0));
  arbre.image(0.016);
  EXPECT_EQ(d->defilement_v(), 15);
  EXPECT_EQ(presses, std::vector<int>(10, 0));
  // Le clic suivant, immobile, active le bouton qui est maintenant sous le pointeur.
  glisser({200, 130}, {});
  EXPECT_EQ(presses[1], 1);
}

TEST_F(Glisser, HorizontalAuDoigtEtSurLeFond) {
  construire(true);
  // Au doigt (acheminé comme la souris) : vers la gauche de 50.
  arbre.injecter(Evenement::doigt_pose(0, {230, 115}, true));
  arbre.injecter(Evenement::doigt_glisse(0, {220, 115}, {-10, 0}));
  arbre.injecter(Evenement::doigt_glisse(0, {180, 115}, {-40, 0}));
  arbre.injecter(Evenement::doigt_pose(0, {180, 115}, false));
  arbre.image(0.016);
  EXPECT_EQ(d->defilement_h(), 50);
  EXPECT_EQ(presses, std::vector<int>(10, 0));
  // Un glisser vertical ne défile pas une rangée horizontale.
  glisser({230, 115}, {{230, 180}});
  EXPECT_EQ(d->defilement_h(), 50);
  // Sur le fond du défilement (sous les boutons, qui ne font que 30 de haut) : il défile aussi.
  glisser({150, 180}, {{160, 180}, {190, 180}});
  EXPECT_EQ(d->defilement_h(), 10);
  // La molette va en largeur quand il n'y a pas d'axe vertical, Maj ou non.
  arbre.injecter(Evenement::roulette({150, 150}, {0, -1}));
  arbre.image(0.016);
  EXPECT_EQ(d->defilement_h(), 50);
  Modificateurs maj;
  maj.maj = true;
  arbre.injecter(Evenement::roulette({150, 150}, {0, 1}, maj));
  arbre.image(0.016);
  EXPECT_EQ(d->defilement_h(), 10);
  d->regler_defilement_h(1000);
  EXPECT_EQ(d->defilement_h(), 400);
  EXPECT_EQ(d->maximum_h(), 400);
}

TEST_F(Glisser, DefilementsImbriquesEtContenuQuiTient) {
  // Une rangée horizontale dans une liste verticale : chacun prend le glisser de son axe.
  d = couche->creer<Defilement>();
  d->regler_position({0, 0});
  d->regler_taille({300, 100});
  d->regler_horizontal(false);
  auto* v = d->creer<BoiteV>();
  v->regler_separation(0);
  auto* rangee = v->creer<Defilement>();
  rangee->regler_vertical(false);
  rangee->regler_taille_min({0, 50});
  auto* h = rangee->creer<BoiteH>();
  for (int i = 0; i < 10; ++i) h->creer<Bouton>("Case")->regler_taille_min({60, 50});
  v->creer<Controle>()->regler_taille_min({10, 250});
  EXPECT_EQ(d->maximum_v(), 200);
  ASSERT_GT(rangee->maximum_h(), 0);
  glisser({150, 25}, {{130, 25}, {100, 25}});
  EXPECT_EQ(rangee->defilement_h(), 50);
  EXPECT_EQ(d->defilement_v(), 0);
  glisser({150, 25}, {{150, 15}, {150, 5}});
  EXPECT_EQ(rangee->defilement_h(), 50);
  EXPECT_EQ(d->defilement_v(), 20);

  // Contenu qui tient dans la vue : rien à défiler, un grand geste reste un clic sur le bouton.
  Glisser::construire(false);
  d->regler_taille({200, 400});
  glisser({200, 145}, {{200, 50}, {200, 145}});
  EXPECT_EQ(presses[1], 1);
  EXPECT_EQ(d->defilement_v(), 0);
}

TEST_F(Glisser, RendreVisibleUnEnfantHorsDeLaVue) {
  construire(false);
  // Bouton 6 : contenu y 180..210 ; la vue fait 100 : il faut défiler à 110.
  EXPECT_TRUE(d->rendre_visible(boutons[6]));
  EXPECT_EQ(d->defilement_v(), 110);
  // Déjà visible : rien ne bouge.
  EXPECT_TRUE(d->rendre_visible(boutons[5]));
  EXPECT_EQ(d->defilement_v(), 110);
  // Au-dessus de la vue : son haut vient au haut de la vue.
  EXPECT_TRUE(d->rendre_visible(boutons[2]));
  EXPECT_EQ(d->defilement_v(), 60);
  EXPECT_TRUE(d->rendre_visible(boutons[9]));
  EXPECT_EQ(d->defilement_v(), 200);
  // Et il est alors cliquable par son centre, comme le fait le robot.
  glisser(boutons[9]->rect_global().centre(), {});
  EXPECT_EQ(presses[9], 1);
  auto* dehors = couche->creer<Bouton>("Ailleurs");
  EXPECT_FALSE(d->rendre_visible(dehors));
}

TEST_F(Glisser, MoletteSelonLesAxesEtMaj) {
  // Contenu 600 × 300 dans une vue 200 × 100 ; départ au milieu (100, 100).
  struct Cas {
    bool horizontal, vertical, maj;
    glm::vec2 molette;
    glm::vec2 attendu;
  };
  const Cas cas[] = {
      {true, true, false, {0, -1}, {100, 140}},  // vers le bas : descend
      {true, true, false, {0, 1}, {100, 60}},
      {true, true, false, {1, 0}, {140, 100}},  // inclinée à droite : à droite
      {true, true, true, {0, -1}, {140, 100}},  // Maj : en largeur
      {true, false, false, {0, 1}, {60, 0}},    // sans axe vertical : en largeur
      {true, false, false, {1, 0}, {140, 0}},   // et l'inclinaison garde son sens
      {false, true, false, {1, 0}, {0, 100}},   // sans axe horizontal : rien
  };
  for (const Cas& c : cas) {
    auto* x = couche->creer<Defilement>();
    x->regler_rect({{0, 0}, {200, 100}});
    x->regler_horizontal(c.horizontal);
    x->regler_vertical(c.vertical);
    x->creer<Controle>()->regler_taille_min({600, 300});
    x->regler_defilement_h(100);
    x->regler_defilement_v(100);
    Modificateurs m;
    m.maj = c.maj;
    arbre.injecter(Evenement::roulette({100, 50}, c.molette, m));
    arbre.image(0.016);
    EXPECT_EQ(glm::vec2(x->defilement_h(), x->defilement_v()), c.attendu)
        << c.horizontal << c.vertical << c.maj << " " << c.molette.x << "," << c.molette.y;
    x->liberer();
    arbre.image(0.016);
  }
}
