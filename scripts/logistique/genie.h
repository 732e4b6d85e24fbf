#pragma once
// Génie de campagne : ordres de travaux et chantiers des sapeurs, pionniers et taupes, puis les sept
// ouvrages finis (épaulements, fossés antichars, barbelés, déminage, remparts de gabions, ponts du
// génie, postes avancés) et ce qu'ils changent à la bataille.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/noyau/temps.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Épaulement pour char : partagé avec l'unité qui l'occupe (`epaulement`).
struct Epaulement {
  glm::vec3 pos{0.0f};
  double cap = 0.0;
  moteur::LienTenu<Unite> occupant;  // l'unité peut être détruite dans l'épaulement
  moteur::LienTenu<moteur::Noeud3D> noeud;
  std::array<bool, 2> vue{false, false};  // le camp connaît l'épaulement
  int camp = 0;
};

// Fossé antichar : sa ligne, son dessin et les cellules qu'il bloque.
struct Fosse {
  glm::vec2 a{0.0f}, b{0.0f};
  moteur::LienTenu<moteur::Noeud3D> noeud;
  ListeBlocs cells;
};

// Ligne de barbelés.
struct Barbeles {
  glm::vec2 a{0.0f}, b{0.0f};
  moteur::LienTenu<moteur::Noeud3D> noeud;
};

// Ordre de travaux d'une unité du génie (tenu par son rôle de génie, `chantier`).
struct Chantier {
  std::string ouvrage;
  glm::vec3 pos{0.0f};   // où l'ouvrage se dressera
  double cap = 0.0;      // face de l'ouvrage
  double t = 0.0;        // travail fait, s
  double total = 0.0;    // durée fixée à l'acceptation, s
  moteur::LienTenu<moteur::Noeud3D> piquets;
  glm::vec3 travail{0.0f};  // où le sapeur se tient pour travailler
};

class Genie : public ComposantBataille {
 public:
  Genie();

  // --- Table des ouvrages ---
  static const std::map<std::string, std::string> NOMS;
  static const std::map<std::string, double> DUREE;
  static const std::map<std::string, double> COUT;
  static const std::vector<std::string> COMBAT;
  static const std::vector<std::string> CONSTRUCTION;

  static constexpr double DISTANCE_TRAVAIL = 9.0;
  static constexpr double ECART_PONTS = 80.0;
  static constexpr double DEMI_PONT = 23.0;
  static constexpr double HAUTEUR_PONT = 2.8;
  static constexpr double RAYON_MENACE = 900.0;
  static constexpr double RECUL_TRAVAIL = 7.0;
  static constexpr double AU_BOUT_DU_PONT = 6.0;
  static constexpr double PIQUETS = 5.0;
  static constexpr double MARGE_REMPARTS = 30.0;

  // --- Ouvrages finis ---
  static constexpr double EPAULEMENT_F = 0.4;
  static constexpr double EPAULEMENT_DISCRET = 300.0;
  static constexpr double DISCRET_APRES_TIR = 10.0;
  static constexpr double RAYON_DEMINAGE = 40.0;
  static constexpr double BARBELES_V = 0.3;
  static constexpr double LONG_FOSSE = 24.0;
  static constexpr double LONG_BARBELES = 24.0;
  static constexpr double LONG_GABIONS = 12.0;
  static constexpr double RAYON_POSTE = 60.0;
  static constexpr double RAYON_REMPARTS_POSTE = 24.0;
  static constexpr double SOINS_POSTE = 2.0;
  static inline const moteur::Couleur TERRE{0.5f, 0.4f, 0.28f};
  static inline const moteur::Couleur TROU{0.07f, 0.06f, 0.05f};

  // L'ouvrage qui attend son point (une attente de l'interface), "" sans.
  const std::string& ouvrage_vise() const;
  std::vector<moteur::PartTenue<Epaulement>> epaulements;
  std::vector<moteur::PartTenue<Fosse>> fosses;
  std::vector<moteur::PartTenue<Barbeles>> barbeles;
  // Ouvrages qui sont des unités de la bataille, dans l'ordre de construction (un détruit y reste).
  std::vector<moteur::LienTenu<Unite>> remparts;
  std::vector<moteur::LienTenu<Unite>> ponts;
  std::vector<moteur::LienTenu<Unite>> postes;
  int mines_levees = 0;
  double kervo_paye = 0.0;

  // --- Ordres et chantiers ---
  static std::string genre_genie(const Unite* u);
  static bool sait(const Unite* u, const std::string& ouvrage);
  static std::vector<std::string> ouvrages_selection(const std::vector<Unite*>& unites);
  double duree(const Unite& u, const std::string& ouvrage) const;
  void demander(const std::string& ouvrage);
  void viser(std::optional<glm::vec3> point);
  std::string ordonner(Unite& u, const std::string& ouvrage, glm::vec3 point);
  // L'ordre de travaux du joueur, exécuté au pas : accepté ou refusé, le joueur le lit.
  void executer_ouvrage(Unite& u, const std::string& ouvrage, glm::vec3 point);
  void annuler(Unite& u);
  std::string refus_cout(int camp, double q) const;
  virtual std::string texte(const Unite& u) const;

  // --- Ouvrages finis ---
  std::shared_ptr<Epaulement> creer_epaulement(const glm::vec3& p, double cap, int camp);
  std::shared_ptr<Fosse> creer_fosse(const glm::vec3& p, double cap);
  std::shared_ptr<Barbeles> creer_barbeles(const glm::vec3& p, double cap);
  int deminer(const glm::vec3& p);
  Unite* creer_rempart(const glm::vec3& p, double cap, int camp);
  Unite* creer_pont(const glm::vec3& c, int camp);
  Unite* creer_poste(const glm::vec3& p, int camp);

  // Facteur de dégâts d'un char dans son épaulement (0,4 de face et de flanc en tir direct).
  double facteur(const Unite& u, const glm::vec3& origine, bool direct) const;
  std::string nom(const Unite& u) const;
  // Rayon de discrétion d'une unité dans son épaulement, silencieuse depuis plus de 10 s ; 0 sinon.
  double discretion(const Unite& u) const;
  double mult_vitesse(const Unite& u) const;
  // Le premier épaulement du rayon sans occupant vivant ; nul sans. En lecture par un génie lu.
  std::shared_ptr<const Epaulement> epaulement_libre(const glm::vec3& p, double rayon = 6.0) const;
  std::shared_ptr<Epaulement> epaulement_libre(const glm::vec3& p, double rayon = 6.0);
  bool dans_poste(int camp, glm::vec2 p) const;

  // Cap de la menace vue d'un lieu pour un camp : la base ennemie, ou l'ennemi visible le plus proche.
  double _cap_menace(const glm::vec3& lieu, int camp) const;
  bool _zone_remparts(const glm::vec3& p, int camp) const;
  double _cap_rempart(const glm::vec3& p, int camp) const;
  glm::vec3 _lieu_travail(const Unite& u, const Chantier& c) const;

 protected:
  void tic(double pas) override;

 private:
  // Travail des chantiers toutes les 0,25 s, soins et repérage toutes les secondes (le reste gardé).
  moteur::Cadence _cadence_travail{0.25, 0.25};
  moteur::Cadence _cadence_soins{1.0, 1.0};
  // Les cellules que bloque chaque rempart et le pont de chaque pont du génie, par unité.
  std::vector<std::pair<moteur::Lien<Unite>, ListeBlocs>> _cellules_remparts;
  std::vector<std::pair<moteur::Lien<Unite>, std::shared_ptr<Pont>>> _ponts_terrain;
  void _avancer_chantiers(double dt);
  void _terminer(Unite& u, Chantier& c);
  bool _payer(int camp, double q);
  void _occuper_epaulements();
  void _reperer_epaulements();
  void _soigner(double dt);
  void _sur_structure_detruite(Unite* u);
  void _replanifier();
  Unite* _structure(const std::string& type, int camp, const glm::vec3& p, double cap);
  Terrain* _terrain();
  const Terrain* _terrain() const;
};

}  // namespace jeu
