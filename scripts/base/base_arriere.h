#pragma once
// Écran de la base arrière (« base_arriere ») : la base vue de haut en 3D — la carte et ses champs,
// l'enceinte et ses routes, les dix-neuf emplacements, le parc des véhicules —, la caméra (glisser,
// molette, pincement), le choix au toucher, et la surcouche des étiquettes et des barres de charge.
// L'interface de l'écran (barres, panneaux) viendra se poser par-dessus ; en attendant, ses rectangles
// se donnent dans `zones_hud`.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/base/objet.h"
#include "moteur/ui/canevas.h"

namespace moteur {
class Camera3D;
class InstanceMaillage;
class LumiereSoleil;
class ControleDessine;
class CoucheUi;
struct Evenement;
}  // namespace moteur

namespace jeu {

class Campagne;
class CarteBase;

// Une étiquette candidate au-dessus de la vue (point en unités de l'interface).
struct CandidatEtiquette {
  int priorite = 2;
  std::string cle;
  glm::vec2 point{0.0f};
  std::string texte;
  moteur::Couleur couleur;
  moteur::Couleur pastille{0, 0, 0, 0};  // transparente : pas de pastille
  bool en_chantier = false;              // un ordre de la file des chantiers la nomme
  bool a_pastille() const { return pastille.a > 0.0f; }
};

struct EtiquettePlacee {
  std::size_t candidat = 0;  // indice dans la liste triée des candidats
  moteur::Rect2D rect;
};

class BaseArriere : public moteur::Noeud3D {
 public:
  using Couleur = moteur::Couleur;
  using Rect2D = moteur::Rect2D;
  // Mesure d'un texte à une taille de police (pixels de l'interface).
  using Metrique = std::function<float(std::string_view, int)>;

  // Emplacements dans l'ordre de la table : bâtiments par rangées, puis sites.
  static const std::vector<std::pair<std::string, glm::vec3>> EMPLACEMENTS;
  static constexpr double DEMI_EMPL = 21.0;
  static constexpr glm::vec3 PARKING{0.0f, 0.0f, 72.0f};
  static constexpr float TANGAGE = 52.0f;  // degrés, fixe
  static constexpr double DISTANCE_MIN = 90.0, DISTANCE_MAX = 950.0;
  static constexpr double CENTRE_MAX = 720.0;
  static constexpr float SEUIL_GLISSE = 14.0f;
  static constexpr int PARC_MAX = 22;
  static const std::map<std::string, std::string> NOMS_COURTS;
  static const std::map<std::string, Couleur> COULEURS_RES;
  static constexpr Couleur BLEU_CHOIX{0.55f, 0.85f, 1.0f};
  static constexpr Couleur C_SUCCES{0.6f, 1.0f, 0.65f};
  static constexpr Couleur C_REFUS{1.0f, 0.6f, 0.45f};

  BaseArriere();
  ~BaseArriere() override;

  // --- État partagé de l'écran ---
  moteur::Lien<Campagne> campagne;
  double echelle_ui = 1.0;
  std::string choisi;
  int choix_moiss = -1;
  std::string choix_champ;
  std::string choix_ressource;
  bool conseiller_ouvert = false;
  glm::vec3 centre{0.0f, 0.0f, -8.0f};
  double distance = 400.0;
  double lacet = 0.0;
  moteur::Lien<moteur::Noeud> robot;

  // --- Vue 3D ---
  std::map<std::string, moteur::Lien<moteur::Noeud3D>> noeuds;
  std::map<std::string, std::string> etat_affiche;
  std::string _parking_cle;
  moteur::Lien<moteur::InstanceMaillage> anneau, anneau_moiss;
  moteur::Lien<moteur::Noeud3D> parking;
  moteur::Lien<moteur::Camera3D> cam;
  moteur::Lien<CarteBase> carte;
  moteur::Lien<moteur::LumiereSoleil> soleil;
  bool _press = false;
  bool _deplace = false;
  glm::vec2 _press_pos{0.0f};
  std::vector<std::pair<int, glm::vec2>> _touches;  // doigt → dernière position, dans l'ordre de pose

  // --- Surcouche ---
  moteur::Lien<moteur::CoucheUi> couche_surcouche;
  moteur::Lien<moteur::ControleDessine> surcouche;
  std::vector<std::pair<std::string, Rect2D>> rects_etiquettes;
  std::vector<std::pair<int, Rect2D>> rects_barres;
  double _t_maj = 0.0;
  double _t_champs = 0.0;

  // --- Ce que l'interface de l'écran fournira ---
  // Rectangles interdits aux étiquettes (unités de l'interface) : barre du haut, conseiller, files,
  // liaison, panneaux ouverts, barre du bas.
  std::vector<Rect2D> zones_hud;
  // Un grand panneau (grille, bilan, chaîne des usines, renforts) est ouvert : la vue ne prend rien.
  bool grand_panneau_ouvert = false;
  // Mesure des textes (nulle : la police des boutons du thème).
  Metrique largeur_texte;
  // Projection de remplacement pour les essais (nulle : la caméra ; rend nul derrière la caméra).
  std::function<std::optional<glm::vec2>(glm::vec3)> projection_essai;
  // Lignes de message reçues (la ligne de messages de l'interface les affichera).
  std::vector<std::pair<std::string, Couleur>> messages;

  // --- Vue 3D, caméra, choix ---
  void _monde();
  void _placer_camera();
  std::vector<std::string> emplacements_affiches() const;
  void _maj_batiments(bool force = false);
  void _maj_parking();
  static void _assombrir(moteur::Noeud& composant);
  void _zoom(double facteur);
  void _appui(bool presse, glm::vec2 point);
  void _glisse(glm::vec2 point, glm::vec2 mouvement);
  int moiss_sous(glm::vec2 point);
  std::string champ_sous_sol(glm::vec3 sol) const;
  void choisir_sous(glm::vec2 point);
  void choisir(const std::string& cle);
  void choisir_moiss(int id);
  void choisir_champ(const std::string& id);
  // Point du sol sous un pixel (nul quand le rayon court parallèle au sol).
  std::optional<glm::vec3> sol_sous(glm::vec2 point) const;
  static glm::vec3 position_emplacement(const std::string& cle);

  // --- Surcouche ---
  void _creer_surcouche();
  void _dessiner_etiquettes(moteur::Canevas& c);
  void _barres_moiss(moteur::Canevas& c, const std::vector<Rect2D>& interdits);
  std::vector<Rect2D> _rects_interdits() const;
  int taille_police() const;
  glm::vec2 taille_hud() const;
  // Point de l'écran en unités de l'interface (nul derrière la caméra).
  std::optional<glm::vec2> _ecran(glm::vec3 monde) const;
  std::vector<CandidatEtiquette> candidats_etiquettes() const;
  // Placement glouton : trie les candidats (priorité, puis le plus haut) et place chacun au premier
  // des huit endroits libre dans l'interface.
  static std::vector<EtiquettePlacee> placer_etiquettes(std::vector<CandidatEtiquette>& candidats, int taille,
                                                        glm::vec2 hud, const std::vector<Rect2D>& interdits,
                                                        const Metrique& largeur);
  static bool chevauche(const Rect2D& a, const Rect2D& b);
  static bool dedans(const Rect2D& r, glm::vec2 hud);
  static Couleur couleur_etat(const std::string& msg);
  float _largeur(std::string_view texte, int taille) const;

  // --- Rappels des panneaux de l'interface ---
  void message(const std::string& texte, Couleur couleur = Couleur(1, 1, 1));
  void _remplir_panneau_bat();
  void _maj_bouton_conseiller();
  void _maj_lbl_moiss();

 protected:
  void pret() override;
  void traiter(double delta) override;
  void entree_non_traitee(moteur::Evenement& e) override;
};

}  // namespace jeu
