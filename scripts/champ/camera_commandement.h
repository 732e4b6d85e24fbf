#pragma once
// Caméra de commandement : orbite autour d'un point du sol, inclinaison selon la distance,
// clavier, bords de l'écran, molette, bouton du milieu, lancer avec inertie. Elle avance sur
// l'horloge monotone et tourne aussi pendant la pause.
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include <glm/glm.hpp>

#include "moteur/noyau/noeud3d.h"
#include "moteur/base/objet.h"
#include "moteur/scene/camera.h"
#include "scripts/champ/echelle.h"

namespace jeu {

class Terrain;

class CameraCommandement : public moteur::Noeud3D {
 public:
  static constexpr double DIST_MIN = 45.0;

  // Le recul maximal, les plans de coupe et les bords suivent l'échelle de la carte de la bataille.
  explicit CameraCommandement(std::string nom = "CameraCommandement", const EchelleCarte& echelle = {});
  explicit CameraCommandement(const EchelleCarte& echelle) : CameraCommandement("CameraCommandement", echelle) {}

  const EchelleCarte echelle;

  moteur::Lien<const Terrain> terrain;
  moteur::Camera3D* camera = nullptr;  // enfant : vit avec la caméra de commandement
  glm::vec3 cible{0.0f}, cible_voulue{0.0f};
  double lacet = 0.0, lacet_voulu = 0.0;
  double distance = 420.0, distance_voulue = 420.0;
  bool bord_actif = true;

  void centrer_sur(const glm::vec3& p, bool immediat = false);
  double inclinaison() const;
  std::optional<glm::vec3> sol_sous(glm::vec2 ecran) const;
  // `instant_us` : l'instant de l'événement qui glisse ou qui lâche (horloge monotone) ; 0 : maintenant.
  // L'élan se mesure entre ces instants, non entre les images qui les acheminent.
  void glisser(glm::vec2 a, glm::vec2 b, std::int64_t instant_us = 0);
  void lancer_inertie(std::int64_t instant_us = 0);
  void arreter_inertie();
  glm::vec3 inertie() const { return _inertie; }
  void zoomer(double facteur, glm::vec2 ecran);
  void tourner(double angle);
  void regler_bords(bool oui);

  // Place l'oeil selon la cible, la distance et le lacet courants.
  void placer_vue();
  // Point du plan horizontal à la hauteur de la cible sous un point de l'écran.
  std::optional<glm::vec3> plan_sous(glm::vec2 ecran) const;

 protected:
  void pret() override;
  void traiter(double delta) override;
  void entree_non_traitee(moteur::Evenement& e) override;
  void notification(moteur::Notification n) override;

 private:
  void _clavier(double dt);
  void _bords(double dt);
  void _deplacer_local(double h, double v);
  glm::vec3 _dans_carte(glm::vec3 p) const;
  bool _saisie_active() const;

  bool _glisse_milieu = false;
  glm::vec3 _inertie{0.0f};
  std::deque<std::pair<std::int64_t, glm::vec3>> _glisses;
  bool _souris_reelle = false;
  bool _focus_fenetre = true;
  std::int64_t _dernier_us = 0;
};

}  // namespace jeu
