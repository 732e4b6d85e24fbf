#pragma once
// Canevas : dessin 2D (traits, formes, texte, textures, boîtes) vers une liste de dessin.
// Sert aux contrôles (en coordonnées locales) et aux surcouches dessinées par-dessus la vue 3D.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/dessin2d.h"

namespace moteur {

class Police;
struct StyleBoite;

// Rectangle : coin haut gauche et taille.
struct Rect2D {
  glm::vec2 position{0.0f};
  glm::vec2 taille{0.0f};
  glm::vec2 fin() const { return position + taille; }
  glm::vec2 centre() const { return position + taille * 0.5f; }
  bool contient(glm::vec2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + taille.x && p.y < position.y + taille.y;
  }
  Rect2D intersection(const Rect2D& b) const;
  glm::vec4 vec() const { return {position.x, position.y, taille.x, taille.y}; }
  bool operator==(const Rect2D&) const = default;
};

// Options d'un trait à plusieurs points.
struct OptionsTrait {
  bool lisse = false;           // anticrénelage (frange de 1 pixel)
  bool joints_arrondis = false;
  bool bouts_arrondis = false;
  bool ferme = false;           // relie le dernier point au premier
};

class Canevas {
 public:
  explicit Canevas(ListeDessin2D& liste) : _liste(&liste) {}
  // Les primitives sont virtuelles : un canevas d'essai peut noter ce qu'on lui demande de dessiner.
  virtual ~Canevas() = default;

  // Transformation des points : sortie = origine + echelle × point.
  void regler_transformation(glm::vec2 origine, glm::vec2 echelle) {
    _origine = origine;
    _echelle = echelle;
  }
  glm::vec2 echelle() const { return _echelle; }
  // Découpe (rectangle en pixels de sortie) ; false la retire.
  void regler_decoupe(bool active, Rect2D rect = {});
  // Mélange additif des primitives suivantes.
  void regler_additif(bool a) { _additif = a; }
  bool additif() const { return _additif; }
  // Opacité appliquée à chaque primitive suivante (multiplie l'alpha).
  void regler_opacite(float o) { _opacite = o; }
  float opacite() const { return _opacite; }
  // Couleur multipliée à toutes les primitives (modulation).
  void regler_modulation(glm::vec4 m) { _modulation = m; }

  // --- Traits ---
  virtual void ligne(glm::vec2 a, glm::vec2 b, glm::vec4 couleur, float largeur = 1.0f, bool lisse = false);
  // Tirets de longueur `tiret` séparés d'autant.
  virtual void ligne_pointillee(glm::vec2 a, glm::vec2 b, glm::vec4 couleur, float largeur = 1.0f, float tiret = 2.0f,
                        bool lisse = false);
  virtual void polyligne(const std::vector<glm::vec2>& points, glm::vec4 couleur, float largeur = 1.0f,
                 OptionsTrait o = {});
  // Une couleur par point : rampe d'opacité ou de teinte le long du trait.
  virtual void polyligne_couleurs(const std::vector<glm::vec2>& points, const std::vector<glm::vec4>& couleurs,
                          float largeur = 1.0f, OptionsTrait o = {});
  // Arc de `debut` à `fin` (radians, sens des aiguilles à l'écran) en `segments` segments.
  virtual void arc(glm::vec2 centre, float rayon, float debut, float fin, int segments, glm::vec4 couleur,
           float largeur = 1.0f, bool lisse = false);
  virtual void anneau(glm::vec2 centre, float rayon, int segments, glm::vec4 couleur, float largeur = 1.0f,
              bool lisse = false);

  // --- Formes pleines ---
  virtual void polygone(const std::vector<glm::vec2>& points, glm::vec4 couleur, bool lisse = false);
  virtual void polygone_couleurs(const std::vector<glm::vec2>& points, const std::vector<glm::vec4>& couleurs);
  virtual void rectangle(Rect2D r, glm::vec4 couleur, bool plein = true, float largeur = 1.0f);
  virtual void cercle(glm::vec2 centre, float rayon, glm::vec4 couleur, int segments = 0, bool lisse = true);

  // --- Texte (position : début de la ligne de base) ---
  virtual void texte(const Police& police, glm::vec2 position, std::string_view texte, int taille, glm::vec4 couleur,
             float contour = 0.0f, glm::vec4 couleur_contour = {0, 0, 0, 1}, const Police* secours = nullptr);
  static float largeur_texte(const Police& police, std::string_view texte, int taille,
                             const Police* secours = nullptr);

  // --- Images ---
  // `region` : partie de l'image en UV (0..1).
  void texture(const std::shared_ptr<const Image>& image, Rect2D r, glm::vec4 modulation = glm::vec4(1.0f),
               Rect2D region = {{0, 0}, {1, 1}});
  void boite(const StyleBoite& style, Rect2D r);

  // --- Bas niveau : triangles en coordonnées d'entrée ---
  void triangles(const std::vector<Sommet2D>& sommets, const std::vector<std::uint32_t>& indices,
                 const std::shared_ptr<const Image>& texture = nullptr);

  ListeDessin2D& liste() { return *_liste; }

 private:
  glm::vec2 transformer(glm::vec2 p) const { return _origine + _echelle * p; }
  glm::vec4 teinte(glm::vec4 c) const { return c * _modulation * glm::vec4(1, 1, 1, _opacite); }
  Lot2D& lot(const std::shared_ptr<const Image>& texture);
  // Bande le long des points, largeur constante ; jonctions en onglet.
  void bande(const std::vector<glm::vec2>& pts, const std::vector<glm::vec4>& couleurs, float largeur, bool ferme,
             bool lisse);
  float pixel() const;  // un pixel de sortie dans les coordonnées d'entrée
  // Secteur plein de `balayage` radians (signé) à partir de l'angle `debut`.
  void eventail(glm::vec2 centre, float rayon, float debut, float balayage, glm::vec4 couleur);

  ListeDessin2D* _liste;
  glm::vec2 _origine{0.0f}, _echelle{1.0f};
  bool _decoupe = false;
  Rect2D _rect_decoupe;
  bool _additif = false;
  float _opacite = 1.0f;
  glm::vec4 _modulation{1.0f};
};

// Triangulation d'un polygone simple (oreilles) : indices des triangles.
std::vector<std::uint32_t> trianguler(const std::vector<glm::vec2>& points);

}  // namespace moteur
