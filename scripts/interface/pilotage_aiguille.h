#pragma once
// Ce que l'interface de la bataille donne à la vue de l'Aiguille : la racine de son HUD (le panneau
// de préparation s'y range), ses gestes coupés pendant le vol, la minicarte de la vue et le nom de la
// première unité sous le feu.
namespace jeu {

class Principal;

// Pose sous la racine de la bataille l'hôte que la vue du drone trouve en se préparant.
void installer_hote_aiguille(Principal& p);

}  // namespace jeu
