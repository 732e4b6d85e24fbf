#pragma once
// Capacités de faction et barre des boutons d'action.
// Les capacités de la faction du joueur (unités cachées et mines zarakh, appui de précision arvel,
// primes d'objectif vargen, brouillage total shenlan) ; l'ennemi n'en a aucune. Leur boîte en bas à
// droite est à l'interface (`BarreActions`), qui lit `etat_boite`. La barre d'actions est dans
// capacites_barre.cpp.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"
#include "scripts/appui/attentes.h"
#include "scripts/appui/hote_barre.h"
#include "scripts/combat/composant.h"
#include "scripts/combat/ordre.h"

namespace moteur {
class Bouton;
class Controle;
class Materiau;
class Flux;
}  // namespace moteur

namespace jeu {

class Unite;
struct CibleCivile;
struct Gisement;

class Capacites : public ComposantBataille {
 public:
  Capacites();

  // ===== Capacités de faction =====

  // Une mine posée, dans l'ordre de pose.
  struct Mine {
    glm::vec3 pos{0.0f};
    moteur::Lien<moteur::Noeud3D> noeud;
    moteur::Lien<Unite> poseur;
  };
  // Un appui de précision en route : il suit sa cible tant qu'elle vit, puis reste à sa dernière position.
  struct AppuiEnRoute {
    moteur::Lien<Unite> cible;
    glm::vec3 pos{0.0f};
    double t = 0.0;
  };
  // Le dernier appui tombé.
  struct DernierAppui {
    moteur::Lien<Unite> cible;
    double pv_avant = 0.0;
    double pv_apres = 0.0;
    int touchees = 0;
  };

  std::vector<Mine> mines;
  std::vector<AppuiEnRoute> appuis;
  DernierAppui dernier_appui;
  double appui_recharge = 0.0;
  // Secondes de brouillage total restantes, 0 hors brouillage ; la recharge part à sa fin.
  double brouillage_t = 0.0;
  double brouillage_recharge = 0.0;
  // Primes d'objectif gagnées dans cette bataille, et leur total par ressource.
  int primes = 0;
  std::map<std::string, double> primes_detail;
  int mines_posees = 0;
  int mines_sautees = 0;
  int appuis_faits = 0;
  int brouillages = 0;
  bool _cache_annonce = false;

  // La faction du joueur.
  const std::string& faction() const { return faction_joueur(); }

  // Refait le drapeau « caché » de chaque unité du joueur (appelé par la vision à chaque calcul).
  void maj_caches();
  // L'unité est à l'abri pour se cacher : bois, village, talus ou hauteur.
  bool abri(const Unite& u) const;

  int mines_selection() const;
  // Bouton zarakh : la première unité choisie, vivante, qui porte des mines en pose une.
  bool poser_mine_selection();
  bool _poser_mine_parmi(const std::vector<Unite*>& unites);
  // Pose une mine depuis `u`, au point donné, sinon 6 m derrière elle ; vrai si elle est posée.
  bool poser_mine(Unite* u, const glm::vec3* point = nullptr);
  // Le repère d'une mine au sol (aussi pour les mines du robot poseur du joueur).
  moteur::Lien<moteur::Noeud3D> _modele_mine(const glm::vec3& pos);
  // Retire les mines à moins de `rayon` de `p` et leurs repères ; rend leur nombre.
  int lever_mines(const glm::vec3& p, double rayon);

  // Bouton arvel : ouvre ou ferme le mode de visée de l'appui de précision.
  void demander_appui();
  // L'ennemi sous le toucher (ou rien) : vrai si un appui part.
  bool appui_sur(Unite* cible);

  // La logistique l'appelle la première fois que le camp du joueur tient seul le gisement `g`.
  virtual void objectif_pris(const Gisement& g);

  // Les « sirene » vivantes du joueur.
  std::vector<Unite*> sirenes() const;
  // Bouton shenlan : vrai si le brouillage total commence.
  bool activer_brouillage();
  // Vrai pendant le brouillage total pour une unité ennemie à portée d'une « sirene » vivante du joueur.
  bool sous_brouillage_total(const Unite& u) const;

  // « %d %s » par ressource (quantité arrondie, clé telle quelle), séparés par « , ».
  static std::string detail_txt(const std::map<std::string, double>& detail);
  // Ce que la boîte montre : texte d'état, texte du bouton, bouton désactivé.
  struct EtatBoite {
    std::string etat;
    std::string bouton;
    bool desactive = false;
  };
  EtatBoite etat_boite() const;

  // Ordre de capacité venu de la porte des ordres (mine, appui, brouillage) : ses unités, du camp qui le
  // donne, et sa cible, lues par la porte.
  void executer(const Ordre& o, const std::vector<Unite*>& unites, Unite* cible);
  // Le bouton de la boîte, pressé : par la porte des ordres, sauf le mode de visée de l'appui.
  void presser_bouton();

  // ===== Barre d'actions (capacites_barre.cpp) =====
  // Les attentes d'un point (désignation, orbite, munition rôdeuse, tir explicite, appui de
  // précision) sont celles de l'interface : lues, armées et coupées par la porte de la bataille ;
  // ce qu'une attente armée ferme est dit par la table de l'interface.
  bool _attend(Attente a) const;
  void _armer(Attente a);
  void _couper(Attente a);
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

  // Les places gardées des boutons partis (le bouton caché, une cale vide à sa taille à sa place dans la
  // rangée), et la sélection (numéros) pour laquelle elles le sont.
  struct PlaceGardee {
    moteur::Lien<moteur::Bouton> bouton;
    moteur::Lien<moteur::Controle> cale;
  };
  std::vector<PlaceGardee> _places;
  std::vector<int> _sel_places;
  bool _garder_places = false;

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
  // La hauteur que prendrait la rangée, ses boutons montrés passés à la ligne dans cette largeur, et la
  // largeur d'une ligne qu'elle a quand elle garde la marge droite donnée.
  float hauteur_rangee(float largeur) const;
  float largeur_libre(float marge_droite) const;
  // La sélection vue par la barre : unités choisies encore là et vivantes, dans l'ordre.
  std::vector<Unite*> selection_vivante() const;
  // Visibilité et textes de chaque bouton, puis les boutons hébergés ; la rangée se replace.
  void _maj_boutons_selection();
  void _placer_barre();
  // Un bouton propre montré ou non, son texte écrit s'il change. Un bouton qui part alors que la
  // sélection (non vide) n'a pas changé laisse une place vide et inerte : les autres ne bougent pas sous
  // le doigt ; la place se libère au changement de sélection.
  void _ecrire(moteur::Bouton* b, bool visible, const std::string& texte = {});
  bool place_gardee(const moteur::Bouton* b) const;
  void _liberer_place(const moteur::Bouton* b);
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
  // Un ordre de la barre venu par la porte (`Ordre::Genre::barre`, son `action`), avec ses unités du
  // camp qui le donne et sa cible lues par la porte.
  void executer_barre(const Ordre& o, const std::vector<Unite*>& unites, Unite* cible);
  // Au pas : les recharges de la désignation et du choc.
  void _tic_barre(double pas);

  // Soumet l'action à la porte des ordres, pour la sélection du moment (le toucher d'un mode, un bouton).
  void _soumettre(ActionBarre action, std::optional<glm::vec3> point = std::nullopt,
                  const CibleCivile* cible = nullptr);

 protected:
  void tic(double pas) override;

 private:
  void _message(const std::string& t, const moteur::Couleur& c) const;
  void _mines();
  void _appuis(double pas);
  void _impact(const AppuiEnRoute& a);
  std::shared_ptr<moteur::Materiau> _mat_mine, _mat_anneau;
  AtelierBarre _atelier;
};

}  // namespace jeu
