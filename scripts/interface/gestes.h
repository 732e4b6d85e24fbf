#pragma once
// Couche des gestes : souris, clavier et doigts changés en sélections, en mouvements de la caméra
// et en ordres de la bataille. Tout ce qui atteint la vue 3D sans être pris par l'interface passe
// ici ; les délais suivent l'horloge monotone, jamais le temps de la bataille, et se mesurent entre les
// instants des événements mêmes (une image lente ne change ni un double toucher, ni un élan, ni un appui
// long).
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "moteur/ui/canevas.h"
#include "scripts/combat/composant.h"
#include "scripts/interface/selection.h"
#include "scripts/interface/visee.h"

namespace moteur {
struct Evenement;
class CoucheUi;
class ControleDessine;
}  // namespace moteur

namespace jeu {

class CameraCommandement;
class Unite;
class AnneauAppui;

class Gestes : public ComposantBataille {
 public:
  static constexpr double APPUI_LONG = 0.45;
  static constexpr double SEUIL_TAP = 14.0;
  // Au-delà de ce temps, un appui immobile relâché n'est plus un toucher.
  static constexpr double TAP_TARDIF = 0.6;
  static constexpr double DOUBLE_TAP = 0.4;
  static constexpr double ZONE_AERIEN = 56.0;
  static constexpr double ZONE_PETITE = 32.0;
  static constexpr double SEUIL_RECT = 8.0;
  static constexpr double SEUIL_DROIT = 10.0;
  static constexpr double SURVOL = 0.5;
  static constexpr int COUCHE = 5;
  static constexpr moteur::Couleur COUL_TRAJET{0.45f, 0.88f, 1.0f};
  static constexpr moteur::Couleur COUL_ZONE{0.45f, 1.0f, 0.55f};
  static constexpr moteur::Couleur COUL_SELECTION{1.0f, 1.0f, 1.0f};
  static constexpr moteur::Couleur COUL_ATTAQUE{1.0f, 0.35f, 0.25f};

  enum class Etat { RIEN, INDECIS, GLISSE, TRACE, DEUX, IGNORE };

  Gestes();

  // La caméra de commandement, donnée par la racine à la création.
  moteur::Lien<CameraCommandement> cam;
  // Les actions qui attendent un point, et l'ordre dans lequel un toucher les sert.
  std::unique_ptr<Visee> visee = std::make_unique<Visee>();
  // Les unités choisies par le joueur, que la bataille lit par sa porte.
  std::unique_ptr<Selection> selection = std::make_unique<Selection>();
  // Coupée par la vue du drone à fibre pendant son vol (le traitement par image continue) : les
  // gestes en cours sont oubliés, leurs relâches n'arriveront pas ici.
  void regler_entree(bool active);
  bool entree_active() const { return _entree_active; }

  // --- Toucher ---
  Etat etat = Etat::RIEN;
  std::map<int, glm::vec2> doigts;
  glm::vec2 _depart{0.0f};
  double _depart_t = 0.0;
  double _bouge = 0.0;
  std::vector<glm::vec2> points;
  moteur::Lien<Unite> _depart_unite;
  double _dernier_tap_t = -10.0;
  moteur::Lien<Unite> _dernier_tap_unite;

  // --- Souris ---
  bool _g_appui = false;
  glm::vec2 _g_depart{0.0f};
  bool _g_rect = false;
  bool _d_appui = false;
  glm::vec2 _d_depart{0.0f};
  bool _d_trace = false;
  bool _d_pan = false;
  glm::vec2 _d_dernier{0.0f};
  bool _force_zone = false;

  // --- Groupes et survol ---
  std::map<int, std::vector<moteur::Lien<Unite>>> groupes;
  int _dernier_rappel = -1;
  double _dernier_rappel_t = -10.0;
  moteur::Lien<Unite> drone_survole;
  // Le survol d'un drone (il ralentit) soumis comme un ordre.
  void _ordre_survol(Unite& d, bool oui);
  double _survol_jusqu = 0.0;

  // --- Trace en cours (deux lignes sur la couche 5) ---
  // Copie des points que tracent les deux lignes (vidée par l'effacement, pas `points`).
  std::vector<glm::vec2> trace_affichee;
  moteur::Couleur couleur_trace = COUL_TRAJET;
  double opacite_trace = 1.0;
  double _fondu_debut = -1.0;  // horloge monotone ; négatif sans fondu
  double _fondu_duree = 0.0;

  moteur::Lien<moteur::CoucheUi> couche;
  moteur::Lien<moteur::ControleDessine> lignes;
  moteur::Lien<AnneauAppui> retour;

  // --- Choix à l'écran ---
  std::optional<glm::vec2> position_ecran(const Unite& u) const;
  double rayon_ecran(const Unite& u) const;
  double zone_toucher(const Unite& u, double mini_px) const;
  Unite* unite_sous(glm::vec2 pos, int camp, double mini_px = 30.0);
  const Unite* unite_sous(glm::vec2 pos, int camp, double mini_px = 30.0) const;
  Unite* abandonnee_sous(glm::vec2 pos);
  Unite* epave_sous(glm::vec2 pos);
  Unite* immobilisee_sous(glm::vec2 pos);
  bool pres_selection(glm::vec2 pos);
  // Toutes les unités vivantes du joueur de ce type dont le point est à l'écran.
  std::vector<Unite*> meme_type(const Unite& u);

  // --- Traces ---
  static bool est_ferme(const std::vector<glm::vec2>& pts);
  static bool dans_polygone(glm::vec2 p, const std::vector<glm::vec2>& poly);
  std::vector<Unite*> unites_entourees(const std::vector<glm::vec2>& poly);
  static bool meme_ensemble(const std::vector<Unite*>& a, const std::vector<Unite*>& b);
  std::vector<glm::vec3> _vers_monde(const std::vector<glm::vec2>& pts, double espacement) const;
  void _commencer_trace(bool souris = false);
  // Ajoute le point à 4 px au moins du dernier ; vrai s'il est pris.
  bool _ajouter_point(glm::vec2 p);
  void _fin_trace();
  void _effacer_trace(double duree);
  void _couleur_provisoire();
  void _colorer(const moteur::Couleur& c);

  // --- Touchers, clics, touches ---
  // `t` : l'instant du toucher (celui de sa relâche).
  void _toucher(glm::vec2 p, double t = maintenant());
  void _clic_gauche(glm::vec2 p, bool maj);
  void _double_clic(glm::vec2 p);
  void _selection_rectangle(moteur::Rect2D r, bool maj);
  void _clic_droit(glm::vec2 p);
  // Règle du dépannage commune au toucher et au clic droit : vrai quand un dépanneur a accepté.
  bool _depannage(glm::vec2 p);
  void _survol(glm::vec2 p, double t = maintenant());
  void _lacher_survol();
  void _touche(const moteur::Evenement& e);
  void rappeler_groupe(int chiffre, bool ajouter = false, double t = maintenant());
  void ranger_groupe(int chiffre);

  // Mode de visée en attente (artillerie, génie, missions…) : la première à attendre un point le
  // prend, dans l'ordre de la table de `Visee`. Si rien n'attend, le toucher suit son cours.
  virtual bool viser_mode(glm::vec2 ecran);

  // Le point d'un anneau de retour ; sans effet tant que la couche n'est pas faite.
  void montrer(glm::vec2 p, const moteur::Couleur& c);
  // Horloge des gestes (secondes, monotone).
  static double maintenant();
  // L'instant d'un événement sur cette horloge ; non daté, maintenant.
  static double instant(const moteur::Evenement& e);
  // Sélection courante (unités encore là).
  std::vector<Unite*> choisies();

 protected:
  void pret() override;
  void traiter(double delta) override;
  void entree_non_traitee(moteur::Evenement& e) override;

 private:
  // Doigts levés sans que la relâche arrive ici (prise par l'interface) : oubliés, et l'automate
  // revient au repos quand il n'en reste aucun.
  void _oublier_doigts_perdus();
  void _oublier_gestes();
  void _doigt_pose(const moteur::Evenement& e);
  void _doigt_glisse(const moteur::Evenement& e);
  void _doigt_leve(const moteur::Evenement& e);
  void _bouton(const moteur::Evenement& e);
  void _mouvement(const moteur::Evenement& e);
  bool _zone_forcee_tenue(const moteur::Evenement& e) const;
  void _dessiner_lignes(moteur::Canevas& c) const;
  double _echelle_ui() const;

  bool _entree_active = true;
};

}  // namespace jeu
