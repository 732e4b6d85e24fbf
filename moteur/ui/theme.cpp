/*
 * Builds the platform theme and holds the process-wide fallback font. The first call to
 * Theme::defaut() fills a Theme with colours, constants and boxes made by one helper; later calls
 * return that same mutable object, so a change made through it reaches everyone who reads it
 * afterwards. The fallback font lives in its own static, apart from the theme's default font:
 * replacing one leaves the other as it was.
 */
#include "moteur/ui/theme.h"

namespace moteur {

namespace {

// Returns a new StyleBoite on each call, so changing one registered style never alters another.
StylePartage boite(glm::vec4 fond, glm::vec4 bord, float largeur, float rayon, float marge_h, float marge_v) {
  auto s = StyleBoite::creer(fond);
  s->couleur_bord = bord;
  s->regler_largeur_bord_tous(largeur);
  s->regler_rayon_tous(rayon);
  s->segments_coin = 4;
  // Order is left, top, right, bottom. Values of 0 or more replace the border width instead of
  // adding to it: with 8 and 4, the content loses 16 in width and 8 in height, whatever the
  // border.
  s->marge = {marge_h, marge_v, marge_h, marge_v};
  return s;
}

// Returns a reference to the pointer itself, so the setter can replace it in place; the static is
// created on first use.
std::shared_ptr<Police>& secours_theme() {
  static std::shared_ptr<Police> p = Police::secours_plateforme();
  return p;
}

// Le thème de la plateforme : sobre, lisible, et complet pour chaque type de contrôle.
Theme construire_defaut() {
  Theme t;
  t.regler_police_defaut(Police::secours_plateforme());
  t.regler_taille_defaut(16);
  const glm::vec4 texte{0.88f, 0.88f, 0.88f, 1.0f};
  const glm::vec4 bord{0.45f, 0.47f, 0.5f, 1.0f};
  t.regler_style("Bouton", "normal", boite({0.21f, 0.22f, 0.25f, 1}, bord, 1, 3, 8, 4));
  t.regler_style("Bouton", "survol", boite({0.27f, 0.28f, 0.32f, 1}, bord, 1, 3, 8, 4));
  t.regler_style("Bouton", "appui", boite({0.15f, 0.16f, 0.18f, 1}, bord, 1, 3, 8, 4));
  t.regler_style("Bouton", "survol_appui", boite({0.17f, 0.18f, 0.2f, 1}, bord, 1, 3, 8, 4));
  // The factor also scales alpha: the border's opacity drops from 1 to 0.7 along with its colour.
  t.regler_style("Bouton", "desactive", boite({0.18f, 0.18f, 0.19f, 0.6f}, bord * 0.7f, 1, 3, 8, 4));
  // Zero fill alpha leaves only the border to see.
  t.regler_style("Bouton", "focus", boite({0, 0, 0, 0}, {0.9f, 0.9f, 0.95f, 0.6f}, 1, 3, 8, 4));
  t.regler_couleur("Bouton", "texte", texte);
  t.regler_couleur("Bouton", "texte_survol", {0.95f, 0.95f, 0.95f, 1});
  t.regler_couleur("Bouton", "texte_appui", {1, 1, 1, 1});
  t.regler_couleur("Bouton", "texte_desactive", {0.5f, 0.5f, 0.5f, 0.8f});
  t.regler_couleur("Etiquette", "texte", texte);
  t.regler_couleur("Etiquette", "contour", {0, 0, 0, 1});
  t.regler_constante("Etiquette", "interligne", 3);
  // Stored even though it is 0: constante() then returns 0 rather than an empty optional.
  t.regler_constante("Etiquette", "taille_contour", 0);
  t.regler_style("Panneau", "panneau", boite({0.13f, 0.14f, 0.16f, 1}, {0, 0, 0, 0}, 0, 0, 0, 0));
  t.regler_style("ConteneurPanneau", "panneau", boite({0.13f, 0.14f, 0.16f, 1}, {0, 0, 0, 0}, 0, 0, 0, 0));
  for (const char* b : {"BoiteV", "BoiteH"}) t.regler_constante(b, "separation", 4);
  for (const char* g : {"Grille", "Flux"}) {
    t.regler_constante(g, "separation_h", 4);
    t.regler_constante(g, "separation_v", 4);
  }
  t.regler_style("ChampTexte", "normal", boite({0.1f, 0.1f, 0.11f, 1}, bord, 1, 3, 6, 4));
  t.regler_style("ChampTexte", "focus", boite({0.1f, 0.1f, 0.11f, 1}, {0.75f, 0.78f, 0.85f, 1}, 1, 3, 6, 4));
  t.regler_style("ChampTexte", "lecture_seule", boite({0.14f, 0.14f, 0.15f, 1}, bord, 1, 3, 6, 4));
  t.regler_couleur("ChampTexte", "texte", texte);
  t.regler_couleur("ChampTexte", "indication", {0.55f, 0.55f, 0.58f, 1});
  t.regler_couleur("ChampTexte", "curseur", {0.95f, 0.95f, 0.95f, 1});
  t.regler_couleur("ChampTexte", "selection", {0.3f, 0.45f, 0.7f, 0.55f});
  t.regler_style("BarreProgression", "fond", boite({0.1f, 0.1f, 0.11f, 1}, {0, 0, 0, 0}, 0, 2, 0, 0));
  t.regler_style("BarreProgression", "remplissage", boite({0.35f, 0.6f, 0.9f, 1}, {0, 0, 0, 0}, 0, 2, 0, 0));
  t.regler_couleur("BarreProgression", "texte", texte);
  t.regler_couleur("ListeOptions", "fleche", texte);
  t.regler_style("MenuOptions", "panneau", boite({0.15f, 0.16f, 0.18f, 1}, bord, 1, 3, 4, 4));
  t.regler_style("MenuOptions", "survol", boite({0.28f, 0.3f, 0.35f, 1}, {0, 0, 0, 0}, 0, 2, 6, 3));
  t.regler_couleur("MenuOptions", "texte", texte);
  t.regler_style("InfoBulle", "panneau", boite({0.08f, 0.08f, 0.09f, 0.95f}, bord, 1, 3, 6, 4));
  t.regler_couleur("InfoBulle", "texte", texte);
  t.regler_style("Defilement", "poignee", boite({0.5f, 0.52f, 0.55f, 0.7f}, {0, 0, 0, 0}, 0, 3, 0, 0));
  t.regler_constante("Defilement", "largeur_barre", 8);
  return t;
}

}  // namespace

Theme& Theme::defaut() {
  static Theme t = construire_defaut();
  return t;
}

const std::shared_ptr<Police>& Theme::police_secours() { return secours_theme(); }

// A reference obtained earlier from police_secours() sees the new font, since both use the same
// static pointer.
void Theme::regler_police_secours(std::shared_ptr<Police> p) { secours_theme() = std::move(p); }

}  // namespace moteur
