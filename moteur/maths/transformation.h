#pragma once
// Transformation affine 3D : une base (colonnes = axes x, y, z locaux) et une origine.
#include <glm/glm.hpp>

namespace moteur {

struct Transformation {
  glm::mat3 base{1.0f};
  glm::vec3 origine{0.0f};

  Transformation() = default;
  Transformation(const glm::mat3& b, glm::vec3 o) : base(b), origine(o) {}

  // Point local vers le repère parent.
  glm::vec3 appliquer(glm::vec3 p) const { return base * p + origine; }
  // Vecteur (sans l'origine).
  glm::vec3 appliquer_vecteur(glm::vec3 v) const { return base * v; }

  // Composition : (a * b).appliquer(p) == a.appliquer(b.appliquer(p)).
  friend Transformation operator*(const Transformation& a, const Transformation& b) {
    return {a.base * b.base, a.base * b.origine + a.origine};
  }

  // Inverse complète (la base peut porter une échelle ; une base dégénérée donne l'identité).
  Transformation inverse() const;
  // Matrice 4×4 équivalente (colonnes : axes puis origine).
  glm::mat4 matrice() const;

  // Placée en « depuis », l'axe -z vers « cible », l'axe y au plus près de « haut ». Quand la direction
  // est parallèle à « haut », un autre haut est pris ; quand depuis == cible, la base est l'identité.
  static Transformation regard(glm::vec3 depuis, glm::vec3 cible, glm::vec3 haut = {0.0f, 1.0f, 0.0f});
  // Rotation autour de y d'angle a (un cap a : l'avant -z devient direction_cap(a)).
  static Transformation rotation_y(double a);

  // Copie dont la base est tournée d'un angle autour d'un axe du repère parent ; l'origine ne bouge pas.
  Transformation tournee(glm::vec3 axe, double angle) const;
  // Copie dont les axes propres de la base sont mis à l'échelle (colonne par colonne).
  Transformation echellee(glm::vec3 echelle) const;

  bool operator==(const Transformation&) const = default;
};

// Interpolation : rotation de la base par quaternion (slerp, au plus court), échelle et origine linéaires.
Transformation interpoler(const Transformation& a, const Transformation& b, float t);

}  // namespace moteur
