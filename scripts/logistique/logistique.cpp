#include "scripts/logistique/logistique.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/combat/unite.h"

namespace jeu {

Logistique::Logistique() : ComposantBataille("Logistique") {}

// Appelé par le démarrage de la bataille ; les bases et convois arrivent avec la logistique.
void Logistique::preparer() {}

double Logistique::rayon_perimetre(int c) const {
  if (c < 0 || c >= 2) return RAYON_PERIMETRE;
  return RAYON_PERIMETRE + PAS_PERIMETRE * std::clamp(camps[c].niveau, 0, 3);
}

// Les postes avancés du génie comptent aussi, quand le génie les aura.
bool Logistique::dans_base(const Unite& u) const {
  if (!active(u.camp)) return false;
  const glm::vec3 b = camps[u.camp].base_pos;
  const glm::vec3 p = u.position();
  const double d = std::hypot(p.x - b.x, p.z - b.z);
  return d <= (u.aerien ? RAYON_PERIMETRE_AERIEN : rayon_perimetre(u.camp));
}

std::string Logistique::_mmss(double secondes) {
  const int s = static_cast<int>(std::floor(std::max(0.0, secondes)));
  return moteur::formater("%d:%02d", s / 60, s % 60);
}

}  // namespace jeu
