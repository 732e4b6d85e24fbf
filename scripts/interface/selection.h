#pragma once
// Les unités choisies par le joueur, tenues par l'interface à côté de la `Visee` : la bataille les voit
// par sa porte (`PorteSelection`, `Principal::selection()`), l'interface les montre (panneau, cercles,
// barre d'actions) et ses gestes en font les unités de leurs ordres. Ce n'est pas un état de la
// bataille : il n'entre ni dans ses empreintes ni dans ses pas.
#include <vector>

#include "scripts/combat/porte_selection.h"

namespace jeu {

class Selection : public PorteSelection {
 public:
  const std::vector<moteur::Lien<Unite>>& unites() const override { return _unites; }
  void poser(const std::vector<Unite*>& liste) override;
  bool oublier(const Unite& u) override;
  // La liste même, pour les essais qui montent une situation à la main.
  std::vector<moteur::Lien<Unite>>& liste() { return _unites; }

 private:
  std::vector<moteur::Lien<Unite>> _unites;
};

}  // namespace jeu
