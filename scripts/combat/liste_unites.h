#pragma once
// Les unités d'une liste de la racine (unités, sélection) en pointeurs, les absentes sautées : la
// racine les range en pointeurs ou en liens, les composants les parcourent de la même façon.
#include <vector>

#include "moteur/noyau/objet.h"

namespace jeu {

class Unite;

inline Unite* _brut(Unite* u) { return u; }
inline Unite* _brut(const moteur::Lien<Unite>& l) { return l.get(); }

template <class Liste>
std::vector<Unite*> pointeurs(const Liste& liste) {
  std::vector<Unite*> v;
  v.reserve(liste.size());
  for (const auto& e : liste)
    if (Unite* u = _brut(e)) v.push_back(u);
  return v;
}

}  // namespace jeu
