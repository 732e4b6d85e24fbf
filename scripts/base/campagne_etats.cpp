// Les parties de l'état de la base arrière et leurs règles propres (voir campagne_etats.h).
#include <algorithm>
#include <cmath>

#include "moteur/base/contient.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"

namespace jeu {

using moteur::contient;
using moteur::formater;


// --- Stocks et flux ---

void StocksEtFlux::remettre_flux() { flux = Flux{}; }

// Adds q to the total whose name is given in `colonne`. A name outside the six leaves `s` null,
// and the quantity is then counted nowhere.
void StocksEtFlux::_compter(const std::string& colonne, const std::string& res, double q) {
  Stock* s = nullptr;
  if (colonne == "extrait") s = &flux.extrait;
  else if (colonne == "produit") s = &flux.produit;
  else if (colonne == "consomme") s = &flux.consomme;
  else if (colonne == "recu") s = &flux.recu;
  else if (colonne == "perdu") s = &flux.perdu;
  else if (colonne == "recolte") s = &flux.recolte;
  if (s) (*s)[res] += q;
}

void StocksEtFlux::_compter_b(const std::string& usine, const std::string& sens, const std::string& res, double q) {
  // The plant's entry is created on its first count. Any `sens` other than "in" goes to the
  // outputs.
  Flux::Usine& u = flux.usines[usine];
  (sens == "in" ? u.entree : u.sortie)[res] += q;
}

// A resource absent from the stock counts as 0. The 0.001 margin absorbs rounding: 9.9995 in stock
// still pays for 10.
bool StocksEtFlux::peut_payer(const Quantites& cout) const {
  for (const auto& [r, q] : cout) {
    auto it = ressources.find(r);
    if ((it == ressources.end() ? 0.0 : it->second) < q - 0.001) return false;
  }
  return true;
}

// Nothing is checked here, so peut_payer must have said yes first. Because of its margin, a stock
// can end a hair below zero.
void StocksEtFlux::payer(const Quantites& cout) {
  for (const auto& [r, q] : cout) ressources[r] -= q;
}

std::string StocksEtFlux::manque_txt(const Quantites& cout) const {
  std::vector<std::string> parts;
  for (const auto& [r, q] : cout) {
    auto it = ressources.find(r);
    const double manque = q - (it == ressources.end() ? 0.0 : it->second);
    // Same margin as peut_payer, so a shortage that does not block payment is not announced.
    // Rounded up: 2.3 missing reads as 3, and gathering the announced amount is enough.
    if (manque > 0.001) parts.push_back(formater("%d %s", static_cast<long>(std::ceil(manque)), Campagne::nom_res_min(r)));
  }
  if (parts.empty()) return "";
  std::string t = "il manque ";
  for (std::size_t i = 0; i < parts.size(); ++i) t += (i ? ", " : "") + parts[i];
  return t;
}

// The rate is the sum of the changes over the sum of the durations, open bucket included, so a
// value exists before the first bucket is full. For example, +30 over 10 s and +15 over 5 s give
// 45 / 15 = 3 per second.
Stock StocksEtFlux::rythmes() const {
  Stock somme;
  double dt = 0.0;
  auto ajouter = [&](const Seau& s) {
    dt += s.dt;
    for (const auto& [k, v] : s.d) somme[k] += v;
  };
  for (const auto& s : _seaux) ajouter(s);
  if (_seau_ouvert) ajouter(*_seau_ouvert);
  Stock r;
  // With no time measured yet, each rate is 0 rather than a division by zero.
  for (const auto& k : Campagne::RESSOURCES) r[k] = dt > 0.0 ? somme[k] / dt : 0.0;
  r["hommes"] = dt > 0.0 ? somme["hommes"] / dt : 0.0;
  return r;
}

void StocksEtFlux::remettre_rythmes() {
  _seaux.clear();
  _seau_ouvert.reset();
}

void StocksEtFlux::_remplir_seau(double dt, const Stock& avant, double hommes_avant, const Stock& livre,
                                 const Stock& lisse) {
  if (!_seau_ouvert) _seau_ouvert = Seau{};
  Seau& s = *_seau_ouvert;
  s.dt += dt;
  for (const auto& r : Campagne::RESSOURCES) {
    const double a = avant.count(r) ? avant.at(r) : 0.0;
    const double l = livre.count(r) ? livre.at(r) : 0.0;
    const double h = lisse.count(r) ? lisse.at(r) : 0.0;
    // The harvest arrives in lumps, so its delivery is taken out and its smoothed flow put in.
    // Stock going from 100 to 160 with 50 delivered and 5 smoothed counts as 160 - 100 - 50 + 5 =
    // 15.
    s.d[r] += ressources[r] - a - l + h;
  }
  s.d["hommes"] += hommes - hommes_avant;
  // `s` refers to the content of _seau_ouvert, so it must not be used after this block. The next
  // call opens a new bucket.
  if (s.dt >= Campagne::SEAU_RYTHME) {
    _seaux.push_back(std::move(s));
    _seau_ouvert.reset();
  }
  double total = 0.0;
  for (const auto& b : _seaux) total += b.dt;
  // The oldest bucket goes only if the others still cover the window. With a window of 60 and
  // buckets of 10, the seventh makes 70, and 70 - 10 >= 60 lets the first go.
  while (_seaux.size() > 1 && total - _seaux.front().dt >= Campagne::FENETRE_RYTHME) {
    total -= _seaux.front().dt;
    _seaux.erase(_seaux.begin());
  }
}

// --- Récoltes et récolteurs ---

Moissonneuse* Recoltes::moiss(int id) {
  // The pointer aims into the vector: adding or removing a harvester can invalidate it.
  for (auto& m : moissonneuses)
    if (m.id == id) return &m;
  return nullptr;
}

int Recoltes::nb_moiss(const std::string& type) const {
  if (type.empty()) return static_cast<int>(moissonneuses.size());
  return static_cast<int>(std::count_if(moissonneuses.begin(), moissonneuses.end(),
                                        [&](const Moissonneuse& m) { return m.type == type; }));
}

// --- Usines et chaînes : états des bâtiments ---

bool EtatsUsines::arretee(const std::string& usine) const { return contient(arretees, usine); }

EtatBatiment EtatsUsines::etat(const std::string& cle) const {
  auto it = etats.find(cle);
  // A building with no recorded state reads as 0.0 with an empty message, and no entry is created
  // for it.
  return it == etats.end() ? EtatBatiment{0.0, ""} : it->second;
}

EtatBatiment EtatsUsines::etat_vu(const std::string& cle) const {
  auto it = etats_vus.find(cle);
  // Until a first pass of _maj_etats_vus has copied the state, the real one is shown.
  return it == etats_vus.end() ? etat(cle) : it->second;
}

// Replaces each digit with '#', so that two messages differing only by their figures share a key:
// "12 t" and "47 t" both give "## t". The number of digits still counts.
std::string EtatsUsines::cle_etat(const std::string& texte) {
  std::string k = texte;
  for (char& c : k)
    if (c >= '0' && c <= '9') c = '#';
  return k;
}

// Delays what the player sees: a new value first becomes a candidate, with the time it appeared,
// and is shown only after holding for STABLE_AFFICHAGE. This keeps a state that flips at each step
// from flickering on screen.
void EtatsUsines::_maj_etats_vus(double delta) {
  _t_affichage += delta;
  const double t = _t_affichage;
  if (disette != disette_vue) {
    if (!_candidat_disette || _candidat_disette->first != disette) {
      _candidat_disette = std::make_pair(disette, t);
    } else if (t - _candidat_disette->second >= Campagne::STABLE_AFFICHAGE) {
      disette_vue = disette;
      _candidat_disette.reset();
    }
  } else {
    // Back to the value already shown: the candidate is dropped, and a later change will wait the
    // full delay again.
    _candidat_disette.reset();
  }
  for (const auto& [cle, e] : etats) {
    auto vu = etats_vus.find(cle);
    // A building seen for the first time has nothing to stabilise, so it is shown at once.
    if (vu == etats_vus.end()) {
      etats_vus[cle] = e;
      continue;
    }
    const std::string k = cle_etat(e.msg);
    const std::string k_vu = cle_etat(vu->second.msg);
    // With the same key only the figures moved, so they follow without delay. Messages in
    // _IMMEDIATS skip the wait both when they appear and when they leave; they are compared in
    // their '#' form.
    if (k == k_vu || contient(Campagne::_IMMEDIATS, k) || contient(Campagne::_IMMEDIATS, k_vu)) {
      vu->second = e;
      _candidats.erase(cle);
      continue;
    }
    auto c = _candidats.find(cle);
    // A different message restarts the wait, whereas the same one keeps its first time even if its
    // figures change.
    if (c == _candidats.end() || c->second.first != k) {
      _candidats[cle] = {k, t};
    } else if (t - c->second.second >= Campagne::STABLE_AFFICHAGE) {
      // The current state is shown, with its latest figures, not the one seen when the wait began.
      vu->second = e;
      _candidats.erase(c);
    }
  }
}

// Brings the display level with the real states without any wait, and drops the pending
// candidates, which would refer to the former display.
void EtatsUsines::stabiliser_affichage() {
  _candidats.clear();
  _candidat_disette.reset();
  disette_vue = disette;
  etats_vus = etats;
}

// États d'affichage et de famine qui ne se sauvegardent pas : remis à zéro à chaque nouvelle base
// et à chaque chargement.
void EtatsUsines::_effacer_etats_passagers() {
  // The plants stopped by the player (`arretees`) are not touched: they are an order, not a
  // passing state.
  etats.clear();
  etats_vus.clear();
  attente.clear();
  veille.clear();
  secours_pris.clear();
  marche_lisse.clear();
  _candidats.clear();
  _candidat_disette.reset();
  disette = false;
  disette_vue = false;
}

// --- Files d'ordres ---

bool FilesOrdres::a_techno(const std::string& id) const {
  return std::find(technologies.begin(), technologies.end(), id) != technologies.end();
}

// --- Grille de la compagnie ---

FicheUnite* GrilleCompagnie::unite(int id) {
  // The pointer aims into `unites` and does not survive a change in the vector's size.
  for (auto& u : unites)
    if (u.id == id) return &u;
  return nullptr;
}

const FicheUnite* GrilleCompagnie::unite(int id) const { return const_cast<GrilleCompagnie*>(this)->unite(id); }

std::string GrilleCompagnie::nom_unite(const FicheUnite& u) {
  auto it = Campagne::VEHICULES.find(u.type);
  // A type missing from VEHICULES is shown by its raw identifier.
  return formater("%s n°%d", it == Campagne::VEHICULES.end() ? u.type : it->second.nom, u.id);
}

const FicheCategorie* GrilleCompagnie::categorie(const std::string& id) {
  for (const auto& c : Campagne::CATEGORIES)
    if (c.id == id) return &c;
  return nullptr;
}

// Levels run from 1 to 5, and the last threshold reached wins, which assumes ascending thresholds.
// Experience reaching SEUILS_XP[1] and [2] but not [3] gives level 3.
int GrilleCompagnie::niveau_xp(double xp) {
  int n = 1;
  for (int i = 1; i < 5; ++i)
    if (xp >= Campagne::SEUILS_XP[i]) n = i + 1;
  return n;
}

std::string GrilleCompagnie::nom_niveau(double xp) { return Campagne::NOMS_NIVEAUX[niveau_xp(xp) - 1]; }

int GrilleCompagnie::niveau_unite(int id) const {
  const FicheUnite* u = unite(id);
  return u ? niveau_xp(u->xp) : 1;
}

bool GrilleCompagnie::dans_grille(int id) const {
  for (const auto& [cat, cases] : grille)
    if (std::find(cases.begin(), cases.end(), id) != cases.end()) return true;
  return false;
}

// Follows the order of CATEGORIES, not the alphabetical order of the map. A 0 marks an empty slot
// and is skipped.
std::vector<int> GrilleCompagnie::ids_grille() const {
  std::vector<int> ids;
  for (const auto& c : Campagne::CATEGORIES) {
    auto it = grille.find(c.id);
    if (it == grille.end()) continue;
    for (int id : it->second)
      if (id > 0) ids.push_back(id);
  }
  return ids;
}

std::vector<FicheUnite*> GrilleCompagnie::reserve(const std::string& type) {
  std::vector<FicheUnite*> r;
  for (auto& u : unites)
    if (u.etat == "pret" && !dans_grille(u.id) && (type.empty() || u.type == type)) r.push_back(&u);
  return r;
}

int GrilleCompagnie::equipage_grille() const { return equipage_grille_ids(ids_grille()); }

// An id without a record, or a type outside VEHICULES, adds no crew.
int GrilleCompagnie::equipage_grille_ids(const std::vector<int>& ids) const {
  int n = 0;
  for (int id : ids)
    if (const FicheUnite* u = unite(id))
      if (auto it = Campagne::VEHICULES.find(u->type); it != Campagne::VEHICULES.end()) n += it->second.equipage;
  return n;
}

// The slot is set to 0 rather than erased, so the category keeps its number of slots and the
// others stay in place.
void GrilleCompagnie::retirer_de_grille_force(int id) {
  for (auto& [cat, cases] : grille)
    for (int& c : cases)
      if (c == id) c = 0;
}

int GrilleCompagnie::nb_perdus() const {
  int n = 0;
  for (const auto& [cat, l] : perdus) n += static_cast<int>(l.size());
  return n;
}

// --- Expédition et relevés ---

bool ExpeditionEtReleves::cite(int id) const {
  const Expedition& e = expedition;
  for (const auto* l : {&e.ids, &e.renforts, &e.recuperables, &e.pousses, &e.perdus_en_route, &e.epaves_arrivees})
    if (std::find(l->begin(), l->end(), id) != l->end()) return true;
  // Units under way are filed by type, apart from the flat lists above, hence this second search.
  for (const auto& [type, ids] : e.en_route)
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return true;
  return false;
}

// --- Rapport ---

void Rapport::noter(const std::string& texte) {
  journal.push_back(texte);
  while (journal.size() > Campagne::JOURNAL_MAX) journal.erase(journal.begin());
  moteur::journal("base arrière : " + texte);
}

}  // namespace jeu
