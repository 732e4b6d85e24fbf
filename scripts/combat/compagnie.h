#pragma once
// Spécialités de compagnie : les sept sortes de groupes dont une compagnie est faite, leurs textes,
// leurs types d'unités et les réglages des capacités qui s'y rattachent. Rien n'y change en cours de partie.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "moteur/base/objet.h"

namespace jeu {

class Unite;

struct Specialite {
  std::string nom;
  std::string court;
  std::string icone;  // trois capitales
  std::string genre;  // genre du groupe formé
  bool missions = false;
  std::vector<std::string> types;
  std::string role;
};

class Compagnie {
 public:
  Compagnie() = delete;

  static const std::array<std::string, 7> ORDRE;
  static const std::map<std::string, Specialite> SPECIALITES;

  static constexpr double DISCRETION = 0.5;
  static constexpr double DISCRETION_IMMOBILE = 0.35;
  static constexpr double IMMOBILE_DELAI = 3.0;
  static constexpr double DESIGNATION_RAYON = 40.0;
  static constexpr double DESIGNATION_DUREE = 45.0;
  static constexpr double DESIGNATION_DISPERSION = 0.5;
  static constexpr double DESIGNATION_RECHARGE = 20.0;
  static constexpr double DESIGNATION_PORTEE = 600.0;
  static constexpr double OBSERVER_VISION = 1.5;
  static constexpr double CHOC_DUREE = 12.0;
  static constexpr double CHOC_RECHARGE = 60.0;
  static constexpr double CHOC_VITESSE = 1.25;
  static constexpr double CHOC_DEGATS = 1.2;
  static constexpr double TENIR_CREUSE = 1.25;

  // Première spécialité (dans l'ordre) dont les types contiennent `type`, sinon "".
  static std::string specialite_type(const std::string& type);
  // "" sans unité, pour une unité libérée ou une force spéciale ; sinon la spécialité de son type.
  static std::string specialite(const moteur::Lien<Unite>& u);
  // Le nom de la spécialité ; la clé elle-même si elle est inconnue.
  static std::string nom(const std::string& cle);
  // Le genre de la spécialité ; "" si elle est inconnue.
  static std::string genre(const std::string& cle);
  // Première spécialité de ce genre, sinon "".
  static std::string de_genre(const std::string& genre_groupe);
  // Nombre de types de la liste dans chaque spécialité (les types sans spécialité ne comptent pas).
  static std::map<std::string, int> resume_types(const std::vector<std::string>& types);
};

}  // namespace jeu
