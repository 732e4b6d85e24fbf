/*
 * Runs a set of simple widgets: a progress bar, a drop-down list with its menu, a numeric stepper,
 * a colour rectangle, an image box and a control drawn by callbacks. Drawings are kept from one
 * image to the next, so a setter that changes the look has to ask for a redraw. The bar and the
 * stepper pass their values through the same rounding and clamping helper. The list and its menu
 * work as a pair: the menu reads items, font and selection from the list and hands the chosen
 * index back, while the interface manager opens the menu.
 */
#include "moteur/ui/controles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/gestionnaire_ui.h"

namespace moteur {

namespace {
// Petit triangle plein (flèches), pointe en bas ou en haut.
void fleche(Canevas& c, glm::vec2 centre, float demi, bool bas, glm::vec4 couleur) {
  // The sign flips the triangle around its centre, with y growing downwards. For demi = 5 pointing
  // down, the base lies at y = -2.5 and the tip at y = +3.
  const float s = bas ? 1.0f : -1.0f;
  c.polygone({centre + glm::vec2(-demi, -s * demi * 0.5f), centre + glm::vec2(demi, -s * demi * 0.5f),
              centre + glm::vec2(0.0f, s * demi * 0.6f)},
             couleur, true);
}

std::string nombre(double v) {
  char b[64];
  // The tolerance lets a value carrying floating-point residue, such as 2.9999999999, print as
  // "3". Other values go through %g, which keeps six significant digits and drops trailing zeros.
  if (std::abs(v - std::round(v)) < 1e-9)
    std::snprintf(b, sizeof b, "%lld", static_cast<long long>(std::llround(v)));
  else
    std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Valeur arrondie au pas compté depuis le minimum (pas nul : continue), bornée à [min, max].
double au_pas(double v, double min, double max, double pas) {
  // Steps count from min, not from zero: with min = 1 and pas = 5, v = 8 gives 1 + round(1.4) * 5
  // = 6.
  if (pas > 0) v = min + std::round((v - min) / pas) * pas;
  // Clamping comes after rounding, so max stays reachable when it is not on a step: range 0 to 10
  // with pas = 4 turns 10 into 12, then back to 10. The inner std::max keeps std::clamp defined
  // when max is below min; the result is then min.
  return std::clamp(v, min, std::max(min, max));
}
}  // namespace

// --- BarreProgression ---

BarreProgression::BarreProgression(std::string nom) : Controle(nom.empty() ? "BarreProgression" : std::move(nom)) {}

void BarreProgression::regler_min(double v) {
  _min = v;
  // The stored value is rounded and clamped again for the new bound. The redraw below is still
  // needed, because the filled part can change while the value stays the same.
  regler_valeur(_valeur);
  redessiner();
}
void BarreProgression::regler_max(double v) {
  _max = v;
  regler_valeur(_valeur);
  redessiner();
}
void BarreProgression::regler_valeur(double v) {
  v = au_pas(v, _min, _max, _pas);
  // The comparison uses the rounded value, so a change smaller than half a step costs no redraw.
  if (v == _valeur) return;
  _valeur = v;
  redessiner();
}
double BarreProgression::ratio() const {
  // An empty or inverted range counts as an empty bar, which also avoids a division by zero.
  if (_max <= _min) return 0.0;
  return std::clamp((_valeur - _min) / (_max - _min), 0.0, 1.0);
}
void BarreProgression::regler_pourcentage(bool m) {
  _pourcentage = m;
  redessiner();
  // The text counts in the minimum height, so showing or hiding it calls for a new layout as well
  // as a redraw.
  invalider_disposition();
}
std::string BarreProgression::texte_pourcentage() const {
  // Rounds down, so 99.9 % shows as "99%". The small addition makes up for binary error: 0.29 *
  // 100 comes out just under 29 and would otherwise show as 28.
  return std::to_string(static_cast<int>(std::floor(ratio() * 100.0 + 1e-9))) + "%";
}

void BarreProgression::regler_couleur_remplissage(glm::vec4 c) {
  auto base = style_theme("remplissage");
  // Works on a copy, because the style found may be shared with other controls through the theme.
  // The copy keeps the corners and margins, and only the fill colour differs.
  auto s = base ? std::make_shared<StyleBoite>(*base) : StyleBoite::creer(c);
  s->fond = c;
  regler_style_perso("remplissage", s);
}

glm::vec2 BarreProgression::taille_min_contenu() const {
  glm::vec2 m{0.0f};
  if (auto s = style_theme("fond")) m = s->taille_marges();
  // The text raises only the height; its width is not part of the minimum.
  if (_pourcentage)
    if (auto p = police_theme()) m.y = std::max(m.y, std::ceil(p->hauteur_ligne(taille_police_theme())));
  return m;
}

void BarreProgression::dessiner(Canevas& c) {
  const glm::vec2 t = taille_brute();
  if (auto s = style_theme("fond")) c.boite(*s, {{0, 0}, t});
  const float w = static_cast<float>(ratio()) * t.x;
  if (w > 0.0f)
    if (auto s = style_theme("remplissage")) {
      // Une barre presque vide garde la largeur de ses coins.
      const float mini = std::min(t.x, std::max(s->rayon[HAUT_GAUCHE] + s->rayon[HAUT_DROITE], 0.0f));
      // With a width of 200, a ratio of 0.01 and two corners of radius 4, the fill is 8 wide
      // instead of 2. The minimum never exceeds the bar itself, and a ratio of zero draws no fill.
      c.boite(*s, {{0, 0}, {std::max(w, mini), t.y}});
    }
  if (_pourcentage)
    if (auto p = police_theme()) {
      const int tp = taille_police_theme();
      const std::string txt = texte_pourcentage();
      const float tw = p->largeur(txt, tp);
      // The text position is its baseline, hence the ascent added to the top of the centred line.
      c.texte(*p, {std::floor((t.x - tw) * 0.5f), std::floor((t.y - p->hauteur_ligne(tp)) * 0.5f) + p->ascendante(tp)},
              txt, tp, couleur_theme("texte", {1, 1, 1, 1}));
    }
}

// --- MenuOptions ---

MenuOptions::MenuOptions(ListeOptions& liste) : Controle("Menu"), _liste(liste) {
  // The menu places itself in global coordinates, outside the rectangle of its list, and stays
  // hidden until it is opened.
  regler_haut_niveau(true);
  cacher();
}

float MenuOptions::hauteur_element() const {
  auto p = _liste.police_theme();
  float h = p ? std::ceil(p->hauteur_ligne(_liste.taille_police_theme())) : 16.0f;
  // The row height includes the vertical margins of the highlight style. Hit testing, drawing and
  // the minimum size all use this height, which keeps them aligned.
  if (auto s = style_theme("survol")) h += s->taille_marges().y;
  return h;
}

glm::vec2 MenuOptions::taille_min_contenu() const {
  auto p = _liste.police_theme();
  const float w = p ? _liste.largeur_elements(*p) : 0.0f;
  glm::vec2 m{w, hauteur_element() * static_cast<float>(_liste._elements.size())};
  // Only the horizontal margins of the highlight are added here, since the row height already
  // holds the vertical ones.
  if (auto s = style_theme("survol")) m.x += s->taille_marges().x;
  if (auto s = style_theme("panneau")) m += s->taille_marges();
  return m;
}

int MenuOptions::element_a(glm::vec2 local) const {
  float y0 = 0.0f;
  if (auto s = style_theme("panneau")) y0 = s->marge_effective(HAUT);
  // The floor matters above the first row: with y0 = 4 and rows of 20, y = 2 gives -1, where a
  // bare cast would give row 0. At y = 50 the result is floor(2.3) = 2.
  const int i = static_cast<int>(std::floor((local.y - y0) / hauteur_element()));
  if (local.x < 0 || local.x > taille_brute().x || i < 0 || i >= _liste.nombre_elements()) return -1;
  return i;
}

Rect2D MenuOptions::rect_element_global(int i) const {
  const Rect2D g = rect_global();
  const glm::vec2 e = echelle_globale();
  float y0 = 0.0f;
  if (auto s = style_theme("panneau")) y0 = s->marge_effective(HAUT);
  // Margins and row heights are local, so they are multiplied by the global scale before being
  // added to the screen position. The width is that of the whole menu, side margins included.
  return {g.position + glm::vec2(0.0f, (y0 + hauteur_element() * static_cast<float>(i)) * e.y),
          glm::vec2(g.taille.x, hauteur_element() * e.y)};
}

void MenuOptions::entree_gui(Evenement& e) {
  if (e.type == TypeEvenement::mouvement_souris) {
    const int i = element_a(e.position);
    // Redraws only when the pointer changes row, not at each movement.
    if (i != _survol) {
      _survol = i;
      redessiner();
    }
    accepter(e);
  } else if (e.type == TypeEvenement::bouton_souris) {
    // Presses and other buttons are taken too, but only the release of the left button chooses. A
    // release outside the rows leaves the menu open.
    accepter(e);
    if (e.bouton == BOUTON_GAUCHE && !e.enfonce) {
      const int i = element_a(e.position);
      if (i >= 0) _liste.choisir(i);
    }
  }
}

void MenuOptions::dessiner(Canevas& c) {
  const glm::vec2 t = taille_brute();
  auto panneau = style_theme("panneau");
  if (panneau) c.boite(*panneau, {{0, 0}, t});
  auto p = _liste.police_theme();
  if (!p) return;
  const int tp = _liste.taille_police_theme();
  const float he = hauteur_element();
  const float x0 = panneau ? panneau->marge_effective(GAUCHE) : 0.0f;
  const float y0 = panneau ? panneau->marge_effective(HAUT) : 0.0f;
  const float w = t.x - (panneau ? panneau->taille_marges().x : 0.0f);
  auto survol = style_theme("survol");
  for (int i = 0; i < _liste.nombre_elements(); ++i) {
    const Rect2D r{{x0, y0 + he * static_cast<float>(i)}, {w, he}};
    // The selected row is highlighted only until the pointer is over a row, so a single row is lit
    // at a time.
    if ((i == _survol || (i == _liste.selection() && _survol < 0)) && survol) c.boite(*survol, r);
    // Each row uses the content area of the highlight style, lit or not, so its text does not
    // shift when the pointer passes.
    const Rect2D z = survol ? survol->rect_contenu(r) : r;
    c.texte(*p, {z.position.x, z.position.y + p->ascendante(tp)}, _liste.texte_element(i), tp,
            couleur_theme("texte", {1, 1, 1, 1}), 0.0f, {0, 0, 0, 1}, Theme::police_secours().get());
  }
}

// --- ListeOptions ---

ListeOptions::ListeOptions(std::string nom) : Bouton({}, nom.empty() ? "ListeOptions" : std::move(nom)) {
  regler_alignement(AlignementTexte::gauche);
  _menu = creer<MenuOptions>(*this);
  // The same press opens or closes, depending on whether the menu is visible at that moment.
  presse.connecter(this, [this] { ouverte() ? fermer() : ouvrir(); });
}

void ListeOptions::ajouter_element(std::string texte, int id) {
  // A negative id is replaced by the index of the new item: the size is read before the insertion,
  // so the third item gets 2.
  _elements.push_back({std::move(texte), id < 0 ? static_cast<int>(_elements.size()) : id});
  // The first item added becomes the selection, without emitting element_choisi.
  if (_selection < 0) selectionner(0);
  invalider_disposition();
  _menu->redessiner();
}

void ListeOptions::effacer_elements() {
  _elements.clear();
  _selection = -1;
  regler_texte({});
  _menu->redessiner();
}

void ListeOptions::selectionner(int i) {
  // -1 is accepted and clears the selection and the text; any other index out of range is ignored.
  // This path emits no signal, unlike a choice made in the menu.
  if (i < -1 || i >= nombre_elements()) return;
  _selection = i;
  regler_texte(i >= 0 ? _elements[i].texte : std::string());
  redessiner();
}

void ListeOptions::choisir(int i) {
  selectionner(i);
  fermer();
  // Emitted last, so listeners find the new selection in place and the menu already closed.
  // Choosing the current item again emits too.
  element_choisi.emettre(i);
}

bool ListeOptions::ouverte() const { return _menu && _menu->visible(); }

void ListeOptions::ouvrir() {
  if (!arbre() || _elements.empty()) return;
  const Rect2D g = rect_global();
  const glm::vec2 mini = _menu->taille_min_combinee();
  // The menu hangs from the bottom edge of the list and is at least as wide: a content width of 80
  // under a list of 120 gives 120.
  _menu->regler_rect({{g.position.x, g.fin().y}, {std::max(mini.x, taille().x), mini.y}});
  _menu->redessiner();
  GestionnaireUi::de(*arbre()).ouvrir_menu(_menu);
}

void ListeOptions::fermer() {
  if (!ouverte()) return;
  // The manager is asked to close only when its current menu is this one; otherwise a menu opened
  // by another list would be closed instead.
  if (arbre() && GestionnaireUi::de(*arbre()).menu() == _menu)
    GestionnaireUi::de(*arbre()).fermer_menu();
  else
    _menu->cacher();
}

float ListeOptions::largeur_elements(const Police& p) const {
  const int t = taille_police_theme();
  float w = 0.0f;
  // Measures with the same fallback font that the menu draws with, so the widths match the text
  // shown.
  for (const auto& e : _elements) w = std::max(w, std::ceil(p.largeur(e.texte, t, Theme::police_secours().get())));
  return w;
}

glm::vec2 ListeOptions::taille_min_contenu() const {
  // Assez large pour l'élément le plus long.
  glm::vec2 m = Bouton::taille_min_contenu();
  if (auto p = police_theme()) {
    const float w = largeur_elements(*p);
    float marges = reserve_droite();
    if (auto s = style_theme("normal")) marges += s->taille_marges().x;
    // The width depends on all the items and not on the selected one, so the list keeps its size
    // when the choice changes.
    m.x = std::max(m.x, w + marges);
  }
  return m;
}

void ListeOptions::dessiner(Canevas& c) {
  Bouton::dessiner(c);
  const glm::vec2 t = taille_brute();
  float droite = t.x;
  if (auto s = style_theme("normal")) droite -= s->marge_effective(DROITE);
  // The arrow takes the colour "fleche", else "texte", else white.
  fleche(c, {droite - 7.0f, t.y * 0.5f}, 5.0f, true, couleur_theme("fleche", couleur_theme("texte", {1, 1, 1, 1})));
}

// --- Compteur ---

Compteur::Compteur(std::string nom) : Controle(nom.empty() ? "Compteur" : std::move(nom)) {
  // Focus is needed for the keyboard: the up and down keys act only while the control has it.
  regler_mode_focus(ModeFocus::tout);
}

void Compteur::regler_min(double v) {
  _min = v;
  regler_valeur(_valeur);
}
void Compteur::regler_max(double v) {
  _max = v;
  regler_valeur(_valeur);
}
void Compteur::regler_pas(double p) {
  _pas = p;
  regler_valeur(_valeur);
}
void Compteur::regler_valeur(double v) {
  v = au_pas(v, _min, _max, _pas);
  // Stopping here when nothing changes lets a listener write the same value back without looping.
  // A new bound or step goes through this method too, so lowering the maximum from 20 to 10 with a
  // value of 15 emits 10.
  if (v == _valeur) return;
  _valeur = v;
  redessiner();
  valeur_changee.emettre(v);
}

std::string Compteur::texte_affiche() const {
  return _prefixe + (_prefixe.empty() ? "" : " ") + nombre(_valeur) + (_suffixe.empty() ? "" : " ") + _suffixe;
}

Rect2D Compteur::zone_fleche(bool haut) const {
  const glm::vec2 t = taille_brute();
  // The arrow column is 20 wide, or half of a control narrower than 40, and is split into an upper
  // and a lower half. Drawing and clicks share these zones.
  const float l = std::min(20.0f, t.x * 0.5f);
  return haut ? Rect2D{{t.x - l, 0.0f}, {l, t.y * 0.5f}} : Rect2D{{t.x - l, t.y * 0.5f}, {l, t.y * 0.5f}};
}

void Compteur::entree_gui(Evenement& e) {
  if (e.type == TypeEvenement::bouton_souris) {
    accepter(e);
    // The event is already accepted at this point, so releases and other buttons stop here without
    // any effect.
    if (e.bouton != BOUTON_GAUCHE || !e.enfonce) return;
    prendre_focus();
    if (zone_fleche(true).contient(e.position)) regler_valeur(_valeur + _pas);
    if (zone_fleche(false).contient(e.position)) regler_valeur(_valeur - _pas);
  } else if (e.type == TypeEvenement::molette) {
    accepter(e);
    // Only the direction of the wheel counts: a large turn in one event still moves by one step.
    // No focus is required.
    regler_valeur(_valeur + _pas * (e.molette.y > 0 ? 1 : e.molette.y < 0 ? -1 : 0));
  } else if (e.type == TypeEvenement::touche && e.enfonce && a_focus()) {
    // Only the up and down keys are accepted; the others stay available to the rest of the
    // interface.
    if (e.touche == touche::HAUT) {
      regler_valeur(_valeur + _pas);
      accepter(e);
    } else if (e.touche == touche::BAS) {
      regler_valeur(_valeur - _pas);
      accepter(e);
    }
  }
}

glm::vec2 Compteur::taille_min_contenu() const {
  glm::vec2 m{0.0f};
  if (auto p = police_theme()) {
    const int t = taille_police_theme();
    // Assez large pour la plus longue des bornes.
    const float w = std::max(p->largeur(_prefixe + " " + nombre(_min) + " " + _suffixe, t),
                             p->largeur(_prefixe + " " + nombre(_max) + " " + _suffixe, t));
    // The 20 added to the text matches the full width of the arrow column.
    m = {std::ceil(w) + 20.0f, std::ceil(p->hauteur_ligne(t))};
  }
  if (auto s = style_theme("normal")) m += s->taille_marges();
  return m;
}

void Compteur::dessiner(Canevas& c) {
  const Rect2D r{{0, 0}, taille_brute()};
  StylePartage s = a_focus() ? style_theme("focus") : nullptr;
  if (!s) s = style_theme("normal");
  if (s) c.boite(*s, r);
  const glm::vec4 couleur = couleur_theme("texte", {1, 1, 1, 1});
  if (auto p = police_theme()) {
    const int t = taille_police_theme();
    Rect2D z = r;
    // The text area comes from the "normal" style even when the "focus" box is drawn, so the text
    // stays in place when focus changes.
    if (auto sn = style_theme("normal")) z = sn->rect_contenu(r);
    c.texte(*p, {z.position.x, z.position.y + std::floor((z.taille.y - p->hauteur_ligne(t)) * 0.5f) + p->ascendante(t)},
            texte_affiche(), t, couleur, 0.0f, {0, 0, 0, 1}, Theme::police_secours().get());
  }
  fleche(c, zone_fleche(true).centre(), 4.0f, false, couleur);
  fleche(c, zone_fleche(false).centre(), 4.0f, true, couleur);
}

// --- RectCouleur ---

RectCouleur::RectCouleur(glm::vec4 couleur, std::string nom)
    : Controle(nom.empty() ? "RectCouleur" : std::move(nom)), _couleur(couleur) {}

void RectCouleur::dessiner(Canevas& c) { c.rectangle({{0, 0}, taille_brute()}, _couleur); }

// --- RectTexture ---

RectTexture::RectTexture(std::string nom) : Controle(nom.empty() ? "RectTexture" : std::move(nom)) {
  // Lets the pointer event go on to the parents after this control has received it.
  regler_filtre_souris(FiltreSouris::passe);
}

void RectTexture::regler_image(std::shared_ptr<const Image> i) {
  _image = std::move(i);
  redessiner();
  // The image size is the minimum size unless it is ignored, so a new image can move the
  // neighbours.
  invalider_disposition();
}

std::shared_ptr<Image> RectTexture::image_depuis_pixels(int largeur, int hauteur, int canaux,
                                                       const std::vector<std::uint8_t>& pixels) {
  auto img = std::make_shared<Image>(largeur, hauteur, canaux);
  // Copies no more than the shorter of the two buffers: extra bytes are dropped, and a short input
  // leaves the remaining pixels as the image was created.
  const std::size_t n = std::min(pixels.size(), img->pixels().size());
  std::copy(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(n), img->pixels().begin());
  img->modifiee();
  return img;
}

glm::vec2 RectTexture::taille_min_contenu() const {
  if (!_image || _ignorer_taille) return {0, 0};
  return {static_cast<float>(_image->largeur()), static_cast<float>(_image->hauteur())};
}

void RectTexture::zone_dessin(Rect2D& rect, Rect2D& uv) const {
  const glm::vec2 t = taille_brute();
  uv = {{0, 0}, {1, 1}};
  rect = {{0, 0}, t};
  // With no image or an empty one, the full rectangle and full UV set above are returned, and the
  // divisions by the image size below are not reached.
  if (!_image || _image->largeur() <= 0 || _image->hauteur() <= 0) return;
  const glm::vec2 ti(static_cast<float>(_image->largeur()), static_cast<float>(_image->hauteur()));
  switch (_etirement) {
    case Etirement::etirer: break;
    case Etirement::garder: rect = {{0, 0}, ti}; break;
    // An image larger than the control gets a negative offset and overflows on both sides.
    case Etirement::garder_centre: rect = {glm::floor((t - ti) * 0.5f), ti}; break;
    case Etirement::garder_aspect:
    case Etirement::garder_aspect_centre: {
      // The smaller ratio makes the whole image fit: 100 x 50 in 200 x 200 gives f = 2 and a size
      // of 200 x 100, placed at y = 50 when centred.
      const float f = std::min(t.x / ti.x, t.y / ti.y);
      const glm::vec2 d = ti * f;
      rect = {_etirement == Etirement::garder_aspect ? glm::vec2(0.0f) : (t - d) * 0.5f, d};
      break;
    }
    case Etirement::garder_aspect_couvrir: {
      // The larger ratio fills the control, and the excess is cut through the UV rather than the
      // rectangle. For 100 x 50 in 200 x 200, f = 4, so vue = (0.5, 1) and the UV starts at x =
      // 0.25.
      const float f = std::max(t.x / ti.x, t.y / ti.y);
      const glm::vec2 vue = t / (ti * f);  // part de l'image visible, en UV
      uv = {(glm::vec2(1.0f) - vue) * 0.5f, vue};
      break;
    }
  }
}

void RectTexture::dessiner(Canevas& c) {
  if (!_image) return;
  Rect2D r, uv;
  zone_dessin(r, uv);
  c.texture(_image, r, glm::vec4(1.0f), uv);
}

// --- ControleDessine ---

ControleDessine::ControleDessine(std::string nom) : Controle(nom.empty() ? "ControleDessine" : std::move(nom)) {}

void ControleDessine::dessiner(Canevas& c) {
  // Counts actual drawings, with or without a callback; a composition that reuses the kept drawing
  // does not add to it.
  ++_dessins;
  if (rappel_dessin) rappel_dessin(c);
}

void ControleDessine::entree_gui(Evenement& e) {
  // Nothing is accepted here, so the callback itself must mark the event as handled to stop it.
  if (rappel_entree) rappel_entree(e);
}

}  // namespace moteur
