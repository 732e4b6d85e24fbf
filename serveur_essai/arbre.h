#pragma once
// Un arbre de recherche persistant (tas-arbre à copie de chemin) : le copier ne coûte qu'un pointeur, et
// poser ou ôter une clé ne recopie que les nœuds du chemin qui y mène ; les copies partagent tout le reste
// et ne voient jamais les changements l'une de l'autre. Les priorités se tirent de la clé : un même
// ensemble de clés donne toujours le même arbre.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace serveur {

inline std::uint64_t melanger(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline std::uint64_t priorite_de(std::int64_t k) { return melanger(static_cast<std::uint64_t>(k)); }
inline std::uint64_t priorite_de(int k) { return priorite_de(static_cast<std::int64_t>(k)); }
inline std::uint64_t priorite_de(double k) { return melanger(std::bit_cast<std::uint64_t>(k)); }
template <class A, class B>
std::uint64_t priorite_de(const std::pair<A, B>& p) {
  return melanger(priorite_de(p.first) * 31u ^ priorite_de(p.second));
}

template <class K, class V>
class Arbre {
  struct Noeud {
    K cle;
    V val;
    std::uint64_t prio;
    std::shared_ptr<const Noeud> g, d;
    std::size_t n;
  };
  using P = std::shared_ptr<const Noeud>;

 public:
  class iterateur {
   public:
    iterateur() = default;
    const K& cle() const { return _pile.back()->cle; }
    const V& valeur() const { return _pile.back()->val; }
    iterateur& operator++() {
      const Noeud* x = _pile.back();
      _pile.pop_back();
      descendre(x->d.get());
      return *this;
    }
    bool fini() const { return _pile.empty(); }
    bool operator==(const iterateur& o) const {
      return _pile.empty() ? o._pile.empty() : !o._pile.empty() && _pile.back() == o._pile.back();
    }

   private:
    friend class Arbre;
    // La racine tenue garde en vie la version parcourue, même si l'arbre change pendant le parcours.
    explicit iterateur(P racine) : _racine(std::move(racine)) { _pile.reserve(40); }
    void descendre(const Noeud* x) {
      for (; x; x = x->g.get()) _pile.push_back(x);
    }
    P _racine;
    std::vector<const Noeud*> _pile;
  };

  std::size_t size() const { return taille(_r); }
  bool empty() const { return !_r; }
  void vider() { _r.reset(); }

  const V* trouver(const K& k) const {
    for (const Noeud* x = _r.get(); x;) {
      if (k < x->cle) x = x->g.get();
      else if (x->cle < k) x = x->d.get();
      else return &x->val;
    }
    return nullptr;
  }
  void poser(const K& k, V v) {
    if (trouver(k)) {
      _r = remplacer(_r, k, std::move(v));
      return;
    }
    auto [a, b] = couper(_r, k, false);
    _r = joindre(joindre(a, faire(k, std::move(v), priorite_de(k), nullptr, nullptr)), b);
  }
  void oter(const K& k) {
    if (!trouver(k)) return;
    auto [a, bc] = couper(_r, k, false);
    auto [b, c] = couper(bc, k, true);
    _r = joindre(a, c);
  }
  // Le nombre de clés plus petites que `k` quand elle y est, size() sinon.
  std::size_t rang(const K& k) const {
    std::size_t avant = 0;
    for (const Noeud* x = _r.get(); x;) {
      if (k < x->cle) {
        x = x->g.get();
      } else if (x->cle < k) {
        avant += taille(x->g) + 1;
        x = x->d.get();
      } else {
        return avant + taille(x->g);
      }
    }
    return size();
  }
  // La valeur de la i-ième clé (i < size()).
  const V& kieme(std::size_t i) const {
    const Noeud* x = _r.get();
    for (;;) {
      const std::size_t g = taille(x->g);
      if (i < g) {
        x = x->g.get();
      } else if (i == g) {
        return x->val;
      } else {
        i -= g + 1;
        x = x->d.get();
      }
    }
  }

  iterateur begin() const {
    iterateur it(_r);
    it.descendre(_r.get());
    return it;
  }
  iterateur end() const { return iterateur(); }
  // La première clé qui n'est pas plus petite que `k`.
  iterateur depuis(const K& k) const {
    iterateur it(_r);
    for (const Noeud* x = _r.get(); x;) {
      if (x->cle < k) {
        x = x->d.get();
      } else {
        it._pile.push_back(x);
        x = x->g.get();
      }
    }
    return it;
  }

 private:
  static std::size_t taille(const P& p) { return p ? p->n : 0; }
  static P faire(const K& k, V v, std::uint64_t prio, P g, P d) {
    const std::size_t n = 1 + taille(g) + taille(d);
    return std::make_shared<const Noeud>(Noeud{k, std::move(v), prio, std::move(g), std::move(d), n});
  }
  static P avec(const P& x, P g, P d) { return faire(x->cle, x->val, x->prio, std::move(g), std::move(d)); }
  // (clés < k, clés ≥ k) ; `inclure` : (clés ≤ k, clés > k).
  static std::pair<P, P> couper(const P& t, const K& k, bool inclure) {
    if (!t) return {};
    const bool a_gauche = inclure ? !(k < t->cle) : t->cle < k;
    if (a_gauche) {
      auto [a, b] = couper(t->d, k, inclure);
      return {avec(t, t->g, std::move(a)), std::move(b)};
    }
    auto [a, b] = couper(t->g, k, inclure);
    return {std::move(a), avec(t, std::move(b), t->d)};
  }
  // Toutes les clés de `a` avant celles de `b`.
  static P joindre(const P& a, const P& b) {
    if (!a) return b;
    if (!b) return a;
    if (a->prio >= b->prio) return avec(a, a->g, joindre(a->d, b));
    return avec(b, joindre(a, b->g), b->d);
  }
  static P remplacer(const P& t, const K& k, V v) {
    if (k < t->cle) return avec(t, remplacer(t->g, k, std::move(v)), t->d);
    if (t->cle < k) return avec(t, t->g, remplacer(t->d, k, std::move(v)));
    return faire(k, std::move(v), t->prio, t->g, t->d);
  }

  P _r;
};

}  // namespace serveur
