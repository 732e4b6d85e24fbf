#pragma once
// Les unités encore là d'une liste de la bataille, qu'elle tienne des pointeurs ou des liens.
#include <vector>

#include "moteur/base/objet.h"

namespace jeu {

class Unite;

inline Unite* vers_unite(Unite* u) { return u; }
inline Unite* vers_unite(const moteur::Lien<Unite>& l) { return l.get(); }

// Dans l'ordre de la liste, sans les unités parties. Le résultat ne sert que dans l'image en cours :
// il n'est jamais gardé d'une image à l'autre (ce sont les listes qui tiennent des liens).
template <class Liste>
std::vector<Unite*> unites_de(const Liste& liste) {
  std::vector<Unite*> r;
  r.reserve(liste.size());
  for (const auto& e : liste)
    if (Unite* u = vers_unite(e)) r.push_back(u);
  return r;
}

}  // namespace jeu
