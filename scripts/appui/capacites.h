#pragma once
// Capacités de faction et barre des boutons d'action.
// Ébauche : seul `brouillage_t` existe (toujours 0) ; les capacités de faction et la barre d'actions viendront avec le travail sur l'appui.
#include "scripts/combat/composant.h"

namespace jeu {

class Unite;

struct Gisement;

class Capacites : public ComposantBataille {
 public:
  Capacites();

  // Secondes de brouillage total restantes, 0 hors brouillage.
  double brouillage_t = 0.0;

  // Vrai pendant le brouillage total pour une unité ennemie à portée d'une « sirene » vivante du joueur.
  bool sous_brouillage_total(const Unite& u) const;

  // La logistique l'appelle la première fois que le camp du joueur tient seul le gisement `g`.
  // Les primes d'objectif de la faction viendront s'y brancher ; rien à faire jusque-là.
  virtual void objectif_pris(const Gisement& g) {}
};

}  // namespace jeu
