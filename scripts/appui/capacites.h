#pragma once
// Capacités de faction et règles des actions de la barre.
// Les capacités de la faction du joueur (unités cachées et mines zarakh, appui de précision arvel,
// primes d'objectif vargen, brouillage total shenlan) ; l'ennemi n'en a aucune. Leur boîte en bas à
// droite et la barre d'actions sont à l'interface (`BarreActions`), qui lit `etat_boite` et les
// recharges ; les actions de la barre jouées au pas sont dans capacites_barre_actions.cpp.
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
#include "scripts/combat/composant.h"
#include "scripts/combat/ordre.h"

namespace moteur {
class Materiau;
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
    moteur::LienTenu<moteur::Noeud3D> noeud;
    moteur::LienTenu<Unite> poseur;
  };
  // Un appui de précision en route : il suit sa cible tant qu'elle vit, puis reste à sa dernière position.
  struct AppuiEnRoute {
    moteur::LienTenu<Unite> cible;
    glm::vec3 pos{0.0f};
    double t = 0.0;
  };
  // Le dernier appui tombé.
  struct DernierAppui {
    moteur::LienTenu<Unite> cible;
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

  // L'ennemi sous le toucher (ou rien) : vrai si un appui part.
  bool appui_sur(Unite* cible);

  // La logistique l'appelle la première fois que le camp du joueur tient seul le gisement `g`.
  virtual void objectif_pris(const Gisement& g);

  // Les « sirene » vivantes du joueur.
  std::vector<const Unite*> sirenes() const;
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

  // L'attente de l'appui de précision est celle de l'interface, dont le bouton de la boîte l'arme : la
  // capacité la lit pour son texte et la coupe quand l'appui part.
  bool _attend(Attente a) const;
  void _couper(Attente a);

  // ===== Règles des actions de la barre (capacites_barre_actions.cpp) =====
  // La barre elle-même est à l'interface (`BarreActions`) : elle lit ces recharges et soumet ses ordres.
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

 protected:
  void tic(double pas) override;

 private:
  void _mines();
  void _appuis(double pas);
  void _impact(AppuiEnRoute& a);
  std::shared_ptr<moteur::Materiau> _mat_mine, _mat_anneau;
};

}  // namespace jeu
