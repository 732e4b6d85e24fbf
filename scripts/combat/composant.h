#pragma once
// Composant de bataille : un noeud sous la racine de la bataille qui la connaît par `jeu`. De la racine
// il lit l'état et atteint ses pairs par des accesseurs en lecture ; il ne change la bataille que par la
// porte des ordres, par ses propres pas, par le générateur de la simulation et par les événements
// (voir principal.h, « État de la bataille, en lecture » et les demandes nommées).
#include <string>

#include "moteur/noyau/noeud.h"
#include "moteur/base/objet.h"
#include "scripts/combat/evenements.h"

namespace jeu {

class Principal;

class ComposantBataille : public moteur::Noeud {
 public:
  explicit ComposantBataille(std::string nom) : Noeud(std::move(nom)) {}
  // La racine de la bataille ; un lien, car le robot d'essai, lui, survit à la bataille.
  moteur::Lien<Principal> jeu;
  // La faction du joueur de cette bataille ; hors bataille, celle de l'exécution.
  const std::string& faction_joueur() const;

 protected:
  // Un message du fil par son code et ses valeurs, noté dans la file de la bataille (rien sans elle).
  template <class... A>
  void _annoncer(Annonce code, const A&... valeurs) const {
    _noter(faits::Message{code, {ValeurAnnonce(valeurs)...}});
  }
  void _noter(faits::Message&& m) const;
};

// Robot d'essai tel que la bataille le voit : il survit aux changements d'écran, la bataille lui
// donne `jeu` et lui annonce chaque nouvelle bataille ; entre deux batailles `jeu` se lit vide.
class RobotBataille : public ComposantBataille {
 public:
  RobotBataille() : ComposantBataille("RobotEssai") {}
  // Une nouvelle bataille vient de démarrer alors que le robot tournait déjà.
  virtual void combat_revenu(Principal& p) {}
  // L'écran de la base arrière vient de s'ouvrir alors que le robot tournait déjà.
  virtual void base_revenue(moteur::Noeud& base) {}
  // L'écran du commandement vient de s'ouvrir alors que le robot tournait déjà.
  virtual void commandement_ouvert(moteur::Noeud& ecran) {}
};

}  // namespace jeu
