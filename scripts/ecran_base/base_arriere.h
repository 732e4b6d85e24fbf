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
  // Les rectangles des étiquettes posées à la dernière image (unités de l'interface), les zones de
  // l'interface qu'elles évitent, et si un grand panneau est ouvert (la vue ne prend alors rien).
  const std::vector<std::pair<std::string, Rect2D>>& rects_etiquettes() const { return _rects_etiquettes; }
  const std::vector<Rect2D>& zones_hud() const { return _zones_hud; }
  bool grand_panneau_ouvert() const { return _grand_panneau_ouvert; }
  // Si la liste des files est dépliée en journal ; l'âge de chaque message affiché (même ordre que la
  // boîte des messages).
  bool journal_ouvert() const { return _journal_ouvert; }
  const std::vector<std::pair<moteur::Lien<moteur::Controle>, double>>& ages_messages() const {
    return _ages_messages;
  }
  // Le service de la base, l'échelle de l'interface, le robot d'essai accroché à l'écran.
  const moteur::Lien<Campagne>& campagne() const { return _campagne; }
  double echelle_ui() const { return _echelle_ui; }
  const moteur::Lien<moteur::Noeud>& robot() const { return _robot; }

  // La vue 3D : un nœud par emplacement, les anneaux du choix, le parc, la caméra, la carte, la couche
  // de la surcouche.
  const std::map<std::string, moteur::Lien<moteur::Noeud3D>>& noeuds() const { return _noeuds; }
  const moteur::Lien<moteur::InstanceMaillage>& anneau() const { return _anneau; }
  const moteur::Lien<moteur::InstanceMaillage>& anneau_moiss() const { return _anneau_moiss; }
  const moteur::Lien<moteur::Noeud3D>& parking() const { return _parking; }
  const moteur::Lien<moteur::Camera3D>& cam() const { return _cam; }
  const moteur::Lien<CarteBase>& carte() const { return _carte; }
  const moteur::Lien<moteur::CoucheUi>& couche_surcouche() const { return _couche_surcouche; }

  // Les contrôles de l'interface, qu'un lecteur regarde et clique comme un joueur : la racine, la barre
  // du haut et ses pastilles, la faction, le conseiller, la liaison et le compte, le panneau latéral,
  // les files, la barre des commandes, les messages, le choix de la faction, le bilan, la grille, les
  // renforts, la chaîne des usines.
  const moteur::Lien<moteur::Controle>& racine_hud() const { return _racine_hud; }
  const std::vector<EntreePastille>& lbl_res() const { return _lbl_res; }
  const std::map<std::string, moteur::Lien<moteur::Controle>>& pastilles() const { return _pastilles; }
  const moteur::Lien<moteur::Controle>& haut() const { return _haut; }
  const std::vector<moteur::Lien<moteur::BoiteH>>& lignes_haut() const { return _lignes_haut; }
  const moteur::Lien<moteur::Controle>& pastille_faction() const { return _pastille_faction; }
  const moteur::Lien<moteur::Bouton>& btn_conseiller() const { return _btn_conseiller; }
  const moteur::Lien<moteur::Bouton>& btn_liaison() const { return _btn_liaison; }
  const moteur::Lien<moteur::ConteneurPanneau>& panneau_compte() const { return _panneau_compte; }
  const moteur::Lien<moteur::BoiteV>& boite_compte() const { return _boite_compte; }
  const moteur::Lien<moteur::Bouton>& btn_sol() const { return _btn_sol; }
  const moteur::Lien<moteur::Controle>& panneau_bat() const { return _panneau_bat; }
  const moteur::Lien<moteur::BoiteV>& boite_bat() const { return _boite_bat; }
  const moteur::Lien<moteur::Controle>& panneau_files() const { return _panneau_files; }
  const moteur::Lien<moteur::BoiteV>& boite_files() const { return _boite_files; }
  const moteur::Lien<moteur::Bouton>& btn_files() const { return _btn_files; }
  const moteur::Lien<moteur::BoiteH>& barre_bas() const { return _barre_bas; }
  const moteur::Lien<moteur::Bouton>& btn_grille() const { return _btn_grille; }
  const moteur::Lien<moteur::Bouton>& btn_envoyer() const { return _btn_envoyer; }
  const moteur::Lien<moteur::Bouton>& btn_chaine() const { return _btn_chaine; }
  const moteur::Lien<moteur::Bouton>& btn_vitesse() const { return _btn_vitesse; }
  const moteur::Lien<moteur::Bouton>& btn_rapide() const { return _btn_rapide; }
  const moteur::Lien<moteur::Bouton>& btn_grande() const { return _btn_grande; }
  const moteur::Lien<moteur::Bouton>& btn_campagne() const { return _btn_campagne; }
  const moteur::Lien<moteur::Bouton>& btn_commandement() const { return _btn_commandement; }
  const moteur::Lien<moteur::Bouton>& btn_retour_combat() const { return _btn_retour_combat; }
  const moteur::Lien<moteur::Bouton>& btn_renforts() const { return _btn_renforts; }
  const moteur::Lien<moteur::BoiteV>& messages_boite() const { return _messages_boite; }
  const moteur::Lien<moteur::Controle>& panneau_faction() const { return _panneau_faction; }
  const std::map<std::string, moteur::Lien<moteur::Bouton>>& boutons_faction() const { return _boutons_faction; }
  const moteur::Lien<moteur::Etiquette>& lbl_etat_bat() const { return _lbl_etat_bat; }
  const moteur::Lien<moteur::Etiquette>& lbl_moiss() const { return _lbl_moiss; }
  const moteur::Lien<moteur::Bouton>& btn_action() const { return _btn_action; }
  const moteur::Lien<moteur::Bouton>& btn_usine() const { return _btn_usine; }
  const moteur::Lien<moteur::Bouton>& btn_prospecter() const { return _btn_prospecter; }
  const std::map<std::string, moteur::Lien<moteur::Bouton>>& boutons_production() const { return _boutons_production; }
  const std::map<std::string, moteur::Lien<moteur::Bouton>>& boutons_moiss() const { return _boutons_moiss; }
  const std::map<std::string, moteur::Lien<moteur::Bouton>>& boutons_recherche() const { return _boutons_recherche; }
  const std::map<int, moteur::Lien<moteur::Bouton>>& boutons_reparation() const { return _boutons_reparation; }
  const moteur::Lien<moteur::Controle>& panneau_bilan() const { return _panneau_bilan; }
  const moteur::Lien<moteur::Bouton>& btn_bilan_ok() const { return _btn_bilan_ok; }
  const moteur::Lien<moteur::Controle>& panneau_grille() const { return _panneau_grille; }
  const std::map<std::string, std::vector<moteur::Lien<moteur::Bouton>>>& grille_boutons() const {
    return _grille_boutons;
  }
  const std::vector<std::pair<int, moteur::Lien<moteur::Bouton>>>& reserve_boutons() const { return _reserve_boutons; }
  const moteur::Lien<moteur::Etiquette>& lbl_equipage() const { return _lbl_equipage; }
  const moteur::Lien<moteur::Controle>& panneau_renforts() const { return _panneau_renforts; }
  const std::map<int, moteur::Lien<moteur::Bouton>>& renfort_boutons() const { return _renfort_boutons; }
  const moteur::Lien<moteur::Etiquette>& lbl_convois() const { return _lbl_convois; }
  const moteur::Lien<moteur::Controle>& panneau_chaine() const { return _panneau_chaine; }
  const std::map<std::string, moteur::Lien<moteur::Etiquette>>& etats_chaine() const { return _etats_chaine; }

  // --- Ce que les essais règlent eux-mêmes ---
  // Les zones interdites aux étiquettes (à la place de celles de l'interface), l'état « grand panneau
  // ouvert », la mesure des textes (nulle : la police des boutons du thème), une projection de
  // remplacement (nulle : la caméra ; rend nul derrière la caméra), les rectangles des étiquettes (ce
  // que le robot en compte), et l'oubli de la barre du haut dessinée (le prochain _maj la refait).
  void regler_zones_hud(std::vector<Rect2D> zones) { _zones_hud = std::move(zones); }
  void regler_grand_panneau_ouvert(bool ouvert) { _grand_panneau_ouvert = ouvert; }
  void regler_largeur_texte(Metrique mesure) { _largeur_texte = std::move(mesure); }
  void regler_projection_essai(std::function<std::optional<glm::vec2>(glm::vec3)> projection) {
    _projection_essai = std::move(projection);
  }
  void regler_rects_etiquettes(std::vector<std::pair<std::string, Rect2D>> rects) {
    _rects_etiquettes = std::move(rects);
  }
  void oublier_haut() { _cle_haut.clear(); }
  // Le robot d'essai qui note chaque toucher ; le service de la base d'un écran gardé hors de l'arbre (bancs).
  void regler_robot(moteur::Lien<moteur::Noeud> r) { _robot = std::move(r); }
  void regler_campagne(moteur::Lien<Campagne> c) { _campagne = std::move(c); }

  // --- Interface de l'écran ---
  static constexpr int TACTILE = 56;
  static constexpr Couleur C_INFO{0.6f, 0.9f, 1.0f};
  static constexpr Couleur C_TITRE{0.6f, 0.85f, 1.0f};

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
  void basculer_compte();
  void basculer_sol();
  void vers_connexion();
  // Vers l'écran de la carte de campagne, vers l'écran du commandement (retour à la base) ; la base est
  // sauvegardée avant.
  void vers_campagne();
  void vers_commandement();
  // Montre un bouton de couche en ligne de la barre du bas, qui se resserre et se recentre.
  void montrer_bouton_couche(const moteur::Lien<moteur::Bouton>& b);
  // En ligne : rattacher le compte invité à un identifiant, se déconnecter (routines sur le service Reseau).
  void rattacher_compte(const std::string& identifiant, const std::string& mot_de_passe);
  // Le bouton de liaison refait même quand son texte ne change pas (un compte rattaché pendant une
  // coupure reste « Liaison coupée »), et avec lui le panneau du compte ouvert.
  void refaire_liaison();
  // La base part tout de suite ; la ligne de message dit ensuite « Base envoyée au serveur » ou pourquoi elle
  // n'est pas partie (et si un nouvel essai viendra de lui-même).
  void envoyer_base_maintenant();
  void se_deconnecter();
  static int largeur_panneau(float largeur_hud);

  // Rafraîchissement de l'interface.
  void _maj();
  std::string texte_rythme_res(const std::string& cle, double v);
  static std::string texte_rythme(double v);
  float largeur_haut() const;
  std::string resume_files() const;
  static std::string nombre_court(double v);

  // Panneau latéral et actions.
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
  void ouvrir_grille();
  void _remplir_grille();
  void fermer_grille();
  static std::string texte_emplacement_perdu(const std::vector<double>& perdus, int index);
  // Marque de groupe de chaque type d'une rangée (« ⚑ chef · 1re section », « 1re section », ou "") :
  // les sections et pelotons que la bataille formera.
  static std::vector<std::string> marques_groupes(const std::vector<std::string>& types);

  // Renforts et convois (pendant une visite depuis une bataille suspendue).
  void ouvrir_renforts();
  std::string texte_convois() const;
  void pousser(int id);
  void retour_combat();

  // Chaîne des usines.
  void ouvrir_chaine();
  void fermer_chaine();
  void _maj_chaine();
  std::string resume_chaine() const;

  // --- Vue 3D, caméra, choix ---
  void _monde();
  std::vector<std::string> emplacements_affiches() const;
  void _maj_batiments(bool force = false);
  void _maj_parking();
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
  // Refait le panneau de la grille et la barre du haut (après un paiement).
  void rafraichir_grille();
  void _remplir_panneau_bat();
  // Enregistre l'écran « base_arriere ».
  static void enregistrer(moteur::Arbre& arbre);

 private:
  // --- État partagé de l'écran ---
  moteur::Lien<Campagne> _campagne;
  double _echelle_ui = 1.0;
  moteur::Lien<moteur::Noeud> _robot;

  // --- Vue 3D (nœuds, anneaux, parc, caméra, carte, soleil) ---
  std::map<std::string, moteur::Lien<moteur::Noeud3D>> _noeuds;
  moteur::Lien<moteur::InstanceMaillage> _anneau, _anneau_moiss;
  moteur::Lien<moteur::Noeud3D> _parking;
  moteur::Lien<moteur::Camera3D> _cam;
  moteur::Lien<CarteBase> _carte;
  moteur::Lien<moteur::LumiereSoleil> _soleil;

  // --- Surcouche ---
  moteur::Lien<moteur::CoucheUi> _couche_surcouche;
  std::vector<std::pair<std::string, Rect2D>> _rects_etiquettes;
  // Rectangles interdits aux étiquettes (unités de l'interface) : barre du haut, conseiller, files,
  // liaison, panneaux ouverts, barre du bas.
  std::vector<Rect2D> _zones_hud;
  bool _grand_panneau_ouvert = false;
  Metrique _largeur_texte;
  std::function<std::optional<glm::vec2>(glm::vec3)> _projection_essai;

  // --- Contrôles de l'interface ---
  moteur::Lien<moteur::Controle> _racine_hud;
  std::vector<EntreePastille> _lbl_res;
  std::map<std::string, moteur::Lien<moteur::Controle>> _pastilles;
  moteur::Lien<moteur::Controle> _haut;
  std::vector<moteur::Lien<moteur::BoiteH>> _lignes_haut;
  moteur::Lien<moteur::Controle> _pastille_faction;
  moteur::Lien<moteur::Bouton> _btn_conseiller, _btn_liaison;
  // Panneau du compte, sous le bouton de liaison (base_arriere_compte.cpp).
  moteur::Lien<moteur::ConteneurPanneau> _panneau_compte;
  moteur::Lien<moteur::BoiteV> _boite_compte;
  moteur::Lien<moteur::Defilement> _defile_compte;
  void _ajuster_compte();
  moteur::Lien<moteur::Bouton> _btn_sol;
  moteur::Lien<moteur::Controle> _panneau_bat;
  moteur::Lien<moteur::BoiteV> _boite_bat;
  moteur::Lien<moteur::Controle> _panneau_files;
  moteur::Lien<moteur::BoiteV> _boite_files;
  moteur::Lien<moteur::BoiteH> _barre_bas;
  moteur::Lien<moteur::Bouton> _btn_grille, _btn_envoyer, _btn_chaine, _btn_vitesse, _btn_rapide, _btn_grande,
      _btn_campagne, _btn_commandement, _btn_retour_combat, _btn_renforts;
  moteur::Lien<moteur::BoiteV> _messages_boite;
  moteur::Lien<moteur::Controle> _panneau_faction;
  std::map<std::string, moteur::Lien<moteur::Bouton>> _boutons_faction;
  // Âge de chaque message affiché (même ordre que la boîte).
  std::vector<std::pair<moteur::Lien<moteur::Controle>, double>> _ages_messages;
  std::string _cle_haut;
  bool _journal_ouvert = false;
  moteur::Lien<moteur::Bouton> _btn_files;
  // Panneau latéral.
  moteur::Lien<moteur::Etiquette> _lbl_etat_bat, _lbl_moiss, _lbl_chantier_bat;
  moteur::Lien<moteur::Bouton> _btn_action, _btn_usine, _btn_prospecter;
  std::map<std::string, moteur::Lien<moteur::Bouton>> _boutons_production, _boutons_moiss, _boutons_recherche;
  std::map<int, moteur::Lien<moteur::Bouton>> _boutons_reparation;
  // Bilan d'expédition.
  moteur::Lien<moteur::Controle> _panneau_bilan;
  moteur::Lien<moteur::Bouton> _btn_bilan_ok;
  // Grille de la compagnie.
  moteur::Lien<moteur::Controle> _panneau_grille;
  std::map<std::string, std::vector<moteur::Lien<moteur::Bouton>>> _grille_boutons;
  std::vector<std::pair<int, moteur::Lien<moteur::Bouton>>> _reserve_boutons;
  moteur::Lien<moteur::Etiquette> _lbl_equipage;
  // Renforts et convois.
  moteur::Lien<moteur::Controle> _panneau_renforts;
  std::map<int, moteur::Lien<moteur::Bouton>> _renfort_boutons;
  moteur::Lien<moteur::Etiquette> _lbl_convois;
  // Chaîne des usines.
  moteur::Lien<moteur::Controle> _panneau_chaine;
  std::map<std::string, moteur::Lien<moteur::Etiquette>> _etats_chaine;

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
  void _barre_haut(moteur::Controle& R, float W);
  void _panneaux_cote(moteur::Controle& R, float W);
  void _barre_commandes(moteur::Controle& R);
  std::unique_ptr<moteur::Controle> _pastille(const std::string& cle);
  std::unique_ptr<moteur::Controle> _pilule(const std::string& texte, Couleur couleur, int taille = 16);
  void _faction_panneau();
  // Panneau du compte et réglage du sol des batailles.
  void _compte_panneau();
  void _remplir_compte();
  static std::string _texte_sol();
  // Vérifications en ligne : « Campagne » et « Commandement » paraissent quand le serveur offre la couche.
  void _verifier_campagne();
  void _verifier_commandement();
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
  static std::string _recette(const Quantites& recette);
  static std::string _flux_txt(const Stock& entrees, const Stock& sorties);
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
  static std::unique_ptr<moteur::Bouton> _bouton_lignes(const std::string& texte, std::function<void()> action,
                                                        glm::vec2 taille, int police);
  void _grille_panneau();
  std::unique_ptr<moteur::Bouton> _bouton_emplacement(float larg, int police, const std::string& texte,
                                                      std::function<void()> action);
  void _rangee_grille(moteur::BoiteV& B, const FicheCategorie& cat, float larg, int police);
  std::unique_ptr<moteur::Bouton> _bouton_de_place(const FicheCategorie& cat, int i, float larg, int police,
                                                   const std::map<int, std::string>& marques,
                                                   const std::vector<std::string>& libres);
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
  // garder_place : rempli de nouveau sous le doigt du joueur (après un envoi), le panneau reste où il est et
  // la réserve garde sa hauteur, ses boutons ne bougent pas.
  void _remplir_renforts(bool garder_place = false);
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
  void _placer_camera();
  static void _assombrir(moteur::Noeud& composant);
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
