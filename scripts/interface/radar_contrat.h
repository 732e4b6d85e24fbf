#pragma once
// Ce que la minicarte demande à sa source : la carte, les repères, l'empreinte de la caméra, et où
// envoyer les appuis. La minicarte ne sait rien de la bataille ; tout passe par ce contrat.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"

namespace moteur {
class Image;
}

namespace jeu {

class Unite;

// Un repère de la minicarte, refait à chaque dessin par la source.
struct PointRadar {
  glm::vec2 pos{0.0f};  // point du sol (x, z), en mètres
  moteur::Couleur couleur;
  float rayon = 2.6f;   // unités d'interface
  // "point", "triangle", "carre", "croix", "anneau" ou "losange" ; tout autre texte se dessine en point.
  std::string forme = "point";
  bool feu = false;     // sous le feu : dessiné en rouge, cerclé par la pulsation
  moteur::Lien<Unite> unite;
  bool choisir = false; // un appui peut le prendre (s'il porte une unité)
};

class SourceRadar {
 public:
  virtual ~SourceRadar() = default;
  // Image de toute la carte (étirée sur la zone de carte), ou rien ; demandée une fois.
  virtual std::shared_ptr<moteur::Image> radar_image() = 0;
  // Côté en mètres du carré de sol montré, centré sur l'origine.
  virtual double radar_taille() const = 0;
  // Quatre points du sol (x, z) qui cernent la vue de la caméra, ou rien.
  virtual std::vector<glm::vec2> radar_camera() = 0;
  virtual std::vector<PointRadar> radar_points() = 0;
  virtual void radar_choisir(Unite* u) = 0;
  virtual void radar_aller(glm::vec2 sol) = 0;
  virtual void radar_bords() = 0;
  // Facultatives : une source qui n'en a pas garde ces défauts (rien à dire, rien à faire).
  virtual std::optional<bool> radar_bords_actifs() const { return std::nullopt; }
  virtual void radar_replie(bool replie) {}
};

}  // namespace jeu
