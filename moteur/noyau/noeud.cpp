#include "moteur/noyau/noeud.h"

#include <algorithm>

#include "moteur/noyau/arbre.h"

namespace moteur {

Noeud::Noeud(std::string nom) : _nom(std::move(nom)) {}

Noeud::~Noeud() { finir_vie(); }

void Noeud::finir_vie() {
  if (_fin_vie) return;
  _fin_vie = true;
  marquer_mort();
  // Les routines possédées s'arrêtent avec le noeud (leurs attentes sont abandonnées).
  while (!_routines.empty()) {
    auto h = _routines.back();
    _routines.pop_back();
    h.destroy();
  }
  // Les sous-routines qui tournent sur lui pour d'autres aussi ; leur appelant reprend.
  while (!_invites.empty()) detail::interrompre_invite(_invites.back(), this);
  // Les enfants sont détruits avant le parent, du dernier au premier.
  while (!_enfants.empty()) {
    std::unique_ptr<Noeud> e = std::move(_enfants.back());
    _enfants.pop_back();
    if (e) _index_noms.erase(e->_nom);
  }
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
  // Un enfant ajouté à un noeud qui sort de l'arbre (depuis un sortie_arbre) sort avec lui : il n'entre pas.
  if (_arbre && !_en_sortie && (!p->_arbre || p->_en_sortie)) {
    _arbre->noter_ajout(p);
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
    e->_arbre->noter_retrait();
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
  Arbre* a = _arbre ? _arbre : Arbre::courant();
  if (!a) return;  // aucun arbre : rien ne le libérerait, la demande n'est pas retenue
  _a_liberer = true;
  a->demander_liberation(this);
}

void Noeud::regler_mode(ModeTraitement m) {
  if (_mode == m) return;
  _mode = m;
  if (_arbre) _arbre->marquer_modifie();
}

ModeTraitement Noeud::mode_effectif() const {
  const std::uint64_t v = _arbre ? _arbre->_version_modes : 0;
  if (v != 0 && _version_mode == v) return _mode_cache;
  ModeTraitement m;
  if (_mode == ModeTraitement::desactive)
    m = ModeTraitement::desactive;
  else if (!_parent)
    m = _mode == ModeTraitement::herite ? ModeTraitement::pausable : _mode;
  else {
    // Le parent a son propre cache : chaque noeud se résout une fois par version.
    const ModeTraitement p = _parent->mode_effectif();
    m = (p == ModeTraitement::desactive || _mode == ModeTraitement::herite) ? p : _mode;
  }
  _mode_cache = m;
  _version_mode = v;
  return m;
}

bool Noeud::peut_traiter() const {
  if (!_arbre) return false;
  const ModeTraitement m = mode_effectif();
  if (m == ModeTraitement::desactive) return false;
  return m == ModeTraitement::toujours || !_arbre->pause();
}

void Noeud::regler_traitement(bool actif) {
  if (_traitement == actif) return;
  _traitement = actif;
  if (_arbre) _arbre->marquer_modifie();
}
void Noeud::regler_entree_active(bool actif) {
  if (_entree == actif) return;
  _entree = actif;
  if (_arbre) _arbre->marquer_modifie();
}

void Noeud::traiter(double) {
  _sans_traiter = true;
  if (_arbre) _arbre->_filtrer_listes = true;
}
void Noeud::tic(double) {
  _sans_tic = true;
  if (_arbre) _arbre->_filtrer_listes = true;
}
void Noeud::entree_non_traitee(Evenement&) {
  _sans_entree = true;
  if (_arbre) _arbre->_filtrer_listes = true;
}

void Noeud::differer(std::function<void()> f) {
  if (Arbre* a = _arbre ? _arbre : Arbre::courant()) a->differer(std::move(f), this);
}

namespace {
std::vector<Lien<Noeud>> instantane_enfants(const std::vector<std::unique_ptr<Noeud>>& enfants) {
  std::vector<Lien<Noeud>> l;
  l.reserve(enfants.size());
  for (auto& e : enfants) l.emplace_back(e.get());
  return l;
}
}  // namespace

void Noeud::entrer(Arbre* a) {
  _arbre = a;
  const std::uint64_t moi = ++_entrees;
  entree_arbre();
  // Les rappels peuvent ajouter, retirer ou déplacer des frères : on suit une copie des enfants, et
  // un enfant déjà entré (ajouté par entree_arbre, son parent étant dans l'arbre) n'entre pas deux fois.
  for (auto& l : instantane_enfants(_enfants)) {
    if (_arbre != a || _entrees != moi) return;
    Noeud* e = l.get();
    if (e && e->_parent == this && e->_arbre != a) e->entrer(a);
  }
  if (!_pret_fait && _arbre == a && _entrees == moi) {
    _pret_fait = true;
    pret();
  }
}

void Noeud::sortir() {
  if (_en_sortie || !_arbre) return;
  _en_sortie = true;
  // Ses entrées dans les listes de l'arbre sont périmées, même s'il y revient pendant sa sortie.
  ++_inscription;
  const std::uint64_t moi = _entrees;
  // Une copie : un sortie_arbre peut ajouter un frère (une épave) ou en retirer un.
  for (auto& l : instantane_enfants(_enfants)) {
    Noeud* e = l.get();
    if (e && e->_parent == this) e->sortir();
  }
  sortie_arbre();
  _en_sortie = false;
  // Rentré pendant sa propre sortie (déplacé ailleurs par un rappel) : il reste dans l'arbre.
  if (_entrees == moi) _arbre = nullptr;
}

void Noeud::oublier_routine(std::coroutine_handle<> h) {
  auto it = std::find(_routines.begin(), _routines.end(), h);
  if (it != _routines.end()) _routines.erase(it);
}

void Noeud::ajouter_routine(std::coroutine_handle<> h) { _routines.push_back(h); }

void detail::interrompre_invite(PromesseBase* p, Noeud* hote) {
  // Le cadre le plus extérieur de la chaîne qui tourne sur ce noeud : les cadres intérieurs partent avec.
  while (p->appelant && p->appelant->hote == hote && p->appelant->inscrite) p = p->appelant;
  if (p->racine || !p->attendeur) {
    std::coroutine_handle<> h = p->moi;
    p->desinscrire();
    if (p->proprietaire) p->proprietaire->oublier_routine(h);
    h.destroy();
  } else {
    p->attendeur->interrompre(*p);
  }
}

}  // namespace moteur

void std::default_delete<moteur::Noeud>::operator()(moteur::Noeud* n) const {
  if (!n) return;
  n->finir_vie();
  delete n;
}

namespace moteur {

}  // namespace moteur
