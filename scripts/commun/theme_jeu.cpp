/*
 * Supplies the game's fonts and builds its interface styles. Every font goes through police, which
 * remembers the result by path; preparer fills that cache ahead of use and sets the default
 * theme's font. Boxes start from style, and theme_interface assembles them with fonts and colours
 * into a new theme. The font cache is the only state shared between calls.
 */
#include "scripts/commun/theme_jeu.h"

#include <map>
#include <string>

#include "moteur/ui/etiquette.h"

namespace jeu {

namespace {

using moteur::Couleur;

// Polices chargées, par chemin, pour toute l'exécution.
std::map<std::string, std::shared_ptr<moteur::Police>, std::less<>>& cache_polices() {
  // Built on the first call, so it does not depend on the initialisation order of other static
  // objects. The less<> comparator lets find take a string_view without building a string.
  static std::map<std::string, std::shared_ptr<moteur::Police>, std::less<>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<moteur::Police> ThemeJeu::police(std::string_view chemin) {
  auto& cache = cache_polices();
  // A path that failed earlier is found here too, because the fallback was stored under it; the
  // file is not tried again.
  if (auto it = cache.find(chemin); it != cache.end()) return it->second;
  const std::shared_ptr<moteur::Police>& secours = moteur::Theme::police_secours();
  std::shared_ptr<moteur::Police> p = moteur::Police::charger(std::string(chemin));
  if (!p) {
    p = secours;
  } else if (secours) {
    bool deja = false;
    // Compares pointers, so the fallback is set only if this very font object is not already in
    // the list.
    for (const auto& s : p->secours()) deja = deja || s == secours;
    if (!deja) p->regler_secours({secours});
  }
  cache.emplace(std::string(chemin), p);
  return p;
}

void ThemeJeu::preparer() {
  std::shared_ptr<moteur::Police> t = texte();
  // A failed load returns the fallback rather than a font of its own, so testing for null alone
  // would not reveal it. In that case the default theme is left untouched.
  if (t && t != moteur::Theme::police_secours()) moteur::Theme::defaut().regler_police_defaut(t);
  // The returned fonts are dropped on purpose: these calls matter for the cache they fill, so
  // later requests find the fonts already loaded.
  titres();
  boutons();
  chiffres();
  police(P_B_TEXTE);
  police(P_B_CHIFFRES);
  police(P_C_TITRES);
  police(P_C_TEXTE);
}

moteur::StylePartage ThemeJeu::style(Couleur fond, Couleur bord, int coin, int largeur) {
  auto s = moteur::StyleBoite::creer(fond.vec());
  s->regler_rayon_tous(static_cast<float>(coin));
  // With one segment, the corner is a straight line between the two ends of the arc, so coin is
  // the length cut from each side: 7 px by default.
  s->segments_coin = 1;  // coupe droite à 45° plutôt qu'un arrondi
  s->anticrenelage = true;
  s->marge = {14.0f, 8.0f, 14.0f, 8.0f};  // gauche, haut, droite, bas
  s->couleur_bord = bord.vec();
  // A transparent border also gets zero width, whatever largeur says.
  s->regler_largeur_bord_tous(bord.a > 0.0f ? static_cast<float>(largeur) : 0.0f);
  return s;
}

moteur::StylePartage ThemeJeu::style_action() {
  return style(Couleur(0.36f, 0.17f, 0.04f, 0.96f), ACTION.avec_alpha(0.95f), COIN, 2);
}

void ThemeJeu::styles_bouton_marges(const moteur::Theme& t, const std::array<float, 4>& marge,
                                    const std::function<void(const char* etat, moteur::StylePartage)>& poser) {
  // States for which the theme returns no style are skipped, so poser may be called fewer than
  // five times. "focus" is not in the list.
  for (const char* etat : {"normal", "survol", "appui", "survol_appui", "desactive"})
    if (const moteur::StylePartage st = t.style("Bouton", etat)) {
      // The theme's box is held by shared pointer, so the margins are changed on a copy; writing
      // to the original would alter the theme's own buttons.
      auto copie = std::make_shared<moteur::StyleBoite>(*st);
      copie->marge = marge;
      poser(etat, copie);
    }
}

moteur::ThemePartage ThemeJeu::theme_interface(int taille, float opacite) {
  auto t = std::make_shared<moteur::Theme>();
  t->regler_police_defaut(texte());
  t->regler_taille_defaut(taille);

  // The default opacity of 0.94 gives panels an alpha of about 0.865 (0.94 × 0.92), a little more
  // transparent than the buttons on them.
  t->regler_style("ConteneurPanneau", "panneau", style(FOND_PANNEAU.avec_alpha(opacite * 0.92f), BORD_PANNEAU));

  t->regler_style("Bouton", "normal", style(FOND_BOUTON.avec_alpha(opacite), BORD));
  t->regler_style("Bouton", "survol", style(FOND_BOUTON_SURVOL.avec_alpha(opacite), BORD_SURVOL));
  // One box serves both pressed states, so hovering over a pressed button does not change its
  // frame. Its alpha is fixed and ignores opacite.
  auto appui = style(FOND_BOUTON_APPUI.avec_alpha(0.98f), ACTION.avec_alpha(0.95f), COIN, 2);
  t->regler_style("Bouton", "appui", appui);
  t->regler_style("Bouton", "survol_appui", appui);
  t->regler_style("Bouton", "desactive", style(Couleur(0.08f, 0.09f, 0.1f, 0.85f), Couleur(0.4f, 0.42f, 0.44f, 0.4f)));
  t->regler_style("Bouton", "focus", moteur::StyleBoite::creer_vide());
  t->regler_police("Bouton", "police", boutons());
  t->regler_couleur("Bouton", "texte", TEXTE.vec());
  t->regler_couleur("Bouton", "texte_survol", glm::vec4(1.0f));
  t->regler_couleur("Bouton", "texte_appui", Couleur::hex("#FFD2B0").vec());
  t->regler_couleur("Bouton", "texte_desactive", Couleur(0.52f, 0.55f, 0.57f).vec());

  t->regler_couleur("Etiquette", "texte", TEXTE.vec());

  // The fill is the same in both states; focus shows only through the border colour.
  t->regler_style("ChampTexte", "normal", style(FOND_CHAMP, KERVO.avec_alpha(0.45f)));
  t->regler_style("ChampTexte", "focus", style(FOND_CHAMP, ACTION.avec_alpha(0.85f)));
  t->regler_couleur("ChampTexte", "texte", TEXTE.vec());
  t->regler_couleur("ChampTexte", "indication", Couleur(0.5f, 0.54f, 0.57f).vec());
  t->regler_couleur("ChampTexte", "curseur", ACTION.vec());

  auto fond_barre = style(Couleur(0.13f, 0.15f, 0.17f, 0.92f), Couleur(0.0f, 0.0f, 0.0f, 0.0f), 2);
  // style() sets 8 px above and below, which would pad the bar vertically. The box is new, so
  // changing it here affects no other style.
  fond_barre->regler_marge(moteur::HAUT, 0.0f);
  fond_barre->regler_marge(moteur::BAS, 0.0f);
  t->regler_style("BarreProgression", "fond", fond_barre);

  t->regler_style("InfoBulle", "panneau", style(FOND.avec_alpha(0.97f), BORD_PANNEAU));
  t->regler_couleur("InfoBulle", "texte", TEXTE.vec());
  return t;
}

void ThemeJeu::titre_label(moteur::Etiquette& etiquette, int taille, Couleur couleur) {
  etiquette.regler_police(titres());
  etiquette.regler_taille_police(taille);
  etiquette.regler_couleur(couleur.vec());
}

void ThemeJeu::chiffres_label(moteur::Etiquette& etiquette) { etiquette.regler_police(chiffres()); }

}  // namespace jeu
