/*
 * Lays out a tree of controls on demand, resolves their theme values and turns them into draw
 * lists. Setters only mark the root through invalider_disposition(); the first getter that needs
 * geometry calls assurer_disposition(), which runs the pass, and resize signals go out once it is
 * over. Drawing has its own cache: redessiner() drops it, and composer() refills it if needed,
 * then copies it at the current position and tint. Focus and hover live in GestionnaireUi, and
 * theme lookups climb from the control to its ancestors, ending with the default theme.
 */
#include "moteur/ui/controle.h"

#include <algorithm>
#include <cmath>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/etiquette.h"
#include "moteur/ui/gestionnaire_ui.h"

namespace moteur {

namespace {
// Contrôles redimensionnés pendant une passe : leur signal part après la passe.
std::vector<Lien<Controle>> redimensionnes;
// Above zero while a pass or a measurement runs. assurer_disposition() then returns at once, so
// getters called from layout code read the values in progress instead of starting a nested pass.
int profondeur_disposition = 0;
}  // namespace

Controle::Controle(std::string nom) : Noeud(nom.empty() ? "Controle" : std::move(nom)) {}
Controle::~Controle() = default;

// --- Hiérarchie ---

Controle* Controle::parent_controle() const { return dynamic_cast<Controle*>(parent()); }

// Climbs to the nearest top-level control, or to the last control before a parent that is not one.
// That control carries _disposition_due for everything below it.
Controle* Controle::racine_ui() {
  Controle* c = this;
  while (!c->_haut_niveau) {
    Controle* p = c->parent_controle();
    if (!p) break;
    c = p;
  }
  return c;
}

std::vector<Controle*> Controle::enfants_controles() const {
  std::vector<Controle*> r;
  for (const auto& e : enfants())
    if (auto* c = dynamic_cast<Controle*>(e.get())) r.push_back(c);
  return r;
}

void Controle::retirer_tous_enfants() {
  while (nombre_enfants() > 0) {
    // Taken from the end. Outside a tree, the node is destroyed as soon as `n` goes out of scope;
    // in a tree, _a_detruire keeps it alive until the deferred call.
    std::unique_ptr<Noeud> n = retirer_enfant(enfant(nombre_enfants() - 1));
    if (arbre()) {
      _a_detruire.push_back(std::move(n));
    }
  }
  // Destruction à la fin de l'image : un enfant peut être en train d'émettre le signal qui vide.
  if (!_a_detruire.empty() && arbre()) {
    differer([this] { _a_detruire.clear(); });
  }
  invalider_disposition();
  redessiner();
}

void Controle::entree_arbre() {
  if (arbre()) GestionnaireUi::de(*arbre());
  _cache_valide = false;
  // The root may differ from the one known before insertion, so the new one has to be marked.
  invalider_disposition();
}

void Controle::sortie_arbre() {
  if (arbre()) GestionnaireUi::de(*arbre()).oublier(this);
  if (Controle* p = parent_controle()) p->invalider_disposition();
}

// --- Types ---

bool Controle::est_panneau() const {
  return dynamic_cast<const Panneau*>(this) || dynamic_cast<const ConteneurPanneau*>(this);
}
bool Controle::est_bouton() const { return dynamic_cast<const Bouton*>(this) != nullptr; }
bool Controle::est_conteneur() const { return conteneur(); }
bool Controle::est_etiquette() const { return dynamic_cast<const Etiquette*>(this) != nullptr; }

// --- Disposition ---

void Controle::invalider_disposition() {
  ++_version_disposition;
  racine_ui()->_disposition_due = true;
}

glm::vec2 Controle::taille_vue_courante() {
  Arbre* a = Arbre::courant();
  return a ? GestionnaireUi::de(*a).taille_vue() : glm::vec2(1280.0f, 720.0f);
}

// A top-level control is anchored to the view even when it has a parent control. _taille is read
// directly because this runs during the pass itself.
glm::vec2 Controle::taille_parent() const {
  if (!_haut_niveau)
    if (Controle* p = parent_controle()) return p->_taille;
  if (arbre()) return GestionnaireUi::de(*arbre()).taille_vue();
  return taille_vue_courante();
}

void Controle::assurer_disposition() const {
  if (profondeur_disposition > 0) return;
  // const_cast because the pass is triggered by const getters; layout results act as a cache here.
  Controle* r = const_cast<Controle*>(this)->racine_ui();
  if (r->_disposition_due) r->disposer_racine();
  // Un menu (haut niveau) dépend aussi de la disposition de son parent.
  if (r->_haut_niveau)
    if (Controle* p = r->parent_controle()) p->assurer_disposition();
}

void Controle::disposer_racine() {
  // A turn can make another necessary, for instance when Flux changes width or a handler of
  // `redimensionne` edits the tree. Six turns bound controls that keep invalidating each other; if
  // the flag is still set, the next read resumes.
  for (int tour = 0; tour < 6 && _disposition_due; ++tour) {
    // Lowered before the pass, so an invalidation made during it is kept for the next turn.
    _disposition_due = false;
    ++_version_disposition;
    ++profondeur_disposition;
    disposer(taille_parent());
    --profondeur_disposition;
    // The shared list is emptied before emitting, because a handler can read a size and start a
    // pass that fills it again. The depth is back to 0 by then, so handlers get finished geometry.
    auto liste = std::move(redimensionnes);
    redimensionnes.clear();
    for (auto& l : liste)
      if (Controle* c = l.get()) c->redimensionne.emettre();
  }
}

// Memorised for as long as _version_disposition stays the same, because parents ask for it several
// times per pass. The result is the larger, axis by axis, of the set minimum and the content's.
glm::vec2 Controle::taille_min_combinee() const {
  if (_passe_min == _version_disposition) return _min_memo;
  // Measuring code may call public getters; raising the depth keeps them from starting a pass in
  // the middle of a measurement.
  ++profondeur_disposition;
  const glm::vec2 m = glm::max(_taille_min, taille_min_contenu());
  --profondeur_disposition;
  _min_memo = m;
  _passe_min = _version_disposition;
  return m;
}

// Takes the rectangle recorded by the container, or computes it from anchors and offsets, then
// goes down to the children.
void Controle::disposer(glm::vec2 tp) {
  Rect2D r = _rect_place;
  if (!_place_par_conteneur) {
    // Edge = anchor * parent size + offset: in a parent 800 wide, anchors 0.5 and 0.5 with offsets
    // -50 and 50 give 350 to 450.
    const float g = _ancres[GAUCHE] * tp.x + _decalages[GAUCHE], d = _ancres[DROITE] * tp.x + _decalages[DROITE];
    const float h = _ancres[HAUT] * tp.y + _decalages[HAUT], b = _ancres[BAS] * tp.y + _decalages[BAS];
    r = {{g, h}, {d - g, b - h}};
    const glm::vec2 mini = taille_min_combinee();
    for (int axe = 0; axe < 2; ++axe) {
      // If that 100-wide control needs 140, 40 are missing: `debut` moves the left edge to 310,
      // `deux` to 330, and otherwise it stays at 350 and the right edge moves.
      const float manque = mini[axe] - r.taille[axe];
      if (manque <= 0.0f) continue;
      if (_croissance[axe] == Croissance::debut) r.position[axe] -= manque;
      if (_croissance[axe] == Croissance::deux) r.position[axe] -= manque * 0.5f;
      r.taille[axe] = mini[axe];
    }
  }
  // Only a size change drops the drawing: the cache is relative to the control's origin, so a
  // plain move reuses it.
  const bool change = r.taille != _taille;
  _pos = r.position;
  _taille = r.taille;
  if (change) {
    _cache_valide = false;
    redimensionnes.emplace_back(this);
    apres_redimension();
  }
  // The container has to record the children's zones before the loop below applies them.
  if (conteneur()) disposer_enfants();
  for (Controle* e : enfants_controles()) {
    // Returns the child to its anchors, in case a container had placed it earlier.
    if (!conteneur() || e->_haut_niveau) e->_place_par_conteneur = false;
    e->disposer(e->_haut_niveau ? taille_parent() : _taille);
  }
}

// Fits the child into its zone according to its flags. A child of minimum width 30 in a zone of
// 100 is shifted by 70 with TAILLE_FIN, by 35 with TAILLE_CENTRE, and by nothing if neither is
// set.
void Controle::placer_enfant(Controle* e, Rect2D zone) {
  const glm::vec2 mini = e->taille_min_combinee();
  Rect2D r = zone;
  for (int axe = 0; axe < 2; ++axe) {
    const int d = e->_drapeaux[axe];
    if (!(d & TAILLE_REMPLIR)) {
      const float t = std::min(mini[axe], zone.taille[axe]);
      if (d & TAILLE_FIN)
        r.position[axe] += zone.taille[axe] - t;
      else if (d & TAILLE_CENTRE)
        r.position[axe] += std::floor((zone.taille[axe] - t) * 0.5f);
      r.taille[axe] = t;
    }
    // The minimum prevails over the zone: a child too large for it overflows to the right or
    // downwards.
    r.taille[axe] = std::max(r.taille[axe], mini[axe]);
  }
  e->_place_par_conteneur = true;
  e->_rect_place = r;  // appliqué par disposer(), qui voit ainsi le changement de taille
}

// Inverse of the anchor formula in disposer(): anchors stay and offsets are deduced. With a right
// anchor of 1 and a parent of 800, a right edge at 780 gives -20, so that edge stays 20 from the
// parent's when it is resized. While a container places the control, these offsets have no effect
// on its rectangle.
void Controle::regler_rect_interne(Rect2D r) {
  const glm::vec2 tp = taille_parent();
  _decalages[GAUCHE] = r.position.x - _ancres[GAUCHE] * tp.x;
  _decalages[HAUT] = r.position.y - _ancres[HAUT] * tp.y;
  _decalages[DROITE] = r.position.x + r.taille.x - _ancres[DROITE] * tp.x;
  _decalages[BAS] = r.position.y + r.taille.y - _ancres[BAS] * tp.y;
  invalider_disposition();
}

glm::vec2 Controle::position() const {
  assurer_disposition();
  return _pos;
}

glm::vec2 Controle::taille() const {
  assurer_disposition();
  return _taille;
}

void Controle::regler_position(glm::vec2 p) {
  // The current size is needed to rebuild the whole rectangle, so pending changes are applied
  // first.
  assurer_disposition();
  regler_rect_interne({p, _taille});
  _pos = p;
}

void Controle::regler_taille(glm::vec2 t) {
  assurer_disposition();
  // _taille is not written here: the next pass can enlarge the request to the minimum, and it must
  // see the difference to report the resize.
  regler_rect_interne({_pos, t});
}

void Controle::regler_rect(Rect2D r) {
  assurer_disposition();
  regler_rect_interne(r);
  _pos = r.position;
}

glm::vec2 Controle::echelle_globale() const {
  const Controle* p = parent_controle();
  return p ? p->echelle_globale() * _echelle : _echelle;
}

// _pos is in the parent's units, hence the parent's scale: a parent at (100, 50) with scale 2 puts
// a child at (10, 10) on (120, 70). A top-level control's _pos is already in view coordinates.
glm::vec2 Controle::position_globale() const {
  assurer_disposition();
  const Controle* p = parent_controle();
  if (!p || _haut_niveau) return _pos;
  return p->position_globale() + p->echelle_globale() * _pos;
}

Rect2D Controle::rect_global() const {
  assurer_disposition();
  return {position_globale(), _taille * echelle_globale()};
}

glm::vec2 Controle::vers_local(glm::vec2 g) const {
  const glm::vec2 e = echelle_globale();
  // A zero scale is replaced by 1 to avoid dividing by zero.
  return (g - position_globale()) / glm::vec2(e.x != 0 ? e.x : 1, e.y != 0 ? e.y : 1);
}

bool Controle::contient_point_global(glm::vec2 p) const {
  const Rect2D r = rect_global();
  return r.contient(p);
}

void Controle::regler_ancre(Cote c, float v) {
  // Offsets are left alone, so the edge moves by the anchor change times the parent size.
  _ancres[c] = v;
  invalider_disposition();
}

void Controle::regler_decalage(Cote c, float v) {
  _decalages[c] = v;
  invalider_disposition();
}

void Controle::regler_ancres(float g, float h, float d, float b) {
  _ancres = {g, h, d, b};
  invalider_disposition();
}

void Controle::regler_decalages(float g, float h, float d, float b) {
  _decalages = {g, h, d, b};
  invalider_disposition();
}

namespace {
// Ancres (gauche, haut, droite, bas) de chaque préréglage.
std::array<float, 4> ancres_de(Preregle p) {
  switch (p) {
    case Preregle::haut_gauche: return {0, 0, 0, 0};
    case Preregle::haut_droite: return {1, 0, 1, 0};
    case Preregle::bas_gauche: return {0, 1, 0, 1};
    case Preregle::bas_droite: return {1, 1, 1, 1};
    case Preregle::centre_gauche: return {0, 0.5f, 0, 0.5f};
    case Preregle::centre_haut: return {0.5f, 0, 0.5f, 0};
    case Preregle::centre_droite: return {1, 0.5f, 1, 0.5f};
    case Preregle::centre_bas: return {0.5f, 1, 0.5f, 1};
    case Preregle::centre: return {0.5f, 0.5f, 0.5f, 0.5f};
    case Preregle::gauche_large: return {0, 0, 0, 1};
    case Preregle::haut_large: return {0, 0, 1, 0};
    case Preregle::droite_large: return {1, 0, 1, 1};
    case Preregle::bas_large: return {0, 1, 1, 1};
    case Preregle::vcentre_large: return {0.5f, 0, 0.5f, 1};
    case Preregle::hcentre_large: return {0, 0.5f, 1, 0.5f};
    case Preregle::rect_plein: return {0, 0, 1, 1};
  }
  return {0, 0, 0, 0};
}
}  // namespace

// Unlike regler_preregle(), leaves offsets and growth directions as they are.
void Controle::regler_ancres_preregle(Preregle p) {
  _ancres = ancres_de(p);
  invalider_disposition();
}

void Controle::regler_preregle(Preregle p, float marge) {
  assurer_disposition();
  _ancres = ancres_de(p);
  const glm::vec2 t = glm::max(_taille, taille_min_combinee());
  for (int axe = 0; axe < 2; ++axe) {
    // Sides are stored left, top, right, bottom, so axe and axe + 2 are the two edges of one axis.
    const float a0 = _ancres[axe], a1 = _ancres[axe + 2];
    float debut, fin;
    Croissance c;
    if (a0 != a1) {  // étiré sur cet axe
      // Stretched axis: the offsets are insets from both parent edges, and the size follows the
      // parent.
      debut = marge;
      fin = -marge;
      c = Croissance::fin;
    } else if (a0 == 0.0f) {
      debut = marge;
      fin = marge + t[axe];
      c = Croissance::fin;
    } else if (a0 == 1.0f) {
      // Measured back from the far edge: size 100 and margin 10 give -110 and -10. Growth goes
      // towards the start so that the margin is kept if the minimum increases.
      debut = -marge - t[axe];
      fin = -marge;
      c = Croissance::debut;
    } else {
      // The margin is not used on a centred axis. Flooring keeps whole offsets for whole sizes:
      // 101 gives -50 and 51.
      debut = -std::floor(t[axe] * 0.5f);
      fin = debut + t[axe];
      c = Croissance::deux;
    }
    _decalages[axe] = debut;
    _decalages[axe + 2] = fin;
    _croissance[axe] = c;
  }
  invalider_disposition();
}

void Controle::regler_taille_min(glm::vec2 t) {
  _taille_min = t;
  invalider_disposition();
}

void Controle::reinitialiser_taille() {
  assurer_disposition();
  // The request becomes the minimum itself, which can shrink the control as well as enlarge it.
  regler_taille(taille_min_combinee());
  // Les décalages suivent la taille minimale (qui peut être plus petite que l'actuelle).
  assurer_disposition();
}

void Controle::reinitialiser_taille_differee() {
  if (arbre())
    differer([this] { reinitialiser_taille(); });
  else
    reinitialiser_taille();
}

void Controle::regler_drapeaux_h(int d) {
  _drapeaux[0] = d;
  invalider_disposition();
}
void Controle::regler_drapeaux_v(int d) {
  _drapeaux[1] = d;
  invalider_disposition();
}
void Controle::regler_ratio_dilatation(float r) {
  _ratio = r;
  invalider_disposition();
}
void Controle::regler_echelle(glm::vec2 e) {
  // No redessiner() needed: composer() compares the cached scale with the effective one and
  // redraws by itself.
  _echelle = e;
  invalider_disposition();
}

// --- Visibilité ---

void Controle::regler_visible(bool v) {
  // Setting the same value emits no signal and triggers no layout.
  if (v == _visible) return;
  _visible = v;
  // Un contrôle caché perd le focus, le survol et l'appui en cours.
  if (!v && arbre()) GestionnaireUi::de(*arbre()).oublier(this);
  // Both calls count: a container has to close or open the gap, and a top-level control has a
  // different layout root from its parent's.
  if (Controle* p = parent_controle()) p->invalider_disposition();
  invalider_disposition();
  visibilite_changee.emettre();
}

// Climbs through all nodes, not just controls, so a hidden layer or a hidden ancestor separated by
// a plain node also counts. Outside a tree the answer is false.
bool Controle::visible_dans_arbre() const {
  for (const Noeud* n = this; n; n = n->parent()) {
    if (auto* c = dynamic_cast<const Controle*>(n); c && !c->_visible) return false;
    if (auto* l = dynamic_cast<const CoucheUi*>(n); l && !l->visible()) return false;
  }
  return dans_arbre();
}

// --- Focus, survol ---

void Controle::regler_mode_focus(ModeFocus m) {
  _mode_focus = m;
  if (m == ModeFocus::aucun && a_focus()) relacher_focus();
}

void Controle::prendre_focus() {
  if (_mode_focus == ModeFocus::aucun || !arbre()) return;
  GestionnaireUi::de(*arbre()).regler_focus(this);
}

void Controle::relacher_focus() {
  // Tested first, so that a control without the focus does not take it away from another.
  // a_focus() also guarantees that arbre() is not null here.
  if (a_focus()) GestionnaireUi::de(*arbre()).regler_focus(nullptr);
}

bool Controle::a_focus() const { return arbre() && GestionnaireUi::de(*arbre()).focus() == this; }

bool Controle::survole() const { return arbre() && GestionnaireUi::de(*arbre()).survol() == this; }

void Controle::changer_survol(bool s) {
  // The class's own hook runs before the signal, so listeners find the control already updated.
  survol_change(s);
  if (s)
    souris_entree.emettre();
  else
    souris_sortie.emettre();
}

void Controle::changer_focus(bool f) {
  focus_change(f);
  redessiner();
  if (f)
    focus_entre.emettre();
  else
    focus_sorti.emettre();
}

void Controle::recevoir(Evenement& e) {
  // Listeners come first: one that marks the event as handled prevents the control's built-in
  // reaction.
  entree.emettre(e);
  if (!e.traite) entree_gui(e);
}

// --- Thème ---

void Controle::regler_theme(ThemePartage t) {
  _theme = std::move(t);
  // Tout le sous-arbre change d'apparence.
  std::vector<Controle*> pile{this};
  while (!pile.empty()) {
    Controle* c = pile.back();
    pile.pop_back();
    c->redessiner();
    for (Controle* e : c->enfants_controles()) pile.push_back(e);
  }
  // Fonts, margins and separations come from the theme and enter into minimum sizes, so a redraw
  // alone is not enough.
  invalider_disposition();
}

void Controle::regler_style_perso(const std::string& nom, StylePartage s) {
  _styles_perso[nom] = std::move(s);
  redessiner();
  invalider_disposition();
}
void Controle::regler_couleur_perso(const std::string& nom, glm::vec4 c) {
  // Redraw only: unlike styles, constants and fonts, a colour plays no part in the layout.
  _couleurs_perso[nom] = c;
  redessiner();
}
void Controle::effacer_couleur_perso(const std::string& nom) {
  _couleurs_perso.erase(nom);
  redessiner();
}
void Controle::regler_constante_perso(const std::string& nom, int v) {
  _constantes_perso[nom] = v;
  redessiner();
  invalider_disposition();
}
void Controle::regler_police_perso(const std::string& nom, std::shared_ptr<Police> p) {
  _polices_perso[nom] = std::move(p);
  redessiner();
  invalider_disposition();
}
void Controle::regler_taille_police_perso(const std::string& nom, int t) {
  _tailles_perso[nom] = t;
  redessiner();
  invalider_disposition();
}

// Nearest theme first, default theme last, so the list has at least one entry. Walking plain nodes
// lets a theme reach controls placed under nodes that are not controls.
std::vector<const Theme*> Controle::chaine_themes() const {
  std::vector<const Theme*> r;
  for (const Noeud* n = this; n; n = n->parent())
    if (auto* c = dynamic_cast<const Controle*>(n); c && c->_theme) r.push_back(c->_theme.get());
  r.push_back(&Theme::defaut());
  return r;
}

// The local setting wins, then themes from near to far, trying all the control's types in each: a
// near theme that knows only the second type beats a far one that knows the first. A null style
// set locally ends the search and hides the theme's.
StylePartage Controle::style_theme(const std::string& nom) const {
  if (auto it = _styles_perso.find(nom); it != _styles_perso.end()) return it->second;
  const auto types = types_theme();
  for (const Theme* t : chaine_themes())
    for (const auto& ty : types)
      if (auto s = t->style(ty, nom)) return s;
  return nullptr;
}

glm::vec4 Controle::couleur_theme(const std::string& nom, glm::vec4 defaut) const {
  if (auto it = _couleurs_perso.find(nom); it != _couleurs_perso.end()) return it->second;
  const auto types = types_theme();
  for (const Theme* t : chaine_themes())
    for (const auto& ty : types)
      if (auto c = t->couleur(ty, nom)) return *c;
  return defaut;
}

int Controle::constante_theme(const std::string& nom, int defaut) const {
  if (auto it = _constantes_perso.find(nom); it != _constantes_perso.end()) return it->second;
  const auto types = types_theme();
  for (const Theme* t : chaine_themes())
    for (const auto& ty : types)
      if (auto c = t->constante(ty, nom)) return *c;
  return defaut;
}

std::shared_ptr<Police> Controle::police_theme(const std::string& nom) const {
  // A null local font does not count as a setting, and the search goes on in the themes.
  if (auto it = _polices_perso.find(nom); it != _polices_perso.end() && it->second) return it->second;
  const auto types = types_theme();
  const auto chaine = chaine_themes();
  for (const Theme* t : chaine)
    for (const auto& ty : types)
      if (auto p = t->police(ty, nom)) return p;
  // Default fonts come in a second round: a font named for this type in a distant theme beats the
  // general font of a closer one. Sizes follow the same order.
  for (const Theme* t : chaine)
    if (t->police_defaut()) return t->police_defaut();
  return Theme::police_secours();
}

int Controle::taille_police_theme(const std::string& nom) const {
  if (auto it = _tailles_perso.find(nom); it != _tailles_perso.end()) return it->second;
  const auto types = types_theme();
  const auto chaine = chaine_themes();
  for (const Theme* t : chaine)
    for (const auto& ty : types)
      if (auto v = t->taille_police(ty, nom)) return *v;
  for (const Theme* t : chaine)
    if (t->taille_defaut() > 0) return t->taille_defaut();
  return 16;
}

// Looks up the tooltip's appearance from this control's position in the tree, but under the fixed
// type "InfoBulle" rather than its own types. Local settings named "info_bulle" come first; each
// loop stops at the first theme that answers.
Controle::AspectBulle Controle::aspect_info_bulle() const {
  static const std::string TYPE = "InfoBulle", PERSO = "info_bulle";
  AspectBulle a;
  const auto chaine = chaine_themes();
  if (auto it = _styles_perso.find(PERSO); it != _styles_perso.end()) a.panneau = it->second;
  for (std::size_t i = 0; !a.panneau && i < chaine.size(); ++i) a.panneau = chaine[i]->style(TYPE, "panneau");

  std::optional<glm::vec4> couleur;
  if (auto it = _couleurs_perso.find(PERSO); it != _couleurs_perso.end()) couleur = it->second;
  for (std::size_t i = 0; !couleur && i < chaine.size(); ++i) couleur = chaine[i]->couleur(TYPE, "texte");
  if (couleur) a.couleur = *couleur;

  if (auto it = _polices_perso.find(PERSO); it != _polices_perso.end()) a.police = it->second;
  for (std::size_t i = 0; !a.police && i < chaine.size(); ++i) a.police = chaine[i]->police(TYPE, "police");
  if (!a.police) a.police = police_theme();

  std::optional<int> taille;
  if (auto it = _tailles_perso.find(PERSO); it != _tailles_perso.end()) taille = it->second;
  for (std::size_t i = 0; !taille && i < chaine.size(); ++i) taille = chaine[i]->taille_police(TYPE, "taille_police");
  // With no explicit size, two less than the control's text, but at least 10: 16 gives 14, 11
  // gives 10.
  a.taille = taille ? *taille : std::max(10, taille_police_theme() - 2);
  return a;
}

// --- Dessin ---

void Controle::redessiner() { _cache_valide = false; }

void Controle::composer(ListeDessin2D& sortie, glm::vec2 origine_parent, glm::vec2 echelle_parent, glm::vec4 mod,
                        bool decoupe, Rect2D rect_decoupe) {
  if (!_visible) return;
  const glm::vec2 e = echelle_parent * _echelle;
  const glm::vec2 o = _haut_niveau ? _pos : origine_parent + echelle_parent * _pos;
  const glm::vec4 m = mod * _modulation;
  // Opacity multiplies down the tree, so a transparent control hides its descendants too and the
  // whole branch can be skipped.
  if (m.a <= 0.0f) return;
  // Comes before the cache test, because this hook may call redessiner() and have the change drawn
  // in this same image.
  avant_dessin();
  if (!_cache_valide || _cache_echelle != e) {
    _cache.vider();
    Canevas c(_cache);
    // The scale is baked into the cache but not the position, so a move needs no redraw while a
    // scale change does.
    c.regler_transformation({0.0f, 0.0f}, e);
    dessiner(c);
    _cache_valide = true;
    _cache_echelle = e;
  }
  const Rect2D moi{o, _taille * e};
  // Découpe (éventuelle) restreinte à un rectangle.
  auto restreindre = [](bool& active, Rect2D& rect, const Rect2D& par) {
    // The first clip is taken as it is; later ones can only narrow it.
    rect = active ? rect.intersection(par) : par;
    active = true;
  };
  bool dec = decoupe;
  Rect2D rd = rect_decoupe;
  if (decoupe_propre() || _decoupe_contenu) restreindre(dec, rd, moi);
  // This tint covers the control's own drawing only; children receive `m`.
  const glm::vec4 mp = m * _modulation_propre;
  for (const Lot2D& l : _cache.lots) {
    // Découpe posée par le dessin lui-même (pixels relatifs au contrôle) : dans celle du contrôle.
    bool dl = dec;
    Rect2D rl = rd;
    if (l.decoupe)
      restreindre(dl, rl, {glm::vec2(l.rect_decoupe.x, l.rect_decoupe.y) + o, {l.rect_decoupe.z, l.rect_decoupe.w}});
    Lot2D& s = sortie.lot(l.texture, l.additif, dl, rl.vec());
    // The output batch may already hold vertices, so indices are shifted: with 8 present, local
    // index 2 becomes 10.
    const auto base = static_cast<std::uint32_t>(s.sommets.size());
    for (const Sommet2D& v : l.sommets) s.sommets.push_back({v.position + o, v.uv, v.couleur * mp});
    for (std::uint32_t i : l.indices) s.indices.push_back(base + i);
  }
  // Starts again from the inherited clip: decoupe_propre() restricts the control's own drawing,
  // and only _decoupe_contenu also applies to children.
  bool dec_e = decoupe;
  Rect2D rd_e = rect_decoupe;
  if (_decoupe_contenu) restreindre(dec_e, rd_e, moi);
  // Children are added after their parent and so cover it. Top-level ones are skipped here, since
  // they do not follow the parent's position or clip.
  for (Controle* c : enfants_controles())
    if (!c->_haut_niveau) c->composer(sortie, o, e, m, dec_e, rd_e);
}

// --- Couches ---

CoucheUi::CoucheUi(int ordre, std::string nom) : Noeud(nom.empty() ? "CoucheUi" : std::move(nom)), _ordre(ordre) {}

void CoucheUi::entree_arbre() {
  if (arbre()) GestionnaireUi::de(*arbre());
}

std::vector<CoucheUi*> CoucheUi::lister(const Noeud& racine) {
  std::vector<CoucheUi*> r;
  std::vector<const Noeud*> pile{&racine};
  while (!pile.empty()) {
    const Noeud* n = pile.back();
    pile.pop_back();
    if (auto* c = dynamic_cast<const CoucheUi*>(n)) r.push_back(const_cast<CoucheUi*>(c));
    // Pushed in reverse so that the first child is popped first, which lists the layers in tree
    // order.
    for (auto it = n->enfants().rbegin(); it != n->enfants().rend(); ++it) pile.push_back(it->get());
  }
  // A stable sort keeps that tree order between layers of equal `ordre`.
  std::stable_sort(r.begin(), r.end(), [](CoucheUi* a, CoucheUi* b) { return a->ordre() < b->ordre(); });
  return r;
}

}  // namespace moteur
