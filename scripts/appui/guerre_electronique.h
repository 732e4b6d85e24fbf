#pragma once
// Guerre électronique des deux camps : qui est brouillé (fréquences, modes des brouilleurs, abri des
// relais), si la liaison de chaque robot tient (base, relais, goniomètre, câble), les changements de
// fréquence et de mode du joueur, les sauts de fréquence de l'ennemi et la goniométrie du joueur.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace moteur {
class Canevas;
class Camera3D;
}  // namespace moteur

namespace jeu {

class Unite;

// Un relèvement goniométrique : l'émetteur, où on le croit, à combien près.
struct DetectionGonio {
  moteur::LienTenu<Unite> unite;
  glm::vec3 pos{0.0f};
  double rayon = 0.0;
  int freq = -1;  // -1 : rien à montrer (pas une radio, ou vient de changer)
  std::string genre;  // "drone", "brouilleur", "relais", "radar" ou "robot"
  double t = 0.0;
};

class GuerreElectronique : public ComposantBataille {
 public:
  GuerreElectronique();

  static constexpr int FREQUENCES = 3;
  static constexpr double CIBLE_RAYON = 1.5;
  static constexpr double RELAIS_RAYON = 600.0;
  static constexpr double LIAISON_BASE = 1200.0;
  static constexpr double ORE_PORTEE = 2500.0;
  static constexpr double ORE_ERREUR = 0.06;
  static constexpr double ORE_ERREUR_MIN = 20.0;
  static constexpr double ORE_TRIANGULATION = 3.0;
  static constexpr double ORE_PERIODE = 3.0;
  static constexpr double SAUT_KOSTRAVA = 15.0;
  static constexpr double PERIODE = 0.25;
  // Longueur du câble d'un robot filoguidé, m (× l'échelle des liaisons).
  static constexpr double CABLE_FIBRE = 2000.0;
  // Au-dessous de cette vitesse et sans route, un relais est déployé et un goniomètre écoute.
  static constexpr double ARRET = 0.6;

  std::vector<DetectionGonio> detections;
  double _t = 0.0;
  double _t_ore = 0.0;
  int sauts_kostrava = 0;
  int robots_brouilles = 0;
  // Radio ennemie (identité de l'objet) -> secondes de brouillage sans interruption.
  std::map<std::uint64_t, double> _brouille_t;

  // --- Rôles ---
  static bool est_radio(const Unite* u);
  static bool est_brouilleur(const Unite* u);
  static std::string nom_mode(const Unite& u);
  double rayon_brouilleur(const Unite& e) const;
  bool relais_deploye(const Unite* u) const;

  // --- Brouillage et liaison ---
  bool brouille(const Unite& g) const;
  // Le premier brouilleur ennemi qui prend `g` (nul : libre) ; la vision le nomme au joueur.
  const Unite* _brouilleur(const Unite& g) const;
  bool a_portee(const Unite& g) const;

  // --- Commandes du joueur (par la porte des ordres) ---
  int changer_frequence(const std::vector<Unite*>& liste);
  std::string changer_mode(const std::vector<Unite*>& liste);

  // --- Goniométrie ---
  std::vector<Unite*> emetteurs_ennemis(int camp);
  void res_ajouter(Unite& e, glm::vec3 p, double rayon);
  bool zone_emission(int camp, const glm::vec3& p) const;
  // Le numéro d'identité d'une unité pour les sauts et l'angle de l'estimation : tiré une fois du
  // hasard de la simulation, le même toute la bataille, différent d'une unité à l'autre.
  std::uint64_t _numero(const Unite& u);

  // Les cercles d'erreur et leurs étiquettes sur la surcouche (l'interface l'appelle à chaque dessin).
  virtual void dessiner(moteur::Canevas& cv, const moteur::Camera3D& cam, double echelle_ui);

  // Étapes d'une passe (publiques pour les essais).
  void _maj_robots();
  void _sauts(double pas);
  void _goniometrie();

 protected:
  void tic(double pas) override;

 private:
  std::map<std::uint64_t, std::uint64_t> _numeros;
  std::set<std::uint64_t> _numeros_pris;
};

}  // namespace jeu
