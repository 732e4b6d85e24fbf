#pragma once
// Marques au sol de l'appui : anneaux plats et croix, sans lumière ni ombre, posés sur la bataille.
#include <memory>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud3d.h"

namespace moteur {
class Materiau;
}  // namespace moteur

namespace jeu {

namespace marques_sol {

// Une surface sans lumière, de la couleur et de l'opacité données.
std::shared_ptr<moteur::Materiau> materiau_plat(const moteur::Couleur& c, float opacite);
// Un anneau plat (rayons intérieur et extérieur, m) à `pos`, sous `parent`.
moteur::Lien<moteur::Noeud3D> anneau(moteur::Noeud& parent, const glm::vec3& pos, float interieur, float exterieur,
                                     const std::shared_ptr<moteur::Materiau>& mat);
// Un anneau plat et une croix de deux barres (longueur, largeur, épaisseur) tournées de 45° et 135°.
moteur::Lien<moteur::Noeud3D> anneau_croix(moteur::Noeud& parent, const glm::vec3& pos, float interieur,
                                           float exterieur, glm::vec3 barre, const std::shared_ptr<moteur::Materiau>& mat);

}  // namespace marques_sol

}  // namespace jeu
