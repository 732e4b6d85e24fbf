#pragma once
// GestionnaireUi : l'interface d'un arbre. Il dispose les contrôles, leur achemine les événements
// (le plus haut d'abord) et remplit la liste de dessin 2D que l'affichage trace après la vue 3D.
#include <string>
#include <vector>

#include "moteur/noyau/arbre.h"
#include "moteur/ui/controle.h"

namespace moteur {

class GestionnaireUi : public RouteurUi, public SourceDessin2D, public ExtensionArbre {
 public:
  // Le gestionnaire de cet arbre, possédé par lui, créé au premier appel. Il se branche alors comme
  // routeur de l'interface et comme source 2D de l'arbre, sauf si une autre source y est déjà.
  static GestionnaireUi& de(Arbre& a);
  // Délai du pointeur immobile avant l'info-bulle.
  static constexpr int DELAI_BULLE_MS = 500;

  bool router(Evenement& e) override;
  void remplir(ListeDessin2D& liste, glm::ivec2 taille_rendu) override;

  // Taille de la vue en pixels (suivie des redimensions de la fenêtre et de la taille de rendu).
  void regler_taille_vue(glm::vec2 t);
  glm::vec2 taille_vue() const { return _taille_vue; }

  Controle* focus() const { return _focus.get(); }
  void regler_focus(Controle* c);
  Controle* survol() const { return _survol.get(); }
  // Ce sous-arbre est caché ou quitte l'arbre : il perd le focus, le survol et le pointeur tenu
  // (un appui en cours est annulé : sa relâche n'activera rien).
  void oublier(Controle* racine);
  // Le contrôle le plus haut sous ce point (pixels de l'image) dont le filtre n'ignore pas le pointeur.
  Controle* controle_sous(glm::vec2 p);

  struct Racine {
    Controle* controle;
    int ordre;
  };
  // Racines de l'interface (contrôles dont le parent n'est pas un contrôle), dans l'ordre de dessin.
  std::vector<Racine> racines();
  void disposer_tout() { racines_disposees(); }

  // Menu déroulant ouvert (dessiné et touché avant tout le reste ; un appui ailleurs le ferme).
  void ouvrir_menu(Controle* menu);
  void fermer_menu();
  Controle* menu() const { return _menu.get(); }

  // Texte de l'info-bulle affichée, vide s'il n'y en a pas.
  std::string info_bulle_affichee() const;

 private:
  explicit GestionnaireUi(Arbre& a) : _arbre(&a) {}
  // Dispose tout et rend les racines ; l'arbre n'est reparcouru que si une passe de disposition a
  // eu lieu (ses signaux ont pu ajouter ou retirer des racines).
  std::vector<Racine> racines_disposees();
  bool livrer(Controle* cible, Evenement& e, glm::vec2 position);
  // Le premier de la chaîne de `cible` qui prend la main sur ce pointeur (intercepter_pointeur).
  Controle* intercepteur(Controle* cible, const Evenement& e, glm::vec2 position);
  Controle* toucher(Controle* c, glm::vec2 p);
  void changer_survol(Controle* c);
  void dessiner_bulle(ListeDessin2D& liste);

  Arbre* _arbre;
  glm::vec2 _taille_vue{1280.0f, 720.0f};
  Lien<Controle> _focus, _survol, _capture, _menu;
  glm::vec2 _souris{0.0f};
  bool _intercepte = false;  // le pointeur tenu a été pris par intercepter_pointeur
  bool _appui_monde = false;  // le bouton tenu a été appuyé hors de tout contrôle : son glisser va au monde
  std::int64_t _survol_depuis_ms = 0;
};

}  // namespace moteur
