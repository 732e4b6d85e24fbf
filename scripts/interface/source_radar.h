#pragma once
// La minicarte de la bataille : l'image d'état-major du champ, faite une fois à la préparation.
#include <memory>

namespace moteur {
class Image;
}

namespace jeu {

class Terrain;

// 176 × 176 pixels sur tout le champ (colonne = x, ligne = z, depuis -DEMI) : papier, eau, bois,
// estompage du relief, courbes de niveau (une maîtresse sur cinq) et route. Opaque.
std::shared_ptr<moteur::Image> image_carte_etat_major(const Terrain& t);

}  // namespace jeu
