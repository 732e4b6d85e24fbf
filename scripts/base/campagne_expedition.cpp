// Campagne : départ d'une expédition, ravitaillement depuis la base pendant la bataille,
// fin de l'expédition et unités abandonnées sur la carte.
#include <algorithm>
#include <cmath>
#include <set>

#include "moteur/base/contient.h"
#include "moteur/donnees/texte.h"
#include "moteur/base/horloges.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"

namespace jeu {

using moteur::contient;
using moteur::formater;

namespace {

constexpr const char* RAISON_INTERROMPUE =
    "Partie interrompue (jeu fermé pendant l'expédition) : compté comme un retrait";

// An unknown type has no crew, so adding or removing it leaves `hommes` unchanged.
int equipage(const std::string& type) {
  auto it = Campagne::VEHICULES.find(type);
  return it == Campagne::VEHICULES.end() ? 0 : it->second.equipage;
}

std::string categorie_de(const std::string& type) {
  auto it = Campagne::VEHICULES.find(type);
  return it == Campagne::VEHICULES.end() ? std::string() : it->second.categorie;
}

// Le premier id en route pour ce type, retiré de la liste ; 0 quand aucun.
int sortir_de_route(std::map<std::string, std::vector<int>>& en_route, const std::string& type) {
  auto it = en_route.find(type);
  // First sent, first out within a type. The emptied list is erased below, so no type stays in
  // `en_route` without a unit.
  if (it == en_route.end() || it->second.empty()) return 0;
  const int id = it->second.front();
  it->second.erase(it->second.begin());
  if (it->second.empty()) en_route.erase(it);
  return id;
}

// Partie entière, sans débordement pour une valeur hors des bornes d'un long.
long entier_de(double v) {
  // Tested first, because clamp would let a NaN through. Truncation goes towards zero: -2.7 gives
  // -2.
  if (!std::isfinite(v)) return 0;
  return static_cast<long>(std::trunc(std::clamp(v, -1e15, 1e15)));
}

}  // namespace

// --- Départ ---

std::string Campagne::refus_expedition() const {
  // The tests go from the simplest to the crew count, and the first failure gives the text to
  // show. An empty string means the expedition can leave.
  const std::vector<int> ids = ids_grille();
  if (ids.empty()) return "la grille est vide";
  if (expedition_en_cours()) return "une expédition est déjà en cours";
  const bool combat = std::any_of(ids.begin(), ids.end(), [&](int id) {
    const FicheUnite* u = unite(id);
    return u && std::find(COMBAT.begin(), COMBAT.end(), u->type) != COMBAT.end();
  });
  if (!combat) return "il faut au moins une unité de combat";
  const int besoin = equipage_grille_ids(ids);
  // `hommes` is fractional and compared as such: 11.6 men are refused for a crew of 12, and the
  // message shows 11.
  if (hommes < besoin)
    return formater("pas assez d'hommes (%d pour %d d'équipage)", entier_de(hommes), besoin);
  return "";
}

bool Campagne::envoyer_expedition() {
  // The conditions are tested again here, so a refused departure changes neither men, stocks nor
  // records.
  if (!refus_expedition().empty()) return false;
  const std::vector<int> ids = ids_grille();
  const int crew = equipage_grille_ids(ids);
  // The crew leaves the population now and comes back only with units that return: _appliquer_sort
  // gives it back for "rentree" alone.
  hommes -= crew;
  for (int id : ids) unite(id)->etat = "engagee";

  // Les abandonnées dont le temps est passé sont perdues ; les autres partent avec l'expédition,
  // leur équipage déjà compté comme engagé.
  verifier_abandonnees();
  std::vector<int> a_recuperer;
  // Only those still holding remain in this list. Their crew left `hommes` at their first
  // departure, so it is not taken again or added to `crew`.
  for (FicheUnite* u : abandonnees()) {
    u->etat = "engagee";
    a_recuperer.push_back(u->id);
  }

  // Les prélèvements précèdent la nouvelle fiche : ils ne comptent dans aucune fiche plus ancienne.
  const double fournitures = prelever_fournitures(FOURNITURES_DEPART);
  // Arrondi au-dessus, sans qu'une erreur d'arrondi (9,000000001) ne prenne une ration de trop.
  const double rations = prelever_rations(std::ceil(crew * RATIONS_HOMME * RATIONS_AVANCE - 1e-9));

  // The record is built apart, then replaces the old one whole, so that nothing of the previous
  // expedition lingers in it.
  Expedition e;
  e.active = true;
  e.ids = ids;
  for (int id : ids) e.xp_depart[std::to_string(id)] = unite(id)->xp;
  e.fournitures_depart = e.fournitures_envoyees = fournitures;
  e.debut = temps_base;
  e.hommes_depart = crew;
  e.rations_depart = e.rations_envoyees = rations;
  e.recuperables = a_recuperer;
  e.carte = CARTE;
  // The units to recover join the expedition's ids so that fin_expedition closes them like the
  // others. The local `ids` keeps only the grid, which is the number announced below.
  for (int id : a_recuperer) {
    e.ids.push_back(id);
    e.xp_depart[std::to_string(id)] = unite(id)->xp;
  }
  expedition = std::move(e);
  mode = "expedition";

  const std::string suite =
      a_recuperer.empty() ? std::string()
                          : formater(" ; %d unité(s) abandonnée(s) à récupérer sur la carte",
                                     static_cast<long>(a_recuperer.size()));
  noter(formater("Expédition envoyée : %d unités, %d fournitures, %d rations%s", static_cast<long>(ids.size()),
                 entier_de(fournitures), entier_de(rations), suite));
  sauvegarder();
  change.emettre();
  return true;
}

// --- Prélèvements ---

double Campagne::prelever_fournitures(double q) {
  q = std::isfinite(q) ? std::max(q, 0.0) : 0.0;
  // Half comes from munitions and half from fuel, and a shortage of one is not made up by the
  // other. Asking for 100 with 30.6 munitions and 80 fuel gives 30.6 + 50, so 80 leave.
  const double m = std::min(q / 2.0, std::max(ressources["munitions"], 0.0));
  const double f = std::min(q / 2.0, std::max(ressources["carburant"], 0.0));
  const double entier = std::trunc(m + f);
  // Seule la partie entière part : la fraction reste dans le stock d'où elle venait (partagée selon
  // la part fractionnaire de chacun quand les deux en ont une).
  const double reste = m + f - entier;
  const double fm = m - std::floor(m), ff = f - std::floor(f);
  // Example with both fractional: m = 10.7 and f = 20.5 make 31.2, so 31 leave and 0.2 stays.
  // Munitions keep 0.2 × 0.7 / 1.2, about 0.117, and fuel the rest. The two withdrawals still add
  // up to exactly the whole number returned.
  const double reste_m = fm + ff > 0.0 ? reste * fm / (fm + ff) : 0.0;
  ressources["munitions"] -= m - reste_m;
  ressources["carburant"] -= f - (reste - reste_m);
  // At departure the new record does not exist yet, so envoyer_expedition writes the amount into
  // it itself. Later withdrawals are added here.
  if (expedition.active) expedition.fournitures_envoyees += entier;
  return entier;
}

double Campagne::prelever_rations(double q) {
  q = std::isfinite(q) ? std::max(q, 0.0) : 0.0;
  // Unlike supplies, rations can leave in fractions. The return value is what was really taken,
  // possibly less than asked.
  const double r = std::min(q, ressources["rations"]);
  ressources["rations"] -= r;
  if (expedition.active) expedition.rations_envoyees += r;
  return r;
}

// Only the flow total moves: the rations left the stock when prelever_rations took them.
void Campagne::rations_mangees(double q) { flux.mange_carte += q; }

void Campagne::base_deployable_amelioree(int niveau, const std::string& ligne) {
  niveau_base_dep = niveau;
  noter(ligne);
  sauvegarder();
}

// Keeps the latest known fates, which _expedition_interrompue uses to close an expedition that did
// not reach its normal end.
void Campagne::garder_sur_carte(const SortsCarte& sorts) { expedition.sur_carte = sorts; }

void Campagne::regler_grace(std::optional<double> depuis) { expedition.grace_depuis = depuis; }

// --- Remplacements et renforts ---

int Campagne::prendre_remplacement(const std::string& type) {
  // Hors expédition, l'unité serait engagée sans fiche pour la ramener : rien n'est pris.
  if (!expedition.active || !VEHICULES.count(type)) return 0;
  const auto dispo = reserve(type);
  // 0 means that nothing was taken and nothing changed. The crew must be available as well as the
  // vehicle.
  if (dispo.empty() || hommes < equipage(type)) return 0;
  FicheUnite& u = *dispo.front();
  u.etat = "engagee";
  hommes -= equipage(type);
  // The unit is under way but not yet in the expedition's ids. It enters them through
  // remplacement_arrive or remplacement_perdu; if neither happens before the end,
  // _renforts_en_route_rentrent brings it home.
  expedition.en_route[type].push_back(u.id);
  expedition.xp_depart[std::to_string(u.id)] = u.xp;
  noter(formater("Renfort pris dans la réserve : %s", nom_unite(u)));
  change.emettre();
  return u.id;
}

std::string Campagne::refus_renfort(int id) const {
  if (!expedition_en_cours()) return "pas d'expédition en cours";
  const FicheUnite* u = unite(id);
  // A unit placed in the grid is refused even when ready: only the reserve can supply
  // reinforcements.
  if (!u || u->etat != "pret" || dans_grille(id)) return "unité indisponible";
  const int besoin = equipage(u->type);
  if (hommes < besoin) return formater("pas assez d'hommes (%d pour %d)", entier_de(hommes), besoin);
  return "";
}

// Returns the reason for refusal, or an empty string once the unit has left. Here the player's
// choice sets the unit, while prendre_remplacement takes the first of a type; both then wait in
// the same queue.
std::string Campagne::pousser_renfort(int id) {
  const std::string refus = refus_renfort(id);
  if (!refus.empty()) return refus;
  FicheUnite& u = *unite(id);
  u.etat = "engagee";
  hommes -= equipage(u.type);
  expedition.en_route[u.type].push_back(id);
  expedition.xp_depart[std::to_string(id)] = u.xp;
  // Also noted apart, so that a unit pushed from the base can be told from a replacement asked for
  // on the map.
  expedition.pousses.push_back(id);
  noter(formater("Renfort envoyé depuis la base : %s (par le prochain convoi de la MSR)", nom_unite(u)));
  change.emettre();
  return "";
}

int Campagne::remplacements_dispo(const std::string& type) {
  if (!VEHICULES.count(type)) return 999;
  return hommes >= equipage(type) ? static_cast<int>(reserve(type).size()) : 0;
}

// Takes the first unit under way of this type and makes it a full member of the expedition. With
// none under way, or no record for it, an empty record is returned and nothing is added.
FicheUnite Campagne::remplacement_arrive(const std::string& type) {
  const int id = sortir_de_route(expedition.en_route, type);
  const FicheUnite* u = id ? unite(id) : nullptr;
  if (!u) return {};
  expedition.renforts.push_back(id);
  expedition.ids.push_back(id);
  return *u;
}

// A cancelled trip returns the unit to the reserve with its crew. A real loss leaves the record
// engaged until fin_expedition, where its place in `perdus_en_route` makes it lost.
void Campagne::remplacement_perdu(const std::string& type, bool annule) {
  const int id = sortir_de_route(expedition.en_route, type);
  FicheUnite* u = id ? unite(id) : nullptr;
  if (!u) return;
  if (annule) {
    u->etat = "pret";
    hommes += equipage(u->type);
  } else {
    // It must be in `ids` too, since the closing goes through that list only.
    expedition.ids.push_back(id);
    expedition.perdus_en_route.push_back(id);
  }
}

// --- Ce que la MSR rapporte ---

Stock Campagne::ressources_rapportees(double q, const Stock& detail_donne) {
  // Without a breakdown, the whole quantity counts as ore.
  const Stock detail = detail_donne.empty() ? Stock{{"minerai", q}} : detail_donne;
  Stock entre, perdu;
  for (const auto& [r, quantite] : detail) {
    // Written in the negative so that a NaN is rejected along with zero and negative amounts. A
    // resource the base does not store is skipped as well.
    if (!(quantite > 0.0) || !STOCK_BASE.count(r)) continue;
    // Never negative, even if the stock already exceeds its limit. With a limit of 100, a stock of
    // 80 and a delivery of 50, 20 go in and 30 are lost.
    const double place = std::max(stock_max(r) - ressources[r], 0.0);
    const double e = std::min(quantite, place);
    ressources[r] += e;
    entre[r] = e;
    _compter("recu", r, e);
    if (quantite - e > 0.001) {
      perdu[r] = quantite - e;
      _compter("perdu", r, quantite - e);
    }
  }
  dernier_arrivage = {detail, entre, perdu};
  if (expedition.active) {
    expedition.rapporte += q;
    // The expedition is credited with everything delivered, including what the warehouse could not
    // take. The return value holds only what went in.
    for (const auto& [r, quantite] : detail) expedition.rapporte_detail[r] += quantite;
  }
  std::string texte;
  for (const auto& [r, quantite] : detail) {
    if (!texte.empty()) texte += ", ";
    texte += formater("%d %s", static_cast<long>(std::lround(std::clamp(quantite, -1e15, 1e15))), nom_res_min(r));
  }
  if (!perdu.empty()) texte += formater(" (entrepôt plein : %s perdus)", detail_txt(perdu));
  noter("Arrivée par la MSR : " + texte);
  change.emettre();
  return entre;
}

bool Campagne::epave_arrivee(int id, double xp_gagnee) {
  FicheUnite* u = unite(id);
  // A second arrival of the same wreck is refused, because the first one takes the unit out of the
  // "engagee" state.
  if (!expedition.active || !u || u->etat != "engagee") return false;
  const double avant = u->xp;
  // The halving covers the experience gained on the map as well: 80 before and 20 gained leave 50.
  u->xp = (u->xp + xp_gagnee) * 0.5;
  u->etat = "epave";
  retirer_de_grille_force(id);
  expedition.epaves_arrivees.push_back(id);
  // The value before halving is kept for the final report, since by then the record holds only the
  // reduced one.
  expedition.epaves_info[std::to_string(id)] = {avant, u->xp};
  noter(formater("Épave de %s arrivée par la MSR : à réparer à l'atelier", nom_unite(*u)));
  sauvegarder();
  change.emettre();
  return true;
}

Stock Campagne::prime_objectif(const std::string& objectif) {
  const auto& prime = Factions::d(faction).prime;
  if (!prime) return {};
  const Stock bonus(prime->begin(), prime->end());
  // Outside an expedition the amounts are returned for information, without touching the stocks.
  if (!expedition.active) return bonus;
  Quantites ordre;
  // Going through RESSOURCES sets the order in the message and skips anything in the bonus that is
  // not a base resource.
  for (const auto& r : RESSOURCES) {
    auto it = bonus.find(r);
    if (it == bonus.end()) continue;
    ressources[r] = std::min(ressources[r] + it->second, stock_max(r));
    _compter("recu", r, it->second);
    ordre.emplace_back(r, it->second);
  }
  expedition.primes += 1;
  noter(formater("Prime d'objectif (%s) : +%s", objectif, cout_txt(ordre)));
  change.emettre();
  return bonus;
}

// --- Fin de l'expédition ---

std::string Campagne::_sort(const SortUnite& s) {
  // An explicit fate wins over `vivant`. With neither, the unit counts as returned.
  if (!s.sort.empty()) return s.sort;
  return s.vivant.value_or(true) ? "rentree" : "perdue";
}

// The pointers stay good only while `unites` keeps its size; changing a unit's state is fine.
std::vector<FicheUnite*> Campagne::abandonnees() {
  std::vector<FicheUnite*> v;
  for (auto& u : unites)
    if (u.etat == "abandonnee") v.push_back(&u);
  return v;
}

// Clock time, not temps_base: the deadlines of abandoned units are compared with it.
double Campagne::maintenant() { return moteur::Horloges::unix(); }

// Ce que la clôture d'une expédition compte en passant ses unités.
struct Campagne::ClotureExpedition {
  Bilan b;
  std::map<std::string, int> pertes_cat;  // pertes par catégorie (la défaite coûte un emplacement de la pire)
  int en_attente = 0;                     // unités abandonnées qui tiennent encore sur la carte
  double bonus = 0.0;                     // expérience de la survie (et de la victoire)
  double t = 0.0;                         // heure de la clôture
};

// Closes the expedition in a fixed order: report totals, fate of each unit, reinforcements still
// under way, slot lost on defeat, then reset of the record. With no active expedition, it returns
// an empty report and changes nothing.
Bilan Campagne::fin_expedition(const std::string& resultat, const std::string& raison, const SortsCarte& sorts) {
  if (!expedition.active) return {};
  const Expedition& e = expedition;
  ClotureExpedition c;
  // Read once, so that every abandoned unit is judged at the same moment.
  c.t = maintenant();
  Bilan& b = c.b;
  b.resultat = resultat;
  b.raison = raison;
  b.renforts = static_cast<int>(e.renforts.size());
  b.rapporte = e.rapporte;
  b.rapporte_detail = e.rapporte_detail;
  b.rations = e.rations_envoyees;
  b.fournitures = e.fournitures_envoyees;
  b.duree = temps_base - e.debut;
  c.bonus = (XP_SURVIE + (resultat == "victoire" ? XP_VICTOIRE : 0.0)) * _mult_faction("xp");

  std::set<int> vus;
  for (int id : e.ids) {
    FicheUnite* u = unite(id);
    // An id listed twice is closed once; otherwise its crew and bonus would be given back twice.
    if (!u || !vus.insert(id).second) continue;
    _clore_unite(id, *u, sorts, c);
  }
  // Must come before the reset, since it reads the units still under way from the record.
  _renforts_en_route_rentrent();
  if (resultat == "defaite") _perdre_un_emplacement(b, c.pertes_cat);
  if (c.en_attente > 0) b.en_attente = c.en_attente;

  // `e` refers to this same record, so whatever the report needs from it must have been read
  // above.
  expedition = {};
  mode = "rapide";
  dernier_bilan = b;
  noter(formater("Retour de l'expédition (%s) : %d perte(s), +%d matières premières", resultat,
                 static_cast<long>(b.pertes), entier_de(b.rapporte)));
  sauvegarder();
  change.emettre();
  return b;
}

// Une unité de l'expédition au retour : l'épave rapatriée, ou son sort sur la carte ; sa ligne du bilan.
void Campagne::_clore_unite(int id, FicheUnite& u, const SortsCarte& sorts, ClotureExpedition& c) {
  const Expedition& e = expedition;
  const std::string cle = std::to_string(id);
  // Both levels are placeholders, computed at the end of the method once the experience is final.
  LigneBilan l{id, nom_unite(u), u.type, "", u.xp, u.xp, 1, 1};

  // Tested before the fates: a wreck already at the base stays a wreck whatever the map says of
  // it. Its experience was halved on arrival, so the earlier value comes from `epaves_info`.
  if (contient(e.epaves_arrivees, id)) {
    if (auto it = e.epaves_info.find(cle); it != e.epaves_info.end()) {
      l.xp_avant = it->second.xp_avant;
      l.xp_apres = it->second.xp_apres;
    }
    l.etat = "épave rapatriée par le dépanneur et la MSR (à réparer, moitié de l'expérience perdue)";
    // L'arrivée de l'épave l'a faite épave ; une fiche restée engagée le devient ici, à la base.
    if (u.etat == "engagee") u.etat = "epave";
    ++c.b.epaves;
    _compter_perte(u, c);
  } else {
    const bool perdu_en_route = contient(e.perdus_en_route, id);
    SortUnite s;
    if (auto it = sorts.find(cle); it != sorts.end()) s = it->second;
    else s.sort = perdu_en_route ? "perdue" : "rentree";
    // A loss on the road outranks any fate given for the unit in `sorts`.
    const std::string sort = perdu_en_route ? std::string("perdue") : _sort(s);
    l.etat = _appliquer_sort(u, sort, s, c);
    // Any unit that did not return leaves its slot. One still holding on the map is counted as
    // pending, not lost; _appliquer_sort may have made an abandoned one lost, which is why the
    // record's state is tested and not `sort`.
    if (sort != "rentree") {
      retirer_de_grille_force(id);
      if (u.etat == "abandonnee") ++c.en_attente;
      else _compter_perte(u, c);
    }
  }
  l.xp_apres = contient(e.epaves_arrivees, id) ? l.xp_apres : u.xp;
  l.niveau_avant = niveau_xp(l.xp_avant);
  l.niveau_apres = niveau_xp(l.xp_apres);
  c.b.unites.push_back(std::move(l));
}

// Une perte au bilan : l'unité, son équipage, sa catégorie.
void Campagne::_compter_perte(const FicheUnite& u, ClotureExpedition& c) {
  // Called for wrecks as well as destroyed units: the vehicle can be repaired, but its crew does
  // not come back.
  ++c.b.pertes;
  c.b.hommes_perdus += equipage(u.type);
  ++c.pertes_cat[categorie_de(u.type)];
}

// Le sort d'une unité appliqué à sa fiche (expérience, état, équipage, abandon) ; rend le texte de sa
// ligne du bilan.
std::string Campagne::_appliquer_sort(FicheUnite& u, const std::string& sort, const SortUnite& s,
                                      ClotureExpedition& c) {
  // A NaN or infinite gain counts as 0, so it cannot spoil the record's experience for good.
  const double gain = std::isfinite(s.xp) ? s.xp : 0.0;
  if (sort == "rentree") {
    // Only a returning unit receives the survival and victory bonus, and only this branch gives
    // the crew back.
    u.xp += gain + c.bonus;
    u.etat = "pret";
    hommes += equipage(u.type);
    u.abandon.reset();
    return "rentrée";
  }
  if (sort == "epave") {
    // Half of everything, gain included and without bonus: 60 plus 20 leaves 40.
    u.xp = (u.xp + gain) * 0.5;
    u.etat = "epave";
    ++c.b.epaves;
    return "épave récupérée (à réparer, moitié de l'expérience perdue)";
  }
  if (sort == "abandonnee") {
    ++c.b.abandonnees;
    const double jusqu = s.jusqu.value_or(0.0);
    // To hold on the map, a unit needs both coordinates and a finite deadline after the closing
    // time. If one is missing, it is lost straight away.
    if (s.x && s.z && std::isfinite(jusqu) && jusqu > c.t) {
      u.etat = "abandonnee";
      u.xp += gain;
      // Health is kept between 0.05 and 1, so the unit comes back neither dead nor above full. A
      // missing or non-finite value counts as full health.
      const double pv = s.pv && std::isfinite(*s.pv) ? std::clamp(*s.pv, 0.05, 1.0) : 1.0;
      u.abandon = Abandon{*s.x, *s.z, pv, jusqu, CARTE};
      return formater("abandonnée sur la carte : tient encore %s, une nouvelle expédition peut la récupérer",
                      duree_txt(jusqu - c.t));
    }
    u.etat = "perdue";
    return "abandonnée hors de la base : perdue (épave non récupérée, équipage perdu)";
  }
  u.etat = "perdue";
  ++c.b.perdues;
  return "détruite : perdue (pas d'épave récupérée)";
}

// Les renforts encore en route reviennent à la réserve.
void Campagne::_renforts_en_route_rentrent() {
  for (const auto& [type, ids] : expedition.en_route)
    for (int id : ids)
      if (FicheUnite* u = unite(id); u && u->etat == "engagee") {
        u->etat = "pret";
        hommes += equipage(u->type);
      }
}

// Une défaite coûte un emplacement de la catégorie qui a le plus perdu (les lourdes quand aucune ne compte).
void Campagne::_perdre_un_emplacement(Bilan& b, const std::map<std::string, int>& pertes_cat) {
  std::string cat;
  // Starting at -1 lets a category with no loss be chosen when nobody lost anything. On a tie, the
  // first in CATEGORIES stays, since a later one must do strictly worse.
  int pire = -1;
  for (const auto& c : CATEGORIES) {
    if (places(c.id) < 1) continue;
    const int n = pertes_cat.count(c.id) ? pertes_cat.at(c.id) : 0;
    if (n > pire) {
      pire = n;
      cat = c.id;
    }
  }
  // Used only when no category has a slot left to lose.
  if (cat.empty()) cat = "lourdes";
  perdus[cat].push_back(RECUP_EMPLACEMENT);
  _ajuster_grille();
  b.emplacement_perdu = cat;
  b.recup = RECUP_EMPLACEMENT;
}

int Campagne::verifier_abandonnees() {
  const double t = maintenant();
  int n = 0;
  for (FicheUnite* u : abandonnees()) {
    // A record marked abandoned but without its details gets a deadline of 0 and is therefore
    // lost.
    const double jusqu = u->abandon ? u->abandon->jusqu : 0.0;
    if (jusqu > t) continue;
    u->etat = "perdue";
    u->abandon.reset();
    noter(formater("%s, abandonnée sur la carte, n'a pas tenu plus longtemps : perdue (équipage compris)",
                   nom_unite(*u)));
    ++n;
  }
  // Saves and signals once for all the losses, and not at all when nothing changed.
  if (n > 0) {
    sauvegarder();
    change.emettre();
  }
  return n;
}

void Campagne::_expedition_interrompue() {
  if (!expedition.active) return;
  // Une unité absente de sur_carte compte comme rentrée sans gain (le défaut de fin_expedition).
  const SortsCarte sorts = expedition.sur_carte;
  // The fates are passed as a copy because fin_expedition empties the expedition record, and
  // `sur_carte` with it.
  fin_expedition("retrait", RAISON_INTERROMPUE, sorts);
}

}  // namespace jeu
