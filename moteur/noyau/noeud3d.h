#pragma once
// Noeud3D : noeud placé dans l'espace (position, rotation, échelle, visibilité).
// y est vers le haut ; un cap h regarde vers (-sin h, 0, -cos h) : les modèles regardent vers -z.
#include <glm/glm.hpp>

#include "moteur/noyau/noeud.h"

namespace moteur {

class Noeud3D : public Noeud {
 public:
  explicit Noeud3D(std::string nom = {}) : Noeud(std::move(nom)) {}

  // --- Transformation locale ---
  const glm::vec3& position() const { return _position; }
  void regler_position(const glm::vec3& p) { _position = p; }
  // Angles d'Euler en radians, appliqués dans l'ordre lacet (y), tangage (x), roulis (z).
  const glm::vec3& rotation() const { return _rotation; }
  void regler_rotation(const glm::vec3& r) {
    _rotation = r;
    _base_libre = false;
  }
  double rotation_y() const { return _rotation.y; }
  void regler_rotation_y(double cap) {
    _rotation.y = static_cast<float>(cap);
    _base_libre = false;
  }
  const glm::vec3& echelle() const { return _echelle; }
  void regler_echelle(const glm::vec3& e) { _echelle = e; }
  // Base de rotation (sans échelle) ; une base réglée directement remplace les angles.
  glm::mat3 base() const;
  void regler_base(const glm::mat3& b);
  // Oriente -z vers la cible (haut de secours si la direction est verticale).
  void regarder_vers(const glm::vec3& cible, const glm::vec3& haut = {0, 1, 0});

  // Matrice locale et globale (produit des parents 3D).
  glm::mat4 matrice_locale() const;
  glm::mat4 matrice_globale() const;
  glm::vec3 position_globale() const { return glm::vec3(matrice_globale()[3]); }
  void regler_position_globale(const glm::vec3& p);
  // Direction avant (-z) globale.
  glm::vec3 avant_global() const;

  // --- Visibilité ---
  bool visible() const { return _visible; }
  void regler_visible(bool v) { _visible = v; }
  bool visible_dans_arbre() const;

  // Parent 3D le plus proche (nul si aucun).
  Noeud3D* parent_3d() const;

 private:
  glm::vec3 _position{0.0f};
  glm::vec3 _rotation{0.0f};
  glm::vec3 _echelle{1.0f};
  glm::mat3 _base{1.0f};
  bool _base_libre = false;
  bool _visible = true;
};

}  // namespace moteur
