// Capture : un panneau thématisé (titre, étiquettes, boutons dans plusieurs états, champ, barre,
// liste, formes du canevas) tracé sur le processeur et écrit en PNG ; quelques pixels vérifiés.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "moteur/noyau/arbre.h"
#include "moteur/donnees/png.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "tests/commun/raster_essai.h"

using namespace moteur;

namespace {
// Splits a 0xRRGGBB value into channels from 0 to 1, with alpha passed apart: 0xFF7A1A gives 255,
// 122 and 26, so about (1.0, 0.478, 0.102). Bits above the low 24 are masked off, so an alpha
// packed into the number would be lost.
glm::vec4 hex(unsigned v, float a = 1.0f) {
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}
// Builds a box whose corners are cut by a single segment. With the default transparent border, the
// width argument has no effect. Callers may still adjust the result before handing it to the
// theme, as the progress bar styles do with their margins.
StylePartage style(glm::vec4 fond, glm::vec4 bord = {0, 0, 0, 0}, float coin = 7, float largeur = 1) {
  auto s = StyleBoite::creer(fond);
  s->regler_rayon_tous(coin);
  s->segments_coin = 1;
  s->marge = {14, 8, 14, 8};
  s->couleur_bord = bord;
  if (bord.a > 0) s->regler_largeur_bord_tous(largeur);
  return s;
}
// Un thème sombre aux coins coupés, tel que le jeu le construit.
ThemePartage theme() {
  auto t = std::make_shared<Theme>();
  t->regler_police_defaut(Police::charger("ibmplexsans/IBMPlexSans-Variable.ttf"));
  t->regler_taille_defaut(18);
  const glm::vec4 bord{0.68f, 0.73f, 0.76f, 0.45f}, action = hex(0xFF7A1A, 0.95f);
  t->regler_style("ConteneurPanneau", "panneau", style({0.078f, 0.094f, 0.11f, 0.94f * 0.92f}, {0.68f, 0.73f, 0.76f, 0.28f}));
  t->regler_style("Bouton", "normal", style(hex(0x1E252B, 0.94f), bord));
  t->regler_style("Bouton", "survol", style(hex(0x28323A, 0.94f), {0.85f, 0.89f, 0.92f, 0.75f}));
  // The pressed border is 2 px wide, against 1 px for the other states; the test later reads a
  // pixel 1 px below the button's top edge and expects this orange.
  t->regler_style("Bouton", "appui", style(hex(0x3A2A1C, 0.98f), action, 7, 2));
  t->regler_style("Bouton", "survol_appui", style(hex(0x3A2A1C, 0.98f), action, 7, 2));
  t->regler_style("Bouton", "desactive", style({0.08f, 0.09f, 0.1f, 0.85f}, {0.4f, 0.42f, 0.44f, 0.4f}));
  t->regler_style("Bouton", "focus", StyleBoite::creer_vide());
  t->regler_police("Bouton", "police", Police::charger("barlowcondensed/BarlowCondensed-Medium.ttf"));
  t->regler_couleur("Bouton", "texte", hex(0xEDEAE2));
  t->regler_couleur("Bouton", "texte_survol", {1, 1, 1, 1});
  t->regler_couleur("Bouton", "texte_appui", hex(0xFFD2B0));
  t->regler_couleur("Bouton", "texte_desactive", {0.52f, 0.55f, 0.57f, 1});
  t->regler_couleur("Etiquette", "texte", hex(0xEDEAE2));
  t->regler_style("ChampTexte", "normal", style(hex(0x0F1316), hex(0xAEB9C3, 0.45f)));
  t->regler_style("ChampTexte", "focus", style(hex(0x0F1316), hex(0xFF7A1A, 0.85f)));
  t->regler_couleur("ChampTexte", "texte", hex(0xEDEAE2));
  t->regler_couleur("ChampTexte", "indication", {0.5f, 0.54f, 0.57f, 1});
  t->regler_couleur("ChampTexte", "curseur", hex(0xFF7A1A));
  auto fond = style({0.13f, 0.15f, 0.17f, 0.92f}, {0, 0, 0, 0}, 2);
  // The top and bottom margins from style() add up to 16 px, more than the 14 px minimum height
  // the test gives the bar. Only the vertical ones are cleared here; the fill clears all four.
  fond->marge[HAUT] = fond->marge[BAS] = 0;
  t->regler_style("BarreProgression", "fond", fond);
  auto rempl = style(hex(0x7BD88F), {0, 0, 0, 0}, 2);
  rempl->marge = {0, 0, 0, 0};
  t->regler_style("BarreProgression", "remplissage", rempl);
  t->regler_style("MenuOptions", "panneau", style(hex(0x14181C, 0.97f), {0.68f, 0.73f, 0.76f, 0.28f}));
  return t;
}
}  // namespace

TEST(Capture, PanneauThematiseEnPng) {
  Arbre arbre;
  auto& g = GestionnaireUi::de(arbre);
  // These dimensions are repeated for the image and for the draw list, so a control's global
  // rectangle can be used directly as pixel coordinates.
  g.regler_taille_vue({640, 480});
  auto* couche = arbre.racine().creer<CoucheUi>(10);
  // Surcouche du canevas sous le panneau (premier enfant de la racine).
  auto* racine = couche->creer<Controle>();
  racine->regler_theme(theme());
  racine->regler_preregle(Preregle::rect_plein);
  racine->regler_filtre_souris(FiltreSouris::passe);
  auto* surcouche = racine->creer<ControleDessine>();
  surcouche->regler_preregle(Preregle::rect_plein);
  // The overlay spans the whole view, so it must ignore the mouse for the hover and click below to
  // concern the panel's controls.
  surcouche->regler_filtre_souris(FiltreSouris::ignore);
  auto police = Police::charger("barlowcondensed/BarlowCondensed-Medium.ttf");
  // Captures by reference, so the font must still be alive whenever the draw list is filled; both
  // happen within this test.
  surcouche->rappel_dessin = [&](Canevas& c) {
    c.polygone({{430, 60}, {520, 40}, {600, 110}, {540, 170}, {470, 150}}, {0.3f, 0.64f, 1.0f, 0.35f}, true);
    c.polyligne({{430, 60}, {520, 40}, {600, 110}, {540, 170}, {470, 150}}, {0.3f, 0.64f, 1.0f, 1}, 2.0f,
                {.lisse = true, .ferme = true});
    c.ligne_pointillee({440, 220}, {610, 220}, {1, 0.69f, 0.29f, 0.8f}, 1.5f, 6.0f, true);
    c.anneau({520, 280}, 30, 32, {0.48f, 0.85f, 0.56f, 1}, 3.0f, true);
    c.arc({520, 280}, 18, 0.0f, 3.6f, 20, {0.9f, 0.28f, 0.23f, 1}, 4.0f, true);
    c.cercle({520, 280}, 5, {1, 1, 1, 1});
    std::vector<glm::vec2> trace;
    std::vector<glm::vec4> rampe;
    // Gives 21 points and as many colours, one per point. For i = 10, x is 520 and alpha is 0.5,
    // so the line fades in from left to right.
    for (int i = 0; i <= 20; ++i) {
      trace.push_back({430.0f + i * 9.0f, 380.0f + 25.0f * std::sin(i * 0.45f)});
      rampe.push_back({1.0f, 0.48f, 0.1f, i / 20.0f});
    }
    c.regler_additif(true);
    c.polyligne_couleurs(trace, rampe, 10.0f, {.lisse = true, .joints_arrondis = true, .bouts_arrondis = true});
    // The additive mode stays set on the canvas until changed, so it is turned off before the text
    // is drawn.
    c.regler_additif(false);
    c.texte(*police, {440, 450}, "Cible → 450 m", 20, {1, 1, 1, 1}, 4.0f, {0, 0, 0, 0.85f});
  };
  auto* p = racine->creer<ConteneurPanneau>("Panneau");
  p->regler_position({16, 16});
  auto* v = p->creer<BoiteV>();
  v->regler_separation(8);
  auto* titre = v->creer<Etiquette>("Base arrière ⇄ Expédition");
  titre->regler_police(Police::charger("barlowcondensed/BarlowCondensed-SemiBold.ttf"));
  titre->regler_taille_police(26);
  v->creer<Etiquette>("Civils : 0 tué · 0 blessé · réputation 100");
  auto* doux = v->creer<Etiquette>("« Périmètre 80 m » — n° 3, −2 ✓ ◆ ▸ ▾ ⚑");
  doux->regler_couleur({0.65f, 0.69f, 0.72f, 1});
  auto* ligne = v->creer<BoiteH>();
  ligne->regler_separation(8);
  auto* normal = ligne->creer<Bouton>("Tenir");
  auto* survol = ligne->creer<Bouton>("Patrouiller");
  auto* appui = ligne->creer<Bouton>("Escorter");
  auto* inactif = ligne->creer<Bouton>("Repli : aucun");
  for (Bouton* b : {normal, survol, appui, inactif}) b->regler_taille_min({0, 44});
  // This state is set by code, while the hover on its neighbour comes from injected input, so both
  // looks appear in the same capture.
  appui->regler_bascule(true);
  appui->regler_appuye(true);
  inactif->regler_desactive(true);
  auto* champ = v->creer<ChampTexte>();
  champ->regler_indication("Identifiant");
  auto* mdp = v->creer<ChampTexte>();
  mdp->regler_secret(true);
  auto* barre = v->creer<BarreProgression>();
  barre->regler_taille_min({0, 14});
  barre->regler_pourcentage(false);
  // 62 % puts the end of the fill between the two places sampled below, at 30 % and 90 % of the
  // width.
  barre->regler_valeur(62);
  auto* liste = v->creer<ListeOptions>();
  liste->ajouter_element("Plaine");
  liste->ajouter_element("Marais");
  p->reinitialiser_taille();
  // Survol et focus réels, par l'entrée.
  arbre.injecter(Evenement::mouvement(survol->rect_global().centre(), {0, 0}, 0));
  // The click comes before the typed text because the field needs focus to receive it. The press
  // carries the left button in its mask, the release an empty one.
  arbre.injecter(Evenement::clic(mdp->rect_global().centre(), BOUTON_GAUCHE, true, MASQUE_GAUCHE));
  arbre.injecter(Evenement::clic(mdp->rect_global().centre(), BOUTON_GAUCHE, false, 0));
  arbre.injecter(Evenement::saisie("secret"));
  // The clicks were aimed at the password field, so the pointer goes back to the button to have it
  // hovered when the frame runs.
  arbre.injecter(Evenement::mouvement(survol->rect_global().centre(), {0, 0}, 0));
  arbre.image(0.016);
  ASSERT_TRUE(survol->survole());
  ASSERT_TRUE(mdp->a_focus());
  // Six letters were typed, so six bullets are expected in place of the text.
  EXPECT_EQ(mdp->texte_affiche(), "••••••");

  Image img(640, 480, 4);
  // Fills an opaque gradient by integer division: red runs from 40 to 79, green from 55 to 102,
  // blue from 45 to 76. The corner check at the end relies on the green formula.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      std::uint8_t* px = img.pixel(x, y);
      px[0] = static_cast<std::uint8_t>(40 + y / 12);
      px[1] = static_cast<std::uint8_t>(55 + y / 10);
      px[2] = static_cast<std::uint8_t>(45 + x / 20);
      px[3] = 255;
    }
  ListeDessin2D l;
  g.remplir(l, {640, 480});
  essai_ui::tracer(l, img);
  const std::string chemin = (std::filesystem::current_path() / "capture_interface.png").string();
  // Written before the pixel checks, so the picture is there to look at when one of them fails.
  ASSERT_TRUE(moteur::ecrire_png(img, chemin));

  // Pixels : le fond du bouton normal, la bordure orange de 2 px du bouton appuyé, la barre verte.
  auto pixel = [&](glm::vec2 p) {
    // Coordinates are truncated to whole pixels and must lie inside the image. Alpha is dropped.
    const std::uint8_t* q = img.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    return glm::ivec3(q[0], q[1], q[2]);
  };
  const Rect2D ra = appui->rect_global();
  // The middle of the top edge is away from the cut corners, and 1 px down falls within the 2 px
  // border.
  const glm::ivec3 bord = pixel({ra.centre().x, ra.position.y + 1});
  EXPECT_GT(bord.r, 200);
  EXPECT_LT(bord.b, 90);
  const Rect2D rb = barre->rect_global();
  // At 30 % the fill 0x7BD88F is expected, with green 216 and red 123; the thresholds leave room
  // for blending.
  const glm::ivec3 vert = pixel({rb.position.x + rb.taille.x * 0.3f, rb.centre().y});
  EXPECT_GT(vert.g, 180);
  EXPECT_LT(vert.r, 160);
  const glm::ivec3 vide = pixel({rb.position.x + rb.taille.x * 0.9f, rb.centre().y});
  EXPECT_LT(vide.g, 80);
  // Coin coupé : le pixel tout au coin du panneau garde le fond de la vue.
  const Rect2D rp = p->rect_global();
  // The 7 px cut joins (0, 7) to (7, 0), so (1, 1) lies outside the box. With the panel at y = 16,
  // row 17 has a background green of 55 + 17 / 10 = 56.
  const glm::ivec3 coin = pixel(rp.position + glm::vec2(1, 1));
  EXPECT_NEAR(coin.g, 55 + static_cast<int>(rp.position.y + 1) / 10, 6);
}
