/*
 * Stores standing instructions on units and, at the rhythm of PERIODE, turns them into routes and
 * orders. The public calls filter their units through aptes and write the state kept in
 * RoleConsignes; tic then runs _verifier_replis and _executer, which read it back. An engagement
 * is checked again on each pass, and once its target is dead or out of sight the unit goes back to
 * its task. Retreat thresholds live apart, in groups shared by their members: when one is reached,
 * the survivors' consignes are overwritten with "repli".
 */
#include "scripts/combat/consignes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "moteur/noyau/temps.h"
#include "moteur//base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

Consignes::Consignes() : ComposantBataille("Consignes") {}

namespace {

double dist_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Seules les unités vivantes, commandables et non fixes prennent consignes et seuils (leur type leur
// donne le rôle des consignes).
bool prend_consigne(const Unite* u) { return u && u->vivant && u->commandable() && !u->est_fixe() && u->consignes(); }

// Keeps the order of the list, which decides formation places and the group's first unit. Callers
// dereference consignes() on the result without a test, because prend_consigne has already made
// it.
std::vector<Unite*> aptes(const std::vector<Unite*>& unites) {
  std::vector<Unite*> v;
  for (Unite* u : unites)
    if (prend_consigne(u)) v.push_back(u);
  return v;
}

bool armee(const Unite& u) { return u.donnees->portee > 0.0 && !u.sans_munitions(); }

// An attack order stops counting as soon as its target dies or drops out of the camp's sight; that
// is what lets _executer resume the consigne.
bool attaque(const Unite& u) {
  const Unite* c = u.cible_ordre.get();
  return u.ordre() == "attaquer" && c && c->vivant && c->visible_pour[u.camp];
}

void quitter_groupe(Unite& u, RoleConsignes& c) {
  if (GroupeRepli* g = c.repli_groupe.get()) {
    auto& v = g->unites;
    v.erase(std::remove_if(v.begin(), v.end(), [&u](const moteur::Lien<Unite>& m) { return m.get() == &u; }), v.end());
  }
  c.repli_groupe.reset();
}

}  // namespace

// Retour au poste : l'unité suit elle-même sa tenue jusqu'à son poste.
void Consignes::_retour_poste(Unite& u) {
  // Writes the order directly instead of going through Ordres::tenir, which would need a centre
  // and a radius again.
  u._ordre = "tenir";
  u.cible_ordre = nullptr;
  u._repath = 0.0;
  u.arreter();
}

Unite* Consignes::ennemi_vu(Principal& jeu, int camp, const glm::vec3& p, double r, bool convoi) {
  Unite* meilleur = nullptr;
  double d_min = r;
  for (Unite* e : jeu.liste_unites()) {
    if (e->camp == camp || !e->vivant || !e->visible_pour[static_cast<std::size_t>(camp)]) continue;
    // With convoi the type alone decides; the tests on aircraft and structures apply only to the
    // ordinary search.
    if (convoi ? e->type != "mulet" : (e->aerien || e->donnees->structure)) continue;
    const double d = dist_sol(e->position(), p);
    if (d < d_min) {
      d_min = d;
      meilleur = e;
    }
  }
  return meilleur;
}

// --- Consignes données ---

void Consignes::tenir(const std::vector<Unite*>& unites, std::optional<glm::vec3> centre, double rayon) {
  const std::vector<Unite*> v = aptes(unites);
  if (v.empty() || !jeu) return;
  glm::vec3 c(0.0f);
  if (centre) {
    c = *centre;
  } else {
    // Each position is divided before being added, which gives the mean; v is not empty here, so
    // the divisor is at least 1.
    for (const Unite* u : v) c += u->position() / static_cast<float>(v.size());
  }
  if (jeu->terrain()) c.y = jeu->terrain()->hauteur(c.x, c.z);
  Ordres::tenir(*jeu, v, c, rayon);
  for (Unite* u : v) {
    u->consignes()->consigne = "tenir";
    // _executer measures both the alert range and the pursuit limit from this centre, not from the
    // unit.
    u->consignes()->cons_a = c;
  }
}

void Consignes::patrouiller(const std::vector<Unite*>& unites, glm::vec3 a, glm::vec3 b) {
  const std::vector<Unite*> v = aptes(unites);
  if (v.empty() || !jeu) return;
  glm::vec3 d(b.x - a.x, 0.0f, b.z - a.z);
  const float l = glm::length(d);
  // When both ends coincide on the ground there is no direction to normalise, so the x axis stands
  // in and avoids a division by zero.
  d = l > 1e-6f ? d / l : glm::vec3(1.0f, 0.0f, 0.0f);
  const glm::vec3 s(-d.z, 0.0f, d.x);
  if (jeu->terrain()) {
    a.y = jeu->terrain()->hauteur(a.x, a.z);
    b.y = jeu->terrain()->hauteur(b.x, b.z);
  }
  const std::vector<glm::vec2> places = Ordres::places(static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) {
    Unite& u = *v[i];
    RoleConsignes& c = *u.consignes();
    c.consigne = "patrouiller";
    c.cons_a = a;
    c.cons_b = b;
    // Chaque rang suivant traîne de 12 m ; le décalage reste le même dans les deux sens.
    c.cons_decalage = s * places[i].x - d * (places[i].y * 0.5f);
    c.cons_vers_b = true;
    c.cons_pause = 0.0;
    c.cons_allers = 0;
    // The offset and cons_vers_b must be set by now, since _point_patrouille reads them; the first
    // leg goes to b.
    _aller(u, _point_patrouille(u));
    u._ordre = "patrouille";
    u.cible_ordre = nullptr;
  }
}

void Consignes::escorter(const std::vector<Unite*>& unites) {
  const std::vector<Unite*> v = aptes(unites);
  for (std::size_t i = 0; i < v.size(); ++i) {
    RoleConsignes& c = *v[i]->consignes();
    c.consigne = "escorter";
    c.cons_escorte = nullptr;
    // De part et d'autre du camion, 14 m puis 6 m de plus par paire.
    const float cote = i % 2 == 0 ? -1.0f : 1.0f;
    // The integer division groups units in pairs: i = 0, 1, 2, 3 gives x = -14, +14, -20, +20. No
    // route is given here; the next passes of _executer find the truck and move the unit.
    c.cons_decalage = glm::vec3(cote * static_cast<float>(14.0 + 6.0 * static_cast<double>(i / 2)), 0.0f, 0.0f);
    c.cons_pause = 0.0;
  }
}

void Consignes::seuil(const std::vector<Unite*>& unites, double s) {
  const std::vector<Unite*> v = aptes(unites);
  for (Unite* u : v) {
    // Leaving the old group first keeps a unit from counting in two groups. With a threshold of 0
    // the work ends there, and the unit has no group left.
    quitter_groupe(*u, *u->consignes());
    u->consignes()->seuil_repli = s;
  }
  if (s <= 0.0 || v.empty()) return;
  auto g = std::make_shared<GroupeRepli>();
  for (Unite* u : v) {
    g->unites.push_back(u);
    // The reference is the health at this moment, not the maximum: three units at 100, 100 and 40
    // give 240, and a threshold of 0.25 is reached at 180.
    g->pv_ref += u->pv;
    u->consignes()->repli_groupe = g;
  }
  g->seuil = s;
  // The camp picks the retreat point for the whole group, so the units given must belong to one
  // camp.
  g->camp = v.front()->camp;
  groupes_repli.push_back(g);
}

double Consignes::seuil_suivant(const std::vector<Unite*>& unites) {
  const std::vector<Unite*> v = aptes(unites);
  if (v.empty()) return 0.0;
  // Arrondi au vingtième ; une valeur hors de la table compte comme la première.
  const double arrondi = std::round(v.front()->consignes()->seuil_repli / 0.05) * 0.05;
  std::size_t i = 0;
  for (std::size_t k = 0; k < SEUILS.size(); ++k)
    if (std::abs(SEUILS[k] - arrondi) < 1e-6) i = k;
  // The modulo wraps the cycle: 0.25 leads to 0.5, and 0.75 leads back to 0, which removes the
  // group.
  const double s = SEUILS[(i + 1) % SEUILS.size()];
  seuil(v, s);
  return s;
}

void Consignes::effacer(const std::vector<Unite*>& unites) {
  for (Unite* u : aptes(unites)) {
    u->consignes()->consigne.clear();
    u->consignes()->cons_escorte = nullptr;
  }
}

// --- Évaluation ---

void Consignes::tic(double pas) {
  if (!jeu || jeu->fini()) return;
  _t -= pas;
  if (!moteur::echeance(_t, PERIODE)) return;
  // Thresholds come first, so a group that breaks now already carries "repli" when the loop below
  // reads its consignes.
  _verifier_replis();
  // The camp is tested before it indexes actif, which has only two entries.
  for (Unite* u : jeu->liste_unites())
    if (const RoleConsignes* c = u->consignes();
        u->vivant && c && !c->consigne.empty() && (u->camp == 0 || u->camp == 1) && actif[static_cast<std::size_t>(u->camp)])
      _executer(*u);
}

glm::vec3 Consignes::_au_sol_libre(glm::vec3 p) const {
  if (!jeu || !jeu->terrain()) return p;
  p.y = jeu->terrain()->hauteur(p.x, p.z);
  return jeu->terrain()->libre_proche(p);
}

void Consignes::_aller(Unite& u, const glm::vec3& p) const {
  if (!jeu || !jeu->terrain()) return;
  u.donner_route(jeu->terrain()->chemin(u.position(), p, u.genre_nav));
}

glm::vec3 Consignes::_point_patrouille(const Unite& u) const {
  const RoleConsignes& c = *u.consignes();
  return _au_sol_libre((c.cons_vers_b ? c.cons_b : c.cons_a) + c.cons_decalage);
}

void Consignes::_executer(Unite& u) {
  if (!jeu) return;
  Principal& j = *jeu;
  RoleConsignes& c = *u.consignes();
  // Until this time the consigne is suspended and the unit keeps whatever order it has.
  if (c.cons_libre_jusqu > j.temps()) return;
  // A section's mission takes precedence over the consigne, except for "escorter", which lets it
  // run.
  if (u.section && !u.section->mission.empty() && u.section->mission != "escorter") return;
  if (c.consigne == "tenir") {
    // With a radius of 90, an enemy is engaged within 250 m of the centre and dropped once it is
    // beyond 410 m. The gap keeps a target at the edge from being taken and released on alternate
    // passes.
    const double r = u.zone_rayon;
    if (attaque(u)) {
      // Poursuite trop loin de la zone : on la rompt.
      if (dist_sol(u.cible_ordre->position(), c.cons_a) > r + 320.0) _retour_poste(u);
      return;
    }
    if (armee(u))
      if (Unite* e = ennemi_vu(j, u.camp, c.cons_a, r + 160.0)) {
        Ordres::attaquer(j, {&u}, e);
        return;
      }
    if (u.ordre() != "tenir") _retour_poste(u);
  } else if (c.consigne == "patrouiller") {
    if (attaque(u)) return;
    // The search is centred on the unit as it moves, and unlike "tenir" no distance breaks off the
    // pursuit.
    if (armee(u))
      if (Unite* e = ennemi_vu(j, u.camp, u.position(), ALERTE_PATROUILLE)) {
        Ordres::attaquer(j, {&u}, e);
        return;
      }
    if (u.ordre() != "patrouille") {
      // La patrouille reprend après une attaque ou toute autre interruption.
      u._ordre = "patrouille";
      u.cible_ordre = nullptr;
      _aller(u, _point_patrouille(u));
    } else if (u.route.empty()) {
      // An empty route counts as arrival. Each pass adds 0.5 s, so the unit turns round on the
      // eighth; the 1e-9 margin absorbs rounding in the sum.
      c.cons_pause += PERIODE;
      if (c.cons_pause >= PAUSE_PATROUILLE - 1e-9) {
        c.cons_pause = 0.0;
        c.cons_vers_b = !c.cons_vers_b;
        ++c.cons_allers;
        _aller(u, _point_patrouille(u));
      }
    }
  } else if (c.consigne == "escorter") {
    if (attaque(u)) return;
    Unite* camion = c.cons_escorte.get();
    if ((!camion || !camion->vivant) && j.logistique()) {
      camion = j.logistique()->camion_a_escorter(u.camp, u.position());
      c.cons_escorte = camion;
    }
    if (!camion || !camion->vivant) {
      if (!j.logistique()) return;
      const glm::vec3 attente = _au_sol_libre(j.logistique()->point_msr(u.camp, 0.7) + c.cons_decalage);
      // A new path is computed only when the unit is far from the waiting point and either has no
      // route or comes from another order. The order is written afterwards because this test needs
      // the previous one.
      if (dist_sol(u.position(), attente) > 20.0 && (u.route.empty() || u.ordre() != "escorte")) _aller(u, attente);
      u._ordre = "escorte";
      return;
    }
    if (armee(u))
      if (Unite* e = ennemi_vu(j, u.camp, camion->position(), ALERTE_ESCORTE)) {
        Ordres::attaquer(j, {&u}, e);
        return;
      }
    // 12 m derrière le camion, le décalage tourné avec lui (x vers sa droite).
    const glm::vec3 f = camion->avant();
    // Right-hand vector on the ground: with f = (0, 0, -1) it is (1, 0, 0). A truck at (100, 0,
    // 100) and an offset of x = -14 then give (86, 0, 112) before the adjustment to free ground.
    const glm::vec3 droite(-f.z, 0.0f, f.x);
    const glm::vec3 place =
        _au_sol_libre(camion->position() - f * 12.0f + droite * c.cons_decalage.x + f * -c.cons_decalage.z);
    u._ordre = "escorte";
    u.cible_ordre = nullptr;
    // Here cons_pause counts down between two path computations: set to 1.5 and reduced by 0.5 per
    // pass, it allows a new route on the third pass, even though the truck keeps moving.
    c.cons_pause -= PERIODE;
    if (dist_sol(u.position(), place) > 12.0 && c.cons_pause <= 0.0) {
      c.cons_pause = 1.5;
      _aller(u, place);
    }
  } else if (c.consigne == "repli") {
    // Only a unit that has stopped without holding is sent back; one still on its way or already
    // holding is left alone.
    if (u.route.empty() && u.ordre() != "tenir" && j.logistique())
      Ordres::tenir(j, {&u}, j.logistique()->point_repli(u.camp), 45.0);
  }
}

void Consignes::_verifier_replis() {
  if (!jeu) return;
  Principal& j = *jeu;
  // Copie : un repli peut reformer des groupes pendant le passage.
  auto groupes = groupes_repli;
  for (auto& g : groupes) {
    if (!g || g->declenche) continue;
    std::vector<Unite*> vivants;
    double pv = 0.0;
    for (Unite* m : unites_de(g->unites))
      if (m->vivant) {
        vivants.push_back(m);
        pv += m->pv;
      }
    // The dead add nothing to pv, so they count as full losses: 150 left out of 300 gives 0.5. The
    // floor of 1 avoids dividing by a zero reference.
    const double pertes = 1.0 - pv / std::max(1.0, g->pv_ref);
    // The small margin lets losses that fall exactly on the threshold trigger it despite rounding.
    if (vivants.empty() || pertes + 0.0001 < g->seuil) continue;
    g->declenche = true;
    const glm::vec3 repli = j.logistique() ? j.logistique()->point_repli(g->camp) : vivants.front()->position();
    for (Unite* m : vivants)
      if (RoleConsignes* c = m->consignes()) {
        c->consigne = "repli";
        // A negative time lifts any suspension, so the retreat is followed at once.
        c->cons_libre_jusqu = -1.0;
      }
    Ordres::tenir(j, vivants, repli, 45.0);
    moteur::journal(moteur::formater("repli (%s) : pertes %.0f %% >= seuil %.0f %%", Logistique::nom_court(g->camp),
                                     pertes * 100.0, g->seuil * 100.0));
    if (g->camp == j.joueur()) {
      // The player gets the figures for his own camp; an enemy retreat is announced only if he can
      // see at least one of the survivors, and without numbers.
      j.evenements.annoncer(Annonce::repli_du_groupe, static_cast<int>(pertes * 100.0), static_cast<int>(g->seuil * 100.0));
    } else if (std::any_of(vivants.begin(), vivants.end(),
                           [&j](const Unite* m) { return m->visible_pour[static_cast<std::size_t>(j.joueur())]; })) {
      j.evenements.annoncer(Annonce::ennemi_se_replie);
    }
  }
  _oublier_vides();
}

void Consignes::_oublier_vides() {
  // Un groupe dont tous les membres sont morts ne peut plus rien déclencher : on l'oublie.
  auto& g = groupes_repli;
  g.erase(std::remove_if(g.begin(), g.end(),
                         [](const std::shared_ptr<GroupeRepli>& r) {
                           // none_of is true on an empty list, so groups emptied by quitter_groupe
                           // go as well. A group that has triggered stays as long as one member
                           // lives.
                           return !r || std::none_of(r->unites.begin(), r->unites.end(),
                                                     [](const moteur::Lien<Unite>& m) { return m && m->vivant; });
                         }),
          g.end());
}

}  // namespace jeu
