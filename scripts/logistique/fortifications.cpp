/*
 * Lets infantry dig in and keeps the positions that result, each one holding its digging time, its
 * level and the camps that know it. An order goes through `retrancher`, which frees the unit,
 * takes up a nearby position or creates one, then ties unit and position together in `occuper`.
 * From then on `tic` does the work: `_creuser` checks that the tie still holds and deepens the
 * position, `_reperer` lets the two camps discover it. The protection queries all go through
 * `palier`, so they depend on where the unit stands at that moment. Positions outlive their
 * occupants and can be taken up again at the level they reached.
 */
#include "scripts/logistique/fortifications.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/robots.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

// Horizontal distance: height is left out, so a slope between unit and position does not count
// against the radii.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

Fortifications::Fortifications() : ComposantBataille("Fortifications") {}

// Accepts a null pointer. The last test requires the retrenchment role, which `occuper` needs to
// store the position.
bool Fortifications::peut(const Unite* u) {
  return u && u->vivant && u->est_infanterie() && !u->aerien && u->commandable() && !u->deguise() &&
         u->retranchement();
}

// Returns how many units were given a position; those that fail `peut` are skipped. Units are
// handled one by one, and `occuper` marks the position taken before the next search, so two living
// units of the list do not get the same one.
int Fortifications::retrancher(const std::vector<Unite*>& unites) {
  int n = 0;
  Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  for (Unite* u : unites) {
    if (!peut(u)) continue;
    // Untied first, otherwise the old position would still name this unit as occupant if the
    // search picks another one.
    liberer(*u);
    // Taking up an existing position keeps its digging time: an abandoned trench 8 m away is
    // reoccupied at level 2 instead of starting again from zero.
    std::shared_ptr<PositionRetranchee> p = position_libre(u->position(), u, RAYON_REPRISE);
    if (!p) {
      // The point may be shifted to suit the unit's way of moving, so the height is read again at
      // the final x and z.
      glm::vec3 w = t ? t->libre_proche(u->position(), u->genre_nav) : u->position();
      if (t) w.y = t->hauteur(w.x, w.z);
      p = _nouvelle(w, _cap_menace(w, u->camp), u->camp);
    }
    occuper(*u, p);
    ++n;
  }
  return n;
}

namespace {

// Un seul choix pour les fortifications lues et pour celles qu'on tient : la constance de `F` passe à
// la position rendue.
template <class F>
auto position_la_plus_proche(F& f, const glm::vec3& p, const Unite* u, double rayon) {
  // The pointer type comes from `positions` itself, const or not. `decltype` does not evaluate
  // `front()`, so an empty list is no problem and yields a null result.
  decltype(f.positions.front().partage()) r;
  double d_min = rayon;
  for (auto& pos : f.positions) {
    if (pos->genre != "infanterie") continue;
    const Unite* o = pos->occupant.get();
    // A dead or vanished occupant does not block the position, and `u` may find its own again.
    if (o && o->vivant && o != u) continue;
    const double d = au_sol(pos->pos, p);
    // À distance égale, la plus récente l'emporte.
    if (d <= d_min) {
      d_min = d;
      r = pos.partage();
    }
  }
  return r;
}

}  // namespace

std::shared_ptr<const PositionRetranchee> Fortifications::position_libre(const glm::vec3& p, const Unite* u,
                                                                         double rayon) const {
  return position_la_plus_proche(*this, p, u, rayon);
}

std::shared_ptr<PositionRetranchee> Fortifications::position_libre(const glm::vec3& p, const Unite* u, double rayon) {
  return position_la_plus_proche(*this, p, u, rayon);
}

// Does not undo an earlier tie of the unit; call `liberer` first, as `retrancher` does. A unit
// without the role or a null position changes nothing.
void Fortifications::occuper(Unite& u, const std::shared_ptr<PositionRetranchee>& p) {
  RoleRetranchement* r = u.retranchement();
  if (!r || !p) return;
  p->occupant = &u;
  p->vue[static_cast<std::size_t>(u.camp)] = true;
  r->fortif = p;
  if (RoleConsignes* c = u.consignes()) {
    c->consigne.clear();
    c->cons_escorte = nullptr;
  }
  // The order "tenir" and the post set on the position form the contract with `_creuser`: if
  // either one changes, the unit is released at the next digging step.
  u._ordre = "tenir";
  u.cible_ordre = nullptr;
  u.poste = p->pos;
  u.zone_centre = p->pos;
  u.zone_rayon = 10.0;
  Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  // Up to 4 m the unit stops where it is. `DEDANS` is 2 m wider, so a unit halted at the edge
  // still counts as inside.
  if (au_sol(u.position(), p->pos) > ARRIVEE)
    u.donner_route(t ? t->chemin(u.position(), p->pos, u.genre_nav) : std::vector<glm::vec3>{p->pos});
  else
    u.arreter();
}

void Fortifications::liberer(Unite& u) {
  RoleRetranchement* r = u.retranchement();
  if (!r || !r->fortif) return;
  // The occupant is cleared only if it is this unit, since another one may have taken the place
  // meanwhile. The position itself stays in `positions`.
  if (r->fortif->occupant.get() == &u) r->fortif->occupant = nullptr;
  r->fortif.reset();
}

// Gives -1 without a position or beyond 6 m from it, and 0 for a position just begun. Callers must
// treat both as unprotected before indexing `PALIERS`.
int Fortifications::palier(const Unite& u) const {
  const PositionRetranchee* p = u.fortif();
  if (!p || au_sol(u.position(), p->pos) > DEDANS) return -1;
  return p->palier;
}

// A multiplier, 1.0 meaning no protection. At level 2 direct fire counts for 0.5 and indirect fire
// still for 1.0; only level 3 brings the latter down to 0.5.
double Fortifications::facteur(const Unite& u, bool direct) const {
  const int n = palier(u);
  if (n < 1) return 1.0;
  return direct ? PALIERS[static_cast<std::size_t>(n)].direct : PALIERS[static_cast<std::size_t>(n)].indirect;
}

std::string Fortifications::nom(const Unite& u) const {
  const int n = palier(u);
  return n >= 1 ? PALIERS[static_cast<std::size_t>(n)].nom : "";
}

double Fortifications::discretion(const Unite& u) const {
  const int n = palier(u);
  return n >= 1 ? PALIERS[static_cast<std::size_t>(n)].discret : 0.0;
}

std::string Fortifications::texte(const Unite& u) const {
  const PositionRetranchee* p = u.fortif();
  if (!p) return "";
  if (au_sol(u.position(), p->pos) > DEDANS) return "→ position";
  // Handled before the table is read, because level 3 has no next entry.
  if (p->palier >= 3) return "position renforcée";
  const Palier& ici = PALIERS[static_cast<std::size_t>(p->palier)];
  const Palier& suivant = PALIERS[static_cast<std::size_t>(p->palier + 1)];
  // At level 0 with 12.5 s dug, 30 - 12.5 = 17.5 is cut to 17 and the text reads "creuse · trous
  // dans 0:17".
  const int reste = static_cast<int>(suivant.t - p->t);
  return moteur::formater("%s · %s dans %d:%02d", ici.nom, suivant.nom, reste / 60, reste % 60);
}

// Factor applied to the elapsed time in `_creuser`: at 1.25, a step of 0.25 s adds 0.3125 s of
// digging. The robots' factor multiplies the section bonus.
double Fortifications::vitesse_creuse(const Unite& u) const {
  double v = 1.0;
  if (u.section && u.section->mission == "tenir" && u.section->genre == "section") v = 1.25;
  // Le Veilleur qui accompagne la section.
  if (jeu && jeu->robots()) v *= jeu->robots()->mult_creuse(u);
  return v;
}

bool Fortifications::visible_joueur(const PositionRetranchee& p) const {
  const Vision* v = jeu ? jeu->vision().get() : nullptr;
  const int j = jeu ? jeu->joueur() : 0;
  // Without an active vision system everything is shown; otherwise the player's camp must have
  // discovered the position.
  return !(v && v->actif) || p.vue[static_cast<std::size_t>(j)];
}

int Fortifications::nb_positions(const std::string& genre) const {
  return static_cast<int>(std::count_if(positions.begin(), positions.end(),
                                        [&](const auto& p) { return p->genre == genre; }));
}

// `camp` must be 0 or 1, as it indexes `vue`. The creating camp knows the position at once, and it
// is drawn before any unit is tied to it.
std::shared_ptr<PositionRetranchee> Fortifications::_nouvelle(const glm::vec3& p, double cap, int camp,
                                                              const std::string& genre) {
  auto r = std::make_shared<PositionRetranchee>();
  r->pos = p;
  r->cap = cap;
  r->camp = camp;
  r->genre = genre;
  r->vue[static_cast<std::size_t>(camp)] = true;
  positions.push_back(r);
  _dessiner(*r);
  return r;
}

// Picks the nearest living ground enemy visible to `camp` and closer than 900 m, failing that the
// enemy base, failing that a point towards -z.
double Fortifications::_cap_menace(const glm::vec3& lieu, int camp) const {
  const int autre = 1 - camp;
  glm::vec3 cible = lieu + glm::vec3(0.0f, 0.0f, -1.0f);
  bool trouve = false;
  if (jeu) {
    double meilleure = RAYON_MENACE;
    for (const Unite* e : jeu->liste_unites()) {
      if (e->camp != autre || !e->vivant || e->aerien || !e->visible_pour[static_cast<std::size_t>(camp)]) continue;
      const double d = au_sol(e->position(), lieu);
      if (d < meilleure) {
        meilleure = d;
        cible = e->position();
        trouve = true;
      }
    }
    if (!trouve && jeu->logistique()) cible = jeu->logistique()->camp(autre).base_pos;
  }
  // Heading 0 looks towards -z. A threat 10 m away towards +x gives atan2(-10, -0), that is -π/2.
  return std::atan2(-(cible.x - lieu.x), -(cible.z - lieu.z));
}

// --- Tour du retranchement ---

void Fortifications::tic(double pas) {
  Principal* p = jeu.get();
  if (!p || p->fini() || pas <= 0.0) return;
  // Several elapsed periods are handed over as one longer step: two periods of 0.25 s make a
  // single call with 0.5 s.
  if (const int n = _cadence_creuse.avancer(pas); n > 0) _creuser(n * _cadence_creuse.periode());
  _reperage -= pas;
  if (moteur::echeance(_reperage, 0.5)) _reperer();
}

void Fortifications::_creuser(double dt) {
  Terrain* t = jeu->terrain().get();
  for (auto& ptr : positions) {
    PositionRetranchee& p = *ptr;
    // The occupant may have been destroyed since the last step, so the link is tested before the
    // pointer is used.
    if (!p.occupant.valide()) {
      p.occupant = nullptr;
      continue;
    }
    Unite* u = p.occupant.get();
    // Also catches a unit that has since been tied to another position.
    if (!u->vivant || u->fortif() != &p) {
      p.occupant = nullptr;
      continue;
    }
    double d = au_sol(u->position(), p.pos);
    // This is where a new order ends the retrenchment: changed order, post moved by more than 0.5
    // m, or unit more than 14 m away. The level and the time dug stay with the position.
    if (u->ordre() != "tenir" || glm::distance(u->poste, p.pos) > 0.5f || d > QUITTE) {
      liberer(*u);
      continue;
    }
    const bool arrete = u->route.empty() && std::abs(u->vitesse) < IMMOBILE;
    if (d > DEDANS && arrete && p.palier == 0 && p.t <= 0.0) {
      // Jamais creusée : la position vient à l'endroit où l'unité s'est arrêtée.
      p.pos = u->position();
      if (t) p.pos.y = t->hauteur(p.pos.x, p.pos.z);
      // The post must follow the position, or the 0.5 m test above would release the unit at the
      // next step. With `d` back to 0, digging starts in this same step.
      u->poste = p.pos;
      u->zone_centre = p.pos;
      _dessiner(p);
      d = 0.0;
    }
    // Once dug, a position no longer moves: the unit that stopped outside walks back to it.
    if (d > DEDANS && arrete) {
      u->donner_route(t ? t->chemin(u->position(), p.pos, u->genre_nav) : std::vector<glm::vec3>{p.pos});
      continue;
    }
    if (d > DEDANS || std::abs(u->vitesse) > IMMOBILE) continue;
    if (p.palier >= 3) continue;
    p.t += dt * vitesse_creuse(*u);
    // A long step may cross several thresholds; the loop climbs them all and the position is
    // redrawn once. From 29.9 s, adding 0.3125 s gives 30.2125 s and level 1.
    const int avant = p.palier;
    while (p.palier < 3 && p.t >= PALIERS[static_cast<std::size_t>(p.palier + 1)].t) ++p.palier;
    if (p.palier != avant) {
      _dessiner(p);
      if (u->camp == jeu->joueur()) {
        jeu->evenements.annoncer(Annonce::palier_retranchement, u->nom, p.palier);
      }
    }
  }
}

void Fortifications::_reperer() {
  Terrain* t = jeu->terrain().get();
  const Vision* v = jeu->vision().get();
  for (auto& ptr : positions) {
    PositionRetranchee& p = *ptr;
    for (int c = 0; c < 2; ++c) {
      // Knowledge is kept: once a camp has seen the position, this pass does not take it back.
      if (p.vue[static_cast<std::size_t>(c)]) continue;
      const Unite* o = p.occupant.get();
      if (o && o->vivant && o->visible_pour[static_cast<std::size_t>(c)]) {
        p.vue[static_cast<std::size_t>(c)] = true;
        continue;
      }
      // From the trench level on, sensors reach the position at 150 m at most; below that, the
      // huge value means no cap.
      const double limite = p.palier >= 2 ? LIMITE_REPERAGE : 1.0e18;
      const glm::vec3 vise = p.pos + glm::vec3(0.0f, 0.8f, 0.0f);
      for (const Unite* u : jeu->liste_unites()) {
        if (u->camp != c || !u->vivant || !u->capteur_actif || u->est_logistique()) continue;
        const double portee = std::min(v ? v->portee_capteurs(*u) : u->donnees->vision, limite);
        if (au_sol(u->position(), p.pos) > portee) continue;
        // The distance test comes first and spares the line-of-sight computation. Aircraft skip
        // that computation, and so does everyone when there is no terrain.
        if (u->aerien || !t || t->ligne_de_vue(Terrain::oeil(*u), vise)) {
          p.vue[static_cast<std::size_t>(c)] = true;
          break;
        }
      }
    }
  }
  // Applied to the whole list, since visibility also depends on whether vision is active, not just
  // on the discoveries made above.
  for (auto& p : positions)
    if (auto* n = p->noeud.get()) n->regler_visible(visible_joueur(*p));
}

// --- Dessin par palier ---

void Fortifications::_dessiner(PositionRetranchee& p) {
  // The old drawing is released first, as each level is rebuilt from scratch.
  if (auto* n = p.noeud.get()) n->liberer();
  p.noeud = nullptr;
  if (!jeu) return;
  const Terrain* t = jeu->terrain().get();
  const float c = static_cast<float>(std::cos(p.cap)), s = static_cast<float>(std::sin(p.cap));
  // Hauteur du sol sous un point local (x en travers, -z vers la face), relative au centre.
  auto sol = [&](float x, float z) {
    // Same rotation as the one given to the node at the end. If the two differed, the heights
    // would be sampled at other places than where the shapes appear.
    const float wx = p.pos.x + x * c + z * s, wz = p.pos.z - x * s + z * c;
    return t ? t->hauteur(wx, wz) - p.pos.y : 0.0f;
  };
  auto st = Modeles::_st();
  // Sets the underside of the box on the ground, raised by `dessus`; half its height is added
  // because the position given is its centre.
  auto boite = [&](float x, float z, glm::vec3 taille, const moteur::Couleur& col, float dessus = 0.0f,
                   float angle = 0.0f) {
    moteur::Transformation xf(moteur::Transformation::rotation_y(angle).base, glm::vec3(x, 0.0f, z));
    Geo::boite(st, {0.0f, sol(x, z) + dessus + taille.y / 2.0f, 0.0f}, taille, col, 0, 0, 0, Geo::SANS_COULEUR, xf);
  };
  if (p.palier == 0) {
    for (float x : {-5.0f, 0.0f, 5.0f}) boite(x, -1.5f, {1.6f, 0.3f, 1.0f}, TERRE_FRAICHE);
  } else if (p.palier == 1) {
    for (int k = 0; k < 5; ++k) {
      // Five holes from -0.7 to 0.7 rad. The middle one, at angle 0, has z = 1 - 3 = -2 and lies
      // furthest forward.
      const float a = -0.7f + 0.35f * k;
      const float x = 8.0f * std::sin(a), z = 1.0f - 3.0f * std::cos(a);
      Geo::cylindre(st, {x, sol(x, z) + 0.03f, z}, 0.9f, 0.06f, 1, TROU, 12);
      boite(x, z - 1.1f, {1.8f, 0.44f, 0.7f}, TERRE_FRAICHE, 0.0f, a);
    }
  } else {
    const glm::vec2 pts[4] = {{-10.0f, 0.5f}, {-4.0f, -1.5f}, {3.0f, 0.8f}, {10.0f, -1.2f}};
    for (int k = 0; k < 3; ++k) {
      const glm::vec2 a = pts[k], b = pts[k + 1];
      const glm::vec2 m = (a + b) * 0.5f, d = b - a;
      const float l = glm::length(d);
      const float ang = std::atan2(-d.y, d.x);
      // Le devant du tronçon (vers -z local) : la normale tournée vers la face.
      glm::vec2 n{d.y / l, -d.x / l};
      // The points run from left to right, so `n.y` is already negative here; the flip keeps the
      // high bank in front if their order changes.
      if (n.y > 0.0f) n = -n;
      boite(m.x, m.y, {l, 0.05f, 1.5f}, TROU, 0.0f, ang);
      boite(m.x + n.x * 1.4f, m.y + n.y * 1.4f, {l, 0.6f, 1.3f}, TERRE, 0.0f, ang);
      boite(m.x - n.x * 1.15f, m.y - n.y * 1.15f, {l, 0.24f, 0.8f}, TERRE, 0.0f, ang);
      if (p.palier == 3) {
        // The first stretch is about 6.32 m long, which gives 7 sandbags. They rest on the 0.6 m
        // front bank, and every other one carries a second bag at 0.6 + 0.3 = 0.9 m.
        const int nb = static_cast<int>(l / 0.9f);
        for (int q = 0; q < nb; ++q) {
          const glm::vec2 w = a + d * ((q + 0.5f) / static_cast<float>(nb)) + n * 0.9f;
          boite(w.x, w.y, {0.8f, 0.3f, 0.45f}, SAC, 0.6f, ang);
          if (q % 2 == 0) boite(w.x, w.y, {0.8f, 0.3f, 0.45f}, SAC.assombrie(0.08f), 0.9f, ang);
        }
      }
    }
    if (p.palier == 3)
      for (float x : {-11.5f, 11.5f})
        for (int q = 0; q < 3; ++q) boite(x, -0.6f + 0.6f * q, {0.45f, 0.6f, 0.8f}, SAC, 0.0f);
  }
  auto n = std::make_unique<moteur::Noeud3D>("Retranchement");
  n->regler_position(p.pos);
  n->regler_rotation_y(p.cap);
  auto mi = Modeles::_mi(st, "RetranchementMaillage");
  mi->projette_ombre = false;
  n->ajouter(std::move(mi));
  // Set on creation, without waiting for the next spotting pass, so that an undiscovered position
  // does not appear in the meantime.
  n->regler_visible(visible_joueur(p));
  p.noeud = jeu->ajouter(std::move(n));
}

}  // namespace jeu
