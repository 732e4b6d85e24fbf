#pragma once
// Retranchement de l'infanterie : positions creusées sur place, qui s'approfondissent en quatre paliers
// tant que l'unité y tient immobile, et que chaque camp repère de son côté.
#include <array>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/noyau/temps.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Position retranchée d'infanterie : partagée entre `positions` et le rôle de retranchement de
// l'unité qui l'occupe.
struct PositionRetranchee {
  glm::vec3 pos{0.0f};
  double cap = 0.0;
  double t = 0.0;  // temps de creusement cumulé, s
  int palier = 0;
  moteur::LienTenu<Unite> occupant;  // l'unité peut être détruite dans la position
  moteur::LienTenu<moteur::Noeud3D> noeud;
  std::array<bool, 2> vue{false, false};  // le camp connaît la position
  std::string genre = "infanterie";
  int camp = 0;
};

class Fortifications : public ComposantBataille {
 public:
  Fortifications();

  struct Palier {
    const char* nom;
    double t, direct, indirect, discret;
  };
  static constexpr std::array<Palier, 4> PALIERS = {{
      {"creuse", 0.0, 1.0, 1.0, 0.0},
      {"trous", 30.0, 0.75, 1.0, 0.0},
      {"tranchée", 90.0, 0.5, 1.0, 150.0},
      {"renforcée", 180.0, 0.35, 0.5, 150.0},
  }};
  static constexpr double RAYON_REPRISE = 12.0;
  static constexpr double ARRIVEE = 4.0;
  static constexpr double DEDANS = ARRIVEE + 2.0;
  static constexpr double QUITTE = 14.0;
  static constexpr double PERIODE = 0.25;
  static constexpr double LIMITE_REPERAGE = 150.0;
  static constexpr double RAYON_MENACE = 900.0;
  static constexpr double IMMOBILE = 0.5;
  static inline const moteur::Couleur TERRE{0.5f, 0.4f, 0.28f};
  static inline const moteur::Couleur TERRE_FRAICHE{0.58f, 0.46f, 0.31f};
  static inline const moteur::Couleur TROU{0.07f, 0.06f, 0.05f};
  static inline const moteur::Couleur SAC{0.78f, 0.72f, 0.55f};

  std::vector<moteur::PartTenue<PositionRetranchee>> positions;

  // Peut se retrancher : vivante, infanterie, au sol, commandable, pas déguisée.
  static bool peut(const Unite* u);
  virtual int retrancher(const std::vector<Unite*>& unites);
  // La position d'infanterie la plus proche dans le rayon, libre ou tenue par `u` ; nulle sans. En
  // lecture par des fortifications lues.
  std::shared_ptr<const PositionRetranchee> position_libre(const glm::vec3& p, const Unite* u = nullptr,
                                                           double rayon = RAYON_REPRISE) const;
  std::shared_ptr<PositionRetranchee> position_libre(const glm::vec3& p, const Unite* u = nullptr,
                                                     double rayon = RAYON_REPRISE);
  void occuper(Unite& u, const std::shared_ptr<PositionRetranchee>& p);
  // Détache l'unité de sa position (la position garde son palier).
  void liberer(Unite& u);
  int palier(const Unite& u) const;
  double facteur(const Unite& u, bool direct) const;
  std::string nom(const Unite& u) const;
  // Rayon de discrétion d'une unité dans sa position creusée jusqu'à la tranchée ou plus ; 0 sinon.
  double discretion(const Unite& u) const;
  virtual std::string texte(const Unite& u) const;
  double vitesse_creuse(const Unite& u) const;
  bool visible_joueur(const PositionRetranchee& p) const;
  int nb_positions(const std::string& genre = "infanterie") const;
  std::shared_ptr<PositionRetranchee> _nouvelle(const glm::vec3& p, double cap, int camp,
                                                const std::string& genre = "infanterie");
  double _cap_menace(const glm::vec3& lieu, int camp) const;

 protected:
  void tic(double pas) override;

 private:
  moteur::Cadence _cadence_creuse{PERIODE, PERIODE};
  double _reperage = 0.0;
  void _creuser(double dt);
  void _reperer();
  void _dessiner(PositionRetranchee& p);
};

}  // namespace jeu
