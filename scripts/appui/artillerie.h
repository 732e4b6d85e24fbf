#pragma once
// Artillerie : table des pièces, ordres de tir et règle de la zone repérée, désignations des
// éclaireurs, missions de tir de chaque pièce, départ des coups, vol des obus et impacts.
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/noeud3d.h"
#include "scripts/combat/composant.h"

namespace moteur {
class Materiau;
}  // namespace moteur

namespace jeu {

class Unite;

// Une ligne de la table des pièces (m, s, rad).
struct LignePiece {
  double min = 0.0, max = 0.0;
  int coups = 0;
  double cadence = 0.0, disp = 0.0, disp_pct = 0.0, degats = 0.0, rayon = 0.0, recharge = 0.0, vol = 0.0,
         batterie = 0.0, angle = 0.0;
};

// Mission de tir d'une pièce (tenue par son rôle d'artillerie, `tir_arti`).
struct MissionTir {
  glm::vec3 point{0.0f};
  int coups = 0;     // coups encore à tirer
  double t = 0.0;    // secondes avant que le prochain coup puisse partir
  int faits = 0;     // coups déjà partis
};

// Zone désignée par des éclaireurs.
struct Designation {
  glm::vec3 pos{0.0f};
  double jusqu = 0.0;
  int camp = 0;
  moteur::LienTenu<moteur::Noeud3D> noeud;  // l'anneau au sol du joueur ; rien pour l'adversaire
};

// Obus en vol.
struct ObusEnVol {
  glm::vec3 p{0.0f};  // point de chute, dispersion comprise, au sol
  double t = 0.0, total = 0.0;
  std::string piece;  // type de la pièce : dégâts et rayon
  int camp = 0;
  moteur::LienTenu<Unite> auteur;  // la pièce peut disparaître pendant le vol
  moteur::LienTenu<moteur::Noeud3D> noeud;
  glm::vec3 depart{0.0f};
  double apogee = 0.0;
  glm::vec3 vise{0.0f};
  // Camps dont les radars de contre-batterie ont déjà vu cet obus.
  std::array<bool, 2> vu_cb{false, false};
};

// Départ de coups ennemi repéré par un camp.
struct DepartRepere {
  glm::vec3 pos{0.0f};
  double jusqu = 0.0;  // temps de bataille où le repère expire
  moteur::LienTenu<Unite> piece;  // la pièce peut être détruite avant que le repère n'expire
};

// Un impact noté.
struct ImpactNote {
  glm::vec3 p{0.0f}, vise{0.0f};
  double t = 0.0;
  int camp = 0;
};

class Artillerie : public ComposantBataille {
 public:
  Artillerie();

  static const std::map<std::string, LignePiece> PIECES;
  // Portées maximales sur la grande carte.
  static const std::map<std::string, double> PORTEES_GRAND;

  static constexpr double ZONE_ENNEMI = 25.0;
  static constexpr double REVELE = 10.0;
  static constexpr double MEMOIRE_DEPART = 40.0;
  static constexpr double BORD = 0.3;
  static constexpr std::size_t MAX_IMPACTS = 60;

  std::vector<Designation> designations;
  std::vector<ObusEnVol> obus_en_vol;
  std::array<std::vector<DepartRepere>, 2> departs_reperes;
  std::deque<ImpactNote> derniers_impacts;
  std::array<int, 2> coups_tires{0, 0};
  std::array<int, 2> impacts{0, 0};

  // --- Table ---
  static bool est_piece(const Unite* u);
  // La ligne du type (copie de la grande carte quand `grand`) ; une ligne vide hors table.
  static const LignePiece& piece(const std::string& type, bool grand = false);
  static const LignePiece& donnees(const Unite& u);
  std::vector<Unite*> artillerie_selection();

  // --- Ordres ---
  void demander();
  // Le point touché en mode de visée, pour les pièces choisies (ou celles-ci, que l'ordre nomme) ; rend
  // le nombre de pièces qui l'ont pris.
  int viser(std::optional<glm::vec3> point);
  int viser(std::optional<glm::vec3> point, const std::vector<Unite*>& pieces);
  virtual std::string ordonner(Unite& u, glm::vec3 point);
  std::string _refus(const Unite& u, const glm::vec3& point) const;
  void annuler(Unite& u);

  // --- Zones ---
  bool zone_reperee(int camp, const glm::vec3& p) const;
  void designer(int camp, glm::vec3 p);
  bool designee(int camp, const glm::vec3& p) const;

  // L'état d'une pièce écrit sur la vue, "" sans rien à dire.
  virtual std::string texte(const Unite& u) const;

  // --- Coups, obus, impacts ---
  double dispersion(const Unite& u, const glm::vec3& vise) const;
  void _tirer(Unite& u, const glm::vec3& vise, const LignePiece& ligne);
  moteur::Lien<moteur::Noeud3D> _noeud_obus();
  void _obus(double dt);
  int impact(const glm::vec3& p, const std::string& piece, int camp, Unite* auteur);

 protected:
  void tic(double pas) override;

 private:
  void _mission(Unite& u, double dt);
  std::shared_ptr<moteur::Materiau> _materiau_obus;
  double _message_ennemi_t = -99.0;
};

}  // namespace jeu
