#pragma once
// Les unités que le joueur a choisies : un état de l'interface (`Selection` de `interface/`), pas de la
// bataille. La bataille n'en voit que cette porte, par `Principal::selection()` : qui donne un ordre
// « à la sélection » (geste, bouton, robot d'essai) y lit ses unités, et l'ordre les nomme. Ce qui
// change la bataille quand le choix change (un drone qui prend ou quitte son cercle d'attente) est
// décidé par `Principal::selectionner`, qui pose ensuite la liste ici. Sans porte, rien n'est choisi.
#include <vector>

#include "moteur/base/objet.h"

namespace jeu {

class Unite;

class PorteSelection : public moteur::Objet {
 public:
  // Les unités choisies, dans l'ordre du choix ; une unité retirée de la bataille s'en efface d'elle-même.
  virtual const std::vector<moteur::Lien<Unite>>& unites() const = 0;
  // La nouvelle liste, déjà retenue par la bataille (vivantes, du joueur, commandables, sans doublon).
  virtual void poser(const std::vector<Unite*>& liste) = 0;
  // Une unité tombée, abandonnée ou partie : hors du choix ; vrai si elle en était.
  virtual bool oublier(const Unite& u) = 0;
  bool contient(const Unite& u) const;
};

}  // namespace jeu
