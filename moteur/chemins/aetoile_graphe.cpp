/*
 * Stores a directed weighted graph and finds least-cost paths in it with A*. Callers name points
 * by identifier, which the code translates into a rank, the shared index of a point and its search
 * state in two parallel arrays; links are stored as ranks too. Edits to points or weights mark the
 * cached minimum weight as stale, and the next search that needs it recomputes it. Both path
 * methods run the same search, then turn the ranks it returns into identifiers or positions.
 */
#include "moteur/chemins/aetoile_graphe.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "moteur/base/journal.h"

namespace moteur {

namespace {
// NaN fails the first comparison and infinity the second. Zero is accepted, negative costs are
// not.
bool poids_valide(float p) { return p >= 0.0f && std::isfinite(p); }

// Tas binaire minimal sur f, puis h.
struct Apres {
  template <typename E>
  bool operator()(const E& a, const E& b) const {
    // The standard heap puts the greatest element on top, so the comparison is reversed to bring
    // out the smallest f. With equal f, the entry with the smaller h wins: (f 5, h 2) leaves
    // before (f 5, h 3).
    return a.f > b.f || (a.f == b.f && a.h > b.h);
  }
};
}  // namespace

std::int32_t AEtoileGraphe::rang(int id) const {
  const auto it = _indices.find(id);
  return it == _indices.end() ? -1 : it->second;
}

void AEtoileGraphe::ajouter_point(int id, glm::vec2 position, float poids) {
  if (id < 0 || !poids_valide(poids)) {
    avertir("point de graphe refusé : " + std::to_string(id));
    return;
  }
  std::int32_t r = rang(id);
  // An identifier already known skips this block, so it keeps its links and its disabled state.
  if (r < 0) {
    if (!_libres.empty()) {
      r = _libres.back();
      _libres.pop_back();
    } else {
      r = static_cast<std::int32_t>(_points.size());
      _points.emplace_back();
      // Grows together with the points, so that a rank is valid in both arrays.
      _etats.emplace_back();
    }
    _indices[id] = r;
    Point& p = _points[static_cast<std::size_t>(r)];
    p.id = id;
    p.existe = true;
    p.desactive = false;
    p.sorties.clear();
  }
  Point& p = _points[static_cast<std::size_t>(r)];
  p.position = position;
  p.poids = poids;
  _poids_a_jour = false;
}

bool AEtoileGraphe::retirer_point(int id) {
  const std::int32_t r = rang(id);
  if (r < 0) return false;
  // Links are stored only on their origin, so every point must be scanned to find those arriving
  // here. The rank will be reused: a link left behind would lead to whichever point takes the slot
  // next.
  for (Point& p : _points) {
    if (!p.existe) continue;
    p.sorties.erase(std::remove(p.sorties.begin(), p.sorties.end(), r), p.sorties.end());
  }
  Point& p = _points[static_cast<std::size_t>(r)];
  p.existe = false;
  p.sorties.clear();
  _indices.erase(id);
  _libres.push_back(r);
  _poids_a_jour = false;
  return true;
}

std::vector<int> AEtoileGraphe::points() const {
  std::vector<int> ids;
  ids.reserve(_indices.size());
  for (const auto& [id, r] : _indices) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

void AEtoileGraphe::vider() {
  _points.clear();
  _libres.clear();
  _indices.clear();
  _etats.clear();
  // Restarting the counter is sound only because the states dated by it were erased as well.
  _generation = 0;
  _developpes = 0;
  _poids_a_jour = false;
}

glm::vec2 AEtoileGraphe::position(int id) const {
  const std::int32_t r = rang(id);
  return r < 0 ? glm::vec2(0.0f) : _points[static_cast<std::size_t>(r)].position;
}

void AEtoileGraphe::regler_position(int id, glm::vec2 position) {
  const std::int32_t r = rang(id);
  if (r >= 0) _points[static_cast<std::size_t>(r)].position = position;
}

float AEtoileGraphe::poids(int id) const {
  const std::int32_t r = rang(id);
  return r < 0 ? 1.0f : _points[static_cast<std::size_t>(r)].poids;
}

void AEtoileGraphe::regler_poids(int id, float poids) {
  const std::int32_t r = rang(id);
  if (r < 0) return;
  if (!poids_valide(poids)) {
    avertir("poids de point refusé : " + std::to_string(poids));
    return;
  }
  _points[static_cast<std::size_t>(r)].poids = poids;
  _poids_a_jour = false;
}

// The cached minimum weight counts disabled points too, so toggling one leaves it valid.
void AEtoileGraphe::regler_desactive(int id, bool d) {
  const std::int32_t r = rang(id);
  if (r >= 0) _points[static_cast<std::size_t>(r)].desactive = d;
}

bool AEtoileGraphe::desactive(int id) const {
  const std::int32_t r = rang(id);
  return r >= 0 && _points[static_cast<std::size_t>(r)].desactive;
}

void AEtoileGraphe::relier(int a, int b, bool deux_sens) {
  const std::int32_t ra = rang(a), rb = rang(b);
  if (ra < 0 || rb < 0 || ra == rb) return;
  auto ajouter = [this](std::int32_t de, std::int32_t vers) {
    auto& s = _points[static_cast<std::size_t>(de)].sorties;
    if (std::find(s.begin(), s.end(), vers) == s.end()) s.push_back(vers);
  };
  ajouter(ra, rb);
  if (deux_sens) ajouter(rb, ra);
}

void AEtoileGraphe::delier(int a, int b, bool deux_sens) {
  const std::int32_t ra = rang(a), rb = rang(b);
  if (ra < 0 || rb < 0) return;
  auto enlever = [this](std::int32_t de, std::int32_t vers) {
    auto& s = _points[static_cast<std::size_t>(de)].sorties;
    s.erase(std::remove(s.begin(), s.end(), vers), s.end());
  };
  enlever(ra, rb);
  if (deux_sens) enlever(rb, ra);
}

bool AEtoileGraphe::relies(int a, int b) const {
  const std::int32_t ra = rang(a), rb = rang(b);
  if (ra < 0 || rb < 0) return false;
  const auto& s = _points[static_cast<std::size_t>(ra)].sorties;
  return std::find(s.begin(), s.end(), rb) != s.end();
}

std::vector<int> AEtoileGraphe::voisins(int id) const {
  std::vector<int> v;
  const std::int32_t r = rang(id);
  if (r < 0) return v;
  for (std::int32_t s : _points[static_cast<std::size_t>(r)].sorties) v.push_back(_points[static_cast<std::size_t>(s)].id);
  std::sort(v.begin(), v.end());
  return v;
}

int AEtoileGraphe::point_proche(glm::vec2 position, bool avec_desactives) const {
  int meilleur = -1;
  double meilleure_d = std::numeric_limits<double>::infinity();
  for (const Point& p : _points) {
    if (!p.existe || (p.desactive && !avec_desactives)) continue;
    // Differences and squares are computed in double, so distant float coordinates do not
    // overflow.
    const double dx = static_cast<double>(p.position.x) - position.x;
    const double dy = static_cast<double>(p.position.y) - position.y;
    const double d = dx * dx + dy * dy;
    // Slot order depends on recycling, so the tie on the identifier keeps the answer independent
    // of insertion history.
    if (d < meilleure_d || (d == meilleure_d && p.id < meilleur)) {
      meilleure_d = d;
      meilleur = p.id;
    }
  }
  return meilleur;
}

float AEtoileGraphe::poids_minimal() {
  if (!_poids_a_jour) {
    float m = std::numeric_limits<float>::infinity();
    for (const Point& p : _points)
      if (p.existe) m = std::min(m, p.poids);
    _poids_minimal = std::isfinite(m) ? m : 1.0f;
    _poids_a_jour = true;
  }
  return _poids_minimal;
}

bool AEtoileGraphe::chercher(int de, int a, std::vector<std::int32_t>& rangs) {
  rangs.clear();
  _developpes = 0;
  const std::int32_t s = rang(de), t = rang(a);
  if (s < 0 || t < 0) {
    avertir("chemin demandé entre des points inconnus : " + std::to_string(de) + " et " + std::to_string(a));
    return false;
  }
  if (_points[static_cast<std::size_t>(s)].desactive || _points[static_cast<std::size_t>(t)].desactive) return false;
  if (s == t) {
    rangs.push_back(s);
    return true;
  }
  // A new number makes all earlier states obsolete without touching them. When the counter wraps
  // to 0, states are reset, since an old date could otherwise match a new search.
  if (++_generation == 0) {
    for (Etat& e : _etats) e.generation = 0;
    _generation = 1;
  }
  const std::uint32_t gen = _generation;
  // A step into a point costs at least its length times this minimum, so the estimate never drops
  // by more than the step's cost. This is why a closed point need not be reopened.
  const float wmin = poids_minimal();
  const glm::vec2 but = _points[static_cast<std::size_t>(t)].position;
  auto estimation = [&](std::int32_t r) { return glm::length(_points[static_cast<std::size_t>(r)].position - but) * wmin; };

  _tas.clear();
  _etats[static_cast<std::size_t>(s)] = {gen, false, 0.0f, -1};
  const float h0 = estimation(s);
  _tas.push_back({h0, h0, s});
  while (!_tas.empty()) {
    std::pop_heap(_tas.begin(), _tas.end(), Apres{});
    const Entree e = _tas.back();
    _tas.pop_back();
    Etat& ec = _etats[static_cast<std::size_t>(e.rang)];
    if (ec.ferme) continue;  // entrée périmée : la meilleure du même point est sortie avant
    ec.ferme = true;
    ++_developpes;
    if (e.rang == t) {
      for (std::int32_t r = t; r >= 0; r = _etats[static_cast<std::size_t>(r)].parent) rangs.push_back(r);
      std::reverse(rangs.begin(), rangs.end());
      return true;
    }
    const Point& pc = _points[static_cast<std::size_t>(e.rang)];
    for (std::int32_t n : pc.sorties) {
      const Point& pn = _points[static_cast<std::size_t>(n)];
      if (pn.desactive) continue;
      // Only the entered point's weight counts: from (0, 0) to (3, 4) with weight 2, the step adds
      // 5 × 2 = 10.
      const float ng = ec.g + glm::length(pn.position - pc.position) * pn.poids;
      Etat& en = _etats[static_cast<std::size_t>(n)];
      // A state from another search counts as unseen. Otherwise only a strictly lower cost passes;
      // the improved point is pushed again and its older entry stays in the heap.
      if (en.generation == gen && (en.ferme || ng >= en.g)) continue;
      en = {gen, false, ng, e.rang};
      const float h = estimation(n);
      _tas.push_back({ng + h, h, n});
      std::push_heap(_tas.begin(), _tas.end(), Apres{});
    }
  }
  return false;
}

std::vector<int> AEtoileGraphe::chemin_ids(int de, int a) {
  std::vector<int> ids;
  // A failed search leaves the rank list empty, and its buffer is kept from one call to the next.
  if (chercher(de, a, _rangs))
    for (std::int32_t r : _rangs) ids.push_back(_points[static_cast<std::size_t>(r)].id);
  return ids;
}

std::vector<glm::vec2> AEtoileGraphe::chemin_points(int de, int a) {
  std::vector<glm::vec2> pts;
  if (chercher(de, a, _rangs))
    for (std::int32_t r : _rangs) pts.push_back(_points[static_cast<std::size_t>(r)].position);
  return pts;
}

}  // namespace moteur
