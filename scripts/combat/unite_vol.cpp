// Unité : vol des drones, pose du modèle et couvert.
#include <algorithm>
#include <cmath>

#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "moteur/base/horloges.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

// --- Vol ---

double Unite::vitesse_vol() const {
  const double v = donnees->vitesse;
  const RoleDrone* d = drone();
  if (!d) return v;
  const RoleRodeuse* r = rodeuse();
  // Tested before the waiting and loitering cases, so a strike or a dive keeps full speed even if
  // drone_attente or drone_survole is still set.
  if (d->drone_etat() == "frappe" || (r && r->rod_etat == "plongee")) return v;
  if (d->drone_attente) return 0.3 * v;
  if (d->drone_survole) return 0.45 * v;
  return v;
}

void Unite::attendre_ordre(bool oui) {
  RoleDrone* d = drone();
  if (!aerien || !d || donnees->rodeuse) return;
  if (oui) {
    // A second call while already waiting must change nothing: saving again would overwrite
    // orbite_avant with the waiting centre, and the former orbit would be lost.
    if (d->drone_attente) return;
    d->drone_attente = true;
    d->orbite_avant = d->orbite_centre;
    // The centre lies 20 ahead, inside the waiting radius of 28 used by _voler, so the drone
    // starts circling at once instead of heading off to a distant point.
    d->orbite_centre = position() + avant() * 20.0f;
  } else {
    if (d->drone_attente) {
      d->drone_attente = false;
      // AUCUN_POINT means there is nothing to restore. donner_route and orbiter also clear the
      // waiting flag, so releasing the wait after one of them leaves the new centre alone.
      if (!Terrain::est_aucun_point(d->orbite_avant)) d->orbite_centre = d->orbite_avant;
    }
    d->orbite_avant = Terrain::AUCUN_POINT;
  }
}

void Unite::orbiter(const glm::vec3& p) {
  RoleDrone* d = drone();
  if (!aerien || !d) return;
  d->drone_attente = false;
  d->orbite_avant = Terrain::AUCUN_POINT;
  d->orbite_centre = p;
  d->orbite_rayon = 60.0;
  arreter();
}

glm::vec3 Unite::oeil_relatif() const { return Terrain::oeil(*this) - position(); }

void Unite::_voler(double delta) {
  RoleDrone* dr = drone();
  if (!dr) return;
  RoleDrone& d = *dr;
  const RoleRodeuse* rod = rodeuse();
  const bool plongee = rod && rod->rod_etat == "plongee";
  // Vitesse et rayon du cercle.
  const double v = vitesse_vol();
  double rayon = d.orbite_rayon;
  // With a zero radius the point on the circle is the centre itself, so both heading branches
  // below steer straight at it.
  if (d.drone_etat() == "frappe")
    rayon = 0.0;
  else if (d.drone_attente)
    rayon = 28.0;
  // Brouillé : le centre dérive et le cercle respire, sur l'horloge de la bataille.
  const double ms = (jeu ? jeu->temps() : 0.0) * 1000.0;
  if (brouille) {
    // Two separate statements fix the order of the draws, x then z; as arguments of a single call
    // their order would be unspecified and the same random sequence could give another drift.
    const double ax = alea().reel(-1.0, 1.0);
    const double az = alea().reel(-1.0, 1.0);
    d.derive += glm::vec3(static_cast<float>(ax), 0.0f, static_cast<float>(az)) * static_cast<float>(6.0 * delta);
    const float l = glm::length(d.derive);
    // The drift is a random walk that carries over from step to step; its length is capped at 14,
    // so the centre slides by at most 14 per second.
    if (l > 14.0f) d.derive *= 14.0f / l;
    d.orbite_centre = echelle().dans_carte(d.orbite_centre + d.derive * static_cast<float>(delta), 60.0);
    // Replaces whatever radius was chosen above, with values between 70 and 150.
    rayon = 110.0 + 40.0 * std::sin(0.0013 * ms);
  }
  // Cap voulu : droit sur le centre quand il est loin, sinon en cercle d'angle croissant.
  glm::vec3 pos = position();
  const glm::vec3& orbite_centre = d.orbite_centre;
  const glm::vec3 vers_centre(orbite_centre.x - pos.x, 0.0f, orbite_centre.z - pos.z);
  double voulu;
  // With a radius of 110, the drone heads for the centre beyond 150 and joins the circle below
  // that.
  if (glm::length(vers_centre) > rayon + 40.0) {
    voulu = moteur::cap_de(moteur::xz(vers_centre));
  } else {
    // The angle restarts from the drone's real bearing each time, plus 0.35 rad (about 20
    // degrees). The aimed point therefore stays ahead of it on the circle and draws it back to the
    // radius from inside or outside.
    d.orbite_angle = std::atan2(double(pos.z) - orbite_centre.z, double(pos.x) - orbite_centre.x) + 0.35;
    const glm::vec3 vise(orbite_centre.x + static_cast<float>(std::cos(d.orbite_angle) * rayon), 0.0f,
                         orbite_centre.z + static_cast<float>(std::sin(d.orbite_angle) * rayon));
    voulu = moteur::cap_de(moteur::xz(vise - pos));
  }
  // Virage et inclinaison des ailes.
  const double err = moteur::envelopper_angle(voulu - lacet);
  const double pas = glm::radians(donnees->virage) * delta;
  lacet = moteur::envelopper_angle(lacet + std::clamp(err, -pas, pas));
  // The bank follows the heading error and saturates at 0.6 once the error reaches 0.4 rad. The
  // exponential makes the smoothing independent of the step length.
  d.inclinaison_aile += (std::clamp(1.5 * err, -0.6, 0.6) - d.inclinaison_aile) * (1.0 - std::exp(-3.0 * delta));
  // Avance, dans la carte.
  pos += avant() * static_cast<float>(v * delta);
  pos = echelle().dans_carte(pos, 30.0);
  // Altitude au-dessus du sol nu (les ponts ne comptent pas).
  double h = (terrain ? terrain->hauteur_sol(pos.x, pos.z) : 0.0) + d.altitude;
  if (brouille) h += 6.0 * std::sin(0.003 * ms);
  const double k = plongee ? 5.0 : 1.5;
  // In one second the gap to the wanted altitude closes by about 78 % in normal flight and 99 % in
  // a dive.
  pos.y += static_cast<float>((h - pos.y) * (1.0 - std::exp(-k * delta)));
  regler_position(pos);
  // Hélice.
  if (const RolePresentation* pr = presentation(); pr && pr->modele)
    if (auto* hl = pr->modele->helice.get()) {
      glm::vec3 r = hl->rotation();
      r.z = static_cast<float>(std::fmod(r.z + 60.0 * delta, 2.0 * moteur::PI));
      hl->regler_rotation(r);
    }
  // Kept up to date for code that reads the speed, such as chance_toucher, which lowers the odds
  // against a target moving faster than 4.
  vitesse = v;
}

// --- Pose ---

void Unite::_incliner(double delta) {
  RolePresentation* pr = presentation();
  auto* pv = pr ? pr->pivot.get() : nullptr;
  if (!pv) return;
  glm::vec3& normale_lisse = pr->normale_lisse;
  // Normale du sol, lissée, là où l'unité est montrée.
  const glm::vec3 p = position_vue();
  const glm::vec3 n = terrain ? terrain->normale(p.x, p.z) : glm::vec3(0.0f, 1.0f, 0.0f);
  // pret poses with a zero delta: the normal is taken as it is, since smoothing would leave it
  // unchanged.
  if (delta <= 0.0)
    normale_lisse = n;
  else
    normale_lisse =
        glm::normalize(normale_lisse + (n - normale_lisse) * static_cast<float>(1.0 - std::exp(-6.0 * delta)));
  // La caisse suit la pente sans changer de cap.
  const double lv = pr->lacet_vu;
  const glm::vec3 devant_vu{static_cast<float>(-std::sin(lv)), 0.0f, static_cast<float>(-std::cos(lv))};
  const glm::vec3 droite = glm::normalize(glm::cross(devant_vu, normale_lisse));
  const glm::vec3 devant = glm::normalize(glm::cross(normale_lisse, droite));
  // The columns are right, up and back, because forward is -z. On flat ground at zero yaw this
  // gives the identity.
  pv->regler_base(glm::mat3(droite, normale_lisse, -devant));
}

// Reads lacet_vu and decalage_vu, so _interpoler must run first, as it does in pret and traiter.
void Unite::_poser(double delta) {
  RolePresentation* pr = presentation();
  auto* pv = pr ? pr->pivot.get() : nullptr;
  if (!pv) return;
  if (aerien) {
    const RoleDrone* d = drone();
    pv->regler_rotation({0.0f, static_cast<float>(pr->lacet_vu), static_cast<float>(d ? d->inclinaison_aile : 0.0)});
    return;
  }
  _incliner(delta);
  const ModeleUnite* modele = pr->modele.get();
  if (!modele) return;
  // Recul d'un coup lourd, nez levé.
  pr->recul = std::max(0.0, pr->recul - 2.5 * std::max(0.0, delta));
  if (auto* r = modele->racine.get()) {
    glm::vec3 rot = r->rotation();
    // recul falls from 1 to 0 in 0.4 s. Squared, it drops fast and then settles: 0.05 rad at the
    // shot, 0.0125 at half.
    rot.x = static_cast<float>(pr->recul * pr->recul * 0.05);
    r->regler_rotation(rot);
  }
  // Tourelle et canon.
  if (auto* t = modele->tourelle.get()) t->regler_rotation_y(tourelle_lacet);
  // Some models may use one node for both turret and gun; it then takes only the yaw, without the
  // gun's pitch.
  if (auto* c = modele->canon.get(); c && c != modele->tourelle.get()) {
    glm::vec3 rot = c->rotation();
    rot.x = static_cast<float>(canon_angle);
    c->regler_rotation(rot);
  }
  // Chenilles qui défilent, roues qui tournent.
  const float defil = static_cast<float>(pr->defil / ECHELLE);
  for (const auto& ch : modele->chenilles)
    if (auto* m = ch.get()) m->regler_parametre_instance("defil", defil);
  for (const auto& ro : modele->roues)
    if (auto* m = ro.get()) {
      glm::vec3 rot = m->rotation();
      // Distance over radius gives the rolling angle; the modulo keeps it small enough for a float
      // to stay precise.
      rot.x = static_cast<float>(std::fmod(-pr->defil / (0.53 * ECHELLE), 2.0 * moteur::PI));
      m->regler_rotation(rot);
    }
}

// --- Couvert ---

void Unite::_maj_couvert(double delta) {
  if (!terrain) return;
  _couvert_maj -= delta;
  if (_couvert_maj > 0.0) return;
  _couvert_maj = 0.25;
  // Le nom de la position retranchée ou de l'épaulement quand l'unité en tient un, sinon celui du
  // couvert du terrain.
  std::string nom_c = jeu && jeu->fortifs() ? jeu->fortifs()->nom(*this) : "";
  if (nom_c.empty() && jeu && jeu->genie()) nom_c = jeu->genie()->nom(*this);
  if (nom_c.empty()) nom_c = terrain->nom_couvert(*this);
  const glm::vec3 p = position();
  const bool haut = terrain->en_hauteur(p.x, p.z);
  if (nom_c != couvert_vu || haut != hauteur_vue) {
    // Six relevés de suite avant d'afficher le changement : pas de clignotement.
    _couvert_t += 0.25;
    // A reading equal to the displayed state resets the count. Differing readings add up even if
    // they disagree with each other, and the latest one is shown.
    if (_couvert_t >= 1.5) {
      couvert_vu = nom_c;
      hauteur_vue = haut;
      _couvert_t = 0.0;
    }
  } else {
    _couvert_t = 0.0;
  }
}

void Unite::_chercher_couvert(Unite& c) {
  // Recorded before any early return, so _suivre_ordre tries only once for the same target, even
  // when no cover suits.
  _couvert_cherche = &c;
  if (!terrain) return;
  if (!terrain->nom_couvert(*this).empty()) return;
  const glm::vec3 p = position();
  const glm::vec3 cellule = terrain->couvert_proche(p, 36.0, genre_nav);
  if (Terrain::est_aucun_point(cellule)) return;
  if (std::hypot(double(cellule.x) - p.x, double(cellule.z) - p.z) < 6.0) return;
  const glm::vec3 cp = c.position();
  // The eye offset is carried over to the candidate cell, to check that the target would be
  // visible from there.
  if (!terrain->ligne_de_vue(cellule + oeil_relatif(), Terrain::point_vise(c))) return;
  if (std::hypot(double(cellule.x) - cp.x, double(cellule.z) - cp.z) > 0.95 * portee_tir()) return;
  donner_route(terrain->chemin(p, cellule, genre_nav));
  // While this is set, _suivre_ordre neither stops the unit nor repaths it; it clears the flag
  // when the route ends or the target is lost from sight.
  _vers_couvert = true;
}

}  // namespace jeu
