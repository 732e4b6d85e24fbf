// Écran de la base arrière : le monde 3D, la caméra, le choix au toucher, les modèles des
// emplacements et le parc des véhicules.
#include <algorithm>
#include <cmath>
#include <functional>

#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/journal.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/scene.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecran_base/batiments_base.h"
#include "scripts/base/campagne.h"
#include "scripts/ecran_base/carte_base.h"
#include "scripts/combat/unite.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

using moteur::Couleur;
using G = Geo;

// Centres of the building plots, in world units. The fifteen buildings form a grid of five columns
// 56 apart and three rows 54 apart; the four sites lie outside it, at x = ±182. The keys must
// match those of Campagne, and sol_enceinte draws its roads and pads around these same
// coordinates, so moving a plot means moving the ground too.
const std::vector<std::pair<std::string, glm::vec3>> BaseArriere::EMPLACEMENTS = {
    {"mine", {-112, 0, -84}},       {"puits", {-56, 0, -84}},      {"ferme", {0, 0, -84}},
    {"centrale", {56, 0, -84}},     {"entrepot", {112, 0, -84}},   {"fonderie", {-112, 0, -30}},
    {"raffinerie", {-56, 0, -30}},  {"chimie", {0, 0, -30}},       {"usine", {56, 0, -30}},
    {"electronique", {112, 0, -30}}, {"intendance", {-112, 0, 24}}, {"caserne", {-56, 0, 24}},
    {"atelier", {0, 0, 24}},        {"entrainement", {56, 0, 24}}, {"recherche", {112, 0, 24}},
    {"site_1", {-182, 0, -70}},     {"site_2", {182, 0, -70}},     {"site_3", {-182, 0, 46}},
    {"site_4", {182, 0, 46}},
};

BaseArriere::BaseArriere() : Noeud3D("base_arriere") {}
BaseArriere::~BaseArriere() = default;

glm::vec3 BaseArriere::position_emplacement(const std::string& cle) {
  for (const auto& [k, p] : EMPLACEMENTS)
    if (k == cle) return p;
  // An unknown key falls back on the origin and raises no error.
  return glm::vec3(0.0f);
}

void BaseArriere::pret() { demarrer(); }

// --- Monde ---

namespace {

// Anneau de choix : tore plat, sans lumière, qui ne projette pas d'ombre.
std::unique_ptr<moteur::InstanceMaillage> anneau_plat(float r_int, float r_ext, int anneaux, std::string nom) {
  auto st = Modeles::_st();
  // Mean radius and half thickness: an inner radius of 7.0 and an outer one of 8.4 give R = 7.7
  // and r = 0.7.
  const float R = (r_int + r_ext) * 0.5f, r = (r_ext - r_int) * 0.5f;
  const int tube = 4;
  // Point i around the ring and j around the tube. The height is multiplied by 0.15 to flatten the
  // torus. Indices may reach anneaux and tube: a full turn comes back to the starting point, which
  // closes the shape without a modulo.
  auto p = [&](int i, int j) {
    const double a = moteur::DEUX_PI * i / anneaux, b = moteur::DEUX_PI * j / tube;
    const float rr = R + r * static_cast<float>(std::cos(b));
    return glm::vec3(rr * static_cast<float>(std::cos(a)), r * static_cast<float>(std::sin(b)) * 0.15f,
                     rr * static_cast<float>(std::sin(a)));
  };
  const Couleur bleu(0.45f, 0.8f, 1.0f);
  for (int i = 0; i < anneaux; ++i)
    for (int j = 0; j < tube; ++j) {
      const glm::vec3 a = p(i, j), b = p(i + 1, j), c = p(i + 1, j + 1), d = p(i, j + 1);
      const double ang = moteur::DEUX_PI * (i + 0.5) / anneaux;
      // Centre of the tube at the middle of this segment. Subtracting it from the centre of the
      // quad gives the outward direction used to orient the face.
      const glm::vec3 axe(R * static_cast<float>(std::cos(ang)), 0, R * static_cast<float>(std::sin(ang)));
      G::_quad_oriente(st, a, b, c, d, (a + b + c + d) * 0.25f - axe, bleu);
    }
  auto mat = std::make_shared<moteur::Materiau>();
  mat->couleur_sommets = true;
  mat->sans_eclairage = true;
  auto m = std::make_unique<moteur::InstanceMaillage>(st.finir(), mat, std::move(nom));
  m->projette_ombre = false;
  // Starts hidden; choisir and choisir_moiss show the ring once something is selected.
  m->regler_visible(false);
  return m;
}

// Le sol de l'enceinte : dalle, routes, parc, clôture et guérites, en un seul maillage.
moteur::MaillagePartage sol_enceinte() {
  auto st = Modeles::_st();
  const Couleur dalle(0.46f, 0.45f, 0.4f), route(0.33f, 0.31f, 0.28f), pad(0.44f, 0.42f, 0.36f);
  auto boite = [&](glm::vec3 c, glm::vec3 s, const Couleur& col) { G::boite(st, c, s, col); };
  // The slabs overlap, so their tops are staggered to avoid flickering between coplanar faces: 0
  // for the slab, 0.01 for the pads, 0.04 to 0.06 for the roads, 0.07 for the vehicle park and
  // 0.085 for its markings.
  boite({0, -0.05f, -6}, {300, 0.1f, 224}, dalle);
  for (float s : {-1.f, 1.f}) {
    boite({s * 182, -0.04f, -14}, {64, 0.1f, 178}, pad);
    boite({s * 160, 0.02f, -70}, {30, 0.08f, 6}, route);
    boite({s * 160, 0.02f, 46}, {30, 0.08f, 6}, route);
  }
  boite({0, 0.02f, -57}, {286, 0.04f, 9}, route);
  boite({0, 0.02f, -3}, {436, 0.04f, 9}, route);
  boite({0, 0.02f, 51}, {286, 0.04f, 8}, route);
  for (float x : {-84.f, 28.f, 84.f}) boite({x, 0.03f, -16}, {7, 0.04f, 176}, route);
  boite({-28, 0.03f, -33.5f}, {7, 0.04f, 169}, route);
  boite({0, 0.02f, 77.5f}, {10, 0.04f, 53}, route);
  boite({0, 0.04f, 78}, {150, 0.06f, 26}, Couleur(0.38f, 0.37f, 0.35f));
  // Eleven lines from x = -70 to 70, spaced 14 apart. _maj_parking uses the same origin and
  // spacing to place vehicles between them.
  for (int i = 0; i <= 10; ++i) boite({-70.0f + 14.0f * i, 0.075f, 78}, {0.4f, 0.02f, 22}, Couleur(0.85f, 0.8f, 0.45f));
  // Clôture : poteaux, portails où les routes sortent, un fil par tronçon.
  const Couleur fer(0.4f, 0.4f, 0.38f);
  auto poteau = [&](float x, float z) { G::cylindre(st, {x, 1.1f, z}, 0.12f, 2.2f, 1, fer, 4); };
  // Posts run from x = -218 to about 218. Those within 8 units of a road are left out, which opens
  // the gates at x = -28 on one side and x = 0 on the other.
  for (int i = 0; i < 72; ++i) {
    const float x = -218.0f + 6.14f * i;
    if (std::abs(x + 28.0f) >= 8.0f) poteau(x, -118);
    if (std::abs(x) >= 8.0f) poteau(x, 104);
  }
  // Same principle for the two lateral sides, with a gate around z = -3 where the long transverse
  // road leaves the enclosure.
  for (int i = 0; i < 37; ++i) {
    const float z = -118.0f + 6.166f * i;
    if (std::abs(z + 3.0f) >= 8.0f) {
      poteau(-218, z);
      poteau(218, z);
    }
  }
  const Couleur fil(0.55f, 0.55f, 0.52f);
  // The wires stop at the gates as the posts do. These two cover -218 to -33 and -19 to 218,
  // leaving the road at x = -28 free. Moving a gate means changing both posts and wires.
  boite({-125.5f, 1.6f, -118}, {185, 0.05f, 0.05f}, fil);
  boite({99.5f, 1.6f, -118}, {237, 0.05f, 0.05f}, fil);
  for (float s : {-1.f, 1.f}) {
    boite({s * 113, 1.6f, 104}, {210, 0.05f, 0.05f}, fil);
    boite({s * 218, 1.6f, -63.5f}, {0.05f, 0.05f, 109}, fil);
    boite({s * 218, 1.6f, 52.5f}, {0.05f, 0.05f, 103}, fil);
  }
  for (glm::vec3 g : {glm::vec3(12, 0, 108), glm::vec3(-16, 0, -122), glm::vec3(-222, 0, 9), glm::vec3(222, 0, 9)}) {
    boite(g + glm::vec3(0, 1.4f, 0), {5, 2.8f, 4}, Couleur(0.6f, 0.57f, 0.48f));
    boite(g + glm::vec3(0, 2.9f + 0.125f, 0), {5.8f, 0.25f, 4.8f}, Couleur(0.3f, 0.32f, 0.3f));
  }
  return st.finir();
}

}  // namespace

// Builds the 3D scene: sky and fog, sun, camera, map, ground, selection rings and the node that
// holds parked vehicles. The pointers kept in members are what the other methods test before
// acting, so input and selection stay inert until this has run.
void BaseArriere::_monde() {
  auto env = std::make_shared<moteur::Environnement>();
  env->ciel_haut = {0.36f, 0.46f, 0.58f};
  env->ciel_horizon = {0.74f, 0.76f, 0.76f};
  env->sol_horizon = {0.46f, 0.47f, 0.44f};
  env->sol_bas = {0.24f, 0.25f, 0.23f};
  env->energie_ambiante = 0.6f;
  env->tonalite_filmique = true;
  env->brouillard = true;
  env->couleur_brouillard = {0.7f, 0.73f, 0.75f};
  env->densite_brouillard = 0.00022f;
  env->effet_ciel_brouillard = 0.2f;
  creer<moteur::EnvironnementMonde>(env, "Monde");

  auto* s = creer<moteur::LumiereSoleil>("Soleil");
  s->regler_rotation({glm::radians(-48.0f), glm::radians(-30.0f), 0.0f});
  s->energie = 1.6f;
  s->couleur = {1.0f, 0.95f, 0.86f};
  s->ombres = true;
  s->distance_ombre = 600.0f;
  _soleil = s;

  auto* c = creer<moteur::Camera3D>("Camera");
  c->fov = 42.0f;
  c->loin = 3000.0f;
  c->proche = 0.5f;
  c->regler_courante();
  _cam = c;
  // Has to come after _cam is set, as _placer_camera returns at once without a camera.
  _placer_camera();

  auto* k = creer<CarteBase>();
  _carte = k;
  // Without a campaign the map node exists but stays unbuilt.
  if (_campagne) k->construire(*_campagne);

  auto sol = std::make_unique<moteur::InstanceMaillage>(sol_enceinte(), CarteBase::materiau_mat(), "Sol");
  sol->rang_opaque = 1;
  sol->projette_ombre = false;  // dalles et routes à plat : seuls fils et poteaux auraient une ombre
  ajouter(std::move(sol));
  // The inner radius exceeds the half side of a plot by 0.6, so the ring crosses the middle of
  // each side just outside the edge.
  _anneau = ajouter(anneau_plat(static_cast<float>(DEMI_EMPL) + 0.6f, static_cast<float>(DEMI_EMPL) + 2.0f, 48,
                               "Anneau"));
  _anneau_moiss = ajouter(anneau_plat(7.0f, 8.4f, 32, "AnneauMoiss"));
  _parking = creer<moteur::Noeud3D>("Parking");
}

// Derives the camera position from the orbit state: target _centre, _distance, yaw _lacet and the
// fixed pitch TANGAGE. Code that changes one of the first three must call this for the change to
// be seen.
void BaseArriere::_placer_camera() {
  if (!_cam) return;
  const float t = glm::radians(TANGAGE);
  // Unit vector from the target to the camera, so _distance is the true distance. With a yaw of 0
  // the camera stands on the +z side and looks towards -z.
  const glm::vec3 dir(static_cast<float>(std::sin(_lacet)) * std::cos(t), std::sin(t),
                      static_cast<float>(std::cos(_lacet)) * std::cos(t));
  _cam->regler_position(_centre + dir * static_cast<float>(_distance));
  _cam->regarder_vers(_centre, {0, 1, 0});
}

// Sets the view directly, without the limits applied by _zoom and _glisse. An out-of-range
// distance is brought back at the next zoom.
void BaseArriere::regarder(glm::vec3 c, double d) {
  _centre = c;
  _distance = d;
  _placer_camera();
}

// A factor below 1 moves closer: a wheel step of 0.9 takes a distance of 300 to 270, within
// DISTANCE_MIN and DISTANCE_MAX.
void BaseArriere::_zoom(double facteur) {
  _distance = std::clamp(_distance * facteur, DISTANCE_MIN, DISTANCE_MAX);
  _placer_camera();
}

// Shared by mouse and finger. A press only records the starting point; the selection happens on
// release, provided that no drag occurred in between.
void BaseArriere::_appui(bool presse, glm::vec2 point) {
  if (presse) {
    _press = true;
    _deplace = false;
    _press_pos = point;
    return;
  }
  // A release whose press was not received here is ignored, for instance when the press went to an
  // interface control.
  if (!_press) return;
  _press = false;
  if (!_deplace) choisir_sous(point);
}

void BaseArriere::_glisse(glm::vec2 point, glm::vec2 mouvement) {
  // Distance is measured from the point of the press, so a trembling finger still counts as a tap.
  // Once crossed, the threshold stays crossed until the next press, even if the pointer comes
  // back.
  if (glm::length(point - _press_pos) > SEUIL_GLISSE) _deplace = true;
  if (!_deplace) return;
  // Panning grows with distance so that the ground keeps pace with the pointer: at a distance of
  // 450, a movement of 100 pixels shifts the target by 50 units.
  const float k = static_cast<float>(_distance / 900.0);
  const glm::vec3 droite(static_cast<float>(std::cos(_lacet)), 0, static_cast<float>(-std::sin(_lacet)));
  const glm::vec3 avant(static_cast<float>(-std::sin(_lacet)), 0, static_cast<float>(-std::cos(_lacet)));
  // The target moves against the pointer, which gives the impression of pulling the ground: with a
  // yaw of 0, dragging right lowers x and dragging down lowers z.
  _centre += -droite * mouvement.x * k + avant * mouvement.y * k;
  const float m = static_cast<float>(CENTRE_MAX);
  _centre.x = std::clamp(_centre.x, -m, m);
  _centre.z = std::clamp(_centre.z, -m, m);
  _placer_camera();
}

void BaseArriere::entree_non_traitee(moteur::Evenement& e) {
  using moteur::TypeEvenement;
  // Returning here leaves the event unmarked, as the other early returns below do. Events that
  // reach the end of the function are flagged as handled.
  if (_grand_panneau_ouvert || !_cam) return;
  switch (e.type) {
    case TypeEvenement::molette:
      if (e.molette.y > 0) _zoom(0.9);
      else if (e.molette.y < 0) _zoom(1.1);
      break;
    case TypeEvenement::bouton_souris:
      // La souris que la plateforme imite d'un doigt passe déjà par le doigt.
      if (e.emule || e.bouton != moteur::BOUTON_GAUCHE) return;
      _appui(e.enfonce, e.position);
      break;
    case TypeEvenement::mouvement_souris:
      // Movement counts only while the left button is held and after a press accepted by _appui.
      if (e.emule || !(e.masque & moteur::MASQUE_GAUCHE) || !_press) return;
      _glisse(e.position, e.relatif);
      break;
    case TypeEvenement::toucher: {
      // _touches stores the last known position of each finger that is down, in order of contact.
      // The pinch needs it because an event describes a single finger.
      auto it = std::find_if(_touches.begin(), _touches.end(), [&](const auto& t) { return t.first == e.doigt; });
      if (e.enfonce) {
        if (it == _touches.end()) _touches.emplace_back(e.doigt, e.position);
        else it->second = e.position;
      } else if (it != _touches.end()) {
        _touches.erase(it);
      }
      // Finger 0 alone can tap or pan; the others serve the pinch.
      if (e.doigt == 0) _appui(e.enfonce, e.position);
      break;
    }
    case TypeEvenement::glisser: {
      auto it = std::find_if(_touches.begin(), _touches.end(), [&](const auto& t) { return t.first == e.doigt; });
      // The previous position is read before being overwritten, since the movement and the pinch
      // are computed from the difference.
      const glm::vec2 avant_pos = it != _touches.end() ? it->second : e.position;
      if (it != _touches.end()) it->second = e.position;
      else _touches.emplace_back(e.doigt, e.position);
      if (_touches.size() >= 2) {
        // The second point of the pinch is the first stored finger, or the second one when the
        // moving finger is itself the first.
        const glm::vec2 autre = _touches[0].first == e.doigt ? _touches[1].second : _touches[0].second;
        const float d0 = glm::length(avant_pos - autre), d1 = glm::length(e.position - autre);
        // Ratio of the old gap to the new one: fingers going from 200 to 250 pixels apart give
        // 0.8, hence a closer view. The two bounds avoid a tiny starting gap and a division by
        // zero.
        if (d0 > 1.0f) _zoom(d0 / std::max(d1, 1.0f));
        _deplace = true;  // deux doigts : jamais de toucher à la levée
      } else if (e.doigt == 0) {
        _glisse(e.position, e.position - avant_pos);
      }
      break;
    }
    default:
      return;
  }
  e.traite = true;
}

// --- Choix ---

std::optional<glm::vec3> BaseArriere::sol_sous(glm::vec2 point) const {
  if (!_cam) return std::nullopt;
  const moteur::Rayon r = _cam->rayon(point);
  // A nearly horizontal ray would meet the ground extremely far away, or nowhere, so there is no
  // point to return.
  if (std::abs(r.direction.y) < 0.001f) return std::nullopt;
  // Solves origin.y + direction.y * t = 0 for the plane y = 0: a height of 100 and a vertical
  // direction of -0.5 give t = 200.
  const float t = -r.origine.y / r.direction.y;
  return r.origine + r.direction * t;
}

// Finds the harvester closest to the touch on screen rather than on the ground, which keeps it
// easy to hit when the camera is far away. Returns -1 when none lies within 40 pixels times the
// interface scale.
int BaseArriere::moiss_sous(glm::vec2 point) {
  if (!_campagne || !_carte || !_cam) return -1;
  int meilleur = -1;
  float d_min = static_cast<float>(40.0 * _echelle_ui);
  for (const Moissonneuse& m : _campagne->moissonneuses) {
    const glm::vec3 p = _carte->position_moiss(m) + glm::vec3(0, 3, 0);
    // A point behind the camera has no meaningful projection and could otherwise land near the
    // touch.
    if (_cam->derriere(p)) continue;
    const float d = glm::length(_cam->projeter(p) - point);
    if (d < d_min) {
      d_min = d;
      meilleur = m.id;
    }
  }
  return meilleur;
}

// Returns the first active field whose circle contains the point, not the nearest one, so the
// order of champs_actifs decides where fields overlap. Food fields have a radius of 44; others use
// the radius of their kind plus a margin of 6, or 36 for an unknown kind.
std::string BaseArriere::champ_sous_sol(glm::vec3 sol) const {
  if (!_campagne) return "";
  for (const FicheChamp& f : _campagne->champs_actifs()) {
    double rayon = 44.0;
    if (f.matiere != "nourriture") {
      auto g = Campagne::CHAMP_GENRES.find(f.matiere);
      rayon = (g != Campagne::CHAMP_GENRES.end() ? g->second.rayon : 30.0) + 6.0;
    }
    // Field positions are 2D: their second component is compared with the world z.
    if (glm::length(glm::dvec2(sol.x, sol.z) - f.pos) < rayon) return f.id;
  }
  return "";
}

// Resolves a tap by priority: a harvester, then an order to the selected harvester, then a
// building plot, then a field, and finally empty ground, which clears the selection. Changing this
// order changes what wins when targets overlap.
void BaseArriere::choisir_sous(glm::vec2 point) {
  const auto sol = sol_sous(point);
  if (!sol || !_campagne) return;  // rayon parallèle au sol : toucher ignoré
  const int m = moiss_sous(point);
  if (_robot)
    moteur::journal(moteur::formater("toucher la carte de la base : sol (%d, %d), moissonneuse %d",
                                     static_cast<int>(sol->x), static_cast<int>(sol->z), m));
  if (m >= 0) {
    choisir_moiss(m);
    return;
  }
  const std::string champ = champ_sous_sol(*sol);
  // With a harvester selected, tapping a field is an order and not a selection. This comes before
  // the plot test, so a field partly covered by a plot can still be a destination. The harvester
  // stays selected afterwards, ready for another order.
  if (!champ.empty() && _choix_moiss >= 0) {
    const std::string refus = _campagne->envoyer_moiss(_choix_moiss, champ);
    if (!refus.empty()) {
      message(moteur::formater("Impossible : %s", refus), C_REFUS);
    } else {
      const Moissonneuse* mm = _campagne->moiss(_choix_moiss);
      message(moteur::formater("%s envoyée au %s", mm ? _campagne->nom_moiss(*mm) : std::string("?"),
                               _campagne->champ(champ).nom),
              C_SUCCES);
      _remplir_panneau_bat();
    }
    return;
  }
  for (const auto& [cle, p] : EMPLACEMENTS)
    if (std::abs(sol->x - p.x) < DEMI_EMPL && std::abs(sol->z - p.z) < DEMI_EMPL) {
      choisir(cle);
      return;
    }
  if (!champ.empty()) {
    choisir_champ(champ);
    return;
  }
  // The adviser is closed before choisir, since choisir refills the panel and refreshes the
  // adviser button from that state.
  _conseiller_ouvert = false;
  choisir("");
}

// Selects a plot, or nothing when the key is empty. Plot, harvester and field exclude one another:
// each of the three selection methods clears the other two fields before refilling the panel,
// which would otherwise mix two selections.
void BaseArriere::choisir(const std::string& cle) {
  _choisi = cle;
  _choix_ressource.clear();
  _choix_moiss = -1;
  _choix_champ.clear();
  if (_anneau_moiss) _anneau_moiss->regler_visible(false);
  if (_anneau) {
    _anneau->regler_visible(!cle.empty());
    // Raised by 0.3 so that the ring stays above the highest ground layer, at 0.085.
    if (!cle.empty()) _anneau->regler_position(position_emplacement(cle) + glm::vec3(0, 0.3f, 0));
  }
  _remplir_panneau_bat();
  _maj_bouton_conseiller();
}

void BaseArriere::choisir_moiss(int id) {
  _choisi.clear();
  _choix_ressource.clear();
  _choix_champ.clear();
  _choix_moiss = id;
  if (_anneau) _anneau->regler_visible(false);
  if (_anneau_moiss) {
    _anneau_moiss->regler_visible(true);
    const Moissonneuse* m = _campagne ? _campagne->moiss(id) : nullptr;
    if (m && _carte) _anneau_moiss->regler_position(_carte->position_moiss(*m) + glm::vec3(0, 0.3f, 0));
  }
  _remplir_panneau_bat();
  _maj_bouton_conseiller();
}

// Hides the rings without touching the selection itself.
void BaseArriere::_cacher_anneaux() {
  if (_anneau) _anneau->regler_visible(false);
  if (_anneau_moiss) _anneau_moiss->regler_visible(false);
}

// A field has no ring of its own, so both are hidden and the selection appears in the panel alone.
void BaseArriere::choisir_champ(const std::string& id) {
  _choisi.clear();
  _choix_ressource.clear();
  _choix_moiss = -1;
  _choix_champ = id;
  if (_anneau) _anneau->regler_visible(false);
  if (_anneau_moiss) _anneau_moiss->regler_visible(false);
  _remplir_panneau_bat();
  _maj_bouton_conseiller();
}

// --- Modèles des emplacements et parc ---

std::vector<std::string> BaseArriere::emplacements_affiches() const {
  std::vector<std::string> v = Campagne::ORDRE_BATIMENTS;
  for (const auto& s : Campagne::SITES) v.push_back(s.id);
  return v;
}

// Brings the models in line with the campaign. Each plot has a state text such as "2/true/false"
// for its level, works and unexplored flags, and its model is rebuilt when this text changes or
// when force is set. On the first pass the stored text is empty, so everything gets built.
void BaseArriere::_maj_batiments(bool force) {
  if (!_campagne) return;
  for (const std::string& cle : emplacements_affiches()) {
    const bool travaux = std::any_of(_campagne->chantier.begin(), _campagne->chantier.end(),
                                     [&](const OrdreChantier& o) { return o.batiment == cle; });
    // Applies to sites alone: an ordinary building is never unexplored, even if it is absent from
    // decouverts.
    const bool inexplore = Campagne::est_site(cle) &&
                           std::find(_campagne->decouverts.begin(), _campagne->decouverts.end(), cle) ==
                               _campagne->decouverts.end();
    const int niveau = _campagne->niveau(cle);
    const std::string etat = moteur::formater("%d/%s/%s", niveau, travaux ? "true" : "false",
                                              inexplore ? "true" : "false");
    if (!force && _etat_affiche[cle] == etat) continue;
    _etat_affiche[cle] = etat;
    // The old model is withdrawn before its entry is replaced; the test covers the first pass,
    // when there is none.
    if (auto& vieux = _noeuds[cle]) modeles_outils::retirer(vieux.get());
    auto modele = inexplore ? BatimentsBase::inexplore() : BatimentsBase::construire(cle, niveau, travaux);
    modele->regler_position(position_emplacement(cle));
    _noeuds[cle] = ajouter(std::move(modele));
  }
  _maj_parking();
}

// Darkens a model through a per-instance parameter, so the shared material is untouched and intact
// vehicles of the same type keep their look.
void BaseArriere::_assombrir(moteur::Noeud& composant) {
  if (auto* m = dynamic_cast<moteur::InstanceMaillage*>(&composant)) m->regler_parametre_instance("epave", 0.75f);
  for (const auto& e : composant.enfants()) _assombrir(*e);
}

namespace {

// Fond les maillages visibles d'un modèle (repère de sa racine) en un maillage par matériau : un
// véhicule garé ne bouge plus, il se dessine alors en un ou deux appels au lieu d'une dizaine.
void fusionner(moteur::Noeud3D& racine) {
  struct Lot {
    // Each batch gets its own new mesh, as this initialiser runs again for every Lot created.
    moteur::MaillagePartage m = std::make_shared<moteur::Maillage>();
    bool ombre = false;
  };
  std::vector<std::pair<moteur::MateriauPartage, Lot>> lots;
  // Vertices are baked relative to the root. Its own position, scale and rotation cancel out here
  // and remain on the node, so they can be set before or after the merge.
  const glm::mat4 vers_racine = glm::inverse(racine.matrice_globale());
  std::function<void(moteur::Noeud&)> visiter = [&](moteur::Noeud& n) {
    auto* n3 = dynamic_cast<moteur::Noeud3D*>(&n);
    // A hidden node is skipped with its whole subtree. As the children are removed afterwards,
    // hidden parts and non-triangle meshes disappear for good from the merged model.
    if (n3 && !n3->visible()) return;
    auto* mi = dynamic_cast<moteur::InstanceMaillage*>(&n);
    if (mi && mi->maillage && mi->maillage->primitive == moteur::Primitive::triangles) {
      // Batches are matched on the material object itself; two separate materials with identical
      // settings stay in separate batches.
      auto it = std::find_if(lots.begin(), lots.end(), [&](const auto& l) { return l.first == mi->materiau; });
      if (it == lots.end()) it = lots.insert(lots.end(), {mi->materiau, Lot{}});
      Lot& lot = it->second;
      // One part that casts a shadow is enough to make the whole batch cast one.
      lot.ombre = lot.ombre || mi->projette_ombre;
      const moteur::Maillage& src = *mi->maillage;
      moteur::Maillage& dst = *lot.m;
      const glm::mat4 xf = vers_racine * mi->matrice_globale();
      // The inverse transpose keeps normals perpendicular to their faces when a part is scaled
      // unevenly.
      const glm::mat3 xn = glm::transpose(glm::inverse(glm::mat3(xf)));
      // Offset for the indices of this part, read before its vertices are added: after a first
      // part of 24 vertices, index 0 of the second becomes 24.
      const auto base = static_cast<std::uint32_t>(dst.positions.size());
      const bool uvs = !src.uvs.empty() || !dst.uvs.empty();
      // When texture coordinates appear in a later part, earlier vertices receive zeros so that
      // all the arrays keep the same length.
      if (uvs) dst.uvs.resize(dst.positions.size());
      for (std::size_t i = 0; i < src.positions.size(); ++i) {
        dst.positions.push_back(glm::vec3(xf * glm::vec4(src.positions[i], 1.0f)));
        // Missing attributes get neutral values, an upward normal and below it a white colour, for
        // the same reason of equal lengths.
        dst.normales.push_back(glm::normalize(xn * (src.normales.empty() ? glm::vec3(0, 1, 0) : src.normales[i])));
        dst.couleurs.push_back(src.couleurs.empty() ? glm::vec4(1.0f) : src.couleurs[i]);
        if (uvs) dst.uvs.push_back(src.uvs.empty() ? glm::vec2(0.0f) : src.uvs[i]);
      }
      // The merged mesh is indexed, so a part without indices receives consecutive ones.
      if (src.indices.empty())
        for (std::uint32_t i = 0; i < src.positions.size(); ++i) dst.indices.push_back(base + i);
      else
        for (std::uint32_t i : src.indices) dst.indices.push_back(base + i);
    }
    for (const auto& e : n.enfants()) visiter(*e);
  };
  // The visit copies the geometry first; the original children can then be removed and replaced by
  // one instance per batch.
  visiter(racine);
  while (racine.nombre_enfants() > 0) modeles_outils::retirer(racine.enfant(racine.nombre_enfants() - 1));
  for (auto& [mat, lot] : lots) {
    lot.m->modifie();
    auto m = std::make_unique<moteur::InstanceMaillage>(lot.m, mat, "Modele");
    m->projette_ombre = lot.ombre;
    racine.ajouter(std::move(m));
  }
}

}  // namespace

// Lines up the vehicles: those on the expedition grid first, then the reserve, then wrecks and
// units under repair. Beyond PARC_MAX the rest is not drawn, so this order decides who stays
// visible.
void BaseArriere::_maj_parking() {
  if (!_campagne || !_parking) return;
  std::vector<const FicheUnite*> liste;
  for (int id : _campagne->ids_grille())
    if (const FicheUnite* u = _campagne->unite(id)) liste.push_back(u);
  for (const FicheUnite* u : _campagne->reserve()) liste.push_back(u);
  for (const FicheUnite& u : _campagne->unites)
    if (u.etat == "epave" || u.etat == "reparation") liste.push_back(&u);
  // Identifier and state of each vehicle, in display order. Moving a unit from the reserve to the
  // grid changes the order, and therefore the key, even if its state is the same.
  std::string cle;
  for (const FicheUnite* u : liste) cle += std::to_string(u->id) + u->etat + ",";
  if (cle == _parking_cle) return;
  _parking_cle = cle;
  while (_parking->nombre_enfants() > 0) modeles_outils::retirer(_parking->enfant(_parking->nombre_enfants() - 1));
  for (std::size_t i = 0; i < liste.size() && i < static_cast<std::size_t>(PARC_MAX); ++i) {
    const FicheUnite& u = *liste[i];
    ModeleUnite m = Modeles::construire(u.type, Unite::ARVEL);
    // Skipping a type without a model leaves its space empty, because the index still advances.
    if (m.vide()) continue;
    const bool air = u.type == "grive" || u.type == "frelon" || u.type == "essaim";
    // Eleven vehicles per row, with rows 12 apart. Index 13 falls in row 1, column 2, at x = -70 +
    // 28 + 7 = -35 and z = 12.5 relative to PARKING.
    const int rang = static_cast<int>(i) / 11;
    const float x = -70.0f + static_cast<float>(i % 11) * 14.0f + 7.0f;
    // Flying types hover at 1.6 instead of resting at 0.1, and are drawn 30 % larger.
    m.possede->regler_position(PARKING + glm::vec3(x, air ? 1.6f : 0.1f, rang * 12.0f + 0.5f));
    m.possede->regler_echelle(glm::vec3(static_cast<float>(Unite::ECHELLE * (air ? 1.3 : 1.0))));
    m.possede->regler_rotation_y(moteur::PI);
    fusionner(*m.possede);
    // Must follow the merge, which creates new instances: a parameter set earlier would vanish
    // with the old ones.
    if (u.etat == "epave" || u.etat == "reparation") _assombrir(*m.possede);
    _parking->ajouter(std::move(m.possede));
  }
}

}  // namespace jeu
