#pragma once
// Environnement du monde : ciel procédural (fond et lumière ambiante), brouillard exponentiel,
// lueur, tonalité filmique et ajustement des couleurs. Données en mémoire, sans GL.
#include <memory>

#include <glm/glm.hpp>

#include "moteur/noyau/noeud.h"

namespace moteur {

class Environnement : public Objet {
 public:
  // Ciel procédural (sRGB) : haut, horizon, horizon du sol, bas du sol.
  glm::vec3 ciel_haut{0.32f, 0.45f, 0.62f};
  glm::vec3 ciel_horizon{0.68f, 0.72f, 0.74f};
  glm::vec3 sol_horizon{0.5f, 0.52f, 0.5f};
  glm::vec3 sol_bas{0.25f, 0.26f, 0.24f};
  // Lumière ambiante venue du ciel (hémisphère autour de la normale) × énergie.
  float energie_ambiante = 0.5f;

  // Brouillard : facteur 1 - exp(-densité × distance) vers sa couleur ; le ciel en reçoit la part
  // « effet_ciel » (0 : ciel intact, 1 : ciel noyé).
  bool brouillard = false;
  glm::vec3 couleur_brouillard{0.62f, 0.68f, 0.72f};
  float densite_brouillard = 0.001f;
  float effet_ciel_brouillard = 0.3f;

  // Lueur : ce qui dépasse le seuil (en lumière linéaire) est flouté et ajouté × intensité.
  bool lueur = false;
  float intensite_lueur = 0.8f;
  float seuil_lueur = 1.0f;

  // Tonalité filmique (sinon écrêtage), après multiplication par l'exposition.
  bool tonalite_filmique = false;
  float exposition = 1.0f;

  // Ajustement des couleurs après la tonalité : luminosité (×), contraste (autour de 0,5), saturation.
  bool ajustement = false;
  float luminosite = 1.0f;
  float contraste = 1.0f;
  float saturation = 1.0f;
};

using EnvironnementPartage = std::shared_ptr<Environnement>;

// Noeud qui porte l'environnement du monde (le premier trouvé dans l'arbre sert).
// Une caméra peut le remplacer par le sien (Camera3D::environnement).
class EnvironnementMonde : public Noeud {
 public:
  explicit EnvironnementMonde(EnvironnementPartage e = std::make_shared<Environnement>(),
                              std::string nom = "EnvironnementMonde")
      : Noeud(std::move(nom)), environnement(std::move(e)) {}
  EnvironnementPartage environnement;
};

}  // namespace moteur
