/*
 * Measures and places the children of each container kind in two steps. taille_min_contenu()
 * builds a minimum size from the children's combined minimums, then disposer_enfants() computes
 * one zone per child and hands it to placer_enfant(), which records it for Controle::disposer() to
 * apply. Both steps start from enfants_places() and must agree on separations and margins,
 * otherwise the space requested does not match the space used. Defilement adds an offset: pointer,
 * wheel and code change _defil, borner() clamps it against the last measured content, and a new
 * layout moves the children.
 */
#include "moteur/ui/conteneurs.h"

#include <algorithm>
#include <cmath>

namespace moteur {

Conteneur::Conteneur(std::string nom) : Controle(nom.empty() ? "Conteneur" : std::move(nom)) {
  regler_filtre_souris(FiltreSouris::passe);
}

// Keeps the order of the children, which callers rely on to match indices between two calls.
// Top-level children are left out because disposer() lays them out against the view.
std::vector<Controle*> Conteneur::enfants_places() const {
  std::vector<Controle*> r;
  for (Controle* c : enfants_controles())
    if (c->visible() && !c->haut_niveau()) r.push_back(c);
  return r;
}

glm::vec2 Conteneur::taille_min_enfants() const {
  glm::vec2 r{0.0f};
  for (Controle* c : enfants_places()) r = glm::max(r, c->taille_min_combinee());
  return r;
}

// --- Boîtes ---

Boite::Boite(bool verticale, std::string nom) : Conteneur(std::move(nom)), _verticale(verticale) {}

// Sums along the main axis and takes the maximum across it: a vertical box holding 50x20 and 30x10
// with separation 4 asks for 50x34.
glm::vec2 Boite::taille_min_contenu() const {
  const int axe = _verticale ? 1 : 0, autre = 1 - axe;
  glm::vec2 m{0.0f};
  const auto enf = enfants_places();
  for (Controle* c : enf) {
    const glm::vec2 t = c->taille_min_combinee();
    m[axe] += t[axe];
    m[autre] = std::max(m[autre], t[autre]);
  }
  // Without the size test, an empty box would wrap the unsigned size() - 1 into a huge number.
  if (enf.size() > 1) m[axe] += static_cast<float>(separation()) * static_cast<float>(enf.size() - 1);
  return m;
}

void Boite::disposer_enfants() {
  const int axe = _verticale ? 1 : 0, autre = 1 - axe;
  const auto enf = enfants_places();
  if (enf.empty()) return;
  const float sep = static_cast<float>(separation());
  const glm::vec2 t = taille_brute();
  std::vector<float> tailles(enf.size());
  float total = sep * static_cast<float>(enf.size() - 1);
  float ratios = 0.0f;
  for (std::size_t i = 0; i < enf.size(); ++i) {
    tailles[i] = enf[i]->taille_min_combinee()[axe];
    total += tailles[i];
    const int d = _verticale ? enf[i]->drapeaux_v() : enf[i]->drapeaux_h();
    if (d & TAILLE_DILATER) ratios += enf[i]->ratio_dilatation();
  }
  // Clamped at zero: in a box that is too small, children keep their minimum and run past the end.
  float reste = std::max(0.0f, t[axe] - total);
  float depart = 0.0f;
  // Alignment matters only when nothing dilates, since dilating children absorb the whole surplus.
  // The test also avoids dividing by a zero sum of ratios.
  if (ratios > 0.0f) {
    // Le surplus va aux enfants qui se dilatent, selon leur ratio ; arrondi au pixel.
    float donne = 0.0f;
    std::size_t dernier = 0;
    for (std::size_t i = 0; i < enf.size(); ++i) {
      const int d = _verticale ? enf[i]->drapeaux_v() : enf[i]->drapeaux_h();
      if (!(d & TAILLE_DILATER)) continue;
      const float part = std::floor(reste * enf[i]->ratio_dilatation() / ratios);
      tailles[i] += part;
      donne += part;
      dernier = i;
    }
    // The last dilating child takes what rounding left over, so the row ends exactly at the edge:
    // a surplus of 100 over three equal ratios gives 33, 33 and 34.
    tailles[dernier] += reste - donne;
  } else if (_alignement == Alignement::centre) {
    depart = std::floor(reste * 0.5f);
  } else if (_alignement == Alignement::fin) {
    depart = reste;
  }
  float p = depart;
  for (std::size_t i = 0; i < enf.size(); ++i) {
    Rect2D zone;
    zone.position[axe] = p;
    zone.position[autre] = 0.0f;
    zone.taille[axe] = tailles[i];
    // The zone spans the full cross size; the child's own flags decide in placer_enfant() whether
    // it fills it.
    zone.taille[autre] = t[autre];
    placer_enfant(enf[i], zone);
    p += tailles[i] + sep;
  }
}

// --- Grille ---

Grille::Grille(std::string nom) : Conteneur(nom.empty() ? "Grille" : std::move(nom)) {}

// Fills `l` with column widths and `h` with row heights, each the largest minimum of its cells.
// Five children on two columns give (5 + 2 - 1) / 2 = 3 rows, and child 3 lands in column 1, row
// 1. A single child on four columns yields one column, so no separation is counted for empty ones.
// regler_colonnes() keeps the divisor at 1 or more.
void Grille::mesurer(std::vector<float>& l, std::vector<float>& h) const {
  const auto enf = enfants_places();
  const std::size_t n = enf.size(), c = static_cast<std::size_t>(_colonnes);
  l.assign(std::min(n, c), 0.0f);
  h.assign((n + c - 1) / c, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec2 t = enf[i]->taille_min_combinee();
    l[i % c] = std::max(l[i % c], t.x);
    h[i / c] = std::max(h[i / c], t.y);
  }
}

glm::vec2 Grille::taille_min_contenu() const {
  std::vector<float> l, h;
  mesurer(l, h);
  glm::vec2 m{0.0f};
  for (float v : l) m.x += v;
  for (float v : h) m.y += v;
  if (l.size() > 1) m.x += static_cast<float>(constante_theme("separation_h", 4)) * static_cast<float>(l.size() - 1);
  if (h.size() > 1) m.y += static_cast<float>(constante_theme("separation_v", 4)) * static_cast<float>(h.size() - 1);
  return m;
}

void Grille::disposer_enfants() {
  const auto enf = enfants_places();
  if (enf.empty()) return;
  std::vector<float> l, h;
  mesurer(l, h);
  const std::size_t c = static_cast<std::size_t>(_colonnes);
  const float sh = static_cast<float>(constante_theme("separation_h", 4));
  const float sv = static_cast<float>(constante_theme("separation_v", 4));
  // Colonnes (lignes) qui se dilatent : celles dont un enfant le demande ; elles partagent le surplus.
  std::vector<bool> dl(l.size(), false), dh(h.size(), false);
  for (std::size_t i = 0; i < enf.size(); ++i) {
    if (enf[i]->drapeaux_h() & TAILLE_DILATER) dl[i % c] = true;
    if (enf[i]->drapeaux_v() & TAILLE_DILATER) dh[i / c] = true;
  }
  // Equal parts, whatever the children's ratios. Parts are floored and the remainder stays unused:
  // 10 pixels over three tracks add 3 to each and leave 1 at the end.
  auto partager = [](std::vector<float>& v, const std::vector<bool>& d, float dispo) {
    float total = 0.0f;
    int n = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
      total += v[i];
      n += d[i] ? 1 : 0;
    }
    if (n == 0 || dispo <= total) return;
    const float part = std::floor((dispo - total) / static_cast<float>(n));
    for (std::size_t i = 0; i < v.size(); ++i)
      if (d[i]) v[i] += part;
  };
  const glm::vec2 t = taille_brute();
  partager(l, dl, t.x - sh * static_cast<float>(l.size() - 1));
  partager(h, dh, t.y - sv * static_cast<float>(h.size() - 1));
  std::vector<float> x(l.size(), 0.0f), y(h.size(), 0.0f);
  // Running sums: widths 30 and 50 with separation 4 put the columns at 0 and 34.
  for (std::size_t i = 1; i < l.size(); ++i) x[i] = x[i - 1] + l[i - 1] + sh;
  for (std::size_t i = 1; i < h.size(); ++i) y[i] = y[i - 1] + h[i - 1] + sv;
  for (std::size_t i = 0; i < enf.size(); ++i)
    placer_enfant(enf[i], {{x[i % c], y[i / c]}, {l[i % c], h[i / c]}});
}

// --- Flux ---

Flux::Flux(std::string nom) : Conteneur(nom.empty() ? "Flux" : std::move(nom)) {}

// One algorithm serves both measuring (null `rects`, only the height matters) and placing, so the
// announced height matches the lines really formed.
float Flux::ranger(float largeur, std::vector<Rect2D>* rects) const {
  const float sh = static_cast<float>(constante_theme("separation_h", 4));
  const float sv = static_cast<float>(constante_theme("separation_v", 4));
  const auto enf = enfants_places();
  float x = 0.0f, y = 0.0f, haut_ligne = 0.0f;
  std::size_t debut_ligne = 0;
  auto finir_ligne = [&](std::size_t fin) {
    if (!rects) return;
    // At this point x includes a trailing separation, hence x - sh. Two children of 40 in a width
    // of 100 with separation 4 leave x = 88, so 84 used, 16 free, and a shift of 8 when centred.
    const float libre = std::max(0.0f, largeur - (x - sh));
    const float dx = _alignement == Alignement::centre ? std::floor(libre * 0.5f)
                     : _alignement == Alignement::fin   ? libre
                                                        : 0.0f;
    for (std::size_t k = debut_ligne; k < fin; ++k) {
      (*rects)[k].position.x += dx;
      (*rects)[k].taille.y = haut_ligne;
    }
  };
  if (rects) rects->assign(enf.size(), {});
  for (std::size_t i = 0; i < enf.size(); ++i) {
    const glm::vec2 t = enf[i]->taille_min_combinee();
    // The x > 0 test lets a child wider than the line stay on a line of its own instead of leaving
    // an empty line before it.
    if (x > 0.0f && x + t.x > largeur) {
      // Must run before the resets below, because the lambda reads x, haut_ligne and debut_ligne
      // by reference.
      finir_ligne(i);
      y += haut_ligne + sv;
      x = 0.0f;
      haut_ligne = 0.0f;
      debut_ligne = i;
    }
    if (rects) (*rects)[i] = {{x, y}, t};
    x += t.x + sh;
    haut_ligne = std::max(haut_ligne, t.y);
  }
  // The loop closes a line only when another one follows, so the last line is closed here.
  finir_ligne(enf.size());
  return enf.empty() ? 0.0f : y + haut_ligne;
}

glm::vec2 Flux::taille_min_contenu() const {
  float l = 0.0f;
  for (Controle* c : enfants_places()) l = std::max(l, c->taille_min_combinee().x);
  // La hauteur dépend de la largeur actuelle (ou de la largeur minimale réglée).
  const float largeur = std::max({taille_brute().x, taille_min().x, l});
  return {l, ranger(largeur, nullptr)};
}

void Flux::disposer_enfants() {
  std::vector<Rect2D> rects;
  ranger(taille_brute().x, &rects);
  const auto enf = enfants_places();
  for (std::size_t i = 0; i < enf.size(); ++i) placer_enfant(enf[i], rects[i]);
}

// Called from disposer(), so the invalidation here asks disposer_racine() for one more turn.
// Remembering the width ends the cycle: a turn that changes only the height does not ask again.
void Flux::apres_redimension() {
  // La largeur a changé : la hauteur minimale (nombre de lignes) aussi.
  if (taille_brute().x != _largeur_rangee) {
    _largeur_rangee = taille_brute().x;
    invalider_disposition();
  }
}

// --- Marge ---

Marge::Marge(std::string nom) : Conteneur(nom.empty() ? "Marge" : std::move(nom)) {}

// Margins are stored as integer theme constants, so fractions are dropped: 7.9 becomes 7.
void Marge::regler_marges(float g, float h, float d, float b) {
  regler_constante_perso("marge_gauche", static_cast<int>(g));
  regler_constante_perso("marge_haut", static_cast<int>(h));
  regler_constante_perso("marge_droite", static_cast<int>(d));
  regler_constante_perso("marge_bas", static_cast<int>(b));
}

// The order left, top, right, bottom must follow the side indices (GAUCHE, HAUT, DROITE, BAS) used
// by the readers.
std::array<float, 4> Marge::marges() const {
  return {static_cast<float>(constante_theme("marge_gauche", 0)), static_cast<float>(constante_theme("marge_haut", 0)),
          static_cast<float>(constante_theme("marge_droite", 0)), static_cast<float>(constante_theme("marge_bas", 0))};
}

glm::vec2 Marge::taille_min_contenu() const {
  const auto m = marges();
  return taille_min_enfants() + glm::vec2(m[GAUCHE] + m[DROITE], m[HAUT] + m[BAS]);
}

void Marge::disposer_enfants() {
  const auto m = marges();
  const glm::vec2 t = taille_brute();
  // All children share this zone and overlap. A 200x100 control with margins of 10 gives 180x80 at
  // (10, 10).
  const Rect2D zone{{m[GAUCHE], m[HAUT]}, {t.x - m[GAUCHE] - m[DROITE], t.y - m[HAUT] - m[BAS]}};
  for (Controle* c : enfants_places()) placer_enfant(c, zone);
}

// --- Panneaux ---

void Panneau::dessiner(Canevas& c) {
  if (auto s = style_theme("panneau")) c.boite(*s, {{0, 0}, taille_brute()});
}

ConteneurPanneau::ConteneurPanneau(std::string nom) : Conteneur(nom.empty() ? "ConteneurPanneau" : std::move(nom)) {
  regler_filtre_souris(FiltreSouris::arret);
}

glm::vec2 ConteneurPanneau::taille_min_contenu() const {
  glm::vec2 r = taille_min_enfants();
  // Counterpart of rect_contenu() in disposer_enfants(): the margins taken there have to be
  // requested here. Without a style, neither applies.
  if (auto s = style_theme("panneau")) r += s->taille_marges();
  return r;
}

void ConteneurPanneau::disposer_enfants() {
  Rect2D zone{{0, 0}, taille_brute()};
  if (auto s = style_theme("panneau")) zone = s->rect_contenu(zone);
  for (Controle* c : enfants_places()) placer_enfant(c, zone);
}

void ConteneurPanneau::dessiner(Canevas& c) {
  if (auto s = style_theme("panneau")) c.boite(*s, {{0, 0}, taille_brute()});
}

// --- Centre ---

glm::vec2 Centre::taille_min_contenu() const { return taille_min_enfants(); }

void Centre::disposer_enfants() {
  const glm::vec2 t = taille_brute();
  for (Controle* c : enfants_places()) {
    const glm::vec2 m = c->taille_min_combinee();
    // The zone is already the child's minimum size, so its size flags have no effect. A child
    // larger than the container gets a negative offset and overflows on both sides: 50 in 40
    // starts at -5.
    placer_enfant(c, {glm::floor((t - m) * 0.5f), m});
  }
}

// --- Défilement ---

Defilement::Defilement(std::string nom) : Conteneur(nom.empty() ? "Defilement" : std::move(nom)) {
  regler_decoupe_contenu(true);
}

glm::vec2 Defilement::taille_min_contenu() const {
  // Sur un axe qui défile, le contenu ne force pas la taille.
  glm::vec2 r = taille_min_enfants();
  if (_actif[0]) r.x = 0.0f;
  if (_actif[1]) r.y = 0.0f;
  return r;
}

// Limits the offset to what exceeds the view: content 500 in a view of 200 allows 0 to 300. An
// inactive axis is forced to 0. Relies on _contenu, so callers other than the layout itself need
// it up to date.
void Defilement::borner() {
  const glm::vec2 t = taille_brute();
  for (int a = 0; a < 2; ++a) _defil[a] = _actif[a] ? std::clamp(_defil[a], 0.0f, std::max(0.0f, _contenu[a] - t[a])) : 0.0f;
}

void Defilement::disposer_enfants() {
  const glm::vec2 t = taille_brute();
  const auto enf = enfants_places();
  // Un enfant a la taille de la vue, et au moins la sienne sur les axes qui défilent.
  auto taille_de = [&](const Controle* c) {
    glm::vec2 taille = t;
    const glm::vec2 m = c->taille_min_combinee();
    for (int a = 0; a < 2; ++a)
      if (_actif[a]) taille[a] = std::max(t[a], m[a]);
    return taille;
  };
  // Starting from the view size keeps the content at least as large as the view, hence a maximum
  // offset of 0 when everything fits.
  _contenu = t;
  for (Controle* c : enf) _contenu = glm::max(_contenu, taille_de(c));
  if (_vers_la_fin) {
    // Deliberately too far: borner() brings it back to the maximum, 500 becoming 300 in a view of
    // 200. Done here because _contenu has just been measured.
    _defil.y = _contenu.y;
    _vers_la_fin = false;
  }
  borner();
  for (Controle* c : enf) placer_enfant(c, {-_defil, taille_de(c)});
  // The bar depends on _defil and _contenu, which can change while the control's size, and so its
  // cached drawing, does not.
  redessiner();
}

float Defilement::defilement_h() const {
  assurer_disposition();
  return _defil.x;
}
float Defilement::defilement_v() const {
  assurer_disposition();
  return _defil.y;
}
void Defilement::regler_defilement_h(float v) {
  // Layout first, so that borner() clamps against the current content; the invalidation afterwards
  // is what moves the children.
  assurer_disposition();
  _defil.x = v;
  borner();
  invalider_disposition();
}
void Defilement::regler_defilement_v(float v) {
  assurer_disposition();
  _defil.y = v;
  borner();
  invalider_disposition();
}
float Defilement::maximum_h() const {
  assurer_disposition();
  return std::max(0.0f, _contenu.x - taille_brute().x);
}
float Defilement::maximum_v() const {
  assurer_disposition();
  return std::max(0.0f, _contenu.y - taille_brute().y);
}
void Defilement::defiler_a_la_fin() {
  _vers_la_fin = true;
  invalider_disposition();
}

bool Defilement::rendre_visible(const Controle* c) {
  if (!c || !est_ancetre_de(c)) return false;
  assurer_disposition();
  const Rect2D g = c->rect_global();
  const glm::vec2 e = echelle_globale();
  // Adding _defil turns a position in the view into a position in the content, comparable with the
  // offsets below.
  const glm::vec2 debut = vers_local(g.position) + _defil;
  const glm::vec2 fin = debut + g.taille / glm::vec2(e.x != 0 ? e.x : 1, e.y != 0 ? e.y : 1);
  const glm::vec2 t = taille_brute();
  const glm::vec2 avant = _defil;
  for (int a = 0; a < 2; ++a) {
    if (!_actif[a]) continue;
    // End first, start second, so the start wins for a child larger than the view: with a view of
    // 100 and a child from 50 to 200, the offset goes to 100, then back to 50.
    if (fin[a] > _defil[a] + t[a]) _defil[a] = fin[a] - t[a];
    if (debut[a] < _defil[a]) _defil[a] = debut[a];
  }
  borner();
  if (_defil != avant) invalider_disposition();
  return true;
}

// The press only arms the gesture and returns false, leaving the click to the child. The movement
// that reaches the threshold returns true once and sets _glisse; from then on entree_gui() does
// the scrolling from the same starting point.
bool Defilement::intercepter_pointeur(Evenement& e) {
  if (e.type == TypeEvenement::bouton_souris && e.bouton == BOUTON_GAUCHE) {
    _arme = e.enfonce;
    if (e.enfonce) {
      assurer_disposition();
      _depart = e.position;
      _defil_depart = _defil;
    }
    return false;
  }
  if (e.type != TypeEvenement::mouvement_souris || !_arme || _glisse || !(e.masque & MASQUE_GAUCHE)) return false;
  // Seuls les axes qui ont de quoi défiler comptent : un glisser de travers laisse l'appui à l'enfant.
  const glm::vec2 d = (e.position - _depart) * echelle_globale();
  const glm::vec2 maxi{maximum_h(), maximum_v()};
  float distance = 0.0f;
  for (int a = 0; a < 2; ++a)
    if (_actif[a] && maxi[a] > 0.0f) distance = std::max(distance, std::abs(d[a]));
  if (distance < SEUIL_GLISSER) return false;
  _arme = false;
  _glisse = true;
  return true;
}

void Defilement::entree_gui(Evenement& e) {
  if (e.type == TypeEvenement::molette) {
    // Molette verticale ; avec Maj, ou sans axe vertical, elle défile en largeur (vers le haut :
    // vers la gauche). La molette inclinée à droite va toujours à droite.
    const bool h = e.mod.maj || !_actif[1];
    const glm::vec2 avant = _defil;
    if (h)
      _defil.x += (e.molette.x - e.molette.y) * PAS_MOLETTE;
    else {
      _defil.y -= e.molette.y * PAS_MOLETTE;
      _defil.x += e.molette.x * PAS_MOLETTE;
    }
    borner();
    // At the end of the travel nothing moves and the event stays unaccepted.
    if (_defil != avant) {
      invalider_disposition();
      accepter(e);
    }
  } else if (e.type == TypeEvenement::bouton_souris && e.bouton == BOUTON_GAUCHE) {
    if (!e.enfonce) _glisse = false;
    accepter(e);
  } else if (e.type == TypeEvenement::mouvement_souris && _glisse && (e.masque & MASQUE_GAUCHE)) {
    // Computed from the starting point, not step by step: after hitting a limit, the content lines
    // up with the pointer again when it comes back.
    _defil = _defil_depart - (e.position - _depart);
    borner();
    invalider_disposition();
    accepter(e);
  }
}

void Defilement::dessiner(Canevas& c) {
  auto poignee = style_theme("poignee");
  if (!poignee) return;
  const glm::vec2 t = taille_brute();
  const float l = static_cast<float>(constante_theme("largeur_barre", 8));
  if (_actif[1] && _contenu.y > t.y + 0.5f) {
    // The handle takes the visible share of the track, at least 16 pixels: a view of 200 over
    // content of 500 gives 80.
    const float h = std::max(16.0f, t.y * t.y / _contenu.y);
    // Maps the offset range onto the free track: with that handle, offset 150 out of 300 gives y =
    // 60, and the maximum offset brings it flush with the bottom.
    const float y = (t.y - h) * _defil.y / std::max(1.0f, _contenu.y - t.y);
    c.boite(*poignee, {{t.x - l, y}, {l, h}});
  }
  if (_actif[0] && _contenu.x > t.x + 0.5f) {
    const float w = std::max(16.0f, t.x * t.x / _contenu.x);
    const float x = (t.x - w) * _defil.x / std::max(1.0f, _contenu.x - t.x);
    c.boite(*poignee, {{x, t.y - l}, {w, l}});
  }
}

}  // namespace moteur
