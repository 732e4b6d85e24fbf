// Surcouche au-dessus de la vue 3D : symboles de carte vus de loin, barres de santé et jauges,
// crochets des drones choisis. Tout est refait à chaque image depuis l'état de la bataille.
#include <algorithm>
#include <cmath>
#include <functional>

#include "moteur/scene/camera.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/police.h"
#include "scripts/appui/guerre_electronique.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/symboles.h"
#include "scripts/interface/interface.h"

namespace jeu {

using moteur::Canevas;
using moteur::Couleur;

namespace {

constexpr float HORS_ZONE = 100.0f;
constexpr glm::vec4 NOIR_FOND{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Couleur VERT_SANTE{0.4f, 0.9f, 0.45f};
constexpr Couleur ROUGE_SANTE{1.0f, 0.3f, 0.2f};
constexpr glm::vec4 ROUGE_ENNEMI{1.0f, 0.35f, 0.3f, 1.0f};
constexpr glm::vec4 ORANGE_CARBURANT{1.0f, 0.6f, 0.2f, 1.0f};
constexpr glm::vec4 JAUNE_MUNITIONS{0.95f, 0.88f, 0.3f, 1.0f};
constexpr Couleur BLEU_DRONE{0.75f, 0.95f, 1.0f};

glm::vec4 attenuee(const Couleur& c, float a) { return {c.r, c.g, c.b, c.a * a}; }

float bornee(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

}  // namespace

std::optional<glm::vec2> Interface::_ecran(const moteur::Camera3D& cam, const glm::vec3& p, double echelle) const {
  if (cam.derriere(p)) return std::nullopt;
  const float e = static_cast<float>(echelle > 0.0 ? echelle : 1.0);
  const glm::vec2 s = cam.projeter(p) / e;
  const glm::vec2 zone = racine ? racine->taille() : glm::vec2(moteur::Camera3D::taille_vue()) / e;
  if (s.x < -HORS_ZONE || s.y < -HORS_ZONE || s.x > zone.x + HORS_ZONE || s.y > zone.y + HORS_ZONE)
    return std::nullopt;
  return s;
}

void Interface::_texte(Canevas& cv, glm::vec2 p, std::string_view t, int taille, const Couleur& c,
                       float contour) const {
  if (!police || t.empty()) return;
  const float l = Canevas::largeur_texte(*police, t, taille);
  cv.texte(*police, {p.x - 0.5f * l, p.y}, t, taille, c.vec(), contour, {0.0f, 0.0f, 0.0f, 0.85f});
}

moteur::Rect2D Interface::_rect_texte(glm::vec2 p, std::string_view t, int taille, float contour) const {
  const float l = police ? Canevas::largeur_texte(*police, t, taille) : 0.6f * taille * static_cast<float>(t.size());
  const float c = 0.5f * contour + 1.0f;
  const float h = static_cast<float>(taille);
  return {{p.x - 0.5f * l - c, p.y - 0.8f * h - c}, {l + 2.0f * c, h + 2.0f * c}};
}

void Interface::_poser(const moteur::Rect2D& rect, int priorite, std::function<void(Canevas&)> dessin) {
  _etiquettes.push_back({rect, priorite, std::move(dessin)});
}

void Interface::_poser_texte(glm::vec2 p, const std::string& t, int taille, const Couleur& c, int priorite,
                             float contour) {
  if (t.empty()) return;
  _poser(_rect_texte(p, t, taille, contour), priorite,
         [this, p, t, taille, c, contour](Canevas& cv) { _texte(cv, p, t, taille, c, contour); });
}

std::vector<moteur::Rect2D> Interface::_rects_interface() const {
  std::vector<moteur::Rect2D> r = rects_masquants();
  if (!jeu) return r;
  const float e = static_cast<float>(jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  if (const moteur::Controle* fil = messages.get(); fil && fil->visible())
    for (const moteur::Controle* m : fil->enfants_controles())
      if (m->visible()) {
        const moteur::Rect2D g = m->rect_global();
        r.push_back({g.position / e, g.taille / e});
      }
  return r;
}

namespace {
// Deux rectangles qui se recouvrent (bords seulement touchés : non).
bool touche(const moteur::Rect2D& a, const moteur::Rect2D& b) {
  return a.position.x < b.fin().x && b.position.x < a.fin().x && a.position.y < b.fin().y && b.position.y < a.fin().y;
}
}  // namespace

bool Interface::_sous_panneau(const moteur::Rect2D& r) {
  const bool sous = std::any_of(_masques.begin(), _masques.end(), [&](const moteur::Rect2D& m) { return touche(r, m); });
  if (sous) ++marques_sous_panneaux;
  return sous;
}

void Interface::_dessiner_etiquettes(Canevas& cv) {
  etiquettes_dessinees = etiquettes_cedees = 0;
  if (_etiquettes.empty()) return;
  std::stable_sort(_etiquettes.begin(), _etiquettes.end(),
                   [](const EtiquettePosee& a, const EtiquettePosee& b) { return a.priorite > b.priorite; });
  // Les panneaux de cette passe, relevés avant les symboles (`_dessiner_barres`).
  std::vector<moteur::Rect2D> placees;
  for (const EtiquettePosee& e : _etiquettes) {
    const bool libre = std::none_of(_masques.begin(), _masques.end(), [&](const moteur::Rect2D& m) { return touche(e.rect, m); }) &&
                       std::none_of(placees.begin(), placees.end(), [&](const moteur::Rect2D& m) { return touche(e.rect, m); });
    if (!libre) {
      ++etiquettes_cedees;
      continue;
    }
    placees.push_back(e.rect);
    e.dessin(cv);
    ++etiquettes_dessinees;
  }
  _etiquettes.clear();
}

void Interface::_dessiner_barres(Canevas& cv) {
  if (!jeu || !jeu->cam() || !jeu->cam()->camera) {
    symboles_dessines = symboles_ennemis = 0;
    return;
  }
  // Chaque couche passe par-dessus la précédente ; rien ne se dessine sous un panneau.
  _etiquettes.clear();
  _masques = _rects_interface();
  marques_sous_panneaux = 0;
  _symboles_unites(cv);
  _barres_unites(cv);
  _marques_drones(cv);
  _dessiner_logistique(cv, *jeu->cam()->camera, jeu->echelle_ui());
  _dessiner_etiquettes(cv);
  // Relèvements goniométriques, par-dessus tout le reste.
  if (jeu->ge()) jeu->ge()->dessiner(cv, *jeu->cam()->camera, jeu->echelle_ui());
}

void Interface::_symboles_unites(Canevas& cv) {
  symboles_dessines = symboles_ennemis = 0;
  const moteur::Camera3D& cam = *jeu->cam()->camera;
  const double d = jeu->cam()->distance;
  // De près, le modèle se voit : pas de symbole. Pleinement opaques à partir de 330 m.
  const float a = bornee((d - 170.0) / 160.0);
  if (a <= 0.01f) return;
  const float t = 20.0f + 4.0f * bornee((d - 330.0) / 400.0);
  const CouleursSymbole amis = Symboles::couleurs(true, "A");
  const CouleursSymbole ennemis = Symboles::couleurs(false, "A");
  const int j = jeu->joueur();
  for (Unite* u : unites_de(jeu->unites())) {
    if (!u->vivant || !u->visible() || u->donnees->structure) continue;
    const bool ami = u->camp == j;
    // Un ennemi montré seulement parce que le brouillard est levé n'a pas de symbole.
    if (!ami && (!u->visible_pour[static_cast<std::size_t>(j)] || u->deguise())) continue;
    // Le symbole du chef tient lieu de toute sa section.
    if (ami && u->section && u->section->unites.size() >= 2 && u->section->chef.get() != u) continue;
    const auto ancre = _ecran(cam, u->position() + glm::vec3(0.0f, u->aerien ? 3.0f : 6.0f, 0.0f), jeu->echelle_ui());
    if (!ancre) continue;
    const glm::vec2 p = *ancre - glm::vec2(0.0f, 0.5f * t);
    const CouleursSymbole& k = ami ? amis : ennemis;
    const std::vector<glm::vec2> cadre = Symboles::cadre(p, t, ami);
    // Le cadre et son trait : un symbole qui toucherait un panneau n'est pas dessiné.
    glm::vec2 bas_g = cadre.front(), haut_d = cadre.front();
    for (const glm::vec2& q : cadre) {
      bas_g = glm::min(bas_g, q);
      haut_d = glm::max(haut_d, q);
    }
    if (_sous_panneau({bas_g - glm::vec2(1.0f), haut_d - bas_g + glm::vec2(2.0f)})) continue;
    cv.polygone(cadre, attenuee(k.fond, a));
    moteur::OptionsTrait o;
    o.ferme = true;
    o.lisse = true;
    cv.polyligne(cadre, attenuee(k.trait, a), 1.8f, o);
    Symboles::signe_seul(cv, p, Symboles::categorie(*u), t, Couleur(k.signe.r, k.signe.g, k.signe.b, k.signe.a * a),
                         1.6f);
    ++symboles_dessines;
    if (!ami) ++symboles_ennemis;
  }
}

void Interface::_barres_unites(Canevas& cv) {
  const moteur::Camera3D& cam = *jeu->cam()->camera;
  const float e = static_cast<float>(jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  for (Unite* u : unites_de(jeu->unites())) {
    if (!u->vivant || !u->visible()) continue;
    if (!jeu->choisie(*u) && !(u->pv < u->pv_max - 0.5)) continue;
    const bool ami = u->camp == jeu->joueur();
    if (!ami && u->deguise()) continue;
    const glm::vec3 haut = u->position() + glm::vec3(0.0f, u->aerien ? 4.0f : 9.0f, 0.0f);
    if (cam.derriere(haut)) continue;
    const glm::vec2 s = cam.projeter(haut) / e;
    // La barre et les jauges de l'unité choisie : rien quand elles toucheraient un panneau.
    const bool jauges = ami && jeu->choisie(*u);
    const float h = 7.0f + (jauges ? 5.0f * static_cast<float>((u->carburant_max > 0.0) + (u->munitions_max > 0)) : 0.0f);
    if (_sous_panneau({{s.x - 18.0f, s.y - 1.0f}, {36.0f, h}})) continue;
    // Santé : fond noir débordant d'une unité, remplissage depuis la gauche.
    const float f = u->pv_max > 0.0 ? bornee(u->pv / u->pv_max) : 0.0f;
    cv.rectangle({{s.x - 18.0f, s.y - 1.0f}, {36.0f, 7.0f}}, NOIR_FOND);
    const glm::vec4 c = ami ? VERT_SANTE.melange(ROUGE_SANTE, 1.0f - f).vec() : ROUGE_ENNEMI;
    cv.rectangle({{s.x - 17.0f, s.y}, {34.0f * f, 5.0f}}, c);
    // Jauges de l'unité choisie du joueur, sous la barre.
    if (!ami || !jeu->choisie(*u)) continue;
    float y = s.y + 7.0f;
    auto jauge = [&](double part, glm::vec4 couleur) {
      cv.rectangle({{s.x - 18.0f, y - 1.0f}, {36.0f, 5.0f}}, NOIR_FOND);
      cv.rectangle({{s.x - 17.0f, y}, {34.0f * bornee(part), 3.0f}}, couleur);
      y += 5.0f;
    };
    if (u->carburant_max > 0.0) jauge(u->carburant / u->carburant_max, ORANGE_CARBURANT);
    if (u->munitions_max > 0)
      jauge(static_cast<double>(u->munitions) / static_cast<double>(u->munitions_max), JAUNE_MUNITIONS);
  }
}

void Interface::_marques_drones(Canevas& cv) {
  const moteur::Camera3D& cam = *jeu->cam()->camera;
  const float e = static_cast<float>(jeu->echelle_ui() > 0.0 ? jeu->echelle_ui() : 1.0);
  const glm::vec4 c = BLEU_DRONE.vec();
  for (Unite* u : unites_de(jeu->selection())) {
    if (!u->vivant || !u->aerien) continue;
    const glm::vec3 pos = u->position();
    if (cam.derriere(pos)) continue;
    const glm::vec2 s = cam.projeter(pos) / e;
    // Les crochets sous un panneau : ni crochets, ni ligne de chute.
    if (_sous_panneau({s - glm::vec2(15.0f), glm::vec2(30.0f)})) continue;
    // Ligne de chute vers le sol et anneau au sol, quand le point du sol est devant la caméra.
    if (const Terrain* t = jeu->terrain().get()) {
      const glm::vec3 sol{pos.x, t->hauteur(pos.x, pos.z), pos.z};
      const glm::vec2 g = cam.derriere(sol) ? glm::vec2(0.0f) : cam.projeter(sol) / e;
      // L'anneau au sol sous un panneau : ni anneau, ni ligne qui y mène.
      if (!cam.derriere(sol) && !_sous_panneau({g - glm::vec2(7.0f), glm::vec2(14.0f)})) {
        cv.ligne_pointillee(s + glm::vec2(0.0f, 14.0f), g, attenuee(BLEU_DRONE, 0.5f), 1.5f, 6.0f);
        cv.anneau(g, 6.0f, 16, attenuee(BLEU_DRONE, 0.8f), 1.5f, true);
      }
    }
    // Crochets aux quatre coins du carré de 28, traits de 6 vers le milieu des côtés.
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) {
        const glm::vec2 coin = s + glm::vec2(14.0f * sx, 14.0f * sy);
        cv.ligne(coin, coin - glm::vec2(6.0f * sx, 0.0f), c, 2.0f);
        cv.ligne(coin, coin - glm::vec2(0.0f, 6.0f * sy), c, 2.0f);
      }
  }
}

}  // namespace jeu
