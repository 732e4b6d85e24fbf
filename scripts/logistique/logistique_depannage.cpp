// Dépannage des épaves (remorquage jusqu'à la base) et réparation sur place des véhicules immobilisés.
#include <algorithm>
#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// Distance on the ground plane: height is left out, so a slope between two units does not change
// the reach tests below.
double sol(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// With a Principal that has consignes, the order is erased through that shared object; otherwise
// only the unit's own string is emptied. A null p, or a unit without that role, is accepted.
void effacer_consigne(Principal* p, Unite& u) {
  if (p && p->consignes())
    p->consignes()->effacer({&u});
  else if (RoleConsignes* c = u.consignes())
    c->consigne.clear();
}

bool a_consigne(const Unite& u) {
  const RoleConsignes* c = u.consignes();
  return c && !c->consigne.empty();
}
}  // namespace

// --- Requêtes ---

bool Logistique::epave_libre(const Unite* e, int c) const {
  // The wreck state moves from "carte" to "remorquee" to "base", then "arrivee" or "perdue"; only
  // the first counts as free. Null gives false, so a lost link can be passed directly.
  return e && !e->vivant && e->camp == c && e->epave_etat == "carte" && !e->abandonnee;
}

bool Logistique::a_reparer(const Unite* u, int c) const {
  return u && u->camp == c && u->immobilisee() && !u->abandonnee;
}

bool Logistique::peut_depanner(const Unite& d, const Unite& e) const {
  // Towing needs an active camp because the wreck is taken to the base.
  return d.vivant && d.est_depanneur() && d.depannage() && !d.abandonnee && epave_libre(&e, d.camp) && active(d.camp);
}

bool Logistique::peut_reparer(const Unite& d, const Unite& u) const {
  // Une base debout n'est pas demandée.
  return d.vivant && d.est_depanneur() && d.depannage() && !d.abandonnee && a_reparer(&u, d.camp);
}

bool Logistique::_deja_pris(const Unite& cible, const Unite& d) const {
  // Only the automatic search asks this: an explicit order takes the job over from the other
  // dépanneur instead. d itself is left out of the test.
  for (const Unite* u : jeu->liste_unites()) {
    const RoleDepannage* r = u->depannage();
    if (u != &d && u->vivant && r && r->cible_reparation.get() == &cible) return true;
  }
  return false;
}

void Logistique::_route_vers(Unite& u, const glm::vec3& p) {
  Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  std::vector<glm::vec3> r = t ? t->chemin(u.position(), p, u.genre_nav) : std::vector<glm::vec3>{};
  // Without terrain or path the route is the single point p, so the unit is always handed at least
  // one point to drive to.
  if (r.empty()) r = {p};
  u.donner_route(std::move(r));
}

glm::vec3 Logistique::point_depot(int c, const Unite& d) const {
  const glm::vec3 b = camp(c).base_pos;
  glm::vec2 v(d.position().x - b.x, d.position().z - b.z);
  const float l = glm::length(v);
  // Le dépanneur posé sur la base même : n'importe quel côté convient.
  v = l > 0.001f ? v / l : glm::vec2(0.0f, 1.0f);
  // The point lies 40 m from the base centre, on the side the dépanneur comes from. With the base
  // at (0, 0) and the unit at (300, 400), v is (0.6, 0.8) and the point is (24, 32).
  glm::vec3 q(b.x + 40.0f * v.x, b.y, b.z + 40.0f * v.y);
  if (const Terrain* t = jeu ? jeu->terrain().get() : nullptr) q.y = t->hauteur(q.x, q.z);
  return q;
}

// --- Ordres ---

bool Logistique::ordre_depanner(Unite& d, Unite& e) {
  if (!peut_depanner(d, e)) return false;
  // Un seul dépanneur par épave.
  for (Unite* u : jeu->liste_unites())
    if (RoleDepannage* r = u->depannage(); u != &d && r && r->cible_epave.get() == &e) u->_lacher_remorque();
  d._lacher_remorque();
  // 3.
  effacer_consigne(jeu.get(), d);
  // The role is filled in only after the old job and the consigne are dropped, so neither of those
  // calls can touch the new target.
  RoleDepannage& r = *d.depannage();
  r.depannage = "aller";
  r.cible_epave = &e;
  d._ordre = "depanner";
  _route_vers(d, e.position());
  moteur::journal(moteur::formater("dépanneur %s → épave %s", d.nom, e.nom));
  return true;
}

bool Logistique::ordre_reparer(Unite& d, Unite& u) {
  if (!peut_reparer(d, u)) return false;
  for (Unite* x : jeu->liste_unites())
    if (RoleDepannage* r = x->depannage(); x != &d && r && r->cible_reparation.get() == &u) x->_lacher_remorque();
  d._lacher_remorque();
  effacer_consigne(jeu.get(), d);
  RoleDepannage& r = *d.depannage();
  r.depannage = "reparer";
  r.cible_reparation = &u;
  // The count restarts at zero, even when this dépanneur takes over a repair already begun by
  // another: _reparer then copies its own count over the one on the vehicle.
  d.reparation_t = 0.0;
  d._ordre = "depanner";
  _route_vers(d, u.position());
  moteur::journal(moteur::formater("dépanneur %s → réparation de %s", d.nom, u.nom));
  return true;
}

// --- Tour du dépannage (toutes les 0,5 s) ---

void Logistique::_depanner() {
  Principal* p = jeu.get();
  if (!p) return;
  const UnitesDe unites = p->liste_unites();
  for (Unite* d : unites) {
    RoleDepannage* r = d->depannage();
    if (!d->vivant || d->abandonnee || !d->est_depanneur() || !r) continue;
    // Une réparation continue même sans base.
    if (r->depannage == "reparer") {
      _reparer(*d);
      continue;
    }
    // 2.
    if (!active(d->camp)) continue;
    CampLogistique& cl = camp(d->camp);
    // Vers l'épave.
    if (r->depannage == "aller") {
      Unite* e = r->cible_epave.get();
      // The wreck may have vanished, been taken or changed state since the last turn, so it is
      // tested again before any distance is measured.
      if (!epave_libre(e, d->camp)) {
        d->_lacher_remorque();
        d->_ordre = "aucun";
        d->arreter();
      } else if (sol(d->position(), e->position()) <= DISTANCE_ACCROCHE) {
        // Both states change in the same turn: once "remorquee", the wreck is no longer free, and
        // a role still on "aller" would drop it at the next turn.
        e->epave_etat = "remorquee";
        r->depannage = "remorque";
        _route_vers(*d, point_depot(d->camp, *d));
        d->_ordre = "depanner";
        _annoncer_camp(d->camp, Annonce::epave_accrochee, d->nom, e->nom);
      } else if (d->route.empty()) {
        // The route ran out while the wreck is still more than 16 m away, so a new path is asked
        // for.
        _route_vers(*d, e->position());
      }
      continue;
    }
    // En remorque.
    if (r->depannage == "remorque") {
      Unite* e = r->cible_epave.get();
      if (!e || e->epave_etat != "remorquee") {
        d->_lacher_remorque();
        d->_ordre = "aucun";
      } else if (sol(d->position(), cl.base_pos) <= 0.75 * RAYON_PERIMETRE) {
        // The drop happens within 60 m of the base centre (0.75 × 80), while the route aims at 40
        // m, so it comes before the end of the route. The wreck then waits in epaves_base.
        e->epave_etat = "base";
        cl.epaves_base.emplace_back(e);
        r->cible_epave = nullptr;
        r->depannage.clear();
        d->_ordre = "aucun";
        d->arreter();
        _annoncer_camp(d->camp, Annonce::epave_deposee, e->nom);
        moteur::journal(moteur::formater("épave %s déposée à la base (%s)", e->nom, nom_court(d->camp)));
      } else if (d->route.empty()) {
        _route_vers(*d, point_depot(d->camp, *d));
      }
      continue;
    }
    // Libre : il cherche seul, les réparations d'abord.
    if (!r->depannage.empty() || !d->route.empty() || (d->ordre() != "aucun" && d->ordre() != "tenir") || a_consigne(*d))
      continue;
    // Nearest vehicle strictly under 450 m; on a tie the first in the list stays. If none is found
    // or the order is refused, the search goes on to wrecks.
    Unite* meilleure = nullptr;
    double dmin = RAYON_DEPANNAGE_AUTO;
    for (Unite* u : unites) {
      if (!a_reparer(u, d->camp) || _deja_pris(*u, *d)) continue;
      const double x = sol(u->position(), d->position());
      if (x < dmin) {
        dmin = x;
        meilleure = u;
      }
    }
    if (meilleure && ordre_reparer(*d, *meilleure)) {
      _annoncer_camp(d->camp, Annonce::depanneur_part_reparer, d->nom, meilleure->nom);
      continue;
    }
    meilleure = nullptr;
    dmin = RAYON_DEPANNAGE_AUTO;
    for (Unite* e : unites) {
      if (!epave_libre(e, d->camp)) continue;
      // A wreck that another unit already aims at is passed over, since ordre_depanner would take
      // it away from that unit.
      const bool visee = std::any_of(unites.begin(), unites.end(), [&](const Unite* x) {
        const RoleDepannage* rx = x->depannage();
        return x != d && rx && rx->cible_epave.get() == e;
      });
      if (visee) continue;
      const double x = sol(e->position(), d->position());
      if (x < dmin) {
        dmin = x;
        meilleure = e;
      }
    }
    if (meilleure && ordre_depanner(*d, *meilleure))
      _annoncer_camp(d->camp, Annonce::depanneur_part_depanner, d->nom, meilleure->nom);
  }
}

// Runs once per turn of _depanner. The dépanneur holds the count and the vehicle gets a copy,
// which also keeps the job alive if immobilisee() turns false during the work.
void Logistique::_reparer(Unite& d) {
  RoleDepannage& r = *d.depannage();
  Unite* x = r.cible_reparation.get();
  // Plus rien à réparer.
  if (!x || !x->vivant || x->abandonnee || (!x->immobilisee() && x->reparation_t <= 0.0)) {
    d._lacher_remorque();
    d._ordre = "aucun";
    d.arreter();
    return;
  }
  // Trop loin : il s'approche.
  if (sol(d.position(), x->position()) > DISTANCE_ACCROCHE + 4.0) {
    // Beyond 20 m (16 + 4) no time is added, but the count reached so far is kept.
    if (d.route.empty()) _route_vers(d, x->position());
    return;
  }
  // Début du travail.
  if (d.reparation_t <= 0.0) {
    // Reached only while the count is zero, so the stop and the message come once per repair.
    d.arreter();
    _annoncer_camp(x->camp, Annonce::reparation_sur_place, d.nom, x->nom, static_cast<int>(Unite::DUREE_REPARATION));
  }
  // 4.
  d.reparation_t += 0.5;
  // The step of 0.5 s matches the period of _depanner: a 30 s repair would take 60 turns. Changing
  // that period alone would change the real duration.
  x->reparation_t = d.reparation_t;
  // Fini.
  if (d.reparation_t >= Unite::DUREE_REPARATION) {
    // Taking the maximum means a repair never lowers pv. With a fraction of 0.5 and a pv_max of
    // 200, 60 would rise to 100 while 130 would stay.
    x->pv = std::max(x->pv, Unite::PV_APRES_REPARATION * x->pv_max);
    d.reparation_t = 0.0;
    x->reparation_t = 0.0;
    r.cible_reparation = nullptr;
    r.depannage.clear();
    d._ordre = "aucun";
    _annoncer_camp(x->camp, Annonce::repare_sur_place, x->nom);
    moteur::journal(moteur::formater("%s réparé sur place par %s", x->nom, d.nom));
  }
}

// --- Remorquage (chaque pas) ---

void Logistique::_remorquer(double delta) {
  Principal* p = jeu.get();
  if (!p) return;
  for (Unite* d : p->liste_unites()) {
    RoleDepannage* r = d->depannage();
    if (!d->vivant || !r || r->depannage != "remorque") continue;
    Unite* e = r->cible_epave.get();
    if (!e) continue;
    // The wreck is placed 13 m behind the dépanneur at each step, with its heading, while
    // _depanner only decides when towing starts and ends.
    e->poser_remorque(d->position() - static_cast<float>(ECART_REMORQUE) * d->avant(), d->lacet, delta);
  }
}

// --- Arrivée et perte des épaves ---

void Logistique::_epave_arrivee(Unite* e) {
  if (!e) return;
  e->epave_etat = "arrivee";
  camp(e->camp).epaves_rapatriees += 1;
  // The campaign register is told only for a linked camp and a unit with a positive id_campagne;
  // the camp's own count goes up in both cases.
  if (_relie(e->camp) && e->id_campagne > 0) jeu->registre()->epave_arrivee(e->id_campagne, e->xp_gagne());
  _annoncer_camp(e->camp, Annonce::epave_a_l_atelier, e->nom);
  moteur::journal(moteur::formater("épave %s arrivée à la base arrière", e->nom));
}

void Logistique::_epave_perdue(Unite* e, const std::string& raison) {
  if (!e) return;
  e->epave_etat = "perdue";
  camp(e->camp).epaves_perdues += 1;
  _annoncer_camp(e->camp, Annonce::epave_perdue, e->nom, raison);
  moteur::journal(moteur::formater("épave perdue (%s) : %s", raison, e->nom));
}

}  // namespace jeu
