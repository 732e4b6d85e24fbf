#pragma once
// Grille des unités qui se poussent au sol, refaite une fois par image : chaque unité n'examine que
// ses voisines au lieu de toute la liste, dans le même ordre, donc avec la même somme.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"

namespace jeu {

class Unite;

class GrilleEspacement {
 public:
  // À refaire avant la prochaine question (une unité créée ou retirée).
  void invalider() { _image = ~std::uint64_t{0}; }
  // Refait la grille si l'image ou la liste a changé depuis la dernière fois.
  void preparer(const std::vector<moteur::Lien<Unite>>& unites, std::uint64_t image);
  // Les unités qui poussent (au sol, ni ouvrage ni épave mobile), dans l'ordre de la liste, dont la
  // case touche le carré de demi-côté `portee` autour de p, élargi du plus grand déplacement noté
  // depuis la construction : une voisine qui a roulé depuis n'est jamais perdue.
  const std::vector<const Unite*>& voisines(const glm::vec3& p, double portee);
  // Une unité a roulé de `d` mètres depuis la construction de la grille (chaque unité conduite le
  // dit ; une unité posée ailleurs par un autre composant n'est prise qu'à l'image suivante).
  void noter_deplacement(double d) { _deplacement_max = std::max(_deplacement_max, d); }

  double rayon_max = 0.0;  // plus grand rayon d'espacement parmi les unités qui poussent
  double taille_carte = 1500.0;  // côté de la carte de la bataille

 private:
  std::uint64_t _image = ~std::uint64_t{0};
  double _deplacement_max = 0.0;
  const void* _liste = nullptr;
  std::size_t _taille = 0;
  int _n = 1;
  double _cote = 40.0;
  std::vector<const Unite*> _unites;   // dans l'ordre de la liste
  std::vector<int> _debut;             // première entrée de chaque case dans _entrees
  std::vector<int> _entrees;           // indices dans _unites, croissants dans chaque case
  std::vector<int> _tampon;
  std::vector<int> _cases, _place;
  std::vector<const Unite*> _resultat;
  int _case(double v) const;
};

}  // namespace jeu
