/*
 * Checks the colours, fonts, box styles and interface theme of ThemeJeu, by value where that is
 * enough and by pixels where the drawn result matters. For pixels, a style or a widget tree fills
 * a ListeDessin2D, essai_ui::tracer draws it into an image painted beforehand, and pixel() reads
 * it back. Fonts are compared as objects, which shows both sharing and fallback. The default theme
 * is shared between tests, so the one that changes its font puts the old one back.
 */
#include <gtest/gtest.h>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/commun/theme_jeu.h"
#include "tests/commun/raster_essai.h"

using jeu::ThemeJeu;
using moteur::Couleur;

namespace {

// Peint toute l'image d'une couleur opaque.
void peindre(moteur::Image& img, glm::ivec3 c) {
  for (int y = 0; y < img.hauteur(); ++y)
    for (int x = 0; x < img.largeur(); ++x) {
      // Four bytes are written per pixel, so the image must have been created with 4 channels.
      std::uint8_t* p = img.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(c.r);
      p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.b);
      // An opaque background gives translucent drawing a known colour to blend with.
      p[3] = 255;
    }
}

// Leaves out alpha, and expects x and y inside the image.
glm::ivec3 pixel(const moteur::Image& img, int x, int y) {
  const std::uint8_t* p = img.pixel(x, y);
  return {p[0], p[1], p[2]};
}

}  // namespace

// Une faute de frappe dans un code couleur donnerait du noir opaque : aucune constante ne l'est.
TEST(ThemeJeu, CouleursLues) {
  const moteur::Couleur noir(0.0f, 0.0f, 0.0f, 1.0f);
  // The list is kept by hand: a new constant is covered only once it is added here.
  for (const moteur::Couleur* c :
       {&ThemeJeu::FOND, &ThemeJeu::FOND_BOUTON, &ThemeJeu::FOND_BOUTON_SURVOL, &ThemeJeu::FOND_BOUTON_APPUI,
        &ThemeJeu::FOND_CHAMP, &ThemeJeu::TEXTE, &ThemeJeu::DOUX, &ThemeJeu::KERVO, &ThemeJeu::KERVO_SOMBRE,
        &ThemeJeu::ACTION, &ThemeJeu::AMI, &ThemeJeu::DANGER, &ThemeJeu::VERT, &ThemeJeu::ORANGE, &ThemeJeu::ROUGE,
        &ThemeJeu::BLEU, &ThemeJeu::GRIS, &ThemeJeu::OR, &ThemeJeu::B_NUIT, &ThemeJeu::B_VERT_SOMBRE,
        &ThemeJeu::B_VERT, &ThemeJeu::B_BLANC, &ThemeJeu::B_AMBRE, &ThemeJeu::B_DANGER, &ThemeJeu::B_GRIS,
        &ThemeJeu::C_PAPIER, &ThemeJeu::C_PAPIER_SOMBRE, &ThemeJeu::C_COURBES, &ThemeJeu::C_BOIS, &ThemeJeu::C_EAU,
        &ThemeJeu::C_ROUTE, &ThemeJeu::C_ENCRE, &ThemeJeu::C_AMI, &ThemeJeu::C_ENNEMI}) {
    EXPECT_NE(*c, noir) << c->en_hex();
    // The constants are opaque; transparency is added where they are used, with avec_alpha.
    EXPECT_EQ(c->a, 1.0f);
  }
  // Not being black does not prove a code was read correctly, so two of them are compared digit by
  // digit.
  EXPECT_EQ(ThemeJeu::FOND.en_hex(), "#14181C");
  EXPECT_EQ(ThemeJeu::C_ENNEMI.en_hex(), "#B3261E");
}

TEST(ThemeJeu, PolicesChargeesUneFoisAvecSecours) {
  const auto& secours = moteur::Theme::police_secours();
  ASSERT_TRUE(secours);
  // Les huit fichiers existent : aucun ne tombe sur la police de secours.
  for (std::string_view p : {ThemeJeu::P_TITRES, ThemeJeu::P_BOUTONS, ThemeJeu::P_TEXTE, ThemeJeu::P_CHIFFRES,
                             ThemeJeu::P_B_TEXTE, ThemeJeu::P_B_CHIFFRES, ThemeJeu::P_C_TITRES, ThemeJeu::P_C_TEXTE}) {
    const auto f = ThemeJeu::police(p);
    ASSERT_TRUE(f) << p;
    // A missing file also gives a valid font, the fallback one, so a non-null result alone would
    // not show that the file was loaded.
    EXPECT_NE(f, secours) << p;
    EXPECT_EQ(ThemeJeu::police(p), f) << p;  // le même objet
    ASSERT_EQ(f->secours().size(), 1u) << p;
    EXPECT_EQ(f->secours()[0], secours) << p;
  }
  EXPECT_EQ(ThemeJeu::texte(), ThemeJeu::police(ThemeJeu::P_TEXTE));
  EXPECT_EQ(ThemeJeu::chiffres()->chemin(), ThemeJeu::P_CHIFFRES);
  // Un glyphe absent de la police vient de sa liste de secours, même sans secours du thème.
  const auto texte = ThemeJeu::texte();
  // The check makes sense only if the text font lacks this glyph and the fallback font has it;
  // otherwise it is skipped.
  if (!texte->a_caractere(U'◆') && secours->a_caractere(U'◆')) {
    const auto g = texte->faconner("◆", 18);
    // Stops here on an empty result, because the next line reads the first glyph.
    ASSERT_FALSE(g.empty());
    EXPECT_EQ(g[0].police, secours.get());
  }
  // Un fichier absent donne la police de secours, les deux fois.
  EXPECT_EQ(ThemeJeu::police("polices/absente/Absente-Regular.ttf"), secours);
  EXPECT_EQ(ThemeJeu::police("polices/absente/Absente-Regular.ttf"), secours);
}

TEST(ThemeJeu, PreparerDonneLaPoliceDuTexteAuThemeParDefaut) {
  moteur::Theme& defaut = moteur::Theme::defaut();
  // Kept so that the shared default theme can be restored at the end.
  const auto avant = defaut.police_defaut();
  ThemeJeu::preparer();
  EXPECT_EQ(defaut.police_defaut(), ThemeJeu::texte());
  EXPECT_NE(defaut.police_defaut(), moteur::Theme::police_secours());
  // The checks above are EXPECT, not ASSERT, so this line is reached even when one fails and later
  // tests find the former font.
  defaut.regler_police_defaut(avant);
}

// Une bordure transparente n'est pas tracée ; une bordure opaque de largeur 2 couvre 2 pixels, et
// les coins sont coupés (le pixel du coin garde le fond).
TEST(ThemeJeu, StyleDeBoite) {
  // With no border colour given, the style has no border at all.
  const auto sans = ThemeJeu::style(ThemeJeu::FOND);
  EXPECT_FALSE(sans->a_bord());
  EXPECT_EQ(sans->taille_marges(), glm::vec2(28.0f, 16.0f));
  EXPECT_EQ(sans->rayon[moteur::BAS_GAUCHE], static_cast<float>(ThemeJeu::COIN));

  const glm::ivec3 dehors(0, 0, 0);
  for (int largeur : {1, 2}) {
    const auto avec = ThemeJeu::style(Couleur::hex("#2040C0"), Couleur::hex("#FF0000"), ThemeJeu::COIN, largeur);
    moteur::ListeDessin2D l;
    moteur::Canevas c(l);
    // The box starts at (10, 10) and measures 80 × 40, so its last pixel is (89, 49). With width
    // 2, rows 10 and 11 are red and row 12 is already the blue fill. Column 50 stays far from the
    // cut corners.
    avec->dessiner(c, {{10, 10}, {80, 40}});
    moteur::Image img(100, 60, 4);
    peindre(img, dehors);
    essai_ui::tracer(l, img);
    for (int y = 10; y < 10 + largeur; ++y) EXPECT_EQ(pixel(img, 50, y), glm::ivec3(255, 0, 0)) << largeur << " " << y;
    EXPECT_EQ(pixel(img, 50, 10 + largeur), glm::ivec3(0x20, 0x40, 0xC0)) << largeur;
    EXPECT_EQ(pixel(img, 10, 10), dehors);
    EXPECT_EQ(pixel(img, 89, 49), dehors);
  }
  // Same box without a border: the fill must reach the very first row, where the bordered boxes
  // were red.
  moteur::ListeDessin2D l;
  moteur::Canevas c(l);
  sans->dessiner(c, {{10, 10}, {80, 40}});
  moteur::Image img(100, 60, 4);
    peindre(img, dehors);
  essai_ui::tracer(l, img);
  EXPECT_EQ(pixel(img, 50, 10), glm::ivec3(0x14, 0x18, 0x1C));

  const auto action = ThemeJeu::style_action();
  EXPECT_EQ(action->couleur_bord, ThemeJeu::ACTION.avec_alpha(0.95f).vec());
  EXPECT_EQ(action->largeur_bord[moteur::HAUT], 2.0f);
  EXPECT_EQ(action->fond, glm::vec4(0.36f, 0.17f, 0.04f, 0.96f));
}

TEST(ThemeJeu, OpaciteDuThemeInterface) {
  const auto t = ThemeJeu::theme_interface(20, 0.9f);
  EXPECT_EQ(t->police_defaut(), ThemeJeu::texte());
  EXPECT_EQ(t->taille_defaut(), 20);
  EXPECT_FLOAT_EQ(t->style("Bouton", "normal")->fond.a, 0.9f);
  EXPECT_FLOAT_EQ(t->style("Bouton", "survol")->fond.a, 0.9f);
  // The panel takes the requested opacity times 0.92, here 0.9 × 0.92 = 0.828.
  EXPECT_FLOAT_EQ(t->style("ConteneurPanneau", "panneau")->fond.a, 0.9f * 0.92f);
  EXPECT_FLOAT_EQ(t->style("Bouton", "appui")->fond.a, 0.98f);  // l'opacité ne touche pas l'appui
  EXPECT_TRUE(t->style("Bouton", "focus")->vide);
  EXPECT_EQ(t->police("Bouton", "police"), ThemeJeu::boutons());
  const auto barre = t->style("BarreProgression", "fond");
  EXPECT_FALSE(barre->a_bord());
  // The vertical part is 0, where a plain ThemeJeu::style gives 16.
  EXPECT_EQ(barre->taille_marges(), glm::vec2(28.0f, 0.0f));
  // Deux appels : deux thèmes distincts.
  EXPECT_NE(ThemeJeu::theme_interface(), ThemeJeu::theme_interface());
  // Without arguments the opacity is 0.94.
  EXPECT_FLOAT_EQ(ThemeJeu::theme_interface()->style("Bouton", "normal")->fond.a, 0.94f);
}

// Un bouton appuyé montre la bordure orange de 2 pixels, survolé ou non.
TEST(ThemeJeu, BoutonAppuyeBordOrange) {
  moteur::Arbre arbre;
  auto& g = moteur::GestionnaireUi::de(arbre);
  g.regler_taille_vue({400, 120});
  auto* couche = arbre.racine().creer<moteur::CoucheUi>(10);
  auto* racine = couche->creer<moteur::Controle>();
  // Set on the root control only: the buttons have no theme of their own and take this one from
  // their ancestor.
  racine->regler_theme(ThemeJeu::theme_interface());
  racine->regler_preregle(moteur::Preregle::rect_plein);
  auto* ligne = racine->creer<moteur::BoiteH>();
  ligne->regler_position({20, 20});
  ligne->regler_separation(20);
  auto* repos = ligne->creer<moteur::Bouton>("Tenir");
  auto* survole = ligne->creer<moteur::Bouton>("Escorter");
  for (moteur::Bouton* b : {repos, survole}) {
    b->regler_taille_min({120, 44});
    // Toggle mode lets a button stay pressed while no mouse button is held down.
    b->regler_bascule(true);
    b->regler_appuye(true);
  }
  // A first frame lays out the row, so that the button has its final rectangle before the mouse is
  // aimed at its centre. The second frame lets the hover take effect.
  arbre.image(0.016);
  arbre.injecter(moteur::Evenement::mouvement(survole->rect_global().centre(), {0, 0}, 0));
  arbre.image(0.016);
  // Both states are required before looking at pixels, since the colours below mean nothing for a
  // button in another state.
  ASSERT_EQ(repos->etat(), "appui");
  ASSERT_EQ(survole->etat(), "survol_appui");

  moteur::Image img(400, 120, 4);
    peindre(img, {0, 0, 0});
  moteur::ListeDessin2D l;
  g.remplir(l, {400, 120});
  essai_ui::tracer(l, img);
  for (moteur::Bouton* b : {repos, survole}) {
    const moteur::Rect2D r = b->rect_global();
    // Aims at the middle of the top edge, away from the cut corners.
    const int x = static_cast<int>(r.centre().x), y = static_cast<int>(r.position.y);
    for (int dy : {0, 1}) {
      const glm::ivec3 p = pixel(img, x, y + dy);
      EXPECT_GT(p.r, 230) << b->texte() << " " << dy;
      // The border is drawn at 0.95 opacity: 0x7A is 122, and 122 × 0.95 = 115.9, so a green from
      // 108 to 123 passes.
      EXPECT_NEAR(p.g, 0x7A * 0.95, 8) << b->texte() << " " << dy;
    }
    // The third row must be dark again, which proves that the border stops after 2 pixels.
    EXPECT_LT(pixel(img, x, y + 2).r, 100) << b->texte();  // le fond brun foncé de l'appui
  }
}

TEST(ThemeJeu, EtiquettesDeTitreEtDeChiffres) {
  // The labels belong to no tree, so the values read back come from what titre_label and
  // chiffres_label set on them.
  moteur::Etiquette titre("Base arrière");
  ThemeJeu::titre_label(titre, 26, ThemeJeu::BLEU);
  EXPECT_EQ(titre.police_theme(), ThemeJeu::titres());
  EXPECT_EQ(titre.taille_police_theme(), 26);
  EXPECT_EQ(titre.couleur_theme("texte"), ThemeJeu::BLEU.vec());
  moteur::Etiquette defaut("Titre");
  // Without a size or colour, a title gets 20 and TEXTE.
  ThemeJeu::titre_label(defaut);
  EXPECT_EQ(defaut.taille_police_theme(), 20);
  EXPECT_EQ(defaut.couleur_theme("texte"), ThemeJeu::TEXTE.vec());
  moteur::Etiquette chiffres("1 250");
  ThemeJeu::chiffres_label(chiffres);
  EXPECT_EQ(chiffres.police_theme(), ThemeJeu::chiffres());
}
