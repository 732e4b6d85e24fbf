#pragma once
// Bouton : texte, mode bascule et état appuyé, désactivé, plat ; styles et couleurs de texte par
// état (normal, survol, appui, survol_appui, desactive, focus). Il agit au relâchement du bouton
// gauche sur lui (ou d'un doigt), et à Entrée ou Espace quand il a le focus.
#include <string>
#include <string_view>
#include <vector>

#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"

namespace moteur {

class Bouton : public Controle {
 public:
  explicit Bouton(std::string texte = {}, std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"Bouton"}; }

  void regler_texte(std::string t);
  const std::string& texte() const { return _texte; }
  void regler_bascule(bool b) { _bascule = b; }
  bool bascule() const { return _bascule; }
  // État appuyé d'un bouton bascule ; émet `bascule_change` quand il change.
  void regler_appuye(bool a);
  void regler_appuye_sans_signal(bool a);
  bool appuye() const { return _appuye; }
  void regler_desactive(bool d);
  bool desactive() const { return _desactive; }
  void regler_plat(bool p) {
    _plat = p;
    redessiner();
  }
  bool plat() const { return _plat; }
  void regler_alignement(AlignementTexte a) {
    _alignement = a;
    redessiner();
  }
  // Raccourcis de retouche.
  void regler_couleur_texte(glm::vec4 c) { regler_couleur_perso("texte", c); }
  void regler_taille_police(int t) { regler_taille_police_perso("taille_police", t); }
  // Tenu enfoncé par le pointeur en ce moment.
  bool enfonce() const { return _enfonce; }
  // État dessiné : « normal », « survol », « appui », « survol_appui » ou « desactive ».
  std::string etat() const;

  Signal<> presse;                // activé (après le basculement éventuel)
  Signal<bool> bascule_change;    // nouvel état appuyé

  // Active comme un clic (pour le code et les raccourcis).
  void activer();

 protected:
  void entree_gui(Evenement& e) override;
  void dessiner(Canevas& c) override;
  glm::vec2 taille_min_contenu() const override;
  void survol_change(bool) override { redessiner(); }
  void appui_annule() override;
  // Place réservée à droite du texte (flèche d'une liste d'options).
  virtual float reserve_droite() const { return 0.0f; }
  StylePartage style_etat() const;

 private:
  // Les lignes du texte, coupées aux « \n ».
  std::vector<std::string_view> _lignes() const;
  std::string _texte;
  bool _bascule = false, _appuye = false, _desactive = false, _plat = false, _enfonce = false;
  AlignementTexte _alignement = AlignementTexte::centre;
};

// Un bouton de ce sous-arbre est tenu enfoncé en ce moment. Un panneau qui se refait l'attend : refait
// entre l'appui et le relâchement, il détruirait le bouton touché, et le geste du joueur serait perdu.
bool bouton_tenu_sous(const Noeud& racine);

}  // namespace moteur
