#pragma once
// ChampTexte : saisie d'une ligne (indication, longueur maximale, saisie masquée, curseur).
// Il prend le texte des événements de saisie et les touches d'édition quand il a le focus ;
// Entrée valide.
#include <string>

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
  // Curseur : nombre de caractères avant lui.
  int curseur() const { return _curseur; }
  void regler_curseur(int c);
  int nombre_caracteres() const;
  // Ce que le champ montre (le texte, ou le caractère secret répété).
  std::string texte_affiche() const;
  void regler_couleur_texte(glm::vec4 c) { regler_couleur_perso("texte", c); }

  Signal<const std::string&> texte_change;  // après une frappe
  Signal<const std::string&> valide;        // Entrée

 protected:
  void entree_gui(Evenement& e) override;
  void dessiner(Canevas& c) override;
  glm::vec2 taille_min_contenu() const override;
  void focus_change(bool) override { redessiner(); }

 private:
  std::size_t octet(int caractere) const;
  void inserer(const std::string& t);
  void effacer(int de, int a);

  std::string _texte, _indication, _car_secret = "•";
  int _max = 0, _curseur = 0;
  bool _secret = false, _editable = true;
};

}  // namespace moteur
