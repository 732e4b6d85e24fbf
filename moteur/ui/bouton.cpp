/*
 * Turns mouse and key events into button state and signals, and draws the look of that state. A
 * left press sets _enfonce, and the release clears it and calls activer if the pointer is still
 * inside; activer flips a toggle button, then emits presse. etat() reduces the flags to one name,
 * which serves as the theme key for both style and text colour. Handlers may destroy the button,
 * so nothing touches it after presse is emitted.
 */
#include "moteur/ui/bouton.h"

#include <algorithm>
#include <cmath>

namespace moteur {

Bouton::Bouton(std::string texte, std::string nom)
    : Controle(nom.empty() ? "Bouton" : std::move(nom)), _texte(std::move(texte)) {
  regler_mode_focus(ModeFocus::tout);
}

void Bouton::regler_texte(std::string t) {
  if (t == _texte) return;
  _texte = std::move(t);
  redessiner();
  invalider_disposition();
}

// Lets code mirror an outside value without waking the handlers of bascule_change.
void Bouton::regler_appuye_sans_signal(bool a) {
  _appuye = a;
  redessiner();
}

void Bouton::regler_appuye(bool a) {
  // Emitting only on a real change also stops a handler that sets the same value back from
  // looping.
  if (a == _appuye) return;
  regler_appuye_sans_signal(a);
  bascule_change.emettre(a);
}

void Bouton::regler_desactive(bool d) {
  if (d == _desactive) return;
  _desactive = d;
  // Drops a press in progress, so the release that follows does not activate.
  if (d) _enfonce = false;
  redessiner();
}

std::string Bouton::etat() const {
  if (_desactive) return "desactive";
  // A held button looks pressed only while hovered. A toggle that is on stays "appui" with the
  // pointer elsewhere.
  const bool enfonce_visible = _enfonce && survole();
  const bool bas = (_bascule && _appuye) || enfonce_visible;
  if (bas) return survole() ? "survol_appui" : "appui";
  return survole() ? "survol" : "normal";
}

// Falls back from "survol_appui" to "appui", then to "normal"; the result can still be null, which
// dessiner checks.
StylePartage Bouton::style_etat() const {
  const std::string e = etat();
  StylePartage s = style_theme(e);
  if (!s && e == "survol_appui") s = style_theme("appui");
  if (!s) s = style_theme("normal");
  return s;
}

void Bouton::activer() {
  if (_desactive) return;
  // A bascule_change handler may destroy this button; the link tells whether presse can still be
  // emitted.
  Lien<Bouton> garde(this);
  if (_bascule) regler_appuye(!_appuye);
  if (garde.valide()) presse.emettre();
}

void Bouton::entree_gui(Evenement& e) {
  if (e.type == TypeEvenement::bouton_souris && e.bouton == BOUTON_GAUCHE) {
    // Accepted before the disabled test, so a disabled button still absorbs the click.
    accepter(e);
    if (_desactive) return;
    if (e.enfonce) {
      _enfonce = true;
      if (mode_focus() != ModeFocus::aucun) prendre_focus();
      redessiner();
    } else if (_enfonce) {
      // Cleared before activer, so that handlers already see the button as released, and
      // bouton_tenu_sous too.
      _enfonce = false;
      redessiner();
      // Relâché sur le bouton : activé ; ailleurs : annulé.
      if (Rect2D{{0, 0}, taille_brute()}.contient(e.position)) activer();
    }
  } else if (e.type == TypeEvenement::bouton_souris) {
    accepter(e);  // les autres boutons de souris s'arrêtent aussi sur un bouton
  } else if (e.type == TypeEvenement::touche && e.enfonce && !e.echo &&
             (e.touche == touche::ENTREE || e.touche == touche::ESPACE)) {
    // Keys act on the press, not the release; ignoring repeats makes a held key activate once.
    accepter(e);
    activer();
  }
}

void Bouton::appui_annule() {
  // Le glisser est parti à un défilement : ni activation, ni état enfoncé.
  if (!_enfonce) return;
  _enfonce = false;
  redessiner();
}

// Widest line by number of lines, plus the right reserve and the margins. Margins come from
// "normal" whatever the state, so hovering does not resize the button.
glm::vec2 Bouton::taille_min_contenu() const {
  glm::vec2 m{0.0f};
  if (auto p = police_theme()) {
    const int t = taille_police_theme();
    const Police* sec = Theme::police_secours().get();
    const std::vector<std::string_view> l = _lignes();
    float w = 0.0f;
    for (std::string_view x : l) w = std::max(w, p->largeur(x, t, sec));
    m = {std::ceil(w), std::ceil(p->hauteur_ligne(t) * static_cast<float>(l.size()))};
  }
  m.x += reserve_droite();
  if (auto s = style_theme("normal")) m += s->taille_marges();
  return m;
}

void Bouton::dessiner(Canevas& c) {
  const Rect2D r{{0, 0}, taille_brute()};
  StylePartage s = style_etat();
  // A flat button skips its box but keeps the focus frame and the text.
  if (s && !_plat) c.boite(*s, r);
  if (a_focus())
    if (auto f = style_theme("focus")) c.boite(*f, r);
  auto p = police_theme();
  if (!p || _texte.empty()) return;
  const int t = taille_police_theme();
  const std::string e = etat();
  glm::vec4 couleur = couleur_theme("texte", {1, 1, 1, 1});
  // Negative marker that no real colour uses, to tell a missing theme entry from a colour. Without
  // an entry for the state, the "texte" colour stays.
  const glm::vec4 absent{-1.0f};
  if (e != "normal") {
    glm::vec4 ce = couleur_theme("texte_" + e, absent);
    if (ce == absent && e == "survol_appui") ce = couleur_theme("texte_appui", absent);
    if (ce != absent) couleur = ce;
  }
  // Texte centré verticalement dans le rectangle de contenu du style normal.
  Rect2D zone = r;
  if (auto sn = style_theme("normal")) zone = sn->rect_contenu(r);
  zone.taille.x -= reserve_droite();
  const Police* sec = Theme::police_secours().get();
  // Une ligne par « \n », chacune alignée pour elle-même ; le bloc centré verticalement.
  const std::vector<std::string_view> lignes = _lignes();
  const float hl = p->hauteur_ligne(t);
  // y is the baseline of the first line, hence the added ascent. In a zone 60 high, two lines of
  // 20 start 10 down.
  float y = zone.position.y + std::floor((zone.taille.y - hl * static_cast<float>(lignes.size())) * 0.5f) +
            p->ascendante(t);
  for (std::string_view l : lignes) {
    const float w = p->largeur(l, t, sec);
    float x = zone.position.x;
    if (_alignement == AlignementTexte::centre) x += std::floor((zone.taille.x - w) * 0.5f);
    if (_alignement == AlignementTexte::droite) x += zone.taille.x - w;
    c.texte(*p, {x, y}, l, t, couleur, static_cast<float>(constante_theme("taille_contour", 0)),
            couleur_theme("contour", {0, 0, 0, 1}), sec);
    y += hl;
  }
}

// The views point into _texte and die when it changes. There is at least one line, even for an
// empty text; "a\n" gives "a" and an empty line.
std::vector<std::string_view> Bouton::_lignes() const {
  std::vector<std::string_view> r;
  std::string_view t = _texte;
  for (std::size_t i; (i = t.find('\n')) != std::string_view::npos; t.remove_prefix(i + 1)) r.push_back(t.substr(0, i));
  r.push_back(t);
  return r;
}

// Tests the root itself, then its descendants depth first, stopping at the first held button.
bool bouton_tenu_sous(const Noeud& racine) {
  if (const auto* b = dynamic_cast<const Bouton*>(&racine); b && b->enfonce()) return true;
  for (std::size_t i = 0; i < racine.nombre_enfants(); ++i)
    if (const Noeud* n = racine.enfant(i); n && bouton_tenu_sous(*n)) return true;
  return false;
}

}  // namespace moteur
