/*
 * Sorts the ground units into square cells by counting sort, then answers proximity queries by
 * gathering the cells that a square touches. preparer must have run on the current list before
 * voisines, which reads the cell offsets it built and widens its search by the displacement noted
 * since.
 */
#include "scripts/combat/espacement.h"

#include <algorithm>
#include <cmath>

#include "scripts/champ/terrain.h"
#include "scripts/combat/unite.h"

namespace jeu {

// The map is centred on the origin: with 1500 m and 20 m cells, v = 0 gives floor(37.5) = 37.
// Positions off the map fall into the edge cells.
int GrilleEspacement::_case(double v) const {
  const int c = static_cast<int>(std::floor((v + taille_carte / 2.0) / _cote));
  return std::clamp(c, 0, _n - 1);
}

void GrilleEspacement::preparer(const std::vector<moteur::Lien<Unite>>& unites, std::uint64_t image) {
  if (image == _image && _liste == unites.data() && _taille == unites.size()) return;
  _image = image;
  _deplacement_max = 0.0;
  _liste = unites.data();
  _taille = unites.size();
  // Des cases de 20 m (au plus 100 de côté) : peu de voisines à examiner même dans une colonne serrée.
  _cote = std::max(20.0, taille_carte / 100.0);
  _n = std::max(1, static_cast<int>(std::ceil(taille_carte / _cote)));
  _unites.clear();
  rayon_max = 0.0;
  for (const auto& l : unites) {
    const Unite* u = l.get();
    if (!u || u->aerien || u->donnees->structure || (!u->vivant && !u->est_fixe())) continue;
    _unites.push_back(u);
    rayon_max = std::max(rayon_max, u->donnees->taille * Unite::ECHELLE * 1.3);
  }
  // Rangement par case (tri par comptage) : les indices restent croissants dans chaque case.
  _debut.assign(static_cast<std::size_t>(_n) * _n + 1, 0);
  std::vector<int>& cases = _cases;
  cases.resize(_unites.size());
  for (std::size_t i = 0; i < _unites.size(); ++i) {
    const glm::vec3 p = _unites[i]->position();
    cases[i] = _case(p.z) * _n + _case(p.x);
    // Counted one slot further so that the running sum yields starts: counts 2, 0, 3 become 0, 2,
    // 2, 5.
    ++_debut[cases[i] + 1];
  }
  for (std::size_t k = 1; k < _debut.size(); ++k) _debut[k] += _debut[k - 1];
  _entrees.assign(_unites.size(), 0);
  std::vector<int>& place = _place;
  // Write cursors, copied because filling advances them while _debut must stay intact.
  place.assign(_debut.begin(), _debut.end() - 1);
  for (std::size_t i = 0; i < _unites.size(); ++i) _entrees[place[cases[i]]++] = static_cast<int>(i);
}

const std::vector<const Unite*>& GrilleEspacement::voisines(const glm::vec3& p, double portee) {
  const double r = portee + _deplacement_max + 0.01;
  const int x0 = _case(p.x - r), x1 = _case(p.x + r), z0 = _case(p.z - r), z1 = _case(p.z + r);
  _tampon.clear();
  for (int j = z0; j <= z1; ++j)
    for (int i = x0; i <= x1; ++i) {
      const int c = j * _n + i;
      _tampon.insert(_tampon.end(), _entrees.begin() + _debut[c], _entrees.begin() + _debut[c + 1]);
    }
  // Cells are read row by row; sorting the indices restores list order.
  std::sort(_tampon.begin(), _tampon.end());
  _resultat.clear();
  for (int i : _tampon) _resultat.push_back(_unites[i]);
  // The next call overwrites this buffer.
  return _resultat;
}

}  // namespace jeu
