#pragma once
// Controle : élément rectangulaire de l'interface, noeud de l'arbre comme les autres.
// Placé par ses ancres et décalages dans son parent (ou par le conteneur qui le tient), il a une
// taille minimale, des drapeaux de taille, une visibilité, une modulation, une échelle, un filtre de
// souris, un mode de focus, une info-bulle, des métadonnées et des retouches de thème.
#include <any>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/signal.h"
#include "moteur/noyau/dessin2d.h"
#include "moteur/noyau/noeud.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/style_boite.h"
#include "moteur/ui/theme.h"

namespace moteur {

class GestionnaireUi;

enum class FiltreSouris : std::uint8_t {
  arret,   // prend l'événement, qui s'arrête là
  passe,   // reçoit l'événement puis le laisse remonter (et, sinon pris, aller aux noeuds)
  ignore,  // transparent au pointeur
};

enum class ModeFocus : std::uint8_t { aucun, clic, tout };

// Drapeaux de taille dans un conteneur (combinables) ; 0 : serré au début.
enum DrapeauTaille : int {
  TAILLE_DEBUT = 0,
  TAILLE_REMPLIR = 1,
  TAILLE_DILATER = 2,
  TAILLE_CENTRE = 4,
  TAILLE_FIN = 8,
  TAILLE_DILATER_REMPLIR = TAILLE_DILATER | TAILLE_REMPLIR,
};

// Sens dans lequel un contrôle grandit quand sa taille minimale dépasse ses ancres.
enum class Croissance : std::uint8_t { debut, fin, deux };

enum class Preregle : std::uint8_t {
  haut_gauche, haut_droite, bas_gauche, bas_droite,
  centre_gauche, centre_haut, centre_droite, centre_bas, centre,
  gauche_large, haut_large, droite_large, bas_large, vcentre_large, hcentre_large,
  rect_plein,
};

class Controle : public Noeud {
 public:
  explicit Controle(std::string nom = {});
  ~Controle() override;

  // --- Rectangle local (dans le parent) et global (pixels de l'image) ---
  glm::vec2 position() const;
  glm::vec2 taille() const;
  Rect2D rect() const { return {position(), taille()}; }
  void regler_position(glm::vec2 p);
  void regler_taille(glm::vec2 t);
  void regler_rect(Rect2D r);
  glm::vec2 position_globale() const;
  glm::vec2 echelle_globale() const;
  // Rectangle à l'écran, échelles comprises : son centre est le point que clique le robot.
  Rect2D rect_global() const;
  glm::vec2 vers_local(glm::vec2 global) const;

  // --- Ancres et décalages ---
  void regler_ancre(Cote c, float v);
  float ancre(Cote c) const { return _ancres[c]; }
  void regler_decalage(Cote c, float v);
  float decalage(Cote c) const { return _decalages[c]; }
  void regler_ancres(float gauche, float haut, float droite, float bas);
  void regler_decalages(float gauche, float haut, float droite, float bas);
  // Ancres seules (les décalages sont gardés).
  void regler_ancres_preregle(Preregle p);
  // Ancres et décalages : le contrôle se met à cet endroit, à sa taille, à `marge` des bords ;
  // le sens de croissance suit (un contrôle ancré à droite grandit vers la gauche).
  void regler_preregle(Preregle p, float marge = 0.0f);
  void regler_croissance(Croissance h, Croissance v) {
    _croissance = {h, v};
    invalider_disposition();
  }

  // --- Tailles ---
  void regler_taille_min(glm::vec2 t);
  glm::vec2 taille_min() const { return _taille_min; }
  // Taille minimale effective : la plus grande de la taille réglée et de celle du contenu.
  glm::vec2 taille_min_combinee() const;
  // Ramène la taille à la taille minimale (taille au contenu).
  void reinitialiser_taille();
  // La même chose à la fin de l'image (quand le contenu vient d'être rempli).
  void reinitialiser_taille_differee();
  void regler_drapeaux_h(int d);
  void regler_drapeaux_v(int d);
  int drapeaux_h() const { return _drapeaux[0]; }
  int drapeaux_v() const { return _drapeaux[1]; }
  void regler_ratio_dilatation(float r);
  float ratio_dilatation() const { return _ratio; }
  void regler_echelle(glm::vec2 e);
  glm::vec2 echelle() const { return _echelle; }

  // --- Visibilité et couleur ---
  void regler_visible(bool v);
  bool visible() const { return _visible; }
  void montrer() { regler_visible(true); }
  void cacher() { regler_visible(false); }
  // Visible lui-même, ses parents contrôles et sa couche.
  bool visible_dans_arbre() const;
  // Modulation : multiplie ses couleurs et celles de ses enfants ; propre : les siennes seulement.
  void regler_modulation(glm::vec4 m) { _modulation = m; }
  glm::vec4 modulation() const { return _modulation; }
  void regler_modulation_propre(glm::vec4 m) { _modulation_propre = m; }
  glm::vec4 modulation_propre() const { return _modulation_propre; }
  // Découpe le dessin (et l'entrée) des enfants à son rectangle.
  void regler_decoupe_contenu(bool d) { _decoupe_contenu = d; }
  bool decoupe_contenu() const { return _decoupe_contenu; }

  // --- Entrée ---
  void regler_filtre_souris(FiltreSouris f) { _filtre = f; }
  FiltreSouris filtre_souris() const { return _filtre; }
  void regler_mode_focus(ModeFocus m);
  ModeFocus mode_focus() const { return _mode_focus; }
  void prendre_focus();
  void relacher_focus();
  bool a_focus() const;
  bool survole() const;
  void regler_info_bulle(std::string t) { _info_bulle = std::move(t); }
  const std::string& info_bulle() const { return _info_bulle; }

  // --- Métadonnées ---
  void regler_meta(const std::string& cle, std::any v) { _meta[cle] = std::move(v); }
  bool a_meta(const std::string& cle) const { return _meta.count(cle) != 0; }
  const std::any* meta(const std::string& cle) const {
    auto it = _meta.find(cle);
    return it == _meta.end() ? nullptr : &it->second;
  }
  template <class T>
  T meta_ou(const std::string& cle, T defaut) const {
    const std::any* a = meta(cle);
    if (!a) return defaut;
    const T* v = std::any_cast<T>(a);
    return v ? *v : defaut;
  }
  void effacer_meta(const std::string& cle) { _meta.erase(cle); }

  // --- Enfants ---
  // Retire tous les enfants tout de suite (ils ne sont plus dessinés ni disposés) et les libère à
  // la fin de l'image.
  void retirer_tous_enfants();
  // Enfants contrôles, dans l'ordre.
  std::vector<Controle*> enfants_controles() const;

  // --- Types ---
  bool est_panneau() const;
  bool est_bouton() const;
  bool est_conteneur() const;
  bool est_etiquette() const;

  // --- Thème ---
  void regler_theme(ThemePartage t);
  const ThemePartage& theme() const { return _theme; }
  void regler_style_perso(const std::string& nom, StylePartage s);
  void regler_couleur_perso(const std::string& nom, glm::vec4 c);
  void regler_constante_perso(const std::string& nom, int v);
  void regler_police_perso(const std::string& nom, std::shared_ptr<Police> p);
  void regler_taille_police_perso(const std::string& nom, int t);
  void effacer_couleur_perso(const std::string& nom);
  // Recherche : retouche propre, puis les thèmes des ancêtres, puis le thème par défaut,
  // pour chacun des types du contrôle.
  StylePartage style_theme(const std::string& nom) const;
  glm::vec4 couleur_theme(const std::string& nom, glm::vec4 defaut = glm::vec4(1.0f)) const;
  int constante_theme(const std::string& nom, int defaut = 0) const;
  std::shared_ptr<Police> police_theme(const std::string& nom = "police") const;
  int taille_police_theme(const std::string& nom = "taille_police") const;
  virtual std::vector<std::string> types_theme() const { return {"Controle"}; }

  // Apparence de l'info-bulle de ce contrôle. Chaque élément vient de la retouche propre du
  // contrôle nommée « info_bulle » (style, couleur, police, taille de police), sinon du type
  // « InfoBulle » des thèmes (« panneau », « texte », « police », « taille_police ») du plus proche
  // au thème par défaut, sinon de la police du contrôle, à sa taille moins 2 (10 au moins).
  struct AspectBulle {
    StylePartage panneau;
    std::shared_ptr<Police> police;
    int taille = 14;
    glm::vec4 couleur{1.0f};
  };
  AspectBulle aspect_info_bulle() const;
  void regler_style_info_bulle(StylePartage s) { regler_style_perso("info_bulle", std::move(s)); }
  void regler_couleur_info_bulle(glm::vec4 c) { regler_couleur_perso("info_bulle", c); }
  void regler_police_info_bulle(std::shared_ptr<Police> p, int taille = 0) {
    regler_police_perso("info_bulle", std::move(p));
    if (taille > 0) regler_taille_police_perso("info_bulle", taille);
  }

  // --- Dessin ---
  // Demande un nouveau dessin du contrôle (son dessin est gardé d'une image à l'autre sinon).
  void redessiner();

  // --- Signaux ---
  Signal<> redimensionne;
  Signal<> souris_entree;
  Signal<> souris_sortie;
  Signal<> focus_entre;
  Signal<> focus_sorti;
  Signal<> visibilite_changee;
  Signal<Evenement&> entree;  // chaque événement reçu (position locale)

  // Interne (gestionnaire) : racine de disposition, dessin, entrée.
  Controle* parent_controle() const;
  Controle* racine_ui();
  bool haut_niveau() const { return _haut_niveau; }
  void assurer_disposition() const;
  void recevoir(Evenement& e);
  void composer(ListeDessin2D& sortie, glm::vec2 origine_parent, glm::vec2 echelle_parent, glm::vec4 modulation,
                bool decoupe, Rect2D rect_decoupe);
  void changer_survol(bool s);
  void changer_focus(bool f);
  bool contient_point_global(glm::vec2 p) const;
  static glm::vec2 taille_vue_courante();

 protected:
  // Rappels à redéfinir par les contrôles :
  virtual void entree_gui(Evenement& e) {}  // position locale
  // Coordonnées locales ; une découpe posée sur le canevas (regler_decoupe, en pixels relatifs au
  // contrôle : local × c.echelle()) s'ajoute à celle du contrôle.
  virtual void dessiner(Canevas& c) {}
  // Appelé à chaque composition, même quand le dessin gardé sert : peut demander redessiner().
  virtual void avant_dessin() {}
  virtual glm::vec2 taille_min_contenu() const { return {0.0f, 0.0f}; }
  virtual bool conteneur() const { return false; }
  virtual void disposer_enfants() {}
  virtual void survol_change(bool dedans) {}
  virtual void focus_change(bool a) {}
  virtual bool decoupe_propre() const { return false; }  // découpe son propre dessin à son rectangle
  virtual void apres_redimension() {}
  // Vu avant la livraison par chaque contrôle de la chaîne du contrôle visé (lui compris, du plus
  // proche au plus lointain) pour les appuis, relâches et mouvements du pointeur (position locale).
  // Rendre vrai prend la main : ce contrôle reçoit l'événement et tient désormais le pointeur, et
  // celui qui le tenait voit son appui annulé (un défilement qui prend un glisser né sur un bouton).
  virtual bool intercepter_pointeur(Evenement& e) { return false; }
  // L'appui reçu ne sera pas suivi de sa relâche : le pointeur est passé à un autre contrôle.
  virtual void appui_annule() {}

  void entree_arbre() override;
  void sortie_arbre() override;
  void ordre_enfants_change() override { invalider_disposition(); }

  // Pour les conteneurs : place un enfant dans `zone` selon ses drapeaux et sa taille minimale.
  void placer_enfant(Controle* e, Rect2D zone);
  // Pour les contrôles qui se placent hors de leur parent (menus déroulants) : position globale.
  void regler_haut_niveau(bool h) { _haut_niveau = h; }
  void invalider_disposition();
  // Champs bruts (valables pendant la disposition).
  glm::vec2 taille_brute() const { return _taille; }
  glm::vec2 position_brute() const { return _pos; }
  static void accepter(Evenement& e) { e.traite = true; }

 private:
  friend class GestionnaireUi;
  void disposer(glm::vec2 taille_parent);
  void disposer_racine();
  void regler_rect_interne(Rect2D r);
  glm::vec2 taille_parent() const;
  // Thèmes à consulter, du plus proche au thème par défaut.
  std::vector<const Theme*> chaine_themes() const;

  std::array<float, 4> _ancres{0, 0, 0, 0};
  std::array<float, 4> _decalages{0, 0, 0, 0};
  glm::vec2 _pos{0.0f}, _taille{0.0f};
  glm::vec2 _taille_min{0.0f};
  std::array<int, 2> _drapeaux{TAILLE_REMPLIR, TAILLE_REMPLIR};
  std::array<Croissance, 2> _croissance{Croissance::fin, Croissance::fin};
  float _ratio = 1.0f;
  glm::vec2 _echelle{1.0f};
  bool _visible = true;
  glm::vec4 _modulation{1.0f}, _modulation_propre{1.0f};
  bool _decoupe_contenu = false;
  bool _haut_niveau = false;
  bool _place_par_conteneur = false;
  Rect2D _rect_place;
  FiltreSouris _filtre = FiltreSouris::arret;
  ModeFocus _mode_focus = ModeFocus::aucun;
  std::string _info_bulle;
  std::map<std::string, std::any> _meta;

  ThemePartage _theme;
  std::map<std::string, StylePartage> _styles_perso;
  std::map<std::string, glm::vec4> _couleurs_perso;
  std::map<std::string, int> _constantes_perso;
  std::map<std::string, std::shared_ptr<Police>> _polices_perso;
  std::map<std::string, int> _tailles_perso;

  // Dessin gardé (coordonnées locales multipliées par l'échelle globale).
  ListeDessin2D _cache;
  bool _cache_valide = false;
  glm::vec2 _cache_echelle{0.0f};
  // Disposition : seule la racine tient le drapeau.
  bool _disposition_due = true;
  // Incrémenté à chaque changement de disposition et à chaque passe : les tailles minimales
  // mémorisées expirent.
  static inline std::uint64_t _version_disposition = 1;
  mutable std::uint64_t _passe_min = 0;
  mutable glm::vec2 _min_memo{0.0f};
  std::vector<std::unique_ptr<Noeud>> _a_detruire;
};

// Couche d'interface : ses contrôles sont dessinés par ordre croissant de couche, par-dessus la vue 3D
// (le combat utilise 5, 10 et 30) ; une couche cachée n'est ni dessinée ni touchée par le pointeur.
class CoucheUi : public Noeud {
 public:
  explicit CoucheUi(int ordre = 1, std::string nom = {});
  void regler_ordre(int o) { _ordre = o; }
  int ordre() const { return _ordre; }
  void regler_visible(bool v) { _visible = v; }
  bool visible() const { return _visible; }
  void montrer() { _visible = true; }
  void cacher() { _visible = false; }

  // Les couches présentes dans un arbre, par ordre croissant.
  static std::vector<CoucheUi*> lister(const Noeud& racine);

 protected:
  void entree_arbre() override;

 private:
  int _ordre;
  bool _visible = true;
};

}  // namespace moteur
