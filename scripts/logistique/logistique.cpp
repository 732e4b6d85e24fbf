/*
 * Runs the supply side of both camps: their bases, supply routes, convoys and resource deposits.
 * preparer must come first, since it fills the two camp records and the deposits that the rest
 * reads. After that, tic moves the convoys at each step and does the slower work, such as
 * harvesting and resupply, every half second. The camp's etat gates most services: once it leaves
 * "active", _base_perdue has settled cargo, stocks and wrecks, and the base cannot return. Only
 * the player's camp in an expedition is tied to the campaign; otherwise costs and reserves stay
 * local to the battle.
 */
#include "scripts/logistique/logistique.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "moteur/noyau/temps.h"
#include "moteur//base/journal.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/logistique/genie.h"
#include "scripts/commun/factions.h"
#include "scripts/modeles/effets.h"

namespace jeu {

namespace {

// Ground distance without height, used for both the route length and the base radius.
double sol(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

Logistique::Logistique() : ComposantBataille("Logistique") {}

bool Logistique::_au_joueur(int c) const {
  const Principal* p = jeu.get();
  return p && c == p->joueur();
}

// Decides whether a camp pays from and reports to the campaign. The other side never does, even
// during an expedition.
bool Logistique::_relie(int c) const {
  const Principal* p = jeu.get();
  return p && p->expedition() && c == p->joueur() && p->campagne();
}

std::string Logistique::nom_court(int c) { return c == 0 ? Factions::court() : "Kostrava"; }

// --- Préparation ---

void Logistique::preparer() {
  _nouveau_camp(0);
  _nouveau_camp(1);
  _dessiner_msr(0);
  _dessiner_msr(1);
  // Les cinq gisements, aux points que le terrain garde libres (après les bases et les départs).
  static const char* const GISEMENTS[5][2] = {{"Dépôt de carburant", "carburant"}, {"Mine", "mine"},
                                              {"Entrepôt de vivres", "entrepot"}, {"Carrière", "carriere"},
                                              {"Terres rares", "terres_rares"}};
  gisements.clear();
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  const double E = jeu ? jeu->config().carte.E : 1.0;
  for (std::size_t k = 0; k < 5; ++k) {
    // The reserved points start with the two bases at indices 0 and 1; deposits take indices 4 to
    // 8, in the order of GISEMENTS. Reordering either table would move the deposits.
    const glm::vec2 q = Terrain::POINTS_RESERVES[4 + k];
    Gisement g;
    g.nom = GISEMENTS[k][0];
    g.genre = GISEMENTS[k][1];
    g.matiere = MATIERE_GISEMENT.at(g.genre);
    // Rare earths hold 90 instead of the common stock, and every deposit starts full.
    g.stock_max = g.genre == "terres_rares" ? 90.0 : STOCK_GISEMENT;
    g.stock = g.stock_max;
    g.pos = glm::vec3(float(q.x * E), 0.0f, float(q.y * E));
    if (t) g.pos = t->libre_proche(g.pos);
    gisements.push_back(g);
  }
  _dessiner_gisements();
  if (t)
    for (Gisement& g : gisements) g.pos.y = t->hauteur(g.pos.x, g.pos.z);
}

void Logistique::_nouveau_camp(int c) {
  Principal* p = jeu.get();
  CampLogistique& cl = camp(c);
  // Resetting the whole record first drops the convoys, stocks and counters of an earlier battle;
  // all that follows builds on it.
  cl = CampLogistique{};
  cl.camp = c;
  const Terrain* t = p ? p->terrain().get() : nullptr;
  // Les points du tracé sont ceux que le terrain garde libres : une seule table pour les deux.
  const auto& trace = Terrain::MSR_TRACES[static_cast<std::size_t>(c)];
  const double E = p ? p->config().carte.E : 1.0;
  auto echelle = [E](glm::vec2 q) { return glm::vec3(float(q.x * E), 0.0f, float(q.y * E)); };
  glm::vec3 base = echelle(Terrain::POINTS_RESERVES[static_cast<std::size_t>(c)]);
  std::vector<glm::vec3> controle;
  for (glm::vec2 q : trace) controle.push_back(echelle(q));
  if (t) {
    base = t->libre_proche(base);
    base.y = t->hauteur(base.x, base.z);
    // Smoothing can carry the route onto ground that is not free, so each resulting point is
    // checked again and moved if needed before its height is read.
    cl.msr = Ordres::lisser(controle, *t);
    for (glm::vec3& m : cl.msr) {
      if (!t->point_libre(m)) m = t->libre_proche(m);
      m.y = t->hauteur(m.x, m.z);
    }
  } else {
    cl.msr = controle;
  }
  cl.base_pos = base;
  // The length is measured on the smoothed and corrected route, with the same flat distance as
  // point_msr, so that fractions of it fall in the right place.
  for (std::size_t k = 1; k < cl.msr.size(); ++k) cl.longueur += sol(cl.msr[k - 1], cl.msr[k]);
  cl.entree = cl.msr.empty() ? base : cl.msr.front();
  // La base regarde le long du dernier tronçon de la MSR.
  double cap = 0.0;
  // A route with fewer than two points has no last segment, and the base then keeps heading 0.
  // With a last segment along +x, the heading is -π/2, whose forward direction is +x.
  if (cl.msr.size() >= 2) {
    const glm::vec3 v = cl.msr.back() - cl.msr[cl.msr.size() - 2];
    cap = std::atan2(-v.x, -v.z);
  }
  if (p) cl.base = p->_nouvelle("relais", c, base, cap);
  cl.fournitures = FOURNITURES_DEPART;
  cl.reserve = RESERVE_REMPLACEMENTS;
  // The campaign figures replace the defaults set just above. The level is clamped so that a
  // stored value beyond the maximum cannot widen the perimeter.
  if (_relie(c)) {
    Campagne& k = *p->campagne();
    cl.fournitures = k.expedition.fournitures_depart;
    cl.rations = k.expedition.rations_depart;
    cl.reserve = static_cast<int>(k.reserve().size());
    cl.niveau = std::clamp(k.niveau_base_dep, 0, NIVEAU_PERIMETRE_MAX);
  }
}

// --- Requêtes ---

bool Logistique::active(int c) const { return (c == 0 || c == 1) && camp(c).etat == "active"; }

glm::vec3 Logistique::point_msr(int c, double f) const {
  // Walks the route segment by segment until the wanted distance falls inside one. For segments of
  // 30 and 70 with f = 0.5, the target is 50: the first is passed, then the point lies 20/70,
  // about 0.29, along the second. f is clamped to 0 to 1, and an empty route gives the base.
  const CampLogistique& cl = camp(c);
  if (cl.msr.empty()) return cl.base_pos;
  const double cible = cl.longueur * std::clamp(f, 0.0, 1.0);
  double cumul = 0.0;
  for (std::size_t k = 1; k < cl.msr.size(); ++k) {
    // The floor of 0.001 avoids a division by zero when two successive points coincide.
    const double l = std::max(sol(cl.msr[k - 1], cl.msr[k]), 0.001);
    if (cumul + l >= cible) return glm::mix(cl.msr[k - 1], cl.msr[k], float((cible - cumul) / l));
    cumul += l;
  }
  // Reached when the route has a single point, or when rounding leaves the target just past the
  // last segment.
  return cl.msr.back();
}

// Without an active base, units fall back to a point 5 % along the route, close to its entrance.
glm::vec3 Logistique::point_repli(int c) const { return active(c) ? camp(c).base_pos : point_msr(c, 0.05); }

double Logistique::rayon_perimetre(int c) const {
  // Any other side gets the basic radius, since there is no camp record to read a level from.
  if (c != 0 && c != 1) return RAYON_PERIMETRE;
  return RAYON_PERIMETRE + PAS_PERIMETRE * std::clamp(camp(c).niveau, 0, NIVEAU_PERIMETRE_MAX);
}

bool Logistique::dans_base(const Unite& u) const {
  // A post extends the base but does not replace it: once the base is lost, standing near a post
  // no longer counts. Aircraft use their own radius, which upgrades do not change.
  if (!active(u.camp)) return false;
  const double r = u.aerien ? RAYON_PERIMETRE_AERIEN : rayon_perimetre(u.camp);
  return sol(u.position(), camp(u.camp).base_pos) <= r || _dans_poste(u);
}

// --- Amélioration du périmètre ---

Quantites Logistique::cout_amelioration(int c) const {
  // The price is that of the next level and grows in proportion: from level 1, n is 2 and the base
  // cost is doubled. An empty result means that the maximum is reached.
  const int n = camp(c).niveau + 1;
  if (n > NIVEAU_PERIMETRE_MAX) return {};
  Quantites q;
  if (_relie(c)) {
    for (const auto& [r, v] : Campagne::COUT_AMELIORATION_BASE) q.emplace_back(r, v * n);
  } else {
    q.emplace_back("fournitures", FOURNITURES_AMELIORATION * n);
  }
  return q;
}

std::string Logistique::texte_cout(const Quantites& cout) {
  if (cout.size() == 1 && cout.front().first == "fournitures")
    return moteur::formater("%d fournitures", static_cast<int>(cout.front().second));
  return Campagne::cout_txt(cout);
}

std::string Logistique::refus_amelioration(int c) const {
  // An empty string means that the upgrade is allowed. The empty cost must be handled before
  // front() is read, as that call is undefined on an empty list.
  if (!active(c)) return "plus de base déployable";
  const Quantites cout = cout_amelioration(c);
  if (cout.empty()) return moteur::formater("périmètre au maximum (%d m)", static_cast<int>(rayon_perimetre(c)));
  if (cout.front().first == "fournitures") {
    const double f = cout.front().second;
    return camp(c).fournitures >= f ? "" : moteur::formater("pas assez de fournitures (%d)", static_cast<int>(f));
  }
  // A cost in campaign resources comes only from a camp tied to the campaign, so the campaign
  // exists here.
  return jeu->campagne()->manque_txt(cout);
}

bool Logistique::ameliorer_base(int c) {
  const std::string refus = refus_amelioration(c);
  if (!refus.empty()) {
    _annoncer_camp(c, Annonce::amelioration_impossible, refus);
    return false;
  }
  CampLogistique& cl = camp(c);
  // The cost and its text are taken before the level rises; afterwards cout_amelioration would
  // give the price of the following level.
  const Quantites cout = cout_amelioration(c);
  const std::string txt = texte_cout(cout);
  if (cout.front().first == "fournitures")
    cl.fournitures -= cout.front().second;
  else
    jeu->registre()->payer(cout);
  cl.niveau += 1;
  // Read after the increase, so the messages give the new radius.
  const int r = static_cast<int>(rayon_perimetre(c));
  if (_relie(c))
    jeu->registre()->base_deployable_amelioree(
        cl.niveau, moteur::formater("Base déployable améliorée (niveau %d) : périmètre de %d m (%s)", cl.niveau, r, txt));
  _annoncer_camp(c, Annonce::base_amelioree, r, txt);
  moteur::journal(moteur::formater("base déployable améliorée : niveau %d, périmètre %d m", cl.niveau, r));
  return true;
}

// --- Perte et retrait de la base ---

void Logistique::retirer(int c) {
  // A second withdrawal, or one after destruction, does nothing. The state is left for
  // _base_perdue to change, as it returns at once when the camp is not active.
  if (!active(c)) return;
  Principal* p = jeu.get();
  CampLogistique& cl = camp(c);
  if (p && p->effets()) p->effets()->impact_sol(cl.base_pos + glm::vec3(0.0f, 1.0f, 0.0f), true);
  if (p && cl.base) p->retirer_unite(cl.base.get());
  _base_perdue(c, "retiree");
}

void Logistique::_rendre_remplacements(int c, const std::vector<std::string>& types) {
  if (!_relie(c)) return;
  for (const std::string& t : types) jeu->registre()->remplacement_perdu(t, true);
}

void Logistique::_base_perdue(int c, const std::string& etat) {
  // This test makes the settlement happen once only, which keeps losses from being counted twice.
  if (!active(c)) return;
  Principal* p = jeu.get();
  CampLogistique& cl = camp(c);
  // L'état ne revient jamais à « active ».
  cl.etat = etat;
  // Les remplacements en attente retournent à la base arrière.
  _rendre_remplacements(c, cl.remplacements);
  cl.remplacements.clear();
  // Les convois.
  for (auto& v : cl.convois) {
    if (v->etat == "fini") continue;
    const bool aucun_parti = v->camions.empty();
    // Nothing has left yet, so the whole convoy ends here: its supplies are counted as lost and
    // its replacements go back to the campaign reserve.
    if (v->etat == "prepa" || (v->sens == "front" && v->etat == "route" && aucun_parti)) {
      v->perdu.fournitures += v->cargaison.fournitures;
      _rendre_remplacements(c, v->cargaison.remplacements);
      _terminer(*v);
    } else if (v->sens == "arriere" && v->a_lancer > 0) {
      // Only the share of the trucks still waiting is lost. With 300 resources, 5 trucks and 2 not
      // yet gone, 120 moves from en route to lost; the 3 on the road carry on. The max avoids
      // dividing by zero.
      const double part = v->cargaison.ressources * v->a_lancer / std::max(v->nb, 1);
      cl.res_en_route -= part;
      cl.res_perdues += part;
      v->perdu.ressources += part;
      auto charges = v->cargaison.charges;
      // Loads are indexed by truck, and trucks leave in that order, so those from camions.size()
      // onwards never left the base.
      for (std::size_t k = v->camions.size(); k < charges.size(); ++k)
        for (auto& e : charges[k]) _epave_perdue(e.get(), "restée à la base");
      // No more trucks may leave a base that is gone, while the convoy itself stays open for those
      // already on the road.
      v->a_lancer = 0;
    }
  }
  // Les ressources sur place.
  cl.res_perdues += cl.res_sur_place;
  cl.res_sur_place = 0.0;
  cl.detail_sur_place.clear();
  // Les épaves de la base.
  for (auto& e : cl.epaves_base) _epave_perdue(e.get(), "restée à la base");
  cl.epaves_base.clear();
  // Les dépanneurs lâchent leur tâche : l'épave en remorque retombe sur la carte, la réparation
  // en cours est perdue.
  if (p)
    for (Unite* u : p->liste_unites())
      if (RoleDepannage* d = u->depannage();
          u->camp == c && u->vivant && u->est_depanneur() && d && !d->depannage.empty()) {
        u->_lacher_remorque();
        u->arreter();
      }
  // Ce qu'on en dit.
  if (etat == "detruite") {
    moteur::journal("base déployable détruite : " + nom_court(c));
    if (p && c == p->joueur()) {
      // Toutes nos unités abandonnées par la racine : elles tiennent un temps compté, sans ordres.
      std::vector<Unite*> restees;
      // Units already abandoned are left out, so they are not abandoned a second time; logistics
      // units are not concerned.
      for (Unite* u : p->liste_unites())
        if (u->camp == c && u->vivant && !u->est_logistique() && !u->abandonnee) restees.push_back(u);
      const int n = p->abandonner(restees);
      // Une alerte qui reste : le joueur doit la lire, pas la voir s'effacer.
      p->evenements.alerter(Annonce::base_detruite_abandon, n);
    } else if (p) {
      p->evenements.annoncer(Annonce::base_ennemie_detruite);
    }
  } else {
    moteur::journal("retrait : " + nom_court(c));
    if (p && c == p->joueur())
      p->evenements.alerter(Annonce::retrait_base_demontee);
  }
}

// --- Destructions ---

void Logistique::unite_detruite(Unite& u) {
  if (u.camp != 0 && u.camp != 1) return;
  CampLogistique& cl = camp(u.camp);
  // The order matters: a lost base or convoy truck is settled as such and must not ask for a
  // replacement like an ordinary unit.
  if (cl.base.get() == &u) {
    _base_perdue(u.camp, "detruite");
  } else if (u.convoi) {
    _camion_detruit(u);
  } else {
    _demander_remplacement(u);
  }
}

// --- Tour de la logistique ---

void Logistique::tic(double delta) {
  Principal* p = jeu.get();
  if (!p || p->fini()) return;
  for (int c = 0; c < 2; ++c) {
    if (active(c)) _auto(c, delta);
    // Une copie : un envoi pendant l'avance ajoute au tableau.
    auto convois = camp(c).convois;
    // Convoys keep moving after the base is lost. One sent during this loop is absent from the
    // copy and so first advances on the next step.
    for (auto& v : convois)
      if (v->etat != "fini") _avancer(*v, delta);
  }
  _remorquer(delta);
  _t_lent -= delta;
  if (moteur::echeance(_t_lent, 0.5)) {
    if (p->expedition() && p->campagne()) camp(p->joueur()).reserve = static_cast<int>(p->campagne()->reserve().size());
    // These calls receive 0.5 rather than delta because they stand for the whole half second since
    // the last turn.
    _recolter(0.5);
    _manger(0.5);
    _ravitailler(0.5);
    _depanner();
    _reperer_msr();
  }
}

std::string Logistique::releve_recoltes() const {
  // Stocks are written in the order of gisements and camps in the order 0, 1. remettre_recoltes
  // reads them back by position alone, so neither order may change.
  moteur::Json j = moteur::Json::object();
  j["stocks"] = moteur::Json::array();
  for (const Gisement& g : gisements) j["stocks"].push_back(g.stock);
  j["camps"] = moteur::Json::array();
  for (int c = 0; c < 2; ++c) {
    const CampLogistique& cl = camp(c);
    moteur::Json e = moteur::Json::object();
    e["sur_place"] = cl.res_sur_place;
    e["detail"] = moteur::Json::object();
    for (const auto& [m, q] : cl.detail_sur_place) e["detail"][m] = q;
    e["totale"] = cl.recolte_totale;
    j["camps"].push_back(std::move(e));
  }
  return moteur::json_compact(j);
}

std::string Logistique::remettre_recoltes(const std::string& texte) {
  const moteur::Json j = moteur::json_lire(texte);
  // Each key is checked before it is read, and exactly two camps are required. An empty return
  // means success; any other text is the reason for the refusal.
  if (!j.is_object() || !j.contains("stocks") || !j["stocks"].is_array() || !j.contains("camps") ||
      !j["camps"].is_array() || j["camps"].size() != 2)
    return "récoltes mal formées";
  // Tout est lu avant d'écrire : un texte fautif ne remet rien à moitié.
  std::vector<double> stocks;
  for (const moteur::Json& v : j["stocks"]) {
    if (!v.is_number()) return "stock mal formé";
    stocks.push_back(v.get<double>());
  }
  struct Camp {
    double sur_place = 0.0, totale = 0.0;
    std::map<std::string, double> detail;
  };
  std::array<Camp, 2> camps;
  for (std::size_t c = 0; c < 2; ++c) {
    const moteur::Json& e = j["camps"][c];
    if (!e.is_object() || !e.contains("sur_place") || !e["sur_place"].is_number() || !e.contains("totale") ||
        !e["totale"].is_number() || !e.contains("detail") || !e["detail"].is_object())
      return "récolte d'un camp mal formée";
    camps[c].sur_place = e["sur_place"].get<double>();
    camps[c].totale = e["totale"].get<double>();
    for (const auto& [m, q] : e["detail"].items()) {
      if (!q.is_number()) return "détail d'une récolte mal formé";
      camps[c].detail[m] = q.get<double>();
    }
  }
  // The shorter list decides: with 3 stocks for 5 deposits, the first three are restored and the
  // other two keep their values.
  for (std::size_t i = 0; i < gisements.size() && i < stocks.size(); ++i) gisements[i].stock = stocks[i];
  for (int c = 0; c < 2; ++c) {
    CampLogistique& cl = camp(c);
    cl.res_sur_place = camps[static_cast<std::size_t>(c)].sur_place;
    cl.detail_sur_place = camps[static_cast<std::size_t>(c)].detail;
    cl.recolte_totale = camps[static_cast<std::size_t>(c)].totale;
  }
  // One harvest pass runs at once over the restored values with no time elapsed, instead of
  // waiting for the next half-second turn.
  _recolter(0.0);
  return "";
}

}  // namespace jeu
