#pragma once
// Capacités de faction et barre des boutons d'action.
// Ébauche pour la faction : seul `brouillage_t` existe (toujours 0) ; les capacités de faction viendront
// avec le travail sur l'appui. La barre d'actions est dans capacites_barre.cpp.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "scripts/appui/hote_barre.h"
#include "scripts/combat/composant.h"

namespace moteur {
class Bouton;
class Flux;
}  // namespace moteur

namespace jeu {

class Unite;
struct CibleCivile;
struct Ordre;

struct Gisement;

class Capacites : public ComposantBataille {
 public:
  Capacites();

  // Secondes de brouillage total restantes, 0 hors brouillage.
  double brouillage_t = 0.0;

  // Vrai pendant le brouillage total pour une unité ennemie à portée d'une « sirene » vivante du joueur.
  bool sous_brouillage_total(const Unite& u) const;

  // La logistique l'appelle la première fois que le camp du joueur tient seul le gisement `g`.
  // Les primes d'objectif de la faction viendront s'y brancher ; rien à faire jusque-là.
  virtual void objectif_pris(const Gisement& g) {}

  // ===== Barre d'actions (capacites_barre.cpp) =====
  // Modes de visée en attente d'un point : désignation, orbite, munition rôdeuse, tir explicite.
  bool mode_designer = false;
  bool mode_orbite = false;
  bool mode_rodeuse = false;
  bool mode_tir = false;
  // Recharges du camp (s), qui tombent avec le temps de la bataille, jamais sous 0.
  double designation_recharge = 0.0;
  double choc_recharge = 0.0;
  int designations_faites = 0;
  // Un tir explicite : « speciales » quand la cible était une force ennemie déguisée, « civil » sinon.
  struct TirExplicite {
    std::string genre;
    std::string nom;
  };
  std::vector<TirExplicite> tirs_explicites;

  // La rangée, et ses boutons dans l'ordre où ils s'y suivent.
  moteur::Lien<moteur::Flux> rangee;
  std::map<std::string, moteur::Lien<moteur::Bouton>> btns_genie;
  moteur::Lien<moteur::Bouton> btn_artillerie, btn_contre_batterie, btn_deplacer, btn_retrancher, btn_tir,
      btn_rodeuse, btn_courir, btn_deguiser, btn_designer, btn_observer, btn_choc, btn_orbiter;
  // Les ouvrages du génie, dans l'ordre de la rangée.
  static const std::vector<std::string> OUVRAGES;

  // Construit la rangée (boutons cachés) puis laisse les composants hébergés y poser les leurs ;
  // l'interface l'appelle une fois la bataille montée. Sans interface, rien n'est construit.
  void construire_barre(AtelierBarre hud);
  // Le bas de la rangée : 8 au-dessus de la boîte de faction, dont le bas est à 88 du bord du bas.
  float _bas_barre() const;
  // La sélection vue par la barre : unités choisies encore là et vivantes, dans l'ordre.
  std::vector<Unite*> selection_vivante() const;
  // Visibilité et textes de chaque bouton, puis les boutons hébergés ; la rangée se replace.
  void _maj_boutons_selection();
  void _placer_barre();
  // Les composants hébergés présents, dans l'ordre de la rangée.
  std::vector<HoteBarre*> _hotes() const;

  // Demandes des boutons : un mode de visée s'arme (ou se coupe au second appui) tout de suite ;
  // ce qui change la bataille part par la porte des ordres.
  void demander_designation();
  void demander_orbite();
  void demander_rodeuse();
  void demander_tir();
  void observer_selection();
  void choc_selection();
  void deguiser_selection();
  void courir_selection();
  void basculer_contre_batterie();
  void basculer_deplacer();
  // Les modes que coupe une demande, d'après ce qui la fait.
  enum class Demande { designation_orbite, rodeuse, tir, appui, artillerie };
  void couper_modes(Demande d);

  // Le point (ou rien) d'un mode en attente : le mode se coupe, puis l'action s'exécute tout de suite.
  std::string designer_sur(std::optional<glm::vec3> point);
  int orbiter_sur(std::optional<glm::vec3> point);
  Unite* rodeuse_sur(std::optional<glm::vec3> point);
  bool tir_sur(const CibleCivile& cible);

  // Les actions elles-mêmes, pour les unités données (au pas, depuis la porte des ordres).
  std::string designer(const std::vector<Unite*>& unites, std::optional<glm::vec3> point);
  int orbiter(const std::vector<Unite*>& unites, std::optional<glm::vec3> point);
  Unite* lancer_rodeuse(const std::vector<Unite*>& unites, std::optional<glm::vec3> point);
  bool tirer_explicite(const std::vector<Unite*>& unites, const CibleCivile& cible);
  int observer(const std::vector<Unite*>& unites);
  int choc(const std::vector<Unite*>& unites);
  void deguiser(const std::vector<Unite*>& unites);
  void courir(const std::vector<Unite*>& unites);
  // Un ordre de la barre venu par la porte (`Ordre::Genre::barre`, son `nom` dit l'action).
  void executer_barre(const Ordre& o);
  // Au pas : les recharges de la désignation et du choc.
  void _tic_barre(double pas);

  // Soumet l'action à la porte des ordres, pour la sélection du moment (le toucher d'un mode, un bouton).
  void _soumettre(const std::string& action, std::optional<glm::vec3> point = std::nullopt,
                  const CibleCivile* cible = nullptr);

 protected:
  void tic(double pas) override;

 private:
  AtelierBarre _atelier;
};

}  // namespace jeu
