/*
 * Keeps the bounding boxes and version counters of meshes and instanced meshes in step with their
 * data, and assembles meshes vertex by vertex. Maillage recomputes its box immediately in modifie,
 * so direct writes to its public arrays go unnoticed until that call. MaillageMulti instead bumps
 * a version in its setters and recomputes its box on demand, when its own version or its mesh's
 * has changed.
 */
#include "moteur/scene/maillage.h"

#include <algorithm>

namespace moteur {

void Bornes::etendre(const glm::vec3& p) {
  // The first point replaces both corners; otherwise the default zeros would pull the origin into
  // the box.
  if (vide) {
    min = max = p;
    vide = false;
    return;
  }
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void Bornes::etendre(const Bornes& b) {
  if (b.vide) return;
  etendre(b.min);
  etendre(b.max);
}

Bornes Bornes::transformees(const glm::mat4& m) const {
  Bornes r;
  if (vide) return r;
  // Méthode des demi-tailles : centre transformé, étendue par les valeurs absolues de la matrice.
  const glm::vec3 c = glm::vec3(m * glm::vec4(centre(), 1.0f));
  const glm::vec3 e = taille() * 0.5f;
  glm::vec3 d(0.0f);
  // Half sizes (1, 2, 3) turned 90° around z give (2, 1, 3). The w component is dropped, so m must
  // be affine.
  for (int i = 0; i < 3; ++i) d += glm::abs(glm::vec3(m[i])) * e[i];
  r.min = c - d;
  r.max = c + d;
  r.vide = false;
  return r;
}

void Maillage::modifie() {
  // Restarting from an empty box lets the bounds shrink when vertices move or disappear.
  _bornes = Bornes{};
  for (const auto& p : positions) _bornes.etendre(p);
  ++_version;
}

std::size_t Maillage::nombre_triangles() const {
  if (primitive != Primitive::triangles) return 0;
  return (indices.empty() ? positions.size() : indices.size()) / 3;
}

void Maillage::calculer_normales_lisses() {
  normales.assign(positions.size(), glm::vec3(0.0f));
  auto face = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) return;
    // Sens horaire vu de face : la normale est (c - a) × (b - a).
    const glm::vec3 n = glm::cross(positions[c] - positions[a], positions[b] - positions[a]);
    // The cross product is left unnormalised: its length is twice the triangle's area, which
    // provides the weighting.
    normales[a] += n;
    normales[b] += n;
    normales[c] += n;
  };
  if (indices.empty())
    for (std::uint32_t i = 0; i + 2 < positions.size(); i += 3) face(i, i + 1, i + 2);
  else
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) face(indices[i], indices[i + 1], indices[i + 2]);
  for (auto& n : normales) {
    const float l = glm::length(n);
    // A vertex used by no face, or only by flat ones, has a sum near zero; it gets the up vector
    // instead of a division by zero.
    n = l > 1e-12f ? n / l : glm::vec3(0, 1, 0);
  }
}

bool Maillage::valide() const {
  const std::size_t n = positions.size();
  if (!normales.empty() && normales.size() != n) return false;
  if (!couleurs.empty() && couleurs.size() != n) return false;
  if (!uvs.empty() && uvs.size() != n) return false;
  return std::all_of(indices.begin(), indices.end(), [n](std::uint32_t i) { return i < n; });
}

std::uint32_t ConstructeurMaillage::sommet(const glm::vec3& p) {
  Maillage& m = *_m;
  m.positions.push_back(p);
  m.normales.push_back(_normale);
  m.couleurs.push_back(_couleur);
  if (_avec_uv) {
    // Vertices added before the first UV get (0, 0): if the fourth vertex is the first with a UV,
    // three are filled in, then its own is added.
    m.uvs.resize(m.positions.size() - 1, glm::vec2(0.0f));
    m.uvs.push_back(_uv);
  }
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

MaillagePartage ConstructeurMaillage::finir() {
  // Covers a UV set after the last vertex, which would otherwise leave the array too short.
  if (_avec_uv) _m->uvs.resize(_m->positions.size(), glm::vec2(0.0f));
  _m->modifie();
  MaillagePartage r = std::move(_m);
  // The move emptied _m, and the other methods dereference it. Current colour and normal carry
  // over to the next mesh.
  _m = std::make_shared<Maillage>();
  _avec_uv = false;
  return r;
}

void MaillageMulti::redimensionner(std::size_t n) {
  _transformations.resize(n, glm::mat4(1.0f));
  _couleurs.resize(n, glm::vec4(1.0f));
  _visible = -1;
  ++_version;
}

void MaillageMulti::regler_transformation(std::size_t i, const glm::mat4& m) {
  if (i >= _transformations.size()) return;
  _transformations[i] = m;
  ++_version;
}

void MaillageMulti::regler_couleur(std::size_t i, const glm::vec4& c) {
  if (i >= _couleurs.size()) return;
  _couleurs[i] = c;
  ++_version;
}

std::size_t MaillageMulti::nombre_visible() const {
  // Any negative value means all instances; a larger count is capped, so 10 requested out of 4
  // gives 4.
  if (_visible < 0) return _transformations.size();
  return std::min<std::size_t>(static_cast<std::size_t>(_visible), _transformations.size());
}

const Bornes& MaillageMulti::bornes() const {
  const std::uint64_t vm = _maillage ? _maillage->version() : 0;
  // _version starts at 1 and its saved copy at 0, so the first call always computes. Swapping the
  // mesh also bumps _version, so two meshes with equal version numbers are not confused.
  if (_version_bornes != _version || _version_maillage_bornes != vm) {
    _bornes = Bornes{};
    if (_maillage && !_maillage->bornes().vide) {
      const std::size_t n = nombre_visible();
      for (std::size_t i = 0; i < n; ++i) _bornes.etendre(_maillage->bornes().transformees(_transformations[i]));
    }
    _version_bornes = _version;
    _version_maillage_bornes = vm;
  }
  return _bornes;
}

}  // namespace moteur
