// CarteBase : champs de ressources (filons, nappes, cultures) et moissonneuses qui y travaillent.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "scripts/ecran_base/carte_base.h"
#include "scripts/commun/factions.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

using moteur::Couleur;
using moteur::InstanceMaillage;
using moteur::Noeud3D;
using G = Geo;
using modeles_outils::attacher;
using modeles_outils::pivot;

namespace {

const Couleur NOIR_PNEU(0.1f, 0.1f, 0.1f);
const Couleur ACIER(0.45f, 0.46f, 0.47f);
const Couleur ACIER_FONCE(0.25f, 0.26f, 0.27f);
const Couleur JAUNE_POMPE(0.9f, 0.72f, 0.16f);

moteur::MateriauPartage materiau_culture() {
  auto m = std::make_shared<moteur::MateriauProgramme>("culture");
  m->couleur_sommets = true;
  m->rugosite = 0.95f;
  m->regler("teinte", glm::vec4(1.0f));
  return m;
}

// Chevalement : deux montants, une traverse et une molette dont l'axe suit z.
void chevalement(moteur::ConstructeurMaillage& st, glm::vec3 o) {
  // Boxes are placed by their centre: 8 high at y 4 stands on o.y. The crossbar spans 7.95 to 8.25
  // and so bites 0.05 into the post tops.
  for (float s : {-1.6f, 1.6f}) G::boite(st, o + glm::vec3(s, 4.0f, 0), {0.35f, 8.0f, 0.35f}, ACIER_FONCE);
  G::boite(st, o + glm::vec3(0, 8.1f, 0), {3.9f, 0.3f, 0.4f}, ACIER_FONCE);
  G::cylindre(st, o + glm::vec3(0, 8.6f, 0), 0.9f, 0.2f, 2, ACIER, 12);
}

}  // namespace

// --- Champs ---

void CarteBase::_champs() {
  for (const auto& f : Campagne::CHAMPS) {
    ChampVu& v = champs_vus[f.id];
    auto* racine = pivot(*this, "Champ_" + f.id, {static_cast<float>(f.pos.x), 0.0f, static_cast<float>(f.pos.y)});
    v.racine = racine;
    // _nappe appends to this list, so it has to start empty; the index in it also sets the phase
    // of a pump in animer.
    v.pompes.clear();
    // Whatever is neither minerai nor petrole is built as a crop, and maj_champs scales by the
    // same three-way split. A new matiere needs a branch in both places.
    if (f.matiere == "minerai")
      _filon(v, *racine, f);
    else if (f.matiere == "petrole")
      _nappe(v, *racine, f);
    else
      _culture(v, *racine, f);
  }
}

// Splits the field in two: ground and buildings hang from racine and keep their size, rocks hang
// from Tas, which maj_champs scales. That pivot is at ground level, so a shrinking heap stays on
// the ground. at() requires matiere to have an entry in CHAMP_GENRES.
void CarteBase::_filon(ChampVu& v, Noeud3D& racine, const FicheChamp& f) {
  const float R = static_cast<float>(Campagne::CHAMP_GENRES.at(f.matiere).rayon);
  auto st = Modeles::_st();
  _disque(st, {0, 0}, R, 0.06f, Couleur(0.45f, 0.41f, 0.36f), 18);
  _disque(st, {0, 0}, 0.75f * R, 0.08f, Couleur(0.55f, 0.51f, 0.45f), 14);
  // Baraque et chevalement.
  const glm::vec3 b(0.7f * R, 0, -0.55f * R);
  G::boite(st, b + glm::vec3(0, 1.6f, 0), {5, 3.2f, 4}, Couleur(0.5f, 0.45f, 0.38f));
  G::toit(st, b + glm::vec3(0, 3.2f, 0), {5, 0, 4}, 1.4f, Couleur(0.35f, 0.33f, 0.32f));
  chevalement(st, {-0.65f * R, 0, -0.4f * R});
  auto sol = _mi_mat(st, "Carreau");
  // The flag covers the whole mesh, so the hut and headframe merged into it cast no shadow either;
  // a part that needs one must go in a separate mesh.
  sol->projette_ombre = false;
  attacher(racine, std::move(sol));

  // Tas de roches : le générateur suit l'identifiant du champ, le filon est le même à chaque fois.
  auto* tas = pivot(racine, "Tas");
  v.tas = tas;
  moteur::Aleatoire alea(moteur::hachage_texte(f.id));
  st = Modeles::_st();
  const Couleur pale(0.52f, 0.5f, 0.47f), sombre(0.42f, 0.4f, 0.38f), ocre(0.7f, 0.45f, 0.22f);
  // The draws come from one sequence in a fixed order: adding, removing or swapping one changes
  // the rocks that follow.
  for (int i = 0; i < 15; ++i) {
    const double a = alea.reel() * moteur::DEUX_PI;
    const double d = alea.reel(0.0, 0.62 * R);
    // Rocks get lower away from the centre: the factor goes from 1.3 at d = 0 (4.55 to 11.7 high)
    // to 0.68 at d = 0.62 R (2.38 to 6.12 high).
    const float h = static_cast<float>(alea.reel(3.5, 9.0) * (1.3 - d / R));
    const float teinte = static_cast<float>(alea.reel());
    const Couleur c = pale.melange(sombre, teinte);
    const float rb = static_cast<float>(alea.reel(2.2, 4.2));
    const float rh = static_cast<float>(alea.reel(0.6, 1.6));
    const float lb = static_cast<float>(alea.reel(1.5, 3.0));
    const float tour = static_cast<float>(alea.reel() * moteur::DEUX_PI);
    const glm::vec3 p(static_cast<float>(d * std::cos(a)), 0, static_cast<float>(d * std::sin(a)));
    G::cylindre(st, p + glm::vec3(0, h / 2, 0), rb, h, 1, c, 5 + i % 3, {}, rh);
    const moteur::Transformation xf(moteur::Transformation::rotation_y(tour).base, p + glm::vec3(0, 0.75f * h, 0));
    G::boite(st, {0, 0, 0}, {lb, 0.5f, 0.6f}, ocre, 0, 0, 0, G::SANS_COULEUR, xf);
  }
  attacher(*tas, _mi_mat(st, "Roches"));
}

// Pumps and tank hang from racine, the pool from Tas: maj_champs narrows the pool as the stock
// falls while the machinery keeps its size.
void CarteBase::_nappe(ChampVu& v, Noeud3D& racine, const FicheChamp& f) {
  const float R = static_cast<float>(Campagne::CHAMP_GENRES.at(f.matiere).rayon);
  auto st = Modeles::_st();
  _disque(st, {0, 0}, R, 0.06f, Couleur(0.27f, 0.24f, 0.2f), 18);
  const glm::vec3 c(0.62f * R, 0, 0.5f * R);
  G::cylindre(st, c + glm::vec3(0, 3.0f, 0), 3.2f, 6.0f, 1, Couleur(0.62f, 0.6f, 0.55f), 14);
  G::cylindre(st, c + glm::vec3(0, 6.1f, 0), 3.3f, 0.2f, 1, Couleur(0.45f, 0.28f, 0.2f), 14);
  auto sol = _mi_mat(st, "Terre");
  sol->projette_ombre = false;
  attacher(racine, std::move(sol));

  auto* tas = pivot(racine, "Tas");
  v.tas = tas;
  st = Modeles::_st();
  _disque(st, {0, 0}, 0.5f * R, 0.1f, Couleur(0.07f, 0.07f, 0.08f), 16);
  _disque(st, {0, 0}, 0.3f * R, 0.12f, Couleur(0.03f, 0.03f, 0.04f), 12);
  auto mare = _mi_mat(st, "Mare");
  mare->projette_ombre = false;
  attacher(*tas, std::move(mare));

  // Deux chevalets de pompage.
  for (int k = 0; k < 2; ++k) {
    auto* pompe = pivot(racine, "Pompe", {-0.55f * R + 0.4f * R * k, 0, -0.55f * R + 0.2f * R * k});
    pompe->regler_rotation_y(0.6 * k);
    st = Modeles::_st();
    G::boite(st, {0, 0.3f, 0}, {2.2f, 0.6f, 7}, Couleur(0.4f, 0.39f, 0.36f));
    for (float s : {-0.7f, 0.7f}) G::boite(st, {s, 2.3f + 0.3f, 0}, {0.25f, 4.6f, 0.35f}, ACIER_FONCE);
    G::boite(st, {0, 1.3f, 2.6f}, {1.4f, 1.4f, 1.4f}, Couleur(0.35f, 0.4f, 0.3f));
    attacher(*pompe, _mi_mat(st, "Chassis"));
    // The beam has its own pivot at 4.8, just under the post tops (the posts span 0.3 to 4.9), so
    // it rocks about that point. animer overwrites its whole rotation, which is why the heading is
    // set on pompe and not here.
    auto* balancier = pivot(*pompe, "Balancier", {0, 4.8f, 0});
    st = Modeles::_st();
    G::boite(st, {0, 0.2f, 0}, {0.45f, 0.5f, 7.5f}, JAUNE_POMPE);
    G::boite(st, {0, -0.5f, -3.75f}, {0.7f, 1.8f, 0.9f}, Couleur(0.15f, 0.15f, 0.15f), 0.3f);
    G::boite(st, {0, -0.2f, 3.6f}, {1.0f, 1.2f, 1.2f}, Couleur(0.3f, 0.3f, 0.3f));
    attacher(*balancier, _mi_mat(st, "Poutre"));
    v.pompes.emplace_back(balancier);
  }
}

// Uses a fixed plot of 78 by 52, not the radius of the genre. Thirteen rows run from z = -23 to
// 22.6, each 2.2 deep with 1.6 between them.
void CarteBase::_culture(ChampVu& v, Noeud3D& racine, const FicheChamp& f) {
  auto st = Modeles::_st();
  G::boite(st, {0, 0.04f, 0}, {78, 0.08f, 52}, Couleur(0.4f, 0.32f, 0.22f));
  G::boite(st, {0, 0.7f, -27.5f}, {80, 1.4f, 1.2f}, Couleur(0.22f, 0.33f, 0.17f));
  const glm::vec3 g(42, 0, -18);
  G::boite(st, g + glm::vec3(0, 2.5f, 0), {7, 5, 10}, Couleur(0.52f, 0.3f, 0.22f));
  G::toit(st, g + glm::vec3(0, 5, 0), {7, 0, 10}, 2.4f, Couleur(0.32f, 0.3f, 0.28f));
  auto sol = _mi_mat(st, "Terre");
  sol->projette_ombre = false;
  attacher(racine, std::move(sol));

  auto* tas = pivot(racine, "Tas");
  v.tas = tas;
  moteur::Aleatoire alea(moteur::hachage_texte(f.id));
  st = Modeles::_st();
  const Couleur or_(0.86f, 0.73f, 0.36f), or_terne(0.74f, 0.66f, 0.3f);
  for (int i = 0; i < 13; ++i) {
    const float z = -23.0f + 3.8f * i;
    double x = -37.0;
    // Stopping at 36 leaves more than 1 unit before the edge at 37, so the last patch keeps a
    // positive width and x advances on every pass. With x = 35 and a draw of 6, l is 2 and the box
    // is 1.7 wide.
    while (x < 36.0) {
      const double longueur = alea.reel(4.0, 9.0);
      const double l = std::min(longueur, 37.0 - x);
      const float h = static_cast<float>(alea.reel(0.9, 1.4));
      const float teinte = static_cast<float>(alea.reel());
      const Couleur c = or_.melange(or_terne, teinte);
      G::boite(st, {static_cast<float>(x + l / 2), h / 2, z}, {static_cast<float>(l - 0.3), h, 2.2f}, c, 0.4f, 0.4f,
               0.3f);
      x += l;
    }
  }
  auto cultures = std::make_unique<InstanceMaillage>(st.finir(), materiau_culture(), "Cultures");
  v.cultures = attacher(*tas, std::move(cultures));
}

// Brings the field views in line with the game state: visibility first, then size from the
// remaining stock. It builds nothing, so a field without an entry from _champs is skipped.
void CarteBase::maj_champs() {
  if (!C) return;
  const auto actifs = C->champs_actifs();
  for (const auto& f : Campagne::CHAMPS) {
    auto it = champs_vus.find(f.id);
    if (it == champs_vus.end()) continue;
    ChampVu& v = it->second;
    const bool ouvert = std::any_of(actifs.begin(), actifs.end(), [&](const FicheChamp& a) { return a.id == f.id; });
    if (v.racine) v.racine->regler_visible(ouvert);
    if (v.embranchement) v.embranchement->regler_visible(ouvert);
    if (!ouvert || !v.tas) continue;
    // Share of stock between 0 and 1: 300 out of 1200 gives 0.25. The floor of 1.0 avoids a
    // division by zero, and the clamp bounds a stock above its maximum.
    const float t = static_cast<float>(std::clamp(C->champ_stock(f.id) / std::max(C->champ_max(f.id), 1.0), 0.0, 1.0));
    if (f.matiere == "minerai") {
      // An exhausted field still shows a low mound, 0.55 wide and 0.2 high in scale. At t = 0.25
      // the factors are about 0.66 and 0.4.
      v.tas->regler_echelle({0.55f + 0.45f * t, 0.2f + 0.8f * t, 0.55f + 0.45f * t});
    } else if (f.matiere == "petrole") {
      v.tas->regler_echelle({0.35f + 0.65f * t, 1.0f, 0.35f + 0.65f * t});
    } else {
      v.tas->regler_echelle({1.0f, 0.12f + 0.88f * t, 1.0f});
      if (v.cultures) {
        const glm::vec3 terne(0.72f, 0.6f, 0.48f);
        v.cultures->regler_parametre_instance("teinte", glm::vec4(glm::mix(terne, glm::vec3(1.0f), t), 1.0f));
      }
    }
  }
}

void CarteBase::animer(double delta) {
  // _t is also the clock behind the sway in position_moiss, so it advances even when no field is
  // shown.
  _t += delta;
  for (auto& [id, v] : champs_vus) {
    if (!v.racine || !v.racine->visible()) continue;
    // Swings 0.28 radian, about 16 degrees, to either side; the 1.7 per index keeps the pumps of a
    // field out of step.
    for (std::size_t k = 0; k < v.pompes.size(); ++k)
      if (v.pompes[k]) v.pompes[k]->regler_rotation({static_cast<float>(0.28 * std::sin(1.4 * _t + 1.7 * k)), 0, 0});
  }
}

// --- Moissonneuses ---

namespace {

// r is both the radius and the height of the axle, so wheels touch y = 0 whatever their size. x is
// mirrored, giving two wheels per entry in essieux.
void roues(moteur::ConstructeurMaillage& st, float r, float x, const std::vector<float>& essieux, int cotes = 12) {
  for (float s : {-x, x})
    for (float z : essieux) {
      G::cylindre(st, {s, r, z}, r, 0.55f, 0, NOIR_PNEU, cotes);
      G::cylindre(st, {s, r, z}, r * 0.45f, 0.6f, 0, Modeles::MOYEU, 6);
    }
}

}  // namespace

// Builds the vehicle with its front toward -z, the heading that angle 0 means in maj_moiss.
// possede owns the node tree; racine, charge and outil point into it, and moving possede does not
// move the nodes. A type other than rocaille or naphtine gets the last model, with the wide front
// reel.
ModeleMoiss CarteBase::modele_moiss(const std::string& type) {
  ModeleMoiss m;
  m.possede = std::make_unique<Noeud3D>("Moissonneuse_" + type);
  Noeud3D& r = *m.possede;
  m.racine = &r;
  const Couleur marque = Factions::couleur();
  auto st = Modeles::_st();
  Noeud3D* charge = nullptr;
  Noeud3D* outil = nullptr;
  if (type == "rocaille") {
    const Couleur jaune(0.88f, 0.68f, 0.14f);
    roues(st, 0.65f, 1.25f, {-2.2f, 1.2f, 2.6f});
    G::boite(st, {0, 0.95f, 0.1f}, {2.1f, 0.5f, 7.0f}, ACIER_FONCE);
    G::boite(st, {0, 2.0f, -2.4f}, {2.4f, 1.6f, 1.8f}, jaune, 0.6f);
    G::boite(st, {0, 2.25f, -3.12f}, {2.0f, 0.7f, 0.3f}, Modeles::VITRAGE, 0.25f);
    G::boite(st, {0, 2.83f, -2.2f}, {1.4f, 0.06f, 1.2f}, marque);
    // Benne ouverte : fond, deux flancs, avant et hayon.
    G::boite(st, {0, 1.3f, 1.4f}, {2.5f, 0.2f, 4.1f}, jaune.assombrie(0.15f));
    for (float s : {-1.2f, 1.2f}) G::boite(st, {s, 2.05f, 1.4f}, {0.12f, 1.5f, 4.2f}, jaune);
    G::boite(st, {0, 2.05f, -0.65f}, {2.5f, 1.5f, 0.14f}, jaune);
    G::boite(st, {0, 2.05f, 3.45f}, {2.5f, 1.5f, 0.14f}, jaune.assombrie(0.1f));
    // Bras de la foreuse devant la cabine.
    G::boite(st, {0, 1.6f, -3.9f}, {0.5f, 0.45f, 1.6f}, ACIER_FONCE);
    // The load is built from y = 0 upward under its own pivot, so maj_moiss can change its height
    // without moving its base.
    charge = pivot(r, "Charge", {0, 1.55f, 1.4f});
    auto sc = Modeles::_st();
    G::boite(sc, {0, 0.6f, 0}, {2.2f, 1.2f, 3.9f}, Couleur(0.5f, 0.44f, 0.38f), 0.5f, 0.5f, 0.5f);
    attacher(*charge, Modeles::_mi(sc, "Chargement"));
    outil = pivot(r, "Outil", {0, 1.6f, -4.7f});
    sc = Modeles::_st();
    G::cylindre(sc, {0, 0, -0.9f}, 0.55f, 1.8f, 2, ACIER, 8, {}, 0.12f);
    G::boite(sc, {0, 0, 0}, {1.4f, 0.2f, 0.2f}, ACIER_FONCE);
    attacher(*outil, Modeles::_mi(sc, "Piece"));
  } else if (type == "naphtine") {
    const Couleur blanc(0.88f, 0.88f, 0.86f);
    roues(st, 0.6f, 1.2f, {-2.5f, 1.0f, 2.4f});
    G::boite(st, {0, 0.9f, 0}, {2.1f, 0.45f, 7.2f}, ACIER_FONCE);
    G::boite(st, {0, 1.95f, -2.7f}, {2.4f, 1.7f, 1.6f}, blanc, 0.45f);
    G::boite(st, {0, 2.2f, -3.35f}, {2.0f, 0.7f, 0.3f}, Modeles::VITRAGE, 0.2f);
    G::boite(st, {0, 2.83f, -2.6f}, {1.3f, 0.06f, 1.0f}, marque);
    G::cylindre(st, {0, 2.15f, 0.6f}, 1.05f, 4.6f, 2, blanc, 14);
    G::cylindre(st, {0, 3.2f, -0.2f}, 0.45f, 0.3f, 1, blanc.assombrie(0.1f), 10);
    G::boite(st, {0, 3.22f, 0.6f}, {0.7f, 0.05f, 4.4f}, ACIER);
    G::cylindre(st, {1.15f, 1.5f, 3.0f}, 0.55f, 0.4f, 0, Couleur(0.2f, 0.2f, 0.2f), 10);
    // The strip starts at the pivot and runs 4.1 toward the rear, so scaling z fills it from front
    // to back: half a load ends at z = 0.6, a full one at 2.65.
    charge = pivot(r, "Charge", {0, 3.24f, -1.45f});
    auto sc = Modeles::_st();
    G::boite(sc, {0, 0.03f, 2.05f}, {0.5f, 0.05f, 4.1f}, Couleur(0.14f, 0.14f, 0.16f));
    attacher(*charge, Modeles::_mi(sc, "Chargement"));
    outil = pivot(r, "Outil", {-1.3f, 0.8f, 2.4f});
    // Folded pose, the same 1.45 that maj_moiss eases back to at rest; the two values have to
    // change together.
    outil->regler_rotation({1.45f, 0, 0});
    sc = Modeles::_st();
    G::boite(sc, {0, 1.6f, 0}, {0.25f, 3.2f, 0.25f}, JAUNE_POMPE);
    G::boite(sc, {0, 3.2f, -0.75f}, {0.18f, 0.18f, 1.5f}, JAUNE_POMPE);
    attacher(*outil, Modeles::_mi(sc, "Piece"));
  } else {
    const Couleur orange(0.9f, 0.5f, 0.14f);
    for (float s : {-1.4f, 1.4f}) {
      G::cylindre(st, {s, 0.9f, -1.2f}, 0.9f, 0.6f, 0, NOIR_PNEU, 12);
      G::cylindre(st, {s, 0.9f, -1.2f}, 0.4f, 0.65f, 0, Modeles::MOYEU, 6);
      G::cylindre(st, {s, 0.55f, 2.4f}, 0.55f, 0.45f, 0, NOIR_PNEU, 10);
    }
    G::boite(st, {0, 1.9f, 0.6f}, {2.6f, 2.2f, 5.0f}, orange);
    G::boite(st, {0, 3.5f, -1.3f}, {1.8f, 1.4f, 1.6f}, orange.eclaircie(0.05f));
    G::boite(st, {0, 3.6f, -2.12f}, {1.6f, 1.0f, 0.1f}, Modeles::VITRAGE);
    G::boite(st, {0, 4.23f, -1.3f}, {1.2f, 0.06f, 1.0f}, marque);
    for (float s : {-1.15f, 1.15f}) G::boite(st, {s, 3.2f, 1.6f}, {0.1f, 0.4f, 2.6f}, orange.assombrie(0.1f));
    for (float z : {0.3f, 2.9f}) G::boite(st, {0, 3.2f, z}, {2.4f, 0.4f, 0.1f}, orange.assombrie(0.1f));
    G::cylindre(st, {1.55f, 3.3f, 1.4f}, 0.2f, 3.2f, 2, orange.assombrie(0.2f), 8);
    G::boite(st, {0, 0.9f, -3.4f}, {6.4f, 0.7f, 1.4f}, Couleur(0.75f, 0.4f, 0.12f), 0.3f);
    charge = pivot(r, "Charge", {0, 3.0f, 1.6f});
    auto sc = Modeles::_st();
    G::boite(sc, {0, 0.45f, 0}, {2.2f, 0.9f, 2.4f}, Couleur(0.85f, 0.72f, 0.35f), 0.3f, 0.3f, 0.3f);
    attacher(*charge, Modeles::_mi(sc, "Chargement"));
    outil = pivot(r, "Outil", {0, 1.4f, -3.9f});
    sc = Modeles::_st();
    G::cylindre(sc, {0, 0, 0}, 0.6f, 6.0f, 0, Couleur(0.7f, 0.38f, 0.12f), 6);
    for (int k = 0; k < 3; ++k) {
      const float a = static_cast<float>(moteur::DEUX_PI * k / 3.0);
      G::boite(sc, {0, 0.55f * std::cos(a), 0.55f * std::sin(a)}, {6.0f, 0.1f, 0.3f}, ACIER_FONCE);
    }
    attacher(*outil, Modeles::_mi(sc, "Piece"));
  }
  attacher(r, Modeles::_mi(st, "Caisse"));
  m.charge = charge;
  m.outil = outil;
  // Scaling the root enlarges the pivots too, so the dimensions above are before ECHELLE_MOISS.
  // maj_moiss sets position and yaw on this node and leaves the scale alone.
  r.regler_echelle(glm::vec3(static_cast<float>(ECHELLE_MOISS)));
  return m;
}

// Gives a display position: m.pos plus an offset for some states, without touching the game state.
// The y of the plane becomes the z of the scene.
glm::vec3 CarteBase::position_moiss(const Moissonneuse& m) const {
  double x = m.pos.x;
  const double z = m.pos.y;
  if (m.etat == "decharge") {
    // Three places side by side for unloading: ids 6, 7 and 8 give -9, 0 and +9. Ids that differ
    // by 3 share a place.
    x += ((m.id % 3) - 1) * 9.0;
  } else if (m.etat == "recolte" && m.type == "glaneuse" && !moteur::commence_par(m.msg, "attente")) {
    // Sweeps up to 20 to either side of m.pos.x; the id shifts the phase so that several gleaners
    // do not move as one.
    x += 20.0 * std::sin(0.3 * _t + m.id);
  }
  return {static_cast<float>(x), 0.0f, static_cast<float>(z)};
}

// Matches the views to C->moissonneuses: creates the missing ones, moves and animates the
// vehicles, then removes the views whose id was not met in this pass.
void CarteBase::maj_moiss(double delta) {
  if (!C) return;
  std::vector<int> vus;
  for (const Moissonneuse& m : C->moissonneuses) {
    const int id = m.id;
    vus.push_back(id);
    auto it = moiss_vus.find(id);
    // Un enregistrement qui change de type sous le même identifiant reçoit un modèle neuf.
    if (it != moiss_vus.end() && it->second.type != m.type) {
      if (it->second.racine) modeles_outils::retirer(it->second.racine.get());
      moiss_vus.erase(it);
      // erase has invalidated the iterator; end() sends the record through the creation branch
      // just below.
      it = moiss_vus.end();
    }
    if (it == moiss_vus.end()) {
      ModeleMoiss mm = modele_moiss(m.type);
      MoissVue v;
      v.racine = mm.racine;
      v.charge = mm.charge;
      v.outil = mm.outil;
      v.type = m.type;
      v.angle = 0.0;
      // Starting from the present position makes the first displacement zero, so a new vehicle
      // does not turn toward a false direction.
      v.avant = position_moiss(m);
      ajouter(std::move(mm.possede));
      it = moiss_vus.emplace(id, std::move(v)).first;
    }
    MoissVue& v = it->second;
    const glm::vec3 p = position_moiss(m);
    glm::vec3 dir = p - v.avant;
    // On the road the vehicle faces its next waypoint. Once m.i is past the end of chemin, the
    // displacement since the last call decides instead.
    if ((m.etat == "aller" || m.etat == "retour") && m.i < static_cast<int>(m.chemin.size())) {
      const Point& w = m.chemin[static_cast<std::size_t>(m.i)];
      dir = glm::vec3(static_cast<float>(w.x), 0.0f, static_cast<float>(w.y)) - p;
    } else if (m.etat == "decharge") {
      dir = m.type == "glaneuse" ? glm::vec3(0, 0, 1) : glm::vec3(0, 0, -1);
    }
    dir.y = 0.0f;
    if (glm::length(dir) > 0.05f) {
      // Both components are negated because the model faces -z: direction (0, 0, -1) gives 0 and
      // (1, 0, 0) gives minus a quarter turn.
      const double voulu = std::atan2(-dir.x, -dir.z);
      // Wrapping the difference turns the short way round: from 3.0 to -3.0 the raw gap is -6, the
      // wrapped one about +0.28.
      const double ecart = moteur::envelopper_angle(voulu - v.angle);
      // With delta = 0.05 this covers 30 percent of the gap; from 1/6 upward the clamp lands on
      // the target instead of overshooting.
      v.angle = moteur::envelopper_angle(v.angle + ecart * std::clamp(6.0 * delta, 0.0, 1.0));
    }
    v.avant = p;
    if (v.racine) {
      v.racine->regler_position(p);
      v.racine->regler_rotation_y(v.angle);
    }
    // Charge.
    auto fiche = Campagne::MOISSONNEUSES.find(m.type);
    // A type without a sheet counts as holding 25, so 10 on board gives f = 0.4. The 1e-9 floor
    // below covers a capacity of zero.
    const double cap = fiche != Campagne::MOISSONNEUSES.end() ? fiche->second.capacite : 25.0;
    const float f = static_cast<float>(std::clamp(m.charge / std::max(cap, 1e-9), 0.0, 1.0));
    if (v.charge) {
      v.charge->regler_visible(f > 0.02f);
      if (m.type == "naphtine")
        v.charge->regler_echelle({1.0f, 1.0f, std::max(f, 0.02f)});
      else
        v.charge->regler_echelle({0.6f + 0.4f * f, std::max(f, 0.05f), 0.6f + 0.4f * f});
    }
    // Outil.
    const bool travaille = m.etat == "recolte" && !moteur::commence_par(m.msg, "attente");
    if (v.outil) {
      // Starts from the present rotation: the angle builds up from call to call, and the axes left
      // alone keep their value.
      glm::vec3 rot = v.outil->rotation();
      if (m.type == "rocaille") {
        if (travaille) rot.z = static_cast<float>(moteur::envelopper_angle(rot.z + 9.0 * delta));
      } else if (m.type == "naphtine") {
        const float cible = travaille ? 0.0f : 1.45f;
        rot.x += (cible - rot.x) * static_cast<float>(std::clamp(2.0 * delta, 0.0, 1.0));
      } else {
        // The reel turns at 5 while harvesting, idles at 1.5 on the road and stops otherwise,
        // including while waiting in the field.
        const double vit = travaille ? 5.0 : (m.etat == "aller" || m.etat == "retour") ? 1.5 : 0.0;
        rot.x = static_cast<float>(moteur::envelopper_angle(rot.x + vit * delta));
      }
      v.outil->regler_rotation(rot);
    }
  }
  // erase returns the next iterator, so the loop steps by hand in the other branch. The node is
  // detached before its entry goes, since the entry holds the handle to it.
  for (auto it = moiss_vus.begin(); it != moiss_vus.end();) {
    if (std::find(vus.begin(), vus.end(), it->first) == vus.end()) {
      if (it->second.racine) modeles_outils::retirer(it->second.racine.get());
      it = moiss_vus.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace jeu
