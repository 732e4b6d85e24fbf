#pragma once
// Rôles d'une unité : l'état propre à un rôle vit dans sa structure, que l'unité ne porte que si son
// type a ce rôle (choisi d'après les drapeaux de la ligne de la table, `RolesUnite::pour_le_type`).
// Une unité sans le rôle rend un pointeur nul : qui lit un rôle vérifie d'abord qu'il est là.
//
// Un nouveau rôle : sa structure ici, son pointeur dans `RolesUnite`, sa condition dans
// `RolesUnite::pour_le_type`, son accès dans `Unite` (voir docs/roles.md).
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/noeud3d.h"

namespace jeu {

class Unite;
struct TypeUnite;
struct ModeleUnite;
struct GroupeRepli;
struct Chantier;
struct PositionRetranchee;
struct MissionTir;
struct Section;

// Drone aérien (type `aerien`) : cercle de vol, attente, altitude ; cycle de frappe des drones
// d'attaque (type avec `frappe`), que la munition rôdeuse suit aussi par son état.
struct RoleDrone {
  glm::vec3 orbite_centre{0.0f};
  double orbite_rayon = 110.0;
  bool drone_attente = false;
  // Survolé par le pointeur du joueur : il ralentit (ordre « survol »).
  bool drone_survole = false;
  double orbite_angle = 0.0;
  // L'état du cycle de frappe (pret, frappe, retour, recharge, sans_base) : écrit par le cycle de l'unité et
  // par les mises en scène de la bataille seulement.
  const std::string& drone_etat() const { return _drone_etat; }
  bool charge = true;
  double t_recharge = 0.0;
  int frappes = 0;
  moteur::LienTenu<Unite> cible_frappe;
  // Altitude au-dessus du sol nu, m.
  double altitude = 120.0;
  // Dérive du centre du cercle quand il est brouillé.
  glm::vec3 derive{0.0f};
  // Centre du cercle d'avant l'attente, rendu quand elle cesse (aucun point : rien à rendre).
  glm::vec3 orbite_avant{std::numeric_limits<float>::infinity()};
  double inclinaison_aile = 0.0;

 private:
  friend class Unite;
  friend class Principal;
  friend struct AccesEssai;
  std::string _drone_etat = "pret";
};

// Munition rôdeuse (type `rodeuse`) : transit, rôdage, plongée.
struct RoleRodeuse {
  std::string rod_etat;
  glm::vec3 rod_zone{0.0f};
  double rod_t = 0.0;
  moteur::LienTenu<Unite> rod_cible;
  double rod_brouille_t = 0.0;
  std::string rod_lanceur;
};

// Dépanneur (type `depanneur`) : sa tâche, l'épave qu'il sert, l'unité qu'il répare.
struct RoleDepannage {
  std::string depannage;
  moteur::LienTenu<Unite> cible_epave;
  moteur::LienTenu<Unite> cible_reparation;
};

// Robot terrestre (type `robot`) : sa liaison (radio ou câble de fibre et son origine), sa batterie
// (Veilleur) ou son autonomie (Dogue), la posture de garde du Dogue et la section que suit le Veilleur.
struct RoleRobot {
  std::string liaison = "radio";
  bool liaison_ok = true;
  double batterie = 0.0;
  glm::vec3 fibre_origine{0.0f};
  bool tenir_robot = false;
  moteur::PartTenue<Section> section_suivie;
};

// Robot d'évacuation des blessés (type `evacuation`).
struct RoleEvacuation {
  std::string evac_etat;
  moteur::LienTenu<Unite> evac_groupe;
  double evac_t = 0.0;
  int evac_blesses = 0;
  bool evac_auto = true;
};

// Brouilleur (type avec `brouillage`) : mode et fréquence visée.
struct RoleGuerreElectronique {
  int ge_freq = 0;
  std::string ge_mode = "large";
};

// Génie (type avec `genie`) : le chantier en cours.
struct RoleGenie {
  moteur::PartTenue<Chantier> chantier;
};

// Retranchement (infanterie) : la position creusée que l'unité occupe ou rejoint.
struct RoleRetranchement {
  moteur::PartTenue<PositionRetranchee> fortif;
};

// Robot poseur de mines (type `poseur_mines`) : sa tâche ; les mines portées restent à l'unité.
struct RolePoseurMines {
  glm::vec3 semeur_zone{0.0f};
  std::string semeur_etat;
  double semeur_t = 0.0;
};

// Artillerie (type `artillerie`) : mission de tir et tenue de la pièce.
struct RoleArtillerie {
  moteur::PartTenue<MissionTir> tir_arti;
  double arti_recharge = 0.0;
  bool contre_batterie = false;
  bool tirer_deplacer = false;
  // Clé du dernier départ révélé auquel la pièce a riposté.
  std::string cb_revele;
};

// Consignes permanentes et seuil de repli (types commandables et non fixes).
struct RoleConsignes {
  std::string consigne;
  glm::vec3 cons_a{0.0f};
  glm::vec3 cons_b{0.0f};
  glm::vec3 cons_decalage{0.0f};
  bool cons_vers_b = true;
  double cons_pause = 0.0;
  int cons_allers = 0;
  moteur::LienTenu<Unite> cons_escorte;
  double cons_libre_jusqu = -1.0;
  moteur::PartTenue<GroupeRepli> repli_groupe;
  double seuil_repli = 0.0;
};

// Vol de la tourelle soufflée (bornes tirées à la destruction).
struct VolTourelle {
  glm::vec3 depart{0.0f}, arrivee{0.0f}, axe{0.0f, 1.0f, 0.0f};
  double sommet = 0.0, duree = 0.0, tours = 0.0;
  glm::mat3 base_depart{1.0f}, base_finale{1.0f};
};

// Présentation (toute unité montrée) : modèle, porteur de pose, effets de l'épave, et l'état montré
// entre deux pas. Aucune règle de la bataille ne lit ce qui est seulement montré.
struct RolePresentation {
  moteur::PartTenue<ModeleUnite> modele;
  moteur::LienTenu<moteur::Noeud3D> pivot;
  std::vector<moteur::LienTenu<moteur::Noeud3D>> mesh_list;
  moteur::LienTenu<moteur::Noeud> debris;
  moteur::LienTenu<moteur::Noeud> fumee;
  moteur::LienTenu<moteur::Noeud> jet_feu;
  moteur::LienTenu<moteur::Noeud> tourelle_ejectee;
  double tourelle_sommet = 0.0;
  VolTourelle vol_tourelle;
  // Distance roulée (chenilles et roues), recul d'un coup lourd, normale du sol lissée.
  double defil = 0.0;
  double recul = 0.0;
  glm::vec3 normale_lisse{0.0f, 1.0f, 0.0f};
  // État du dernier pas et décalage montré du modèle (le noeud de l'unité reste à l'état du pas).
  glm::vec3 pos_avant_tic{0.0f};
  double lacet_avant_tic = 0.0;
  bool tic_vu = false;
  double lacet_vu = 0.0;
  glm::vec3 decalage_vu{0.0f};
  // Enfoncement montré sous la position (char en épaulement : 1,1 m), ajouté au décalage montré.
  double abaisse = 0.0;
};

// Les rôles d'une unité, chacun présent seulement quand le type l'a.
struct RolesUnite {
  std::unique_ptr<RoleDrone> drone;
  std::unique_ptr<RoleRodeuse> rodeuse;
  std::unique_ptr<RoleDepannage> depannage;
  std::unique_ptr<RoleRobot> robot;
  std::unique_ptr<RoleEvacuation> evacuation;
  std::unique_ptr<RoleGuerreElectronique> guerre_electronique;
  std::unique_ptr<RoleGenie> genie;
  std::unique_ptr<RoleRetranchement> retranchement;
  std::unique_ptr<RolePoseurMines> poseur_mines;
  std::unique_ptr<RoleArtillerie> artillerie;
  std::unique_ptr<RoleConsignes> consignes;
  std::unique_ptr<RolePresentation> presentation;

  // Les rôles que donne la ligne `t`, chacun dans son état de départ.
  static RolesUnite pour_le_type(const TypeUnite& t);
};

}  // namespace jeu
