#pragma once
// Les courses de présentation : deux parcours fixes qui prennent les images de l'allure du jeu, l'un
// hors ligne (de la base arrière à une frappe de l'Aiguille en vue subjective, par une partie rapide),
// l'autre en ligne sur la carte de la campagne. Ni contrôle ni rapport : des images, une dernière ligne
// sur la console, puis le programme s'arrête.
#include <string>

#include "moteur/base/objet.h"
#include "moteur/noyau/tache.h"
#include "scripts/robot/robot_scenario.h"

namespace jeu {

class Principal;

class RobotIdentite : public ScenarioRobot {
 public:
  explicit RobotIdentite(RobotEssai& robot);

  // La bataille ouverte par `video` (vide avant).
  moteur::Lien<const Principal> jeu;
  // La base arrière, la partie rapide de jour, le balayage des symboles, puis l'Aiguille : préparation,
  // vol, verrouillage et plongée. Vrai quand la course est allée jusqu'à sa dernière image, le Tarkan
  // verrouillé puis frappé.
  moteur::Tache<bool> video();
  // Un compte neuf sur la carte de la campagne : la coalition du Nord rejointe, puis un envoi vers un
  // secteur. Vrai quand la course est allée jusqu'à sa dernière image, l'inscription et la marche acceptées
  // par le serveur.
  moteur::Tache<bool> video_campagne();

 private:
  // La course s'arrête ici : `quoi` devient la raison d'arrêt du robot ; rend faux.
  bool _arret(const std::string& quoi);
};

}  // namespace jeu
