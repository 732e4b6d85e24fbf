// Écran de la base arrière : mise à jour de chaque image, étiquettes des emplacements et barres de
// charge des moissonneuses, posées par-dessus la vue sans couvrir l'interface ni se couvrir entre elles.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/scene.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/controles.h"
#include "moteur/ui/police.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/carte_base.h"
#include "scripts/commun/theme_jeu.h"

namespace jeu {

using moteur::Couleur;
using moteur::Rect2D;

// candidats_etiquettes looks here first, then at the building's name in Campagne::BATIMENTS, then
// shows the raw key, so a missing entry still gives a readable label.
const std::map<std::string, std::string> BaseArriere::NOMS_COURTS = {
    {"mine", "Mine"},           {"puits", "Puits"},         {"ferme", "Fermes"},
    {"centrale", "Centrale"},   {"entrepot", "Entrepôt"},   {"fonderie", "Fonderie"},
    {"raffinerie", "Raffinerie"}, {"chimie", "Chimie"},     {"usine", "Munitions"},
    {"electronique", "Électronique"}, {"intendance", "Intendance"}, {"caserne", "Caserne"},
    {"atelier", "Atelier"},     {"entrainement", "Entraînement"}, {"recherche", "Recherche"},
    {"site_1", "Puits"},        {"site_2", "Mine"},         {"site_3", "Terres"},
    {"site_4", "Carrière"},
};

// Keyed by the material named in a harvester's sheet. A material that is absent here leaves the
// load bar in the light grey set by _barres_moiss.
const std::map<std::string, Couleur> BaseArriere::COULEURS_RES = {
    {"minerai", {0.72f, 0.6f, 0.5f}},     {"carburant", {1.0f, 0.6f, 0.25f}},
    {"petrole", {0.55f, 0.45f, 0.75f}},   {"explosifs", {1.0f, 0.4f, 0.35f}},
    {"nourriture", {0.6f, 0.85f, 0.35f}}, {"munitions", {0.85f, 0.8f, 0.45f}},
    {"terres_rares", {0.9f, 0.45f, 0.95f}}, {"composants", {0.35f, 0.9f, 0.8f}},
    {"hommes", {0.55f, 0.8f, 1.0f}},      {"rations", {0.95f, 0.85f, 0.6f}},
    {"kervo", {0.7f, 0.78f, 0.86f}},      {"energie", {1.0f, 0.92f, 0.3f}},
    {"lingots", {1.0f, 0.82f, 0.4f}},     {"reputation", {0.95f, 0.75f, 0.55f}},
};

// The colour is chosen from the wording of the message, so rewording a state in the campaign can
// change its colour here.
Couleur BaseArriere::couleur_etat(const std::string& msg) {
  using moteur::commence_par;
  // This exact match has to come before the prefix tests: "arrêtée par vous" also begins with
  // "arrêt" and would otherwise turn red instead of grey.
  if (msg == "arrêtée par vous" || msg == "à construire" || msg.empty()) return ThemeJeu::GRIS;
  if (commence_par(msg, "arrêt")) return ThemeJeu::ROUGE;
  if (commence_par(msg, "en veille") || commence_par(msg, "en attente") || commence_par(msg, "ralenti") ||
      commence_par(msg, "au ralenti"))
    return ThemeJeu::ORANGE;
  // Any wording not matched above counts as running normally, so a new kind of trouble needs its
  // own prefix to stand out from the green.
  return ThemeJeu::VERT;
}

// --- Mise à jour de chaque image ---

void BaseArriere::traiter(double delta) {
  _maj_messages(delta);
  _t_maj -= delta;
  if (_t_maj <= 0.0) {
    // The countdown is reset rather than increased by 0.25, so one long frame of 1 s triggers a
    // single refresh, not four.
    _t_maj = 0.25;
    _maj_lbl_moiss();
  }
  if (_carte) {
    _carte->maj_moiss(delta);
    _carte->animer(delta);
    _t_champs -= delta;
    if (_t_champs <= 0.0) {
      _t_champs = 0.5;
      _carte->maj_champs();
    }
    // A negative id means no harvester is selected. The id is looked up again each frame, and the
    // selection is dropped once the campaign no longer knows it; otherwise the ring follows the
    // harvester, 0.3 above its position.
    if (_choix_moiss >= 0 && _campagne) {
      const Moissonneuse* m = _campagne->moiss(_choix_moiss);
      if (!m)
        choisir("");
      else if (_anneau_moiss)
        _anneau_moiss->regler_position(_carte->position_moiss(*m) + glm::vec3(0, 0.3f, 0));
    }
  }
  // Labels depend on the camera and on the campaign's state, so a redraw is requested every frame;
  // the drawing itself happens in the callback set by _creer_surcouche.
  if (surcouche) surcouche->redessiner();
}

// --- Surcouche ---

void BaseArriere::_creer_surcouche() {
  auto couche = std::make_unique<moteur::CoucheUi>(4, "CoucheEtiquettes");
  auto c = std::make_unique<moteur::ControleDessine>("Surcouche");
  c->regler_preregle(moteur::Preregle::rect_plein);
  // The overlay covers the whole view, so it must let the mouse through or it would block
  // everything beneath it.
  c->regler_filtre_souris(moteur::FiltreSouris::ignore);
  // Drawing is done in interface units, not pixels. _ecran and taille_hud divide by this same
  // factor: at a scale of 2, a view 1920 pixels wide is 960 units wide. Changing one without the
  // others would shift the labels.
  c->regler_echelle(glm::vec2(static_cast<float>(_echelle_ui)));
  c->rappel_dessin = [this](moteur::Canevas& cv) { _dessiner_etiquettes(cv); };
  surcouche = couche->ajouter(std::move(c));
  _couche_surcouche = ajouter(std::move(couche));
}

glm::vec2 BaseArriere::taille_hud() const {
  return glm::vec2(moteur::Camera3D::taille_vue()) / static_cast<float>(_echelle_ui);
}

// The size shrinks as the camera moves away, within 11 to 17: a distance of 285 gives 15, 200
// gives 21 brought down to 17, and 570 gives 8 brought up to 11.
int BaseArriere::taille_police() const {
  return std::clamp(static_cast<int>(std::lround(15.0 * 285.0 / _distance)), 11, 17);
}

// Returns nothing when there is no camera or the point lies behind it, and callers then skip the
// item. A substitute projection, if set, takes precedence and its result is used as it stands,
// without dividing by the scale.
std::optional<glm::vec2> BaseArriere::_ecran(glm::vec3 monde) const {
  if (_projection_essai) return _projection_essai(monde);
  if (!_cam || _cam->derriere(monde)) return std::nullopt;
  return _cam->projeter(monde) / static_cast<float>(_echelle_ui);
}

// Measures with the same font that _dessiner_etiquettes draws with, so that the computed box fits
// the text, unless a substitute measure is set.
float BaseArriere::_largeur(std::string_view texte, int taille) const {
  if (_largeur_texte) return _largeur_texte(texte, taille);
  return moteur::Canevas::largeur_texte(*ThemeJeu::boutons(), texte, taille);
}

std::vector<Rect2D> BaseArriere::_rects_interdits() const {
  std::vector<Rect2D> r = _zones_hud;
  for (const Rect2D& z : zones_interface()) r.push_back(z);
  return r;
}

// The comparisons are strict, so boxes that merely share an edge do not overlap: 0 to 10 and 10 to
// 20 can sit side by side.
bool BaseArriere::chevauche(const Rect2D& a, const Rect2D& b) {
  return a.position.x < b.position.x + b.taille.x && b.position.x < a.position.x + a.taille.x &&
         a.position.y < b.position.y + b.taille.y && b.position.y < a.position.y + a.taille.y;
}

bool BaseArriere::dedans(const Rect2D& r, glm::vec2 hud) {
  return r.position.x >= 0 && r.position.y >= 0 && r.position.x + r.taille.x <= hud.x &&
         r.position.y + r.taille.y <= hud.y;
}

// Builds the labels wanted for this frame, without checking for room. A lower priority number is
// placed first: 0 for the selected location, 1 for a red state, 2 for the others, 3 for an
// undiscovered site, 4 for the vehicle park.
std::vector<CandidatEtiquette> BaseArriere::candidats_etiquettes() const {
  std::vector<CandidatEtiquette> v;
  if (!_campagne) return v;
  const Campagne& C = *_campagne;
  for (const std::string& cle : emplacements_affiches()) {
    const auto point = _ecran(position_emplacement(cle) + glm::vec3(0, 26, 0));
    if (!point) continue;
    CandidatEtiquette e;
    e.cle = cle;
    e.point = *point;
    e.en_chantier = std::any_of(C.chantier.begin(), C.chantier.end(),
                                [&](const OrdreChantier& o) { return o.batiment == cle; });
    const bool choisie = cle == _choisi;
    if (Campagne::est_site(cle) && std::find(C.decouverts.begin(), C.decouverts.end(), cle) == C.decouverts.end()) {
      // An undiscovered site keeps priority 3 even when it is selected; the selection changes its
      // colour but not its rank.
      e.priorite = 3;
      e.texte = "Zone à explorer";
      e.couleur = choisie ? BLEU_CHOIX : Couleur(0.8f, 0.82f, 0.78f);
    } else {
      auto nc = NOMS_COURTS.find(cle);
      auto fb = Campagne::BATIMENTS.find(cle);
      e.texte = nc != NOMS_COURTS.end() ? nc->second : fb != Campagne::BATIMENTS.end() ? fb->second.nom : cle;
      const bool bati = C.niveau(cle) > 0;
      e.couleur = choisie ? BLEU_CHOIX : bati ? Couleur(0.95f, 0.95f, 0.9f) : Couleur(0.7f, 0.7f, 0.68f);
      if (bati && fb != Campagne::BATIMENTS.end() && (fb->second.genre == "gisement" || fb->second.genre == "usine"))
        e.pastille = couleur_etat(C.etat_vu(cle).msg);
      // The dot's colour must already be set at this point, since a red one raises the label to
      // priority 1.
      e.priorite = choisie ? 0 : (e.a_pastille() && e.pastille == ThemeJeu::ROUGE) ? 1 : 2;
    }
    v.push_back(std::move(e));
  }
  if (const auto p = _ecran(PARKING + glm::vec3(-78, 6, 6))) {
    CandidatEtiquette e;
    e.priorite = 4;
    e.cle = "parking";
    e.point = *p;
    e.texte = "Parc des véhicules";
    e.couleur = Couleur(0.85f, 0.9f, 0.8f);
    v.push_back(std::move(e));
  }
  return v;
}

// Greedy placement: each label takes the first free position and blocks it for those that follow,
// and a label with no free position is left out. The candidates are sorted in place and the
// results hold indices into that sorted vector, so the caller must read them back from the same
// vector.
std::vector<EtiquettePlacee> BaseArriere::placer_etiquettes(std::vector<CandidatEtiquette>& candidats, int taille,
                                                            glm::vec2 hud, const std::vector<Rect2D>& interdits,
                                                            const Metrique& largeur) {
  // At equal priority the label higher on screen goes first. The stable sort keeps the incoming
  // order for full ties, which avoids labels swapping places between frames.
  std::stable_sort(candidats.begin(), candidats.end(), [](const CandidatEtiquette& a, const CandidatEtiquette& b) {
    if (a.priorite != b.priorite) return a.priorite < b.priorite;
    return a.point.y < b.point.y;
  });
  std::vector<EtiquettePlacee> places;
  const float h = static_cast<float>(taille + 6);
  for (std::size_t i = 0; i < candidats.size(); ++i) {
    const CandidatEtiquette& c = candidats[i];
    // Text, dot and margins of 4 on both sides: at size 15, a text 60 wide with a dot takes 60 +
    // 17 + 8 = 85.
    const float w = largeur(c.texte, taille) + (c.a_pastille() ? static_cast<float>(taille + 2) : 0.0f) + 8.0f;
    // Tried in this order, so a label strays from its anchor only when the nearer choices are
    // taken or leave the screen.
    const glm::vec2 decalages[8] = {{0, 0}, {0, -h}, {0, h}, {-w / 2, 0}, {w / 2, 0}, {-w, 0}, {w, 0}, {-w / 2, h}};
    for (const glm::vec2& d : decalages) {
      // A label under construction reserves 5 more units at the bottom, for the gap of 1 and the
      // bar of 4 drawn by _dessiner_etiquettes.
      const Rect2D r{{c.point.x - w / 2 + d.x, c.point.y + d.y - static_cast<float>(taille) - 2.0f},
                     {w, h + (c.en_chantier ? 5.0f : 0.0f)}};
      if (!dedans(r, hud)) continue;
      const bool libre =
          std::none_of(places.begin(), places.end(), [&](const EtiquettePlacee& p) { return chevauche(r, p.rect); }) &&
          std::none_of(interdits.begin(), interdits.end(), [&](const Rect2D& z) { return chevauche(r, z); });
      if (!libre) continue;
      places.push_back({i, r});
      break;
    }
  }
  return places;
}

void BaseArriere::_dessiner_etiquettes(moteur::Canevas& cv) {
  // Cleared before the early return, so that no rectangle from an earlier frame remains while a
  // large panel hides the labels.
  _rects_etiquettes.clear();
  if (_grand_panneau_ouvert || !_campagne) return;
  const int taille = taille_police();
  const std::vector<Rect2D> interdits = _rects_interdits();
  std::vector<CandidatEtiquette> candidats = candidats_etiquettes();
  const auto places = placer_etiquettes(candidats, taille, taille_hud(), interdits,
                                        [this](std::string_view t, int s) { return _largeur(t, s); });
  const auto police = ThemeJeu::boutons();
  const float h = static_cast<float>(taille + 6);
  const auto& file = _campagne->chantier;
  for (const EtiquettePlacee& p : places) {
    const CandidatEtiquette& c = candidats[p.candidat];
    const Rect2D& r = p.rect;
    _rects_etiquettes.emplace_back(c.cle, r);
    const Rect2D fond{r.position, {r.taille.x, h}};
    cv.rectangle(fond, {0.03f, 0.05f, 0.07f, 0.55f});
    float x_texte = r.position.x + 4.0f;
    if (c.a_pastille()) {
      const glm::vec2 centre_p(r.position.x + 4.0f + taille / 2.0f - 1.0f, r.position.y + h / 2.0f);
      cv.cercle(centre_p, 0.36f * taille + 1.5f, {0, 0, 0, 0.85f});
      cv.cercle(centre_p, 0.36f * taille, c.pastille.vec());
      // The same taille + 2 that placer_etiquettes added to the width for the dot.
      x_texte += static_cast<float>(taille + 2);
    }
    const glm::vec2 base(x_texte, r.position.y + static_cast<float>(taille) + 1.0f);
    cv.texte(*police, base, c.texte, taille, c.couleur.vec(), 3.0f, {0, 0, 0, 0.85f});
    if (c.en_chantier) {
      const Rect2D barre{{r.position.x, r.position.y + h + 1.0f}, {r.taille.x, 4.0f}};
      cv.rectangle(barre, {0, 0, 0, 0.7f});
      // Just the first order in the queue shows progress; the others get an empty bar. Testing the
      // total also prevents a division by zero.
      if (!file.empty() && file.front().batiment == c.cle && file.front().total > 0.0) {
        // With t at 30 out of a total of 120, the bar is filled to 0.75.
        const float f = static_cast<float>(std::clamp(1.0 - file.front().t / file.front().total, 0.0, 1.0));
        cv.rectangle({barre.position, {barre.taille.x * f, barre.taille.y}}, {0.95f, 0.75f, 0.3f, 1.0f});
      }
    }
  }
  // Has to come last, because the bars give way to the label rectangles recorded in the loop
  // above.
  _barres_moiss(cv, interdits);
}

void BaseArriere::_barres_moiss(moteur::Canevas& cv, const std::vector<Rect2D>& interdits) {
  _rects_barres.clear();
  if (!_carte || !_campagne) return;
  const glm::vec2 hud = taille_hud();
  for (const Moissonneuse& m : _campagne->moissonneuses) {
    const auto p = _ecran(_carte->position_moiss(m) + glm::vec3(0, 9, 0));
    if (!p) continue;
    const Rect2D r{*p - glm::vec2(14, 3), {28, 6}};
    if (!dedans(r, hud)) continue;
    if (std::any_of(interdits.begin(), interdits.end(), [&](const Rect2D& z) { return chevauche(r, z); })) continue;
    if (std::any_of(_rects_etiquettes.begin(), _rects_etiquettes.end(),
                    [&](const auto& e) { return chevauche(r, e.second); }))
      continue;
    auto fiche = Campagne::MOISSONNEUSES.find(m.type);
    const double cap = fiche != Campagne::MOISSONNEUSES.end() ? fiche->second.capacite : 0.0;
    // A type without a sheet has a capacity of 0 and so an empty bar. A load of 30 out of 120
    // gives 0.25, or 7 of the 28 units of width.
    const float f = cap > 0.0 ? static_cast<float>(std::clamp(m.charge / cap, 0.0, 1.0)) : 0.0f;
    const Rect2D grand{r.position - glm::vec2(1), r.taille + glm::vec2(2)};
    cv.rectangle(grand, {0.1f, 0.12f, 0.14f, 0.7f});
    cv.rectangle(r, {0.85f, 0.9f, 0.95f, 0.5f}, false, 1.0f);
    Couleur c(0.8f, 0.8f, 0.8f);
    if (fiche != Campagne::MOISSONNEUSES.end()) {
      auto it = COULEURS_RES.find(fiche->second.matiere);
      if (it != COULEURS_RES.end()) c = it->second;
    }
    if (f > 0.0f) cv.rectangle({r.position, {28.0f * f, 6.0f}}, c.vec());
    if (m.id == _choix_moiss)
      cv.rectangle({r.position - glm::vec2(2.5f), r.taille + glm::vec2(5.0f)}, {0.45f, 0.8f, 1.0f, 1.0f}, false, 1.5f);
    // Reached only by bars actually drawn; those skipped above leave no rectangle.
    _rects_barres.emplace_back(m.id, r);
  }
}

}  // namespace jeu
