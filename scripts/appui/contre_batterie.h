#pragma once
// Contre-batterie : radars qui voient les obus en vol, repérage au son de chaque coup, localisations
// des pièces ennemies qui s'affinent, puis riposte automatique des pièces en posture et changement de
// position après la salve.
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/noeud3d.h"
#include "scripts/combat/composant.h"
#include "scripts/commun/point_radar.h"

namespace moteur {
class Materiau;
}  // namespace moteur

namespace jeu {

class Unite;

// Un départ de coups ennemi localisé par un camp.
struct Localisation {
  moteur::LienTenu<Unite> piece;  // rien pour un obus venu d'au-delà de la carte
  std::uint64_t piece_id = 0; // identité de la pièce (0 sans), qui reste quand la pièce disparaît
  glm::vec3 vrai{0.0f};       // position vraie à la première détection, au sol
  glm::vec3 pos{0.0f};        // position estimée, au sol
  double erreur = 9999.0;
  int n_radar = 0, n_ecoute = 0;
  double pret = std::numeric_limits<double>::infinity();
  double jusqu = 0.0;
  std::string source;  // "radar" ou "ecoute"
  // Par pièce qui a riposté (identité de l'objet) : le nombre de détections à sa dernière riposte.
  std::map<std::uint64_t, int> ripostes;
  moteur::LienTenu<moteur::Noeud3D> noeud;
  double erreur_affichee = 0.0;
  double affiche_t = -99.0;
};

// Une riposte récente.
struct Riposte {
  moteur::LienTenu<Unite> piece;
  glm::vec3 cible{0.0f};
  std::string source;
  double t = 0.0;
};

class ContreBatterie : public ComposantBataille {
 public:
  ContreBatterie();

  static inline const std::array<const char*, 2> RADARS = {"effraie", "zorkan"};
  static constexpr double PORTEE = 1800.0;
  static constexpr double SECTEUR = 90.0;
  static constexpr double MISE_EN_MARCHE = 2.5;
  static constexpr double VU_APRES = 0.15;
  static constexpr double ERREUR_RADAR = 40.0;
  static constexpr double ERREUR_RADAR_MIN = 6.0;
  static constexpr double CALCUL_RADAR = 3.0;
  static constexpr double ERREUR_ECOUTE = 60.0;
  static constexpr double ERREUR_ECOUTE_MIN = 25.0;
  static constexpr double CALCUL_ECOUTE = 6.0;
  static constexpr double MEMOIRE = 40.0;
  static constexpr double MEME_LIEU = 30.0;
  static constexpr double REPERAGE_EMISSION = 1000.0;
  // Riposte et déplacement après la salve.
  static constexpr double SIGNALEMENT = 4.0;
  static constexpr double PERIODE_POSTURE = 0.25;
  static constexpr double DEPLACEMENT_MIN = 150.0;
  static constexpr double DEPLACEMENT_MAX = 300.0;
  static constexpr std::size_t MAX_RIPOSTES = 20;

  // Par radar rencontré (identité de l'objet) : secondes passées à l'arrêt, dans l'ordre d'arrivée.
  struct EtatRadar {
    moteur::LienTenu<Unite> radar;
    double arret = 0.0;
  };
  std::vector<std::pair<std::uint64_t, EtatRadar>> radars;
  std::array<std::vector<Localisation>, 2> localisations;
  std::array<int, 2> obus_vus{0, 0};
  // Faux : les radars et les pièces de l'adversaire ne font plus rien d'eux-mêmes (robot d'essai).
  bool kostrava_actif = true;
  std::array<int, 2> ripostes{0, 0};
  std::deque<Riposte> dernieres_ripostes;
  std::array<int, 2> deplacements{0, 0};

  // --- Radars ---
  static bool est_radar(const Unite* u);
  bool actif(const Unite& u) const;
  bool brouille(const Unite& u) const;
  bool dans_secteur(const Unite& radar, const glm::vec3& p) const;
  // L'état d'un radar écrit sur la vue, "" sans rien à dire.
  virtual std::string texte(const Unite& u) const;

  // --- Localisations ---
  void ecoute(const Unite& piece);
  void localiser(int camp, Unite* piece, glm::vec3 vrai, const std::string& source);
  bool pret(const Localisation& l) const;
  static int coups(const Localisation& l) { return l.n_radar + l.n_ecoute; }
  bool zone_localisee(int camp, const glm::vec3& p) const;
  // Croix des départs localisés prêts du joueur, ajoutées en dernier aux repères de la minicarte.
  virtual std::vector<PointRadar> points_radar() const;

  // --- Posture et déplacement ---
  static bool peut_posture(const Unite* u);
  bool en_posture(const Unite& u) const;
  bool se_deplace(const Unite& u) const;
  bool basculer_posture(const std::vector<Unite*>& unites);
  bool basculer_deplacement(const std::vector<Unite*>& unites);
  void deplacer_apres_salve(Unite& u);
  std::optional<glm::vec3> position_de_repli(const Unite& u);

  // Étapes du pas (publiques pour les essais).
  void _radars(double dt);
  void _guetter_obus();
  void _entretenir(double dt);
  void _posture();

 protected:
  // Le `pret` du noeud reste visible à côté de celui des localisations.
  using ComposantBataille::pret;
  void tic(double pas) override;

 private:
  EtatRadar* _etat(const Unite& u);
  const EtatRadar* _etat(const Unite& u) const;
  void _marquer(Localisation& l);
  double _t_posture = 0.0;
  double _message_loc_t = -99.0;
  double _message_riposte_t = -99.0;
  std::shared_ptr<moteur::Materiau> _materiau_croix;
};

}  // namespace jeu
