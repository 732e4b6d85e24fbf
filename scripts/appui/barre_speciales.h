#pragma once
// Ce que la barre d'actions demande aux forces spéciales (se déguiser, démasquer, lancer une munition
// rôdeuse). Tant que `Speciales` ne sait pas le faire, l'appel se lit « absent » : le bouton qui en
// dépend reste caché et rien ne part ; il se branche de lui-même quand l'appel existe.
#include <concepts>
#include <string>

#include <glm/glm.hpp>

#include "scripts/appui/speciales.h"

namespace jeu {

class Unite;

namespace barre {

template <class S>
constexpr bool sait_deguiser = requires(S& s, Unite* u) {
  { s.deguiser(u) } -> std::convertible_to<std::string>;
};
template <class S>
constexpr bool sait_lancer = requires(S& s, Unite* u, glm::vec3 z) {
  { s.lancer_rodeuse(u, z) } -> std::convertible_to<Unite*>;
};
template <class S>
constexpr bool sait_demasquer = requires(S& s, Unite& u) { s.demasquer(u, std::string()); };

// "" ou le refus des règles des forces spéciales.
template <class S>
std::string deguiser(S& s, Unite* u) {
  if constexpr (sait_deguiser<S>) return s.deguiser(u);
  else return {};
}
// La munition lancée, ou rien.
template <class S>
Unite* lancer(S& s, Unite* u, glm::vec3 zone) {
  if constexpr (sait_lancer<S>) return s.lancer_rodeuse(u, zone);
  else return nullptr;
}
template <class S>
void demasquer(S& s, Unite& u, const std::string& cause) {
  if constexpr (sait_demasquer<S>) s.demasquer(u, cause);
}

}  // namespace barre

}  // namespace jeu
