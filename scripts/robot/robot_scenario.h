#pragma once
// Ce que partagent les objets de scénario du robot (systèmes sans équipage, courses de présentation) : le
// robot d'essai qui les porte, par qui tout passe, la touche injectée dans sa file d'entrée, et le vol et la
// visée d'une Aiguille vue de sa caméra.
#include <cstdint>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/tache.h"
#include "scripts/combat/ordre.h"

namespace jeu {

class Aiguille;
class RobotEssai;
class Unite;

class ScenarioRobot {
 public:
  explicit ScenarioRobot(RobotEssai& robot);

  // Le robot d'essai, fixé à la création.
  moteur::Lien<RobotEssai> r;

  // Une touche enfoncée ou relâchée dans la file d'entrée (même code logique et physique), sans attendre
  // d'image.
  void _cle(std::int32_t code, bool enfonce);

  // Par la mise en scène, jouées sur-le-champ et notées au journal de la bataille : une commande de la vue du
  // drone (se poser ou repartir…), le drone de l'Aiguille posé en ce point (hauteur comprise).
  void _commande(CommandeAiguille c);
  void _placer_aiguille(glm::vec3 p);

  // Le vol d'une Aiguille qui vient de décoller : Maj tenue 1,2 s de jeu, puis W tenue pendant `mouvements`
  // mouvements de souris (bouton droit, la première moitié vers la droite, l'autre vers la gauche, 0,15 s de
  // jeu après chacun) et `avance` s de jeu encore.
  moteur::Tache<> _voler_en_balayant(int mouvements, double avance);
  // La tête du drone tournée vers `cible` (1,2 m au-dessus de sa position, vue une fois) : 30 pas de 12 %
  // du chemin en lacet (par le plus court) et en tangage, par la mise en scène, 0,05 s de jeu après chacun.
  moteur::Tache<> _viser(moteur::Lien<const Aiguille> A, moteur::Lien<const Unite> cible);
};

}  // namespace jeu
