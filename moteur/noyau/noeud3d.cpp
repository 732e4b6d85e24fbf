#include "moteur/noyau/noeud3d.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/maths/transformation.h"

namespace moteur {

glm::mat3 Noeud3D::base() const {
  if (_base_libre) return _base;
  // Lacet autour de y, puis tangage autour de x, puis roulis autour de z.
  const glm::mat4 r = glm::rotate(glm::mat4(1.0f), _rotation.y, glm::vec3(0, 1, 0)) *
                      glm::rotate(glm::mat4(1.0f), _rotation.x, glm::vec3(1, 0, 0)) *
                      glm::rotate(glm::mat4(1.0f), _rotation.z, glm::vec3(0, 0, 1));
  return glm::mat3(r);
}

void Noeud3D::regler_base(const glm::mat3& b) {
  _base = b;
  _base_libre = true;
  // Angles équivalents (ordre YXZ) pour que rotation() reste lisible.
  const float sx = -b[2][1];
  _rotation.x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
  _rotation.y = std::atan2(b[2][0], b[2][2]);
  _rotation.z = std::atan2(b[0][1], b[1][1]);
}

void Noeud3D::regarder_vers(const glm::vec3& cible, const glm::vec3& haut) {
  const glm::vec3 d = cible - _position;
  if (glm::dot(d, d) < 1e-12f) return;  // cible confondue avec le noeud : l'orientation reste
  regler_base(Transformation::regard(_position, cible, haut).base);
}

glm::mat4 Noeud3D::matrice_locale() const { return Transformation(base(), _position).echellee(_echelle).matrice(); }

glm::mat4 Noeud3D::matrice_globale() const {
  glm::mat4 m = matrice_locale();
  for (const Noeud3D* p = parent_3d(); p; p = p->parent_3d()) m = p->matrice_locale() * m;
  return m;
}

void Noeud3D::regler_position_globale(const glm::vec3& p) {
  if (Noeud3D* par = parent_3d())
    _position = glm::vec3(glm::inverse(par->matrice_globale()) * glm::vec4(p, 1.0f));
  else
    _position = p;
}

glm::vec3 Noeud3D::avant_global() const {
  glm::vec3 z = glm::vec3(matrice_globale()[2]);
  float l = glm::length(z);
  return l > 0 ? -z / l : glm::vec3(0, 0, -1);
}

bool Noeud3D::visible_dans_arbre() const {
  for (const Noeud* n = this; n; n = n->parent()) {
    auto* n3 = dynamic_cast<const Noeud3D*>(n);
    if (n3 && !n3->_visible) return false;
  }
  return true;
}

Noeud3D* Noeud3D::parent_3d() const {
  for (Noeud* n = parent(); n; n = n->parent())
    if (auto* n3 = dynamic_cast<Noeud3D*>(n)) return n3;
  return nullptr;
}

}  // namespace moteur
