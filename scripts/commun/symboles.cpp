/*
 * Draws a unit's map symbol from three independent choices: the side gives the outline, the style
 * gives the palette and the category gives the sign in the middle. dessiner combines them: it gets
 * its palette from couleurs and its outline from cadre, paints the frame, then hands the sign to
 * signe_seul, which can also be called by itself. Nothing is kept between calls. Points are
 * computed around the centre p with y pointing down, so negative offsets go up.
 */
#include "scripts/commun/symboles.h"

#include <algorithm>
#include <cmath>

#include "moteur/maths/maths.h"
#include "moteur/ui/canevas.h"

#include "scripts/commun/theme_jeu.h"

namespace jeu {

namespace {

float radians(float degres) { return degres * static_cast<float>(moteur::PI) / 180.0f; }

// `n` points d'une ellipse de demi-axes (rx, ry) autour de c, de l'angle a0 à a1 (radians, depuis +x
// vers +y), extrémités comprises.
std::vector<glm::vec2> points_arc(glm::vec2 c, float rx, float ry, float a0, float a1, int n) {
  std::vector<glm::vec2> pts;
  pts.reserve(n);
  for (int k = 0; k < n; ++k) {
    // Dividing by n - 1 puts the last point exactly on a1, so n must be at least 2. Over a full
    // turn with n = 7 the step is 60° and point 6 lands back on point 0.
    const float a = a0 + (a1 - a0) * static_cast<float>(k) / static_cast<float>(n - 1);
    pts.push_back(c + glm::vec2(rx * std::cos(a), ry * std::sin(a)));
  }
  return pts;
}

constexpr moteur::OptionsTrait LISSE{.lisse = true};
// Un tour complet : tracé fermé sur ses points distincts, pour que la jonction du dernier point au
// premier soit un vrai joint (deux bouts carrés superposés y laisseraient une encoche).
constexpr moteur::OptionsTrait LISSE_FERME{.lisse = true, .ferme = true};

}  // namespace

// Each name here has its branch in signe_seul. A name added without one would give an empty frame,
// with no error.
const std::array<std::string, 10> Symboles::CATEGORIES = {"char", "reco",       "infanterie", "genie", "artillerie",
                                                          "drone", "ge",        "logistique", "sante", "robot"};

CouleursSymbole Symboles::couleurs(bool ami, std::string_view style) {
  if (style == "B") {
    const moteur::Couleur trait = ami ? ThemeJeu::B_VERT : ThemeJeu::B_AMBRE;
    return {trait, ThemeJeu::B_NUIT.avec_alpha(0.6f), trait};
  }
  if (style == "C")
    return {ami ? ThemeJeu::C_AMI : ThemeJeu::C_ENNEMI, moteur::Couleur::hex(ami ? "#D7E3F2" : "#F2D5CF"),
            ThemeJeu::C_ENCRE};
  // In styles A and C the sign has the same colour for both sides; only the frame's stroke, fill
  // and shape tell friend from enemy. Style B colours the sign by side too.
  return {ami ? ThemeJeu::AMI : ThemeJeu::DANGER, ThemeJeu::FOND.avec_alpha(0.84f), ThemeJeu::TEXTE};
}

std::vector<glm::vec2> Symboles::cadre(glm::vec2 p, float t, bool ami) {
  if (!ami) {
    // The diamond is 1.12 t across, against 1.0 t by 0.68 t for the friendly frame. At t = 22 that
    // is 24.6 px, against 22 by 15 px.
    const float r = 0.56f * t;
    return {p + glm::vec2(0, -r), p + glm::vec2(r, 0), p + glm::vec2(0, r), p + glm::vec2(-r, 0)};
  }
  const float w = 0.5f * t, h = 0.34f * t, c = 0.14f * t;
  // Clockwise on screen from the left end of the top edge, two points per cut corner; c is the
  // length removed from both sides.
  return {p + glm::vec2(-w + c, -h), p + glm::vec2(w - c, -h), p + glm::vec2(w, -h + c), p + glm::vec2(w, h - c),
          p + glm::vec2(w - c, h),   p + glm::vec2(-w + c, h), p + glm::vec2(-w, h - c), p + glm::vec2(-w, -h + c)};
}

void Symboles::dessiner(moteur::Canevas& c, glm::vec2 p, std::string_view categorie, bool ami, float t,
                        std::string_view style, moteur::Couleur teinte) {
  const CouleursSymbole k = couleurs(ami, style);
  // The tint stops at the frame: the sign keeps k.signe, even in style B where the two are
  // otherwise equal.
  const moteur::Couleur trait = teinte.a > 0.0f ? teinte : k.trait;
  // The 1.2 px floor of style B acts below t = 24: at t = 22, 5% would give 1.1 px. Other styles
  // get 1.65 px at that size.
  const float e = style == "B" ? std::max(1.2f, t * 0.05f) : t * 0.075f;
  const std::vector<glm::vec2> bord = cadre(p, t, ami);
  // The fill goes first, otherwise it would cover the inner half of the border.
  c.polygone(bord, k.fond.vec());
  c.polyligne(bord, trait.vec(), e, {.lisse = true, .ferme = true});
  signe_seul(c, p, categorie, t, k.signe, e * 0.9f);
}

void Symboles::signe_seul(moteur::Canevas& c, glm::vec2 p, std::string_view categorie, float t,
                          moteur::Couleur couleur, float e) {
  // Signs are laid out in units of s, 4.84 px at t = 22. The farthest reach, 1.6 s, is then about
  // 7.7 px and stays inside the friendly half-width of 11 px.
  const float s = 0.22f * t;
  const glm::vec4 k = couleur.vec();
  auto q = [&](float x, float y) { return p + glm::vec2(x * s, y * s); };
  if (categorie == "char") {
    c.rectangle({q(-1.1f, -0.6f), {2.0f * s, 1.2f * s}}, k, false, e);
    c.cercle(q(-0.18f, 0.0f), 0.38f * s, k);
    // Starts at 0.2, the right edge of the disc (-0.18 + 0.38), and runs past the rectangle, which
    // ends at 0.9.
    c.ligne(q(0.2f, 0.0f), q(1.6f, 0.0f), k, e);
  } else if (categorie == "reco") {
    auto ellipse = points_arc(p, 1.1f * s, 0.55f * s, 0.0f, 2.0f * static_cast<float>(moteur::PI), 17);
    // The 17th point repeats the first. Removing it leaves 16 distinct points for the closed
    // stroke, which draws the last side itself.
    ellipse.pop_back();
    c.polyligne(ellipse, k, e, LISSE_FERME);
    c.cercle(p, 0.25f * s, k);
  } else if (categorie == "infanterie") {
    c.polyligne({q(-1.0f, 0.5f), q(0.0f, -0.5f), q(1.0f, 0.5f)}, k, e + 1.0f, LISSE);
  } else if (categorie == "genie") {
    c.polyligne({q(-1.0f, 0.6f), q(-1.0f, -0.4f), q(1.0f, -0.4f), q(1.0f, 0.6f)}, k, e + 1.0f, LISSE);
  } else if (categorie == "artillerie") {
    c.cercle(q(0.0f, 0.35f), 0.3f * s, k);
    // With y down, 270° is the top, so going from 200° to 340° makes a dome above the dot.
    c.polyligne(points_arc(q(0.0f, 0.1f), 1.1f * s, 1.1f * s, radians(200.0f), radians(340.0f), 12), k, e, LISSE);
  } else if (categorie == "drone") {
    c.polyligne({q(-1.2f, -0.4f), q(0.0f, 0.4f), q(1.2f, -0.4f)}, k, e + 1.0f, LISSE);
    c.cercle(q(-1.2f, -0.4f), 0.22f * s, k);
    c.cercle(q(1.2f, -0.4f), 0.22f * s, k);
  } else if (categorie == "ge") {
    // Three arcs share a centre shifted left by 0.7 s and bulge to the right; the largest ends at
    // 0.55 s from p.
    for (float r : {0.45f, 0.85f, 1.25f})
      c.polyligne(points_arc(q(-0.7f, 0.0f), r * s, r * s, radians(-50.0f), radians(50.0f), 8), k, e, LISSE);
  } else if (categorie == "logistique") {
    c.rectangle({q(-0.8f, -0.55f), {1.6f * s, 1.1f * s}}, k, false, e);
    c.ligne(q(-0.8f, 0.0f), q(0.8f, 0.0f), k, e);
  } else if (categorie == "sante") {
    for (float y : {-0.3f, 0.3f}) c.ligne(q(-1.1f, y), q(1.1f, y), k, e);
    for (float x : {-0.7f, 0.7f}) c.ligne(q(x, -0.6f), q(x, 0.6f), k, e);
  } else if (categorie == "robot") {
    // Seven points including the repeated one, hence six corners, the first pointing right.
    auto hexagone = points_arc(p, 0.75f * s, 0.75f * s, 0.0f, 2.0f * static_cast<float>(moteur::PI), 7);
    hexagone.pop_back();
    c.polyligne(hexagone, k, e, LISSE_FERME);
    c.cercle(p, 0.22f * s, k);
  }
}

}  // namespace jeu
