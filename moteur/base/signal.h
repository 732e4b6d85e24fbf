#pragma once
// Signal<Args...> : abonnements entre objets ; un abonnement meurt avec l'une ou l'autre extrémité.
#include <functional>
#include <memory>
#include <vector>

#include "moteur/base/objet.h"

namespace moteur {

template <class... Args>
class Signal {
 public:
  using Fonction = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Abonne une fonction liée à la vie de `objet` (nul : liée à la seule vie du signal).
  // Rend un numéro pour deconnecter().
  int connecter(const Objet* objet, Fonction f) {
    _abonnes.push_back({++_dernier, objet ? objet->bloc_vie() : nullptr, std::move(f)});
    return _dernier;
  }
  int connecter(Fonction f) { return connecter(nullptr, std::move(f)); }
  // Raccourci pour une méthode : signal.connecter(this, &Classe::methode).
  template <class C, class R, class... P>
  int connecter(C* objet, R (C::*m)(P...)) {
    return connecter(static_cast<const Objet*>(objet), [objet, m](Args... a) { (objet->*m)(a...); });
  }

  void deconnecter(int numero) {
    for (auto& a : _abonnes)
      if (a.numero == numero) a.f = nullptr;
    // Hors émission, l'abonnement part tout de suite (pas d'entassement sur un signal durable).
    if (_emissions == 0) purger();
  }
  // Retire tous les abonnements liés à `objet`.
  void deconnecter_objet(const Objet* objet) {
    for (auto& a : _abonnes)
      if (a.vie == objet->bloc_vie()) a.f = nullptr;
  }
  void deconnecter_tout() {
    for (auto& a : _abonnes) a.f = nullptr;
  }

  // Émet vers chaque abonné vivant, dans l'ordre d'abonnement. Un abonnement ajouté pendant
  // l'émission n'est appelé qu'à la suivante ; le signal peut être détruit par un abonné.
  void emettre(Args... args) {
    auto garde = _vivant;
    const std::size_t n = _abonnes.size();
    ++_emissions;
    for (std::size_t i = 0; i < n && *garde; ++i) {
      if (!_abonnes[i].f) continue;
      if (_abonnes[i].vie && !_abonnes[i].vie->objet) {
        _abonnes[i].f = nullptr;
        continue;
      }
      Fonction f = _abonnes[i].f;  // copie : l'abonné peut se déconnecter pendant l'appel
      f(args...);
    }
    if (!*garde) return;
    if (--_emissions == 0) purger();
  }
  void operator()(Args... args) { emettre(args...); }

  std::size_t nombre_abonnes() const {
    std::size_t n = 0;
    for (auto& a : _abonnes)
      if (a.f && (!a.vie || a.vie->objet)) ++n;
    return n;
  }

  ~Signal() { *_vivant = false; }
  // Se lit false (ou expiré) une fois le signal détruit.
  std::weak_ptr<bool> garde() const { return _vivant; }

 private:
  struct Abonne {
    int numero;
    std::shared_ptr<BlocVie> vie;  // nul : abonnement lié à la seule vie du signal
    Fonction f;
  };
  void purger() {
    std::erase_if(_abonnes, [](const Abonne& a) { return !a.f || (a.vie && !a.vie->objet); });
  }
  std::vector<Abonne> _abonnes;
  int _dernier = 0;
  int _emissions = 0;
  std::shared_ptr<bool> _vivant = std::make_shared<bool>(true);
};

}  // namespace moteur
