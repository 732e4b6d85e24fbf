#pragma once
// Tache<T> : routines C++20 qui attendent (secondes réelles ou de jeu, image suivante,
// signal, résultat ultérieur). Une routine lancée par un noeud finit avec lui.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "moteur/noyau/arbre.h"
#include "moteur/noyau/signal.h"

namespace moteur {

namespace detail {

struct PromesseBase {
  std::coroutine_handle<> suite;  // routine qui attend celle-ci
  Noeud* proprietaire = nullptr;  // noeud qui possède la routine racine
  bool racine = false;

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct Fin {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromesseBase& p = h.promise();
      if (p.suite) return p.suite;
      if (p.racine && p.proprietaire) {
        p.proprietaire->oublier_routine(h);
        h.destroy();
      }
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  Fin final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { std::terminate(); }
};

template <class P>
Noeud* proprietaire_de(std::coroutine_handle<P> h) {
  if constexpr (std::is_base_of_v<PromesseBase, P>)
    return h.promise().proprietaire;
  else
    return nullptr;
}

// Attente enregistrée dans l'arbre ; abandonnée si la routine est détruite avant.
struct AttenteBase {
  std::shared_ptr<Attente> a;
  AttenteBase() = default;
  AttenteBase(AttenteBase&& o) noexcept : a(std::move(o.a)) {}
  ~AttenteBase() {
    if (a) a->active = false;
  }
  template <class P>
  void enregistrer(std::coroutine_handle<P> h) {
    a->routine = h;
    Noeud* proprietaire = proprietaire_de(h);
    a->a_proprietaire = proprietaire != nullptr;
    a->proprietaire = proprietaire;
    if (Arbre* arbre = Arbre::courant()) arbre->ajouter_attente(a);
  }
};

}  // namespace detail

namespace detail {

template <class T>
struct PromesseTache;

// Ce que toutes les tâches partagent : la poignée possédée et l'attente par une autre routine.
template <class T>
class TacheBase {
 public:
  using poignee = std::coroutine_handle<PromesseTache<T>>;

  explicit TacheBase(poignee h) : _h(h) {}
  TacheBase(TacheBase&& o) noexcept : _h(std::exchange(o._h, {})) {}
  TacheBase& operator=(TacheBase&& o) noexcept {
    if (this != &o) {
      if (_h) _h.destroy();
      _h = std::exchange(o._h, {});
    }
    return *this;
  }
  ~TacheBase() {
    if (_h) _h.destroy();
  }

  bool await_ready() const noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> appelant) noexcept {
    _h.promise().suite = appelant;
    _h.promise().proprietaire = proprietaire_de(appelant);
    return _h;
  }
  poignee liberer_poignee() { return std::exchange(_h, {}); }

 protected:
  poignee _h;
};

}  // namespace detail

template <class T = void>
class Tache : public detail::TacheBase<T> {
 public:
  using promise_type = detail::PromesseTache<T>;
  using detail::TacheBase<T>::TacheBase;
  T await_resume() { return std::move(*this->_h.promise().valeur); }
};

template <>
class Tache<void> : public detail::TacheBase<void> {
 public:
  using promise_type = detail::PromesseTache<void>;
  using detail::TacheBase<void>::TacheBase;
  void await_resume() noexcept {}
};

namespace detail {

template <class T>
struct PromesseTache : PromesseBase {
  std::optional<T> valeur;
  Tache<T> get_return_object() { return Tache<T>(std::coroutine_handle<PromesseTache>::from_promise(*this)); }
  template <class U>
  void return_value(U&& v) {
    valeur.emplace(std::forward<U>(v));
  }
};

template <>
struct PromesseTache<void> : PromesseBase {
  Tache<void> get_return_object() {
    return Tache<void>(std::coroutine_handle<PromesseTache>::from_promise(*this));
  }
  void return_void() {}
};

}  // namespace detail

template <class T>
void Noeud::lancer(Tache<T> t) {
  auto h = t.liberer_poignee();
  if (!h) return;
  h.promise().racine = true;
  h.promise().proprietaire = this;
  _routines.push_back(h);
  h.resume();  // la routine court jusqu'à sa première attente
}

// --- Attentes ---

// Attend `s` secondes de temps réel (compte aussi pendant la pause, ignore l'échelle).
struct attendre_reel : detail::AttenteBase {
  explicit attendre_reel(double s) {
    a = std::make_shared<Attente>();
    a->restant = s;
    a->options = OptionsTemps::reel();
  }
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    enregistrer(h);
  }
  void await_resume() const noexcept {}
};

// Attend `s` secondes de temps de jeu (× échelle globale) ; compte aussi pendant la pause
// sauf si `pendant_pause` vaut false.
struct attendre_jeu : detail::AttenteBase {
  explicit attendre_jeu(double s, bool pendant_pause = true) {
    a = std::make_shared<Attente>();
    a->restant = s;
    a->options = {true, pendant_pause};
  }
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    enregistrer(h);
  }
  void await_resume() const noexcept {}
};

// Attend l'image suivante.
struct image_suivante : detail::AttenteBase {
  image_suivante() {
    a = std::make_shared<Attente>();
    a->image = true;
  }
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    enregistrer(h);
  }
  void await_resume() const noexcept {}
};

// Attend la prochaine émission d'un signal ; rend ses arguments.
template <class... Args>
struct attendre_signal : detail::AttenteBase {
  using Valeurs = std::tuple<std::decay_t<Args>...>;
  explicit attendre_signal(Signal<Args...>& s) : _signal(&s), _valeurs(std::make_shared<std::optional<Valeurs>>()) {
    a = std::make_shared<Attente>();
    a->externe = true;
    a->options = OptionsTemps::reel();
  }
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    enregistrer(h);
    std::weak_ptr<Attente> faible = a;
    auto valeurs = _valeurs;
    auto* sig = _signal;
    auto numero = std::make_shared<int>(0);
    *numero = sig->connecter([faible, valeurs, sig, numero](Args... args) {
      if (auto at = faible.lock()) {
        if (at->active && !at->pret) {
          valeurs->emplace(args...);
          at->pret = true;
        }
      }
      sig->deconnecter(*numero);
    });
  }
  Valeurs await_resume() { return _valeurs->has_value() ? std::move(**_valeurs) : Valeurs{}; }

 private:
  Signal<Args...>* _signal;
  std::shared_ptr<std::optional<Valeurs>> _valeurs;
};

// Résultat ultérieur (une réponse du réseau…) : `definir` le rend ; `co_await futur` l'attend.
template <class T>
class Futur {
  struct Etat;  // déclarée ici : l'attendeur la nomme avant sa définition (exigé par clang)

 public:
  Futur() : _etat(std::make_shared<Etat>()) {}
  void definir(T v) {
    if (_etat->valeur) return;
    _etat->valeur.emplace(std::move(v));
    if (auto at = _etat->attente.lock()) at->pret = true;
  }
  bool pret() const { return _etat->valeur.has_value(); }
  const T& valeur() const { return *_etat->valeur; }

  struct Attendeur : detail::AttenteBase {
    std::shared_ptr<typename Futur::Etat> etat;
    bool await_ready() const noexcept { return etat->valeur.has_value(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      a = std::make_shared<Attente>();
      a->externe = true;
      enregistrer(h);
      etat->attente = a;
    }
    T await_resume() { return *etat->valeur; }
  };
  Attendeur operator co_await() const {
    Attendeur at;
    at.etat = _etat;
    return at;
  }

 private:
  struct Etat {
    std::optional<T> valeur;
    std::weak_ptr<Attente> attente;
  };
  std::shared_ptr<Etat> _etat;
};

}  // namespace moteur
