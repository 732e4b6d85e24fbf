#pragma once
// Les unités encore là d'une liste de la bataille, qu'elle tienne des pointeurs ou des liens.
#include <cstddef>
#include <iterator>
#include <vector>

#include "moteur/base/objet.h"

namespace jeu {

class Unite;

inline Unite* vers_unite(Unite* u) { return u; }
inline Unite* vers_unite(const moteur::Lien<Unite>& l) { return l.get(); }

// Instantané des unités d'une liste, dans son ordre : des liens copiés à l'appel (la liste peut
// changer pendant qu'on le parcourt), lus à chaque pas ; une unité libérée depuis est sautée.
// La conversion en std::vector<Unite*> sert aux appels qui prennent une liste d'unités.
class UnitesDe {
  using Liens = std::vector<moteur::Lien<Unite>>;

 public:
  class iterateur {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Unite*;
    using difference_type = std::ptrdiff_t;
    using pointer = Unite* const*;
    using reference = Unite*;

    iterateur() = default;
    iterateur(Liens::const_iterator i, Liens::const_iterator fin) : _i(i), _fin(fin) { _sauter(); }
    Unite* operator*() const { return _i->get(); }
    iterateur& operator++() {
      ++_i;
      _sauter();
      return *this;
    }
    iterateur operator++(int) {
      iterateur avant = *this;
      ++*this;
      return avant;
    }
    bool operator==(const iterateur& b) const { return _i == b._i; }

   private:
    void _sauter() {
      while (_i != _fin && !_i->valide()) ++_i;
    }
    Liens::const_iterator _i, _fin;
  };
  using iterator = iterateur;
  using const_iterator = iterateur;
  using value_type = Unite*;

  template <class Liste>
  explicit UnitesDe(const Liste& liste) {
    _liens.reserve(liste.size());
    for (const auto& e : liste)
      if (Unite* u = vers_unite(e)) _liens.emplace_back(u);
  }

  iterateur begin() const { return {_liens.begin(), _liens.end()}; }
  iterateur end() const { return {_liens.end(), _liens.end()}; }
  bool empty() const { return begin() == end(); }
  std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
  // La dernière unité encore là (nulle s'il n'y en a plus), lue dans son lien au moment de l'appel.
  Unite* back() const {
    for (auto l = _liens.rbegin(); l != _liens.rend(); ++l)
      if (l->valide()) return l->get();
    return nullptr;
  }
  operator std::vector<Unite*>() const { return {begin(), end()}; }
  bool operator==(const std::vector<Unite*>& v) const { return std::vector<Unite*>(*this) == v; }

 private:
  Liens _liens;
};

template <class Liste>
UnitesDe unites_de(const Liste& liste) {
  return UnitesDe(liste);
}

}  // namespace jeu
