/*
 * Keeps a list of timed rings and one selection box; adding a ring, changing the box or ageing the
 * rings requests a redraw, which paints from that state without altering it.
 */
#include "scripts/interface/anneau_appui.h"

#include <algorithm>

#include "moteur/noyau/arbre.h"

namespace jeu {

AnneauAppui::AnneauAppui() : Controle("AnneauAppui") {
  regler_preregle(moteur::Preregle::rect_plein);
  regler_filtre_souris(moteur::FiltreSouris::ignore);
}

void AnneauAppui::montrer(glm::vec2 point, const moteur::Couleur& couleur) {
  _anneaux.push_back({point, couleur, 0.0});
  redessiner();
}

void AnneauAppui::rectangle(moteur::Rect2D r, bool visible) {
  _boite = r;
  _boite_visible = visible;
  redessiner();
}

void AnneauAppui::traiter(double delta) {
  // Au repos, rien : la surcouche ne coûte rien.
  if (au_repos()) return;
  // Le pas de l'image sans l'échelle du temps : les anneaux durent 0,45 s réelles à toute vitesse.
  const double echelle = arbre() ? arbre()->echelle_temps() : 1.0;
  // At a time scale of 2, a delta of 0.1 gives 0.05 s; the 0.01 floor prevents division by zero.
  const double reel = delta / std::max(echelle, 0.01);
  for (Anneau& a : _anneaux) a.age += reel;
  std::erase_if(_anneaux, [](const Anneau& a) { return a.age >= DUREE; });
  // Needed even when the last ring was just erased, since the next call may return early.
  redessiner();
}

void AnneauAppui::dessiner(moteur::Canevas& c) {
  ++_dessins;
  dessiner_sur(c);
}

void AnneauAppui::dessiner_sur(moteur::Canevas& c) const {
  if (_boite_visible) {
    c.rectangle(_boite, {0.5f, 0.85f, 1.0f, 0.12f}, true);
    c.rectangle(_boite, {0.6f, 0.9f, 1.0f, 0.9f}, false, 2.0f);
  }
  for (const Anneau& a : _anneaux) {
    const float t = static_cast<float>(std::clamp(a.age / DUREE, 0.0, 1.0));
    // Halfway through, t = 0.5 gives size 29, alpha 0.5 and width 3.
    c.anneau(a.point, 14.0f + 30.0f * t, 40, a.couleur.avec_alpha(1.0f - t).vec(), 4.0f * (1.0f - t) + 1.0f, true);
  }
}

}  // namespace jeu
