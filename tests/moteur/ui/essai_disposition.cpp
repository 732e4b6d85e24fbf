// Disposition : ancres, tailles minimales, boîtes, grille, flux, marges, panneaux, défilement, échelle.
#include <gtest/gtest.h>

#include <cmath>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"

using namespace moteur;

namespace {
struct Disposition : ::testing::Test {
  Arbre arbre;
  CoucheUi* couche = arbre.racine().creer<CoucheUi>(10);
  void SetUp() override { GestionnaireUi::de(arbre).regler_taille_vue({800, 600}); }
  template <class T, class... A>
  T* creer(A&&... a) {
    return couche->creer<T>(std::forward<A>(a)...);
  }
  // With the default flags the control fills the slot its container gives it: a 20-high child in a
  // 50-high row ends up 50 high. Pass other flags when the minimum size has to survive.
  static Controle* fixe(Controle* parent, glm::vec2 mini, int dh = TAILLE_REMPLIR, int dv = TAILLE_REMPLIR) {
    auto* c = parent->creer<Controle>();
    c->regler_taille_min(mini);
    c->regler_drapeaux_h(dh);
    c->regler_drapeaux_v(dv);
    return c;
  }
};
}  // namespace

TEST_F(Disposition, PrereglagesDAncresAvecMargeEtCroissance) {
  struct Cas {
    Preregle p;
    Rect2D attendu;
  };
  // The margin of 10 counts only on anchored edges: top right gives x = 800 - 10 - 100 = 690,
  // while the centre ignores it, x = (800 - 100) / 2 = 350. The stretched presets lose it on both
  // sides, 800 - 20 = 780.
  const Cas cas[] = {
      {Preregle::haut_gauche, {{10, 10}, {100, 40}}},  {Preregle::haut_droite, {{690, 10}, {100, 40}}},
      {Preregle::bas_droite, {{690, 550}, {100, 40}}}, {Preregle::centre, {{350, 280}, {100, 40}}},
      {Preregle::centre_bas, {{350, 550}, {100, 40}}}, {Preregle::rect_plein, {{10, 10}, {780, 580}}},
      {Preregle::haut_large, {{10, 10}, {780, 40}}},
  };
  for (const Cas& c : cas) {
    auto* x = creer<Controle>();
    x->regler_taille_min({100, 40});
    x->regler_preregle(c.p, 10);
    EXPECT_EQ(x->rect(), c.attendu) << static_cast<int>(c.p);
    // Un contenu qui grandit pousse vers l'intérieur de l'écran (ancré à droite : vers la gauche).
    x->regler_taille_min({120, 40});
    // The right edge stays at 790, so x = 790 - 120 = 670.
    if (c.p == Preregle::haut_droite) {
      EXPECT_EQ(x->rect().position.x, 670);
    }
    // Centred growth is shared by both sides: 400 - 120 / 2 = 340.
    if (c.p == Preregle::centre) {
      EXPECT_EQ(x->rect().position.x, 340);
    }
    x->liberer();
  }
}

TEST_F(Disposition, AncresSuiventLaTailleDeLaVue) {
  auto* x = creer<Controle>();
  // Order is left, top, right, bottom. Each edge is anchor × view size + offset: left 0.5 × 800 +
  // 0 = 400, right 800 - 20 = 780, hence a width of 380. At 1000 wide the same sums give 500 and
  // 980.
  x->regler_ancres(0.5f, 0.0f, 1.0f, 1.0f);
  x->regler_decalages(0, 20, -20, 0);
  EXPECT_EQ(x->rect(), (Rect2D{{400, 20}, {380, 580}}));
  arbre.injecter(Evenement::de_fenetre(EvenementFenetre::redimension, {1000, 400}));
  arbre.image(0.016);
  EXPECT_EQ(x->rect(), (Rect2D{{500, 20}, {480, 380}}));
  // Position et taille réglées : les décalages suivent.
  x->regler_ancres(0, 0, 0, 0);
  x->regler_position({5, 6});
  x->regler_taille({70, 30});
  EXPECT_EQ(x->rect(), (Rect2D{{5, 6}, {70, 30}}));
  // With all anchors at 0 the right offset is measured from the parent's left edge: 5 + 70.
  EXPECT_EQ(x->decalage(DROITE), 75);
}

TEST_F(Disposition, BoitesDilaterRemplirSeparationEtAlignement) {
  auto* b = creer<BoiteH>();
  b->regler_separation(10);
  b->regler_taille({400, 50});
  auto* a = fixe(b, {50, 20});                                    // remplit sa hauteur
  auto* d = fixe(b, {30, 10}, TAILLE_DILATER_REMPLIR, TAILLE_CENTRE);  // prend le surplus
  auto* e = fixe(b, {40, 10}, TAILLE_DILATER | TAILLE_CENTRE, TAILLE_FIN);
  e->regler_ratio_dilatation(3.0f);
  // Surplus : 400 - (50 + 30 + 40 + 20) = 260, partagé 1 : 3.
  EXPECT_EQ(a->rect(), (Rect2D{{0, 0}, {50, 50}}));
  // x = 50 + 10, width = 30 + 260 / 4 = 95, and y = (50 - 10) / 2 because it is centred in height.
  EXPECT_EQ(d->rect(), (Rect2D{{60, 20}, {95, 10}}));
  // e a une zone de 40 + 195 = 235 mais reste à sa taille, centrée dans sa zone, en bas.
  EXPECT_EQ(e->rect(), (Rect2D{{165 + 97, 40}, {40, 10}}));
  EXPECT_EQ(b->taille_min_combinee(), glm::vec2(140, 20));
  // Sans enfant qui se dilate : alignement au centre ; un enfant caché ne prend pas de place.
  d->regler_drapeaux_h(TAILLE_REMPLIR);
  // Both expanding children must lose the flag, since any leftover expansion would absorb the
  // surplus that alignment needs.
  e->regler_drapeaux_h(TAILLE_REMPLIR);
  e->cacher();
  b->regler_alignement(Alignement::centre);
  EXPECT_EQ(a->position().x, 155);  // (400 - 90) / 2
  // 155 + 50 + 10: the hidden child costs neither its width nor a separation.
  EXPECT_EQ(d->position().x, 215);
}

TEST_F(Disposition, BoiteVerticaleGrandit_AuContenuEtPanneauAjouteSesMarges) {
  auto* p = creer<ConteneurPanneau>();
  auto style = StyleBoite::creer({0, 0, 0, 1});
  style->marge = {14, 8, 14, 8};
  p->regler_style_perso("panneau", style);
  auto* v = p->creer<BoiteV>();
  v->regler_separation(4);
  fixe(v, {220, 30});
  auto* l = v->creer<Etiquette>("Base déployable");
  fixe(v, {80, 20});
  p->reinitialiser_taille();
  const float hl = l->taille_min_combinee().y;
  EXPECT_GT(hl, 10);
  EXPECT_LT(l->taille_min_combinee().x, 220);
  // Height adds the three children, two separations of 4 and the 8 of margin above and below. The
  // label is checked to be narrower than 220, so the first child alone decides the width.
  EXPECT_EQ(p->taille(), glm::vec2(220 + 28, 30 + hl + 20 + 8 + 16));
  EXPECT_EQ(v->position(), glm::vec2(14, 8));
}

TEST_F(Disposition, GrilleColonnesEtFluxQuiPasseALaLigne) {
  auto* g = creer<Grille>();
  g->regler_colonnes(3);
  g->regler_constante_perso("separation_h", 2);
  g->regler_constante_perso("separation_v", 3);
  std::vector<Controle*> c;
  for (int i = 0; i < 5; ++i) c.push_back(fixe(g, {10.0f + 10.0f * i, 10.0f + i}));
  // Colonnes : max(10, 40)=40, max(20, 50)=50, 30 ; lignes : 12, 14.
  EXPECT_EQ(g->taille_min_combinee(), glm::vec2(40 + 50 + 30 + 4, 12 + 14 + 3));
  // Second column, second row: x = 40 + 2, y = 12 + 3, and the child fills its 50 × 14 cell.
  EXPECT_EQ(c[4]->rect(), (Rect2D{{42, 15}, {50, 14}}));

  auto* f = creer<Flux>();
  f->regler_constante_perso("separation_h", 5);
  f->regler_constante_perso("separation_v", 5);
  // The height of 0 is only a starting value; the flow sets its own from the rows it needs.
  f->regler_taille({200, 0});
  std::vector<Controle*> e;
  for (int i = 0; i < 5; ++i) e.push_back(fixe(f, {60, 20 + 10.0f * (i % 2)}, TAILLE_REMPLIR, TAILLE_DEBUT));
  // 60 + 5 + 60 + 5 + 60 = 190 ≤ 200 : trois par ligne.
  EXPECT_EQ(e[2]->position(), glm::vec2(130, 0));
  EXPECT_EQ(e[3]->position(), glm::vec2(0, 35));
  // Heights alternate 20 and 30, so each of the two rows is 30 high, with 5 between them.
  EXPECT_EQ(f->taille().y, 35 + 30);
  // Plus étroit : deux par ligne, trois lignes.
  f->regler_taille({130, 0});
  EXPECT_EQ(e[2]->position(), glm::vec2(0, 35));
  EXPECT_EQ(e[4]->position(), glm::vec2(0, 70));
  // 60 + 5 + 60 = 125 fits in 130. The rows are 30, 30 and 20 high, plus two separations of 5.
  EXPECT_EQ(f->taille().y, 90);
}

TEST_F(Disposition, MargeCentreEtRacineAgrandie) {
  auto* m = creer<Marge>();
  m->regler_marges(5, 6, 7, 8);
  m->regler_preregle(Preregle::rect_plein);
  auto* c = m->creer<Centre>();
  auto* x = fixe(c, {100, 50});
  EXPECT_EQ(c->rect(), (Rect2D{{5, 6}, {788, 586}}));
  // Relative to the centring container, not the screen: (788 - 100) / 2 = 344 and (586 - 50) / 2 =
  // 268.
  EXPECT_EQ(x->rect(), (Rect2D{{344, 268}, {100, 50}}));

  // Racine de l'interface à l'échelle 1,5 : taille = vue / 1,5, tout est multiplié à l'écran.
  auto* r = creer<Controle>();
  r->regler_echelle({1.5f, 1.5f});
  r->regler_taille(GestionnaireUi::de(arbre).taille_vue() / 1.5f);
  auto* b = r->creer<Controle>();
  b->regler_taille_min({108, 64});
  // The margin is scaled too: 12 × 1.5 = 18 pixels on screen, and the width becomes 108 × 1.5 =
  // 162.
  b->regler_preregle(Preregle::bas_droite, 12);
  EXPECT_EQ(r->taille(), glm::vec2(800 / 1.5f, 400));
  const Rect2D g = b->rect_global();
  EXPECT_NEAR(g.taille.x, 162.0f, 1e-3f);
  EXPECT_NEAR(g.fin().x, 800 - 18.0f, 1e-3f);
  EXPECT_NEAR(g.fin().y, 600 - 18.0f, 1e-3f);
}

TEST_F(Disposition, DefilementBorneEtVaAuBout) {
  auto* d = creer<Defilement>();
  d->regler_horizontal(false);
  d->regler_taille({200, 100});
  auto* v = d->creer<BoiteV>();
  v->regler_separation(0);
  for (int i = 0; i < 10; ++i) fixe(v, {50, 30});
  // Ten children of 30 make 300, less the 100 visible.
  EXPECT_EQ(d->maximum_v(), 200);
  EXPECT_EQ(v->taille(), glm::vec2(200, 300));  // pleine largeur, hauteur du contenu
  d->regler_defilement_v(500);
  EXPECT_EQ(d->defilement_v(), 200);
  d->regler_defilement_v(-4);
  EXPECT_EQ(d->defilement_v(), 0);
  d->regler_defilement_v(60);
  EXPECT_EQ(v->position().y, -60);
  // Trois enfants de plus, puis « au bout » : le nouveau maximum.
  for (int i = 0; i < 3; ++i) fixe(v, {50, 30});
  d->defiler_a_la_fin();
  // 13 × 30 - 100 = 290.
  EXPECT_EQ(d->defilement_v(), 290);
  // La molette défile de 40 par cran et reste bornée.
  arbre.injecter(Evenement::roulette({100, 50}, {0, 1}));
  arbre.image(0.016);
  EXPECT_EQ(d->defilement_v(), 250);
}

TEST_F(Disposition, EtiquetteARetourGranditEnHauteurDansUneBoite) {
  auto* v = creer<BoiteV>();
  v->regler_taille({150, 0});
  auto* l = v->creer<Etiquette>("Elle donne vos unités, vos forces et vos faiblesses.");
  l->regler_retour_ligne(true);
  const float hl = l->police_theme()->hauteur_ligne(l->taille_police_theme());
  const int n = l->nombre_lignes();
  EXPECT_GE(n, 3);
  EXPECT_EQ(l->taille().x, 150);
  // A gap of 3 separates the lines, so n lines have n - 1 gaps, and the total is rounded up to a
  // whole pixel.
  EXPECT_EQ(v->taille().y, std::ceil(n * hl + (n - 1) * 3));
  // Chaque ligne tient dans la largeur.
  for (const auto& ligne : l->lignes()) EXPECT_LE(l->police_theme()->largeur(ligne, l->taille_police_theme()), 150);
}

TEST_F(Disposition, SignalDeRedimensionEtTailleDiffereeAImageSuivante) {
  auto* p = creer<ConteneurPanneau>();
  int appels = 0;
  p->redimensionne.connecter([&] { ++appels; });
  auto* v = p->creer<BoiteV>();
  fixe(v, {100, 20});
  p->reinitialiser_taille();
  EXPECT_EQ(appels, 1);
  fixe(v, {300, 20});
  // Le panneau grandit à la taille minimale tout de suite.
  EXPECT_EQ(p->taille().x, 300);
  EXPECT_EQ(appels, 2);
  // Le retour à la taille au contenu demandé en différé attend la fin de l'image.
  v->enfant(1)->liberer();
  // Wider than the content on purpose, so that the later drop to 100 can only come from the
  // deferred reset.
  p->regler_taille({500, 40});
  arbre.image(0.016);
  p->reinitialiser_taille_differee();
  EXPECT_EQ(p->taille().x, 500);
  arbre.image(0.016);
  EXPECT_EQ(p->taille(), glm::vec2(100, 20));
}

// Une racine ajoutée par un signal de la disposition de l'image est dessinée dès cette image.
TEST_F(Disposition, RacineAjouteeParUnSignalDeRedimensionDessineeLaMemeImage) {
  const glm::vec4 vert{0, 1, 0, 1};
  auto* p = creer<RectCouleur>(glm::vec4(1, 0, 0, 1));
  RectCouleur* ajoutee = nullptr;
  p->redimensionne.connecter([&] {
    // The guard keeps a repeated signal from adding a second rectangle.
    if (!ajoutee) ajoutee = creer<RectCouleur>(vert);
  });
  auto dessinee = [&](const ListeDessin2D& l) {
    for (const auto& lot : l.lots)
      for (const auto& s : lot.sommets)
        if (s.couleur == vert) return true;
    return false;
  };
  ListeDessin2D premiere;
  p->regler_taille({40, 40});
  // No arbre.image runs before this, so remplir by itself must include the new root.
  GestionnaireUi::de(arbre).remplir(premiere, {800, 600});
  ASSERT_NE(ajoutee, nullptr);
  EXPECT_TRUE(dessinee(premiere));
  // Image suivante, sans disposition : les mêmes racines.
  ListeDessin2D suivante;
  GestionnaireUi::de(arbre).remplir(suivante, {800, 600});
  EXPECT_TRUE(dessinee(suivante));
}

TEST_F(Disposition, ReordonnerLesEnfantsRefaitLaBoite) {
  auto* v = creer<BoiteV>();
  auto* a = fixe(v, {50, 20});
  auto* b = fixe(v, {50, 30});
  // The separation is read from the box rather than written as a number, so the test holds
  // whatever the theme's default is.
  EXPECT_EQ(b->rect().position.y, 20 + v->separation());
  v->deplacer_enfant(b, 0);
  EXPECT_EQ(b->rect().position.y, 0);
  EXPECT_EQ(a->rect().position.y, 30 + v->separation());
}
