#pragma once
// Émetteur de particules simulé sur le processeur (en temps de jeu : il suit l'échelle du temps et
// s'arrête pendant la pause), dessiné en carrés face à la caméra avec son matériau.
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/noeud3d.h"
#include "moteur/scene/materiau.h"

namespace moteur {

class Particules : public Noeud3D {
 public:
  explicit Particules(std::string nom = "Particules") : Noeud3D(std::move(nom)) {}

  // --- Réglages ---
  int nombre = 8;                 // particules par cycle
  float duree_vie = 1.0f;         // secondes ; un cycle dure une vie
  bool un_coup = false;           // un seul cycle, puis l'émission s'arrête
  float explosivite = 0.0f;       // 0 : départs étalés sur le cycle ; 1 : tous au début
  float aleatoire = 0.0f;         // part aléatoire des instants de départ (0..1)
  glm::vec3 direction{0.0f, 1.0f, 0.0f};
  float dispersion = 45.0f;       // demi-angle en degrés autour de la direction (180 : toutes)
  float vitesse_min = 1.0f, vitesse_max = 1.0f;
  glm::vec3 gravite{0.0f, -9.8f, 0.0f};
  float amortissement_min = 0.0f, amortissement_max = 0.0f;  // m/s² contre la vitesse
  float echelle_min = 1.0f, echelle_max = 1.0f;
  // Courbe d'échelle sur la vie : valeurs également espacées de 0 à 1, reliées en douceur (vide : 1).
  std::vector<float> courbe_echelle;
  // Couleurs sur la vie (sRGB), également espacées, reliées linéairement (vide : blanc).
  std::vector<glm::vec4> rampe_couleurs;
  float taille_quad = 1.0f;       // côté du carré avant l'échelle
  bool dans_monde = true;         // les particules restent où elles sont nées (sinon suivent le noeud)
  MateriauPartage materiau;       // nul : sans éclairage, couleur des particules, mélange alpha

  // L'émission (redémarre un cycle quand on la rallume).
  void regler_emission(bool e);
  bool emission() const { return _emission; }
  // Vide les particules et recommence un cycle.
  void redemarrer();
  void regler_graine(std::uint32_t g) { _alea.seed(g); }

  struct Particule {
    glm::vec3 position;  // monde si dans_monde, sinon repère du noeud
    glm::vec3 vitesse;
    float age;
    float vie;
    float echelle;
    float amortissement;
  };
  const std::vector<Particule>& particules() const { return _particules; }
  std::size_t vivantes() const { return _particules.size(); }
  // Couleur et échelle d'une particule à son âge.
  glm::vec4 couleur_de(const Particule& p) const;
  float echelle_de(const Particule& p) const;

  // Avance la simulation (appelé par traiter ; public pour les essais et l'aperçu).
  void avancer(double delta);

 protected:
  void traiter(double delta) override { avancer(delta); }

 private:
  void emettre_une(const glm::mat4& global);
  float alea(float a, float b) { return std::uniform_real_distribution<float>(a, b)(_alea); }

  std::vector<Particule> _particules;
  bool _emission = true;
  double _temps_cycle = 0.0;   // temps écoulé dans le cycle courant
  int _emises_cycle = 0;       // particules déjà parties dans ce cycle
  std::vector<float> _departs; // instants de départ du cycle courant, triés
  std::mt19937 _alea{12345u};
};

}  // namespace moteur
