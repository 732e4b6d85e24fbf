#pragma once
// Effets visuels de la bataille : lueurs de départ, traçantes, gerbes d'impact, explosions, jet de
// flammes, fumée des épaves et véhicule soufflé. Pure présentation : aucune règle ne les lit. Tout
// tourne en temps de jeu (l'échelle du temps s'applique, la pause les fige) et partage ses maillages
// et matériaux : une rafale ne crée aucun objet graphique neuf.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/particules.h"
#include "moteur/scene/scene.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

// Réglages d'une gerbe (émetteur de particules à un coup).
struct ReglagesGerbe {
  glm::vec3 position{0.0f};
  int nombre = 8;
  float vie = 1.0f;                  // s
  moteur::MateriauPartage materiau;
  std::vector<glm::vec4> couleurs;   // sur la vie, également espacées
  float taille = 1.0f;
  float vitesse_min = 1.0f, vitesse_max = 1.0f;  // m/s
  float gravite = 0.0f;              // m/s², positive vers le haut
  float dispersion = 180.0f;         // demi-angle autour de la verticale, degrés
  std::array<float, 3> croissance{0.4f, 1.0f, 1.3f};
};

class Effets : public moteur::Noeud3D {
 public:
  explicit Effets(std::string nom = "Effets");

  // Le hasard des effets : celui de la présentation de la bataille, que la racine y branche ; sans
  // bataille, une suite propre de graine fixe.
  std::shared_ptr<moteur::Aleatoire> alea;

  // Départ d'un coup : lourd (lueur, fumée, poussière, une traçante) ou léger (trois traçantes fines).
  void tir(glm::vec3 depart, glm::vec3 impact, bool lourd, bool touche = false);
  void impact_unite(glm::vec3 point, bool lourd, bool aerien);
  void impact_sol(glm::vec3 point, bool lourd);
  void explosion(glm::vec3 point, bool gros);
  // Effets portés par une unité : enfants de l'unité, ils la suivent et disparaissent avec elle.
  moteur::Noeud3D* jet_feu(moteur::Noeud3D* unite, double duree);
  moteur::Noeud3D* fumee_epave(moteur::Noeud3D* unite);
  moteur::Noeud3D* debris(moteur::Noeud3D* unite, const PaletteCamp& palette);
  // Lueur face à la caméra qui grandit et s'efface, éclairant alentour sur demande.
  void _eclair(glm::vec3 point, float taille, double duree, bool lumiere = false);

  // Gerbe à un coup placée sous les effets, retirée vie + 0,5 s plus tard.
  moteur::Particules* _gerbe(const ReglagesGerbe& r);
  // Traçante qui file du départ à l'impact à la vitesse donnée, puis disparaît.
  moteur::InstanceMaillage* _trace(glm::vec3 depart, glm::vec3 impact, const moteur::MaillagePartage& maillage,
                                   double vitesse);
  // Côté d'un carré de particules arrondi au quart de mètre : peu de tailles existent.
  static float _carre(float cote);

  // Ressources partagées, faites une fois à la création.
  struct Ressources {
    moteur::ImagePartagee tache;
    moteur::MateriauPartage fumee, feu, poussiere, trace, eclair;
    moteur::MaillagePartage trace_lourde, trace_legere;
    // Faits au premier appel de debris.
    moteur::MaillagePartage boite_debris, roue_debris, brulure;
  };
  const Ressources& ressources() const { return _r; }
  // Matériaux des débris, un par couleur (clé : la couleur en hexadécimal).
  const std::map<std::string, moteur::MateriauPartage>& materiaux_debris() const { return _materiaux_debris; }
  const moteur::MateriauPartage& materiau_debris(const moteur::Couleur& c);

 private:
  void retirer_apres(moteur::Noeud* n, double secondes);
  std::string _nom_unique(const char* base);
  Ressources _r;
  std::uint64_t _numero = 0;
  std::map<std::string, moteur::MateriauPartage> _materiaux_debris;
};

}  // namespace jeu
