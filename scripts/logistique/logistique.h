#pragma once
// Logistique des deux camps : bases déployables, itinéraires de ravitaillement, convois, gisements.
// Ébauche : les deux `CampLogistique` et les `gisements` existent, `preparer` est vide ; bases, itinéraires, rations et convois viennent avec le ticket 17, gisements, ravitaillement et réparation plus tard (sans ticket ouvert).
#include <array>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

// Un convoi d'un camp (gardé toute la bataille, fini compris).
struct Convoi {
  int id = 0;
  int camp = 0;
  std::string sens = "front";  // "front" ou "arriere"
  std::string etat = "prepa";  // "prepa", "route", "hors_carte", "fini"
  double t = 0.0;              // compte à rebours de la préparation et du trajet hors carte
  double debut = 0.0;
  double fin = -1.0;
  double duree_prevue = 0.0;
};

// État logistique d'un camp.
struct CampLogistique {
  int camp = 0;
  moteur::Lien<Unite> base;
  glm::vec3 base_pos{0.0f};
  std::string etat = "active";  // "active", "retiree", "detruite"
  double res_sur_place = 0.0;
  double res_en_route = 0.0;
  double res_arrivees = 0.0;
  double rations = -1.0;  // -1 : rations non comptées
  bool affame = false;
  double fournitures = 120.0;
  int niveau = 0;
  std::vector<std::shared_ptr<Convoi>> convois;
  std::vector<glm::vec3> msr;   // de l'entrée de carte jusqu'à la base
  glm::vec3 entree{0.0f};
  std::vector<std::string> remplacements;
  int reserve = 0;
};

// Gisement de ressources.
struct Gisement {
  glm::vec3 pos{0.0f};
  std::string genre;  // "carburant", "mine", "entrepot", "carriere", "terres_rares"
  int occupant = -1;  // -1 personne, 0 ou 1 un seul camp, 2 les deux
};

class Logistique : public ComposantBataille {
 public:
  Logistique();

  static constexpr double OBJECTIF = 250.0;
  static constexpr double RAYON_RECOLTE = 50.0;
  static constexpr double RAYON_PERIMETRE = 80.0;
  static constexpr double PAS_PERIMETRE = 20.0;
  static constexpr double RAYON_PERIMETRE_AERIEN = 170.0;

  std::array<CampLogistique, 2> camps;
  std::vector<Gisement> gisements;

  // Bases des deux camps, itinéraires et dépôts.
  void preparer();
  CampLogistique& camp(int c) { return camps[c]; }
  // « %d:%02d » : minutes entières et secondes restantes (aussi pour l'interface).
  static std::string _mmss(double secondes);
  // Le camp a sa base déployable en service.
  bool active(int c) const { return c >= 0 && c < 2 && camps[c].etat == "active"; }
  // Rayon du périmètre : 80, 100, 120 ou 140 m selon le niveau.
  double rayon_perimetre(int c) const;
  // L'unité est dans le périmètre de la base de son camp (faux sans base active).
  bool dans_base(const Unite& u) const;
  // Ébauches : le convoi vers l'arrière, le remorquage et la réparation arrivent avec la logistique.
  virtual void envoyer_arriere(int camp) {}
  virtual bool ordre_depanner(Unite& depanneur, Unite& epave) { return false; }
  virtual bool ordre_reparer(Unite& depanneur, Unite& unite) { return false; }
  // Ébauches : les rations et le suivi des pertes arrivent avec la logistique.
  virtual bool affame(int camp) const { return false; }
  virtual void unite_detruite(Unite& u) {}
};

}  // namespace jeu
