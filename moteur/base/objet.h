#pragma once
// Objet : base de tout ce qui peut être désigné par un lien faible ou relié à un signal.
#include <cstdint>
#include <memory>
#include <utility>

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
  // Le même objet vu par un autre type (une base, ou en lecture) ; sans rien lire de l'objet, pour qu'un
  // type seulement déclaré se convertisse aussi en lecture.
  template <class U>
  Lien(const Lien<U>& autre) {
    if (autre.valide()) {
      _ptr = autre._ptr;
      _vie = autre._vie;
    }
  }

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
  template <class>
  friend class Lien;
  T* _ptr = nullptr;
  std::shared_ptr<BlocVie> _vie;
};

// Lien tenu à l'intérieur d'un objet : la constance de qui le tient passe à ce qu'il désigne.
// Qui lit le porteur en `const` ne reçoit que `const T*` ; qui le tient modifiable reçoit `T*`.
template <class T>
class LienTenu {
 public:
  LienTenu() = default;
  LienTenu(std::nullptr_t) {}
  LienTenu(T* o) : _lien(o) {}
  LienTenu(const Lien<T>& l) : _lien(l) {}
  LienTenu& operator=(T* o) {
    _lien = o;
    return *this;
  }

  bool valide() const { return _lien.valide(); }
  bool rompu() const { return _lien.rompu(); }
  const T* get() const { return _lien.get(); }
  T* get() { return _lien.get(); }
  const T* operator->() const { return get(); }
  T* operator->() { return get(); }
  const T& operator*() const { return *get(); }
  T& operator*() { return *get(); }
  explicit operator bool() const { return valide(); }
  void effacer() { _lien.effacer(); }
  bool operator==(const LienTenu& b) const { return get() == b.get(); }
  bool operator==(const T* b) const { return get() == b; }
  // Le même lien, ordinaire : en lecture depuis un porteur constant, modifiable sinon.
  operator Lien<const T>() const { return _lien; }
  operator Lien<T>() { return _lien; }

 private:
  Lien<T> _lien;
};

// Part partagée tenue à l'intérieur d'un objet (une fiche que plusieurs tiennent) : comme `LienTenu`,
// la constance de qui la tient passe à ce qu'elle désigne.
template <class T>
class PartTenue {
 public:
  PartTenue() = default;
  PartTenue(std::nullptr_t) {}
  PartTenue(std::shared_ptr<T> p) : _part(std::move(p)) {}
  PartTenue& operator=(std::shared_ptr<T> p) {
    _part = std::move(p);
    return *this;
  }
  PartTenue& operator=(std::nullptr_t) {
    _part.reset();
    return *this;
  }

  const T* get() const { return _part.get(); }
  T* get() { return _part.get(); }
  const T* operator->() const { return get(); }
  T* operator->() { return get(); }
  const T& operator*() const { return *get(); }
  T& operator*() { return *get(); }
  explicit operator bool() const { return static_cast<bool>(_part); }
  void reset() { _part.reset(); }
  bool operator==(const PartTenue& b) const { return _part == b._part; }
  bool operator==(const T* b) const { return get() == b; }
  // La même part, ordinaire : en lecture depuis un porteur constant, modifiable sinon.
  std::shared_ptr<const T> partage() const { return _part; }
  std::shared_ptr<T> partage() { return _part; }
  operator std::shared_ptr<const T>() const { return _part; }
  operator std::shared_ptr<T>() { return _part; }

 private:
  std::shared_ptr<T> _part;
};

}  // namespace moteur
