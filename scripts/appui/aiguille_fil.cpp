// Le fil de l'Aiguille : longueur déroulée, points posés, tension et casse, véhicules qui roulent
// dessus, fils laissés au sol et fils trouvés par l'autre camp.
#include <algorithm>
#include <cmath>

#include "moteur/maths/couleur.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/aiguille.h"
#include "scripts/appui/artillerie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"

namespace jeu {

namespace {
// Horizontal distance, with height ignored: (0, 5, 0) and (3, 0, 4) are 5 apart. A vehicle on a
// slope is thus compared with the wire by its place on the map.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

// Runs last in a flying step of _vol, with the distance really covered after all position limits.
// The three causes of a break are tested in turn and each one returns, so a single step counts at
// most one break and calls _perdre once.
void Aiguille::_fil(double longueur, const glm::vec3& p, double sol, bool bois, double dt) {
  fil_utilise += longueur;
  _cumul_fil += longueur;
  // The counter restarts from zero and drops the surplus. With steps of 2.5 m a point is laid
  // after five of them, at 12.5 m.
  if (_cumul_fil >= POINT_FIL) {
    _cumul_fil = 0.0;
    fil_points.emplace_back(p.x, static_cast<float>(sol + 0.15), p.z);
  }
  const double haut = p.y - sol;
  double taux = 0.0;
  // Slow flight still snags, at a quarter of the rate. At 12.5 m/s the tension gains 0.16 per
  // second, so a slack wire breaks after 6.25 s; at 25 m/s or more it takes about 3.1 s.
  if (bois && haut < Terrain::HAUT_ARBRES) taux += ACCROCHE_BOIS * std::clamp(glm::length(vel) / VITESSE, 0.25, 1.0);
  // The turn adds to the woods: both together give up to 0.77 per second. taux_lacet is measured
  // in _vol before the guidance of a dive, so the guidance's own turning does not count here.
  if (haut < 3.0 && taux_lacet > 1.5) taux += ACCROCHE_VIRAGE;
  if (taux > 0.0)
    tension = std::min(1.0, tension + taux * dt);
  else
    tension = std::max(0.0, tension - RELACHE * dt);
  if (tension >= 1.0) {
    casses["tension"] += 1;
    _couper("Fil cassé (accroché)");
    _perdre();
    return;
  }
  if (fil_utilise >= bobine) {
    casses["bobine"] += 1;
    _couper("Fil cassé : bout de la bobine");
    _perdre();
    return;
  }
  if (_controle_vehicules(dt)) {
    _couper("Fil cassé : un véhicule a roulé dessus");
    _perdre();
  }
}

// Called from _vol when posed and from _fil in flight, with one shared half-second timer. The
// small tolerance absorbs rounding: five subtractions of 0.1 from 0.5 can leave a tiny positive
// remainder, which would delay the check by a step.
bool Aiguille::_controle_vehicules(double dt) {
  _t_vehicules -= dt;
  if (_t_vehicules > 1e-9) return false;
  _t_vehicules = 0.5;
  if (!_croisement()) return false;
  casses["vehicule"] += 1;
  return true;
}

bool Aiguille::_croisement() {
  if (!jeu) return false;
  for (Unite* u : jeu->liste_unites()) {
    // There is no test of camp, so friendly vehicles cut the wire too. The speed is taken as an
    // absolute value, so reversing counts.
    if (!u->vivant || u->aerien || u->est_infanterie() || u->est_fixe() || u->donnees->a_pied ||
        std::abs(u->vitesse) < 1.0)
      continue;
    const glm::vec3 q = u->position();
    for (std::size_t i = 0; i < fil_points.size(); ++i) {
      if (au_sol(q, fil_points[i]) > 4.0) continue;
      const int n = numero(*u);
      auto it = _passages.find(n);
      // One draw per vehicle and point: a vehicle that is still within 4 m of the same point at
      // the next check does not draw again. Only the first point in reach is looked at.
      if (it != _passages.end() && it->second == static_cast<int>(i)) break;
      _passages[n] = static_cast<int>(i);
      // The draw depends on the unit number, the point and the flight, not on a random generator,
      // so replaying the same battle gives the same breaks.
      if (_hash01(n, static_cast<std::int64_t>(i) + 1000 * static_cast<std::int64_t>(vols)) < RISQUE_VEHICULE)
        return true;
      break;
    }
  }
  return false;
}

// Needs at least one laid point, since the first one becomes the launch point. If the team is
// gone, the wire goes to the player's camp.
void Aiguille::_laisser_fil() {
  FilPose f;
  f.points = fil_points;
  Unite* eq = equipe.get();
  f.camp = eq ? eq->camp : (jeu ? jeu->joueur() : 0);
  f.depart = fil_points.front();
  f.equipe = eq;
  fils.push_back(std::move(f));
  // Drawn after the move into the list, so that the created nodes are recorded in the stored wire.
  _dessiner_fil(fils.back());
}

void Aiguille::_dessiner_fil(FilPose& f) {
  if (!jeu) return;
  // Des traits fins sans lumière ni ombre, par tronçons de 24 segments, vus de près seulement.
  const double portee = jeu->config().carte.grand ? 420.0 * 3.0 : 420.0;
  const moteur::Couleur c{0.92f, 0.92f, 0.86f};
  // Each section ends on the point where the next one starts, which leaves no gap: 30 points give
  // 0 to 24, then 24 to 29. A wire of a single point draws nothing.
  for (std::size_t debut = 0; debut + 1 < f.points.size(); debut += 24) {
    const std::size_t fin = std::min(f.points.size() - 1, debut + 24);
    std::vector<glm::vec3> pts(f.points.begin() + static_cast<std::ptrdiff_t>(debut),
                               f.points.begin() + static_cast<std::ptrdiff_t>(fin) + 1);
    auto* n = jeu->creer<moteur::LigneBande>("FilAiguille");
    n->regler_points(std::move(pts));
    n->couleur = glm::vec4(c.r, c.g, c.b, 1.0f);
    n->distance_max = static_cast<float>(portee);
    f.noeuds.emplace_back(n);
  }
}

void Aiguille::_fils_au_sol(double dt) {
  if (!jeu || fils.empty()) return;
  _t_recherche -= dt;
  if (_t_recherche > 1e-9) return;
  _t_recherche = 2.0;
  for (FilPose& f : fils) {
    if (f.trouve) continue;
    for (Unite* u : jeu->liste_unites()) {
      if (!u->vivant || u->aerien || u->camp == f.camp) continue;
      bool pres = false;
      // Every second point is enough: points lie about 12 m apart, so the tested ones are about 24
      // m apart and their 25 m circles overlap.
      for (std::size_t i = 0; i < f.points.size() && !pres; i += 2) pres = au_sol(u->position(), f.points[i]) <= REPERAGE_FIL;
      if (pres) {
        _trouver(f, *u);
        break;
      }
    }
  }
}

// Relies on the caller having checked jeu. Setting trouve first makes the discovery happen once
// per wire.
void Aiguille::_trouver(FilPose& f, Unite& trouveur) {
  f.trouve = true;
  ++fils_trouves;
  const int camp = trouveur.camp;
  if (Artillerie* a = jeu->artillerie().get())
    a->departs_reperes[static_cast<std::size_t>(camp)].push_back({f.depart, jeu->temps() + 120.0, {}});
  Unite* eq = f.equipe.get();
  // The pilots are revealed only if they stayed within 60 m of the launch point; a team that moved
  // away gives up just the old position.
  const bool sur_place = eq && eq->vivant && au_sol(eq->position(), f.depart) <= 60.0;
  if (sur_place) eq->revele_jusqu[static_cast<std::size_t>(camp)] = jeu->temps() + 60.0;
  if (f.camp == jeu->joueur())
    _annoncer(Annonce::aiguille_fil_trouve, sur_place);
}

}  // namespace jeu
