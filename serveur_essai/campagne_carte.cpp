// La carte de la campagne d'essai (35 secteurs en 7 × 5), ses routes, le chargement et l'écriture du
// monde, et ses pas de 5 s : raids, retours des dispersées, marches, prises, batailles, heures de
// campagne, fin du cycle.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>

#include "serveur_essai/campagne_monde.h"

namespace serveur::campagne {

// The position in this table is the sector number, kept in the database and used by GARNISONS and
// rassemblement: 3 is Pont-Haudry, 31 is Bastide-Sud, 16 to 18 are the Kostrava sectors.
// Reordering the rows would move all of them.
const std::array<FicheSecteur, SECTEURS> CARTE = {{
    {"Sauveterre", "plaine", 1, false, "N"},     {"Les Aubrais", "colline", 1, false, "N"},
    {"Montclerc", "ville", 2, false, "N"},       {"Pont-Haudry", "plaine", 1, false, "N"},
    {"Vaux-Fontaine", "bois", 1, false, "N"},    {"La Ronceraie", "bois", 1, false, "N"},
    {"Hautbourg", "ville", 2, false, "N"},       {"Les Essarts", "plaine", 1, false, ""},
    {"Marais-Blanc", "marais", 1, false, ""},    {"Grange-Neuve", "plaine", 1, false, ""},
    {"Bois-Lamier", "bois", 2, false, ""},       {"Côte-Rousse", "colline", 3, true, ""},
    {"Saint-Ildut", "ville", 2, false, ""},      {"Mornelande", "marais", 1, false, ""},
    {"Le Gué-Berthe", "marais", 1, false, ""},   {"Varennes", "colline", 2, false, ""},
    {"Kolvatz", "ville", 2, false, "K"},         {"Haute-Ostre", "colline", 3, true, "K"},
    {"Dravec", "bois", 2, false, "K"},           {"Lisière-Noire", "bois", 1, false, ""},
    {"Corvel", "ville", 2, false, ""},           {"Prés-Salés", "marais", 1, false, ""},
    {"Beaurepaire", "plaine", 1, false, ""},     {"Fendrac", "colline", 3, true, ""},
    {"La Chênaie", "bois", 1, false, ""},        {"Les Tuileries", "ville", 2, false, ""},
    {"Val-Morin", "plaine", 1, false, ""},       {"Roche-Brune", "colline", 1, false, ""},
    {"Port-Ardent", "ville", 2, false, "S"},     {"Les Sablons", "plaine", 1, false, "S"},
    {"Saint-Gervin", "plaine", 1, false, "S"},   {"Bastide-Sud", "plaine", 1, false, "S"},
    {"Les Landes", "marais", 1, false, "S"},     {"Clos-Moulin", "bois", 1, false, "S"},
    {"Bellegarde", "ville", 2, false, "S"},
}};

namespace {
constexpr int LIGNES = SECTEURS / COLONNES;
const std::array<int, 3> GARNISONS = {16, 17, 18};

// Builds the six neighbours of a hexagonal grid, dropping cases off the map. Sector 10 is column 3
// of row 1, an odd row, so its neighbours are 3, 4, 9, 11, 17 and 18; corner 0 has only 1 and 7.
std::array<std::vector<int>, SECTEURS> calculer_voisins() {
  std::array<std::vector<int>, SECTEURS> v;
  for (int s = 0; s < SECTEURS; ++s) {
    const int c = colonne(s), l = ligne(s);
    // Lignes impaires décalées d'une demi-colonne vers la droite.
    const int d = l % 2 == 0 ? -1 : 0;
    const int cases[6][2] = {{c - 1, l}, {c + 1, l}, {c + d, l - 1}, {c + d + 1, l - 1}, {c + d, l + 1}, {c + d + 1, l + 1}};
    for (const auto& k : cases)
      if (k[0] >= 0 && k[0] < COLONNES && k[1] >= 0 && k[1] < LIGNES) v[static_cast<std::size_t>(s)].push_back(k[1] * COLONNES + k[0]);
    // The ascending order is relied on elsewhere: replier settles equal distances by it, and route
    // explores in this order, which makes its choice repeatable.
    std::sort(v[static_cast<std::size_t>(s)].begin(), v[static_cast<std::size_t>(s)].end());
  }
  return v;
}

// Breadth-first search counted in sectors crossed, whatever the terrain. The value -1 also marks a
// sector not yet reached, so each one enters the queue once.
std::vector<int> distances_depuis(int de) {
  std::vector<int> d(SECTEURS, -1);
  std::deque<int> file{de};
  d[static_cast<std::size_t>(de)] = 0;
  while (!file.empty()) {
    const int s = file.front();
    file.pop_front();
    for (int v : voisins(s))
      if (d[static_cast<std::size_t>(v)] < 0) {
        d[static_cast<std::size_t>(v)] = d[static_cast<std::size_t>(s)] + 1;
        file.push_back(v);
      }
  }
  return d;
}

std::string texte_chemin(const std::vector<int>& c) {
  Json j = c;
  return j.dump();
}
// Parsing without exceptions: unreadable text gives an empty route. Inside a valid array, elements
// that are not sector numbers are dropped one by one and the others kept.
std::vector<int> lire_chemin(const std::string& s) {
  std::vector<int> c;
  const Json j = Json::parse(s, nullptr, false);
  if (j.is_array())
    for (const Json& v : j)
      if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < SECTEURS) c.push_back(v.get<int>());
  return c;
}

}  // namespace

// --- Les compagnies d'un monde ---

namespace {
// Counts companies read by walking the whole set or by rank, per thread. Lookups by number and by
// index do not add to it, so it shows whether an operation scans the world.
thread_local std::size_t parcourues = 0;
// Lowest possible number, used as the second half of a pair key so that a search starts at the
// first company of a sector or account.
constexpr std::int64_t NUMERO_MIN = std::numeric_limits<std::int64_t>::min();
}  // namespace

std::size_t compagnies_parcourues() { return parcourues; }

Compagnies::iterateur& Compagnies::iterateur::operator++() {
  ++parcourues;
  ++_it;
  return *this;
}

const Compagnie& Compagnies::operator[](std::size_t i) const {
  ++parcourues;
  return *_v.kieme(i).c;
}

Compagnies::Compagnies(const Compagnies& o)
    : _v(o._v),
      _par_secteur(o._par_secteur),
      _par_compte(o._par_compte),
      _dispersions(o._dispersions),
      _marches(o._marches),
      _nombre(o._nombre),
      _retirees(o._retirees),
      _a_revoir(o._a_revoir),
      _modifiees(o._modifiees),
      _otees(o._otees),
      _videe(o._videe) {
  // Les compagnies que l'original a recopiées pour lui, il peut les changer encore : la copie a les siennes.
  for (auto& [id, m] : _modifiees) {
    const Entree* x = _v.trouver(id);
    if (!x) continue;
    // The private copy must be the same object in _modifiees and in _v; otherwise changes made
    // through modifier_id would not be seen by trouver. The keys stay valid because the indexes
    // were copied with them.
    auto p = std::make_shared<Compagnie>(*x->c);
    m.apres = p;
    _v.poser(id, {std::move(p), x->cles});
  }
}

Compagnies& Compagnies::operator=(const Compagnies& o) {
  // Assignment goes through the copy constructor, so the assigned world also gets its own
  // modifiable companies.
  if (this != &o) *this = Compagnies(o);
  return *this;
}

// Computes where a company belongs in the indexes. Retired, dispersed and present exclude one
// another; a marching company is neither retired nor dispersed and has a route, with its deadline
// at depart + duree_pas.
Compagnies::Cles Compagnies::cles_de(const Compagnie& c) {
  Cles k;
  k.secteur = c.secteur;
  k.coalition = rang_coalition(c.coalition);
  k.retiree = c.retiree;
  k.presente = !c.retiree && c.dispersee_jusqu_a <= 0.0 && c.secteur >= 0 && c.secteur < SECTEURS;
  if (!c.retiree && c.dispersee_jusqu_a > 0.0) k.fin_dispersion = c.dispersee_jusqu_a;
  k.marche = !c.retiree && c.dispersee_jusqu_a <= 0.0 && !c.chemin.empty();
  if (k.marche) k.echeance = c.depart + c.duree_pas;
  return k;
}

// Must stay the exact mirror of sortir: an index filled here and not emptied there would keep
// companies that have moved on. The counter per sector and coalition answers presence questions
// without reading any company.
void Compagnies::entrer(const Compagnie& c, const Cles& k) const {
  if (k.presente) {
    _par_secteur.poser({k.secteur, c.id}, 0);
    ++_nombre[static_cast<std::size_t>(k.secteur)][static_cast<std::size_t>(k.coalition)];
  }
  if (k.fin_dispersion > 0.0) _dispersions.poser({k.fin_dispersion, c.id}, 0);
  if (k.marche) _marches.poser({k.echeance, c.id}, 0);
  if (k.retiree) _retirees.insert(c.id);
}

// Needs the keys the company was filed under, not its present state: by the time this runs, its
// sector or dates may already have changed.
void Compagnies::sortir(const Compagnie& c, const Cles& k) const {
  if (k.presente) {
    _par_secteur.oter({k.secteur, c.id});
    --_nombre[static_cast<std::size_t>(k.secteur)][static_cast<std::size_t>(k.coalition)];
  }
  if (k.fin_dispersion > 0.0) _dispersions.oter({k.fin_dispersion, c.id});
  if (k.marche) _marches.oter({k.echeance, c.id});
  if (k.retiree) _retirees.erase(c.id);
}

void Compagnies::indexer_une(std::int64_t id) const {
  const Entree* x = _v.trouver(id);
  // A number may still be waiting for review after oter_retirees has removed its company; it is
  // simply skipped.
  if (!x) return;
  const Cles k = cles_de(*x->c);
  // Unchanged keys cost nothing more. When a company goes from sector 10 to 11, the entry for 10
  // is removed with the old keys, the entry for 11 is added, then the new keys are stored for next
  // time.
  if (k == x->cles) return;
  sortir(*x->c, x->cles);
  entrer(*x->c, k);
  _v.poser(id, {x->c, k});
}

// Une compagnie rendue par `modifier` peut changer encore par la référence tenue : elle est revue à chaque
// question jusqu'à la fin du pas, quand plus aucune référence ne vaut.
void Compagnies::indexer() const {
  for (std::int64_t id : _a_revoir) indexer_une(id);
}

void Compagnies::fin_du_pas() {
  // The last changes must reach the indexes before the review list is emptied. After this, writing
  // through a reference obtained earlier would no longer be noticed; modifier_id must be asked
  // again.
  indexer();
  _a_revoir.clear();
}

// The company must exist, since its entry is read without a test; compagnie_id checks this first.
// The reference stays the same for repeated calls until the next write.
Compagnie& Compagnies::modifier_id(std::int64_t id) {
  const Entree* x = _v.trouver(id);
  // Only the first request since the last write makes a copy. Later ones find the entry and return
  // the same object, so "avant" remains the state known to the database.
  const auto [it, nouvelle] = _modifiees.try_emplace(id);
  if (nouvelle) {
    // Partagée avec les autres copies du monde : recopiée pour celui-ci, l'ancienne gardée telle que la base la tient.
    it->second.avant = x->c;
    it->second.apres = std::make_shared<Compagnie>(*x->c);
    _v.poser(id, {it->second.apres, x->cles});
  }
  // Noted at each request, not only the first, because fin_du_pas empties this list while
  // _modifiees lasts until the next write.
  _a_revoir.insert(id);
  return *it->second.apres;
}

Compagnie& Compagnies::ajouter(Compagnie k) {
  auto p = std::make_shared<Compagnie>(std::move(k));
  _otees.erase(p->id);
  // A null "avant" marks a company the database does not have, so a_ecrire and sauver treat it as
  // new.
  _modifiees[p->id] = {nullptr, p};
  const Cles c = cles_de(*p);
  entrer(*p, c);
  _par_compte.poser({p->compte, p->id}, 0);
  _v.poser(p->id, {p, c});
  // The caller may go on changing the company through the returned reference, as nouveau_cycle
  // does with the name of its garrisons, so it must be reviewed.
  _a_revoir.insert(p->id);
  return *p;
}

// Same filing as ajouter, but without noting anything as modified: the row comes from the database
// and needs no rewriting.
void Compagnies::ajouter_lue(Compagnie k) {
  auto p = std::make_shared<Compagnie>(std::move(k));
  const Cles c = cles_de(*p);
  entrer(*p, c);
  _par_compte.poser({p->compte, p->id}, 0);
  const std::int64_t id = p->id;
  _v.poser(id, {std::move(p), c});
}

void Compagnies::oter_retirees() {
  // Companies retired during the step appear in _retirees only after this review.
  indexer();
  // The set is moved out before the loop because sortir erases from _retirees, which would disturb
  // a walk over it.
  const std::set<std::int64_t> retirees = std::move(_retirees);
  _retirees.clear();
  for (std::int64_t id : retirees) {
    const Entree* x = _v.trouver(id);
    if (!x) continue;
    sortir(*x->c, x->cles);
    _par_compte.oter({x->c->compte, id});
    _v.oter(id);
    // From here the removed company has no object left in this world; its number passes to _otees
    // so that sauver deletes its row. Pointers to it must no longer be used.
    _modifiees.erase(id);
    _otees.insert(id);
  }
}

void Compagnies::vider() {
  _v.vider();
  _par_secteur.vider();
  _par_compte.vider();
  _dispersions.vider();
  _marches.vider();
  _nombre = {};
  _retirees.clear();
  _a_revoir.clear();
  _modifiees.clear();
  _otees.clear();
  // This flag makes sauver delete the campaign's companies in one go, which is why the individual
  // lists above can be forgotten.
  _videe = true;
}

// Keys are (sector, number), so the walk starts at the sector's first entry and stops at the next
// sector. The numbers come back ascending and as a copy, which lets callers move or modify
// companies while looping over them.
std::vector<std::int64_t> Compagnies::presentes_en(int secteur) const {
  indexer();
  std::vector<std::int64_t> v;
  for (auto it = _par_secteur.depuis({secteur, NUMERO_MIN}); !it.fini() && it.cle().first == secteur; ++it)
    v.push_back(it.cle().second);
  return v;
}

int Compagnies::nombre_en(int secteur, const std::string& coalition) const {
  if (secteur < 0 || secteur >= SECTEURS) return 0;
  indexer();
  return _nombre[static_cast<std::size_t>(secteur)][static_cast<std::size_t>(rang_coalition(coalition))];
}

int Compagnies::coalitions_en(int secteur) const {
  if (secteur < 0 || secteur >= SECTEURS) return 0;
  indexer();
  const auto& n = _nombre[static_cast<std::size_t>(secteur)];
  // Gives 0 to 3 distinct coalitions, whatever the number of companies: five from the North alone
  // count as 1. From 2 up there is an encounter.
  return (n[0] > 0) + (n[1] > 0) + (n[2] > 0);
}

// No review is needed first, because the account is not part of the keys that indexer refreshes. A
// company must therefore keep the account it was added with.
std::vector<std::int64_t> Compagnies::du_compte(std::int64_t compte) const {
  std::vector<std::int64_t> v;
  for (auto it = _par_compte.depuis({compte, NUMERO_MIN}); !it.fini() && it.cle().first == compte; ++it)
    v.push_back(it.cle().second);
  return v;
}

namespace {
// Les numéros des compagnies d'un index d'échéances dont l'échéance est au plus tard à t, par numéro croissant.
std::vector<std::int64_t> echues(const Arbre<std::pair<double, std::int64_t>, char>& echeances, double t) {
  std::vector<std::int64_t> v;
  // The index is ordered by deadline, so the walk stops at the first one after t. The sort then
  // puts the numbers in order, which makes the processing independent of the deadlines.
  for (auto it = echeances.begin(); !it.fini() && it.cle().first <= t; ++it) v.push_back(it.cle().second);
  std::sort(v.begin(), v.end());
  return v;
}
}  // namespace

std::vector<std::int64_t> Compagnies::dispersions_finies(double t) const {
  indexer();
  return echues(_dispersions, t);
}

std::optional<double> Compagnies::prochaine_fin_de_dispersion() const {
  indexer();
  // The index is ordered by date, so its first entry is the nearest end of dispersion; an empty
  // index gives no value.
  const auto it = _dispersions.begin();
  if (it.fini()) return std::nullopt;
  return it.cle().first;
}

std::vector<std::int64_t> Compagnies::marches_dues(double t) const {
  indexer();
  return echues(_marches, t);
}

// Being handed out for modification is not enough: a company equal to its "avant" needs no write.
// A new one, a removed one or an emptied world does.
bool Compagnies::a_ecrire() const {
  if (_videe || !_otees.empty()) return true;
  for (const auto& [id, m] : _modifiees)
    if (!m.avant || !(*m.avant == *m.apres)) return true;
  return false;
}

void Compagnies::ecrites() {
  // The indexes are brought up to date before the lists disappear. With _modifiees empty, the next
  // modifier_id takes a fresh "avant", equal to what has just been written.
  fin_du_pas();
  _modifiees.clear();
  _otees.clear();
  _videe = false;
}

// --- Les absences d'un monde ---

Absences::Absences(const Absences& o) : _a(o._a), _touchees(o._touchees) {
  // Celles que l'original a recopiées pour lui, il peut les changer encore : la copie a les siennes.
  for (const auto& [compte, avant] : _touchees)
    if (const auto* x = _a.trouver(compte)) _a.poser(compte, std::make_shared<Absence>(**x));
}

Absences& Absences::operator=(const Absences& o) {
  if (this != &o) *this = Absences(o);
  return *this;
}

// Creates the absence if the account has none. The previous state is kept only on the first
// change; for a new absence it stays null, which sauver reads as nothing to compare with.
Absence& Absences::modifier(std::int64_t compte) {
  const auto* x = _a.trouver(compte);
  const auto [it, nouvelle] = _touchees.try_emplace(compte);
  if (nouvelle || !x) {
    if (nouvelle && x) it->second = *x;  // telle que la base la tient
    auto p = x ? std::make_shared<Absence>(**x) : std::make_shared<Absence>();
    _a.poser(compte, p);
    return *p;
  }
  return **x;
}

// Does not mark the absence as touched: it comes from the database as it is.
void Absences::poser_lue(std::int64_t compte, Absence a) { _a.poser(compte, std::make_shared<Absence>(std::move(a))); }

void Absences::vider() {
  _a.vider();
  _touchees.clear();
}

// Looking at touched absences is enough, since charger reads only unseen ones and becoming seen
// goes through modifier. erase returns the next position, so the walk survives removals.
void Absences::oter_vues() {
  for (auto it = _touchees.begin(); it != _touchees.end();) {
    const Absence* a = trouver(it->first);
    if (a && a->vu) {
      _a.oter(it->first);
      it = _touchees.erase(it);
    } else {
      ++it;
    }
  }
}

// Turns the world into text so that two states can be compared. The last step played, the version
// and the pending journal lines and statistics are left out: two worlds differing only there give
// the same text.
std::string empreinte_de(const Etat& e) {
  Json j = Json::array({e.cycle, e.debut, e.heure_faite, e.prochain_raid, e.alea, e.prochain_id, e.cycle_efface});
  for (const Secteur& s : e.secteurs) j.push_back(Json::array({s.proprio, s.prise_debut, s.prise_duree, s.prise_par, s.capteur}));
  for (const Compagnie& c : e.compagnies)
    j.push_back(Json::array({c.id, c.compte, c.coalition, c.nom, c.joueur, c.secteur, c.force, c.force_max, c.force_debut,
                             c.posture, c.seuil, c.chemin, c.depart, c.duree_pas, c.immobile_depuis, c.ravit, c.delegue,
                             c.dispersee_jusqu_a, c.desorganisee_jusqu_a, c.inscrite_le, c.points, c.garnison, c.retiree,
                             c.retranchement_fige}));
  for (const Bataille& b : e.batailles)
    j.push_back(Json::array({b.id, b.secteur, b.ouverte_le, b.etat, b.ticket, b.ticket_expire, b.finie}));
  for (const RaidPrevu& r : e.raids) j.push_back(Json::array({r.id, r.secteur, r.force, r.prevu_le}));
  e.absences.pour_chaque([&](std::int64_t compte, const Absence& a) {
    j.push_back(Json::array({compte, a.id, a.declaree_le, a.finie_le, a.posture, a.seuil, a.evenements, a.vu}));
  });
  j.push_back(e.points);
  return ecrire_json(j);
}

namespace {

// Les présences par secteur viennent des index des compagnies : rien n'y parcourt les autres secteurs.
bool ennemi_present(const Etat& e, int secteur, const std::string& coalition, double) {
  const int n = e.compagnies.coalitions_en(secteur);
  // Several coalitions always include one other than the given one; a single coalition is an enemy
  // only if the given one has no company here. An empty sector gives false.
  return n > 1 || (n == 1 && e.compagnies.nombre_en(secteur, coalition) == 0);
}

std::set<std::string> coalitions_en(const Etat& e, int secteur, double) {
  std::set<std::string> s;
  for (const char* c : {"N", "S", "K"})
    if (e.compagnies.nombre_en(secteur, c) > 0) s.insert(c);
  return s;
}

// Form with the article, for "pris par le Nord"; nom_coalition gives the bare name.
std::string par_coalition(const std::string& c) {
  if (c == "N") return "le Nord";
  if (c == "S") return "le Sud";
  return "Kostrava";
}

// Each call advances the saved state, so the same state replays the same draws. An added or
// removed call shifts all those that follow.
std::uint64_t tirer(Etat& e) {
  // splitmix64 : un seul générateur, son état gardé avec la campagne.
  std::uint64_t z = (e.alea += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void raid_automatique(Etat& e, double t) {
  std::vector<int> cibles;
  for (int s = 0; s < SECTEURS; ++s) {
    const std::string& p = e.secteurs[static_cast<std::size_t>(s)].proprio;
    if (p != "N" && p != "S") continue;
    for (int v : voisins(s))
      if (e.secteurs[static_cast<std::size_t>(v)].proprio == "K") {
        cibles.push_back(s);
        // One Kostrava neighbour is enough. Stopping here enters the sector once, so a sector with
        // three such neighbours is no more likely than the others.
        break;
      }
  }
  if (cibles.empty()) return;
  const int cible = cibles[tirer(e) % cibles.size()];
  // Strength from 40 to 120 inclusive. The target is drawn before the strength, and nothing is
  // drawn when no sector can be attacked.
  const int force = 40 + static_cast<int>(tirer(e) % 81);
  placer_raid(e, cible, force, t);
  noter(e, t, formater("Raid Kostrava sur %s", CARTE[static_cast<std::size_t>(cible)].nom));
}

const char* cible_nom(int s) { return CARTE[static_cast<std::size_t>(s)].nom; }

// Brings a dispersed company back to its rallying sector with 40 men, whatever it had before.
// Clearing the date is what makes it present again in the indexes.
void reformer(Etat& e, Compagnie& c, double t) {
  c.dispersee_jusqu_a = 0.0;
  c.secteur = rassemblement(c.coalition);
  c.force = 40;
  c.force_debut = 40;
  c.chemin.clear();
  c.immobile_depuis = t;
  c.retranchement_fige = -1;
  noter(e, t, formater("%s se reforme à %s", c.nom, CARTE[static_cast<std::size_t>(c.secteur)].nom), c.compte);
}

void marcher(Etat& e, Compagnie& c, double t) {
  // The caller guarantees a route that is not empty; pas checks this just before.
  const int suivant = c.chemin.front();
  const Secteur& cible = e.secteurs[static_cast<std::size_t>(suivant)];
  // Pas d'avance sans son joueur : une compagnie d'un absent n'entre que chez sa coalition.
  if (c.compte && absent(e, c.compte) && cible.proprio != c.coalition) {
    // Without a route the company leaves the index of marches, so it is not examined again at each
    // step.
    c.chemin.clear();
    noter(e, t, formater("%s reste sur place : pas d'avance sans vous", c.nom), c.compte);
    return;
  }
  // Le harcèlement n'attaque jamais : il s'arrête devant un secteur tenu par l'ennemi.
  if (c.posture == "harceler" && ennemi_present(e, suivant, c.coalition, t)) {
    c.chemin.clear();
    return;
  }
  c.secteur = suivant;
  c.chemin.erase(c.chemin.begin());
  if (c.chemin.empty()) compter(e, c.compte, "marches", 1.0);  // une marche menée à son terme
  // The waiting time restarts on arrival while depart keeps its old value.
  // commencer_prise_si_besoin uses this difference to tell an arrival from a company on its way
  // out.
  c.immobile_depuis = t;
  c.retranchement_fige = -1;
  // Embuscade : qui entre perd 15 % ; le harceleur s'esquive avec 5 % de pertes.
  for (std::int64_t id : e.compagnies.presentes_en(suivant)) {
    const Compagnie& x = *e.compagnies.trouver(id);
    // The tests are made again for each harasser, since an earlier ambush may have dispersed the
    // company entering. Two harassers bring 100 men down to 85, then 72.
    if (x.retiree || x.kostrava() || x.posture != "harceler" || x.secteur != suivant || x.coalition == c.coalition ||
        dispersee(x, t) || c.retiree || dispersee(c, t))
      continue;
    // From here h must be used rather than x: modifier_id may have made a new copy, and x would
    // still show the state before the losses.
    Compagnie& h = e.compagnies.modifier_id(id);
    noter(e, t, formater("Embuscade à %s", cible_nom(suivant)));
    perdre(e, c, 0.15, t);
    perdre(e, h, 0.05, t);
    replier(e, h, t, "embuscade puis décrochage");
  }
  if (c.retiree || dispersee(c, t)) return;
  if (ennemi_present(e, suivant, c.coalition, t)) return;  // la bataille s'ouvre dans ce pas
  if (cible.proprio != c.coalition) {
    commencer_prise_si_besoin(e, suivant, t);
    // The captor stays until the capture ends, and finir_prise then sends it on. Another company
    // of its coalition keeps marching.
    if (e.secteurs[static_cast<std::size_t>(suivant)].capteur == c.id) return;
  }
  if (!c.chemin.empty()) partir(c, t);
}

void finir_prise(Etat& e, int s, double t) {
  Secteur& sec = e.secteurs[static_cast<std::size_t>(s)];
  // Both names are copied before the sector is changed, because the journal, the events and the
  // marches below still need them.
  const std::string ancien = sec.proprio, nouveau = sec.prise_par;
  Compagnie* capteur = compagnie_id(e, sec.capteur);
  sec.proprio = nouveau;
  sec.prise_debut = -1.0;
  sec.prise_par.clear();
  sec.capteur = 0;
  const char* nom = CARTE[static_cast<std::size_t>(s)].nom;
  noter(e, t, formater("%s pris par %s", nom, par_coalition(nouveau)));
  const int h = heure_de(e, t);
  if (capteur && capteur->compte) {
    // A sector worth 3 brings its captor 30 points.
    capteur->points += 10 * CARTE[static_cast<std::size_t>(s)].valeur;
    compter(e, capteur->compte, "secteurs_pris", 1.0);
    evenement(e, capteur->compte, 4, formater("H%d · %s pris", h, nom));
  }
  if (capteur && capteur->kostrava()) capteur->garnison = true;  // le raid vainqueur reste en garnison
  // Seuls les absents notent l'événement : leurs compagnies, non celles de tous les inscrits.
  if (!ancien.empty()) {
    // The accounts are collected first and notified afterwards: evenement modifies the absences,
    // which must not happen while pour_chaque walks them.
    std::vector<std::int64_t> absents;
    e.absences.pour_chaque([&](std::int64_t compte, const Absence&) {
      if (absent(e, compte)) absents.push_back(compte);
    });
    for (std::int64_t compte : absents)
      for (std::int64_t id : e.compagnies.du_compte(compte))
        if (e.compagnies.trouver(id)->coalition == ancien)
          evenement(e, compte, 3, formater("H%d · %s perdu (pris par %s)", h, nom, nom_coalition(nouveau)));
  }
  // The sector now belongs to the coalition and its capture is closed, so companies held here with
  // a route set off again, the captor included.
  for (std::int64_t id : e.compagnies.presentes_en(s)) {
    const Compagnie& c = *e.compagnies.trouver(id);
    if (!c.retiree && c.secteur == s && c.coalition == nouveau && !c.chemin.empty() && !dispersee(c, t))
      partir(e.compagnies.modifier_id(id), t);
  }
}

// Chaque coalition gagne la valeur de ses secteurs ; ravitaillement et renforts.
void fin_heure(Etat& e, double t, int h) {
  for (int s = 0; s < SECTEURS; ++s) {
    const std::string& p = e.secteurs[static_cast<std::size_t>(s)].proprio;
    // Kostrava sectors and neutral ones bring no points.
    if (p == "N" || p == "S") e.points[p] += CARTE[static_cast<std::size_t>(s)].valeur;
  }
  for (const std::string coal : {"N", "S"}) {
    std::vector<bool> relie(SECTEURS, false);
    const int r = rassemblement(coal);
    // Supply spreads from the rallying sector through neighbouring sectors of the same coalition.
    // If the rallying sector itself is lost, no sector is linked and the whole coalition is cut
    // off.
    if (e.secteurs[static_cast<std::size_t>(r)].proprio == coal) {
      std::deque<int> file{r};
      relie[static_cast<std::size_t>(r)] = true;
      while (!file.empty()) {
        const int s = file.front();
        file.pop_front();
        for (int v : voisins(s))
          if (!relie[static_cast<std::size_t>(v)] && e.secteurs[static_cast<std::size_t>(v)].proprio == coal) {
            relie[static_cast<std::size_t>(v)] = true;
            file.push_back(v);
          }
      }
    }
    // Une fois par heure de campagne : toutes les compagnies de la coalition sont revues.
    struct Change {
      std::int64_t id;
      int ravit, force;
    };
    // The changes are collected, then applied after the walk, because modifier_id changes the very
    // set being walked.
    std::vector<Change> changes;
    for (const Compagnie& c : e.compagnies) {
      if (c.retiree || c.coalition != coal || dispersee(c, t)) continue;
      // Le front (un secteur pas encore à soi, voisin de la ligne reliée) reste ravitaillé.
      bool ravitaillee = relie[static_cast<std::size_t>(c.secteur)];
      // A company attacking a sector next to the linked line is supplied; one in a sector of its
      // own coalition that is cut off from the line is not.
      if (!ravitaillee && e.secteurs[static_cast<std::size_t>(c.secteur)].proprio != coal)
        for (int v : voisins(c.secteur)) ravitaillee = ravitaillee || relie[static_cast<std::size_t>(v)];
      // Supply returns to 100 at once but falls by 10 per hour: from 100, a company cut off still
      // has 50 after five hours and gets reinforcements, and at 40 it gets none and marches more
      // slowly.
      const int ravit = ravitaillee ? 100 : std::max(0, c.ravit - 10);
      // Reinforcements are 5 men per hour, up to force_max: 98 out of 100 gives 100. None arrive
      // during a battle.
      const int force = ravit >= 50 && !en_bataille(e, c, t) ? std::min(c.force_max, c.force + 5) : c.force;
      // Seules les compagnies dont le ravitaillement ou la force change sont à écrire.
      if (ravit != c.ravit || force != c.force) changes.push_back({c.id, ravit, force});
    }
    for (const Change& x : changes) {
      Compagnie& m = e.compagnies.modifier_id(x.id);
      m.ravit = x.ravit;
      m.force = x.force;
    }
  }
  // Hours 12 and 48 are the limits in phase_de; changing one means changing the other.
  if (h == 12 || h == 48) noter(e, t, formater("Phase « %s »", nom_phase(phase_de(h))));
}

void fin_cycle(Etat& e, double t) {
  // The South needs strictly more points: a tie gives the cycle to the North.
  const std::string vainqueur = e.points["S"] > e.points["N"] ? "S" : "N";
  noter(e, t, formater("Fin du cycle %lld : victoire du %s", static_cast<long long>(e.cycle), nom_coalition(vainqueur)));
  // Les inscrits du cycle, les plus anciens d'abord : récompenses et classement à l'écriture du monde.
  std::vector<const Compagnie*> joueurs;
  for (const Compagnie& c : e.compagnies)
    if (c.compte && !c.retiree) joueurs.push_back(&c);
  // The stable sort keeps the order of the walk for companies registered at the same instant.
  std::stable_sort(joueurs.begin(), joueurs.end(),
                   [](const Compagnie* a, const Compagnie* b) { return a->inscrite_le < b->inscrite_le; });
  // Values are copied, not pointers, because nouveau_cycle empties the companies before sauver
  // uses this list.
  std::vector<Inscrit> inscrits;
  for (const Compagnie* c : joueurs)
    inscrits.push_back({c->compte, c->coalition, c->inscrite_le, static_cast<double>(c->force),
                        static_cast<double>(c->force_max), static_cast<double>(c->ravit)});
  e.finis.push_back({e.cycle, e.debut, vainqueur, std::move(inscrits), t});
  // The earlier line had to be noted before this call to carry the old cycle and its hour; the
  // next one belongs to the new cycle, at hour 0.
  nouveau_cycle(e, t);
  noter(e, t, formater("Cycle %lld : la campagne recommence", static_cast<long long>(e.cycle)));
}

void ouvrir_batailles(Etat& e, double t) {
  // Ouvrir une bataille ne déplace ni ne disperse personne.
  for (int s = 0; s < SECTEURS; ++s) {
    if (bataille_en(e, s) || e.compagnies.coalitions_en(s) < 2) continue;
    const std::vector<std::int64_t> ici = e.compagnies.presentes_en(s);
    for (std::int64_t id : ici) {
      // The level must be read before the battle joins e.batailles: once it is there,
      // retranchement returns only the frozen level.
      const int niveau = retranchement(e, *e.compagnies.trouver(id), t);
      e.compagnies.modifier_id(id).retranchement_fige = niveau;
    }
    Bataille b;
    b.id = e.prochain_id++;
    b.secteur = s;
    b.ouverte_le = t;
    e.batailles.push_back(b);
    Secteur& sec = e.secteurs[static_cast<std::size_t>(s)];
    // An encounter cancels the capture under way. Its elapsed time is lost, and apres_bataille may
    // start another for the winner.
    sec.prise_debut = -1.0;
    sec.prise_par.clear();
    sec.capteur = 0;
    for (std::int64_t id : ici) {
      Compagnie& m = e.compagnies.modifier_id(id);
      // This strength is the reference for the whole battle: retreat thresholds, losses inflicted
      // and the figures of the report are computed from it.
      m.force_debut = m.force;
    }
    noter(e, t, formater("Bataille à %s", CARTE[static_cast<std::size_t>(s)].nom));
  }
}

// Gives the nearest date at which a step has something to do; avancer skips those before it. An
// effect added to pas with its own date must appear here too, or it would be played late.
double prochain_evenement(const Etat& e, double apres) {
  double ev = e.debut + HEURE * (e.heure_faite + 1);
  // Un raid demandé paraît au premier pas qui suit sa demande, jamais à un pas d'avant (après des pas sautés,
  // le dernier joué peut être loin derrière).
  for (const RaidPrevu& r : e.raids) ev = std::min(ev, std::max(apres, r.prevu_le));
  if (e.raids_actifs) ev = std::min(ev, e.prochain_raid);
  // Les fins de dispersion et de pas de marche, par les index : la plus proche seulement (une compagnie qui
  // attend une prise ou une bataille ne marche pas).
  if (const auto d = e.compagnies.prochaine_fin_de_dispersion()) ev = std::min(ev, *d);
  if (const auto m = e.compagnies.prochaine_marche(ev, [&](const Compagnie& c) { return en_pause(e, c, apres); }))
    ev = std::min(ev, *m);
  for (int s = 0; s < SECTEURS; ++s) {
    const Secteur& sec = e.secteurs[static_cast<std::size_t>(s)];
    // A negative prise_debut means no capture, so such a sector sets no date.
    if (sec.prise_debut >= 0.0) ev = std::min(ev, sec.prise_debut + sec.prise_duree);
    // Une rencontre sans bataille encore ouverte : au pas suivant.
    if (!bataille_en(e, s) && e.compagnies.coalitions_en(s) >= 2) return apres;
  }
  for (const Bataille& b : e.batailles) ev = std::min(ev, echeance(e, b, apres));
  return ev;
}

// The order matters: raids and marches decide who is where, captures and battles then read it,
// retired companies go once no pointer is needed, and the hours are counted last.
void pas(Etat& e, double t) {
  for (const RaidPrevu& r : e.raids) placer_raid(e, r.secteur, r.force, t);
  e.raids.clear();
  if (e.raids_actifs && t >= e.prochain_raid) {
    raid_automatique(e, t);
    // Normally the date moves by one period. If the world is far behind, it is pushed at least one
    // step after t, so a single step does not launch several raids.
    e.prochain_raid = std::max(e.prochain_raid + RAID_PERIODE, t + PAS);
  }
  // Les dues seulement, par les index, dans l'ordre des numéros ; chacune revue au moment de son tour (une
  // marche d'avant a pu la disperser ou la retenir).
  for (std::int64_t id : e.compagnies.dispersions_finies(t)) {
    const Compagnie& c = *e.compagnies.trouver(id);
    if (!c.retiree && c.dispersee_jusqu_a > 0.0 && t >= c.dispersee_jusqu_a) reformer(e, e.compagnies.modifier_id(id), t);
  }
  for (std::int64_t id : e.compagnies.marches_dues(t)) {
    const Compagnie* c = e.compagnies.trouver(id);
    if (!c || c->retiree || c->chemin.empty() || dispersee(*c, t) || en_pause(e, *c, t) || t < c->depart + c->duree_pas)
      continue;
    marcher(e, e.compagnies.modifier_id(id), t);
  }
  for (int s = 0; s < SECTEURS; ++s) {
    Secteur& sec = e.secteurs[static_cast<std::size_t>(s)];
    if (sec.prise_debut < 0.0) continue;
    const Compagnie* k = trouver_id(e, sec.capteur);
    // A capture holds only while its captor is in the sector, neither retired nor dispersed, and
    // no other coalition has entered. Otherwise it is abandoned and its time lost.
    if (!k || k->retiree || k->secteur != s || dispersee(*k, t) || ennemi_present(e, s, sec.prise_par, t)) {
      sec.prise_debut = -1.0;
      sec.prise_par.clear();
      sec.capteur = 0;
    } else if (t >= sec.prise_debut + sec.prise_duree) {
      finir_prise(e, s, t);
    }
  }
  // Comes after the marches and the finished captures, so it also serves sectors whose capture has
  // just been abandoned while one coalition still stands there.
  for (int s = 0; s < SECTEURS; ++s) commencer_prise_si_besoin(e, s, t);
  ouvrir_batailles(e, t);
  // The dates are compared for equality because ouvrir_batailles copied this same t: only battles
  // opened in this step give the outnumbered a chance to leave before waiting.
  for (Bataille& b : e.batailles)
    if (!b.finie && b.ouverte_le == t) replis_immediats(e, b, t);
  for (Bataille& b : e.batailles) {
    if (b.finie) continue;
    // A battle can lose a side without being fought, when its companies retreat or disperse. It
    // ends without a result, and the remaining side goes back to its captures and marches.
    if (coalitions_en(e, b.secteur, t).size() < 2) {
      b.finie = true;  // l'un des camps est parti
      commencer_prise_si_besoin(e, b.secteur, t);
      reprendre_marches(e, b.secteur, t);
    }
    else if (echeance(e, b, t) <= t) resoudre(e, b, t);
  }
  std::erase_if(e.batailles, [](const Bataille& b) { return b.finie; });
  // The loops above may hold pointers to companies marked as retired, so the removal waits until
  // here.
  e.compagnies.oter_retirees();
  // Catches up one hour at a time, so three hours crossed in one step give points and supplies
  // three times.
  while (e.heure_faite < heure_de(e, t)) {
    fin_heure(e, t, ++e.heure_faite);
    if (e.heure_faite >= HEURES) {
      fin_cycle(e, t);
      // fin_cycle has reset the start date and the hour count; continuing would treat the new
      // cycle as part of the old one.
      break;
    }
  }
  e.compagnies.fin_du_pas();
}
}  // namespace

// Sector 17, for example, is column 3 of row 2.
int colonne(int s) { return s % COLONNES; }
int ligne(int s) { return s / COLONNES; }

// Computed on the first call, then shared. The reference stays valid, but the number must be that
// of a sector, as it is not checked.
const std::vector<int>& voisins(int s) {
  static const auto v = calculer_voisins();
  return v[static_cast<std::size_t>(s)];
}
bool voisin(int a, int b) {
  const auto& v = voisins(a);
  return std::find(v.begin(), v.end(), b) != v.end();
}

// Shortest route in number of sectors, not in marching time. The start is left out and the arrival
// included: from 3 to 17 it gives 9, 17, and an empty route when both are the same.
std::vector<int> route(int de, int a) {
  std::vector<int> avant(SECTEURS, -1);
  std::deque<int> file{de};
  // The start is its own predecessor, which marks it as visited and gives the walk back its
  // stopping point.
  avant[static_cast<std::size_t>(de)] = de;
  while (!file.empty()) {
    const int s = file.front();
    file.pop_front();
    if (s == a) break;
    for (int v : voisins(s))
      if (avant[static_cast<std::size_t>(v)] < 0) {
        avant[static_cast<std::size_t>(v)] = s;
        file.push_back(v);
      }
  }
  std::vector<int> r;
  for (int s = a; s != de; s = avant[static_cast<std::size_t>(s)]) r.push_back(s);
  std::reverse(r.begin(), r.end());
  return r;
}

int distance(int de, int a) { return distances_depuis(de)[static_cast<std::size_t>(a)]; }
// Any coalition other than "S" gets sector 3.
int rassemblement(const std::string& coalition) { return coalition == "S" ? 31 : 3; }

// Multiplies the marching time according to the terrain entered, not the one left.
double facteur_marche(const std::string& t) {
  if (t == "ville") return 1.1;
  if (t == "colline") return 1.2;
  if (t == "bois") return 1.3;
  if (t == "marais") return 1.4;
  return 1.0;
}
double protection(const std::string& t) {
  if (t == "bois") return 1.25;
  if (t == "ville") return 1.35;
  if (t == "colline") return 1.20;
  if (t == "marais") return 1.10;
  return 1.0;
}
std::string nom_coalition(const std::string& c) {
  if (c == "N") return "Nord";
  if (c == "S") return "Sud";
  if (c == "K") return "Kostrava";
  return "";
}

// The small margin keeps a date exactly on the hour from falling into the previous one through
// rounding. The result stays between 0 and HEURES, even before the start or long after the end.
int heure_de(const Etat& e, double t) {
  return std::clamp(static_cast<int>(std::floor((t - e.debut) / HEURE + 1e-9)), 0, HEURES);
}
// Phase 0 covers hours 0 to 11, phase 1 hours 12 to 47, phase 2 the rest.
int phase_de(int h) { return h < 12 ? 0 : h < 48 ? 1 : 2; }
const char* nom_phase(int p) { return p == 0 ? "Déploiement" : p == 1 ? "Escalade" : "Décision"; }

// The line waits in memory until sauver writes it. The hour and the cycle are fixed now, because
// the cycle may change before that.
void noter(Etat& e, double t, const std::string& texte, std::int64_t compte) {
  const int h = heure_de(e, t);
  e.nouvelles.push_back({h, e.cycle, formater("H%d · %s", h, texte), compte, t});
}

// Companies without an account and zero or negative amounts leave no statistic, so callers need
// not test them.
void compter(Etat& e, std::int64_t compte, const char* cle, double delta) {
  if (compte && delta > 0.0) e.stats.push_back({compte, e.cycle, cle, delta});
}

CampagneEnCours en_cours(const Etat& e, double t) {
  const int p = phase_de(heure_de(e, t));
  return {ID, NOM, e.cycle, p, nom_phase(p), e.debut + HEURES * HEURE, e.debut + 12 * HEURE};
}

const Compagnie* trouver_de(const Etat& e, std::int64_t compte) {
  if (compte == 0) return nullptr;
  // An account may still own a retired company until it is removed; the first one still active is
  // returned.
  for (std::int64_t id : e.compagnies.du_compte(compte))
    if (const Compagnie* c = e.compagnies.trouver(id); !c->retiree) return c;
  return nullptr;
}
const Compagnie* trouver_id(const Etat& e, std::int64_t id) { return e.compagnies.trouver(id); }
// Asking for a modifiable company notes it for review and for comparison at the next write;
// trouver_de is enough for reading.
Compagnie* compagnie_de(Etat& e, std::int64_t compte) {
  const Compagnie* c = trouver_de(e, compte);
  return c ? &e.compagnies.modifier_id(c->id) : nullptr;
}
Compagnie* compagnie_id(Etat& e, std::int64_t id) {
  return e.compagnies.trouver(id) ? &e.compagnies.modifier_id(id) : nullptr;
}
bool absent(const Etat& e, std::int64_t compte) {
  const Absence* a = e.absences.trouver(compte);
  // An absence that has ended, or that has already been seen, no longer makes the player absent.
  return a && a->en_cours() && !a->vu;
}
// The date only needs to be positive: a company whose dispersion has run out remains dispersed
// until pas reforms it, so it cannot act between the two.
bool dispersee(const Compagnie& c, double t) { return c.dispersee_jusqu_a > 0.0; }
bool desorganisee(const Compagnie& c, double t) { return t < c.desorganisee_jusqu_a; }

// Garrisons have level 2 whatever happens. In battle the frozen level counts, and a company on the
// march has 0. After 700 s without moving, the "tenir" posture gives 2 and another posture 1.
int retranchement(const Etat& e, const Compagnie& c, double t) {
  if (c.garnison) return 2;
  if (en_bataille(e, c, t)) return std::max(0, c.retranchement_fige);
  if (dispersee(c, t) || (!c.chemin.empty() && !en_pause(e, c, t))) return 0;
  const double d = t - c.immobile_depuis;
  if (c.posture == "tenir" && d >= 1800.0) return 3;
  if (c.posture == "tenir" && d >= 600.0) return 2;
  return d >= 60.0 ? 1 : 0;
}
const char* nom_retranchement(int n) {
  static const char* noms[] = {"à découvert", "abris sommaires", "tranchées", "position fortifiée"};
  return noms[std::clamp(n, 0, 3)];
}

// At most one open battle is expected per sector, which ouvrir_batailles ensures by asking here
// first. Finished ones stay in the list until the end of the step and are ignored.
Bataille* bataille_en(Etat& e, int secteur) {
  for (Bataille& b : e.batailles)
    if (!b.finie && b.secteur == secteur) return &b;
  return nullptr;
}
const Bataille* bataille_en(const Etat& e, int secteur) {
  for (const Bataille& b : e.batailles)
    if (!b.finie && b.secteur == secteur) return &b;
  return nullptr;
}
bool en_bataille(const Etat& e, const Compagnie& c, double t) {
  return !dispersee(c, t) && bataille_en(e, c.secteur) != nullptr;
}
// Two reasons hold a company despite its route: an open battle in its sector, or being the captor
// there. Other companies may cross a sector being captured.
bool en_pause(const Etat& e, const Compagnie& c, double t) {
  const Secteur& s = e.secteurs[static_cast<std::size_t>(c.secteur)];
  return en_bataille(e, c, t) || (s.prise_debut >= 0.0 && s.capteur == c.id);
}

void partir(Compagnie& c, double t) {
  double f = facteur_marche(CARTE[static_cast<std::size_t>(c.chemin.front())].terrain);
  if (desorganisee(c, t) || c.ravit < 50) f *= 1.5;
  c.depart = t;
  c.duree_pas = 150.0 * f;
  c.immobile_depuis = t;
  c.retranchement_fige = -1;
}

Compagnie& placer_raid(Etat& e, int secteur, int force, double t) {
  Compagnie k;
  k.id = e.prochain_id++;
  k.coalition = "K";
  k.nom = "Raid Kostrava";
  k.joueur = "Kostrava";
  k.secteur = secteur;
  k.force = k.force_max = k.force_debut = force;
  k.posture = "tenir";
  k.seuil = 100;
  k.immobile_depuis = t;
  k.inscrite_le = t;
  // Added before the capture is considered: commencer_prise_si_besoin finds companies through the
  // indexes and would not see the raid otherwise.
  Compagnie& r = e.compagnies.ajouter(std::move(k));
  commencer_prise_si_besoin(e, secteur, t);
  return r;
}

void commencer_prise_si_besoin(Etat& e, int s, double t) {
  Secteur& sec = e.secteurs[static_cast<std::size_t>(s)];
  // An existing capture is left as it is, so the function can be called at each step without
  // restarting its clock.
  if (sec.prise_debut >= 0.0 || bataille_en(e, s)) return;
  const auto coals = coalitions_en(e, s, t);
  if (coals.size() != 1 || *coals.begin() == sec.proprio) return;
  // Celle qui s'arrête ici prend le secteur : arrivée au bout de sa route ou en chemin (pas encore repartie).
  for (std::int64_t id : e.compagnies.presentes_en(s)) {
    const Compagnie& c = *e.compagnies.trouver(id);
    if (c.retiree || c.secteur != s || dispersee(c, t)) continue;
    // partir sets depart and immobile_depuis to the same date, so equal dates in the past mean a
    // march under way. A company that has just arrived has a newer immobile_depuis and may
    // capture, even with route left.
    if (!c.chemin.empty() && c.depart > c.immobile_depuis - 1e-9 && c.depart < t) continue;  // elle s'en va
    sec.prise_debut = t;
    // A neutral sector takes one minute, a sector owned by someone two.
    sec.prise_duree = sec.proprio.empty() ? 60.0 : 120.0;
    sec.prise_par = c.coalition;
    sec.capteur = c.id;
    return;
  }
}

void reprendre_marches(Etat& e, int secteur, double t) {
  // Durations matching the thresholds in retranchement. A company frozen at level 2 is treated as
  // motionless for 600 s, so it leaves the battle with the trenches it had instead of starting
  // again from nothing.
  static const double depuis[] = {0.0, 60.0, 600.0, 1800.0};
  for (std::int64_t id : e.compagnies.presentes_en(secteur)) {
    const Compagnie& x = *e.compagnies.trouver(id);
    if (x.retiree || x.secteur != secteur || dispersee(x, t) || en_bataille(e, x, t)) continue;
    // Skipping these avoids copying companies and noting them for nothing.
    if (x.retranchement_fige < 0 && (x.chemin.empty() || en_pause(e, x, t))) continue;  // rien ne change
    Compagnie& c = e.compagnies.modifier_id(id);
    if (c.retranchement_fige >= 0) c.immobile_depuis = t - depuis[std::clamp(c.retranchement_fige, 0, 3)];
    c.retranchement_fige = -1;
    // Setting off comes last: partir resets the waiting time, so a company with a route loses the
    // entrenchment restored just above.
    if (!c.chemin.empty() && !en_pause(e, c, t)) partir(c, t);
  }
}

void evenement(Etat& e, std::int64_t compte, int rang, const std::string& texte) {
  // Only absent players collect events, so callers can pass any account, including 0 for a raid.
  if (!absent(e, compte)) return;
  e.absences.modifier(compte).evenements.push_back({{"rang", rang}, {"texte", texte}});
}

std::string duree_texte(double secondes) {
  // Rounds to the nearest minute, negatives counting as 0: 5400 s gives "1 h 30", 3600 s "1 h" and
  // 29 s "0 min".
  const long long m = static_cast<long long>(std::floor(std::max(0.0, secondes) / 60.0 + 0.5));
  if (m < 60) return formater("%lld min", m);
  if (m % 60 == 0) return formater("%lld h", m / 60);
  return formater("%lld h %02lld", m / 60, m % 60);
}

// prochain_id is not reset, so numbers go on from one cycle to the next and new companies do not
// reuse the rows of old ones.
void nouveau_cycle(Etat& e, double t) {
  // Tells sauver that absences and tickets of earlier cycles are to be deleted; 0 means there is
  // nothing to delete.
  e.cycle_efface = e.cycle;
  ++e.cycle;
  e.debut = e.dernier_pas = t;
  e.heure_faite = 0;
  for (int s = 0; s < SECTEURS; ++s) {
    e.secteurs[static_cast<std::size_t>(s)] = Secteur();
    e.secteurs[static_cast<std::size_t>(s)].proprio = CARTE[static_cast<std::size_t>(s)].proprio;
  }
  // The old companies must go before the garrisons arrive; the sectors have already been given
  // back to their first owners, so placing a garrison starts no capture.
  e.compagnies.vider();
  e.batailles.clear();
  e.raids.clear();
  e.absences.vider();
  e.points = {{"N", 0}, {"S", 0}};
  for (int s : GARNISONS) {
    Compagnie& g = placer_raid(e, s, 60, t);
    g.nom = "Garnison Kostrava";
    g.garnison = true;
  }
}

// Plays the steps due up to now. With sauter false each step of 5 s is played; with true it jumps
// to the next one where prochain_evenement announces something.
void avancer(Etat& e, double maintenant, bool sauter) {
  for (;;) {
    const double suivant = e.dernier_pas + PAS;
    const double ev = sauter ? std::max(prochain_evenement(e, suivant), suivant) : suivant;
    // Les pas tombent sur la grille du cycle (début + 5 s × k) ; ceux où rien n'arrive sont sautés.
    const double k = std::ceil((ev - e.debut) / PAS - 1e-9);
    const double t = e.debut + k * PAS;
    // Stopping leaves dernier_pas at the last step really played, so the next call resumes from
    // there. An infinite date ends the loop as well.
    if (t > maintenant || !std::isfinite(t)) break;
    e.dernier_pas = t;
    pas(e, t);
  }
}

// --- Lecture et écriture ---

namespace {
// dernier_pas is left out on purpose of this comparison: steps in which nothing else changed do
// not cause a write.
Etat::Tete tete_de(const Etat& e) { return {e.cycle, e.debut, e.prochain_raid, e.heure_faite, e.alea, e.prochain_id}; }

// Ce que la base tient désormais : l'état tel qu'il vient d'être lu ou écrit.
void noter_ecrit(Etat& e) {
  Etat::Ecrit& w = e.ecrit;
  w.connu = true;
  w.tete = tete_de(e);
  w.secteurs = e.secteurs;
  e.compagnies.ecrites();
  w.batailles.clear();
  // Finished battles are left out, as they have no place in the database.
  for (const Bataille& b : e.batailles)
    if (!b.finie) w.batailles.emplace(b.id, b);
  w.raids.clear();
  for (const RaidPrevu& r : e.raids) w.raids.push_back(r.id);
  e.absences.ecrites();
  w.points = e.points;
}
}  // namespace

Etat charger(SQLite::Database& db, double maintenant, std::optional<std::uint64_t> graine) {
  Etat e;
  SQLite::Statement m(db, "SELECT valeur FROM meta WHERE cle = 'raids_actifs'");
  // Raids are active unless the setting exists and is "0"; a missing row counts as active.
  e.raids_actifs = !m.executeStep() || m.getColumn(0).getString() != "0";
  SQLite::Statement q(db,
                      "SELECT cycle, debut, dernier_pas, heure_faite, prochain_raid, alea, prochain_id, version FROM campagnes "
                      "WHERE id = ?");
  q.bind(1, ID);
  if (!q.executeStep()) {
    // nouveau_cycle raises the number, so the first cycle is 1. With a given seed the draws can be
    // repeated; without one, the seed comes from the current time.
    e.cycle = 0;
    e.alea = graine ? *graine : static_cast<std::uint64_t>(maintenant * 1000.0) ^ 0x6B657276ull;
    nouveau_cycle(e, maintenant);
    // nouveau_cycle has just set this field; here there is no previous cycle to clean up.
    e.cycle_efface = 0;
    e.prochain_raid = maintenant + RAID_PERIODE;
    return e;  // rien d'écrit : tout s'écrit à la fin de la requête
  }
  e.cycle = q.getColumn(0).getInt64();
  e.debut = q.getColumn(1).getDouble();
  e.dernier_pas = q.getColumn(2).getDouble();
  e.heure_faite = q.getColumn(3).getInt();
  e.prochain_raid = q.getColumn(4).getDouble();
  // The 64 bits of the generator are stored as a signed integer, since SQLite has no unsigned one;
  // the conversion gives them back unchanged.
  e.alea = static_cast<std::uint64_t>(q.getColumn(5).getInt64());
  e.prochain_id = q.getColumn(6).getInt64();
  e.version = q.getColumn(7).getInt64();

  SQLite::Statement s(db, "SELECT secteur, proprio, prise_debut, prise_duree, prise_par, capteur FROM secteurs WHERE campagne = ?");
  s.bind(1, ID);
  while (s.executeStep()) {
    const int i = s.getColumn(0).getInt();
    if (i < 0 || i >= SECTEURS) continue;
    Secteur& sec = e.secteurs[static_cast<std::size_t>(i)];
    sec.proprio = s.getColumn(1).getString();
    // NULL in the database and -1 in memory both mean that no capture is under way.
    sec.prise_debut = s.getColumn(2).isNull() ? -1.0 : s.getColumn(2).getDouble();
    sec.prise_duree = s.getColumn(3).getDouble();
    sec.prise_par = s.getColumn(4).getString();
    sec.capteur = s.getColumn(5).getInt64();
  }
  SQLite::Statement c(db,
                      "SELECT id, compte, coalition, nom, joueur, secteur, force, force_max, force_debut, posture, seuil, chemin, "
                      "depart, duree_pas, immobile_depuis, ravit, delegue, dispersee_jusqu_a, desorganisee_jusqu_a, inscrite_le, "
                      "points, garnison, retranchement_fige FROM compagnies WHERE campagne = ? AND cycle = ? ORDER BY id");
  c.bind(1, ID);
  // Only the current cycle is read, since the rest of the state describes that one.
  c.bind(2, e.cycle);
  while (c.executeStep()) {
    Compagnie k;
    k.id = c.getColumn(0).getInt64();
    k.compte = c.getColumn(1).isNull() ? 0 : c.getColumn(1).getInt64();
    k.coalition = c.getColumn(2).getString();
    k.nom = c.getColumn(3).getString();
    k.joueur = c.getColumn(4).getString();
    // Brought back inside the map because this number serves directly as an index in the sector
    // tables.
    k.secteur = std::clamp(c.getColumn(5).getInt(), 0, SECTEURS - 1);
    k.force = c.getColumn(6).getInt();
    k.force_max = c.getColumn(7).getInt();
    k.force_debut = c.getColumn(8).getInt();
    k.posture = c.getColumn(9).getString();
    k.seuil = c.getColumn(10).getInt();
    k.chemin = lire_chemin(c.getColumn(11).getString());
    k.depart = c.getColumn(12).getDouble();
    k.duree_pas = c.getColumn(13).getDouble();
    k.immobile_depuis = c.getColumn(14).getDouble();
    k.ravit = c.getColumn(15).getInt();
    k.delegue = c.getColumn(16).isNull() ? 0 : c.getColumn(16).getInt64();
    k.dispersee_jusqu_a = c.getColumn(17).getDouble();
    k.desorganisee_jusqu_a = c.getColumn(18).getDouble();
    k.inscrite_le = c.getColumn(19).getDouble();
    k.points = c.getColumn(20).getInt64();
    k.garnison = c.getColumn(21).getInt() != 0;
    k.retranchement_fige = c.getColumn(22).getInt();
    e.compagnies.ajouter_lue(std::move(k));
  }
  SQLite::Statement b(db, "SELECT id, secteur, ouverte_le, etat, ticket, ticket_expire FROM batailles WHERE campagne = ? ORDER BY id");
  b.bind(1, ID);
  while (b.executeStep())
    e.batailles.push_back({b.getColumn(0).getInt64(), std::clamp(b.getColumn(1).getInt(), 0, SECTEURS - 1), b.getColumn(2).getDouble(),
                           b.getColumn(3).getString(), b.getColumn(4).getString(), b.getColumn(5).getDouble(), false});
  SQLite::Statement r(db, "SELECT id, secteur, force, prevu_le FROM raids_prevus WHERE campagne = ? ORDER BY id");
  r.bind(1, ID);
  while (r.executeStep())
    e.raids.push_back({r.getColumn(0).getInt64(), r.getColumn(1).getInt(), r.getColumn(2).getInt(), r.getColumn(3).getDouble()});
  SQLite::Statement a(db,
                      "SELECT id, compte, declaree_le, finie_le, posture, seuil, evenements FROM absences "
                      "WHERE campagne = ? AND cycle = ? AND vu = 0 ORDER BY id");
  a.bind(1, ID);
  a.bind(2, e.cycle);
  while (a.executeStep()) {
    Absence x;
    x.id = a.getColumn(0).getInt64();
    x.declaree_le = a.getColumn(2).getDouble();
    x.finie_le = a.getColumn(3).isNull() ? -1.0 : a.getColumn(3).getDouble();
    x.posture = a.getColumn(4).getString();
    x.seuil = a.getColumn(5).getInt();
    // Unreadable text does not raise an exception; it is replaced by an empty list, to which
    // evenement can still append.
    x.evenements = Json::parse(a.getColumn(6).getString(), nullptr, false);
    if (!x.evenements.is_array()) x.evenements = Json::array();
    e.absences.poser_lue(a.getColumn(1).getInt64(), std::move(x));
  }
  SQLite::Statement p(db, "SELECT coalition, points FROM points WHERE campagne = ? AND cycle = ?");
  p.bind(1, ID);
  p.bind(2, e.cycle);
  while (p.executeStep()) e.points[p.getColumn(0).getString()] = p.getColumn(1).getInt64();
  // Must come after all the reading: this snapshot is what sauver compares with, and anything
  // loaded later would look like a change.
  noter_ecrit(e);
  return e;
}

// Compares the world with what the database holds, then writes only the differences. Returns false
// without touching the database when nothing changed, true after a write.
bool sauver(SQLite::Database& db, Etat& e, double) {
  Etat::Ecrit& w = e.ecrit;
  const bool tete_changee = !w.connu || !(tete_de(e) == w.tete) || !(w.points == e.points);
  bool change = tete_changee || !e.nouvelles.empty() || !e.stats.empty() || !e.finis.empty() || e.cycle_efface;
  // The tests go from the cheapest to the most detailed and stop being made once a change is
  // found.
  if (!change) change = !(w.secteurs == e.secteurs) || w.raids.size() != e.raids.size();
  if (!change) {
    // Les compagnies notées (elles seules ont pu changer), les batailles et les absences : comparées, sans
    // rien écrire s'il n'y a rien.
    change = e.compagnies.a_ecrire();
    // Comparing the open battles one by one does not reveal one that has closed; the count does.
    std::size_t n = 0;
    for (const Bataille& b : e.batailles) {
      if (b.finie) continue;
      const auto it = w.batailles.find(b.id);
      change = change || it == w.batailles.end() || !(it->second == b);
      ++n;
    }
    change = change || n != w.batailles.size();
    for (const auto& [compte, avant] : e.absences.touchees()) {
      const Absence* a = e.absences.trouver(compte);
      change = change || (a && (a->id == 0 || !avant || !(*avant == *a)));
    }
    // A raid with number 0 has not been inserted yet. Together with the size test above, this
    // catches a raid replaced by another.
    for (const auto& r : e.raids) change = change || r.id == 0;
  }
  if (!change) return false;
  // Les lignes de score d'abord, puis la fin des cycles finis dans ce pas (scores, récompenses une fois,
  // paliers repris), avant que leurs compagnies ne s'effacent.
  for (const StatNotee& st : e.stats) {
    CampagneEnCours k;
    k.id = ID;
    k.nom = NOM;
    // The cycle of the statistic, not the current one: a step that ends a cycle leaves lines for
    // the old cycle in a world already in the new one.
    k.cycle = st.cycle;
    noter_stat(db, st.compte, k, st.cle, st.delta);
  }
  e.stats.clear();
  for (const CycleFini& f : e.finis) {
    CampagneEnCours k{ID, NOM, f.cycle, 2, nom_phase(2), f.debut + HEURES * HEURE};
    finir_cycle(db, k, f.inscrits, f.vainqueur, f.t);
  }
  // Une version de plus à chaque écriture (celles de la base ne font que croître).
  ++e.version;
  SQLite::Statement c(db,
                      "INSERT INTO campagnes(id, nom, cycle, debut, dernier_pas, heure_faite, prochain_raid, alea, prochain_id, "
                      "version) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET cycle = excluded.cycle, "
                      "debut = excluded.debut, dernier_pas = excluded.dernier_pas, heure_faite = excluded.heure_faite, "
                      "prochain_raid = excluded.prochain_raid, alea = excluded.alea, prochain_id = excluded.prochain_id, "
                      "version = excluded.version");
  c.bind(1, ID);
  c.bind(2, NOM);
  c.bind(3, e.cycle);
  c.bind(4, e.debut);
  c.bind(5, e.dernier_pas);
  c.bind(6, e.heure_faite);
  c.bind(7, e.prochain_raid);
  c.bind(8, static_cast<std::int64_t>(e.alea));
  c.bind(9, e.prochain_id);
  c.bind(10, e.version);
  c.exec();
  // A world that was created rather than read has no snapshot, so the old rows are erased and the
  // comparison starts from nothing.
  if (!w.connu) {
    // Rien n'a été lu : des restes éventuels ne doivent pas survivre à côté de ce qui s'écrit.
    for (const char* table : {"secteurs", "compagnies", "batailles", "raids_prevus"}) {
      SQLite::Statement d(db, formater("DELETE FROM %s WHERE campagne = ?", table));
      d.bind(1, ID);
      d.exec();
    }
    w = Etat::Ecrit{};
    w.connu = true;
    for (Secteur& x : w.secteurs) x.proprio = "\x01";  // aucun secteur tenu pour écrit
  }
  // Has to come before the insertions below, otherwise the garrisons of the new cycle would be
  // deleted with the old companies.
  if (e.compagnies.videe()) {
    // Un nouveau cycle : plus aucune compagnie de l'ancien.
    SQLite::Statement d(db, "DELETE FROM compagnies WHERE campagne = ?");
    d.bind(1, ID);
    d.exec();
  }
  if (e.cycle_efface) {
    // Un cycle fini ou redémarré : ses absences et ses tickets s'en vont avec lui.
    for (const char* table : {"absences", "tickets"}) {
      // The strict comparison keeps the current cycle, even when several cycles have ended since
      // the last write.
      SQLite::Statement d(db, formater("DELETE FROM %s WHERE campagne = ? AND cycle < ?", table));
      d.bind(1, ID);
      d.bind(2, e.cycle);
      d.exec();
    }
  }
  SQLite::Statement is(db,
                       "INSERT INTO secteurs(campagne, secteur, proprio, prise_debut, prise_duree, prise_par, capteur) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(campagne, secteur) DO UPDATE SET proprio = excluded.proprio, "
                       "prise_debut = excluded.prise_debut, prise_duree = excluded.prise_duree, prise_par = excluded.prise_par, "
                       "capteur = excluded.capteur");
  for (int s = 0; s < SECTEURS; ++s) {
    const Secteur& sec = e.secteurs[static_cast<std::size_t>(s)];
    if (sec == w.secteurs[static_cast<std::size_t>(s)]) continue;
    is.bind(1, ID);
    is.bind(2, s);
    is.bind(3, sec.proprio);
    // NULL is written when there is no capture, which charger turns back into -1.
    if (sec.prise_debut >= 0.0) is.bind(4, sec.prise_debut);
    else is.bind(4);
    is.bind(5, sec.prise_duree);
    is.bind(6, sec.prise_par);
    is.bind(7, sec.capteur);
    is.exec();
    // The prepared statement serves for all the sectors and must be reset before its next
    // execution.
    is.reset();
    w.secteurs[static_cast<std::size_t>(s)] = sec;
  }
  // Les compagnies : seules celles qui ont changé s'écrivent, celles qui ne sont plus s'effacent.
  SQLite::Statement ic(db,
                       "INSERT INTO compagnies(id, campagne, cycle, compte, coalition, nom, joueur, secteur, force, force_max, "
                       "force_debut, posture, seuil, chemin, depart, duree_pas, immobile_depuis, ravit, delegue, dispersee_jusqu_a, "
                       "desorganisee_jusqu_a, inscrite_le, points, garnison, retranchement_fige) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET campagne = excluded.campagne, "
                       "cycle = excluded.cycle, compte = excluded.compte, coalition = excluded.coalition, nom = excluded.nom, "
                       "joueur = excluded.joueur, secteur = excluded.secteur, force = excluded.force, force_max = excluded.force_max, "
                       "force_debut = excluded.force_debut, posture = excluded.posture, seuil = excluded.seuil, chemin = excluded.chemin, "
                       "depart = excluded.depart, duree_pas = excluded.duree_pas, immobile_depuis = excluded.immobile_depuis, "
                       "ravit = excluded.ravit, delegue = excluded.delegue, dispersee_jusqu_a = excluded.dispersee_jusqu_a, "
                       "desorganisee_jusqu_a = excluded.desorganisee_jusqu_a, inscrite_le = excluded.inscrite_le, "
                       "points = excluded.points, garnison = excluded.garnison, retranchement_fige = excluded.retranchement_fige");
  // Les ôtées depuis la dernière écriture, et celles qui se sont retirées sans être ôtées encore.
  SQLite::Statement dc(db, "DELETE FROM compagnies WHERE id = ?");
  auto effacer = [&](std::int64_t id) {
    dc.bind(1, id);
    dc.exec();
    dc.reset();
  };
  // Removed companies are no longer among the modified ones, so their rows are deleted from this
  // separate list.
  for (std::int64_t id : e.compagnies.otees()) effacer(id);
  for (const auto& [id, m] : e.compagnies.modifiees()) {
    const Compagnie& k = *m.apres;
    if (k.retiree) {
      effacer(id);
      continue;
    }
    // A company handed out for modification but finally unchanged is not rewritten.
    if (m.avant && *m.avant == k) continue;
    ic.bind(1, k.id);
    ic.bind(2, ID);
    ic.bind(3, e.cycle);
    // Account 0 becomes NULL, which keeps raids and garrisons out of the queries on registered
    // players.
    if (k.compte) ic.bind(4, k.compte);
    else ic.bind(4);
    ic.bind(5, k.coalition);
    ic.bind(6, k.nom);
    ic.bind(7, k.joueur);
    ic.bind(8, k.secteur);
    ic.bind(9, k.force);
    ic.bind(10, k.force_max);
    ic.bind(11, k.force_debut);
    ic.bind(12, k.posture);
    ic.bind(13, k.seuil);
    ic.bind(14, texte_chemin(k.chemin));
    ic.bind(15, k.depart);
    ic.bind(16, k.duree_pas);
    ic.bind(17, k.immobile_depuis);
    ic.bind(18, k.ravit);
    if (k.delegue) ic.bind(19, k.delegue);
    else ic.bind(19);
    ic.bind(20, k.dispersee_jusqu_a);
    ic.bind(21, k.desorganisee_jusqu_a);
    ic.bind(22, k.inscrite_le);
    ic.bind(23, k.points);
    ic.bind(24, k.garnison ? 1 : 0);
    ic.bind(25, k.retranchement_fige);
    ic.exec();
    ic.reset();
  }
  // Only possible after the loop, because it erases from the list of modified companies being
  // walked. ecrites then makes the present state the new reference.
  e.compagnies.oter_retirees();
  e.compagnies.ecrites();
  SQLite::Statement ib(db,
                       "INSERT INTO batailles(id, campagne, cycle, secteur, ouverte_le, etat, ticket, ticket_expire) "
                       "VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET campagne = excluded.campagne, "
                       "cycle = excluded.cycle, secteur = excluded.secteur, ouverte_le = excluded.ouverte_le, etat = excluded.etat, "
                       "ticket = excluded.ticket, ticket_expire = excluded.ticket_expire");
  // Gathers the battles still open, changed or not; the rows of all the others are deleted below.
  std::set<std::int64_t> ouvertes;
  for (const Bataille& b : e.batailles) {
    if (b.finie) continue;
    ouvertes.insert(b.id);
    const auto it = w.batailles.find(b.id);
    if (it != w.batailles.end() && it->second == b) continue;
    ib.bind(1, b.id);
    ib.bind(2, ID);
    ib.bind(3, e.cycle);
    ib.bind(4, b.secteur);
    ib.bind(5, b.ouverte_le);
    ib.bind(6, b.etat);
    ib.bind(7, b.ticket);
    ib.bind(8, b.ticket_expire);
    ib.exec();
    ib.reset();
    // The snapshot follows each write, so the next comparison starts from what the row really
    // contains.
    w.batailles.insert_or_assign(b.id, b);
  }
  SQLite::Statement db_(db, "DELETE FROM batailles WHERE id = ?");
  // Battles finished since the last write are either gone from the list or marked, and both cases
  // are missing from "ouvertes". erase gives the next position, so the walk can continue.
  for (auto it = w.batailles.begin(); it != w.batailles.end();)
    if (!ouvertes.count(it->first)) {
      db_.bind(1, it->first);
      db_.exec();
      db_.reset();
      it = w.batailles.erase(it);
    } else {
      ++it;
    }
  // Les raids attendus : les nouveaux s'ajoutent (leur numéro vient de la base), ceux qui sont partis s'effacent.
  SQLite::Statement ir(db, "INSERT INTO raids_prevus(campagne, secteur, force, prevu_le) VALUES(?, ?, ?, ?)");
  std::set<std::int64_t> attendus;
  for (RaidPrevu& r : e.raids) {
    if (r.id == 0) {
      ir.bind(1, ID);
      ir.bind(2, r.secteur);
      ir.bind(3, r.force);
      ir.bind(4, r.prevu_le);
      ir.exec();
      ir.reset();
      // Must be read right after the insertion, before another one replaces it. The raid then
      // counts as known and will not be inserted twice.
      r.id = db.getLastInsertRowid();
    }
    attendus.insert(r.id);
  }
  SQLite::Statement dr(db, "DELETE FROM raids_prevus WHERE id = ?");
  // Raids that pas has launched are no longer awaited; their rows would otherwise bring them back
  // at the next load.
  for (std::int64_t id : w.raids)
    if (!attendus.count(id)) {
      dr.bind(1, id);
      dr.exec();
      dr.reset();
    }
  // Les absences touchées seulement : les neuves s'ajoutent, les changées se réécrivent.
  for (const auto& [compte, avant] : e.absences.touchees()) {
    const Absence* lue = e.absences.trouver(compte);
    if (!lue) continue;
    if (lue->id == 0) {
      // Needed to record the number given by the database. The account is already among those
      // touched, so modifier adds no entry to the list being walked.
      Absence& a = e.absences.modifier(compte);
      SQLite::Statement i(db,
                          "INSERT INTO absences(compte, campagne, cycle, declaree_le, finie_le, posture, seuil, evenements, vu) "
                          "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
      i.bind(1, compte);
      i.bind(2, ID);
      i.bind(3, e.cycle);
      i.bind(4, a.declaree_le);
      if (a.en_cours()) i.bind(5);
      else i.bind(5, a.finie_le);
      i.bind(6, a.posture);
      i.bind(7, a.seuil);
      i.bind(8, ecrire_json(a.evenements));
      i.bind(9, a.vu ? 1 : 0);
      i.exec();
      a.id = db.getLastInsertRowid();
    } else if (!avant || !(*avant == *lue)) {
      const Absence& a = *lue;
      // Only the end, the events and the seen mark are updated; the posture and threshold keep the
      // values of the first insertion.
      SQLite::Statement u(db, "UPDATE absences SET finie_le = ?, evenements = ?, vu = ? WHERE id = ?");
      if (a.en_cours()) u.bind(1);
      else u.bind(1, a.finie_le);
      u.bind(2, ecrire_json(a.evenements));
      u.bind(3, a.vu ? 1 : 0);
      u.bind(4, a.id);
      u.exec();
    }
  }
  // tete_changee includes the points and the cycle, so a new cycle also gets its own rows,
  // starting at 0.
  if (tete_changee)
    for (const auto& [coal, n] : e.points) {
      SQLite::Statement p(db,
                          "INSERT INTO points(campagne, cycle, coalition, points) VALUES(?, ?, ?, ?) "
                          "ON CONFLICT(campagne, cycle, coalition) DO UPDATE SET points = excluded.points");
      p.bind(1, ID);
      p.bind(2, e.cycle);
      p.bind(3, coal);
      p.bind(4, n);
      p.exec();
    }
  SQLite::Statement j(db, "INSERT INTO journal(campagne, cycle, heure, texte, compte, t) VALUES(?, ?, ?, ?, ?, ?)");
  for (const Ligne& l : e.nouvelles) {
    j.bind(1, ID);
    // The line's own cycle: the journal may hold the end of one cycle and the start of the next in
    // the same write.
    j.bind(2, l.cycle);
    j.bind(3, l.heure);
    j.bind(4, l.texte);
    if (l.compte) j.bind(5, l.compte);
    else j.bind(5);
    j.bind(6, l.t);
    j.exec();
    j.reset();
  }
  // Emptied once written, otherwise the next call would add the same journal lines and reward the
  // same cycle again.
  e.nouvelles.clear();
  e.finis.clear();
  e.cycle_efface = 0;
  // Ce que la base tient désormais, mis à jour ligne à ligne comme elle.
  w.tete = tete_de(e);
  w.points = e.points;
  // Seen absences leave memory only after their mark has reached the database; charger would no
  // longer read them either.
  e.absences.oter_vues();
  e.absences.ecrites();
  w.raids.assign(attendus.begin(), attendus.end());
  return true;
}

// Gives the state a reload would find after a write, without reading the database. The copy has
// its own modifiable companies and absences, so the original does not change.
Etat comme_relu(const Etat& e) {
  Etat r = e;
  // Relue, une compagnie retirée n'y est plus, et rien n'est noté à écrire.
  r.compagnies.oter_retirees();
  r.compagnies.ecrites();
  std::erase_if(r.batailles, [](const Bataille& b) { return b.finie; });
  r.absences.oter_vues();
  r.absences.ecrites();
  r.nouvelles.clear();
  r.finis.clear();
  r.stats.clear();
  r.cycle_efface = 0;
  return r;
}

// --- Les crochets : ce que les autres domaines lisent de la campagne, sans jamais avancer le monde ---

void brancher(CrochetsCampagne& crochets) {
  // Le cycle écrit tourne jusqu'à sa fin ; passé elle, il attend le pas qui la joue et ne tourne plus.
  crochets.campagnes = [](SQLite::Database& db, double t) {
    std::vector<CampagneEnCours> v;
    SQLite::Statement q(db, "SELECT cycle, debut FROM campagnes WHERE id = ?");
    q.bind(1, ID);
    if (!q.executeStep()) return v;
    // A nearly empty state is enough, because en_cours uses only the cycle number and the start
    // date.
    Etat e;
    e.cycle = q.getColumn(0).getInt64();
    e.debut = q.getColumn(1).getDouble();
    if (t < e.debut + HEURES * HEURE) v.push_back(en_cours(e, t));
    return v;
  };
  // Ordered by registration and then by number, like the list fin_cycle prepares.
  crochets.inscrits = [](SQLite::Database& db, const CampagneEnCours& k) {
    std::vector<Inscrit> v;
    if (k.id != ID) return v;
    SQLite::Statement q(db,
                        "SELECT compte, coalition, inscrite_le, force, force_max, ravit FROM compagnies "
                        "WHERE campagne = ? AND cycle = ? AND compte IS NOT NULL AND compte <> 0 "
                        "ORDER BY inscrite_le, id");
    q.bind(1, ID);
    q.bind(2, k.cycle);
    while (q.executeStep())
      v.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getDouble(),
                   q.getColumn(3).getDouble(), q.getColumn(4).getDouble(), q.getColumn(5).getDouble()});
    return v;
  };
  // Shared by the two queries below, which must keep this column order. The hooks capture it by
  // value because they are called after brancher has returned.
  auto lire_inscrit = [](SQLite::Statement& q) {
    return Inscrit{q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getDouble(),
                   q.getColumn(3).getDouble(), q.getColumn(4).getDouble(), q.getColumn(5).getDouble()};
  };
  // Reads the players in pages: the last account received is passed as "apres" for the next page.
  // Raids never appear, since their NULL account fails the comparison.
  crochets.inscrits_apres = [lire_inscrit](SQLite::Database& db, const CampagneEnCours& k, std::int64_t apres, std::size_t n) {
    std::vector<Inscrit> v;
    if (k.id != ID || n == 0) return v;
    SQLite::Statement q(db,
                        "SELECT compte, coalition, inscrite_le, force, force_max, ravit FROM compagnies "
                        "WHERE campagne = ? AND cycle = ? AND compte > ? ORDER BY compte LIMIT ?");
    q.bind(1, ID);
    q.bind(2, k.cycle);
    q.bind(3, std::max<std::int64_t>(apres, 0));
    q.bind(4, static_cast<std::int64_t>(n));
    while (q.executeStep()) v.push_back(lire_inscrit(q));
    return v;
  };
  crochets.inscription = [lire_inscrit](SQLite::Database& db, const CampagneEnCours& k, std::int64_t compte) {
    std::optional<Inscrit> i;
    // An unknown campaign or account 0 gives an empty result without a query.
    if (k.id != ID || compte == 0) return i;
    SQLite::Statement q(db,
                        "SELECT compte, coalition, inscrite_le, force, force_max, ravit FROM compagnies "
                        "WHERE campagne = ? AND cycle = ? AND compte = ? ORDER BY id LIMIT 1");
    q.bind(1, ID);
    q.bind(2, k.cycle);
    q.bind(3, compte);
    if (q.executeStep()) i = lire_inscrit(q);
    return i;
  };
  // Same rule as in charger: a missing setting leaves the raids active.
  crochets.raids_actifs = [](SQLite::Database& db) {
    SQLite::Statement m(db, "SELECT valeur FROM meta WHERE cle = 'raids_actifs'");
    return !m.executeStep() || m.getColumn(0).getString() != "0";
  };
}

}  // namespace serveur::campagne
