/*
 * Populates a village and its road with walkers and cars, moves them at each step, and turns harm
 * done to them into lost reputation and intelligence for the other side. pret seeds the random
 * source and creates everyone; tic then saves the old pose, moves each civilian by the string in
 * etat, and refreshes visibility and the interface line at slower rates. Weapon effects come in
 * through impact, go down to eclats and toucher, and end in _mourir and penalite. traiter draws
 * between the pose saved by tic and the current one, so the save has to come before the move. Dead
 * civilians stay in the list, and the queries filter them by state.
 */
#include "scripts/logistique/civils.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

// La base arrière applique les mêmes valeurs.
static_assert(Civils::REP_TUE == Campagne::REP_TUE && Civils::REP_BLESSE == Campagne::REP_BLESSE);
static_assert(Civils::REPUTATION_MAX == Campagne::REPUTATION_MAX && Civils::REP_RECUP == Campagne::REP_RECUP);
static_assert(Civils::RECRUTEMENT_MIN == Campagne::RECRUTEMENT_MIN);

namespace {
const moteur::Couleur ROUGE_CLAIR{1.0f, 0.55f, 0.45f};
const moteur::Couleur GRIS_BLEU{0.8f, 0.88f, 0.95f};

// Distance on the ground plane: height is ignored, so a slope does not change whether a target is
// reached or a radius covers someone.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Le cap tourné vers `voulu` de la fraction `k` de l'écart (par le plus court).
double tourner(double cap, double voulu, double k) {
  // The difference is wrapped before it is scaled. From 3.0 to -3.0 rad the raw gap is -6.0,
  // wrapped to about +0.28, so k = 0.25 gives 3.07 instead of swinging back through zero. The
  // outer wrap brings the sum back into range.
  return moteur::envelopper_angle(cap + moteur::envelopper_angle(voulu - cap) * k);
}

// Au-delà, un déplacement d'un pas est un saut (robot d'essai, retour à la porte), montré sans glisser.
constexpr float SAUT_VU = 6.0f;
}  // namespace

Civils::Civils() : ComposantBataille("Civils") {}

namespace {

// Un seul tri pour les civils lus et pour ceux qu'on tient : la constance de `L` passe aux civils rendus.
template <class L>
auto civils_la(L& l) {
  // decltype does not evaluate front(), so an empty list is fine here.
  std::vector<decltype(l.civils.front().get())> v;
  v.reserve(l.civils.size());
  for (auto& k : l.civils)
    if (auto* c = k.get()) v.push_back(c);
  return v;
}

template <class L>
auto civils_exposes(L& l) {
  // liste() returns a fresh vector of pointers, so the erasing below leaves the civilians
  // themselves in place.
  auto v = l.liste();
  std::erase_if(v, [](const Civil* c) { return c->etat == "mort" || c->etat == "abrite"; });
  return v;
}

}  // namespace

std::vector<const Civil*> Civils::liste() const { return civils_la(*this); }

std::vector<Civil*> Civils::liste() { return civils_la(*this); }

std::vector<const Civil*> Civils::exposes() const { return civils_exposes(*this); }

std::vector<Civil*> Civils::exposes() { return civils_exposes(*this); }

// ---------------------------------------------------------------- démarrage et population

void Civils::pret() {
  // The seed is fixed and the draws are shared by all civilians: adding or moving one draw changes
  // every later position and pause.
  alea.regler_graine(GRAINE);
  const Principal* p = jeu.get();
  // The battle starts from the campaign's reputation, bounded to the valid range, or from the
  // maximum when there is no campaign.
  reputation_partie = p && p->campagne() ? std::clamp(p->campagne()->reputation, 0.0, REPUTATION_MAX) : REPUTATION_MAX;
  _peupler();
}

// Gives the ground point in front of the door of resident k. The modulo lets residents outnumber
// houses: with 5 houses, k = 7 shares house 2.
glm::vec3 Civils::_porte(std::size_t k) const {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!t || _maisons_idx.empty()) return glm::vec3(0.0f);
  const Maison& m = t->maisons[_maisons_idx[k % _maisons_idx.size()]];
  // Half the depth plus 4 puts the point outside the wall: a depth of 10 gives 9 from the centre,
  // towards +z when the angle is 0. The map's y is the world's z.
  const double a = m.angle, d = m.taille.y * 0.5 + 4.0;
  glm::vec3 q(float(m.centre.x - std::sin(a) * d), 0.0f, float(m.centre.y + std::cos(a) * d));
  q = t->libre_proche(q);
  // Height is read after libre_proche, which may have moved the point.
  q.y = t->hauteur(q.x, q.z);
  return q;
}

// Draws an angle and a radius up to 12 times until the point is free and dry, then falls back on
// the village centre. The number of draws consumed therefore depends on the terrain.
glm::vec3 Civils::_point_village() {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  const glm::vec2 vc = t ? t->village_centre : glm::vec2(0.0f);
  for (int essai = 0; essai < 12; ++essai) {
    const double a = alea.reel(0.0, 2.0 * moteur::PI);
    const double r = alea.reel(10.0, Terrain::VILLAGE_RAYON - 15.0);
    const glm::vec3 q(float(vc.x + std::cos(a) * r), 0.0f, float(vc.y + std::sin(a) * r));
    if (t && t->point_libre(q) && !t->est_eau(q.x, q.z)) return {q.x, t->hauteur(q.x, q.z), q.z};
  }
  return {vc.x, t ? t->hauteur(vc.x, vc.y) : 0.0f, vc.y};
}

// The goal is the end of the walker's own stretch in its direction of travel, 7 off the road axis
// on the side where it stands now. Position and sens must be set before the call.
glm::vec3 Civils::_but_route(const Civil& c) const {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  const double x = c.sens > 0 ? c.x_max : c.x_min;
  if (!t) return {float(x), 0.0f, 0.0f};
  const glm::vec3 p = c.position();
  const double cote = p.z > t->route_z(p.x) ? 7.0 : -7.0;
  const double z = t->route_z(x) + cote;
  return {float(x), t->hauteur(x, z), float(z)};
}

double Civils::_voie(double x, int sens) const {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  // The lane depends on the direction: +3 in z for sens = 1, -3 for sens = -1. Flipping sens is
  // thus enough to send a car to the other lane.
  return t ? t->route_z(x) + 3.0 * sens : 3.0 * sens;
}

// Creates a civilian and its model. ajouter takes ownership and civils keeps a link to the same
// object; genre and indice are filled in first because the model builders choose shape and colours
// from indice.
Civil* Civils::_nouveau(const std::string& nom, const std::string& genre, int indice) {
  auto c = std::make_unique<Civil>(nom);
  c->genre = genre;
  c->indice = indice;
  const bool voiture = genre == "voiture";
  c->pv = c->pv_max = voiture ? PV_VOITURE : PV_PIETON;
  // This is the number toucher adds to the death count when the civilian is killed, so one car can
  // count as several dead.
  c->occupants = voiture ? OCCUPANTS_VOITURE : 1;
  // Caché jusqu'à la première mise à jour de la visibilité.
  c->regler_visible(false);
  Civil* r = ajouter(std::move(c));
  civils.emplace_back(r);
  if (voiture)
    _modele_voiture(*r);
  else
    _modele_pieton(*r);
  return r;
}

void Civils::_peupler() {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!t) return;
  _maisons_idx.clear();
  // Keeps indices into the terrain's houses, leaving out the bell tower, where nobody lives.
  for (std::size_t k = 0; k < t->maisons.size(); ++k)
    if (!t->maisons[k].clocher) _maisons_idx.push_back(k);
  const glm::vec2 vc = t->village_centre;
  const double E = t->E;
  auto sol = [t](glm::vec3 q) {
    q.y = t->hauteur(q.x, q.z);
    return q;
  };
  // Un village sans autre maison que le clocher : les habitants logent au centre du village.
  auto porte = [&](std::size_t k) {
    return _maisons_idx.empty() ? sol(t->libre_proche(glm::vec3(vc.x, 0.0f, vc.y))) : _porte(k);
  };
  // Les villageois, chacun à sa porte, vers un point du village.
  for (int i = 0; i < NB_PIETONS_VILLAGE; ++i) {
    Civil* c = _nouveau(moteur::formater("Civil_%d", i), "pieton", i);
    c->maison = porte(static_cast<std::size_t>(i));
    c->regler_position(c->maison);
    c->but = _point_village();
    c->etat = "marche";
  }
  // Les passants de la route, chacun sur son côté et sa portion.
  for (int i = 0; i < NB_PIETONS_ROUTE; ++i) {
    Civil* c = _nouveau(moteur::formater("Civil_%d", NB_PIETONS_VILLAGE + i), "pieton", NB_PIETONS_VILLAGE + i);
    c->route_pieton = true;
    // Each stretch is 460 - 70 * i wide: 460 for the first walker, 390 for the second. The bounds
    // would cross from i = 7 on, which limits how many road walkers this formula can serve.
    c->x_min = vc.x - 260.0 + 40.0 * i;
    c->x_max = vc.x + 200.0 - 30.0 * i;
    const double x = alea.reel(c->x_min, c->x_max);
    const double cote = i % 2 == 0 ? 7.0 : -7.0;
    c->regler_position(sol(glm::vec3(float(x), 0.0f, float(t->route_z(x) + cote))));
    // At least 1, so that the modulo below does not divide by zero when there is no house.
    const std::size_t n = std::max<std::size_t>(_maisons_idx.size(), 1);
    c->maison = porte(alea.brut() % n);
    c->sens = i % 2 == 0 ? 1 : -1;
    // Comes after the position and sens, both of which _but_route reads.
    c->but = _but_route(*c);
    c->etat = "marche";
  }
  // Les voitures, réparties sur la route, chacune dans sa voie.
  for (int i = 0; i < NB_VOITURES; ++i) {
    Civil* c = _nouveau(moteur::formater("Voiture_%d", i), "voiture", i);
    c->sens = i % 2 == 0 ? 1 : -1;
    const double a = ROUTE_X_MIN * E + 40.0, b = ROUTE_X_MAX * E - 40.0;
    // The half index places each car in the middle of an equal slice: over a length of 100 with 5
    // cars, at 10, 30, 50, 70 and 90.
    const double x = a + (b - a) * (i + 0.5) / NB_VOITURES;
    c->regler_position(sol(glm::vec3(float(x), 0.0f, float(_voie(x, c->sens)))));
    c->cap = moteur::cap_de({float(c->sens), float(t->route_dz(x) * c->sens)});
    c->etat = "marche";
  }
  // The previous pose starts equal to the current one, so the first drawn frames have nothing to
  // slide from.
  for (Civil* c : liste()) {
    c->pos_avant_tic = c->position();
    c->cap_avant_tic = c->cap;
  }
}

// ---------------------------------------------------------------- chaque pas

void Civils::tic(double pas) {
  Principal* p = jeu.get();
  if (!p || p->fini() || pas <= 0.0) return;
  // Les unités au sol de ce pas, relevées une fois pour tous les civils.
  _sol.clear();
  // A radius of 0 marks infantry: _eviter skips it, while _voiture ignores the radius and still
  // stops for it. For a vehicle of taille 4 the radius is 4 * 1.35 + 2 = 7.4.
  for (const Unite* u : p->liste_unites())
    if (u->vivant && !u->aerien)
      _sol.push_back({moteur::xz(u->position()), u->est_infanterie() ? 0.0 : u->donnees->taille * 1.5 * 0.9 + 2.0});
  // Les déplacements.
  for (auto& l : civils) {
    Civil* c = l.get();
    if (!c) continue;
    // Saved even for the dead and the frozen, and before any move: traiter interpolates from this
    // pose.
    c->pos_avant_tic = c->position();
    c->cap_avant_tic = c->cap;
    c->tic_vu = true;
    if (c->fige || c->etat == "mort") {
      // A speed left over from the last move would keep the walking bounce or the wheels going in
      // traiter.
      c->vitesse_vue = 0.0;
      continue;
    }
    if (c->pieton())
      _pieton(*c, pas);
    else
      _voiture(*c, pas);
  }
  // Les secteurs de renseignement échus.
  std::erase_if(secteurs, [t = p->temps()](const SecteurRenseignement& s) { return t >= s.jusqu; });
  // La visibilité toutes les 0,2 s, la ligne de l'interface toutes les 0,5 s.
  _t_vue -= pas;
  if (moteur::echeance(_t_vue, 0.2)) _maj_visibilite();
  _t_ligne -= pas;
  if (moteur::echeance(_t_ligne, 0.5)) _maj_ligne();
}

// One step of a walker. The usual cycle is marche, pause, marche; fuite and blesse lead to the
// house, then abrite, then back to marche. Each state that waits counts down c.t.
void Civils::_pieton(Civil& c, double pas) {
  const Terrain* t = jeu->terrain().get();
  c.vitesse_vue = 0.0;
  if (c.etat == "abrite") {
    c.t -= pas;
    // The small threshold absorbs the rounding left by repeated subtraction, which could otherwise
    // cost one more step.
    if (c.t > 1e-9) return;
    c.etat = "marche";
    // Tested before the health is raised, since 60 % would always pass the test. With 20 out of
    // 100 the walker leaves with 60 but keeps blesse, so toucher will not count a second wound.
    if (c.pv >= 0.5 * c.pv_max) c.blesse = false;
    c.pv = std::max(c.pv, 0.6 * c.pv_max);
    c.regler_position(c.maison);
    c.but = c.route_pieton ? _but_route(c) : _point_village();
    return;
  }
  if (c.etat == "pause") {
    c.t -= pas;
    if (c.t <= 1e-9) {
      c.etat = "marche";
      if (c.route_pieton) {
        // A road walker turns round after its pause, and the goal is recomputed with the new
        // direction.
        c.sens = -c.sens;
        c.but = _but_route(c);
      } else {
        c.but = _point_village();
      }
    }
    // A resting walker is still pushed aside by vehicles.
    _eviter(c, pas);
    return;
  }
  const double v = c.etat == "fuite" ? VITESSE_FUITE : c.etat == "blesse" ? VITESSE_BLESSE : VITESSE_MARCHE;
  glm::vec3 p = c.position();
  // Arrival within 1.5. This also guarantees that the vector normalised below is not zero.
  if (au_sol(p, c.but) < 1.5) {
    if (c.etat == "fuite" || c.etat == "blesse") {
      // A wounded walker stays in three times as long. It is hidden at once rather than at the
      // next visibility refresh.
      c.t = c.etat == "blesse" ? 3.0 * DUREE_ABRI : DUREE_ABRI;
      c.etat = "abrite";
      c.regler_visible(false);
    } else {
      c.etat = "pause";
      c.t = alea.reel(2.0, 7.0);
    }
    return;
  }
  const glm::vec2 vers(c.but.x - p.x, c.but.z - p.z);
  const glm::vec2 pas_sol = glm::normalize(vers) * float(v * pas);
  // The full step, then its x part alone, then its z part alone: the first free one wins, which
  // makes a walker slide along a wall met at an angle.
  const glm::vec3 essais[3] = {{p.x + pas_sol.x, p.y, p.z + pas_sol.y}, {p.x + pas_sol.x, p.y, p.z}, {p.x, p.y, p.z + pas_sol.y}};
  bool bouge = false;
  for (const glm::vec3& q : essais)
    if (!t || t->point_libre(q)) {
      p = q;
      bouge = true;
      break;
    }
  if (!bouge) {
    c.bloque_t += pas;
    if (c.bloque_t > 1.5) {
      c.bloque_t = 0.0;
      // After 1.5 s of blocking, a calm walker gets a new village point while one seeking shelter
      // keeps its house as the goal. A road walker diverted this way returns to its road after the
      // next pause.
      c.but = (c.etat == "fuite" || c.etat == "blesse") ? c.maison : _point_village();
    }
  } else {
    // The real displacement, not the wished one, so a sliding walker faces where it goes. It
    // relies on the node still holding the old position, hence regler_position further down.
    const glm::vec2 d(p.x - c.position().x, p.z - c.position().z);
    // The exponential makes the turn independent of the step length: two half steps turn as much
    // as one whole. With pas = 0.1 about 55 % of the gap is closed.
    c.cap = tourner(c.cap, moteur::cap_de(d), 1.0 - std::exp(-8.0 * pas));
    c.vitesse_vue = v;
  }
  if (t) p.y = t->hauteur(p.x, p.z);
  c.regler_position(p);
  _eviter(c, pas);
}

// Pushes a civilian out of the circle of each nearby vehicle. The position is read again for each
// unit, so several pushes add up within one step.
void Civils::_eviter(Civil& c, double pas) {
  const Terrain* t = jeu->terrain().get();
  for (const AuSol& u : _sol) {
    // L'infanterie ne pousse personne.
    const double r = u.rayon;
    if (r <= 0.0) continue;
    const glm::vec3 p = c.position();
    const glm::vec2 d(p.x - u.pos.x, p.z - u.pos.y);
    const double dist = glm::length(d);
    // Almost at the centre there is no usable direction, and the division below would blow up.
    if (dist >= r || dist <= 0.01) continue;
    // Part of the overlap is undone per step: r = 7.4, dist = 5.4 and pas = 0.05 give 2.0 * 0.3 =
    // 0.6. The cap at 1 prevents a long step from overshooting the edge.
    const glm::vec2 pousse = d / float(dist) * float((r - dist) * std::min(1.0, 6.0 * pas));
    glm::vec3 q(p.x + pousse.x, p.y, p.z + pousse.y);
    if (t && !t->point_libre(q)) continue;
    if (t) q.y = t->hauteur(q.x, q.z);
    c.regler_position(q);
  }
}

// One step of a car: choose a wanted speed, brake if a unit is ahead, advance along x, then drift
// in z towards the lane.
void Civils::_voiture(Civil& c, double pas) {
  const Terrain* t = jeu->terrain().get();
  const double E = t ? t->E : 1.0;
  // La fuite dure son temps.
  if (c.etat == "fuite") {
    c.t -= pas;
    if (c.t <= 1e-9) c.etat = "marche";
  }
  glm::vec3 p = c.position();
  // La vitesse voulue.
  const double vc_x = t ? t->village_centre.x : 0.0;
  // Flight takes precedence over the village slowdown: a fleeing car crosses the village at 1.5
  // times the base speed instead of 0.6.
  double voulue = VITESSE_VOITURE;
  if (c.etat == "fuite")
    voulue *= 1.5;
  else if (std::abs(p.x - vc_x) <= Terrain::VILLAGE_RAYON + 10.0)
    voulue *= 0.6;
  // Bloquée par une unité au sol devant elle.
  const double dz = t ? t->route_dz(p.x) : 0.0;
  // The x part is 1 or -1, so the length is at least 1 and normalising is well defined.
  const glm::vec2 devant = glm::normalize(glm::vec2(float(c.sens), float(dz * c.sens)));
  bool bloquee = false;
  for (const AuSol& u : _sol) {
    const glm::vec2 d(u.pos.x - p.x, u.pos.y - p.z);
    // A half disc of radius 16 in front of the car, not a corridor: a unit well to the side but
    // slightly ahead stops it too. Units of either camp count.
    if (glm::dot(d, d) <= 16.0f * 16.0f && glm::dot(d, devant) > 0.0f) {
      bloquee = true;
      break;
    }
  }
  if (bloquee) {
    // Braking removes 12 per second, three times the acceleration below; the car goes on rolling
    // while it slows.
    c.vitesse = std::max(0.0, c.vitesse - 12.0 * pas);
    c.bloque_t += pas;
    if (c.bloque_t > 8.0) {
      c.bloque_t = 0.0;
      // Turning round puts the obstacle behind the car, where the test above no longer sees it.
      c.sens = -c.sens;
    }
  } else {
    c.bloque_t = 0.0;
    const double dv = voulue - c.vitesse;
    c.vitesse += std::clamp(dv, -4.0 * pas, 4.0 * pas);
  }
  // L'avance le long de x, retournée aux bouts de sa portion de route.
  double x = p.x + c.sens * c.vitesse * pas;
  if (x > ROUTE_X_MAX * E) {
    // The car is held at the end of the road and its direction reversed; its speed is kept.
    x = ROUTE_X_MAX * E;
    c.sens = -1;
  } else if (x < ROUTE_X_MIN * E) {
    x = ROUTE_X_MIN * E;
    c.sens = 1;
  }
  // Vers sa voie.
  const double dzx = t ? t->route_dz(x) : 0.0;
  const double voie = _voie(x, c.sens);
  // The slope term lets the car follow a bending road, and the 3 per second on top closes the gap
  // to its lane. At speed 10 on a slope of 0.5 the limit is 8 per second; after a U-turn on a
  // straight road, the 6 between lanes takes 2 s.
  const double pas_z = (3.0 + std::abs(dzx) * c.vitesse) * pas;
  const double z = p.z + std::clamp(voie - p.z, -pas_z, pas_z);
  p = glm::vec3(float(x), t ? t->hauteur(x, z) : 0.0f, float(z));
  c.regler_position(p);
  // Le cap suit la route.
  c.cap = tourner(c.cap, moteur::cap_de({float(c.sens), float(dzx * c.sens)}), 1.0 - std::exp(-5.0 * pas));
  c.vitesse_vue = c.vitesse;
}

// ---------------------------------------------------------------- visibilité

void Civils::_maj_visibilite() {
  const Principal* p = jeu.get();
  if (!p) return;
  const Vision* v = p->vision().get();
  // Rebuilt from the player's living units with active sensors before any civilian is tested,
  // since vu_par_joueur reads this list. Ranges are stored squared to spare a square root per
  // test.
  _capteurs.clear();
  for (const Unite* u : p->liste_unites()) {
    if (u->camp != p->joueur() || !u->vivant || !u->capteur_actif) continue;
    const double r = v ? v->portee_capteurs(*u) : u->donnees->vision;
    _capteurs.push_back({moteur::xz(u->position()), r * r});
  }
  // Sans vision, pas de brouillard : comme les ouvrages et les positions retranchées.
  const bool brouillard = v && v->actif;
  for (Civil* c : liste()) {
    if (c->etat == "abrite") {
      // A sheltered civilian stays hidden even without fog.
      c->regler_visible(false);
      continue;
    }
    c->regler_visible(!brouillard || vu_par_joueur(c->position()));
  }
}

// Answers from the sensors gathered at the last refresh, so the result can lag slightly behind the
// units; before the first refresh nothing is seen.
bool Civils::vu_par_joueur(const glm::vec3& p) const {
  const glm::vec2 q = moteur::xz(p);
  for (const Capteur& c : _capteurs) {
    const glm::vec2 d = q - c.pos;
    if (double(glm::dot(d, d)) <= c.r2) return true;
  }
  return false;
}

// ---------------------------------------------------------------- alertes, éclats, coups

void Civils::alerte(const glm::vec3& p, double rayon) {
  // Sends the calm civilians within the radius into flight. The wounded are already heading home,
  // and those in flight are left alone, so a new alert does not extend a car's timer.
  for (Civil* c : liste()) {
    if (c->fige || c->etat == "mort" || c->etat == "abrite" || c->etat == "blesse") continue;
    if (au_sol(c->position(), p) > rayon) continue;
    if (c->etat == "fuite") continue;
    c->etat = "fuite";
    if (c->pieton()) {
      c->but = c->maison;
    } else {
      c->t = 20.0;
      // A car drives away from the danger along x: at or beyond p.x it goes towards +x, otherwise
      // towards -x.
      c->sens = c->position().x >= p.x ? 1 : -1;
    }
  }
}

// A heavy impact harms within 7 and alerts over the full radius; a light one harms within 1.8 and
// alerts over 60 % of it.
void Civils::impact(const glm::vec3& p, bool lourd, int camp) {
  if (lourd) {
    eclats(p, 7.0, 70.0, camp);
    alerte(p, RAYON_ALERTE);
  } else {
    eclats(p, 1.8, 25.0, camp);
    alerte(p, 0.6 * RAYON_ALERTE);
  }
}

void Civils::eclats(const glm::vec3& p, double rayon, double degats, int camp) {
  // Sur une copie : un civil tué ne change pas la liste, mais la pénalité peut parler à l'interface.
  for (Civil* c : exposes()) {
    // The extra 2.5 stands for a car's size, as the distance is taken from its centre.
    const double r = rayon + (c->pieton() ? 0.0 : 2.5);
    const double d = au_sol(c->position(), p);
    // Damage falls in a straight line to half at the edge. For a heavy impact on a walker, 70 at
    // the centre becomes 52.5 at 3.5 and 35 at 7. The floor of 0.1 avoids dividing by a zero
    // radius.
    if (d <= r) toucher(c, degats * (1.0 - 0.5 * d / std::max(r, 0.1)), camp);
  }
}

// Applies damage and counts its effect once. Null, dead and sheltered civilians are ignored, so a
// death is not charged twice.
void Civils::toucher(Civil* c, double degats, int camp) {
  if (!vivant(c) || c->etat == "abrite") return;
  // Camp serves as an array index below, hence the range test that follows.
  c->pv -= degats;
  // Un camp hors des deux (auteur inconnu) : les dégâts portent, rien n'est compté.
  const bool compte = camp == 0 || camp == 1;
  if (c->pv <= 0.0) {
    _mourir(*c);
    if (compte) {
      tues[static_cast<std::size_t>(camp)] += c->occupants;
      penalite(camp, c->occupants, 0, c->position());
    }
  } else if (!c->blesse) {
    // This flag makes later hits that do not kill cost nothing more. A civilian wounded first and
    // killed later does count in both tallies.
    c->blesse = true;
    if (c->pieton()) {
      // A wounded walker heads home; a wounded car keeps its state and drives on.
      c->etat = "blesse";
      c->but = c->maison;
    }
    if (compte) {
      blesses[static_cast<std::size_t>(camp)] += 1;
      penalite(camp, 0, 1, c->position());
    }
  }
}

bool Civils::vivant(const Civil* c) { return c && c->etat != "mort"; }

void Civils::_mourir(Civil& c) {
  c.etat = "mort";
  c.pv = 0.0;
  c.vitesse = 0.0;
  c.vitesse_vue = 0.0;
  moteur::Noeud3D* corps = c.corps.get();
  if (c.pieton()) {
    // Couché à plat, là où il est tombé.
    if (corps)
      for (auto& m : c.meshes)
        if (auto* mi = m.get()) {
          // The pose goes on the mesh, not on the body: traiter rewrites the body's position and
          // rotation at each drawn frame and would erase it.
          mi->regler_rotation({float(moteur::PI / 2.0), 0.0f, 0.0f});
          // Divided by the body's scale, so the corpse lies 0.3 above the ground in world units.
          mi->regler_position({0.0f, float(0.3 / ECHELLE_PIETON), 0.0f});
        }
  } else {
    // Set per instance: wheels share their mesh and material, and this leaves the others
    // unchanged.
    for (auto& m : c.meshes)
      if (auto* mi = m.get()) mi->regler_parametre_instance("epave", 1.0f);
    for (auto& m : c.roues)
      if (auto* mi = m.get()) mi->regler_parametre_instance("epave", 1.0f);
    if (Effets* fx = jeu ? jeu->effets().get() : nullptr) {
      fx->explosion(c.position() + glm::vec3(0.0f, 1.5f, 0.0f), false);
      fx->fumee_epave(&c);
    }
  }
}

bool Civils::proche(const glm::vec3& p, double rayon) const {
  for (const auto& l : civils)
    if (const Civil* c = l.get(); c && c->etat != "mort" && c->etat != "abrite" && au_sol(c->position(), p) <= rayon)
      return true;
  return false;
}

// Finds what lies closest to the screen point, within the given pixel radius. A disguised enemy
// unit competes on equal terms with the real civilians; the result holds one or the other, or
// neither.
CibleCivileLue Civils::civil_sous(glm::vec2 ecran, const moteur::Camera3D& camera, double rayon_px) const {
  CibleCivileLue r;
  double meilleure = rayon_px;
  auto essayer = [&](const glm::vec3& p) {
    const glm::vec3 haut = p + glm::vec3(0.0f, 2.0f, 0.0f);
    // A point behind the camera has no meaningful place on the screen.
    if (camera.derriere(haut)) return false;
    const double d = glm::distance(camera.projeter(haut), ecran);
    if (d >= meilleure) return false;
    // Each success tightens the radius, so a later candidate has to be strictly closer to replace
    // the current one.
    meilleure = d;
    return true;
  };
  for (const Civil* c : exposes())
    if (c->visible() && essayer(c->position())) r = {c, nullptr};
  if (const Principal* p = jeu.get())
    for (const Unite* u : p->liste_unites())
      if (u->camp != p->joueur() && u->vivant && u->deguise() && u->visible() && essayer(u->position())) r = {nullptr, u};
  return r;
}

// ---------------------------------------------------------------- pertes et réputation

void Civils::penalite(int camp, int k, int w, const glm::vec3& p) {
  Principal* j = jeu.get();
  const double maintenant = j ? j->temps() : 0.0;
  // L'incident, le secteur de l'autre camp.
  incidents.push_back({camp, k, w, p, maintenant});
  secteurs.push_back({1 - camp, p, maintenant + DUREE_RENSEIGNEMENT});
  // Le texte de l'incident.
  std::string quoi = k > 0 ? moteur::formater("%d civil%s tué%s", k, k > 1 ? "s" : "", k > 1 ? "s" : "")
                           : std::string("un civil blessé");
  const int joueur = j ? j->joueur() : Principal::ARVEL;
  // L'ennemi fautif : les habitants nous renseignent.
  if (camp != joueur) {
    if (j) j->evenements.annoncer(Annonce::civils_frappes_par_l_ennemi, k);
    // An enemy fault stops here: reputation and supplies below are the player's.
    return;
  }
  // Le joueur fautif.
  const double perte = REP_TUE * k + REP_BLESSE * w;
  reputation_partie = std::clamp(reputation_partie - perte, 0.0, REPUTATION_MAX);
  double pris = 0.0;
  if (j && j->logistique()) {
    CampLogistique& cl = j->logistique()->camp(joueur);
    // A wounded civilian costs half the supplies of a dead one, and no more is taken than the
    // stock holds. The inner max keeps the upper bound from falling below zero.
    pris = std::clamp(FOURNITURES_TUE * (k + 0.5 * w), 0.0, std::max(cl.fournitures, 0.0));
    cl.fournitures -= pris;
    confisque_carte += pris;
  }
  // Ce que la base arrière perd de plus (vide : rien).
  std::string a_la_base;
  if (j && j->expedition() && j->campagne()) {
    const Stock base = j->registre()->penalite_civils(k, w);
    // In an expedition the campaign's value replaces the one computed above, so the loss is not
    // applied twice.
    reputation_partie = j->campagne()->reputation;
    // Filled in the order of CONFISCATION_TUE, without the zero amounts, so the text lists
    // resources in a fixed order.
    Quantites dans_l_ordre;
    for (const auto& [r, taux] : Campagne::CONFISCATION_TUE)
      if (auto it = base.find(r); it != base.end() && it->second > 0.0) dans_l_ordre.emplace_back(r, it->second);
    if (!dans_l_ordre.empty()) a_la_base = Campagne::cout_txt(dans_l_ordre);
  }
  if (j)
    j->evenements.annoncer(Annonce::civils_frappes_par_nous, k, std::lround(perte), std::lround(pris), a_la_base,
                           static_cast<long>(DUREE_RENSEIGNEMENT));
  moteur::journal(moteur::formater("civils : %s (réputation %d)", quoi, static_cast<long>(std::lround(reputation()))));
}

// The campaign holds the value during an expedition; elsewhere the battle's own copy does.
double Civils::reputation() const {
  const Principal* j = jeu.get();
  if (j && j->expedition() && j->campagne()) return j->campagne()->reputation;
  return reputation_partie;
}

// Tells whether the inhabitants give this target away to camp. Aircraft, disguised units, the dead
// and the camp's own units are excluded before the sectors are searched.
bool Civils::renseigne(int camp, const Unite& cible) const {
  if (secteurs.empty() || cible.aerien || cible.camp == camp || cible.deguise() || !cible.vivant) return false;
  for (const SecteurRenseignement& s : secteurs)
    if (s.camp == camp && au_sol(s.pos, cible.position()) <= RAYON_SECTEUR) return true;
  return false;
}

std::string Civils::texte_ligne() const {
  const int joueur = jeu ? jeu->joueur() : Principal::ARVEL;
  const int k = tues[static_cast<std::size_t>(joueur)], w = blesses[static_cast<std::size_t>(joueur)];
  // A sector that is not the player's was opened by the player's own fault.
  const bool ennemi_renseigne =
      std::any_of(secteurs.begin(), secteurs.end(), [joueur](const SecteurRenseignement& s) { return s.camp != joueur; });
  return moteur::formater("Civils : %d tué%s · %d blessé%s · réputation %d%s", k, k > 1 ? "s" : "", w, w > 1 ? "s" : "",
                          static_cast<long>(std::lround(reputation())),
                          ennemi_renseigne ? "\nLes habitants renseignent l'ennemi" : "");
}

moteur::Couleur Civils::couleur_ligne() const {
  const int joueur = jeu ? jeu->joueur() : Principal::ARVEL;
  const bool ennemi_renseigne =
      std::any_of(secteurs.begin(), secteurs.end(), [joueur](const SecteurRenseignement& s) { return s.camp != joueur; });
  // One death keeps the line red for good, while wounds alone turn it red just as long as a sector
  // lasts.
  return ennemi_renseigne || tues[static_cast<std::size_t>(joueur)] > 0 ? ROUGE_CLAIR : GRIS_BLEU;
}

void Civils::_maj_ligne() {
  if (Principal* j = jeu.get()) j->evenements.ligne_civils(texte_ligne(), couleur_ligne());
}

// ---------------------------------------------------------------- dessin

void Civils::traiter(double delta) {
  _horloge_vue += delta;
  const moteur::Arbre* a = arbre();
  // How far the frame lies between two steps; without a tree, 1 shows the current pose.
  const float k = a ? static_cast<float>(a->fraction_tic()) : 1.0f;
  for (Civil* c : liste()) {
    moteur::Noeud3D* corps = c->corps.get();
    // Un civil caché n'est pas dessiné : sa pose ne garde rien d'une image à l'autre (hors les roues,
    // qui n'ont pas à tourner sans qu'on les voie), elle se refait dès qu'il se montre.
    if (!corps || !c->visible()) continue;
    glm::vec3 vu = c->position();
    double cap = c->cap;
    if (c->etat != "mort" && c->tic_vu && glm::distance(c->pos_avant_tic, vu) < SAUT_VU) {
      // Halfway between steps, a move from x = 10 to x = 11 is drawn at 10.5. Longer jumps, and
      // civilians tic has not yet handled, are drawn at their current place.
      vu = c->pos_avant_tic + (vu - c->pos_avant_tic) * k;
      cap = tourner(c->cap_avant_tic, c->cap, k);
    }
    // The body is a child of the civilian, so it takes an offset: the civilian keeps its true
    // position for the game's tests.
    glm::vec3 decalage = vu - c->position();
    if (c->pieton() && c->etat != "mort") {
      const double v = c->vitesse_vue;
      // The bounce grows with speed in both rate and height: at 1.5 it rises to 0.18, and at rest
      // it is flat.
      decalage.y += float(std::abs(std::sin(_horloge_vue * 1000.0 * 0.008 * v)) * 0.12 * v);
    }
    corps->regler_position(decalage);
    corps->regler_rotation_y(cap);
    // Wheels turn by distance over radius, 0.36 times the body scale of 1.5: rolling 0.54 turns
    // them by 1 rad. Changing the scale or the radius in _modele_voiture means changing it here.
    if (!c->pieton() && c->etat != "mort")
      for (auto& r : c->roues)
        if (auto* mi = r.get())
          mi->regler_rotation(
              {float(moteur::envelopper_angle(mi->rotation().x - c->vitesse_vue * delta / (0.36 * 1.5))), 0.0f, 0.0f});
  }
}

void Civils::_modele_pieton(Civil& c) {
  using G = Geo;
  using moteur::Couleur;
  // Six looks, each mesh built on first use and then shared by the walkers with the same
  // remainder. Anything particular to one walker has to go on its instance.
  const int v = c.indice % 6;
  if (!_meshes_pietons[static_cast<std::size_t>(v)]) {
    static const Couleur CHEMISES[6] = {{0.75f, 0.25f, 0.2f}, {0.25f, 0.45f, 0.75f}, {0.85f, 0.8f, 0.55f},
                                        {0.35f, 0.6f, 0.35f}, {0.6f, 0.35f, 0.6f}, {0.9f, 0.9f, 0.88f}};
    static const Couleur PANTALONS[3] = {{0.2f, 0.22f, 0.3f}, {0.35f, 0.3f, 0.22f}, {0.15f, 0.15f, 0.15f}};
    static const Couleur CHEVEUX[3] = {{0.12f, 0.08f, 0.05f}, {0.45f, 0.3f, 0.12f}, {0.6f, 0.6f, 0.58f}};
    const Couleur chemise = CHEMISES[v], pantalon = PANTALONS[v % 3], cheveux = CHEVEUX[(v + 1) % 3];
    const Couleur peau = (v == 1 || v == 4) ? Modeles::PEAU.assombrie(0.45f) : Modeles::PEAU.eclaircie(0.15f);
    auto st = Modeles::_st();
    for (float s : {-1.f, 1.f}) {
      G::boite(st, {s * 0.1f, 0.42f, 0}, {0.15f, 0.84f, 0.18f}, pantalon);
      G::boite(st, {s * 0.3f, 1.08f, 0}, {0.1f, 0.52f, 0.12f}, chemise.assombrie(0.1f));
      G::boite(st, {s * 0.3f, 0.78f, 0}, {0.09f, 0.1f, 0.1f}, peau);
    }
    G::boite(st, {0, 1.1f, 0}, {0.46f, 0.58f, 0.26f}, chemise);
    if (v == 2) G::boite(st, {0, 0.85f, 0}, {0.5f, 0.7f, 0.3f}, {0.4f, 0.32f, 0.22f});  // manteau long
    if (v == 3) G::boite(st, {0.36f, 0.85f, 0.05f}, {0.12f, 0.28f, 0.3f}, {0.5f, 0.36f, 0.2f});  // sac
    G::boite(st, {0, 1.53f, 0}, {0.22f, 0.24f, 0.22f}, peau);
    G::boite(st, {0, 1.67f, 0.02f}, {0.24f, 0.07f, 0.25f}, cheveux);
    _meshes_pietons[static_cast<std::size_t>(v)] = st.finir();
  }
  auto corps = std::make_unique<moteur::Noeud3D>("Corps");
  corps->regler_echelle(glm::vec3(float(ECHELLE_PIETON)));
  auto mi = std::make_unique<moteur::InstanceMaillage>(_meshes_pietons[static_cast<std::size_t>(v)], Modeles::materiau(),
                                                      "Pieton");
  // The link is taken before corps is moved to the civilian on the next line, after which the
  // local pointer is empty.
  c.meshes.emplace_back(corps->ajouter(std::move(mi)));
  c.corps = c.ajouter(std::move(corps));
}

void Civils::_modele_voiture(Civil& c) {
  using G = Geo;
  using moteur::Couleur;
  static const Couleur CAISSES[5] = {{0.7f, 0.12f, 0.1f}, {0.85f, 0.85f, 0.82f}, {0.2f, 0.35f, 0.6f},
                                     {0.25f, 0.45f, 0.3f}, {0.75f, 0.6f, 0.2f}};
  const Couleur caisse = CAISSES[c.indice % 5];
  // Every third car is a van: indices 2, 5, 8. As colours repeat every five, the same combination
  // returns after 15 cars.
  const bool fourgon = c.indice % 3 == 2;
  auto st = Modeles::_st();
  G::boite(st, {0, 0.62f, 0}, {1.75f, 0.6f, 4.2f}, caisse, 0.25f, 0.15f);
  if (fourgon) {
    G::boite(st, {0, 1.45f, 0.35f}, {1.7f, 1.1f, 3.3f}, caisse.eclaircie(0.08f), 0.3f);
    G::boite(st, {0, 1.55f, -1.31f}, {1.5f, 0.55f, 0.04f}, Modeles::VITRAGE);
  } else {
    G::boite(st, {0, 1.18f, 0.2f}, {1.55f, 0.55f, 2.2f}, caisse.eclaircie(0.05f), 0.45f, 0.35f, 0.12f);
    for (float s : {-1.f, 1.f}) G::boite(st, {s * 0.79f, 1.18f, 0.2f}, {0.04f, 0.38f, 1.7f}, Modeles::VITRAGE);
  }
  for (float s : {-1.f, 1.f}) {
    G::boite(st, {s * 0.62f, 0.7f, -2.11f}, {0.3f, 0.14f, 0.04f}, {1.0f, 1.0f, 0.95f});  // phares
    G::boite(st, {s * 0.66f, 0.74f, 2.11f}, {0.24f, 0.12f, 0.04f}, {0.85f, 0.08f, 0.06f});  // feux arrière
  }
  auto corps = std::make_unique<moteur::Noeud3D>("Corps");
  corps->regler_echelle(glm::vec3(1.5f));
  c.meshes.emplace_back(corps->ajouter(Modeles::_mi(st, "Caisse")));
  // A template: the four wheels reuse its mesh and material but are separate instances, so that
  // traiter can turn them.
  auto roue = Modeles::_roue(0.36f, 0.25f);
  for (float x : {-0.85f, 0.85f})
    for (float z : {-1.3f, 1.3f}) {
      auto r = std::make_unique<moteur::InstanceMaillage>(roue->maillage, roue->materiau, "Roue");
      // The axle height equals the wheel radius, so the tyre touches the ground.
      r->regler_position({x, 0.36f, z});
      c.roues.emplace_back(corps->ajouter(std::move(r)));
    }
  c.corps = c.ajouter(std::move(corps));
}

}  // namespace jeu
