#pragma once
// Appui hors carte de la grande carte : les obusiers du secteur voisin, à l'ouest, tirent trois obus à
// la demande du joueur ; les lance-roquettes ennemis, à l'est, tirent six roquettes sur le groupe vu le
// plus dense du joueur. Les coups entrent par le bord de la carte et finissent comme des obus de
// l'artillerie (vol, radars, impact).
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/appui/hote_barre.h"
#include "scripts/combat/composant.h"

namespace moteur {
class Bouton;
class Controle;
}  // namespace moteur

namespace jeu {

class Unite;

// Un coup tiré hors carte, en attente d'entrer sur la carte.
struct CoupHorsCarte {
  double t = 0.0;       // secondes avant l'entrée sur la carte
  double vu = 0.0;      // secondes de vol visible, du bord à la chute
  glm::vec3 p{0.0f};    // point visé
  int camp = 0;         // camp qui tire
  std::string piece;    // ligne de la table des pièces : "hulotte" ou "averse"
  double sigma = 0.0;   // dispersion (m)
  glm::vec3 depart{0.0f};  // départ fictif hors carte, hauteur 0, au z du point visé
};

// Son bouton est hébergé par la barre d'actions, qui le trouve parmi les composants de la bataille.
class AppuiHorsCarte : public ComposantBataille, public HoteBarre {
 public:
  AppuiHorsCarte();

  static constexpr const char* PIECE_JOUEUR = "hulotte";
  static constexpr int COUPS_JOUEUR = 3;
  static constexpr double RECHARGE_JOUEUR = 120.0;
  static constexpr double TRANSMISSION = 6.0;
  static constexpr double RECUL_JOUEUR = 15000.0;
  static constexpr double DISPERSION_JOUEUR = 35.0;
  static constexpr const char* PIECE_KOSTRAVA = "averse";
  static constexpr int COUPS_KOSTRAVA = 6;
  static constexpr double PERIODE_KOSTRAVA = 150.0;
  static constexpr double PREMIERE_KOSTRAVA = 120.0;
  static constexpr double RECUL_KOSTRAVA = 30000.0;
  static constexpr double DISPERSION_KOSTRAVA = 60.0;
  static constexpr double RETARD_CONTRE_BATTERIE = 90.0;
  static constexpr double ECART_COUPS = 0.6;
  // Rayon du groupe compté autour de chaque unité vue, pour la cible des roquettes.
  static constexpr double RAYON_GROUPE = 120.0;
  // Hauteur d'entrée des coups au bord de la carte, et apogée de leur vol visible.
  static constexpr double HAUTEUR_ENTREE = 1200.0;
  static constexpr double APOGEE = 300.0;

  double recharge = 0.0;
  double prochaine_kostrava = PREMIERE_KOSTRAVA;
  std::vector<CoupHorsCarte> file;
  moteur::Lien<moteur::Bouton> btn;
  // Par camp, relus par le robot d'essai.
  std::array<int, 2> salves{0, 0};
  std::array<int, 2> coups{0, 0};
  std::array<int, 2> contre_batterie{0, 0};
  std::string derniere_alerte;

  // La bataille se joue sur la grande carte.
  bool actif() const;

  // --- Le joueur ---
  void demander();
  // "annulé" sans point, "" quand la salve part, sinon le refus.
  std::string viser(std::optional<glm::vec3> point);
  std::string tir_joueur(const glm::vec3& p);

  // --- L'adversaire ---
  std::optional<glm::vec3> salve_kostrava();

  bool _radar(int camp) const;

  // --- Bouton, hébergé par la barre d'actions ---
  void boutons(AtelierBarre& hud, moteur::Controle& boite) override;
  void maj_boutons(const std::vector<Unite*>& sel) override;

 protected:
  void tic(double pas) override;

 private:
  // Les durées d'un coup tiré de `depart` sur `p` : vol entier et vol visible.
  std::pair<double, double> _vol(const glm::vec3& depart, const glm::vec3& p, const char* piece) const;
  void _entrer(const CoupHorsCarte& c);
};

}  // namespace jeu
