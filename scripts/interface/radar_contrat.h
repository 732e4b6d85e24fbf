#pragma once
// Ce que la minicarte demande à sa source : la carte, les repères, l'empreinte de la caméra, et où
// envoyer les appuis. La minicarte ne sait rien de la bataille ; tout passe par ce contrat.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scripts/commun/point_radar.h"

namespace moteur {
class Image;
}

namespace jeu {

class Unite;

class SourceRadar {
 public:
  virtual ~SourceRadar() = default;
  // Image de toute la carte (étirée sur la zone de carte), ou rien ; demandée une fois.
  virtual std::shared_ptr<moteur::Image> radar_image() = 0;
  // Côté en mètres du carré de sol montré, centré sur l'origine.
  virtual double radar_taille() const = 0;
  // Quatre points du sol (x, z) qui cernent la vue de la caméra, ou rien.
  virtual std::vector<glm::vec2> radar_camera() = 0;
  virtual std::vector<PointRadar> radar_points() const = 0;
  virtual void radar_choisir(const Unite* u) = 0;
  virtual void radar_aller(glm::vec2 sol) = 0;
  virtual void radar_bords() = 0;
  // Facultatives : une source qui n'en a pas garde ces défauts (rien à dire, rien à faire).
  virtual std::optional<bool> radar_bords_actifs() const { return std::nullopt; }
  virtual void radar_replie(bool replie) {}
};

}  // namespace jeu
