#pragma once
// Objet : base de tout ce qui peut être désigné par un lien faible ou relié à un signal.
#include <cstdint>
#include <memory>

namespace moteur {

class Objet;

// Bloc partagé qui survit à l'objet : il dit si l'objet vit encore.
struct BlocVie {
  Objet* objet = nullptr;
};

class Objet {
 public:
  Objet();
  virtual ~Objet();
  Objet(const Objet&) = delete;
  Objet& operator=(const Objet&) = delete;

  // Identité unique pendant toute l'exécution (jamais réutilisée).
  std::uint64_t id() const { return _id; }
  const std::shared_ptr<BlocVie>& bloc_vie() const { return _vie; }
  // false dès que l'objet est marqué mort (avant le corps de ses destructeurs pour un noeud).
  bool vivant() const { return _vie->objet != nullptr; }

 protected:
  // Les liens et les abonnements le lisent mort à partir d'ici.
  void marquer_mort() { _vie->objet = nullptr; }

 private:
  std::uint64_t _id;
  std::shared_ptr<BlocVie> _vie;
};

// Lien faible vers un objet : se lit nul une fois l'objet détruit.
template <class T>
class Lien {
 public:
  Lien() = default;
  Lien(std::nullptr_t) {}
  Lien(T* o) { *this = o; }
  Lien& operator=(T* o) {
    _ptr = o;
    _vie = o ? static_cast<const Objet*>(o)->bloc_vie() : nullptr;
    return *this;
  }
  template <class U>
  Lien(const Lien<U>& autre) : Lien(autre.get()) {}

  bool valide() const { return _vie && _vie->objet != nullptr; }
  // Lié à un objet détruit depuis (et pas seulement vide) : qui le tenait doit encore le lâcher.
  bool rompu() const { return _vie && _vie->objet == nullptr; }
  T* get() const { return valide() ? _ptr : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return valide(); }
  void effacer() {
    _ptr = nullptr;
    _vie.reset();
  }
  bool operator==(const Lien& b) const { return get() == b.get(); }
  bool operator==(const T* b) const { return get() == b; }

 private:
  T* _ptr = nullptr;
  std::shared_ptr<BlocVie> _vie;
};

}  // namespace moteur
