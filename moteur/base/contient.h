#pragma once
// La présence d'une valeur dans une suite (vecteur, tableau, liste), comparée par ==.
#include <algorithm>
#include <iterator>

namespace moteur {

template <class Suite, class Valeur>
bool contient(const Suite& suite, const Valeur& x) {
  return std::find(std::begin(suite), std::end(suite), x) != std::end(suite);
}

}  // namespace moteur
