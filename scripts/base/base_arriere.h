#pragma once
// Écran de la base arrière (« base_arriere ») : la base vue de haut en 3D — la carte et ses champs,
// l'enceinte et ses routes, les dix-neuf emplacements, le parc des véhicules —, la caméra (glisser,
// molette, pincement), le choix au toucher, et la surcouche des étiquettes et des barres de charge.
// Par-dessus, l'interface de l'écran : barre des matières, conseiller, panneau latéral, files, barre
// des commandes, ligne de messages, choix de la faction et grands panneaux.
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
#include "moteur/ui/style_boite.h"
#include "scripts/base/campagne.h"

namespace moteur {
class BarreProgression;
class Bouton;
class BoiteH;
class BoiteV;
class ConteneurPanneau;
class Controle;
class Defilement;
class Etiquette;
class Arbre;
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
class Reseau;

// Une pastille de la barre du haut : clé, valeur, pastille, rythme.
// Textes joints par un séparateur.
std::string joindre(const std::vector<std::string>& v, const std::string& sep);

struct EntreePastille {
  std::string cle;
  moteur::Lien<moteur::Etiquette> valeur;
  moteur::Lien<moteur::Controle> pastille;
  moteur::Lien<moteur::Etiquette> rythme;
};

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
  // La partie publique est ce que lisent ou demandent l'écran de bataille, le robot d'essai et les essais ;
  // le reste de l'état et des rouages de l'écran est privé (plus bas).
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

  // --- Ce qu'un lecteur (le robot d'essai, les essais) lit de l'écran et lui demande ---
  // Ce qui est choisi : un emplacement (bâtiment ou site), une moissonneuse (-1 : aucune), un champ, une
  // ressource de la barre du haut ; et si la liste du conseiller est ouverte.
  const std::string& choisi() const { return _choisi; }
  int choix_moiss() const { return _choix_moiss; }
  const std::string& choix_champ() const { return _choix_champ; }
  const std::string& choix_ressource() const { return _choix_ressource; }
  bool conseiller_ouvert() const { return _conseiller_ouvert; }
  // La caméra : le point visé au sol, sa distance, son lacet (radians).
  glm::vec3 centre() const { return _centre; }
  double distance() const { return _distance; }
  double lacet() const { return _lacet; }
  // Place la caméra sur ce point, à cette distance (sans les bornes du glissé et de la molette).
  void regarder(glm::vec3 centre, double distance);
  // Ce que l'écran montre : les messages de la ligne de messages (trois au plus, le plus ancien d'abord),
  // l'état dessiné de chaque emplacement, la clé du parc dessiné, les rectangles des barres de charge des
  // moissonneuses (unités de l'interface), la taille de police de la barre du haut.
  const std::vector<std::pair<std::string, Couleur>>& messages() const { return _messages; }
  const std::map<std::string, std::string>& etat_affiche() const { return _etat_affiche; }
  const std::string& parking_cle() const { return _parking_cle; }
  const std::vector<std::pair<int, Rect2D>>& rects_barres() const { return _rects_barres; }
  int taille_haut() const { return _taille_haut; }

  // --- État partagé de l'écran ---
  moteur::Lien<Campagne> campagne;
  double echelle_ui = 1.0;
  moteur::Lien<moteur::Noeud> robot;

  // --- Vue 3D ---
  std::map<std::string, moteur::Lien<moteur::Noeud3D>> noeuds;
  moteur::Lien<moteur::InstanceMaillage> anneau, anneau_moiss;
  moteur::Lien<moteur::Noeud3D> parking;
  moteur::Lien<moteur::Camera3D> cam;
  moteur::Lien<CarteBase> carte;
  moteur::Lien<moteur::LumiereSoleil> soleil;

  // --- Surcouche ---
  moteur::Lien<moteur::CoucheUi> couche_surcouche;
  std::vector<std::pair<std::string, Rect2D>> rects_etiquettes;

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

  // --- Interface de l'écran ---
  static constexpr int TACTILE = 56;
  static constexpr Couleur C_INFO{0.6f, 0.9f, 1.0f};
  static constexpr Couleur C_TITRE{0.6f, 0.85f, 1.0f};
  moteur::Lien<moteur::Controle> racine_hud;
  std::vector<EntreePastille> lbl_res;
  std::map<std::string, moteur::Lien<moteur::Controle>> pastilles;
  moteur::Lien<moteur::Controle> haut;
  std::vector<moteur::Lien<moteur::BoiteH>> lignes_haut;
  moteur::Lien<moteur::Controle> pastille_faction;
  moteur::Lien<moteur::Bouton> btn_conseiller, btn_liaison;
  // Panneau du compte, sous le bouton de liaison (base_arriere_compte.cpp).
  moteur::Lien<moteur::ConteneurPanneau> panneau_compte;
  moteur::Lien<moteur::BoiteV> boite_compte;
  moteur::Lien<moteur::Bouton> btn_sol;
  moteur::Lien<moteur::Controle> panneau_bat;
  moteur::Lien<moteur::BoiteV> boite_bat;
  moteur::Lien<moteur::Controle> panneau_files;
  moteur::Lien<moteur::BoiteV> boite_files;
  moteur::Lien<moteur::BoiteH> barre_bas;
  moteur::Lien<moteur::Bouton> btn_grille, btn_envoyer, btn_chaine, btn_vitesse, btn_rapide, btn_grande,
      btn_campagne, btn_commandement, btn_retour_combat, btn_renforts;
  moteur::Lien<moteur::BoiteV> messages_boite;
  moteur::Lien<moteur::Controle> panneau_faction;
  std::map<std::string, moteur::Lien<moteur::Bouton>> boutons_faction;
  // Âge de chaque message affiché (même ordre que la boîte).
  std::vector<std::pair<moteur::Lien<moteur::Controle>, double>> _ages_messages;

  // Rafraîchissement.
  std::string _cle_haut;
  bool journal_ouvert = false;
  moteur::Lien<moteur::Bouton> btn_files;

  // Panneau latéral.
  moteur::Lien<moteur::Etiquette> lbl_etat_bat, lbl_moiss, lbl_chantier_bat;
  moteur::Lien<moteur::Bouton> btn_action, btn_usine, btn_prospecter;
  std::map<std::string, moteur::Lien<moteur::Bouton>> boutons_production, boutons_moiss, boutons_recherche;
  std::map<int, moteur::Lien<moteur::Bouton>> boutons_reparation;

  // Bilan d'expédition.
  moteur::Lien<moteur::Controle> panneau_bilan;
  moteur::Lien<moteur::Bouton> btn_bilan_ok;

  // Démarrage de l'écran.
  bool en_visite() const;

  // Cadre de l'interface et outils.
  static moteur::StylePartage _style(Couleur couleur, float rayon = 10.0f, Couleur bord = Couleur(0, 0, 0, 0));
  static std::unique_ptr<moteur::Etiquette> _lbl(const std::string& texte, int taille = 16);
  static std::unique_ptr<moteur::Bouton> _bouton(const std::string& texte, std::function<void()> action,
                                                 glm::vec2 taille = {0.0f, 56.0f});
  static std::unique_ptr<moteur::BarreProgression> _barre(double valeur, double maximum, Couleur couleur,
                                                          float longueur = 300.0f);
  static void _vider(moteur::Controle& conteneur);
  void choisir_faction(const std::string& cle);
  // Montre le panneau du choix de la faction (premier lancement ; le robot d'essai le rouvre).
  void montrer_choix_faction();

  // Panneau du compte et réglage du sol des batailles.
  void _compte_panneau();
  void basculer_compte();
  void _remplir_compte();
  static std::string _texte_sol();
  void basculer_sol();
  void vers_connexion();
  static int largeur_panneau(float largeur_hud);

  // Rafraîchissement de l'interface.
  void _maj();
  std::string texte_rythme_res(const std::string& cle, double v);
  static std::string texte_rythme(double v);
  float largeur_haut() const;
  std::string resume_files() const;
  static std::string nombre_court(double v);

  // Panneau latéral et actions.
  static std::string _recette(const Quantites& recette);
  static std::string _flux_txt(const Stock& entrees, const Stock& sorties);
  static std::string mot_etat(const std::string& msg);
  static std::string detail_etat(const std::string& msg);
  // Ce que le chantier bâtit pour ce bâtiment (« En construction : niveau 2 (reste 40 s) · puis
  // niveau 3 ») ; vide quand rien n'y est en file.
  static std::string texte_chantier(const Campagne& C, const std::string& b);
  void produire(const std::string& type);
  void produire_moiss(const std::string& type);
  void rechercher(const std::string& id);

  // Conseiller.
  void basculer_conseiller();

  // Expédition, partie rapide, bilan.
  void envoyer();
  void montrer_bilan();
  static std::string gain_xp_txt(double avant, double apres);

  // Grille de la compagnie.
  moteur::Lien<moteur::Controle> panneau_grille;
  std::map<std::string, std::vector<moteur::Lien<moteur::Bouton>>> grille_boutons;
  std::vector<std::pair<int, moteur::Lien<moteur::Bouton>>> reserve_boutons;
  moteur::Lien<moteur::Etiquette> lbl_equipage;
  static std::unique_ptr<moteur::Bouton> _bouton_lignes(const std::string& texte, std::function<void()> action,
                                                        glm::vec2 taille, int police);
  void ouvrir_grille();
  void _remplir_grille();
  void fermer_grille();
  static std::string texte_emplacement_perdu(const std::vector<double>& perdus, int index);
  // Marque de groupe de chaque type d'une rangée (« ⚑ chef · 1re section », « 1re section », ou "") :
  // les sections et pelotons que la bataille formera.
  static std::vector<std::string> marques_groupes(const std::vector<std::string>& types);

  // Renforts et convois (pendant une visite depuis une bataille suspendue).
  moteur::Lien<moteur::Controle> panneau_renforts;
  std::map<int, moteur::Lien<moteur::Bouton>> renfort_boutons;
  moteur::Lien<moteur::Etiquette> lbl_convois;
  void ouvrir_renforts();
  std::string texte_convois() const;
  void pousser(int id);
  void retour_combat();

  // Chaîne des usines.
  moteur::Lien<moteur::Controle> panneau_chaine;
  std::map<std::string, moteur::Lien<moteur::Etiquette>> etats_chaine;
  void ouvrir_chaine();
  void fermer_chaine();
  void _maj_chaine();
  std::string resume_chaine() const;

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
  void choisir(const std::string& cle);
  void choisir_moiss(int id);
  // Point du sol sous un pixel (nul quand le rayon court parallèle au sol).
  std::optional<glm::vec3> sol_sous(glm::vec2 point) const;
  static glm::vec3 position_emplacement(const std::string& cle);

  // --- Surcouche ---
  void _dessiner_etiquettes(moteur::Canevas& c);
  int taille_police() const;
  glm::vec2 taille_hud() const;
  std::vector<CandidatEtiquette> candidats_etiquettes() const;
  // Placement glouton : trie les candidats (priorité, puis le plus haut) et place chacun au premier
  // des huit endroits libre dans l'interface.
  static std::vector<EtiquettePlacee> placer_etiquettes(std::vector<CandidatEtiquette>& candidats, int taille,
                                                        glm::vec2 hud, const std::vector<Rect2D>& interdits,
                                                        const Metrique& largeur);
  static bool chevauche(const Rect2D& a, const Rect2D& b);
  static bool dedans(const Rect2D& r, glm::vec2 hud);
  static Couleur couleur_etat(const std::string& msg);

  // --- Rappels des panneaux de l'interface ---
  void message(const std::string& texte, Couleur couleur = Couleur(1, 1, 1));
  void _remplir_panneau_bat();
  // Enregistre l'écran « base_arriere ».
  static void enregistrer(moteur::Arbre& arbre);

 private:
  // --- Choix et caméra ---
  std::string _choisi;
  int _choix_moiss = -1;
  std::string _choix_champ;
  std::string _choix_ressource;
  bool _conseiller_ouvert = false;
  glm::vec3 _centre{0.0f, 0.0f, -8.0f};
  double _distance = 400.0;
  double _lacet = 0.0;

  // --- Ce que l'écran montre ---
  std::vector<std::pair<std::string, Couleur>> _messages;
  std::map<std::string, std::string> _etat_affiche;
  std::string _parking_cle;
  std::vector<std::pair<int, Rect2D>> _rects_barres;
  int _taille_haut = 15;

  // --- Vue 3D ---
  bool _press = false;
  bool _deplace = false;
  glm::vec2 _press_pos{0.0f};
  std::vector<std::pair<int, glm::vec2>> _touches;  // doigt → dernière position, dans l'ordre de pose

  // --- Surcouche ---
  moteur::Lien<moteur::ControleDessine> surcouche;
  double _t_maj = 0.0;
  double _t_champs = 0.0;

  // --- Interface de l'écran ---
  moteur::Lien<Reseau> reseau;
  int larg_panneau = 282;
  int larg_txt = 258;
  moteur::Lien<moteur::CoucheUi> couche_hud;
  moteur::Lien<moteur::Defilement> defile_bat;
  bool _ajuster_du = false;

  // Rafraîchissement.
  double _t_rythmes = -100.0;
  std::map<std::string, bool> _rythme_montre;
  std::string _cle_conseils;
  std::string _cle_files;
  std::string _cle_liaison;

  // Panneau latéral.
  int _niveau_panneau = -1, _vise_panneau = -1;
  moteur::Lien<moteur::Controle> pilule_etat;
  std::vector<std::pair<Conseil, moteur::Lien<moteur::Bouton>>> boutons_conseil;

  // Bilan d'expédition.
  moteur::Lien<moteur::BoiteV> boite_bilan;

  // Démarrage de l'écran.
  void demarrer();
  double _rendu_force();

  // Cadre de l'interface et outils.
  void _interface();
  std::unique_ptr<moteur::Controle> _pastille(const std::string& cle);
  std::unique_ptr<moteur::Controle> _pilule(const std::string& texte, Couleur couleur, int taille = 16);
  void _faction_panneau();
  void _maj_messages(double delta);
  // Rectangles de l'interface que les étiquettes évitent.
  std::vector<Rect2D> zones_interface() const;

  // Rafraîchissement de l'interface.
  bool manque_affiche(const std::string& cle) const;
  void _ajuster_haut();
  float _largeur_estimee(int t, int rang) const;
  double vitesse_atelier() const;
  void _maj_files();
  void _maj_liaison();

  // Panneau latéral et actions.
  void _ajuster_panneau_bat();
  void choisir_ressource(const std::string& cle);
  void _entete(moteur::Controle& boite, const std::string& titre, Couleur couleur, int taille = 20);
  void _panneau_moiss(int id);
  void _panneau_champ(const std::string& id);
  void _panneau_ressource(const std::string& cle);
  void _panneau_site();
  void _panneau_batiment();
  std::string _effet(const std::string& b, int n) const;
  void _maj_etat_bat();
  // Refait la ligne du chantier, et tout le panneau quand le niveau a changé depuis son remplissage.
  void _maj_chantier_bat();
  void _maj_boutons_bat();
  void action_batiment();
  void reparer(int id);
  void basculer_vitesse();

  // Conseiller.
  void _bloc_conseil(const Conseil& c, moteur::Controle& boite);
  void faire_conseil(const Conseil& c);
  bool rien_choisi() const;

  // Expédition, partie rapide, bilan.
  void partie_rapide(bool grande = false);
  void _bilan_panneau();

  // Grille de la compagnie.
  moteur::Lien<moteur::BoiteV> boite_grille;
  std::map<std::string, moteur::Lien<moteur::Bouton>> compagnie_boutons;
  void _grille_panneau();
  std::unique_ptr<moteur::Bouton> _bouton_emplacement(float larg, int police, const std::string& texte,
                                                      std::function<void()> action);
  void _rangee_grille(moteur::BoiteV& B, const FicheCategorie& cat, float larg, int police);
  void _ligne_reconstitution(moteur::BoiteV& B);
  void _zone_reserve(moteur::BoiteV& B);
  void _ligne_compagnie(moteur::Controle& boite);
  int composer_section(const std::string& specialite);
  void payer_reconstitution(const std::string& moyen);
  void _maj_texte_grille();

  // Renforts et convois (pendant une visite depuis une bataille suspendue).
  moteur::Lien<moteur::BoiteV> boite_renforts;
  void _renforts_panneau();
  void fermer_renforts();
  void _remplir_renforts();
  void _maj_convois();

  // Chaîne des usines.
  moteur::Lien<moteur::BoiteV> boite_chaine;
  moteur::Lien<moteur::Etiquette> lbl_chaine_resume;
  void _chaine_panneau();
  void _remplir_chaine();
  void _centrer_panneau(moteur::Controle* p, float gauche_min, float haut_min);
  void _maj_grand_panneau();

  // --- Vue 3D, caméra, choix ---
  int moiss_sous(glm::vec2 point);
  std::string champ_sous_sol(glm::vec3 sol) const;
  void choisir_sous(glm::vec2 point);
  void choisir_champ(const std::string& id);
  void _cacher_anneaux();

  // --- Surcouche ---
  void _creer_surcouche();
  void _barres_moiss(moteur::Canevas& c, const std::vector<Rect2D>& interdits);
  std::vector<Rect2D> _rects_interdits() const;
  // Point de l'écran en unités de l'interface (nul derrière la caméra).
  std::optional<glm::vec2> _ecran(glm::vec3 monde) const;
  float _largeur(std::string_view texte, int taille) const;

  // --- Rappels des panneaux de l'interface ---
  void _maj_bouton_conseiller();
  void _maj_lbl_moiss();

 protected:
  void pret() override;
  void traiter(double delta) override;
  void entree_non_traitee(moteur::Evenement& e) override;
};

}  // namespace jeu
