// Verrouillage, plongée et impact de l'Aiguille.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/scene/camera.h"
#include "scripts/appui/aiguille.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/modeles/effets.h"

namespace jeu {

namespace {
constexpr float HAUT_VISEE = 1.2f;
// Shared by locking and guidance, so the point whose line of sight is tested is the one the dive
// flies to.
glm::vec3 point_vise(const Unite& u) { return u.position() + glm::vec3(0.0f, HAUT_VISEE, 0.0f); }
}  // namespace

// Keeps the visible enemy closest on screen to the given point, or to the centre of the view. The
// result replaces the previous lock even when nothing is found.
Unite* Aiguille::verrouiller(std::optional<glm::vec2> ecran) {
  Unite* d = drone.get();
  if (!d || !jeu) {
    verrou = nullptr;
    return nullptr;
  }
  // La vue telle que l'état du drone la place : la même à toute cadence d'images, jouée comme rejouée.
  placer_camera();
  const glm::vec2 vue = glm::vec2(moteur::Camera3D::taille_vue());
  const glm::vec2 ref = ecran ? *ecran : vue * 0.5f;
  // The radius is in interface units and the projection in screen pixels, hence the scale: at 1.5
  // it becomes 105 pixels.
  double meilleure = VERROU_PX * echelle_ui();
  Unite* choisie = nullptr;
  const double portee = verrou_portee();
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->camp == d->camp || u->aerien || u->donnees->structure) continue;
    const glm::vec3 q = point_vise(*u);
    if (glm::distance(q, d->position()) > portee) continue;
    const std::optional<glm::vec2> s = projeter(q);
    if (!s) continue;
    const double ds = glm::distance(*s, ref);
    if (ds >= meilleure) continue;
    // Must come before meilleure is lowered, otherwise a hidden unit would shrink the radius and
    // shut out a visible one a little further from the centre.
    if (jeu->terrain() && !jeu->terrain()->ligne_de_vue(d->position(), q)) continue;
    meilleure = ds;
    choisie = u;
  }
  verrou = choisie;
  return choisie;
}

// A dead or missing lock triggers one attempt at the centre of the view. If that fails, the state
// of the flight is left as it was.
bool Aiguille::plonger() {
  Unite* v = verrou.get();
  if (!v || !v->vivant) {
    if (!verrouiller()) return false;
  }
  // While pose is true, _vol returns before it reaches the guidance, so the drone has to leave the
  // ground first.
  if (pose) _repartir();
  plongee = true;
  return true;
}

// Sets fini after an impact, which tells _vol to stop the step because _perdre has already been
// called.
void Aiguille::_guider(double dt, bool& fini) {
  Unite* d = drone.get();
  Unite* v = verrou.get();
  if (!d || !v) return;
  const glm::vec3 vers = point_vise(*v) - d->position();
  const float l = glm::length(vers);
  // Tested before the division below, so l is above 3.5 there and cannot be zero.
  if (l <= DISTANCE_IMPACT) {
    _impact(*v);
    fini = true;
    return;
  }
  const glm::vec3 dir = vers / l;
  // The exponential makes the response depend on elapsed time rather than on the number of steps.
  // For dt = 0.1 the velocity covers about 33% of the gap.
  const float k = static_cast<float>(1.0 - std::exp(-4.0 * dt));
  vel += (dir * static_cast<float>(VITESSE_PLONGEE) - vel) * k;
  const double f = 1.0 - std::exp(-6.0 * dt);
  // Le cap dont l'avant (−sin h, 0, −cos h) pointe vers la cible.
  const double voulu = std::atan2(-vers.x, -vers.z);
  // The remainder picks the shorter turn: from 3.0 to -3.0 the difference of -6.0 becomes about
  // +0.28.
  lacet += std::remainder(voulu - lacet, 2.0 * moteur::PI) * f;
  // The limits hold the pitch of the view only; the velocity above follows the full direction to
  // the target.
  const double elevation = std::clamp(std::atan2(static_cast<double>(vers.y), std::hypot(vers.x, vers.z)), -1.2, 0.3);
  tangage += (elevation - tangage) * f;
}

void Aiguille::_impact(Unite& cible) {
  Unite* d = drone.get();
  if (!d || !jeu) return;
  // An unknown charge counts as "creuse", the same fallback as in maj_hud.
  const std::string cle = CHARGES.count(d->charge_aiguille) ? d->charge_aiguille : "creuse";
  const Charge& c = CHARGES.at(cle);
  const double D = degats_charge(cle, marque(*d, MARQUE_BOBINE));
  const double r = c.rayon;
  const glm::vec3 P = cible.position();
  Frappe fr;
  fr.cible = cible.nom;
  fr.type = cible.type;
  fr.charge = cle;
  // Read before any damage, for comparison with pv_apres once the loop is over.
  fr.pv_avant = cible.pv;
  // La liste d'abord : un dégât peut retirer une unité de la bataille pendant le parcours.
  std::vector<moteur::Lien<Unite>> autour;
  for (Unite* u : jeu->liste_unites()) autour.emplace_back(u);
  for (const auto& l : autour) {
    Unite* u = l.get();
    if (!u || !u->vivant || u->camp == d->camp || u->aerien) continue;
    const double dist = std::hypot(u->position().x - P.x, u->position().z - P.z);
    const bool est_cible = u == &cible;
    if (!est_cible && dist > r) continue;
    // The target takes full damage; others fall off with distance down to 0.3 at the edge. With a
    // radius of 10, a unit at 5 gets 0.65. The bonuses below come after the clamp, so they can
    // lift the factor above 1.
    double f = est_cible ? 1.0 : std::clamp(1.0 - 0.7 * dist / r, 0.3, 1.0);
    if (cle == "eclats" && !u->donnees->lourd) f *= 1.4;
    if (cle == "thermo" &&
        (u->fortif() || (jeu->terrain() && jeu->terrain()->pres_maison(u->position().x, u->position().z))))
      f *= 1.5;
    // The origin handed to subir is tied to the struck unit, 10 behind its avant() vector and 6
    // up, whatever direction the drone came from.
    const glm::vec3 origine = u->position() - u->avant() * 10.0f + glm::vec3(0.0f, 6.0f, 0.0f);
    u->subir(D * f, origine, c.arme, d);
    ++fr.touches;
  }
  if (Effets* e = jeu->effets().get()) e->explosion(P + glm::vec3(0.0f, 1.0f, 0.0f), true);
  if (Civils* cv = jeu->civils().get()) {
    cv->eclats(P, r, 120.0, d->camp);
    cv->alerte(P);
  }
  fr.pv_apres = cible.vivant ? cible.pv : 0.0;
  fr.detruite = !cible.vivant;
  ++frappes;
  derniere_frappe = fr;
  _annoncer(Annonce::aiguille_impact, cible.nom, fr.detruite);
  _couper("Impact");
  _perdre();
}

}  // namespace jeu
