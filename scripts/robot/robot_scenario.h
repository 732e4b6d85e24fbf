#pragma once
// Ce que partagent les objets de scénario du robot (systèmes sans équipage, courses de présentation) : le
// robot d'essai qui les porte, par qui tout passe, et la touche injectée dans sa file d'entrée.
#include <cstdint>

#include "moteur/base/objet.h"

namespace jeu {

class RobotEssai;

class ScenarioRobot {
 public:
  explicit ScenarioRobot(RobotEssai& robot);

  // Le robot d'essai, fixé à la création.
  moteur::Lien<RobotEssai> r;

  // Une touche enfoncée ou relâchée dans la file d'entrée (même code logique et physique), sans attendre
  // d'image.
  void _cle(std::int32_t code, bool enfonce);
};

}  // namespace jeu
