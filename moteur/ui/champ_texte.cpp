/*
 * Single-line text field that edits UTF-8 text by keyboard and mouse and draws it with its
 * selection and blinking cursor. _curseur and _ancre count characters and bound the selection;
 * octet turns such a position into a byte offset before _texte is modified. entree_gui moves the
 * cursor through deplacer or edits through inserer and effacer, after which apres_edition scrolls,
 * redraws and signals a change. Clicks, scrolling and drawing share the character boundaries
 * measured by bords.
 */
#include "moteur/ui/champ_texte.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/horloges.h"

namespace moteur {

namespace {
constexpr float LARGEUR_CURSEUR = 2.0f;

// Classes de caractères pour les sauts de mot : blancs, ponctuation, lettres et chiffres.
int classe(char32_t c) {
  if (c == ' ' || c == '\t' || c == 0xA0 || c == 0x202F) return 0;
  // Beyond ASCII, whatever is not a blank counts as a letter, so an accented word stays whole.
  if (c < 0x80 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'))
    return 1;
  return 2;
}

// Les caractères d'un texte UTF-8.
std::u32string caracteres(const std::string& t) {
  std::u32string s;
  for (std::size_t i = 0; i < t.size();) s += lire_utf8(t, i);
  return s;
}
}  // namespace

ChampTexte::ChampTexte(std::string nom) : Controle(nom.empty() ? "ChampTexte" : std::move(nom)) {
  regler_mode_focus(ModeFocus::tout);
}

// lire_utf8 moves i past the character it reads: "été" counts 3 characters for 5 bytes.
int ChampTexte::nombre_caracteres() const {
  int n = 0;
  for (std::size_t i = 0; i < _texte.size(); ++n) lire_utf8(_texte, i);
  return n;
}

// In "été", positions 0 to 3 give bytes 0, 2, 3 and 5. A position past the end gives the text's
// size.
std::size_t ChampTexte::octet(int caractere) const {
  std::size_t i = 0;
  for (int k = 0; k < caractere && i < _texte.size(); ++k) lire_utf8(_texte, i);
  return i;
}

// Puts the cursor at the end and drops the selection. Unlike apres_edition, it does not itself
// emit texte_change.
void ChampTexte::regler_texte(std::string t) {
  _texte = std::move(t);
  // Cut at a character boundary, since _max counts characters and not bytes.
  if (_max > 0 && nombre_caracteres() > _max) _texte.resize(octet(_max));
  _curseur = _ancre = nombre_caracteres();
  reveiller();
  ajuster_defilement();
  redessiner();
  invalider_disposition();
}

// Zero means no limit, and a negative value becomes zero. Shortening a text also moves the cursor
// to its end.
void ChampTexte::regler_longueur_max(int n) {
  _max = std::max(0, n);
  if (_max > 0 && nombre_caracteres() > _max) regler_texte(_texte);
}

// The anchor goes to de and the cursor to a, which may come before de. Clamping here lets callers
// pass _curseur - 1 or _curseur + 1 without checking the ends of the text.
void ChampTexte::selectionner(int de, int a) {
  const int n = nombre_caracteres();
  _ancre = std::clamp(de, 0, n);
  _curseur = std::clamp(a, 0, n);
  reveiller();
  ajuster_defilement();
  redessiner();
}

void ChampTexte::regler_curseur(int c) { selectionner(c, c); }

void ChampTexte::deplacer(int c, bool etendre) { selectionner(etendre ? _ancre : c, c); }

// Positions in the masked text match those in _texte as long as _car_secret is a single character.
std::string ChampTexte::texte_affiche() const {
  if (!_secret) return _texte;
  std::string r;
  for (int i = 0, n = nombre_caracteres(); i < n; ++i) r += _car_secret;
  return r;
}

std::string ChampTexte::texte_selectionne() const {
  if (!a_selection()) return {};
  // A masked field hands out its selection masked too.
  if (_secret) {
    std::string r;
    for (int i = selection_debut(); i < selection_fin(); ++i) r += _car_secret;
    return r;
  }
  const std::size_t o = octet(selection_debut());
  return _texte.substr(o, octet(selection_fin()) - o);
}

// --- Mots ---

int ChampTexte::mot_precedent(int c) const {
  // A masked field jumps to the start, since stopping between words would show where they are.
  // Otherwise blanks are skipped, then one run of the same class: in "un mot", 6 goes to 3, then 3
  // goes to 0.
  if (_secret) return 0;
  const std::u32string s = caracteres(_texte);
  c = std::clamp(c, 0, static_cast<int>(s.size()));
  while (c > 0 && classe(s[c - 1]) == 0) --c;
  if (c > 0) {
    const int k = classe(s[c - 1]);
    while (c > 0 && classe(s[c - 1]) == k) --c;
  }
  return c;
}

// Stops at the end of a word, not at the start of the next: in "un mot", 0 goes to 2, then 2 goes
// to 6.
int ChampTexte::mot_suivant(int c) const {
  const std::u32string s = caracteres(_texte);
  const int n = static_cast<int>(s.size());
  if (_secret) return n;
  c = std::clamp(c, 0, n);
  while (c < n && classe(s[c]) == 0) ++c;
  if (c < n) {
    const int k = classe(s[c]);
    while (c < n && classe(s[c]) == k) ++c;
  }
  return c;
}

// --- Géométrie du texte ---

Rect2D ChampTexte::zone_texte() const {
  const Rect2D r{{0, 0}, taille_brute()};
  if (auto s = style_theme("normal")) return s->rect_contenu(r);
  return r;
}

// Returns one entry more than there are characters, starting with 0, so that a cursor position is
// a valid index. Each entry measures the whole text up to that point; without a font they are 0.
std::vector<float> ChampTexte::bords() const {
  std::vector<float> b{0.0f};
  auto p = police_theme();
  const std::string aff = texte_affiche();
  const int t = taille_police_theme();
  const Police* sec = Theme::police_secours().get();
  for (std::size_t i = 0; i < aff.size();) {
    lire_utf8(aff, i);
    b.push_back(p ? p->largeur(std::string_view(aff).substr(0, i), t, sec) : 0.0f);
  }
  return b;
}

// Picks the boundary nearest to the pointer once the scroll is added back: with 0, 10, 20, x = 17
// gives 2. A tie goes to the earlier one.
int ChampTexte::caractere_a(float x_local) const {
  const std::vector<float> b = bords();
  const float x = x_local - zone_texte().position.x + _defil;
  int meilleur = 0;
  for (int k = 1; k < static_cast<int>(b.size()); ++k)
    if (std::abs(b[k] - x) < std::abs(b[meilleur] - x)) meilleur = k;
  return meilleur;
}

void ChampTexte::mot_sous(float x_local, int& de, int& a) const {
  const std::u32string s = caracteres(_texte);
  const int n = static_cast<int>(s.size());
  de = a = 0;
  if (n == 0) return;
  // Le caractère dont l'étendue contient le pointeur (le dernier au-delà du texte).
  const std::vector<float> b = bords();
  const float x = x_local - zone_texte().position.x + _defil;
  // Here the character under the pointer counts, not the nearest boundary: with 0, 10, 20, 30, x =
  // 17 gives character 1.
  int k = 0;
  while (k + 1 < n && b[k + 1] <= x) ++k;
  const int cl = classe(s[k]);
  de = k;
  a = k + 1;
  while (de > 0 && classe(s[de - 1]) == cl) --de;
  while (a < n && classe(s[a]) == cl) ++a;
}

// Scrolls just enough to show the cursor, whose own width is reserved: with 98 of room, a cursor
// at 150 scrolls to 52, and moving it back to 40 scrolls to 40.
void ChampTexte::ajuster_defilement() {
  const float largeur = zone_texte().taille.x - LARGEUR_CURSEUR;
  if (largeur <= 0.0f) {
    _defil = 0.0f;
    return;
  }
  const std::vector<float> b = bords();
  const float xc = b[std::min<std::size_t>(_curseur, b.size() - 1)];
  if (xc - _defil > largeur) _defil = xc - largeur;
  if (xc < _defil) _defil = xc;
  // Pas de vide à droite quand le texte raccourcit.
  _defil = std::clamp(_defil, 0.0f, std::max(0.0f, b.back() - largeur));
  _defil = std::floor(_defil);
}

float ChampTexte::defilement() const {
  assurer_disposition();
  return _defil;
}

// --- Curseur ---

void ChampTexte::reveiller() { _reveil_ms = Horloges::monotone_ms(); }

bool ChampTexte::curseur_visible() const {
  if (!a_focus() || !_editable || !visible_dans_arbre()) return false;
  // Time counts from the last reveiller, so the cursor is shown for a first CLIGNOTEMENT_MS, then
  // hidden for as long.
  const std::int64_t ecoule = std::max<std::int64_t>(0, Horloges::monotone_ms() - _reveil_ms);
  return (ecoule / CLIGNOTEMENT_MS) % 2 == 0;
}

// Redraws when the blink state differs from what dessiner last painted, rather than at each call.
void ChampTexte::avant_dessin() {
  if (curseur_visible() != _curseur_dessine) redessiner();
}

void ChampTexte::focus_change(bool a) {
  if (a) reveiller();
  _selection_souris = false;
  redessiner();
}

// --- Édition ---

bool ChampTexte::inserer(const std::string& t) {
  // Caractère par caractère, jusqu'à la longueur maximale (la sélection remplacée fait de la
  // place) ; les sauts de ligne et caractères de commande sont ignorés.
  const int gardes = nombre_caracteres() - (selection_fin() - selection_debut());
  // With a limit of 5, 5 characters present and 2 selected, gardes is 3 and two characters fit.
  std::string ajout;
  int ajoutes = 0;
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t d = i;
    const char32_t c = lire_utf8(t, i);
    if (c < 0x20 || c == 0x7F) continue;
    if (_max > 0 && gardes + ajoutes >= _max) break;
    ajout += t.substr(d, i - d);
    ++ajoutes;
  }
  // Leaving before the erasure keeps the selection when nothing can be inserted.
  if (ajout.empty()) return false;
  // This must precede the insertion, because effacer moves the cursor to where the new text goes.
  if (a_selection()) effacer(selection_debut(), selection_fin());
  _texte.insert(octet(_curseur), ajout);
  _curseur += ajoutes;
  _ancre = _curseur;
  return true;
}

// Accepts ranges that overrun the text: backspace at 0 asks for -1 to 0, which becomes empty and
// changes nothing, so apres_edition emits no signal.
void ChampTexte::effacer(int de, int a) {
  de = std::max(0, de);
  a = std::min(a, nombre_caracteres());
  if (de >= a) return;
  const std::size_t o = octet(de), f = octet(a);
  _texte.erase(o, f - o);
  _curseur = _ancre = de;
}

void ChampTexte::apres_edition(const std::string& avant) {
  reveiller();
  ajuster_defilement();
  redessiner();
  if (_texte != avant) {
    invalider_disposition();
    texte_change.emettre(_texte);
  }
}

void ChampTexte::entree_gui(Evenement& e) {
  if (e.type == TypeEvenement::bouton_souris) {
    // Handled before the focus test further down, since a left press is what gives the focus.
    accepter(e);
    if (e.bouton != BOUTON_GAUCHE) return;
    if (!e.enfonce) {
      _selection_souris = false;
      return;
    }
    prendre_focus();
    if (e.double_clic) {
      // Double clic : le mot (ou la suite de blancs, de signes) sous le pointeur ; tout le texte
      // en saisie masquée.
      int de = 0, a = nombre_caracteres();
      if (!_secret) mot_sous(e.position.x, de, a);
      selectionner(de, a);
      // With the drag left on, the next mouse move would replace the selection just made.
      _selection_souris = false;
      return;
    }
    deplacer(caractere_a(e.position.x), e.mod.maj);
    _selection_souris = true;
    return;
  }
  if (e.type == TypeEvenement::mouvement_souris) {
    // The button must still be held, so a move after a release that never arrived here selects
    // nothing.
    if (_selection_souris && (e.masque & MASQUE_GAUCHE)) {
      deplacer(caractere_a(e.position.x), true);
      accepter(e);
    }
    return;
  }
  if (!a_focus()) return;
  if (e.type == TypeEvenement::texte) {
    accepter(e);
    if (!_editable) return;
    const std::string avant = _texte;
    if (inserer(e.texte)) apres_edition(avant);
    return;
  }
  if (e.type != TypeEvenement::touche || !e.enfonce) return;
  const std::string avant = _texte;
  const int n = nombre_caracteres();
  const bool maj = e.mod.maj, ctrl = e.mod.ctrl;
  bool pris = true, edition = false;
  switch (e.touche) {
    case touche::RETOUR_ARRIERE:
    case touche::SUPPR:
      // In a read-only field the key is still accepted, as pris stays true, but erases nothing.
      if (!_editable) break;
      edition = true;
      if (a_selection())
        effacer(selection_debut(), selection_fin());
      else if (e.touche == touche::RETOUR_ARRIERE)
        effacer(_curseur - 1, _curseur);
      else
        effacer(_curseur, _curseur + 1);
      break;
    case touche::GAUCHE:
      if (ctrl)
        deplacer(mot_precedent(_curseur), maj);
      else if (a_selection() && !maj)
        deplacer(selection_debut(), false);  // la sélection se replie à son début
      else
        deplacer(_curseur - 1, maj);
      break;
    case touche::DROITE:
      if (ctrl)
        deplacer(mot_suivant(_curseur), maj);
      else if (a_selection() && !maj)
        deplacer(selection_fin(), false);
      else
        deplacer(_curseur + 1, maj);
      break;
    case touche::DEBUT: deplacer(0, maj); break;
    case touche::FIN: deplacer(n, maj); break;
    case touche::ENTREE:
      accepter(e);
      valide.emettre(_texte);
      return;
    case touche::ECHAP:
      // Échap finit la saisie et s'arrête au champ : il ne ferme pas l'écran sous les doigts du joueur.
      accepter(e);
      relacher_focus();
      return;
    default:
      // Other Ctrl combinations leave pris false, so the event is not accepted here.
      if (ctrl && !e.mod.alt && e.touche == touche::A) {
        tout_selectionner();
        break;
      }
      // Les touches qui écrivent (sans Ctrl, Alt ni Méta) restent au champ : elles ne
      // déclenchent pas les raccourcis du jeu pendant la frappe.
      pris = e.touche >= 32 && e.touche < 127 && !ctrl && !e.mod.alt && !e.mod.meta;
  }
  if (pris) accepter(e);
  if (edition) apres_edition(avant);
}

// --- Taille et dessin ---

glm::vec2 ChampTexte::taille_min_contenu() const {
  glm::vec2 m{0.0f};
  if (auto p = police_theme()) {
    const int t = taille_police_theme();
    m = {std::ceil(p->largeur("MMMM", t)), std::ceil(p->hauteur_ligne(t))};
  }
  if (auto s = style_theme("normal")) m += s->taille_marges();
  return m;
}

void ChampTexte::dessiner(Canevas& c) {
  const Rect2D r{{0, 0}, taille_brute()};
  StylePartage s = a_focus() ? style_theme("focus") : nullptr;
  if (!s && !_editable) s = style_theme("lecture_seule");
  if (!s) s = style_theme("normal");
  if (s) c.boite(*s, r);
  // Recorded before the return for a missing font, otherwise avant_dessin would keep comparing
  // with an old state.
  _curseur_dessine = curseur_visible();
  auto p = police_theme();
  if (!p) return;
  const int t = taille_police_theme();
  const Rect2D zone = zone_texte();
  // Le texte défilé est découpé à la zone de texte (il ne déborde pas sur le cadre).
  c.regler_decoupe(true, {zone.position * c.echelle(), zone.taille * c.echelle()});
  // Baseline of a vertically centred line: a zone 30 high, a line of 20 and an ascent of 15 put it
  // 5 + 15 = 20 below the zone's top.
  const float y = zone.position.y + std::floor((zone.taille.y - p->hauteur_ligne(t)) * 0.5f) + p->ascendante(t);
  const float x0 = zone.position.x - _defil;
  const Police* sec = Theme::police_secours().get();
  const std::string aff = texte_affiche();
  const std::vector<float> b = bords();
  // Painted before the text, which therefore stays on top.
  if (a_selection() && a_focus()) {
    const float xa = x0 + b[selection_debut()], xb = x0 + b[selection_fin()];
    c.rectangle({{xa, y - p->ascendante(t)}, {xb - xa, p->hauteur_ligne(t)}},
                couleur_theme("selection", {0.3f, 0.45f, 0.7f, 0.55f}));
  }
  if (aff.empty()) {
    if (!_indication.empty())
      c.texte(*p, {zone.position.x, y}, _indication, t, couleur_theme("indication", {0.5f, 0.5f, 0.5f, 1}), 0.0f,
              {0, 0, 0, 1}, sec);
  } else {
    c.texte(*p, {x0, y}, aff, t, couleur_theme("texte", {1, 1, 1, 1}), 0.0f, {0, 0, 0, 1}, sec);
  }
  if (_curseur_dessine) {
    const float x = std::round(x0 + b[std::min<std::size_t>(_curseur, b.size() - 1)]);
    c.rectangle({{x, y - p->ascendante(t)}, {LARGEUR_CURSEUR, p->hauteur_ligne(t)}},
                couleur_theme("curseur", {1, 1, 1, 1}));
  }
  c.regler_decoupe(false);
}

}  // namespace moteur
