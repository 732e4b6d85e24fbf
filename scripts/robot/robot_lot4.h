#pragma once
// Scénarios des systèmes sans équipage : robots terrestres et brouillage, drone à la première
// personne, grande carte et appui du secteur voisin, menaces. L'objet ne garde que le robot d'essai et
// la bataille qu'il a adoptée ; tout passe par le robot, comme un joueur.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/tache.h"
#include "scripts/robot/robot_scenario.h"

namespace moteur {
class Bouton;
}  // namespace moteur

namespace jeu {

class Aiguille;
class Commandement;
class Principal;
class RobotEssai;
class Unite;

class RobotLot4 : public ScenarioRobot {
 public:
  explicit RobotLot4(RobotEssai& robot);

  // La bataille adoptée par le dernier `_lancer` réussi (vide avant).
  moteur::Lien<const Principal> jeu;

  // --- Outils communs des scénarios ---
  void _note(const std::string& nom, bool ok, const std::string& detail = "");
  // Le scénario ne peut plus aller plus loin (bataille ou unité perdue) : la raison va au robot.
  bool _perdu(bool bataille, bool unite = false);
  // Ouvre une bataille par un bouton de la base arrière ; false (et le contrôle `nom` en échec) quand
  // aucune bataille ne s'ouvre.
  moteur::Tache<bool> _lancer(moteur::Lien<moteur::Bouton> bouton, std::string nom);
  // La bataille au calme : ni adversaire, ni consignes, ni tir, ni règles de fin, messages effacés.
  void _calme();
  // La première unité vivante de ce camp et de ce type (et de ce nom quand il est donné).
  const Unite* _u(int camp, const std::string& type, const std::string& nom = "") const;
  // Range au coin de son camp toute unité mobile, non logistique, hors de `garder`, capteur éteint.
  void _ranger(const std::vector<const Unite*>& garder);
  void _vers(const Unite& u, glm::vec3 p);
  moteur::Tache<> _tenir_touche(std::int32_t code, double s);
  // Fait décoller le drone à fibre par son panneau de préparation, comme un joueur : l'équipe choisie
  // seule, le bouton de lancement, la charge et la bobine quand leurs boutons existent, « Décoller ».
  // Vrai quand le drone vole ensuite sous la main du joueur.
  moteur::Tache<bool> _decoller(moteur::Lien<const Aiguille> A, moteur::Lien<const Unite> eq, std::string charge = "creuse",
                                std::string bobine = "courte");
  // Attend (6 s de jeu au plus) que le drone ne soit plus piloté ; ne dit pas s'il est sorti.
  moteur::Tache<> _attendre_sortie(moteur::Lien<const Aiguille> A);
  // L'intégrité (0 à 1) d'un site du complexe de l'industriel, −1 sans complexe ou sans ce site.
  double _site(const Commandement* CM, const std::string& id) const;
  // Le niveau d'une défense du complexe, −1 quand elle n'y est pas.
  int _defense(const Commandement* CM, const std::string& id) const;

  // --- Robots terrestres, brouillage et fréquences (« --moitie » 22) ---
  moteur::Tache<> partie22();
  // --- Le drone à fibre en vue subjective (« --moitie » 23) ---
  moteur::Tache<> partie23();
  // --- La course filmée : le Semeur, puis l'Aiguille jusqu'à sa frappe (sans contrôle ni rapport) ;
  // vrai quand une mine est posée et que l'Aiguille a frappé ---
  moteur::Tache<bool> video();
  // --- Grande carte et appui du secteur voisin (« --moitie » 24) ---
  moteur::Tache<> partie24();
  // --- Menaces sur l'écran du commandement (« --moitie » 25) : l'industriel du robot et un combattant adverse ---
  moteur::Tache<> partie25();
  // Les secondes dont avancer l'horloge du serveur d'essai (heure Unix `heure`) pour que les frappes y soient
  // permises (de 8 h à 21 h à UTC+1) : 0 dans la fenêtre, sinon jusqu'à 8 h passées de 10 minutes.
  static int avance_fenetre(std::int64_t heure);

 private:
  moteur::Tache<> _suite22();
  // Seconde moitié, dans la même bataille : évacuation, mines, Dogue, batteries, câble, repos.
  moteur::Tache<> _suite22b();
  // Appui des obusiers voisins, salve de roquettes ennemie, puis retour à la petite carte.
  moteur::Tache<> _appui24();
  // Où l'éclaireur guette la zone de l'appui voisin : 900 m à l'ouest, plus près quand le relief la cache.
  glm::vec3 _guet(const Unite& u, glm::vec3 zone) const;
  // Le point libre le plus proche pour cette unité, au sol.
  glm::vec3 _libre(const Unite& u, glm::vec3 p) const;
  // Pose l'unité au point libre le plus proche (cap donné), comme le robot pose ses unités.
  void _poser(const Unite& u, glm::vec3 p, double cap);
  std::vector<moteur::Lien<const Unite>> _us;
};

}  // namespace jeu
