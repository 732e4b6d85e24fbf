#pragma once
// La carte des secteurs de l'écran de campagne : une grille d'hexagones pointe en haut sur une carte
// d'état-major, chaque secteur teint de la couleur de son détenteur, les routes des compagnies en
// flèches pointillées, les pions (trois au plus par secteur) et le contour du secteur choisi.
// Elle ne lit que la vue de la campagne, la fiche typée que le service tient (`FicheVue`, lue et vérifiée à
// l'arrivée de la réponse), qu'elle met à sa mesure : un secteur hors de la grille qu'elle dessine n'est ni
// dessiné ni suivi, les textes et les losanges sont bornés.
// Coordonnées de la carte : unités d'interface, origine en haut à gauche du contrôle.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/signal.h"
#include "moteur/maths/couleur.h"
#include "moteur/ui/controle.h"
#include "scripts/enligne/fiches_campagne.h"

namespace jeu {

// Un texte venu d'un autre joueur ou du serveur, prêt à montrer tel quel : la règle unique des textes du
// serveur à l'écran (moteur::texte_ecran), au plus `max` caractères.
std::string texte_affichable(std::string_view t, std::size_t max = 40);

// Un secteur tel que la carte le dessine : son entrée de la carte et son état, vérifiés.
struct SecteurVue {
  bool valide = false;  // entrée de la carte placée dans la grille que la carte dessine
  int col = 0, lig = 0;
  std::string nom, terrain;
  int valeur = 0;
  bool majeur = false;
  std::string proprio;  // clé de coalition, "" neutre
  bool vu = false;
  std::optional<double> prise;  // 0..1, seulement pendant une prise
  std::string prise_par;
  bool bataille = false;
  bool operator==(const SecteurVue&) const = default;
};

// Une compagnie telle que la carte la dessine. `secteur` vaut −1 quand la vue en donne un que la carte ne
// dessine pas ; `chemin` s'arrête au premier tel secteur.
struct CompagnieVue {
  int secteur = -1;
  std::vector<int> chemin;
  double progres = 0.0;
  bool moi = false, alliance = false, delegue_a_moi = false, kostrava = false, dispersee = false,
       en_bataille = false;
  std::string coalition, joueur, nom;
  std::optional<int> force, force_approx;
  bool operator==(const CompagnieVue&) const = default;
};

struct VueCarte {
  bool a_carte = false;  // la vue porte une liste de secteurs
  std::vector<SecteurVue> secteurs;
  std::vector<CompagnieVue> compagnies;
  std::string ma_coalition;  // celle du joueur (enregistrement « moi »)
  bool operator==(const VueCarte&) const = default;

  // La fiche de la vue, déjà vérifiée : seulement mise à la mesure de la carte.
  static VueCarte lire(const FicheVue& vue);
  bool secteur_valide(int i) const {
    return i >= 0 && i < static_cast<int>(secteurs.size()) && secteurs[static_cast<std::size_t>(i)].valide;
  }
};

// Un pion placé : la compagnie (position dans la liste de la vue) et son centre.
struct PionPlace {
  int compagnie = -1;
  glm::vec2 pos{0.0f};
};
// Le « +%d » d'un secteur qui tient plus de trois compagnies.
struct SurplusPions {
  int secteur = -1;
  int nombre = 0;
};

// Texte et couleurs d'un pion.
struct AspectPion {
  std::string texte;
  moteur::Couleur bord, fond, encre;
  bool rectangle = false;  // compagnie propre ou amie ; sinon hexagone allongé
  float trait = 1.5f;
};

class CarteSecteurs : public moteur::Controle {
 public:
  explicit CarteSecteurs(std::string nom = "Carte");

  // Nouvelle vue de la campagne : relue, puis redessinée seulement si ce que la carte montre change.
  void regler_vue(const FicheVue& vue);
  const VueCarte& vue() const { return _vue; }
  // Rayon et centres pour la taille actuelle du contrôle (redessine s'ils changent).
  void _calculer_centres();
  // Contour du secteur choisi (−1 : aucun) ; redessine s'il change.
  void regler_selection(int i);
  // Le secteur sous ce point de la carte, −1 si aucun centre n'est assez près.
  int secteur_sous(glm::vec2 p) const;
  // Centre du secteur i à l'écran (échelle de l'interface comprise) ; (0, 0) hors de la liste.
  glm::vec2 point_ecran(int i) const;

  moteur::Couleur _couleur_secteur(int i) const;
  // Teinte d'un secteur tenu par cette coalition (le papier pour toute autre clé).
  static moteur::Couleur couleur_coalition(const std::string& cle);
  static std::array<glm::vec2, 6> _hexagone(glm::vec2 c, float r);
  int _rang(const CompagnieVue& c) const;
  AspectPion aspect_pion(const CompagnieVue& c) const;
  // Les pions de la vue (au plus trois par secteur, rangés) et les surplus, sans rien dessiner.
  void placer_pions(std::vector<PionPlace>& pions, std::vector<SurplusPions>& surplus) const;
  static constexpr float DEMI_PION = 9.0f;  // la moitié de la hauteur d'un pion
  // Le haut et le bas (y) du nom du secteur de ce centre.
  glm::vec2 bande_nom(glm::vec2 centre) const;

  // Dessin complet ; public pour les essais qui l'enregistrent.
  void dessiner(moteur::Canevas& c) override;

  // Un appui (bouton gauche ou doigt) sur la carte : le secteur touché, −1 pour aucun.
  moteur::Signal<int> secteur_touche;

  std::vector<glm::vec2> centres;
  float rayon = 60.0f;
  int selection = -1;
  int dessins = 0;  // dessins faits (un par redessin demandé)

 protected:
  void entree_gui(moteur::Evenement& e) override;
  void apres_redimension() override;
  // Les libellés du carroyage et les pions au bord restent dans la carte.
  bool decoupe_propre() const override { return true; }

 private:
  void _pion(moteur::Canevas& c, glm::vec2 pos, const CompagnieVue& cie, const moteur::Police& police) const;
  void _epees(moteur::Canevas& c, glm::vec2 p) const;
  void _motif_terrain(moteur::Canevas& c, glm::vec2 centre, const std::string& terrain) const;
  void _routes(moteur::Canevas& c) const;

  VueCarte _vue;
};

// Part d'une surface de cette taille qu'aucun des rectangles ne couvre, mesurée sur une grille de points
// depuis (2, 2) tous les 6 px.
double part_libre(const std::vector<moteur::Rect2D>& couvertes, glm::vec2 taille);

}  // namespace jeu
