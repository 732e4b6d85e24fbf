#pragma once
// Conteneurs : ils placent leurs enfants contrôles (boîtes, grille, flux, marge, panneau, centre,
// défilement). Les enfants cachés ne prennent pas de place.
#include "moteur/ui/controle.h"

namespace moteur {

enum class Alignement : std::uint8_t { debut, centre, fin };

class Conteneur : public Controle {
 public:
  explicit Conteneur(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"Conteneur"}; }

 protected:
  bool conteneur() const override { return true; }
  // Enfants qui prennent place (visibles, pas de haut niveau).
  std::vector<Controle*> enfants_places() const;
  // La plus grande taille minimale de ces enfants (ceux qui se superposent).
  glm::vec2 taille_min_enfants() const;
};

// Boîte : enfants les uns après les autres, séparés (constante « separation »).
class Boite : public Conteneur {
 public:
  Boite(bool verticale, std::string nom);
  bool verticale() const { return _verticale; }
  void regler_alignement(Alignement a) {
    _alignement = a;
    invalider_disposition();
  }
  Alignement alignement() const { return _alignement; }
  void regler_separation(int s) { regler_constante_perso("separation", s); }
  int separation() const { return constante_theme("separation", 4); }

 protected:
  glm::vec2 taille_min_contenu() const override;
  void disposer_enfants() override;

 private:
  bool _verticale;
  Alignement _alignement = Alignement::debut;
};

class BoiteV : public Boite {
 public:
  explicit BoiteV(std::string nom = {}) : Boite(true, nom.empty() ? "BoiteV" : std::move(nom)) {}
  std::vector<std::string> types_theme() const override { return {"BoiteV"}; }
};

class BoiteH : public Boite {
 public:
  explicit BoiteH(std::string nom = {}) : Boite(false, nom.empty() ? "BoiteH" : std::move(nom)) {}
  std::vector<std::string> types_theme() const override { return {"BoiteH"}; }
};

// Grille : enfants rangés ligne par ligne sur `colonnes` colonnes.
class Grille : public Conteneur {
 public:
  explicit Grille(std::string nom = {});
  void regler_colonnes(int c) {
    _colonnes = std::max(1, c);
    invalider_disposition();
  }
  int colonnes() const { return _colonnes; }
  std::vector<std::string> types_theme() const override { return {"Grille"}; }

 protected:
  glm::vec2 taille_min_contenu() const override;
  void disposer_enfants() override;

 private:
  void mesurer(std::vector<float>& l, std::vector<float>& h) const;
  int _colonnes = 1;
};

// Flux : enfants de gauche à droite, à la ligne quand la largeur est pleine.
class Flux : public Conteneur {
 public:
  explicit Flux(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"Flux"}; }
  void regler_alignement(Alignement a) {
    _alignement = a;
    invalider_disposition();
  }

 protected:
  glm::vec2 taille_min_contenu() const override;
  void disposer_enfants() override;
  void apres_redimension() override;

 private:
  // Positions des enfants pour une largeur ; rend la hauteur totale.
  float ranger(float largeur, std::vector<Rect2D>* rects) const;
  Alignement _alignement = Alignement::debut;
  float _largeur_rangee = -1.0f;
};

// Marge : enfants dans le rectangle rentré des constantes « marge_gauche », « marge_haut »…
class Marge : public Conteneur {
 public:
  explicit Marge(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"Marge"}; }
  void regler_marges(float gauche, float haut, float droite, float bas);

 protected:
  glm::vec2 taille_min_contenu() const override;
  void disposer_enfants() override;

 private:
  std::array<float, 4> marges() const;
};

// Panneau : un fond (style « panneau ») ; ses enfants se placent par leurs ancres.
class Panneau : public Controle {
 public:
  explicit Panneau(std::string nom = {}) : Controle(nom.empty() ? "Panneau" : std::move(nom)) {}
  std::vector<std::string> types_theme() const override { return {"Panneau"}; }

 protected:
  void dessiner(Canevas& c) override;
};

// Conteneur à panneau : le fond, et les enfants dans ses marges de contenu.
class ConteneurPanneau : public Conteneur {
 public:
  explicit ConteneurPanneau(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"ConteneurPanneau"}; }

 protected:
  glm::vec2 taille_min_contenu() const override;
  void disposer_enfants() override;
  void dessiner(Canevas& c) override;
};

// Centre : enfants à leur taille minimale, centrés.
class Centre : public Conteneur {
 public:
  explicit Centre(std::string nom = {}) : Conteneur(nom.empty() ? "Centre" : std::move(nom)) {}
  std::vector<std::string> types_theme() const override { return {"Centre"}; }

 protected:
  glm::vec2 taille_min_contenu() const override;
  void disposer_enfants() override;
};

// Défilement : un contenu plus grand que la vue, déplacé par la molette, le glisser ou le code.
class Defilement : public Conteneur {
 public:
  explicit Defilement(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"Defilement"}; }

  void regler_horizontal(bool actif) {
    _actif[0] = actif;
    invalider_disposition();
  }
  void regler_vertical(bool actif) {
    _actif[1] = actif;
    invalider_disposition();
  }
  float defilement_h() const;
  float defilement_v() const;
  void regler_defilement_h(float v);
  void regler_defilement_v(float v);
  float maximum_h() const;
  float maximum_v() const;
  // Au bout du contenu (vertical), à la prochaine disposition.
  void defiler_a_la_fin();
  // Défile juste assez pour que ce descendant soit entièrement dans la vue (ou son début, s'il
  // est plus grand qu'elle) ; faux s'il n'est pas dans ce défilement.
  bool rendre_visible(const Controle* c);
  // En train de défiler par un glisser.
  bool glisse() const { return _glisse; }
  // Pixels par cran de molette.
  static constexpr float PAS_MOLETTE = 40.0f;
  // Distance (pixels de l'écran) au-delà de laquelle un glisser né sur un enfant fait défiler.
  static constexpr float SEUIL_GLISSER = 8.0f;

 protected:
  glm::vec2 taille_min_contenu() const override;
  void disposer_enfants() override;
  void entree_gui(Evenement& e) override;
  bool intercepter_pointeur(Evenement& e) override;
  void appui_annule() override { _arme = _glisse = false; }
  void dessiner(Canevas& c) override;

 private:
  void borner();
  glm::vec2 _defil{0.0f};
  glm::vec2 _contenu{0.0f};
  std::array<bool, 2> _actif{true, true};
  bool _vers_la_fin = false;
  // Glisser : armé à l'appui, pris au-delà du seuil ; le contenu suit alors le pointeur depuis
  // le point d'appui.
  bool _arme = false, _glisse = false;
  glm::vec2 _depart{0.0f}, _defil_depart{0.0f};
};

}  // namespace moteur
