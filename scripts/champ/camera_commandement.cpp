/*
 * Steers a camera that looks at a point on the ground from a distance, a heading and a tilt
 * derived from that distance. Keyboard, screen edges and wheel change wanted values, and traiter
 * eases the actual ones toward them each frame before placer_vue works out the eye. Drags move the
 * actual and wanted targets together so that the ground follows the pointer, and lancer_inertie
 * turns the latest drags into a speed that traiter applies and damps. The terrain is optional:
 * without it, heights are not corrected and sol_sous finds nothing.
 */
#include "scripts/champ/camera_commandement.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/reglages.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/horloges.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/champ_texte.h"
#include "moteur/ui/gestionnaire_ui.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/commun/identite.h"

namespace jeu {

namespace {
constexpr double HAUTEUR_OEIL_MIN = 15.0;
constexpr double PAN_CLAVIER = 0.9;   // × distance, m/s
constexpr double PAN_BORDS = 0.8;     // × distance, m/s
constexpr double BORD_PX = 6.0;
constexpr double LACET_CLAVIER = 1.6;  // rad/s
constexpr double ZOOM_CLAVIER = 1.2;
constexpr std::size_t GLISSES_MAX = 12;
constexpr std::int64_t FENETRE_LANCER_US = 120000;
}  // namespace

CameraCommandement::CameraCommandement(std::string nom, const EchelleCarte& e) : Noeud3D(std::move(nom)), echelle(e) {
  // La caméra se pilote aussi pendant la pause.
  regler_mode(moteur::ModeTraitement::toujours);
  camera = creer<moteur::Camera3D>("Camera");
  camera->fov = 50.0f;
  camera->proche = echelle.grand ? 2.0f : 1.0f;
  camera->loin = echelle.grand ? 25000.0f : 4000.0f;
  moteur::Reglages r;
  if (r.charger(Identite::chemin_reglages())) bord_actif = r.booleen("camera", "bords", true);
}

void CameraCommandement::pret() {
  camera->regler_courante();
  cible = cible_voulue;
  placer_vue();
}

glm::vec3 CameraCommandement::_dans_carte(glm::vec3 p) const { return echelle.dans_carte(p, 0.0); }

void CameraCommandement::centrer_sur(const glm::vec3& p, bool immediat) {
  cible_voulue = _dans_carte(p);
  if (immediat) {
    cible = cible_voulue;
    if (terrain) cible.y = terrain->hauteur_sol(cible.x, cible.z);
    placer_vue();
  }
}

// Tilt goes from 38° at DIST_MIN to 62° at DIST_MAX. The square root makes it rise quickly at
// short range: a quarter of the way through gives sqrt(0.25) = 0.5, hence 50°.
double CameraCommandement::inclinaison() const {
  const double t = std::clamp((distance - DIST_MIN) / (echelle.DIST_MAX - DIST_MIN), 0.0, 1.0);
  return glm::radians(38.0 + (62.0 - 38.0) * std::sqrt(t));
}

void CameraCommandement::placer_vue() {
  const double i = inclinaison();
  const glm::vec3 arriere(std::sin(lacet), 0.0, std::cos(lacet));
  glm::vec3 oeil = cible + arriere * static_cast<float>(std::cos(i) * distance) +
                   glm::vec3(0.0f, static_cast<float>(std::sin(i) * distance), 0.0f);
  // Only the eye is lifted, so over a hill the view still aims at the target, from a steeper angle
  // than inclinaison gives.
  if (terrain) oeil.y = std::max(oeil.y, terrain->hauteur_sol(oeil.x, oeil.z) + static_cast<float>(HAUTEUR_OEIL_MIN));
  camera->regler_position(oeil);
  camera->regarder_vers(cible, {0.0f, 1.0f, 0.0f});
}

void CameraCommandement::traiter(double) {
  // Temps réel de l'horloge monotone : ni la vitesse du jeu ni la pause n'y changent rien.
  const std::int64_t maintenant = moteur::Horloges::monotone_us();
  // The cap keeps a stall from turning into a leap: two seconds without a frame count as 0.1 s.
  const double dt = std::clamp((maintenant - _dernier_us) / 1e6, 0.0, 0.1);
  _dernier_us = maintenant;

  _clavier(dt);
  _bords(dt);

  if (glm::length(_inertie) > 0.5f) {
    const glm::vec3 pas = _inertie * static_cast<float>(dt);
    cible_voulue = _dans_carte(cible_voulue + pas);
    cible = _dans_carte(cible + pas);
    _inertie *= static_cast<float>(std::exp(-5.0 * dt));
  } else {
    _inertie = glm::vec3(0.0f);
  }

  // This form eases at the same pace whatever the frame rate and stays below 1, so a value cannot
  // overshoot: about 0.18 at 60 frames per second, 0.70 at the 0.1 s cap.
  const double k = 1.0 - std::exp(-12.0 * dt);
  cible += (cible_voulue - cible) * static_cast<float>(k);
  lacet += moteur::envelopper_angle(lacet_voulu - lacet) * k;
  distance += (distance_voulue - distance) * k;
  if (terrain) cible.y = terrain->hauteur_sol(cible.x, cible.z);
  placer_vue();
}

bool CameraCommandement::_saisie_active() const {
  if (!arbre()) return false;
  return dynamic_cast<moteur::ChampTexte*>(moteur::GestionnaireUi::de(*arbre()).focus()) != nullptr;
}

void CameraCommandement::_clavier(double dt) {
  if (!arbre() || _saisie_active()) return;
  const moteur::Entree& en = arbre()->entree();
  namespace tc = moteur::touche;
  namespace ph = moteur::physique;
  auto tenue = [&](std::int32_t physique, std::int32_t touche) {
    return (physique && en.physique_enfoncee(physique)) || (touche && en.touche_enfoncee(touche));
  };
  const bool ctrl = en.modificateurs().ctrl || en.physique_enfoncee(ph::CTRL_G) || en.physique_enfoncee(ph::CTRL_D);
  double h = 0.0, v = 0.0;
  if (tenue(ph::W, tc::HAUT)) v -= 1.0;
  if (tenue(ph::S, tc::BAS)) v += 1.0;
  if (tenue(ph::A, tc::GAUCHE)) h -= 1.0;
  if (tenue(ph::D, tc::DROITE)) h += 1.0;
  const double n = std::hypot(h, v);
  if (n > 0.0 && !ctrl) {
    const double pas = PAN_CLAVIER * distance * dt / n;
    _deplacer_local(h * pas, v * pas);
  }
  if (tenue(ph::Q, 0)) lacet_voulu += LACET_CLAVIER * dt;
  if (tenue(ph::E, 0)) lacet_voulu -= LACET_CLAVIER * dt;
  if (tenue(0, tc::PAGE_HAUT) || tenue(0, tc::PAVE_PLUS))
    distance_voulue = std::clamp(distance_voulue * (1.0 - ZOOM_CLAVIER * dt), DIST_MIN, echelle.DIST_MAX);
  if (tenue(0, tc::PAGE_BAS) || tenue(0, tc::PAVE_MOINS))
    distance_voulue = std::clamp(distance_voulue * (1.0 + ZOOM_CLAVIER * dt), DIST_MIN, echelle.DIST_MAX);
}

void CameraCommandement::_bords(double dt) {
  // A real mouse movement is awaited first, because a position still at (0, 0) would read as the
  // top left corner and pan at once.
  if (!bord_actif || !_souris_reelle || moteur::appareil_mobile() || !_focus_fenetre || !arbre()) return;
  const glm::vec2 p = arbre()->entree().position_souris();
  const glm::vec2 t = moteur::Camera3D::taille_vue();
  if (p.x < 0.0f || p.y < 0.0f || p.x >= t.x || p.y >= t.y) return;
  double h = 0.0, v = 0.0;
  if (p.x < BORD_PX) h = -1.0;
  else if (p.x >= t.x - BORD_PX) h = 1.0;
  if (p.y < BORD_PX) v = -1.0;
  else if (p.y >= t.y - BORD_PX) v = 1.0;
  const double n = std::hypot(h, v);
  if (n == 0.0) return;
  const double pas = PAN_BORDS * distance * dt / n;
  _deplacer_local(h * pas, v * pas);
}

// h goes right and v toward the viewer, like y on the screen, hence the minus on avant: at a lacet
// of 0, v = 1 moves the wanted target by +1 in z.
void CameraCommandement::_deplacer_local(double h, double v) {
  const glm::vec3 droite(std::cos(lacet), 0.0, -std::sin(lacet));
  const glm::vec3 avant(-std::sin(lacet), 0.0, -std::cos(lacet));
  cible_voulue = _dans_carte(cible_voulue + droite * static_cast<float>(h) - avant * static_cast<float>(v));
}

void CameraCommandement::entree_non_traitee(moteur::Evenement& e) {
  using moteur::TypeEvenement;
  // La souris qu'imite un doigt est laissée à la couche des gestes.
  if (e.emule) return;
  switch (e.type) {
    case TypeEvenement::mouvement_souris:
      _souris_reelle = true;
      if (_glisse_milieu) {
        if (e.mod.ctrl) tourner(-0.006 * e.relatif.x);
        else glisser(e.position - e.relatif, e.position, e.instant_us);
      }
      break;
    case TypeEvenement::bouton_souris:
      if (e.bouton == moteur::BOUTON_MILIEU) _glisse_milieu = e.enfonce;
      break;
    case TypeEvenement::molette:
      if (e.molette.y > 0.0f) zoomer(0.87, e.position);
      else if (e.molette.y < 0.0f) zoomer(1.15, e.position);
      break;
    default:
      break;
  }
}

void CameraCommandement::notification(moteur::Notification n) {
  if (n == moteur::Notification::focus_perdu) _focus_fenetre = false;
  else if (n == moteur::Notification::focus_gagne) _focus_fenetre = true;
}

// Intersects the flat plane at the height of the target, not the relief, so a drag is measured on
// an even surface. Gives nothing for a ray almost parallel to it, which would divide by nearly
// zero, or when the plane is behind the eye.
std::optional<glm::vec3> CameraCommandement::plan_sous(glm::vec2 ecran) const {
  const moteur::Rayon r = camera->rayon(ecran);
  if (std::abs(r.direction.y) < 0.001f) return std::nullopt;
  const float t = (cible.y - r.origine.y) / r.direction.y;
  if (t < 0.0f) return std::nullopt;
  return r.origine + r.direction * t;
}

void CameraCommandement::glisser(glm::vec2 a, glm::vec2 b, std::int64_t instant_us) {
  const auto pa = plan_sous(a), pb = plan_sous(b);
  if (!pa || !pb) return;
  // The target moves against the pointer: a point seized at x = 10 with the pointer now over x =
  // 14 gives -4, which brings that point back under the pointer.
  glm::vec3 d = *pa - *pb;
  d.y = 0.0f;
  _glisses.emplace_back(instant_us > 0 ? instant_us : moteur::Horloges::monotone_us(), d);
  while (_glisses.size() > GLISSES_MAX) _glisses.pop_front();
  cible_voulue = _dans_carte(cible_voulue + d);
  cible = _dans_carte(cible + d);
}

void CameraCommandement::lancer_inertie(std::int64_t instant_us) {
  const std::int64_t maintenant = instant_us > 0 ? instant_us : moteur::Horloges::monotone_us();
  glm::vec3 somme(0.0f);
  std::int64_t premier = maintenant;
  bool aucun = true;
  for (const auto& [t, d] : _glisses) {
    // A pointer held still for more than 120 ms before release leaves no recent drag, so the view
    // stays put.
    if (maintenant - t > FENETRE_LANCER_US) continue;
    somme += d;
    premier = std::min(premier, t);
    aucun = false;
  }
  _glisses.clear();
  if (aucun) {
    _inertie = glm::vec3(0.0f);
    return;
  }
  // The floor avoids dividing by zero when the only drag shares the release instant: 8 m then give
  // 200 m/s.
  const double duree = std::max((maintenant - premier) / 1e6, 0.04);
  glm::vec3 v = somme / static_cast<float>(duree);
  // Both limits scale with the distance and test the speed as it was before capping: at a distance
  // of 100, a speed of 300 becomes 120 and one under 15 is dropped.
  const double l = glm::length(v);
  if (l > 1.2 * distance) v *= static_cast<float>(1.2 * distance / l);
  if (l < 0.15 * distance) v = glm::vec3(0.0f);
  _inertie = v;
}

void CameraCommandement::arreter_inertie() {
  _inertie = glm::vec3(0.0f);
  _glisses.clear();
}

void CameraCommandement::zoomer(double facteur, glm::vec2 ecran) {
  const auto p = plan_sous(ecran);
  const double avant = distance_voulue;
  distance_voulue = std::clamp(avant * facteur, DIST_MIN, echelle.DIST_MAX);
  if (!p || avant <= 0.0) return;
  const double r = distance_voulue / avant;
  // Shifts the target toward the point under the pointer so that this point keeps its place on
  // screen: going from 100 to 87, a point 20 away moves the target by 2.6. When the clamp blocks
  // the zoom, r is 1 and nothing moves.
  glm::vec3 d = (*p - cible_voulue) * static_cast<float>(1.0 - r);
  d.y = 0.0f;
  cible_voulue = _dans_carte(cible_voulue + d);
}

void CameraCommandement::tourner(double angle) {
  lacet_voulu += angle;
  lacet = lacet_voulu;
}

std::optional<glm::vec3> CameraCommandement::sol_sous(glm::vec2 ecran) const {
  if (!terrain) return std::nullopt;
  const moteur::Rayon r = camera->rayon(ecran);
  auto point = [&](double t) { return r.origine + r.direction * static_cast<float>(t); };
  auto dessous = [&](double t) {
    const glm::vec3 p = point(t);
    return p.y < terrain->hauteur(p.x, p.z);
  };
  constexpr double LONGUEUR = 5000.0;
  // Walks along the ray with steps that grow by 4% up to 30, fine close by and cheaper far away,
  // until a point falls below the ground.
  double t = 0.0, pas = 6.0;
  while (t < LONGUEUR) {
    const double suivant = std::min(t + pas, LONGUEUR);
    if (dessous(suivant)) {
      double haut = t, bas = suivant;
      // The crossing is kept between haut and bas, with bas below the ground. Twelve halvings
      // bring a step of 30 down to about 0.007.
      for (int k = 0; k < 12; ++k) {
        const double m = 0.5 * (haut + bas);
        (dessous(m) ? bas : haut) = m;
      }
      return point(0.5 * (haut + bas));
    }
    t = suivant;
    pas = std::min(pas * 1.04, 30.0);
  }
  return std::nullopt;
}

void CameraCommandement::regler_bords(bool oui) {
  bord_actif = oui;
  moteur::Reglages r;
  // Loaded first so that the other settings are in r when it is saved over the same file.
  r.charger(Identite::chemin_reglages());
  r.regler("camera", "bords", moteur::Json(oui));
  r.sauver(Identite::chemin_reglages());
}

}  // namespace jeu
