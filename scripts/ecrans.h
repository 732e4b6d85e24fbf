#pragma once
// Le haut du jeu : les services et les écrans, assemblés au-dessus de tous les sous-systèmes.
namespace moteur {
class Arbre;
}

namespace jeu {

// Services de l'exécution (Campagne, Reseau, Theatre, Commandement) sous la racine, s'ils manquent.
void installer_services(moteur::Arbre& arbre);
// Écrans du jeu connus de l'arbre.
void enregistrer_ecrans(moteur::Arbre& arbre);

}  // namespace jeu
