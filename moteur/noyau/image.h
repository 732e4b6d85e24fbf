#pragma once
// Image : pixels en mémoire (1 ou 4 canaux, 8 bits), partagée entre textures, polices et captures.
// Le rendu la téléverse quand sa version change : modifier les pixels puis appeler modifiee().
#include <cstdint>
#include <memory>
#include <vector>

#include "moteur/base/objet.h"

namespace moteur {

class Image : public Objet {
 public:
  Image() = default;
  Image(int largeur, int hauteur, int canaux) { redimensionner(largeur, hauteur, canaux); }

  void redimensionner(int largeur, int hauteur, int canaux) {
    _l = largeur;
    _h = hauteur;
    _c = canaux;
    _pixels.assign(static_cast<std::size_t>(largeur) * hauteur * canaux, 0);
    modifiee();
  }
  int largeur() const { return _l; }
  int hauteur() const { return _h; }
  int canaux() const { return _c; }
  std::vector<std::uint8_t>& pixels() { return _pixels; }
  const std::vector<std::uint8_t>& pixels() const { return _pixels; }
  std::uint8_t* pixel(int x, int y) { return _pixels.data() + (static_cast<std::size_t>(y) * _l + x) * _c; }
  const std::uint8_t* pixel(int x, int y) const {
    return _pixels.data() + (static_cast<std::size_t>(y) * _l + x) * _c;
  }
  // Copie en mémoire, indépendante : mêmes dimensions, pixels et réglages, une identité neuve ; la
  // modifier ensuite ne touche pas l'image d'origine (ni sa texture).
  std::shared_ptr<Image> copie() const {
    auto c = std::make_shared<Image>();
    c->_l = _l;
    c->_h = _h;
    c->_c = _c;
    c->_pixels = _pixels;
    c->filtre = filtre;
    c->repetee = repetee;
    return c;
  }
  // Mêmes dimensions, mêmes canaux, mêmes octets.
  bool memes_pixels(const Image& autre) const {
    return _l == autre._l && _h == autre._h && _c == autre._c && _pixels == autre._pixels;
  }
  // À appeler après une modification des pixels : le rendu met la texture à jour sur place.
  void modifiee() { ++_version; }
  std::uint64_t version() const { return _version; }
  // Filtrage linéaire (sinon au plus proche) et répétition.
  bool filtre = true;
  bool repetee = false;

 private:
  int _l = 0, _h = 0, _c = 4;
  std::vector<std::uint8_t> _pixels;
  std::uint64_t _version = 1;
};

using ImagePartagee = std::shared_ptr<Image>;

}  // namespace moteur
