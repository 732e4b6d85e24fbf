#pragma once
// Le haut du jeu : les services et les écrans, assemblés au-dessus de tous les sous-systèmes.
namespace moteur {
class Arbre;
}

namespace jeu {

struct ConfigBataille;

// Services de l'exécution (Campagne, Reseau, Theatre, Commandement) sous la racine, s'ils manquent.
void installer_services(moteur::Arbre& arbre);
// La configuration d'une nouvelle bataille, prise au moment de l'ouvrir : faction du joueur, échelle de
// la carte, graine (deux tirages du générateur commun), fabrique du robot, copie des effets de
// progression (en ligne seulement), ticket de campagne (retiré du service), options de la bataille.
ConfigBataille configurer_bataille(moteur::Arbre& arbre);
// Écrans du jeu connus de l'arbre.
void enregistrer_ecrans(moteur::Arbre& arbre);

}  // namespace jeu
