#pragma once
// Tache<T> : routines C++20 qui attendent (secondes réelles ou de jeu, image suivante,
// signal, résultat ultérieur). Une routine lancée par un noeud finit avec lui ; une sous-routine
// finit aussi avec le noeud sur lequel elle tourne.
#include <algorithm>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "moteur/base/signal.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/temps.h"

namespace moteur {

// Preuve que la fermeture d'un lambda vit aussi longtemps que sa routine : seul `Noeud::lancer(appelable)`,
// qui garde l'appelable avec la routine, en fait une et la passe au lambda. Un lambda qui capture et qui est
// une routine la prend en paramètre (`n->lancer([x](FermetureTenue) -> Tache<> {…})`) ; sans elle, il ne
// se compile pas (voir PromesseCommune). Il peut la passer à un lambda que sa fermeture garde.
class FermetureTenue {
 public:
  FermetureTenue(const FermetureTenue&) = default;

 private:
  friend class Noeud;
  template <class F>
  friend FermetureTenue tenue(F& f);
  FermetureTenue() = default;
};

// La preuve pour un lambda nommé, attendu pendant que sa variable vit (dans la routine qui l'a
// déclaré) : `co_await f(tenue(f), …)`. Elle ne se prend que d'une variable, jamais d'un temporaire.
template <class F>
FermetureTenue tenue(F& f) {
  (void)f;
  return FermetureTenue{};
}

// Condition qu'une routine interroge jusqu'à ce qu'elle tienne (une attente bornée d'un état) : un
// appelable qui rend un booléen. Sous GCC 12 (la construction ordinaire), un agrégat temporaire créé
// dans l'expression d'un co_await, et la fermeture d'un lambda en est un, voit ses membres détruits deux
// fois : un Lien capturé par valeur y lâche deux fois sa référence au bloc de vie de l'objet, qui est
// libéré pendant qu'une liste de l'arbre le désigne encore. Une condition ne se fait donc d'un
// temporaire que si rien n'est à détruire dans sa fermeture (captures par référence, `this`, pointeurs,
// nombres) ; une fermeture qui capture un Lien, une chaîne ou un vecteur par valeur est nommée avant
// l'attente (`auto voit = [k] {…}; co_await attendre(voit, …)`), elle est alors copiée.
class Condition {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Condition> &&
             std::is_invocable_r_v<bool, std::remove_cvref_t<F>&>)
  Condition(F&& f) : _f(std::forward<F>(f)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "condition faite d'une fermeture temporaire qui a des captures à détruire : dans un co_await, "
                  "GCC 12 les détruirait deux fois ; nommer le lambda avant l'attente, ou capturer par référence");
  }
  bool operator()() const { return _f(); }

 private:
  std::function<bool()> _f;
};

namespace detail {

struct AttendeurTacheBase;

// Ce que toutes les promesses partagent : la chaîne des appelants, le noeud propriétaire de la
// routine racine et l'hôte (le noeud sur lequel ce cadre tourne).
struct PromesseBase {
  std::coroutine_handle<> moi;
  std::coroutine_handle<> suite;       // routine qui attend celle-ci
  PromesseBase* appelant = nullptr;    // sa promesse
  AttendeurTacheBase* attendeur = nullptr;  // la Tache attendue, dans le cadre de l'appelant
  Noeud* proprietaire = nullptr;       // noeud qui possède la routine racine
  // Noeud sur lequel tourne ce cadre : l'objet d'une méthode (ou le premier paramètre `Noeud&`
  // d'une fonction), sinon l'hôte de l'appelant, sinon le propriétaire.
  Noeud* hote = nullptr;
  bool racine = false;
  bool inscrite = false;  // dans hote->_invites (hôte différent du propriétaire)
  std::shared_ptr<void> garde;  // appelable tenu en vie (Noeud::lancer(F))

  PromesseBase() = default;
  PromesseBase(const PromesseBase&) = delete;
  ~PromesseBase() { desinscrire(); }

  void inscrire() {
    if (inscrite || !hote || hote == proprietaire) return;
    hote->_invites.push_back(this);
    inscrite = true;
  }
  void desinscrire() {
    if (!inscrite) return;
    auto& v = hote->_invites;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    inscrite = false;
  }

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct Fin {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      PromesseBase& p = h.promise();
      // Finie, elle ne touche plus à son hôte : sa mort ne doit plus l'interrompre (la Tache qui la
      // tient peut survivre à l'attente).
      p.desinscrire();
      if (p.suite) return p.suite;
      if (p.racine) {
        if (p.proprietaire) p.proprietaire->oublier_routine(h);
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
PromesseBase* promesse_de(std::coroutine_handle<P> h) {
  if constexpr (std::is_base_of_v<PromesseBase, P>)
    return &h.promise();
  else
    return nullptr;
}

// Inscrit une attente dans l'arbre de l'hôte : elle est figée quand l'hôte est désactivé ou hors de
// l'arbre, suit son mode pendant la pause et meurt avec le cadre qui attend (défini avec l'arbre).
void inscrire_attente(const std::shared_ptr<Attente>& a, std::coroutine_handle<> h, PromesseBase* p);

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
    inscrire_attente(a, h, promesse_de(h));
  }
};

// Côté appelant d'une sous-routine : si l'hôte de celle-ci meurt, elle est détruite et l'appelant
// reprend à l'image suivante avec une valeur par défaut.
struct AttendeurTacheBase {
  std::shared_ptr<Attente> reprise;
  bool interrompue = false;
  AttendeurTacheBase() = default;
  AttendeurTacheBase(AttendeurTacheBase&&) noexcept {}
  virtual ~AttendeurTacheBase() {
    if (reprise) reprise->active = false;
  }
  virtual void detruire_attendue() = 0;
  void interrompre(PromesseBase& attendue) {
    std::coroutine_handle<> appelant = attendue.suite;
    PromesseBase* pa = attendue.appelant;
    detruire_attendue();
    interrompue = true;
    reprise = std::make_shared<Attente>();
    reprise->externe = true;
    reprise->pret = true;
    inscrire_attente(reprise, appelant, pa);
  }
};

template <class T>
struct PromesseTache;

// Ce que toutes les tâches partagent : la poignée possédée et l'attente par une autre routine.
template <class T>
class TacheBase : public AttendeurTacheBase {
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
  ~TacheBase() override {
    if (_h) _h.destroy();
  }

  bool await_ready() const noexcept { return false; }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> appelant) noexcept {
    PromesseTache<T>& p = _h.promise();
    PromesseBase* pa = promesse_de(appelant);
    p.suite = appelant;
    p.appelant = pa;
    p.attendeur = this;
    p.proprietaire = pa ? pa->proprietaire : nullptr;
    if (!p.hote) p.hote = pa ? pa->hote : nullptr;
    p.inscrire();
    return _h;
  }
  poignee liberer_poignee() { return std::exchange(_h, {}); }
  void detruire_attendue() override {
    if (_h) std::exchange(_h, {}).destroy();
  }

 protected:
  poignee _h;
};

}  // namespace detail

// Le résultat d'une routine interrompue (son hôte est mort) est la valeur par défaut de T.
template <class T = void>
class Tache : public detail::TacheBase<T> {
 public:
  using promise_type = detail::PromesseTache<T>;
  using detail::TacheBase<T>::TacheBase;
  T await_resume() {
    if (this->interrompue || !this->_h || !this->_h.promise().valeur) return T{};
    return std::move(*this->_h.promise().valeur);
  }
};

template <>
class Tache<void> : public detail::TacheBase<void> {
 public:
  using promise_type = detail::PromesseTache<void>;
  using detail::TacheBase<void>::TacheBase;
  void await_resume() noexcept {}
};

namespace detail {

// Promesse : une méthode d'un noeud (ou une fonction dont le premier paramètre est un `Noeud&`)
// tourne sur ce noeud.
// (Le type d'un lambda est incomplet dans son propre corps : il n'est pas un noeud.)
template <class Soi>
concept TypeComplet = requires { sizeof(Soi); };
template <class Soi>
concept NoeudHote = TypeComplet<std::remove_cvref_t<Soi>> && std::derived_from<std::remove_cvref_t<Soi>, Noeud>;

// Le type de la fermeture d'un lambda, reconnu à son nom (GCC : « <lambda(…)> », clang : « (lambda at …) »).
// Dans le corps du lambda, sa fermeture n'est pas encore un type complet : la contrainte ne lit que son
// nom ; sa taille (une fermeture sans capture fait un octet) se lit dans le corps du constructeur, que le
// compilateur instancie à la fin de l'unité de traduction.
template <class Soi>
constexpr bool est_fermeture() {
  constexpr std::string_view n = __PRETTY_FUNCTION__;
  constexpr std::size_t fin = n.rfind(']');
  if (fin == std::string_view::npos || fin < 2) return false;
  return (n.find("<lambda(") != std::string_view::npos && n.substr(fin - 2, 2) == ")>") ||
         (n.find("(lambda at ") != std::string_view::npos && n[fin - 1] == ')');
}
template <class Soi>
concept Fermeture = std::is_class_v<std::remove_cvref_t<Soi>> && est_fermeture<std::remove_cvref_t<Soi>>();
template <class... A>
inline constexpr bool porte_tenue = (std::is_same_v<std::remove_cvref_t<A>, FermetureTenue> || ...);

// Ce que les deux promesses partagent : l'hôte pris du premier paramètre et la tâche rendue.
template <class T>
struct PromesseCommune : PromesseBase {
  PromesseCommune() = default;
  template <class Soi, class... A>
    requires NoeudHote<Soi>
  explicit PromesseCommune(Soi& soi, A&&...) {
    hote = const_cast<Noeud*>(static_cast<const Noeud*>(&soi));
  }
  // Un lambda qui capture et qui est une routine lit ses captures dans sa fermeture à chaque reprise :
  // faite d'un temporaire (`lancer(lambda_qui_capture())`, `Tache<> t = [x]() -> Tache<> {…}();`), la
  // routine lirait une fermeture morte. Il ne se construit donc qu'avec un paramètre FermetureTenue,
  // que seul `Noeud::lancer(appelable)` sait faire, et qui tient la fermeture en vie.
  template <class Soi, class... A>
    requires Fermeture<Soi>
  explicit PromesseCommune(Soi&, A&&...) {
    static_assert(sizeof(std::remove_cvref_t<Soi>) <= 1 || porte_tenue<A...>,
                  "routine faite d'un lambda qui capture : ses captures mourraient avec la fermeture temporaire ; "
                  "la lancer par lancer(appelable), le lambda prenant un moteur::FermetureTenue, ou passer les "
                  "valeurs en paramètres d'un lambda sans capture");
  }
  Tache<T> get_return_object() {
    auto h = std::coroutine_handle<PromesseTache<T>>::from_promise(static_cast<PromesseTache<T>&>(*this));
    moi = h;
    return Tache<T>(h);
  }
};

template <class T>
struct PromesseTache : PromesseCommune<T> {
  using PromesseCommune<T>::PromesseCommune;
  std::optional<T> valeur;
  template <class U>
  void return_value(U&& v) {
    valeur.emplace(std::forward<U>(v));
  }
};

template <>
struct PromesseTache<void> : PromesseCommune<void> {
  using PromesseCommune<void>::PromesseCommune;
  void return_void() {}
};

}  // namespace detail

template <class H>
void Noeud::lancer_poignee(H h) {
  if (!h) return;
  auto& p = h.promise();
  p.racine = true;
  p.proprietaire = this;
  if (!p.hote) p.hote = this;
  // Un noeud qui meurt ne lance plus rien ; une routine sur un hôte mourant non plus.
  if (_fin_vie || p.hote->_fin_vie) {
    h.destroy();
    return;
  }
  p.inscrire();
  _routines.push_back(h);
  h.resume();  // la routine court jusqu'à sa première attente
}

template <class T>
void Noeud::lancer(Tache<T> t) {
  lancer_poignee(t.liberer_poignee());
}

template <class F>
  requires std::is_invocable_v<F&> || std::is_invocable_v<F&, FermetureTenue>
void Noeud::lancer(F f) {
  auto garde = std::make_shared<F>(std::move(f));
  auto t = [&] {
    if constexpr (std::is_invocable_v<F&, FermetureTenue>)
      return (*garde)(FermetureTenue{});
    else
      return (*garde)();
  }();
  auto h = t.liberer_poignee();
  if (!h) return;
  h.promise().garde = garde;
  lancer_poignee(h);
}

// --- Attentes ---

// Attend `s` secondes de temps réel (ignore l'échelle). Pendant la pause : selon le mode de l'hôte.
struct attendre_reel : detail::AttenteBase {
  explicit attendre_reel(double s, EnPause p = EnPause::selon_mode) {
    a = std::make_shared<Attente>();
    a->restant = s;
    a->options = OptionsTemps::reel().en_pause(p);
  }
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    enregistrer(h);
  }
  void await_resume() const noexcept {}
};

// Attend `s` secondes de temps de jeu (× échelle globale). Pendant la pause : selon le mode de l'hôte.
struct attendre_jeu : detail::AttenteBase {
  explicit attendre_jeu(double s, EnPause p = EnPause::selon_mode) {
    a = std::make_shared<Attente>();
    a->restant = s;
    a->options = OptionsTemps::jeu().en_pause(p);
  }
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    enregistrer(h);
  }
  void await_resume() const noexcept {}
};

// Attend l'image suivante (où l'hôte tourne).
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

// Attend la prochaine émission d'un signal ; rend ses arguments. L'abonnement part avec la routine.
template <class... Args>
struct attendre_signal : detail::AttenteBase {
  using Valeurs = std::tuple<std::decay_t<Args>...>;
  explicit attendre_signal(Signal<Args...>& s)
      : _signal(&s), _vie_signal(s.garde()), _valeurs(std::make_shared<std::optional<Valeurs>>()) {
    a = std::make_shared<Attente>();
    a->externe = true;
  }
  attendre_signal(attendre_signal&& o) noexcept
      : detail::AttenteBase(std::move(o)),
        _signal(o._signal),
        _vie_signal(std::move(o._vie_signal)),
        _valeurs(std::move(o._valeurs)),
        _numero(std::exchange(o._numero, 0)) {}
  ~attendre_signal() {
    // La routine meurt avant l'émission : on ne laisse pas d'abonnement derrière soi.
    if (_numero != 0)
      if (auto v = _vie_signal.lock(); v && *v) _signal->deconnecter(_numero);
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
    _numero = *numero;
  }
  Valeurs await_resume() {
    _numero = 0;  // déjà déconnecté par l'émission
    return _valeurs->has_value() ? std::move(**_valeurs) : Valeurs{};
  }

 private:
  Signal<Args...>* _signal;
  std::weak_ptr<bool> _vie_signal;
  std::shared_ptr<std::optional<Valeurs>> _valeurs;
  int _numero = 0;
};

// Résultat ultérieur (une réponse du réseau…) : `definir` le rend ; `co_await futur` l'attend. Toutes
// les routines qui l'attendent reprennent.
template <class T>
class Futur {
  struct Etat {
    std::optional<T> valeur;
    std::vector<std::weak_ptr<Attente>> attentes;
  };

 public:
  Futur() : _etat(std::make_shared<Etat>()) {}
  void definir(T v) {
    if (_etat->valeur) return;
    _etat->valeur.emplace(std::move(v));
    auto attentes = std::move(_etat->attentes);
    _etat->attentes.clear();
    for (auto& f : attentes)
      if (auto at = f.lock()) at->pret = true;
  }
  bool pret() const { return _etat->valeur.has_value(); }
  const T& valeur() const { return *_etat->valeur; }

  struct Attendeur : detail::AttenteBase {
    std::shared_ptr<Etat> etat;
    bool await_ready() const noexcept { return etat->valeur.has_value(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      a = std::make_shared<Attente>();
      a->externe = true;
      enregistrer(h);
      // Les attentes mortes (routine détruite) ne s'accumulent pas.
      std::erase_if(etat->attentes, [](const std::weak_ptr<Attente>& f) { return f.expired(); });
      etat->attentes.push_back(a);
    }
    T await_resume() { return *etat->valeur; }
  };
  Attendeur operator co_await() const {
    Attendeur at;
    at.etat = _etat;
    return at;
  }

 private:
  std::shared_ptr<Etat> _etat;
};

}  // namespace moteur
