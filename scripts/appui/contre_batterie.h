#pragma once
// Contre-batterie : radars et ripostes sur les départs localisés.
// Ébauche : aucune donnée ; radars, repérage au son et ripostes viendront avec le travail sur l'artillerie.
#include <string>
#include <vector>

#include "scripts/combat/composant.h"
#include "scripts/commun/point_radar.h"

namespace jeu {

class Unite;

class ContreBatterie : public ComposantBataille {
 public:
  ContreBatterie();
  // Ébauche : l'état d'un radar écrit sur la vue (vide sans rien à dire) arrive avec les radars.
  virtual std::string texte(const Unite& u) const { return ""; }
  // Croix des départs localisés prêts du joueur, ajoutées en dernier aux repères de la minicarte.
  // Ébauche : aucune localisation tant que les radars n'existent pas.
  virtual std::vector<PointRadar> points_radar() const { return {}; }
  // Le radar `u` émet (en marche). Ébauche : aucun radar ne tourne tant que les radars n'existent pas.
  bool actif(const Unite& u) const { return false; }
};

}  // namespace jeu
