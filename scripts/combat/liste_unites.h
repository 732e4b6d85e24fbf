#pragma once
// Les unités encore là d'une liste de la bataille, qu'elle tienne des pointeurs ou des liens. Qui lit la
// bataille en lecture seule n'en reçoit que des unités en lecture (`UnitesLues`, `LiensLus`).
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

#include "moteur/base/objet.h"

namespace jeu {

class Unite;

inline Unite* vers_unite(Unite* u) { return u; }
inline const Unite* vers_unite(const Unite* u) { return u; }
inline Unite* vers_unite(const moteur::Lien<Unite>& l) { return l.get(); }
inline const Unite* vers_unite(const moteur::Lien<const Unite>& l) { return l.get(); }
// Un lien tenu ne donne son unité à changer que par une liste tenue modifiable.
inline Unite* vers_unite(moteur::LienTenu<Unite>& l) { return l.get(); }
inline const Unite* vers_unite(const moteur::LienTenu<Unite>& l) { return l.get(); }

// Instantané des unités d'une liste, dans son ordre : des liens copiés à l'appel (la liste peut
// changer pendant qu'on le parcourt), lus à chaque pas ; une unité libérée depuis est sautée.
// La conversion en std::vector<U*> sert aux appels qui prennent une liste d'unités. `U` est `Unite`, ou
// `const Unite` pour une liste lue.
template <class U>
class SuiteUnites {
  using Liens = std::vector<moteur::Lien<U>>;

 public:
  class iterateur {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = U*;
    using difference_type = std::ptrdiff_t;
    using pointer = U* const*;
    using reference = U*;

    iterateur() = default;
    iterateur(typename Liens::const_iterator i, typename Liens::const_iterator fin) : _i(i), _fin(fin) { _sauter(); }
    U* operator*() const { return _i->get(); }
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
    typename Liens::const_iterator _i, _fin;
  };
  using iterator = iterateur;
  using const_iterator = iterateur;
  using value_type = U*;

  template <class Liste>
  explicit SuiteUnites(Liste&& liste) {
    _liens.reserve(liste.size());
    for (auto&& e : liste)
      if (U* u = vers_unite(e)) _liens.emplace_back(u);
  }

  iterateur begin() const { return {_liens.begin(), _liens.end()}; }
  iterateur end() const { return {_liens.end(), _liens.end()}; }
  bool empty() const { return begin() == end(); }
  std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
  // La dernière unité encore là (nulle s'il n'y en a plus), lue dans son lien au moment de l'appel.
  U* back() const {
    for (auto l = _liens.rbegin(); l != _liens.rend(); ++l)
      if (l->valide()) return l->get();
    return nullptr;
  }
  operator std::vector<U*>() const { return {begin(), end()}; }
  bool operator==(const std::vector<U*>& v) const { return std::vector<U*>(*this) == v; }

 private:
  Liens _liens;
};

using UnitesDe = SuiteUnites<Unite>;
using UnitesLues = SuiteUnites<const Unite>;

// Une liste de liens de la bataille vue sans la copier, en lecture : chaque lien rendu ne donne son
// unité qu'en lecture (nulle une fois libérée, comme le lien de la liste).
class LiensLus {
  using Liens = std::vector<moteur::Lien<Unite>>;

 public:
  class iterateur {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = moteur::Lien<const Unite>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = moteur::Lien<const Unite>;

    iterateur() = default;
    explicit iterateur(Liens::const_iterator i) : _i(i) {}
    moteur::Lien<const Unite> operator*() const { return *_i; }
    iterateur& operator++() {
      ++_i;
      return *this;
    }
    iterateur operator++(int) {
      iterateur avant = *this;
      ++_i;
      return avant;
    }
    bool operator==(const iterateur& b) const { return _i == b._i; }

   private:
    Liens::const_iterator _i;
  };
  using iterator = iterateur;
  using const_iterator = iterateur;
  using value_type = moteur::Lien<const Unite>;

  explicit LiensLus(const Liens& liste) : _liste(&liste) {}

  iterateur begin() const { return iterateur(_liste->begin()); }
  iterateur end() const { return iterateur(_liste->end()); }
  bool empty() const { return _liste->empty(); }
  std::size_t size() const { return _liste->size(); }
  moteur::Lien<const Unite> operator[](std::size_t i) const { return (*_liste)[i]; }
  moteur::Lien<const Unite> front() const { return _liste->front(); }
  moteur::Lien<const Unite> back() const { return _liste->back(); }

 private:
  const Liens* _liste;
};

// L'instantané d'une liste : en lecture si ses éléments ne donnent leurs unités qu'en lecture.
template <class Liste>
auto unites_de(Liste&& liste) {
  using U = std::remove_pointer_t<decltype(vers_unite(*std::begin(liste)))>;
  return SuiteUnites<U>(liste);
}

}  // namespace jeu
