#include "scripts/robot/robot_scenario.h"

#include "moteur/entree/evenements.h"
#include "moteur/noyau/arbre.h"
#include "scripts/robot/robot.h"

namespace jeu {

ScenarioRobot::ScenarioRobot(RobotEssai& robot) : r(&robot) {}

void ScenarioRobot::_cle(std::int32_t code, bool enfonce) {
  if (RobotEssai* e = r.get(); e && e->arbre()) e->arbre()->injecter(moteur::Evenement::clavier(code, enfonce, code));
}

}  // namespace jeu
