#pragma once
// Caméra perspective : champ de vision vertical, plans proche et lointain, caméra courante,
// projection d'un point vers l'écran, rayon par un point de l'écran, test « derrière la caméra ».
// Les coordonnées d'écran sont des pixels de l'image rendue, origine en haut à gauche.
// Sans fenêtre, la taille de la vue vaut 1280×720 (réglable) : la projection marche sans GL.
#include <glm/glm.hpp>

#include "moteur/noyau/noeud3d.h"
#include "moteur/scene/environnement.h"

namespace moteur {

class Arbre;

struct Rayon {
  glm::vec3 origine{0.0f};
  glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unitaire
};

class Camera3D : public Noeud3D {
 public:
  explicit Camera3D(std::string nom = "Camera3D") : Noeud3D(std::move(nom)) {}

  float fov = 70.0f;      // degrés, vertical
  float proche = 0.05f;
  float loin = 4000.0f;
  // Les distances des niveaux de détail (plages des instances, maillage lointain et fin des groupes d'un
  // multiple) sont comptées × ce facteur depuis cette caméra : un champ plus large, où chaque chose paraît
  // plus petite, passe plus tôt aux niveaux grossiers. Les noeuds qui choisissent eux-mêmes leur niveau
  // (le sol du champ de bataille) le lisent aussi.
  float echelle_detail = 1.0f;
  // Environnement propre à cette caméra (nul : celui du monde).
  EnvironnementPartage environnement;

  // Devient la caméra courante de son arbre (les autres perdent ce rôle).
  void regler_courante();
  bool courante() const { return _courante; }
  // La caméra courante de l'arbre : celle marquée, sinon la première caméra visible (ordre de l'arbre).
  static Camera3D* courante_de(Arbre& arbre);

  // Taille de la vue (image rendue) partagée par toutes les caméras ; la fenêtre la tient à jour.
  static glm::ivec2 taille_vue();
  static void regler_taille_vue(glm::ivec2 t);

  glm::mat4 matrice_vue() const;
  glm::mat4 matrice_projection(float aspect) const;
  glm::mat4 matrice_projection() const;

  // Axes globaux de la caméra.
  glm::vec3 droite() const;
  glm::vec3 haut() const;
  glm::vec3 avant() const { return avant_global(); }

  // Point du monde → pixel de l'image (sans sens pour un point derrière : voir derriere()).
  glm::vec2 projeter(const glm::vec3& monde) const;
  // Le point est-il derrière le plan de la caméra ?
  bool derriere(const glm::vec3& monde) const;
  // Rayon du monde par un pixel de l'image (origine sur le plan proche).
  Rayon rayon(const glm::vec2& ecran) const;
  glm::vec3 origine_rayon(const glm::vec2& ecran) const { return rayon(ecran).origine; }
  glm::vec3 direction_rayon(const glm::vec2& ecran) const { return rayon(ecran).direction; }

 private:
  bool _courante = false;
};

}  // namespace moteur
