#pragma once
// Les petits outils des scénarios en ligne du robot : un corps de requête écrit clé après valeur et un
// booléen dit « oui »/« non ».
#include <string>
#include <utility>

#include "moteur/donnees/json.h"

namespace jeu {

namespace detail_corps {
inline void remplir(moteur::Json&) {}
template <class V, class... Reste>
void remplir(moteur::Json& j, const char* cle, V v, Reste... reste) {
  j[cle] = moteur::Json(std::move(v));
  remplir(j, reste...);
}
}  // namespace detail_corps

// Un corps de requête, clé après valeur (hors des routines : GCC y refuse les listes de textes).
template <class... Args>
moteur::Json corps(Args... args) {
  moteur::Json j = moteur::Json::object();
  detail_corps::remplir(j, args...);
  return j;
}

inline std::string oui(bool b) { return b ? "oui" : "non"; }

}  // namespace jeu
