#pragma once
// Retour des gestes sur l'écran : anneaux qui s'élargissent et s'effacent là où tombe un appui, un
// clic ou un ordre, et boîte du rectangle de sélection tiré à la souris. Pixels de l'écran, sans
// l'échelle de l'interface ; temps réel, aussi pendant la pause.
#include <vector>

#include <glm/glm.hpp>

#include "moteur/maths/couleur.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/controle.h"

namespace jeu {

class AnneauAppui : public moteur::Controle {
 public:
  static constexpr double DUREE = 0.45;

  struct Anneau {
    glm::vec2 point{0.0f};
    moteur::Couleur couleur;
    double age = 0.0;
  };

  AnneauAppui();

  void montrer(glm::vec2 point, const moteur::Couleur& couleur);
  void rectangle(moteur::Rect2D r, bool visible);

  const std::vector<Anneau>& anneaux() const { return _anneaux; }
  const moteur::Rect2D& boite() const { return _boite; }
  bool boite_visible() const { return _boite_visible; }
  // Rien à faire ni à dessiner.
  bool au_repos() const { return _anneaux.empty() && !_boite_visible; }
  // Le dessin lui-même, sur n'importe quel canevas (essais).
  void dessiner_sur(moteur::Canevas& c) const;
  // Passages du dessin (un contrôle au repos n'en demande aucun).
  int dessins() const { return _dessins; }

 protected:
  void traiter(double delta) override;
  void dessiner(moteur::Canevas& c) override;

 private:
  std::vector<Anneau> _anneaux;
  moteur::Rect2D _boite;
  bool _boite_visible = false;
  int _dessins = 0;
};

}  // namespace jeu
