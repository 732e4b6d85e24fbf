#pragma once
// Autres contrôles : barre de progression, liste d'options déroulante, compteur, rectangle de
// couleur, rectangle d'image et contrôle dessiné par le code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"

namespace moteur {

// Barre de progression : fond (style « fond ») et remplissage (style « remplissage »).
class BarreProgression : public Controle {
 public:
  explicit BarreProgression(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"BarreProgression"}; }
  void regler_min(double v);
  void regler_max(double v);
  void regler_valeur(double v);
  void regler_pas(double p) { _pas = p; }  // 0 : continu
  double min() const { return _min; }
  double max() const { return _max; }
  double valeur() const { return _valeur; }
  // Part remplie, 0 à 1.
  double ratio() const;
  void regler_pourcentage(bool m);
  bool pourcentage() const { return _pourcentage; }
  std::string texte_pourcentage() const;
  // Raccourci : remplissage d'une couleur (copie du style du thème, ou un style plat).
  void regler_couleur_remplissage(glm::vec4 c);

 protected:
  void dessiner(Canevas& c) override;
  glm::vec2 taille_min_contenu() const override;

 private:
  double _min = 0, _max = 100, _valeur = 0, _pas = 0.01;
  bool _pourcentage = true;
};

class ListeOptions;

// Menu ouvert d'une liste d'options (au-dessus de tout, à la position du bouton).
class MenuOptions : public Controle {
 public:
  explicit MenuOptions(ListeOptions& liste);
  std::vector<std::string> types_theme() const override { return {"MenuOptions"}; }
  // Rectangle global de l'élément i (pour viser un élément).
  Rect2D rect_element_global(int i) const;
  int element_survole() const { return _survol; }

 protected:
  void entree_gui(Evenement& e) override;
  void dessiner(Canevas& c) override;
  glm::vec2 taille_min_contenu() const override;

 private:
  float hauteur_element() const;
  int element_a(glm::vec2 local) const;
  ListeOptions& _liste;
  int _survol = -1;
};

// Liste d'options : un bouton qui montre l'élément choisi et ouvre la liste.
class ListeOptions : public Bouton {
 public:
  explicit ListeOptions(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"ListeOptions", "Bouton"}; }

  void ajouter_element(std::string texte, int id = -1);
  void effacer_elements();
  int nombre_elements() const { return static_cast<int>(_elements.size()); }
  const std::string& texte_element(int i) const { return _elements.at(i).texte; }
  int id_element(int i) const { return _elements.at(i).id; }
  // Choisit l'élément (sans signal) ; -1 : aucun.
  void selectionner(int i);
  int selection() const { return _selection; }
  int id_selection() const { return _selection >= 0 ? _elements[_selection].id : -1; }

  void ouvrir();
  void fermer();
  bool ouverte() const;
  MenuOptions* menu() const { return _menu; }

  Signal<int> element_choisi;  // indice choisi par l'utilisateur

 protected:
  void dessiner(Canevas& c) override;
  float reserve_droite() const override { return 18.0f; }
  glm::vec2 taille_min_contenu() const override;

 private:
  friend class MenuOptions;
  void choisir(int i);
  // Largeur du plus long élément dans cette police, à la taille de la liste.
  float largeur_elements(const Police& p) const;
  struct Element {
    std::string texte;
    int id;
  };
  std::vector<Element> _elements;
  int _selection = -1;
  MenuOptions* _menu = nullptr;  // enfant possédé
};

// Compteur : valeur numérique bornée, réglée par pas avec les flèches, la molette ou les touches.
class Compteur : public Controle {
 public:
  explicit Compteur(std::string nom = {});
  std::vector<std::string> types_theme() const override { return {"Compteur", "ChampTexte"}; }
  void regler_min(double v);
  void regler_max(double v);
  void regler_pas(double p);
  // Borne et arrondit au pas ; émet valeur_changee si elle change.
  void regler_valeur(double v);
  double valeur() const { return _valeur; }
  double min() const { return _min; }
  double max() const { return _max; }
  double pas() const { return _pas; }
  void regler_prefixe(std::string p) {
    _prefixe = std::move(p);
    redessiner();
  }
  void regler_suffixe(std::string s) {
    _suffixe = std::move(s);
    redessiner();
  }
  std::string texte_affiche() const;
  // Zones des flèches (locales) : haut puis bas.
  Rect2D zone_fleche(bool haut) const;

  Signal<double> valeur_changee;

 protected:
  void entree_gui(Evenement& e) override;
  void dessiner(Canevas& c) override;
  glm::vec2 taille_min_contenu() const override;

 private:
  double _min = 0, _max = 100, _pas = 1, _valeur = 0;
  std::string _prefixe, _suffixe;
};

// Rectangle d'une couleur.
class RectCouleur : public Controle {
 public:
  explicit RectCouleur(glm::vec4 couleur = glm::vec4(1.0f), std::string nom = {});
  void regler_couleur(glm::vec4 c) {
    _couleur = c;
    redessiner();
  }
  glm::vec4 couleur() const { return _couleur; }

 protected:
  void dessiner(Canevas& c) override;

 private:
  glm::vec4 _couleur;
};

enum class Etirement : std::uint8_t {
  etirer,               // remplit le rectangle
  garder,               // taille de l'image, en haut à gauche
  garder_centre,        // taille de l'image, centrée
  garder_aspect,        // aussi grand que possible sans déformer, en haut à gauche
  garder_aspect_centre, // idem, centrée
  garder_aspect_couvrir // couvre le rectangle sans déformer (découpé)
};

// Rectangle d'image.
class RectTexture : public Controle {
 public:
  explicit RectTexture(std::string nom = {});
  void regler_image(std::shared_ptr<const Image> i);
  const std::shared_ptr<const Image>& image() const { return _image; }
  void regler_etirement(Etirement e) {
    _etirement = e;
    redessiner();
  }
  // La taille de l'image ne compte plus dans la taille minimale.
  void regler_ignorer_taille_image(bool i) {
    _ignorer_taille = i;
    invalider_disposition();
  }
  // Rectangle (local) où l'image est dessinée, et sa région en UV.
  void zone_dessin(Rect2D& rect, Rect2D& uv) const;

  // Image à partir de pixels (largeur × hauteur × canaux octets, ligne après ligne).
  static std::shared_ptr<Image> image_depuis_pixels(int largeur, int hauteur, int canaux,
                                                    const std::vector<std::uint8_t>& pixels);

 protected:
  void dessiner(Canevas& c) override;
  glm::vec2 taille_min_contenu() const override;

 private:
  std::shared_ptr<const Image> _image;
  Etirement _etirement = Etirement::etirer;
  bool _ignorer_taille = false;
};

// Contrôle dessiné par le code : ses rappels de dessin et d'entrée. Le dessin est gardé d'une
// image à l'autre : appeler redessiner() pour que le rappel repasse.
class ControleDessine : public Controle {
 public:
  explicit ControleDessine(std::string nom = {});
  std::function<void(Canevas&)> rappel_dessin;
  std::function<void(Evenement&)> rappel_entree;
  // Nombre de passages du rappel de dessin.
  int dessins() const { return _dessins; }

 protected:
  void dessiner(Canevas& c) override;
  void entree_gui(Evenement& e) override;

 private:
  int _dessins = 0;
};

}  // namespace moteur
