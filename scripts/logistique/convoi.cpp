// Convois sur la MSR, dans les deux sens, et cycle des remplacements.
#include "scripts/logistique/convoi.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/aleatoire.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// Horizontal distance only: height is ignored, so a truck on a slope or embankment still meets the
// 30, 34 and 16 radii tested below.
double sol(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Minuscules, lettres accentuées latines comprises (UTF-8 : « É » devient « é »).
std::string en_minuscules(std::string s) {
  // Works byte by byte. In UTF-8 the capitals from À to Þ are 0xC3 followed by 0x80 to 0x9E, and
  // their small forms sit 32 higher: É (C3 89) becomes é (C3 A9). 0x97 is the multiplication sign
  // and has no small form, so it is left alone. The extra step of i jumps over the second byte,
  // already handled.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto o = static_cast<unsigned char>(s[i]);
    if (o >= 'A' && o <= 'Z') s[i] = static_cast<char>(o + 32);
    if (o == 0xC3 && i + 1 < s.size()) {
      const auto n = static_cast<unsigned char>(s[i + 1]);
      if (n >= 0x80 && n <= 0x9E && n != 0x97) s[i + 1] = static_cast<char>(n + 32);
      ++i;
    }
  }
  return s;
}
}  // namespace

// Quantities are cut, not rounded, for supplies and resources: 39.9 reads as 39. Replacements and
// wrecks are mentioned only when there are some.
std::string texte_charge(const ChargeConvoi& c) {
  std::string s = moteur::formater("%d fournitures, %d ressources, %.1f rations", static_cast<int>(c.fournitures),
                                   static_cast<int>(c.ressources), c.rations);
  if (!c.remplacements.empty()) s += moteur::formater(", %d remplacement(s)", static_cast<int>(c.remplacements.size()));
  if (!c.epaves.empty()) s += moteur::formater(", %d épave(s)", static_cast<int>(c.epaves.size()));
  return s;
}

std::string Logistique::_mmss(double s) {
  // Negative durations count as zero and fractions of a second are dropped: 125.9 gives 2:05.
  const int t = static_cast<int>(std::max(s, 0.0));
  return moteur::formater("%d:%02d", t / 60, t % 60);
}

std::string Logistique::texte_detail(const std::map<std::string, double>& detail, double q) {
  // q serves only here, when no breakdown by material is known; otherwise the text comes from the
  // map alone.
  if (detail.empty()) return moteur::formater("%d ressources", static_cast<int>(q));
  std::string s;
  for (const auto& [m, v] : detail) {
    // Below a half, lround would give 0, so the material is skipped rather than shown as zero. A
    // material without a display name is shown under its key.
    if (v < 0.5) continue;
    auto it = Campagne::NOMS_RES.find(m);
    const std::string nom = en_minuscules(it != Campagne::NOMS_RES.end() ? it->second : m);
    if (!s.empty()) s += ", ";
    s += moteur::formater("%d %s", static_cast<int>(std::lround(v)), nom);
  }
  return s;
}

// Splits wrecks into truckloads: a heavy one fills a truck, the others go two by two. Heavy loads
// come first in the result, whatever the order received: light A, heavy B, light C, light D gives
// [B], [A, C], [D]. An empty link counts as light and still takes a place.
std::vector<std::vector<moteur::LienTenu<Unite>>> Logistique::chargements_epaves(const std::vector<moteur::LienTenu<Unite>>& epaves) {
  std::vector<std::vector<moteur::LienTenu<Unite>>> charges, legeres;
  std::vector<moteur::LienTenu<Unite>> paire;
  for (const auto& e : epaves) {
    const Unite* u = e.get();
    if (u && u->donnees->lourd) {
      charges.push_back({e});
    } else {
      paire.push_back(e);
      // The exchange hands over the full pair and leaves an empty one to start the next load.
      if (paire.size() == 2) legeres.push_back(std::exchange(paire, {}));
    }
  }
  // An odd light wreck travels alone.
  if (!paire.empty()) legeres.push_back(paire);
  charges.insert(charges.end(), legeres.begin(), legeres.end());
  return charges;
}

namespace {

// Un seul parcours pour la logistique lue et pour celle qu'on tient : la constance de `L` passe aux
// convois et aux camions rendus.
template <class L>
auto convois_de(L& l, int c, const std::string& sens) {
  // The element type is deduced from L: shared pointers to const convoys for a const Logistique,
  // to modifiable ones otherwise. Finished convoys stay in the camp's list, hence the filter;
  // those still preparing or already off the map count as in progress.
  std::vector<decltype(l.camp(c).convois.front().partage())> v;
  for (auto& k : l.camp(c).convois)
    if (k->sens == sens && k->etat != "fini") v.push_back(k.partage());
  return v;
}

template <class L>
auto camion_proche(L& l, int c, const glm::vec3& p) {
  // Stays null when the camp has no living truck on the road, so callers must test the result. The
  // distance here is in three dimensions, unlike sol.
  decltype(l.camp(c).convois.front()->camions.front().get()) meilleur = nullptr;
  double d = 0.0;
  for (auto& v : l.camp(c).convois) {
    if (v->etat != "route") continue;
    for (auto& k : v->camions) {
      auto* u = k.get();
      if (!u || !u->vivant) continue;
      const double dd = glm::distance(u->position(), p);
      // The null test accepts the first candidate whatever d holds; after that, the strict
      // comparison keeps the earlier truck on a tie.
      if (!meilleur || dd < d) meilleur = u, d = dd;
    }
  }
  return meilleur;
}

}  // namespace

std::vector<std::shared_ptr<const Convoi>> Logistique::convois_en_cours(int c, const std::string& sens) const {
  return convois_de(*this, c, sens);
}

std::vector<std::shared_ptr<Convoi>> Logistique::convois_en_cours(int c, const std::string& sens) {
  return convois_de(*this, c, sens);
}

const Unite* Logistique::camion_a_escorter(int c, const glm::vec3& p) const { return camion_proche(*this, c, p); }

Unite* Logistique::camion_a_escorter(int c, const glm::vec3& p) { return camion_proche(*this, c, p); }

// Off the map, the convoy's own countdown is exact. In the other states this is only the forecast
// made at creation, held at zero once the convoy is late: started at 100 for 300 seconds, it gives
// 150 at time 250 and 0 at time 420.
double Logistique::reste(const Convoi& v) const {
  if (v.etat == "hors_carte") return v.t;
  const double t = jeu ? jeu->temps() : 0.0;
  return std::max(0.0, v.debut + v.duree_prevue - t);
}

// Builds the convoy but does not add it to the camp's list: the caller fills the cargo and then
// stores it. The state starts as "route"; envoyer_front changes it to "prepa" afterwards.
std::shared_ptr<Convoi> Logistique::_nouveau_convoi(int c, const std::string& sens, int n) {
  auto v = std::make_shared<Convoi>();
  v->id = ++_numero_convoi;
  v->camp = c;
  v->sens = sens;
  // The forecast assumes trucks average 85% of their nominal speed. The rear delay is counted once
  // in both directions: before departure towards the front, after leaving the map towards the
  // rear. Three trucks add only two gaps, since the first waits for nobody.
  const double trajet = camp(c).longueur / (Unite::TYPES.at("mulet").vitesse * 0.85);
  v->duree_prevue = DELAI_ARRIERE + trajet + ESPACEMENT * (n - 1);
  v->etat = "route";
  v->a_lancer = v->nb = n;
  v->debut = jeu ? jeu->temps() : 0.0;
  return v;
}

// --- Envois ---

std::shared_ptr<Convoi> Logistique::envoyer_front(int c, bool force) {
  CampLogistique& cl = camp(c);
  if (!active(c)) {
    _annoncer_camp(c, Annonce::renfort_sans_base);
    return nullptr;
  }
  // Without force, one convoy towards the front at a time, including one still preparing.
  if (!force && !convois_en_cours(c, "front").empty()) return nullptr;
  const std::size_t pris = std::min<std::size_t>(2, cl.remplacements.size());
  // Only a copy at this point: the queue is shortened further down, once nothing can refuse the
  // convoy any more, so a refusal loses no replacement.
  std::vector<std::string> remp(cl.remplacements.begin(), cl.remplacements.begin() + static_cast<long>(pris));
  double fournitures = FOURNITURES_CONVOI, rations = 0.0;
  if (_relie(c)) {
    const Campagne& k = *jeu->campagne();
    auto stock = [&k](const char* r) {
      // A resource that is absent or negative counts as zero.
      const auto it = k.ressources.find(r);
      return it != k.ressources.end() ? std::max(it->second, 0.0) : 0.0;
    };
    // On regarde d'abord ce que la base peut donner : un convoi refusé ne lui coûte rien. Le tirage
    // lui-même est celui de la base arrière (moitié munitions, moitié carburant, chacune jusqu'au stock).
    const double dispo = std::trunc(std::min(FOURNITURES_CONVOI / 2.0, stock("munitions")) +
                                    std::min(FOURNITURES_CONVOI / 2.0, stock("carburant")));
    const double r_dispo = std::trunc(std::min(besoin_rations(c), stock("rations")));
    // Refused only if all three are lacking. With 0.7 of munitions and 0.2 of fuel, the sum 0.9 is
    // truncated to 0, yet a single waiting replacement is enough for the convoy to leave.
    if (dispo < 1.0 && r_dispo < 1.0 && remp.empty()) {
      _annoncer_camp(c, Annonce::base_arriere_vide);
      return nullptr;
    }
    fournitures = jeu->registre()->prelever_fournitures(FOURNITURES_CONVOI);
    rations = jeu->registre()->prelever_rations(r_dispo);
  }
  cl.remplacements.erase(cl.remplacements.begin(), cl.remplacements.begin() + static_cast<long>(pris));
  // At most two replacements leave together and they bring the convoy to three trucks, so each
  // finds its own in _part, which seats one per truck.
  const int n = 2 + (remp.empty() ? 0 : 1);
  auto v = _nouveau_convoi(c, "front", n);
  v->cargaison.fournitures = fournitures;
  v->cargaison.rations = rations;
  v->cargaison.remplacements = remp;
  v->etat = "prepa";
  v->t = DELAI_ARRIERE;
  cl.convois.push_back(v);
  _annoncer_camp(c, Annonce::convoi_vers_front, n, _mmss(v->duree_prevue), remp.size());
  moteur::journal(moteur::formater("convoi %d (%s) vers le front, %d camions, prévu %.0f s", v->id, nom_court(c), n,
                                   v->duree_prevue));
  return v;
}

std::shared_ptr<Convoi> Logistique::envoyer_arriere(int c) {
  CampLogistique& cl = camp(c);
  if (!active(c)) {
    _annoncer_camp(c, Annonce::envoi_sans_base);
    return nullptr;
  }
  // Only whole units leave; the fraction stays at the base for a later convoy.
  const double q = std::trunc(std::max(cl.res_sur_place, 0.0));
  std::vector<moteur::LienTenu<Unite>> epaves;
  // Wrecks that have disappeared since they were brought in are dropped here, so the loads and the
  // truck count rest on real ones.
  for (const auto& e : cl.epaves_base)
    if (e) epaves.push_back(e);
  if (q < 1.0 && epaves.empty()) {
    _annoncer_camp(c, Annonce::rien_a_expedier);
    return nullptr;
  }
  cl.epaves_base.clear();
  // From here the wrecks belong to the cargo: they are hidden, and their state changes again on
  // delivery or loss.
  for (auto& e : epaves) {
    e->epave_etat = "convoi";
    e->regler_visible(false);
  }
  const auto detail = _prendre_detail(c, q);
  cl.res_sur_place -= q;
  // What is added here must leave res_en_route exactly once per share: through _avancer for what
  // arrives, through _part_perdue for what is lost.
  cl.res_en_route += q;
  const auto charges = chargements_epaves(epaves);
  // At least one truck per load, because _part gives load k to truck k and a load beyond the last
  // truck would never leave. With 30 resources, one heavy wreck and four light ones, there are
  // three loads, hence three trucks instead of two.
  const int n = std::max(q < 40.0 ? 2 : 3, static_cast<int>(charges.size()));
  auto v = _nouveau_convoi(c, "arriere", n);
  v->cargaison.ressources = q;
  v->cargaison.epaves = epaves;
  v->cargaison.charges = charges;
  v->cargaison.detail = detail;
  cl.convois.push_back(v);
  _annoncer_camp(c, Annonce::convoi_vers_arriere, texte_detail(detail, q), epaves.size(), _mmss(v->duree_prevue));
  moteur::journal(moteur::formater("convoi %d (%s) vers l'arrière, %d ressources, prévu %.0f s", v->id, nom_court(c),
                                   static_cast<int>(q), v->duree_prevue));
  return v;
}

// Takes q out of the on-site breakdown, each material in proportion to its share, and returns what
// was taken. It touches only the breakdown: the caller adjusts res_sur_place.
std::map<std::string, double> Logistique::_prendre_detail(int c, double q) {
  auto& sur_place = camp(c).detail_sur_place;
  double tot = 0.0;
  for (const auto& [m, v] : sur_place) tot += v;
  // With no breakdown recorded, the whole quantity is counted as "minerai".
  if (tot <= 0.0) return q > 0.0 ? std::map<std::string, double>{{"minerai", q}} : std::map<std::string, double>{};
  // Capped at 1 so that no more than the recorded stock is taken; if the breakdown holds less than
  // q, the result sums to less than q.
  const double f = std::min(q / tot, 1.0);
  std::map<std::string, double> pris;
  double somme = 0.0, plus = 0.0;
  std::string grande;
  for (auto& [m, v] : sur_place) {
    // Rounding to hundredths leaves a gap that the largest share absorbs below. Three materials of
    // 10 each with q = 10 give 3.33 three times, 9.99 in all, and the first becomes 3.34. With q =
    // 5 they give 1.67 three times, 5.01 in all, so the gap is negative and the first drops to
    // 1.66, its hundredth going back on site.
    const double x = std::round(v * f * 100.0) / 100.0;
    if (x > 0.0) {
      pris[m] = x;
      somme += x;
      if (grande.empty() || x > plus) grande = m, plus = x;
    }
    v = std::max(0.0, v - x);
  }
  // Le reste de l'arrondi vient de la matière sur place, jamais de rien (ni sous zéro).
  if (!grande.empty()) {
    const double r = std::min(q - somme, sur_place[grande]);
    pris[grande] += r;
    sur_place[grande] = std::max(0.0, sur_place[grande] - r);
  }
  return pris;
}

// --- Envoi automatique ---

void Logistique::_auto(int c, double delta) {
  CampLogistique& cl = camp(c);
  cl.t_renfort -= delta;
  if (cl.t_renfort <= 0.0) {
    // The timer restarts even if nothing is needed or the convoy is refused, so attempts keep
    // their period.
    cl.t_renfort = PERIODE_RENFORT;
    if (cl.fournitures < SEUIL_FOURNITURES || !cl.remplacements.empty() || (_relie(c) && besoin_rations(c) >= 1.0))
      envoyer_front(c, false);
  }
  if (cl.res_sur_place >= SEUIL_EXPEDITION || !cl.epaves_base.empty()) {
    // A rear convoy blocks the next one only while it still has trucks to launch; several may be
    // on the road together.
    bool en_lancement = false;
    for (const auto& v : convois_en_cours(c, "arriere"))
      if (v->a_lancer > 0) en_lancement = true;
    if (!en_lancement) envoyer_arriere(c);
  }
}

// --- Camions ---

PartCamion Logistique::_part(Convoi& v, int k) {
  // Bulk cargo is divided equally, 90 resources over three trucks making 30 each, while
  // replacements and wrecks cannot be divided and go by truck rank. The floor of 1 avoids dividing
  // by zero.
  const int n = std::max(v.nb, 1);
  PartCamion p;
  p.fournitures = v.cargaison.fournitures / n;
  p.ressources = v.cargaison.ressources / n;
  p.rations = v.cargaison.rations / n;
  for (const auto& [m, q] : v.cargaison.detail) p.detail[m] = q / n;
  if (k < static_cast<int>(v.cargaison.remplacements.size())) p.remplacements = {v.cargaison.remplacements[k]};
  // Prepared loads take precedence; one wreck per truck is only the fallback when there are none.
  if (!v.cargaison.charges.empty()) {
    if (k < static_cast<int>(v.cargaison.charges.size())) p.epaves = v.cargaison.charges[k];
  } else if (k < static_cast<int>(v.cargaison.epaves.size())) {
    p.epaves = {v.cargaison.epaves[k]};
  }
  return p;
}

void Logistique::_lancer_camion(Convoi& v) {
  Principal* p = jeu.get();
  const CampLogistique& cl = camp(v.camp);
  // A working copy, since it is trimmed and maybe reversed. The stored road runs towards the base;
  // points within 30 of the base are removed at that end so trucks neither finish nor start on top
  // of it, keeping at least two points to give a direction.
  std::vector<glm::vec3> route = cl.msr;
  if (v.sens == "front") {
    while (route.size() > 2 && sol(route.back(), cl.base_pos) <= 30.0) route.pop_back();
  } else {
    std::reverse(route.begin(), route.end());
    while (route.size() > 2 && sol(route.front(), cl.base_pos) <= 30.0) route.erase(route.begin());
  }
  // Rank of this truck, to be read before the decrement: with three trucks, 0, 1, then 2. The
  // decrement comes before anything can fail, so a truck that cannot be launched is not tried
  // again and the convoy can end.
  const int k = v.nb - v.a_lancer;
  v.a_lancer -= 1;
  Unite* u = nullptr;
  if (p && route.size() >= 2) {
    const glm::vec3 d = route[1] - route[0];
    // A heading of zero looks along negative z, hence the two minus signs.
    u = p->_nouvelle("mulet", v.camp, route[0], std::atan2(-d.x, -d.z));
  }
  if (!u) {
    // Sans route (MSR de moins de deux points) ni camion, les suivants n'en auraient pas plus : la part
    // de ce camion est comptée perdue, comme celle d'un camion détruit, pour que rien ne reste en route.
    moteur::avertir(moteur::formater("convoi %d (%s) : camion %d non lancé (route de %d point(s)), sa part est perdue",
                                     v.id, nom_court(v.camp), k + 1, static_cast<int>(route.size())));
    PartCamion part = _part(v, k);
    _part_perdue(v, part, "restée à la base");
    return;
  }
  // The unit needs the shared pointer, not the reference received, so it is looked up in the
  // camp's list: the convoy must have been stored there before its first launch. _camion_detruit
  // relies on this link.
  for (const auto& s : camp(v.camp).convois)
    if (s.get() == &v) u->convoi = s;
  u->donner_route(route);
  u->_ordre = "convoi";
  // These three vectors grow together and share one index. That index can fall behind the launch
  // rank k if an earlier truck could not be launched, which is why the share is stored here
  // instead of being recomputed later.
  v.camions.emplace_back(u);
  v.parts.push_back(_part(v, k));
  v.arrives.push_back(false);
}

void Logistique::_remplacement_arrive(int c, const std::string& type) {
  Principal* p = jeu.get();
  CampLogistique& cl = camp(c);
  if (!p) return;
  const double a = p->alea().reel(0.0, 2.0 * 3.14159265358979);
  // The new unit appears at a random bearing on a circle of radius 32 around the base, at the
  // base's height. The angle comes from the battle's own generator, so each arrival moves its
  // sequence on.
  const glm::vec3 pos = cl.base_pos + glm::vec3(float(32.0 * std::cos(a)), 0.0f, float(32.0 * std::sin(a)));
  Unite* u = p->_nouvelle(type, c, pos, cl.base ? cl.base->lacet : 0.0);
  if (!u) return;
  // In a linked camp the unit is tied to its campaign record, before sections or AI receive it; an
  // id of zero or less means there is none to tie.
  if (_relie(c)) {
    const FicheUnite rec = p->registre()->remplacement_arrive(type);
    if (rec.id > 0) p->lier_campagne(*u, rec);
  }
  // Un renfort du joueur comble la première section de son genre qui a de la place.
  if (c == p->joueur() && p->sections()) p->sections()->renfort(*u);
  _annoncer_camp(c, Annonce::renfort_arrive, u->nom);
  moteur::journal(moteur::formater("remplacement arrivé (%s) : %s", nom_court(c), u->nom));
  if (c == Unite::KOSTRAVA && p->ia()) p->ia()->renfort_arrive(*u);
}

// Credits the truck's share to the base if it is still active, otherwise books it as lost. Either
// way the truck is done and removed.
void Logistique::_decharger(Convoi& v, std::size_t k) {
  Principal* p = jeu.get();
  CampLogistique& cl = camp(v.camp);
  const PartCamion& s = v.parts[k];
  if (active(v.camp)) {
    cl.fournitures += s.fournitures;
    v.livre.fournitures += s.fournitures;
    // A negative ration count switches ration accounting off for the camp: the share is then
    // neither added nor recorded as delivered.
    if (cl.rations >= 0.0) {
      cl.rations += s.rations;
      v.livre.rations += s.rations;
    }
    for (const std::string& t : s.remplacements) {
      v.livre.remplacements.push_back(t);
      _remplacement_arrive(v.camp, t);
    }
  } else {
    v.perdu.fournitures += s.fournitures;
    v.perdu.rations += s.rations;
    for (const std::string& t : s.remplacements) {
      v.perdu.remplacements.push_back(t);
      if (_relie(v.camp)) p->registre()->remplacement_perdu(t, false);
    }
    // Said once per convoy, not once per truck.
    if (!v.averti) {
      v.averti = true;
      _annoncer_camp(v.camp, Annonce::convoi_sans_base);
    }
  }
  // Marked before the removal: once set, neither the loop in _avancer nor _camion_detruit counts
  // this truck again.
  v.arrives[k] = true;
  if (p) p->retirer_unite(v.camions[k].get());
}

void Logistique::_livrer(Convoi& v, std::size_t k) {
  PartCamion& s = v.parts[k];
  // Recorded on the convoy only. The camp's totals move later, in _avancer, when the off-map delay
  // has run out.
  v.livre.ressources += s.ressources;
  for (const auto& [m, q] : s.detail) v.livre.detail[m] += q;
  for (auto& e : s.epaves) {
    if (e) e->epave_etat = "hors_carte";
    v.livre.epaves.push_back(e);
  }
  v.arrives[k] = true;
  if (Principal* p = jeu.get()) p->retirer_unite(v.camions[k].get());
}

void Logistique::_avancer(Convoi& v, double delta) {
  CampLogistique& cl = camp(v.camp);
  if (v.etat == "prepa") {
    v.t -= delta;
    if (v.t <= 0.0) {
      v.etat = "route";
      // Zero makes the first truck leave on the next call; the others follow at intervals of
      // ESPACEMENT, at most one per call.
      v.t_lance = 0.0;
    }
    return;
  }
  if (v.etat == "route") {
    if (v.a_lancer > 0) {
      v.t_lance -= delta;
      if (v.t_lance <= 0.0) {
        v.t_lance = ESPACEMENT;
        _lancer_camion(v);
      }
    }
    bool vivant = false;
    for (std::size_t k = 0; k < v.camions.size(); ++k) {
      Unite* u = v.camions[k].get();
      if (!u || !u->vivant || v.arrives[k]) continue;
      // An emptied route also counts as arrival, so a truck whose road ends outside the radius is
      // still unloaded instead of keeping the convoy open.
      const bool fin_route = u->route.empty();
      if (v.sens == "front" && (fin_route || sol(u->position(), cl.base_pos) <= 34.0))
        _decharger(v, k);
      else if (v.sens == "arriere" && (fin_route || sol(u->position(), cl.entree) <= 16.0))
        _livrer(v, k);
      else
        vivant = true;
    }
    // Both conditions matter: between two launches no truck may be alive while others are still to
    // leave. A truck unloaded in this same pass no longer counts as alive.
    if (v.a_lancer <= 0 && !vivant) {
      // Only a rear convoy that got something through waits off the map. If every truck was lost
      // there is nothing to wait for, and it ends at once.
      if (v.sens == "arriere" && (v.livre.ressources > 0.0 || !v.livre.epaves.empty())) {
        v.etat = "hors_carte";
        v.t = DELAI_ARRIERE;
      } else {
        _terminer(v);
      }
    }
    return;
  }
  if (v.etat == "hors_carte") {
    v.t -= delta;
    if (v.t > 0.0) return;
    const double q = v.livre.ressources;
    cl.res_en_route -= q;
    cl.res_arrivees += q;
    _terminer(v);
    for (auto& e : v.livre.epaves) _epave_arrivee(e.get());
    // A convoy that brought only wrecks stops here: no stock to credit and no arrival of resources
    // to announce.
    if (q < 1.0) return;
    // The breakdown accumulates over the battle, alongside res_arrivees.
    for (const auto& [m, x] : v.livre.detail) cl.detail_arrive[m] += x;
    const int arrivees = static_cast<int>(cl.res_arrivees);
    if (_relie(v.camp)) {
      const Campagne& k = *jeu->campagne();
      // Ce qui entre est rendu ; ce qui est perdu faute de place est dans la dernière arrivée.
      jeu->registre()->ressources_rapportees(q, v.livre.detail);
      const Stock perdu = k.dernier_arrivage.perdu;
      _annoncer_camp(v.camp, Annonce::convoi_arrive_aux_stocks, texte_detail(v.livre.detail, q),
                     perdu.empty() ? std::string() : Campagne::detail_txt(perdu), arrivees, static_cast<int>(OBJECTIF));
    } else {
      _annoncer_camp(v.camp, Annonce::convoi_arrive_base_arriere, static_cast<int>(q), arrivees,
                     static_cast<int>(OBJECTIF));
    }
  }
}

void Logistique::_terminer(Convoi& v) {
  v.etat = "fini";
  v.fin = jeu ? jeu->temps() : 0.0;
  // Only deliveries to the front are announced here; those to the rear are announced by _avancer,
  // which knows what the stocks accepted.
  if (v.sens == "front" && active(v.camp) && (v.livre.fournitures > 0.0 || v.livre.rations > 0.0)) {
    // Les rations arrondies : moins d'une demie n'est pas dite.
    const int rations = v.livre.rations < 0.5 ? 0 : static_cast<int>(std::lround(v.livre.rations));
    _annoncer_camp(v.camp, Annonce::convoi_arrive_base, static_cast<int>(v.livre.fournitures), rations,
                   v.livre.remplacements.size());
  }
  moteur::journal(moteur::formater("convoi %d (%s, %s) terminé en %.0f s (prévu %.0f s), livré %s, perdu %s", v.id,
                                   nom_court(v.camp), v.sens, v.fin - v.debut, v.duree_prevue, texte_charge(v.livre),
                                   texte_charge(v.perdu)));
}

// Shared by trucks destroyed on the road and trucks that could not be launched. The caller must
// make sure a share passes here once only, since the totals are cumulative.
void Logistique::_part_perdue(Convoi& v, PartCamion& s, const std::string& raison_epave) {
  CampLogistique& cl = camp(v.camp);
  v.perdu.fournitures += s.fournitures;
  v.perdu.ressources += s.ressources;
  v.perdu.rations += s.rations;
  for (const std::string& t : s.remplacements) {
    v.perdu.remplacements.push_back(t);
    if (_relie(v.camp)) jeu->registre()->remplacement_perdu(t, false);
  }
  for (auto& e : s.epaves) {
    v.perdu.epaves.push_back(e);
    _epave_perdue(e.get(), raison_epave);
  }
  // Only rear convoys carry resources; their share moves from en route to lost, which keeps the
  // two totals balanced.
  if (s.ressources > 0.0) {
    cl.res_en_route -= s.ressources;
    cl.res_perdues += s.ressources;
  }
}

// The unit must belong to a convoy: the link is followed without a test.
void Logistique::_camion_detruit(Unite& u) {
  Convoi& v = *u.convoi;
  CampLogistique& cl = camp(v.camp);
  std::size_t k = 0;
  while (k < v.camions.size() && v.camions[k].get() != &u) ++k;
  // A truck already unloaded, or not found in the convoy, costs nothing more.
  if (k < v.camions.size() && !v.arrives[k]) {
    PartCamion& s = v.parts[k];
    v.arrives[k] = true;
    _part_perdue(v, s, "camion détruit sur la MSR");
    cl.camions_detruits += 1;
    std::string quoi = v.sens == "arriere" ? moteur::formater("%d ressources", static_cast<int>(s.ressources)) : "fournitures";
    if (s.epaves.size() == 1) quoi += " et une épave";
    if (s.epaves.size() > 1) quoi += moteur::formater(" et %d épaves", static_cast<int>(s.epaves.size()));
    _annoncer_camp(v.camp, Annonce::camion_detruit, quoi);
    Principal* p = jeu.get();
    // The player hears of an enemy truck's loss only if that truck was visible to their side.
    if (p && v.camp != p->joueur() && u.visible_pour[static_cast<std::size_t>(p->joueur())])
      p->evenements.annoncer(Annonce::camion_ennemi_detruit);
  }
}

void Logistique::_demander_remplacement(Unite& u) {
  CampLogistique& cl = camp(u.camp);
  const TypeUnite& d = *u.donnees;
  // Ni la logistique, ni ce qui ne se remplace pas : un robot, un drone à fibre, son équipe ou tout ce
  // qu'on ne commande pas reviendrait en unité immobile.
  if (d.logistique || d.structure || d.rodeuse || !d.est_commandable() || d.robot || d.fibre || d.pilotes_aiguille)
    return;
  // An abandoned unit gives no right to a replacement, nor does a camp whose base is no longer
  // active.
  if (!active(u.camp) || u.abandonnee) return;
  if (_relie(u.camp)) {
    Campagne& k = *jeu->campagne();
    const int id = jeu->registre()->prendre_remplacement(u.type);
    // In a linked camp the campaign holds the true reserve; this field is a copy, refreshed after
    // each withdrawal, even a refused one.
    cl.reserve = static_cast<int>(k.reserve().size());
    if (id > 0) {
      cl.remplacements.push_back(u.type);
      // The minimum can only bring the next automatic send closer: a timer already shorter than
      // RAPPEL_REMPLACEMENT is kept. The replacement itself waits in the queue until envoyer_front
      // takes it.
      cl.t_renfort = std::min(cl.t_renfort, RAPPEL_REMPLACEMENT);
      _annoncer_camp(u.camp, Annonce::remplacement_de_reserve, d.nom, cl.reserve);
    } else {
      _annoncer_camp(u.camp, Annonce::pas_de_remplacement, d.nom);
    }
    return;
  }
  // Without a campaign the reserve is a plain counter, used up one loss at a time; at zero the
  // request ends without an announcement.
  if (cl.reserve <= 0) return;
  cl.reserve -= 1;
  cl.remplacements.push_back(u.type);
  cl.t_renfort = std::min(cl.t_renfort, RAPPEL_REMPLACEMENT);
  _annoncer_camp(u.camp, Annonce::remplacement_demande, u.nom, cl.reserve);
}

}  // namespace jeu
