#pragma once
// Liste de dessin 2D : ce que l'interface et les canevas produisent (en mémoire, sans GL)
// et que la passe 2D du rendu dessine par-dessus la vue 3D, lot après lot, dans l'ordre.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/image.h"

namespace moteur {

struct Sommet2D {
  glm::vec2 position;  // pixels de l'image rendue, origine en haut à gauche
  glm::vec2 uv{0.0f};
  glm::vec4 couleur{1.0f};
};

struct Lot2D {
  std::vector<Sommet2D> sommets;
  std::vector<std::uint32_t> indices;  // triangles
  std::shared_ptr<const Image> texture;  // nulle : blanc ; une image à 1 canal sert d'alpha (glyphes)
  bool additif = false;                  // mélange additif (sinon alpha)
  bool decoupe = false;                  // rectangle de découpe actif
  glm::vec4 rect_decoupe{0.0f};          // x, y, largeur, hauteur en pixels
};

struct ListeDessin2D {
  std::vector<Lot2D> lots;
  void vider() { lots.clear(); }
  // Lot courant compatible (même texture, même mélange, même découpe) ou nouveau lot.
  Lot2D& lot(const std::shared_ptr<const Image>& texture, bool additif, bool decoupe = false,
             glm::vec4 rect = glm::vec4(0.0f)) {
    if (!lots.empty()) {
      Lot2D& d = lots.back();
      if (d.texture == texture && d.additif == additif && d.decoupe == decoupe && (!decoupe || d.rect_decoupe == rect))
        return d;
    }
    Lot2D l;
    l.texture = texture;
    l.additif = additif;
    l.decoupe = decoupe;
    l.rect_decoupe = rect;
    lots.push_back(std::move(l));
    return lots.back();
  }
};

// Ce qui remplit la liste 2D à chaque image dessinée (l'interface s'y inscrit).
class SourceDessin2D {
 public:
  virtual ~SourceDessin2D() = default;
  // Taille de l'image rendue en pixels.
  virtual void remplir(ListeDessin2D& liste, glm::ivec2 taille_rendu) = 0;
};

}  // namespace moteur
