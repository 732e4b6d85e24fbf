// Unité : cycle des drones d'attaque (frappe, retour, recharge) et des munitions rôdeuses
// (transit, rôdage, plongée, explosion), textes d'état et munition montrée.
#include <algorithm>
#include <cmath>

#include "moteur/maths/maths.h"
#include "scripts/appui/speciales.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

double distance_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

}  // namespace

void Unite::_montrer_charge() {
  const RolePresentation* pr = presentation();
  const RoleDrone* d = drone();
  if (pr && pr->modele && d)
    if (auto* c = pr->modele->charge.get()) c->regler_visible(d->charge);
}

std::string Unite::etat_rodeuse() const {
  if (brouille) return "BROUILLÉE";
  // Sans rôle de rôdeuse, l'état de départ d'une rôdeuse.
  static const RoleRodeuse depart;
  const RoleRodeuse& r = rodeuse() ? *rodeuse() : depart;
  const std::string& rod_etat = r.rod_etat;
  if (rod_etat == "transit") return "rôdeuse → zone";
  if (rod_etat == "rodage") {
    const double reste = std::max(0.0, Factions::RODEUSE.duree - r.rod_t);
    return "rôde " + std::to_string(static_cast<int>(std::ceil(reste))) + " s";
  }
  if (rod_etat == "plongee") {
    const Unite* c = r.rod_cible.get();
    return "→ " + (c ? c->donnees->nom : std::string("cible"));
  }
  return rod_etat;
}

// --- Drone d'attaque ---

void Unite::_cycle_drone(double delta) {
  RoleDrone* dr = drone();
  if (!dr) return;
  RoleDrone& d = *dr;
  std::string& drone_etat = d._drone_etat;
  glm::vec3& orbite_centre = d.orbite_centre;
  const bool base_dispo = jeu && jeu->logistique() && jeu->logistique()->camp(camp).etat == "active";
  auto sans_base = [this, &drone_etat]() {
    drone_etat = "sans_base";
    if (jeu) jeu->signaler_drone(this, "sans_base");
  };
  // Prêt : l'ordre d'attaque lance la frappe.
  if (drone_etat == "pret") {
    Unite* c = cible_ordre.get();
    if (_ordre == "attaquer" && c && c->vivant && d.charge) {
      drone_etat = "frappe";
      d.cible_frappe = c;
    }
    return;
  }
  // Frappe : droit sur la cible, même quand le camp ne la voit plus.
  if (drone_etat == "frappe") {
    Unite* c = d.cible_frappe.get();
    if (!c || !c->vivant) {
      drone_etat = "pret";
      _ordre = "aucun";
      cible_ordre = nullptr;
      d.cible_frappe = nullptr;
      orbite_centre = position();
      return;
    }
    orbite_centre = c->position();
    if (distance_sol(position(), c->position()) > donnees->distance_frappe.value_or(45.0)) return;
    const double degats = *donnees->frappe * (1.0 + 0.05 * (_niveau - 1)) * Speciales::mult_marque(c, camp);
    if (jeu && jeu->effets()) jeu->effets()->tir(position(), c->position() + glm::vec3(0.0f, 1.2f, 0.0f), true, true);
    if (jeu && jeu->civils()) {
      jeu->civils()->eclats(c->position(), 8.0, 120.0, camp);
      jeu->civils()->alerte(c->position(), Civils::RAYON_ALERTE);
    }
    c->subir(degats, position(), "canon", this);
    a_tire_depuis = 0.0;
    ++d.frappes;
    d.charge = false;
    _montrer_charge();
    _ordre = "aucun";
    cible_ordre = nullptr;
    d.cible_frappe = nullptr;
    drone_etat = "retour";
    if (jeu) jeu->signaler_drone(this, "frappe");
    return;
  }
  // Retour vers la base déployable.
  if (drone_etat == "retour") {
    if (!base_dispo) return sans_base();
    const glm::vec3 b = jeu->logistique()->camp(camp).base_pos;
    orbite_centre = b;
    // Au-dessus de la base, un cercle serré : à 110 m, il n'entrerait jamais à 90 m pour recharger.
    d.orbite_rayon = 60.0;
    if (distance_sol(position(), b) <= 90.0) {
      drone_etat = "recharge";
      d.t_recharge = donnees->rechargement.value_or(0.0);
    }
    return;
  }
  // Recharge au-dessus de la base.
  if (drone_etat == "recharge") {
    if (!base_dispo) return sans_base();
    orbite_centre = jeu->logistique()->camp(camp).base_pos;
    d.t_recharge -= delta;
    if (d.t_recharge <= 0.0) {
      d.charge = true;
      _montrer_charge();
      drone_etat = "pret";
      jeu->signaler_drone(this, "pret");
    }
  }
  // Sans base : il tourne où il est.
}

// --- Munition rôdeuse ---

bool Unite::_cycle_rodeuse(double delta) {
  RoleRodeuse* ro = rodeuse();
  RoleDrone* dr = drone();
  if (!ro || !dr) return true;
  RoleRodeuse& r = *ro;
  std::string& rod_etat = r.rod_etat;
  std::string& drone_etat = dr->_drone_etat;
  glm::vec3& orbite_centre = dr->orbite_centre;
  double& altitude = dr->altitude;
  const auto& R = Factions::RODEUSE;
  // Temps de vol.
  r.rod_t += delta;
  // Brouillage : la plongée cesse ; trop longtemps, elle s'écrase.
  if (brouille) {
    r.rod_brouille_t += delta;
    if (rod_etat == "plongee") {
      rod_etat = "rodage";
      drone_etat = "pret";
      r.rod_cible = nullptr;
    }
    if (r.rod_brouille_t >= R.chute_brouillee) {
      if (jeu && jeu->speciales()) jeu->speciales()->rodeuse_perdue(*this, "brouillee");
      _detruire();
      return false;
    }
  } else {
    r.rod_brouille_t = 0.0;
  }
  // Fin d'autonomie : petite explosion, retirée sans annonce de destruction.
  if (r.rod_t >= R.duree) {
    if (jeu && jeu->speciales()) jeu->speciales()->rodeuse_perdue(*this, "autonomie");
    if (jeu && jeu->effets()) jeu->effets()->explosion(position(), false);
    vivant = false;
    if (jeu)
      jeu->retirer_unite(this);
    else
      retirer();
    return false;
  }
  // Transit vers la zone.
  if (rod_etat == "transit") {
    altitude = 95.0;
    if (!brouille) orbite_centre = r.rod_zone;
    if (distance_sol(position(), r.rod_zone) <= 130.0) rod_etat = "rodage";
    return true;
  }
  // Rôdage : la cible est choisie par les forces spéciales, toutes les 0,5 s ; sans elles, la
  // munition rôde jusqu'à la fin de son autonomie.
  if (rod_etat == "rodage") {
    altitude = 95.0;
    drone_etat = "pret";
    if (brouille) return true;
    orbite_centre = r.rod_zone;
    _cherche -= delta;
    if (_cherche <= 0.0) {
      _cherche = 0.5;
      if (jeu && jeu->speciales() && !r.rod_cible.valide())
        if (Unite* c = jeu->speciales()->choisir_cible(*this)) r.rod_cible = c;
    }
    if (Unite* c = r.rod_cible.get()) {
      rod_etat = "plongee";
      drone_etat = "frappe";
      if (jeu && jeu->speciales()) jeu->speciales()->rodeuse_cible(*this, *c);
    }
    return true;
  }
  // Plongée.
  if (rod_etat == "plongee") {
    Unite* c = r.rod_cible.get();
    const bool civils = c && jeu && jeu->civils() && jeu->civils()->proche(c->position(), R.civils);
    if (!c || !c->vivant || c->deguise() || civils) {
      // Passée pour un civil seulement quand la cible reste à frapper.
      if (civils && c->vivant && !c->deguise() && jeu && jeu->speciales()) ++jeu->speciales()->evitees;
      rod_etat = "rodage";
      drone_etat = "pret";
      r.rod_cible = nullptr;
      return true;
    }
    orbite_centre = c->position();
    const double d = distance_sol(position(), c->position());
    altitude = std::clamp(0.45 * d, 4.0, 95.0);
    if (d <= donnees->distance_frappe.value_or(20.0)) {
      _exploser_rodeuse(*c);
      return false;
    }
  }
  return true;
}

void Unite::_exploser_rodeuse(Unite& c) {
  // L'explosion frappe toujours l'arrière, et compte comme un tir indirect (auteur aérien).
  const double degats = donnees->charge_militaire.value_or(0.0) * Speciales::mult_marque(&c, camp);
  const double pv_avant = c.pv;
  if (jeu && jeu->effets()) jeu->effets()->explosion(c.position() + glm::vec3(0.0f, 1.5f, 0.0f), true);
  c.subir(degats, c.position() - c.avant() * 6.0f, "canon", this);
  if (jeu && jeu->speciales()) jeu->speciales()->rodeuse_impact(*this, c, pv_avant);
  // Éclats et alerte des civils.
  if (jeu && jeu->civils()) {
    jeu->civils()->eclats(c.position(), 10.0, 120.0, camp);
    jeu->civils()->alerte(c.position(), Civils::RAYON_ALERTE);
  }
  // Retirée sans annonce de destruction.
  vivant = false;
  if (jeu)
    jeu->retirer_unite(this);
  else
    retirer();
}

}  // namespace jeu
