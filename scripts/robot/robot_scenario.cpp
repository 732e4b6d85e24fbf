/*
 * Gives the robot's scenarios their gestures for flying and aiming an Aiguille, either through
 * injected keys and mouse moves or through staging orders sent to `RobotEssai::_scene`. The robot
 * is held by a link, and the methods do nothing when it is gone. The two tasks test that link
 * again between waits.
 */
#include "scripts/robot/robot_scenario.h"

#include <cmath>

#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/aiguille.h"
#include "scripts/combat/unite.h"
#include "scripts/robot/robot.h"

namespace jeu {

ScenarioRobot::ScenarioRobot(RobotEssai& robot) : r(&robot) {}

void ScenarioRobot::_cle(std::int32_t code, bool enfonce) {
  if (RobotEssai* e = r.get(); e && e->arbre()) e->arbre()->injecter(moteur::Evenement::clavier(code, enfonce, code));
}

void ScenarioRobot::_commande(CommandeAiguille c) {
  RobotEssai* e = r.get();
  if (!e) return;
  Ordre o = Ordre::de_scene(Scene::aiguille_commande);
  o.commande = c;
  e->_scene(std::move(o));
}

void ScenarioRobot::_placer_aiguille(glm::vec3 p) {
  RobotEssai* e = r.get();
  if (!e) return;
  Ordre o = Ordre::de_scene(Scene::aiguille_position);
  o.points = {p};
  e->_scene(std::move(o));
}

moteur::Tache<> ScenarioRobot::_voler_en_balayant(int mouvements, double avance) {
  RobotEssai* e = r.get();
  if (!e) co_return;
  _cle(moteur::physique::MAJ_G, true);
  co_await e->_jeu(1.2);
  _cle(moteur::physique::MAJ_G, false);
  _cle(moteur::physique::W, true);
  // The first half of the moves goes one way and the rest the other: with 10 moves, five of +4
  // then five of -4 cancel out. W stays held throughout.
  for (int k = 0; k < mouvements && r; ++k) {
    e->_souris_bouge({640.0f, 360.0f}, {k < mouvements / 2 ? 4.0f : -4.0f, 0.0f}, moteur::MASQUE_DROIT);
    co_await e->_jeu(0.15);
  }
  if (!r) co_return;
  co_await e->_jeu(avance);
  _cle(moteur::physique::W, false);
}

moteur::Tache<> ScenarioRobot::_viser(moteur::Lien<const Aiguille> A, moteur::Lien<const Unite> cible) {
  RobotEssai* e = r.get();
  if (!e || !A || !A->drone || !cible) co_return;
  const glm::vec3 v = cible->position() + glm::vec3(0.0f, 1.2f, 0.0f) - A->drone->position();
  // A target straight towards -z gives a heading of 0. Heading and pitch are computed once, so a
  // target that moves afterwards is not followed.
  const double cap = std::atan2(-v.x, -v.z);
  const double tangage = std::atan2(v.y, std::hypot(v.x, v.z));
  for (int k = 0; k < 30 && A && r; ++k) {
    // `remainder` takes the short way round: from 3.0 to -3.0 the gap is about +0.28, not -6. Each
    // step covers 12 % of it, so about 2 % is left after 30 steps.
    e->_scene(Scene::aiguille_cap, {}, A->lacet + std::remainder(cap - A->lacet, 2.0 * moteur::PI) * 0.12);
    e->_scene(Scene::aiguille_tangage, {}, A->tangage + (tangage - A->tangage) * 0.12);
    co_await e->_jeu(0.05);
  }
}

}  // namespace jeu
