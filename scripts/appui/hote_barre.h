#pragma once
// Ce qu'un composant donne à la barre d'actions de l'interface (`BarreActions`) pour y poser ses
// boutons (robots et radios, drone à fibre, appui hors carte), et ce que l'interface de la bataille lui
// prête pour les bâtir. L'appui n'inclut pas l'interface : les bâtisseurs partagés passent par des fonctions.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "moteur/ui/style_boite.h"

namespace moteur {
class Bouton;
class Controle;
}  // namespace moteur

namespace jeu {

class Unite;

// Les bâtisseurs de l'interface, prêtés à la construction des boîtes du coin bas droit.
struct AtelierBarre {
  // La racine de l'interface (en unités d'interface), où les boîtes se posent.
  moteur::Lien<moteur::Controle> racine;
  // Un bouton de l'interface : texte, action, taille minimale ; il ne prend jamais le focus.
  std::function<std::unique_ptr<moteur::Bouton>(const std::string&, std::function<void()>, glm::vec2)> bouton;
  // Un style de boîte : fond, rayon des coins, bord (transparent : sans bord).
  std::function<moteur::StylePartage(const moteur::Couleur&, float, const moteur::Couleur&)> style;
  // Appareil tactile : pas d'indice de touche sur les boutons.
  bool tactile = false;
  // Le bord gauche (unités d'interface) que les boîtes du coin bas droit ne passent pas : la minicarte
  // et la plus étroite place du panneau de la sélection à sa droite.
  std::function<float()> bord_gauche;
  // La marge que la barre garde au bord droit (12 sans elle) : plus large quand une colonne de
  // l'interface se tient à côté de la barre, faute de place au-dessus.
  std::function<float()> marge_droite;
};

// Un composant qui héberge ses boutons dans la barre d'actions. La barre l'appelle, dans l'ordre
// robots, drone à fibre, appui hors carte ; le composant décide seul de la visibilité et des textes.
class HoteBarre {
 public:
  virtual ~HoteBarre() = default;
  // Une fois, à la construction de la barre : ajoute ses boutons (cachés) au bout de la rangée, qui
  // passe à la ligne quand elle est pleine.
  virtual void boutons(AtelierBarre& hud, moteur::Controle& rangee) = 0;
  // À chaque rafraîchissement de la barre (chaque image, aussi en pause), avec les unités choisies
  // encore là et vivantes. Un texte ne s'écrit que s'il change.
  virtual void maj_boutons(const std::vector<Unite*>& selection) = 0;
};

}  // namespace jeu
