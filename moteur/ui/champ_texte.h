#pragma once
// ChampTexte : saisie d'une ligne (indication, longueur maximale, saisie masquée, curseur qui
// clignote, sélection, défilement du texte dans un champ étroit).
// Il prend le texte des événements de saisie et les touches d'édition quand il a le focus ;
// Entrée valide. Touches : flèches (Ctrl : mot à mot), Début, Fin, Maj pour étendre la
// sélection, Ctrl+A pour tout sélectionner ; souris : clic, Maj+clic, glisser, double clic (un mot).
// En saisie masquée, rien ne montre le texte : ni l'affichage, ni la sélection, ni les sauts de
// mot (qui vont au bout, comme si le texte n'était qu'un mot).
#include <cstdint>
#include <string>
#include <vector>

#include "moteur/ui/controle.h"

namespace moteur {

class ChampTexte : public Controle {
 public:
  explicit ChampTexte(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"ChampTexte"}; }

  // Remplace le texte (sans émettre texte_change, comme un réglage du code) ; curseur au bout.
  void regler_texte(std::string t);
  const std::string& texte() const { return _texte; }
  void regler_indication(std::string t) {
    _indication = std::move(t);
    redessiner();
  }
  const std::string& indication() const { return _indication; }
  // Nombre maximal de caractères (0 : sans limite).
  void regler_longueur_max(int n);
  int longueur_max() const { return _max; }
  void regler_secret(bool s) {
    _secret = s;
    redessiner();
  }
  bool secret() const { return _secret; }
  void regler_caractere_secret(std::string c) {
    _car_secret = std::move(c);
    redessiner();
  }
  void regler_editable(bool e) {
    _editable = e;
    redessiner();
  }
  bool editable() const { return _editable; }
  // Curseur : nombre de caractères avant lui. Le régler retire la sélection.
  int curseur() const { return _curseur; }
  void regler_curseur(int c);
  int nombre_caracteres() const;
  // Ce que le champ montre (le texte, ou le caractère secret répété).
  std::string texte_affiche() const;
  void regler_couleur_texte(glm::vec4 c) { regler_couleur_perso("texte", c); }

  // --- Sélection (en caractères, de l'ancre au curseur) ---
  bool a_selection() const { return _ancre != _curseur; }
  int selection_debut() const { return std::min(_ancre, _curseur); }
  int selection_fin() const { return std::max(_ancre, _curseur); }
  // Ancre en `de`, curseur en `a` (bornés au texte).
  void selectionner(int de, int a);
  void tout_selectionner() { selectionner(0, nombre_caracteres()); }
  void deselectionner() { selectionner(_curseur, _curseur); }
  // La sélection telle que le champ la montre : en saisie masquée, des caractères secrets.
  std::string texte_selectionne() const;

  // --- Curseur qui clignote (horloge réelle du moteur : il clignote aussi pendant la pause) ---
  static constexpr int CLIGNOTEMENT_MS = 530;
  // Le curseur est dessiné en ce moment : focus, champ éditable, phase allumée. Il se rallume à
  // chaque frappe ou déplacement.
  bool curseur_visible() const;

  // Pixels du texte passés à gauche de la zone de texte pour que le curseur reste visible.
  float defilement() const;

  Signal<const std::string&> texte_change;  // après une frappe
  Signal<const std::string&> valide;        // Entrée

 protected:
  void entree_gui(Evenement& e) override;
  void dessiner(Canevas& c) override;
  void avant_dessin() override;
  glm::vec2 taille_min_contenu() const override;
  void focus_change(bool) override;
  void apres_redimension() override { ajuster_defilement(); }
  void appui_annule() override { _selection_souris = false; }

 private:
  std::size_t octet(int caractere) const;
  // Remplace la sélection par `t` (filtré, borné à la longueur maximale) ; vrai si le texte change.
  bool inserer(const std::string& t);
  void effacer(int de, int a);
  // Déplace le curseur ; `etendre` garde l'ancre (Maj), sinon la sélection disparaît.
  void deplacer(int c, bool etendre);
  // Frontières de mot autour d'un caractère (sauts Ctrl et double clic), sur le texte affiché.
  int mot_precedent(int c) const;
  int mot_suivant(int c) const;
  // Abscisse (zone de texte, sans défilement) de chaque frontière de caractère du texte affiché.
  std::vector<float> bords() const;
  Rect2D zone_texte() const;
  int caractere_a(float x_local) const;  // frontière la plus proche
  void mot_sous(float x_local, int& de, int& a) const;
  void ajuster_defilement();
  void reveiller();  // curseur rallumé, phase du clignotement reprise à zéro
  void apres_edition(const std::string& avant);

  std::string _texte, _indication, _car_secret = "•";
  int _max = 0, _curseur = 0, _ancre = 0;
  bool _secret = false, _editable = true;
  bool _selection_souris = false;  // glisser de sélection en cours
  float _defil = 0.0f;
  std::int64_t _reveil_ms = 0;
  bool _curseur_dessine = false;
};

}  // namespace moteur
