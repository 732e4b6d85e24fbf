#include "moteur/noyau/noeud.h"

#include <algorithm>

#include "moteur/noyau/arbre.h"

namespace moteur {

Noeud::Noeud(std::string nom) : _nom(std::move(nom)) {}

Noeud::~Noeud() {
  // Les routines possédées s'arrêtent avec le noeud (leurs attentes sont abandonnées).
  auto routines = std::move(_routines);
  for (auto h : routines) h.destroy();
  // Les enfants sont détruits avant le parent, du dernier au premier.
  while (!_enfants.empty()) _enfants.pop_back();
}

void Noeud::regler_nom(std::string nom) {
  if (nom == _nom) return;
  if (!_parent) {
    _nom = std::move(nom);
    return;
  }
  _parent->_index_noms.erase(_nom);
  _nom = _parent->nom_libre(std::move(nom));
  _parent->_index_noms[_nom] = this;
}

std::string Noeud::nom_libre(std::string nom) {
  if (nom.empty()) nom = "Noeud";
  if (!_index_noms.count(nom)) return nom;
  // Le suffixe repart du dernier donné pour ce nom : ajouter mille frères homonymes reste linéaire.
  int& i = _suffixes[nom];
  if (i < 2) i = 2;
  for (;; ++i) {
    std::string essai = nom + std::to_string(i);
    if (!_index_noms.count(essai)) return essai;
  }
}

Noeud* Noeud::ajouter_enfant(std::unique_ptr<Noeud> enfant, int indice) {
  Noeud* p = enfant.get();
  if (!p) return nullptr;
  if (p->_parent) p->_parent->retirer_enfant(p).release();
  p->_nom = nom_libre(std::move(p->_nom));
  _index_noms[p->_nom] = p;
  p->_parent = this;
  if (indice < 0 || indice >= static_cast<int>(_enfants.size()))
    _enfants.push_back(std::move(enfant));
  else
    _enfants.insert(_enfants.begin() + indice, std::move(enfant));
  if (_arbre) {
    _arbre->marquer_modifie();
    p->entrer(_arbre);
  }
  return p;
}

std::unique_ptr<Noeud> Noeud::retirer_enfant(Noeud* enfant) {
  auto it = std::find_if(_enfants.begin(), _enfants.end(), [&](auto& e) { return e.get() == enfant; });
  if (it == _enfants.end()) return nullptr;
  std::unique_ptr<Noeud> e = std::move(*it);
  _enfants.erase(it);
  _index_noms.erase(e->_nom);
  if (e->_arbre) {
    e->_arbre->marquer_modifie();
    e->sortir();
  }
  e->_parent = nullptr;
  return e;
}

void Noeud::deplacer_vers(Noeud* nouveau_parent, int indice) {
  if (!nouveau_parent || nouveau_parent == this || est_ancetre_de(nouveau_parent)) return;
  std::string nom = _nom;
  std::unique_ptr<Noeud> moi;
  if (_parent) moi = _parent->retirer_enfant(this);
  if (!moi) return;  // un noeud sans parent appartient à quelqu'un d'autre
  moi->_nom = nom;
  nouveau_parent->ajouter_enfant(std::move(moi), indice);
}

void Noeud::deplacer_enfant(Noeud* enfant, int indice) {
  auto it = std::find_if(_enfants.begin(), _enfants.end(), [&](auto& e) { return e.get() == enfant; });
  if (it == _enfants.end()) return;
  std::unique_ptr<Noeud> e = std::move(*it);
  _enfants.erase(it);
  if (indice < 0 || indice >= static_cast<int>(_enfants.size()))
    _enfants.push_back(std::move(e));
  else
    _enfants.insert(_enfants.begin() + indice, std::move(e));
  if (_arbre) _arbre->marquer_modifie();
  ordre_enfants_change();
}

int Noeud::indice() const {
  if (!_parent) return -1;
  for (std::size_t i = 0; i < _parent->_enfants.size(); ++i)
    if (_parent->_enfants[i].get() == this) return static_cast<int>(i);
  return -1;
}

Noeud* Noeud::trouver(std::string_view nom) const {
  auto it = _index_noms.find(std::string(nom));
  return it == _index_noms.end() ? nullptr : it->second;
}

Noeud* Noeud::noeud(std::string_view chemin) const {
  const Noeud* n = this;
  if (!chemin.empty() && chemin.front() == '/') {
    while (n->_parent) n = n->_parent;
    chemin.remove_prefix(1);
  }
  while (!chemin.empty() && n) {
    auto fin = chemin.find('/');
    std::string_view morceau = chemin.substr(0, fin);
    if (morceau == "..")
      n = n->_parent;
    else if (!morceau.empty() && morceau != ".")
      n = n->trouver(morceau);
    if (fin == std::string_view::npos) break;
    chemin.remove_prefix(fin + 1);
  }
  return const_cast<Noeud*>(n);
}

Noeud* Noeud::trouver_descendant(std::string_view nom) const {
  for (auto& e : _enfants) {
    if (e->_nom == nom) return e.get();
    if (Noeud* d = e->trouver_descendant(nom)) return d;
  }
  return nullptr;
}

bool Noeud::est_ancetre_de(const Noeud* n) const {
  for (n = n ? n->_parent : nullptr; n; n = n->_parent)
    if (n == this) return true;
  return false;
}

std::string Noeud::chemin() const {
  if (!_parent) return "/" + _nom;
  return _parent->chemin() + "/" + _nom;
}

void Noeud::liberer() {
  if (_a_liberer) return;
  _a_liberer = true;
  if (Arbre* a = _arbre ? _arbre : Arbre::courant()) a->demander_liberation(this);
}

void Noeud::regler_mode(ModeTraitement m) {
  if (_mode == m) return;
  _mode = m;
  if (_arbre) _arbre->marquer_modifie();
}

bool Noeud::peut_traiter() const {
  if (!_arbre) return false;
  // Mode effectif : désactivé l'emporte sur tout ; hérité remonte jusqu'à un mode explicite.
  ModeTraitement effectif = ModeTraitement::pausable;
  bool trouve = false;
  for (const Noeud* n = this; n; n = n->_parent) {
    if (n->_mode == ModeTraitement::desactive) return false;
    if (!trouve && n->_mode != ModeTraitement::herite) {
      effectif = n->_mode;
      trouve = true;
    }
  }
  return effectif == ModeTraitement::toujours || !_arbre->pause();
}

void Noeud::regler_traitement(bool actif) { _traitement = actif; }
void Noeud::regler_entree_active(bool actif) { _entree = actif; }

void Noeud::differer(std::function<void()> f) {
  if (Arbre* a = _arbre ? _arbre : Arbre::courant()) a->differer(std::move(f), this);
}

void Noeud::entrer(Arbre* a) {
  _arbre = a;
  entree_arbre();
  for (std::size_t i = 0; i < _enfants.size(); ++i) _enfants[i]->entrer(a);
  if (!_pret_fait && _arbre == a) {
    _pret_fait = true;
    pret();
  }
}

void Noeud::sortir() {
  for (auto& e : _enfants) e->sortir();
  sortie_arbre();
  _arbre = nullptr;
}

void Noeud::oublier_routine(std::coroutine_handle<> h) {
  auto it = std::find(_routines.begin(), _routines.end(), h);
  if (it != _routines.end()) _routines.erase(it);
}

}  // namespace moteur
