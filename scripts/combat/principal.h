#pragma once
// Racine de la bataille (écran « principal ») : décide du genre de bataille, construit le monde,
// la caméra, les effets, les unités et chaque composant de la bataille dans un ordre fixe.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "moteur/donnees/json.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/base/objet.h"
#include "scripts/combat/unite.h"

namespace moteur {
class Affichage;
class Arbre;
class LumiereSoleil;
class Environnement;
}  // namespace moteur

namespace jeu {

class Terrain;
class CameraCommandement;
class Effets;
class Campagne;
class Vision;
class ChampVue;
class Consignes;
class Sections;
class IAKostrava;
class Gestes;
class Interface;
class Logistique;
class Civils;
class Fortifications;
class Genie;
class Capacites;
class Speciales;
class Artillerie;
class ContreBatterie;
class AppuiHorsCarte;
class GuerreElectronique;
class Robots;
class Aiguille;
class RobotBataille;

class Principal : public moteur::Noeud3D {
 public:
  static constexpr int ARVEL = Unite::ARVEL;
  static constexpr int KOSTRAVA = Unite::KOSTRAVA;
  static constexpr double GRACE = 120.0;
  static constexpr double RAYON_RECUPERATION = 60.0;

  // Le robot d'essai à créer sous « --autotest » ou « --mesure » (rien tant qu'il n'existe pas).
  static inline std::function<std::unique_ptr<RobotBataille>()> fabrique_robot;

  Principal();
  ~Principal() override;

  // --- Composants (vides jusqu'à ce que le démarrage les fasse) ---
  moteur::Lien<Terrain> terrain;
  moteur::Lien<CameraCommandement> cam;
  moteur::Lien<moteur::LumiereSoleil> soleil;
  moteur::Lien<Effets> effets;
  moteur::Lien<Vision> vision;
  moteur::Lien<ChampVue> champ_vue;
  moteur::Lien<Consignes> consignes;
  moteur::Lien<Sections> sections;
  moteur::Lien<IAKostrava> ia;
  moteur::Lien<Gestes> gestes;
  moteur::Lien<Interface> interface;
  moteur::Lien<Logistique> logistique;
  moteur::Lien<Civils> civils;
  moteur::Lien<Fortifications> fortifs;
  moteur::Lien<Genie> genie;
  moteur::Lien<Capacites> capacites;
  moteur::Lien<Speciales> speciales;
  moteur::Lien<Artillerie> artillerie;
  moteur::Lien<ContreBatterie> contre_batterie;
  moteur::Lien<AppuiHorsCarte> appui;
  moteur::Lien<GuerreElectronique> ge;
  moteur::Lien<Robots> robots;
  moteur::Lien<Aiguille> aiguille;
  moteur::Lien<RobotBataille> robot;
  moteur::Lien<Campagne> campagne;

  // --- État de la bataille ---
  std::string mode_mission;
  std::string mode_consigne;
  int joueur = ARVEL;
  std::vector<Unite*> unites;
  std::vector<Unite*> selection;
  double temps = 0.0;
  bool fini = false;
  int vainqueur = -1;
  double vitesse_jeu = 2.0;
  double echelle_ui = 1.0;
  bool regles_actives = true;
  std::array<bool, 2> tir_autorise{true, true};
  bool expedition = false;
  bool bataille_campagne = false;
  std::array<double, 2> pv_depart{0.0, 0.0};
  bool rapatriement = false;
  std::vector<Unite*> evacues;
  bool evacuation_finie = false;
  std::vector<Unite*> rentrees;
  std::vector<Unite*> tombees;
  std::string resultat_expedition;
  moteur::Json bilan_expedition = moteur::Json::object();
  double grace_debut = -1.0;
  std::string grace_cause;
  bool grace_auto = true;
  double _t_regles = 0.0;
  double _t_releve = 0.0;
  bool _premier_contact = false;
  std::vector<moteur::Lien<moteur::Noeud>> _mis_de_cote;

  // Taille de rendu forcée demandée par « --rendu LxH » (vide sans).
  std::optional<glm::ivec2> rendu_force;

  // Points de vie de combat de chaque camp (unités de combat vivantes).
  std::array<double, 2> pv_camps() const;

  // Étapes du démarrage (publiques pour les essais).
  void _rendu_force(moteur::Affichage& fenetre);
  void _monde();
  void _placer_unites();
  void _vues();

 protected:
  void pret() override;

 private:
  template <class T>
  T* _composant(moteur::Lien<T>& lien);
  void _accrocher_robot();
};

// Services de l'exécution (Campagne, Reseau, Theatre, Commandement) sous la racine, s'ils manquent.
void installer_services(moteur::Arbre& arbre);
// Écrans du jeu connus de l'arbre.
void enregistrer_ecrans(moteur::Arbre& arbre);

}  // namespace jeu
