#pragma once
// Robots terrestres des deux camps : Veilleur qui suit une section, Dogue armé et sa posture de garde,
// Saint-Bernard qui évacue les blessés, Semeur et ses champs de mines, Fourmi qui recharge, relais
// radio et son mât ; leurs boutons et leurs textes d'état. La liaison radio de chacun est décidée par
// la guerre électronique.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/noyau/noeud3d.h"
#include "scripts/appui/hote_barre.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/ordre.h"

namespace moteur {
class Bouton;
class Controle;
}  // namespace moteur

namespace jeu {

class Unite;
struct Section;

// Une mine posée par un robot : où, de quel camp, son repère (les mines du joueur seules en ont un)
// et le robot qui l'a posée.
struct MineRobot {
  glm::vec3 pos{0.0f};
  int camp = 0;
  moteur::LienTenu<moteur::Noeud3D> noeud;
  moteur::LienTenu<Unite> poseur;
};

class Robots : public ComposantBataille, public HoteBarre {
 public:
  Robots();

  // --- Cadre, batteries, Veilleur, Dogue ---
  static constexpr double PERIODE = 0.25;
  static constexpr double VEILLEUR_BATTERIE = 7200.0;
  static constexpr double DOGUE_AUTONOMIE = 43200.0;
  static constexpr double VEILLEUR_EAU = 3.0;
  static constexpr double RECHARGE_VITESSE = 12.0;
  // Un Dogue se recharge six fois plus vite : les deux se remplissent à vide en 600 s.
  static constexpr double RECHARGE_DOGUE = 6.0;
  static constexpr double FOURMI_RAYON = 30.0;
  static constexpr double BASE_RAYON = 60.0;
  static constexpr double VEILLEUR_RAYON = 80.0;
  static constexpr double VEILLEUR_AVANCE = 1.2;
  static constexpr double VEILLEUR_CREUSE = 1.2;
  static constexpr double VEILLEUR_PERTES = 0.75;
  static constexpr double VEILLEUR_SUIT = 22.0;
  static constexpr double VEILLEUR_DERRIERE = 12.0;
  static constexpr double VEILLEUR_REPATH = 1.5;
  static constexpr double DOGUE_RIPOSTE = 250.0;
  static constexpr double DOGUE_ECART = 20.0;
  static constexpr double FIBRE_ROBOT = 2000.0;
  // Mât du relais : déployé sous cette vitesse, sans route ; hauteurs et vitesse de l'échelle.
  static constexpr double MAT_DEPLOYE = 1.0;
  static constexpr double MAT_REPLIE = 0.25;
  static constexpr double MAT_VITESSE = 1.5;

  // --- Saint-Bernard ---
  static constexpr double SB_SEUIL = 0.85;
  static constexpr double SB_PORTEE = 700.0;
  static constexpr int SB_MAX = 2;
  static constexpr double SB_PART = 1.0 / 6.0;
  static constexpr double SB_RENDU = 0.5;
  static constexpr double SB_CHARGE = 3.0;
  static constexpr double SB_PRES_GROUPE = 14.0;
  static constexpr double SB_PRES_BASE = 45.0;

  // --- Semeur ---
  static constexpr int SEMEUR_MINES = 10;
  static constexpr double SEMEUR_RECHARGE = 30.0;
  static constexpr double MINE_RAYON = 7.0;
  static constexpr double MINE_DEGATS = 380.0;
  static constexpr double SEMEUR_PRES_ZONE = 10.0;
  static constexpr double SEMEUR_PRES_BASE = 50.0;
  static constexpr double MINE_ECART = 12.0;
  static constexpr double MINE_RANGEE = 10.0;
  static constexpr double MINE_AVANT = 6.0;

  // Les mines des robots des deux camps, dans l'ordre de pose.
  std::vector<MineRobot> mines;
  int blesses_sauves = 0;
  int blesses_perdus = 0;
  int mines_posees = 0;
  int mines_sautees = 0;
  // Cibles qu'un robot armé a refusé de prendre de lui-même (comptées par la recherche de cible).
  int refus_dogue = 0;
  double _t = 0.0;

  // Les six boutons, faits par `boutons` (vides avant).
  moteur::Lien<moteur::Bouton> btn_mines, btn_tenir, btn_evacuer, btn_accompagner, btn_freq, btn_mode_ge;

  // Un robot terrestre : l'objet existe (mort ou vif) et son type porte le drapeau « robot ».
  static bool est_robot(const Unite* u);

  // --- Préparation, Veilleur, multiplicateurs ---
  void preparer();
  void preparer_unite(Unite& u);
  bool accompagner(Unite& v);
  const Unite* veilleur_actif(const Section* s) const;
  double mult_avance(const Unite& u) const;
  double mult_creuse(const Unite& u) const;
  double mult_pertes(const Unite& u) const;
  // Un Dogue qui tient son poste prend `cible` de lui-même quand elle est dans la zone du poste.
  bool dogue_peut_seul(const Unite& d, const Unite& cible) const;
  void basculer_tenir(const std::vector<Unite*>& liste);
  virtual void robot_detruit(Unite& u);

  // --- Saint-Bernard ---
  int evacuer(const std::vector<Unite*>& liste);
  Unite* groupe_blesse(const Unite& sb);

  // --- Semeur et mines ---
  void demander_mines();
  bool viser(std::optional<glm::vec3> p);
  // Envoie le Semeur `s` poser son champ vers `p` (l'ordre venu du toucher de la zone).
  void envoyer_semeur(Unite& s, const glm::vec3& p);
  int poser_champ(Unite& s);
  // Le repère d'une mine du joueur, posé sur la scène de la bataille.
  moteur::Lien<moteur::Noeud3D> _modele_mine(const glm::vec3& pos);

  // --- Boutons et textes d'état ---
  // Hébergés par la barre d'actions : les six boutons faits cachés au bout de sa rangée, puis montrés
  // et nommés selon la sélection à chaque rafraîchissement.
  void boutons(AtelierBarre& hud, moteur::Controle& rangee) override;
  void maj_boutons(const std::vector<Unite*>& sel) override;
  std::string texte(const Unite& u) const;
  static std::string duree(double secondes);

  // Étapes de la passe de 0,25 s (publiques pour les essais).
  void _recharges(double pas);
  void _evacuations(double pas);
  void _semeurs(double pas);
  void _mines(double pas);
  void _pas_veilleur(Unite& v, double dt);

 protected:
  void tic(double pas) override;
  void traiter(double delta) override;

 private:
  bool _prepare = false;
  // Les Semeurs choisis : vivants, chargés, dans l'ordre de la sélection.
  std::vector<Unite*> _semeurs_choisis();
  void _envoyer_sb(Unite& sb, Unite& g);
  // Le point de la base du camp quand elle est active.
  std::optional<glm::vec3> _base(int camp) const;
  void _route(Unite& u, const glm::vec3& vers);
  // Le bouton d'une action : soumet l'ordre avec la sélection du moment.
  void _ordre_selection(Ordre::Genre genre);
};

}  // namespace jeu
