#pragma once
// L'interface de la bataille (couche 10) : panneau logistique, rangée de commandes, sélection,
// consignes et missions, fil des messages, bandeaux, confirmations, aide et écran de fin.
// Toutes les tailles sont en unités d'interface : pixels de l'écran divisés par `echelle_ui`.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/donnees/json.h"
#include "moteur/maths/couleur.h"
#include "moteur/base/objet.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/style_boite.h"
#include "moteur/ui/theme.h"
#include "scripts/combat/composant.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/interface/radar_contrat.h"

namespace moteur {
class Controle;
class CoucheUi;
class Bouton;
class Etiquette;
class BarreProgression;
class BoiteV;
class BoiteH;
class Grille;
class ConteneurPanneau;
class ControleDessine;
class Police;
class Camera3D;
}  // namespace moteur

namespace jeu {

class Principal;
class Unite;
class Radar;
struct CampLogistique;
struct Convoi;
struct Section;

class Interface : public ComposantBataille, public SourceRadar {
 public:
  static constexpr int COUCHE = 10;
  // Fil des messages : au plus 4, pleinement visibles 4 s puis effacés en 0,8 s (temps de l'image).
  static constexpr int MAX_MESSAGES = 4;
  static constexpr double DUREE_MESSAGE = 4.0;
  static constexpr double FONDU_MESSAGE = 0.8;
  static constexpr double DUREE_AIDE = 20.0;
  static constexpr double FONDU_AIDE = 1.5;
  // Le bas de l'aide au-dessus du bas de l'écran, et son écart au panneau du bas qu'elle surmonte.
  static constexpr float BAS_AIDE = 96.0f;
  static constexpr float ECART_AIDE = 8.0f;
  // Rangée de commandes : 12 sous le bord du haut, boutons de 52 ; le bandeau d'alerte vient dessous.
  static constexpr float HAUT_RANGEE = 52.0f;
  static constexpr float LARGEUR_LOGISTIQUE = 300.0f;
  static constexpr float HAUT_BANDEAU = 12.0f + HAUT_RANGEE + 12.0f;

  // Couleurs partagées des textes.
  static constexpr moteur::Couleur PALE{0.9f, 0.95f, 1.0f};
  static constexpr moteur::Couleur ROUGE_CLAIR{1.0f, 0.6f, 0.55f};
  static constexpr moteur::Couleur AMBRE{1.0f, 0.8f, 0.45f};

  Interface();
  ~Interface() override;

  // --- Constructeurs partagés (aussi par les autres composants de la bataille) ---
  std::unique_ptr<moteur::Bouton> _bouton(const std::string& texte, std::function<void()> action,
                                          glm::vec2 taille_min = {108.0f, 64.0f});
  moteur::StylePartage _style(const moteur::Couleur& fond, float coin = 10.0f,
                              const moteur::Couleur& bord = moteur::Couleur{0.0f, 0.0f, 0.0f, 0.0f});
  std::unique_ptr<moteur::Etiquette> _petit(const std::string& texte, int taille = 15);
  // Marges du contenu resserrées (dx à gauche et à droite, dy en haut et en bas) dans chacun de ses états :
  // un petit bouton garde la taille donnée au lieu de grandir avec les marges du thème.
  void _serrer(moteur::Bouton& b, float dx, float dy) const;
  std::unique_ptr<moteur::BarreProgression> _barre(const moteur::Couleur& couleur);

  // --- Cadre ---
  void basculer_terrain();
  void _maj_terrain();
  void maj_boutons();

  // --- Messages, bandeaux, confirmations ---
  void message(const std::string& texte, const moteur::Couleur& couleur = moteur::Couleur{1.0f, 1.0f, 1.0f});
  void alerte(const std::string& texte);
  void demander_retrait();
  void demander_quitter();
  void _maj_grace();

  // --- Écran de fin ---
  void fin(bool victoire, const std::string& raison);
  void fin_retrait(int abandonnees = 0);
  void texte_campagne(const std::string& t, const moteur::Couleur& c = moteur::Couleur{0.85f, 0.9f, 0.95f});
  void _montrer_fin();

  // --- Sélection, consignes, missions ---
  void maj_selection();
  // Reconstructions du panneau de la sélection depuis la création de l'interface.
  int reconstructions_selection() const { return _reconstructions_selection; }
  void maj_consignes();

  // --- Minicarte : l'interface en est la source (source_radar.cpp) ---
  std::shared_ptr<moteur::Image> radar_image() override;
  double radar_taille() const override;
  std::vector<glm::vec2> radar_camera() override;
  std::vector<PointRadar> radar_points() const override;
  void radar_choisir(const Unite* u) override;
  void radar_aller(glm::vec2 sol) override;
  void radar_bords() override { basculer_bords(); }
  std::optional<bool> radar_bords_actifs() const override;
  void radar_replie(bool) override { _placer_radar(); }
  void basculer_bords();
  void _radar();
  void _placer_radar();

  // --- Rafraîchissement ---
  void logistique_detaillee(bool montre);
  std::vector<moteur::Rect2D> rects_masquants() const;
  double part_carte_libre() const;

  // --- Textes composés (sans état, pour les essais et les autres écrans) ---
  static std::string texte_retrait(int dedans, int dehors);
  // La dernière ligne suit la plateforme : l'appli en arrière-plan (téléphone), la fenêtre (ordinateur).
  static std::string texte_quitter(int dedans, int dehors, bool tactile);
  static std::string texte_grace(const std::string& cause, double ecoule);
  static std::string texte_aide(bool tactile);
  static std::string texte_bilan(const moteur::Json& bilan, const std::string& categorie_perdue);
  static std::string texte_ressources(const CampLogistique& cp);
  static std::string texte_objectif(const CampLogistique& cp, const CampLogistique& ce);
  static std::string texte_fournitures(const CampLogistique& cp);
  static std::string texte_convois(const CampLogistique& cp, const std::function<double(const Convoi&)>& reste);
  static std::string texte_retour_abandon(int n);
  static std::string texte_repli(double seuil);
  // Bouton d'amélioration : `cout` est le coût écrit (vide au maximum), `refus` le refus ("" : possible).
  struct EtatAmelioration {
    std::string texte, bulle;
    bool actif = true;
  };
  static EtatAmelioration etat_amelioration(const std::string& cout, const std::string& refus);
  // Libellé de la base déployable et sa couleur selon l'état du camp.
  static std::pair<std::string, moteur::Couleur> etat_base(const std::string& etat);

  // --- Membres ---
  moteur::Lien<moteur::CoucheUi> couche;
  moteur::Lien<moteur::Controle> racine;
  moteur::ThemePartage theme_ui;
  std::shared_ptr<moteur::Police> police;
  moteur::Lien<moteur::ControleDessine> surcouche;

  // --- Surcouche au-dessus de la vue 3D (surcouche.cpp, surcouche_marques.cpp) ---
  // Une passe entière, refaite à chaque image à partir de l'état courant.
  void _dessiner_barres(moteur::Canevas& cv);
  // Le point de surcouche d'un point 3D ; rien derrière la caméra ou à plus de 100 hors de la zone.
  std::optional<glm::vec2> _ecran(const moteur::Camera3D& cam, const glm::vec3& p, double echelle) const;
  // Texte centré sur x, ligne de base sur y, cerné de noir à 85 % (aucun contour à 0).
  void _texte(moteur::Canevas& cv, glm::vec2 p, std::string_view t, int taille, const moteur::Couleur& c,
              float contour = 4.0f) const;
  void _symboles_unites(moteur::Canevas& cv);
  void _barres_unites(moteur::Canevas& cv);
  void _marques_drones(moteur::Canevas& cv);
  void _dessiner_logistique(moteur::Canevas& cv, const moteur::Camera3D& cam, double echelle);
  void _marque_base(moteur::Canevas& cv, const Unite& u, glm::vec2 s);
  void _marque_couvert(moteur::Canevas& cv, const Unite& u, glm::vec2 s);
  static std::string etiquette_couvert(const Unite& u);
  // Étiquettes de la passe : posées avec leur rectangle et leur priorité, dessinées à la fin de la
  // passe, les plus importantes d'abord ; une étiquette qui toucherait un panneau de l'interface
  // ou une étiquette déjà placée n'est pas dessinée (elle cède la place, jamais à moitié coupée).
  enum PrioriteEtiquette : int {
    P_GUE = 10, P_PERIMETRE = 20, P_MSR = 25, P_GISEMENT = 30, P_EPAVE = 35, P_BASE = 40, P_CONVOI = 45,
    P_COUVERT = 50, P_CONSIGNE = 60, P_FANION = 70, P_MANQUE = 80, P_MARQUE = 85, P_ETAT = 90,
  };
  struct EtiquettePosee {
    moteur::Rect2D rect;
    int priorite = 0;
    std::function<void(moteur::Canevas&)> dessin;
  };
  void _poser(const moteur::Rect2D& rect, int priorite, std::function<void(moteur::Canevas&)> dessin);
  void _poser_texte(glm::vec2 p, const std::string& t, int taille, const moteur::Couleur& c, int priorite,
                    float contour = 4.0f);
  moteur::Rect2D _rect_texte(glm::vec2 p, std::string_view t, int taille, float contour = 4.0f) const;
  void _dessiner_etiquettes(moteur::Canevas& cv);
  // Ce que les étiquettes ne recouvrent pas : les panneaux et boutons, et les messages du fil.
  std::vector<moteur::Rect2D> _rects_interface() const;
  std::vector<EtiquettePosee> _etiquettes;
  // Étiquettes dessinées et cédées à la dernière passe (lus par les essais).
  int etiquettes_dessinees = 0;
  int etiquettes_cedees = 0;
  // Symboles dessinés à la dernière passe, et ennemis parmi eux (lus par le robot d'essai).
  int symboles_dessines = 0;
  int symboles_ennemis = 0;
  // Symboles, barres et crochets de drone laissés à la dernière passe parce qu'ils touchaient un panneau
  // ou un message : les panneaux, à demi transparents, les laisseraient voir par-dessous.
  int marques_sous_panneaux = 0;
  // Les rectangles de l'interface de la passe en cours (unités d'interface).
  std::vector<moteur::Rect2D> _masques;
  bool _sous_panneau(const moteur::Rect2D& r);

  // --- Sous le feu (liste_feu.cpp) ---
  std::vector<Unite*> unites_sous_feu();
  void maj_feu();
  // Une unité tombée quitte la liste tout de suite, sans attendre le rafraîchissement de la seconde.
  void _oublier_morts_feu();
  void _sauter_feu(int i);
  void _construire_feu();
  struct LigneFeu {
    moteur::Lien<moteur::Bouton> bouton;
    moteur::Lien<Unite> unite;
  };
  moteur::Lien<moteur::BoiteV> boite_feu;
  moteur::Lien<moteur::Bouton> btn_feu_titre;
  std::array<LigneFeu, 3> lignes_feu;
  bool feu_replie = false;

  // --- Barre de compagnie (barre_compagnie.cpp) ---
  void _barre_compagnie();
  void maj_compagnie(bool reconstruire = false);
  void choisir_section(const std::shared_ptr<Section>& s);
  // Style d'une icône : santé moyenne des vivants, sous le feu, section choisie.
  static moteur::StylePartage _style_icone(double pv, bool feu, bool choisie);
  struct IconeCompagnie {
    moteur::Lien<moteur::Bouton> bouton;
    std::weak_ptr<Section> section;
  };
  moteur::Lien<moteur::BoiteH> barre_compagnie;
  moteur::Lien<moteur::Bouton> btn_compagnie_plier, btn_drone_suivant;
  std::vector<IconeCompagnie> icones_compagnie;
  bool compagnie_repliee = false;

  // Panneau logistique (en haut à gauche).
  moteur::Lien<moteur::ConteneurPanneau> panneau_logistique;
  std::vector<moteur::Lien<moteur::Controle>> lignes_detail;
  bool logistique_detail = false;
  moteur::Lien<moteur::Etiquette> lbl_faction, lbl_base, lbl_perimetre, lbl_res, lbl_obj, lbl_civils, lbl_fourn,
      lbl_convois;
  moteur::Lien<moteur::Bouton> btn_details, btn_ameliorer, btn_expedier, btn_retirer, btn_retour_abandon;
  moteur::Lien<moteur::BarreProgression> barre_base, barre_obj, barre_obj_ennemi;

  // Rangée de commandes (en haut à droite).
  moteur::Lien<moteur::BoiteH> rangee_commandes;
  moteur::Lien<moteur::Bouton> btn_terrain, btn_vitesse, btn_pause, btn_visite, btn_quitter, btn_base, btn_rejouer;
  moteur::Lien<moteur::Etiquette> lbl_terrain;

  // Sélection (en bas) et boutons de sélection (en bas à droite).
  moteur::Lien<moteur::ConteneurPanneau> panneau_sel;
  // La barre d'actions et la boîte de faction du coin bas droit (s'il y a des capacités).
  std::unique_ptr<BarreActions> barre_actions;
  moteur::Lien<moteur::Etiquette> lbl_sel;
  // Les cartes, en grille : autant de colonnes que la largeur libre en tient, quelques rangées au
  // plus ; au-delà, une dernière carte résume les unités qui n'ont pas la leur.
  moteur::Lien<moteur::Grille> boite_sel;
  static constexpr float LARGEUR_CARTE = 112.0f;
  static constexpr float ECART_CARTES = 8.0f;
  static constexpr int RANGEES_CARTES = 3;
  // Colonnes et nombre de cartes que le panneau de la sélection tient à l'écran.
  glm::ivec2 _place_cartes(float hauteur_carte) const;
  // La place prise par les cartes montrées et la hauteur d'une carte : quand la barre d'actions ou le
  // panneau logistique changent la place libre (la barre montée après une sélection de la première
  // image), les cartes se rangent de nouveau.
  glm::ivec2 _place_sel{0, 0};
  float _hauteur_carte_sel = 0.0f;
  moteur::Lien<moteur::BoiteH> rangee_selection;
  moteur::Lien<moteur::Bouton> btn_tout, btn_aucune;
  moteur::Lien<moteur::ConteneurPanneau> boite_consignes, boite_missions;
  moteur::Lien<moteur::Bouton> btn_tenir, btn_patrouiller, btn_escorter, btn_repli;
  moteur::Lien<moteur::Etiquette> lbl_missions;
  std::map<std::string, moteur::Lien<moteur::Bouton>> btns_mission;

  // Fil des messages et bandeaux.
  moteur::Lien<moteur::BoiteV> messages;
  moteur::Lien<moteur::ConteneurPanneau> bandeau, aide, panneau_confirmer, panneau_quitter, bandeau_grace;
  moteur::Lien<moteur::Etiquette> lbl_bandeau, lbl_aide, lbl_confirmer, lbl_quitter, lbl_grace;

  // Écran de fin.
  moteur::Lien<moteur::ConteneurPanneau> panneau_fin;
  moteur::Lien<moteur::Etiquette> lbl_fin, lbl_fin_raison, lbl_fin_bilan;
  moteur::Lien<moteur::Bouton> btn_fin_rejouer, btn_fin_base;

  // Minicarte du coin bas gauche.
  moteur::Lien<Radar> radar;

  // Images par seconde (en haut au centre).
  moteur::Lien<moteur::Etiquette> lbl_ips;

  int _reconstructions_selection = 0;
  double _t_lent = 0.0;
  double _t_aide = 0.0;

 protected:
  void pret() override;
  void traiter(double delta) override;

 private:
  struct EntreeFil {
    moteur::Lien<moteur::Controle> panneau;
    double age = 0.0;
  };
  void _ajuster_racine();
  void _construire_logistique();
  void _construire_commandes();
  void _construire_selection();
  void _construire_consignes();
  void _construire_messages();
  void _construire_confirmations();
  void _construire_fin();
  void _maj_logistique();
  void _maj_cartes();
  void _colonnes_sur_la_barre();
  // Ce dont les colonnes des consignes et des missions sont montées (unités d'interface, 0 ou moins).
  std::array<float, 2> _monte_colonne{0.0f, 0.0f};
  // La marge droite que la barre d'actions garde : 12, ou la largeur d'une colonne qui se tient à côté
  // d'elle quand elle ne tient pas entre la barre et la rangée du haut.
  float _marge_barre = 12.0f;
  static constexpr float ECART_COLONNE_BARRE = 6.0f;
  void _maj_fil(double delta);
  void _maj_aide(double delta);
  void _placer_aide();
  void _centrer_panneau(moteur::ConteneurPanneau& p);
  std::unique_ptr<moteur::ConteneurPanneau> _panneau(moteur::StylePartage style = nullptr);
  // Le fond des panneaux de l'interface (fond du thème à 0,78, bord des panneaux).
  static moteur::StylePartage _style_panneau();
  bool _tactile() const;
  std::string _indice(const std::string& touche) const;

  std::vector<EntreeFil> _fil;
  std::int64_t _ips_depuis_ms = -1;
  std::uint64_t _ips_images = 0;
  glm::vec2 _vue_ajustee{-1.0f};
  bool _fil_sous_bandeau = false;
  int _bandeau_image = -1;
};

// Les gestes puis l'interface de la bataille, accrochés sous sa racine : l'interface s'abonne en
// démarrant à ce que la bataille annonce.
void installer_interface(Principal& p);

}  // namespace jeu
