#pragma once
// Porte du pilotage : ce que le programme branche sur l'arbre quand une fenêtre existe (pointeur
// capturé, première manette branchée). Sans porte (sans affichage), le pointeur reste libre et
// aucune manette n'est branchée ; les essais en branchent une factice.
#include <optional>

#include "moteur/noyau/arbre.h"

namespace jeu {

class PortePilotage : public moteur::ExtensionArbre {
 public:
  // Pointeur caché, seul son mouvement relatif compte (vrai) ; visible (faux).
  virtual void capturer_pointeur(bool c) = 0;
  virtual bool pointeur_capture() const = 0;
  // L'identifiant de la première manette branchée (celui des événements de manette), rien sans manette.
  virtual std::optional<int> premiere_manette() const = 0;

  static PortePilotage* de(const moteur::Arbre& a) { return a.extension<PortePilotage>(); }
};

}  // namespace jeu
