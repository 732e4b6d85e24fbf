// Écran de la base arrière : le panneau de la grille de la compagnie et celui de la chaîne des usines.
#include "moteur/noyau/arbre.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/base/base_arriere.h"

namespace jeu {

void BaseArriere::ouvrir_grille() { message("Corps expéditionnaire : panneau pas encore disponible", C_INFO); }
void BaseArriere::ouvrir_chaine() { message("Usines : panneau pas encore disponible", C_INFO); }

}  // namespace jeu
