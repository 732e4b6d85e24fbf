/*
 * Lays out and draws a block of themed UTF-8 text, with helpers that wrap, shorten and upper-case
 * strings. The stored text stays as given: capitals, wrapping and the ellipsis are worked out
 * again on each measure or draw. Measuring and drawing both split the text with the same helper,
 * font and line spacing, so the reserved height matches the lines painted. Because wrapped height
 * depends on width, a width change triggers a new layout pass.
 */
#include "moteur/ui/etiquette.h"

#include <algorithm>
#include <cmath>

namespace moteur {

namespace texte_ui {

// Returns at least one line: an empty text gives one empty line, and a trailing line break adds
// one. Callers rely on this when they compute size() - 1, which is unsigned.
std::vector<std::string> couper(const Police& p, const std::string& texte, int taille, float largeur, bool retour,
                                const Police* secours) {
  std::vector<std::string> lignes;
  std::size_t debut = 0;
  while (true) {
    const std::size_t fin = texte.find('\n', debut);
    const std::string para = texte.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
    if (!retour || p.largeur(para, taille, secours) <= largeur) {
      lignes.push_back(para);
    } else {
      // Mot à mot : une ligne prend autant de mots qu'elle peut ; un mot trop long reste seul.
      std::string ligne;
      std::size_t i = 0;
      // The bound includes para.size() so that a trailing space yields a last empty word and is
      // kept. After the final word, i becomes size + 1 and the loop ends.
      while (i <= para.size()) {
        std::size_t j = para.find(' ', i);
        if (j == std::string::npos) j = para.size();
        const std::string mot = para.substr(i, j - i);
        const std::string essai = ligne.empty() ? mot : ligne + " " + mot;
        // The test on an empty line lets an overlong word through, otherwise an empty line would
        // be pushed before it. The space at a break is dropped.
        if (!ligne.empty() && p.largeur(essai, taille, secours) > largeur) {
          lignes.push_back(ligne);
          ligne = mot;
        } else {
          ligne = essai;
        }
        i = j + 1;
      }
      lignes.push_back(ligne);
    }
    if (fin == std::string::npos) break;
    debut = fin + 1;
  }
  return lignes;
}

// If even the ellipsis is too wide, the result is still the ellipsis alone, so the returned text
// can exceed the requested width.
std::string tronquer(const Police& p, const std::string& texte, int taille, float largeur, const Police* secours) {
  if (p.largeur(texte, taille, secours) <= largeur) return texte;
  static const std::string suite = "…";
  // Points de coupe : débuts de caractères UTF-8.
  std::vector<std::size_t> coupes;
  for (std::size_t i = 0; i < texte.size();) {
    coupes.push_back(i);
    // Moves i to the next character, so a cut never falls inside a multi-byte sequence.
    lire_utf8(texte, i);
  }
  // Recherche dichotomique du plus long début (m caractères) qui tient avec « … ».
  const std::size_t n = coupes.size();
  auto debut_de = [&](std::size_t m) { return texte.substr(0, m < n ? coupes[m] : texte.size()); };
  std::size_t bas = 0, haut = n;
  while (bas < haut) {
    // Rounding up is required: with bas = 3 and haut = 4, rounding down would give m = 3, and bas
    // = m would loop forever.
    const std::size_t m = (bas + haut + 1) / 2;
    if (p.largeur(debut_de(m) + suite, taille, secours) <= largeur)
      bas = m;
    else
      haut = m - 1;
  }
  std::string debut = debut_de(bas);
  while (!debut.empty() && debut.back() == ' ') debut.pop_back();
  return debut + suite;
}

std::string majuscules(const std::string& texte) {
  std::string r;
  r.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    char32_t c = lire_utf8(texte, i);
    if (c >= 'a' && c <= 'z')
      c -= 32;
    else if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
      c -= 32;  // à..þ sauf ÷
    else if (c == 0xFF)
      c = 0x178;  // ÿ → Ÿ
    else if (c == 0x153)
      c = 0x152;  // œ → Œ
    else if (c == 0xE6)
      c = 0xC6;
    else if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F)
      c -= 1;  // latin étendu A : paires majuscule/minuscule
    // Réécriture UTF-8.
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two-byte form: é (0xE9) has become É (0xC9), written as 0xC3 then 0x89.
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      r += static_cast<char>(0xE0 | (c >> 12));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      r += static_cast<char>(0xF0 | (c >> 18));
      r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

}  // namespace texte_ui

Etiquette::Etiquette(std::string texte, std::string nom)
    : Controle(nom.empty() ? "Etiquette" : std::move(nom)), _texte(std::move(texte)) {
  regler_filtre_souris(FiltreSouris::ignore);
  regler_drapeaux_v(TAILLE_CENTRE);
}

// For changes that can alter the minimum size as well as the picture; alignment setters only
// redraw, since they just move lines within the rectangle.
void Etiquette::changer() {
  redessiner();
  invalider_disposition();
}

void Etiquette::regler_texte(std::string t) {
  if (t == _texte) return;
  _texte = std::move(t);
  changer();
}
void Etiquette::regler_alignement(AlignementTexte a) {
  _alignement = a;
  redessiner();
}
void Etiquette::regler_alignement_vertical(AlignementVertical a) {
  _alignement_v = a;
  redessiner();
}
void Etiquette::regler_retour_ligne(bool r) {
  _retour = r;
  changer();
}
void Etiquette::regler_decoupe(bool d) {
  _decoupe = d;
  changer();
}
void Etiquette::regler_points_suspension(bool p) {
  _suspension = p;
  changer();
}
void Etiquette::regler_majuscules(bool m) {
  _majuscules = m;
  changer();
}
void Etiquette::regler_contour(int taille, glm::vec4 couleur) {
  // These two keys must stay the same as the ones read when drawing.
  regler_constante_perso("taille_contour", taille);
  regler_couleur_perso("contour", couleur);
}

std::string Etiquette::texte_affiche() const { return _majuscules ? texte_ui::majuscules(_texte) : _texte; }

std::vector<std::string> Etiquette::lignes_pour(float largeur) const {
  auto p = police_theme();
  if (!p) return {texte_affiche()};
  const int t = taille_police_theme();
  const Police* s = Theme::police_secours().get();
  // Wrapping comes before shortening, so with both enabled only lines still too wide, such as a
  // single long word, get an ellipsis.
  auto l = texte_ui::couper(*p, texte_affiche(), t, largeur, _retour, s);
  if (_suspension)
    for (auto& x : l) x = texte_ui::tronquer(*p, x, t, largeur, s);
  return l;
}

std::vector<std::string> Etiquette::lignes() const { return lignes_pour(taille().x); }

glm::vec2 Etiquette::taille_min_contenu() const {
  auto p = police_theme();
  if (!p) return {0, 0};
  const int t = taille_police_theme();
  const float hl = p->hauteur_ligne(t);
  const float inter = static_cast<float>(constante_theme("interligne", 3));
  // Avec retour, découpe ou points de suspension, la largeur est celle qu'on lui donne.
  const bool libre = _retour || _decoupe || _suspension;
  // When the width is free, 1e9 stands for no limit and the longest line sets the minimum width.
  // Otherwise the reported width stays 0 and the current width only serves to count lines.
  const float largeur = libre ? std::max(taille_brute().x, taille_min().x) : 1e9f;
  const auto l = texte_ui::couper(*p, texte_affiche(), t, largeur, _retour, Theme::police_secours().get());
  float w = 0.0f;
  if (!libre)
    for (const auto& x : l) w = std::max(w, std::ceil(p->largeur(x, t, Theme::police_secours().get())));
  const int n = _decoupe && !_retour ? 1 : static_cast<int>(l.size());
  // An empty text still reserves one line, so the label keeps its height. Three lines of 20 with a
  // spacing of 3 give 60 + 6 = 66.
  const float h = _texte.empty() ? hl : static_cast<float>(n) * hl + static_cast<float>(n - 1) * inter;
  return {w, std::ceil(h)};
}

void Etiquette::apres_redimension() {
  // Remembering the width stops the cycle: the height change that follows from the new layout
  // leaves the width equal and asks for nothing more. The initial -1 lets the first real width
  // through.
  if (_retour && taille_brute().x != _largeur_disposee) {
    _largeur_disposee = taille_brute().x;
    invalider_disposition();  // la hauteur suit le nombre de lignes
  }
}

void Etiquette::dessiner(Canevas& c) {
  auto p = police_theme();
  if (!p || _texte.empty()) return;
  const int t = taille_police_theme();
  const glm::vec2 dim = taille_brute();
  const auto l = lignes_pour(dim.x);
  const float hl = p->hauteur_ligne(t);
  const float inter = static_cast<float>(constante_theme("interligne", 3));
  const float total = static_cast<float>(l.size()) * hl + static_cast<float>(l.size() - 1) * inter;
  float y = 0.0f;
  // Rounded down to a whole pixel: height 50 with 43 of text gives 3.5, so 3. Text taller than the
  // rectangle gives a negative y and spills over both edges.
  if (_alignement_v == AlignementVertical::centre) y = std::floor((dim.y - total) * 0.5f);
  if (_alignement_v == AlignementVertical::bas) y = dim.y - total;
  const glm::vec4 couleur = couleur_theme("texte", {1, 1, 1, 1});
  const float contour = static_cast<float>(constante_theme("taille_contour", 0));
  const glm::vec4 couleur_contour = couleur_theme("contour", {0, 0, 0, 1});
  const Police* s = Theme::police_secours().get();
  for (const auto& ligne : l) {
    const float w = p->largeur(ligne, t, s);
    float x = 0.0f;
    if (_alignement == AlignementTexte::centre) x = std::floor((dim.x - w) * 0.5f);
    if (_alignement == AlignementTexte::droite) x = dim.x - w;
    // y is the top of the line, while the text is placed by its baseline, hence the added ascent.
    c.texte(*p, {x, y + p->ascendante(t)}, ligne, t, couleur, contour, couleur_contour, s);
    y += hl + inter;
  }
}

}  // namespace moteur
