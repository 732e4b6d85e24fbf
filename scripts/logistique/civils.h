#pragma once
// Civils du champ de bataille : les habitants du village, les passants de la route et les voitures ;
// leurs déplacements, leur fuite, les éclats qui les touchent, les pertes comptées au camp fautif, la
// réputation de la bataille et les secteurs où les habitants renseignent l'autre camp.
//
// L'état des civils ne change que dans les pas de la bataille (`tic`), avec leur propre générateur
// (semé 2811) : tirer le chemin d'un civil ne change aucun tirage du combat. `traiter` ne fait que la
// pose du dessin (entre deux pas, balancement de la marche, roues).
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/noyau/temps.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/scene.h"
#include "scripts/combat/composant.h"

namespace moteur {
class Camera3D;
}

namespace jeu {

class Unite;

// Un civil : piéton ou voiture, objet placé du champ de bataille (sa position est celle de la
// simulation ; le corps, son enfant, est posé entre deux pas).
class Civil : public moteur::Noeud3D {
 public:
  explicit Civil(std::string nom) : Noeud3D(std::move(nom)) {}

  std::string genre = "pieton";  // "pieton" ou "voiture"
  // "marche", "pause", "fuite", "blesse", "abrite" ou "mort" ("marche", "fuite", "mort" pour une voiture)
  std::string etat = "marche";
  double pv = 40.0, pv_max = 40.0;
  bool blesse = false;  // déjà compté comme blessé
  glm::vec3 but{0.0f};
  double vitesse = 0.0;  // voiture, m/s
  double cap = 0.0;
  double t = 0.0;  // pause, abri ou fuite d'une voiture
  int sens = 1;
  bool route_pieton = false;
  double x_min = 0.0, x_max = 0.0;
  int occupants = 1;
  glm::vec3 maison{0.0f};
  moteur::Lien<moteur::Noeud3D> corps;
  std::vector<moteur::Lien<moteur::InstanceMaillage>> meshes, roues;
  bool fige = false;  // figé par le robot d'essai seulement
  double bloque_t = 0.0;
  int indice = 0;  // rang dans sa famille (variante du modèle)

  bool pieton() const { return genre == "pieton"; }
  glm::vec3 pos() const { return position(); }

  // Pose du dessin : l'état d'avant le pas, et la vitesse du pas pour le balancement.
  glm::vec3 pos_avant_tic{0.0f};
  double cap_avant_tic = 0.0;
  double vitesse_vue = 0.0;
  bool tic_vu = false;
};

// Un incident civil : une pénalité, dans l'ordre.
struct IncidentCivil {
  int camp = 0;  // le camp fautif
  int tues = 0, blesses = 0;
  glm::vec3 pos{0.0f};
  double temps = 0.0;
};

// Un secteur où les habitants renseignent `camp` (celui qui n'est pas fautif).
struct SecteurRenseignement {
  int camp = 0;
  glm::vec3 pos{0.0f};
  double jusqu = 0.0;
};

// Ce que le joueur montre du doigt pour un tir explicite : un civil, une unité déguisée, ou rien.
struct CibleCivile {
  // Tenus par des liens : le civil comme l'unité peuvent disparaître avant que le tir ne parte.
  moteur::Lien<Civil> civil;
  moteur::Lien<Unite> unite;
  bool vide() const { return !civil && !unite; }
};
// La même, montrée par des civils lus : le civil et l'unité en lecture.
struct CibleCivileLue {
  moteur::Lien<const Civil> civil;
  moteur::Lien<const Unite> unite;
  bool vide() const { return !civil && !unite; }
};

class Civils : public ComposantBataille {
 public:
  Civils();

  // --- Population et déplacements ---
  static constexpr int NB_PIETONS_VILLAGE = 14;
  static constexpr int NB_PIETONS_ROUTE = 3;
  static constexpr int NB_VOITURES = 4;
  static constexpr double ECHELLE_PIETON = 2.4;
  static constexpr double VITESSE_MARCHE = 1.3;
  static constexpr double VITESSE_FUITE = 4.0;
  static constexpr double VITESSE_BLESSE = 0.6;
  static constexpr double VITESSE_VOITURE = 10.0;
  static constexpr double ROUTE_X_MIN = -330.0;
  static constexpr double ROUTE_X_MAX = 560.0;
  static constexpr double PV_PIETON = 40.0;
  static constexpr double PV_VOITURE = 120.0;
  static constexpr int OCCUPANTS_VOITURE = 2;
  static constexpr double DISTANCE_NON_TIR = 15.0;
  static constexpr double RAYON_ALERTE = 160.0;
  static constexpr double DUREE_ABRI = 40.0;
  static constexpr std::uint64_t GRAINE = 2811;

  // --- Pertes, réputation, renseignement ---
  static constexpr double REPUTATION_MAX = 100.0;
  static constexpr double REP_TUE = 5.0;
  static constexpr double REP_BLESSE = 2.0;
  static constexpr double REP_RECUP = 1.0 / 120.0;
  static constexpr double RECRUTEMENT_MIN = 0.5;
  static constexpr double FOURNITURES_TUE = 10.0;
  static constexpr double RAYON_SECTEUR = 250.0;
  static constexpr double DUREE_RENSEIGNEMENT = 90.0;

  // Tous les civils dans l'ordre de création ; les morts restent.
  std::vector<moteur::LienTenu<Civil>> civils;
  // Le générateur des civils : tout leur hasard, dans l'ordre où les choses arrivent.
  moteur::Aleatoire alea{GRAINE};

  std::array<int, 2> tues{0, 0};
  std::array<int, 2> blesses{0, 0};
  std::vector<IncidentCivil> incidents;
  std::vector<SecteurRenseignement> secteurs;
  double confisque_carte = 0.0;
  double reputation_partie = REPUTATION_MAX;

  // Les civils de la liste encore là, dans l'ordre : en lecture par des civils lus.
  std::vector<const Civil*> liste() const;
  std::vector<Civil*> liste();
  // Les civils fuient à moins de `rayon` du point.
  void alerte(const glm::vec3& p, double rayon = RAYON_ALERTE);
  // Éclats et alerte de l'impact d'un coup, lourd ou léger, pour le camp qui a tiré.
  void impact(const glm::vec3& p, bool lourd, int camp);
  // Éclats autour d'un point : dégâts pleins au centre, moitié au bord.
  void eclats(const glm::vec3& p, double rayon, double degats, int camp);
  // Dégâts à un civil ; les pertes vont au camp donné.
  void toucher(Civil* c, double degats, int camp);
  static bool vivant(const Civil* c);
  bool proche(const glm::vec3& p, double rayon) const;
  // Les civils vivants hors des abris, comme `liste`.
  std::vector<const Civil*> exposes() const;
  std::vector<Civil*> exposes();
  bool vu_par_joueur(const glm::vec3& p) const;
  CibleCivileLue civil_sous(glm::vec2 ecran, const moteur::Camera3D& camera, double rayon_px = 40.0) const;

  // Enregistre et punit un incident.
  void penalite(int camp, int k, int w, const glm::vec3& p);
  double reputation() const;
  bool renseigne(int camp, const Unite& cible) const;
  // Le texte et la couleur de la ligne des civils de l'interface.
  std::string texte_ligne() const;
  moteur::Couleur couleur_ligne() const;

  // Étapes (publiques pour les essais).
  void _peupler();
  void _maj_visibilite();
  void _maj_ligne();
  glm::vec3 _point_village();
  glm::vec3 _but_route(const Civil& c) const;
  glm::vec3 _porte(std::size_t maison) const;
  double _voie(double x, int sens) const;
  void _mourir(Civil& c);

 protected:
  void pret() override;
  void tic(double pas) override;
  void traiter(double delta) override;

 private:
  void _pieton(Civil& c, double pas);
  void _voiture(Civil& c, double pas);
  void _eviter(Civil& c, double pas);
  Civil* _nouveau(const std::string& nom, const std::string& genre, int indice);
  void _modele_pieton(Civil& c);
  void _modele_voiture(Civil& c);

  std::vector<glm::vec2> _maisons;  // centres des maisons habitées (sans le clocher)
  std::vector<std::size_t> _maisons_idx;
  std::array<moteur::MaillagePartage, 6> _meshes_pietons;
  struct Capteur {
    glm::vec2 pos;
    double r2;
  };
  std::vector<Capteur> _capteurs;
  // Les unités au sol vivantes du pas en cours : position et rayon d'écart (0 pour l'infanterie).
  struct AuSol {
    glm::vec2 pos;
    double rayon;
  };
  std::vector<AuSol> _sol;
  double _t_vue = 0.0;
  double _t_ligne = 0.0;
  double _horloge_vue = 0.0;
};

}  // namespace jeu
