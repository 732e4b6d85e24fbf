#include "moteur/ui/champ_texte.h"

#include <algorithm>
#include <cmath>

namespace moteur {

ChampTexte::ChampTexte(std::string nom) : Controle(nom.empty() ? "ChampTexte" : std::move(nom)) {
  regler_mode_focus(ModeFocus::tout);
}

int ChampTexte::nombre_caracteres() const {
  int n = 0;
  for (std::size_t i = 0; i < _texte.size(); ++n) lire_utf8(_texte, i);
  return n;
}

std::size_t ChampTexte::octet(int caractere) const {
  std::size_t i = 0;
  for (int k = 0; k < caractere && i < _texte.size(); ++k) lire_utf8(_texte, i);
  return i;
}

void ChampTexte::regler_texte(std::string t) {
  _texte = std::move(t);
  if (_max > 0 && nombre_caracteres() > _max) _texte.resize(octet(_max));
  _curseur = nombre_caracteres();
  redessiner();
  invalider_disposition();
}

void ChampTexte::regler_longueur_max(int n) {
  _max = std::max(0, n);
  if (_max > 0 && nombre_caracteres() > _max) regler_texte(_texte);
}

void ChampTexte::regler_curseur(int c) {
  _curseur = std::clamp(c, 0, nombre_caracteres());
  redessiner();
}

std::string ChampTexte::texte_affiche() const {
  if (!_secret) return _texte;
  std::string r;
  for (int i = 0, n = nombre_caracteres(); i < n; ++i) r += _car_secret;
  return r;
}

void ChampTexte::inserer(const std::string& t) {
  // Caractère par caractère, jusqu'à la longueur maximale ; les sauts de ligne sont ignorés.
  int n = nombre_caracteres();
  std::string ajout;
  int ajoutes = 0;
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t d = i;
    const char32_t c = lire_utf8(t, i);
    if (c == '\n' || c == '\r' || c < 0x20) continue;
    if (_max > 0 && n + ajoutes >= _max) break;
    ajout += t.substr(d, i - d);
    ++ajoutes;
  }
  if (ajout.empty()) return;
  _texte.insert(octet(_curseur), ajout);
  _curseur += ajoutes;
  (void)n;
}

void ChampTexte::effacer(int de, int a) {
  de = std::max(0, de);
  a = std::min(a, nombre_caracteres());
  if (de >= a) return;
  const std::size_t o = octet(de), f = octet(a);
  _texte.erase(o, f - o);
  _curseur = de;
}

void ChampTexte::entree_gui(Evenement& e) {
  if (e.type == TypeEvenement::bouton_souris) {
    accepter(e);
    if (e.bouton == BOUTON_GAUCHE && e.enfonce) {
      prendre_focus();
      // Curseur au caractère le plus proche du clic.
      auto p = police_theme();
      if (p) {
        const int t = taille_police_theme();
        float x0 = 0.0f;
        if (auto s = style_theme("normal")) x0 = s->marge_effective(GAUCHE);
        const std::string aff = texte_affiche();
        int meilleur = 0;
        float ecart = 1e9f;
        std::size_t i = 0;
        for (int k = 0;; ++k) {
          const float x = x0 + p->largeur(aff.substr(0, i), t, Theme::police_secours().get());
          if (std::abs(x - e.position.x) < ecart) {
            ecart = std::abs(x - e.position.x);
            meilleur = k;
          }
          if (i >= aff.size()) break;
          lire_utf8(aff, i);
        }
        regler_curseur(meilleur);
      }
    }
    return;
  }
  if (!a_focus()) return;
  if (e.type == TypeEvenement::texte) {
    accepter(e);
    if (!_editable) return;
    const std::string avant = _texte;
    inserer(e.texte);
    if (_texte != avant) {
      redessiner();
      invalider_disposition();
      texte_change.emettre(_texte);
    }
    return;
  }
  if (e.type != TypeEvenement::touche || !e.enfonce) return;
  const std::string avant = _texte;
  const int n = nombre_caracteres();
  bool pris = true;
  switch (e.touche) {
    case touche::RETOUR_ARRIERE:
      if (_editable) effacer(_curseur - 1, _curseur);
      break;
    case touche::SUPPR:
      if (_editable) effacer(_curseur, _curseur + 1);
      break;
    case touche::GAUCHE: regler_curseur(_curseur - 1); break;
    case touche::DROITE: regler_curseur(_curseur + 1); break;
    case touche::DEBUT: regler_curseur(0); break;
    case touche::FIN: regler_curseur(n); break;
    case touche::ENTREE:
      accepter(e);
      valide.emettre(_texte);
      return;
    default:
      // Les touches qui écrivent (sans Ctrl, Alt ni Méta) restent au champ : elles ne
      // déclenchent pas les raccourcis du jeu pendant la frappe.
      pris = e.touche >= 32 && e.touche < 127 && !e.mod.ctrl && !e.mod.alt && !e.mod.meta;
  }
  if (pris) accepter(e);
  if (_texte != avant) {
    redessiner();
    invalider_disposition();
    texte_change.emettre(_texte);
  }
}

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
  auto p = police_theme();
  if (!p) return;
  const int t = taille_police_theme();
  Rect2D zone = r;
  if (auto sn = style_theme("normal")) zone = sn->rect_contenu(r);
  const float y = zone.position.y + std::floor((zone.taille.y - p->hauteur_ligne(t)) * 0.5f) + p->ascendante(t);
  const Police* sec = Theme::police_secours().get();
  const std::string aff = texte_affiche();
  if (aff.empty()) {
    if (!_indication.empty())
      c.texte(*p, {zone.position.x, y}, _indication, t, couleur_theme("indication", {0.5f, 0.5f, 0.5f, 1}), 0.0f,
              {0, 0, 0, 1}, sec);
  } else {
    c.texte(*p, {zone.position.x, y}, aff, t, couleur_theme("texte", {1, 1, 1, 1}), 0.0f, {0, 0, 0, 1}, sec);
  }
  if (a_focus() && _editable) {
    std::size_t i = 0;
    for (int k = 0; k < _curseur && i < aff.size(); ++k) lire_utf8(aff, i);
    const float x = zone.position.x + std::round(p->largeur(aff.substr(0, i), t, sec));
    c.rectangle({{x, y - p->ascendante(t)}, {2.0f, p->hauteur_ligne(t)}}, couleur_theme("curseur", {1, 1, 1, 1}));
  }
}

}  // namespace moteur
