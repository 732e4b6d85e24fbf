/*
 * Runs the engineers' works, from the player's aim to the finished structure. `demander` arms a
 * mode, `viser` turns the touched point into an order submitted to the battle, and
 * `executer_ouvrage` hands a work to `ordonner`, which checks it and opens a site on the unit.
 * `tic` then brings the unit to its work place, adds up the time and calls `_terminer`, which pays
 * and builds. The site lives in the unit's engineer role and lasts as long as its order remains
 * "chantier". Cost is checked on acceptance but taken on completion.
 */
#include "scripts/logistique/genie.h"

#include <algorithm>
#include <set>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/scene/scene.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {

double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Cap qui regarde le vecteur au sol v.
double cap_vers(double vx, double vz) { return std::atan2(-vx, -vz); }

bool parmi(const std::vector<std::string>& l, const std::string& s) {
  return std::find(l.begin(), l.end(), s) != l.end();
}

// The accented capital takes several bytes in UTF-8, so it is replaced whole: lowering its first
// byte alone would break the character.
std::string en_minuscules(const std::string& nom) {
  // Les noms ne portent qu'une majuscule initiale, sans accent sur elle (« Épaulement » excepté).
  if (nom.rfind("É", 0) == 0) return "é" + nom.substr(std::string("É").size());
  std::string s = nom;
  if (!s.empty()) s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

}  // namespace

// These keys identify the works everywhere. A new one also needs its duration, a family, a place
// in the set of `demander` and a branch in `_terminer`, which reads this table with `at`.
const std::map<std::string, std::string> Genie::NOMS = {
    {"epaulement", "Épaulement"}, {"fosse", "Fossé antichar"}, {"barbeles", "Barbelés"},
    {"deminage", "Déminage"},     {"pont", "Pont"},            {"rempart", "Rempart"},
    {"poste", "Poste avancé"},
};
// Base seconds, before the faction factor applied by `duree`.
const std::map<std::string, double> Genie::DUREE = {
    {"epaulement", 60.0}, {"fosse", 40.0}, {"barbeles", 20.0}, {"deminage", 12.0},
    {"pont", 90.0},       {"rempart", 20.0}, {"poste", 60.0},
};
// A work missing from this table is free: neither `ordonner` nor `_terminer` looks for any stock.
const std::map<std::string, double> Genie::COUT = {{"pont", 40.0}, {"rempart", 5.0}, {"poste", 60.0}};
// This list also decides which faction factor applies in `duree`. A rampart is not in it, so it
// uses the construction factor even when a combat engineer builds it.
const std::vector<std::string> Genie::COMBAT = {"epaulement", "fosse", "barbeles", "deminage"};
const std::vector<std::string> Genie::CONSTRUCTION = {"pont", "rempart", "poste"};

Genie::Genie() : ComposantBataille("Genie") {}

Terrain* Genie::_terrain() { return jeu ? jeu->terrain().get() : nullptr; }
const Terrain* Genie::_terrain() const { return jeu ? jeu->terrain().get() : nullptr; }

// --- Qui sait faire quoi ---

std::string Genie::genre_genie(const Unite* u) {
  // An empty result covers null, dead and withdrawn units, which lets callers read `u->donnees`
  // once a kind has matched.
  if (!u || !u->vivant || u->retiree) return "";
  return u->donnees->genie.value_or("");
}

bool Genie::sait(const Unite* u, const std::string& ouvrage) {
  const std::string g = genre_genie(u);
  if (g == "combat") return parmi(COMBAT, ouvrage) || (ouvrage == "rempart" && u->donnees->gabions);
  if (g == "construction") return parmi(CONSTRUCTION, ouvrage);
  return false;
}

// Union of what the selected units can do, without duplicates, in order of first appearance; the
// order of the selection therefore sets the order of the result.
std::vector<std::string> Genie::ouvrages_selection(const std::vector<Unite*>& unites) {
  std::vector<std::string> r;
  for (const Unite* u : unites) {
    const std::string g = genre_genie(u);
    std::vector<std::string> famille;
    if (g == "combat") {
      famille = COMBAT;
      if (u->donnees->gabions) famille.push_back("rempart");
    } else if (g == "construction") {
      famille = CONSTRUCTION;
    }
    for (const std::string& o : famille)
      if (!parmi(r, o)) r.push_back(o);
  }
  return r;
}

double Genie::duree(const Unite& u, const std::string& ouvrage) const {
  auto it = DUREE.find(ouvrage);
  if (it == DUREE.end()) return 0.0;
  double f = 1.0;
  const int joueur = jeu ? jeu->joueur() : Unite::ARVEL;
  // The faction factor is applied to the player's camp alone; the other keeps the base duration.
  if (u.camp == joueur)
    f = Factions::val(parmi(COMBAT, ouvrage) ? "genie_creuse" : "genie_construit", faction_joueur());
  // The factor divides: at 1.25, a 60 s work takes 48 s. The floor of 0.05 avoids dividing by zero
  // and limits the same work to 1200 s.
  return it->second / std::max(f, 0.05);
}

// --- Visée du joueur ---

const std::string& Genie::ouvrage_vise() const {
  // The function returns a reference, so the empty case needs a string that outlives the call.
  static const std::string aucun;
  const PorteAttentes* a = jeu ? jeu->attentes() : nullptr;
  return a ? a->precision(Attente::genie) : aucun;
}

// Asking again for the work already aimed at cancels the aim.
void Genie::demander(const std::string& ouvrage) {
  if (ouvrage_vise() == ouvrage) {
    if (jeu) jeu->couper_attente(Attente::genie);
    return;
  }
  static const std::set<std::string> OUVRAGES = {"epaulement", "fosse", "barbeles", "deminage", "pont", "rempart", "poste"};
  if (!OUVRAGES.contains(ouvrage)) return;  // ouvrage inconnu : aucun mode
  if (PorteAttentes* a = jeu ? jeu->attentes() : nullptr) a->armer(Attente::genie, ouvrage);
  _annoncer(Annonce::ouvrage_point_a_toucher, ouvrage);
}

// A missing point just leaves the mode.
void Genie::viser(std::optional<glm::vec3> point) {
  // Copied before the mode is cut, because `ouvrage_vise` returns a reference into the state being
  // cut.
  const std::string ouvrage = ouvrage_vise();
  if (jeu) jeu->couper_attente(Attente::genie);
  if (!point || ouvrage.empty() || !jeu) return;
  Unite* u = nullptr;
  // The first capable unit in the selection gets the work; the others are not involved.
  for (const auto& l : jeu->selection())
    if (Unite* s = l.get(); s && sait(s, ouvrage)) {
      u = s;
      break;
    }
  if (!u) return;
  // Le chantier change la bataille : il passe par la porte des ordres et s'ouvre au pas suivant.
  Ordre o;
  o.genre = Ordre::Genre::ouvrage;
  o.camp = u->camp;
  o.unites = {moteur::Lien<Unite>(u)};
  o.points = {*point};
  o.nom = ouvrage;
  jeu->soumettre(std::move(o));
}

// Unknown names stop here, which makes the `at` below valid.
void Genie::executer_ouvrage(Unite& unite, const std::string& ouvrage, glm::vec3 point) {
  if (!NOMS.count(ouvrage)) return;
  Unite* u = &unite;
  const std::string r = ordonner(*u, ouvrage, point);
  const std::string& nom_ouvrage = NOMS.at(ouvrage);
  if (!r.empty()) {
    _annoncer(Annonce::ouvrage_impossible, nom_ouvrage, r);
  } else {
    // An empty answer from `ordonner` guarantees that the site exists, so its total can be read
    // directly.
    _annoncer(Annonce::chantier_commence, u->nom, en_minuscules(nom_ouvrage), static_cast<int>(u->genie()->chantier->total));
  }
}

// --- Ordre ---

std::string Genie::ordonner(Unite& u, const std::string& ouvrage, glm::vec3 point) {
  // Returns an empty string on acceptance, otherwise the reason for refusal. All the checks come
  // before the first change, so a refused unit keeps its current site and orders.
  if (!sait(&u, ouvrage) || !u.genie()) return "cette unité ne sait pas le faire";
  Terrain* t = _terrain();
  // The height supplied by the caller is replaced by that of the terrain.
  if (t) point.y = t->hauteur(point.x, point.z);
  double cap = _cap_menace(point, u.camp);
  if (ouvrage == "pont") {
    if (t && t->dist_riviere(point.x, point.z) > t->LIT_RIVIERE + 8.0) return "il faut toucher la rivière";
    // The touched point need only be near the river: the bridge is centred on the river at the
    // same z.
    const glm::vec3 c{static_cast<float>(t ? t->riviere_x(point.z) : point.x), 0.0f, point.z};
    if (t) {
      // `centre` is a ground point with two components, so its y is the world's z.
      const glm::vec3 vieux{t->pont.centre.x, 0.0f, t->pont.centre.y};
      if (au_sol(c, vieux) < ECART_PONTS) return "un pont existe déjà tout près";
    }
    // Destroyed bridges do not count, so one can be rebuilt in the same place.
    for (const Unite* p : unites_de(ponts))
      if (p->vivant && au_sol(c, p->position()) < ECART_PONTS) return "un pont existe déjà tout près";
    point = {c.x, static_cast<float>(HAUTEUR_PONT), c.z};
  } else if (ouvrage == "rempart") {
    if (!_zone_remparts(point, u.camp)) return "un rempart se pose près de la base déployable ou d'un poste avancé";
    // A rampart turns its face outwards from what it surrounds, not towards the nearest threat.
    cap = _cap_rempart(point, u.camp);
  } else if (ouvrage == "poste") {
    if (!jeu || !jeu->logistique() || !jeu->logistique()->active(u.camp)) return "il faut une base déployable";
    if (t && (!t->point_libre(point, Terrain::ROUES) || t->dans_bois(point.x, point.z) || t->est_eau(point.x, point.z)))
      return "terrain impraticable";
  } else {
    if (t && !t->point_libre(point, Terrain::PIED)) return "terrain impraticable";
  }
  // Nothing is deducted yet. The stock may fall while the work is under way, which is why `_payer`
  // checks it again.
  if (auto it = COUT.find(ouvrage); it != COUT.end())
    if (std::string r = refus_cout(u.camp, it->second); !r.empty()) return r;

  // Accepté : le chantier d'avant, la consigne, la mission et la position sont quittés.
  annuler(u);
  // Without the component that manages standing orders, the unit's own role is cleared directly.
  if (jeu && jeu->consignes()) {
    jeu->consignes()->effacer({&u});
  } else if (RoleConsignes* rc = u.consignes()) {
    rc->consigne.clear();
    rc->cons_escorte = nullptr;
  }
  if (jeu && jeu->sections()) jeu->sections()->annuler({&u});
  if (u.fortif() && jeu && jeu->fortifs()) jeu->fortifs()->liberer(u);

  auto c = std::make_shared<Chantier>();
  c->ouvrage = ouvrage;
  c->pos = point;
  c->cap = cap;
  // Fixed at acceptance; the faction factor is not read again during the work.
  c->total = duree(u, ouvrage);
  // Les piquets : quatre jalons jaunes à tête noire, à 5 m du chantier.
  if (jeu) {
    auto st = Modeles::_st();
    for (int k = 0; k < 4; ++k) {
      const double a = 0.4 + k * M_PI / 2.0;
      const float x = static_cast<float>(std::cos(a) * PIQUETS), z = static_cast<float>(std::sin(a) * PIQUETS);
      // Heights are relative to the node placed at `point`. For a bridge that point is at deck
      // height, and the difference brings the stakes back to the terrain.
      const float sol = t ? t->hauteur(point.x + x, point.z + z) - point.y : 0.0f;
      Geo::boite(st, {x, sol + 0.6f, z}, {0.12f, 1.2f, 0.12f}, {0.95f, 0.8f, 0.1f});
      Geo::boite(st, {x, sol + 1.25f, z}, {0.16f, 0.1f, 0.16f}, {0.05f, 0.05f, 0.05f});
    }
    auto n = std::make_unique<moteur::Noeud3D>("Piquets");
    n->regler_position(point);
    auto mi = Modeles::_mi(st, "Jalons");
    mi->projette_ombre = false;
    n->ajouter(std::move(mi));
    c->piquets = jeu->ajouter(std::move(n));
  }
  // Computed once the site's point is known, and from where the unit stands now, which decides the
  // bank for a bridge.
  c->travail = _lieu_travail(u, *c);
  u.genie()->chantier = c;
  std::vector<glm::vec3> route =
      t ? t->chemin(u.position(), c->travail, u.genre_nav) : std::vector<glm::vec3>{c->travail};
  u.donner_route(std::move(route));
  // `_avancer_chantiers` drops the site as soon as the order is something else.
  u._ordre = "chantier";
  u.cible_ordre = nullptr;
  return "";
}

// Removes the stakes and the site, and with it the time already worked. The unit's order is left
// alone; `_terminer` resets it itself.
void Genie::annuler(Unite& u) {
  RoleGenie* g = u.genie();
  if (!g || !g->chantier) return;
  if (auto* n = g->chantier->piquets.get()) n->liberer();
  g->chantier.reset();
}

// --- Cap de la menace, zone et cap des remparts, lieu de travail ---

double Genie::_cap_menace(const glm::vec3& lieu, int camp) const {
  const int autre = 1 - camp;
  glm::vec3 cible = lieu + glm::vec3(0.0f, 0.0f, -1.0f);
  // The enemy base is the default; a visible enemy on the ground closer than 900 m replaces it.
  // Structures are ignored.
  if (jeu && jeu->logistique()) cible = jeu->logistique()->camp(autre).base_pos;
  if (jeu) {
    double meilleure = RAYON_MENACE;
    for (const Unite* e : jeu->liste_unites()) {
      if (e->camp != autre || !e->vivant || e->aerien || e->donnees->structure) continue;
      if (!e->visible_pour[static_cast<std::size_t>(camp)]) continue;
      const double d = au_sol(e->position(), lieu);
      if (d < meilleure) {
        meilleure = d;
        cible = e->position();
      }
    }
  }
  return cap_vers(cible.x - lieu.x, cible.z - lieu.z);
}

// Two ways to qualify: the perimeter of an active base widened by the margin, or a forward post of
// the camp.
bool Genie::_zone_remparts(const glm::vec3& p, int camp) const {
  if (jeu && jeu->logistique()) {
    const CampLogistique& cl = jeu->logistique()->camp(camp);
    if (cl.etat == "active" && au_sol(p, cl.base_pos) <= jeu->logistique()->rayon_perimetre(camp) + MARGE_REMPARTS)
      return true;
  }
  return dans_poste(camp, {p.x, p.z});
}

// The centre is the nearest of the base and the camp's living posts. With the rampart 10 m from it
// towards +x, the heading is -π/2, which looks towards +x.
double Genie::_cap_rempart(const glm::vec3& p, int camp) const {
  glm::vec3 centre = jeu && jeu->logistique() ? jeu->logistique()->camp(camp).base_pos : p;
  for (const Unite* q : unites_de(postes))
    if (q->vivant && q->camp == camp && au_sol(q->position(), p) < au_sol(centre, p)) centre = q->position();
  return cap_vers(p.x - centre.x, p.z - centre.z);
}

glm::vec3 Genie::_lieu_travail(const Unite& u, const Chantier& c) const {
  const Terrain* t = _terrain();
  glm::vec3 w = c.pos;
  if (c.ouvrage == "pont") {
    const double dx = t ? t->riviere_dx(c.pos.z) : 0.0;
    // The river follows (dx, 1) on the ground, so (1, -dx) is perpendicular to it and gives the
    // bridge's axis.
    const glm::vec2 axe = glm::normalize(glm::vec2(1.0f, static_cast<float>(-dx)));
    const glm::vec2 v{u.position().x - c.pos.x, u.position().z - c.pos.z};
    // The sign selects the bank on the unit's side, so it need not cross the river to build the
    // bridge.
    const float rive = glm::dot(v, axe) > 0.0f ? 1.0f : -1.0f;
    const glm::vec2 q = glm::vec2(c.pos.x, c.pos.z) + axe * rive * static_cast<float>(DEMI_PONT + AU_BOUT_DU_PONT);
    w = {q.x, c.pos.y, q.y};
  } else if (c.ouvrage != "deminage" && c.ouvrage != "poste") {
    // Heading h looks along (-sin h, -cos h), so adding (sin h, cos h) puts the unit behind the
    // work, away from the threat. For h = 0 the threat is towards -z and the unit stands towards
    // +z.
    const double h = _cap_menace(c.pos, u.camp);
    w = c.pos + glm::vec3(static_cast<float>(std::sin(h) * RECUL_TRAVAIL), 0.0f,
                          static_cast<float>(std::cos(h) * RECUL_TRAVAIL));
  }
  return t ? t->libre_proche(w, u.genre_nav) : w;
}

// --- Coût et paiement ---

std::string Genie::refus_cout(int camp, double q) const {
  // An empty string means the cost can be met, which is always so for the camp the player does not
  // lead. An expedition draws on the campaign stock, where a missing entry counts as 0; otherwise
  // the base supplies are used. With 39.6 for a cost of 40, the refusal shows 39 / 40.
  if (!jeu || camp != jeu->joueur()) return "";
  if (jeu->expedition()) {
    double stock = 0.0;
    if (const Campagne* c = jeu->campagne().get()) {
      auto it = c->ressources.find("kervo");
      if (it != c->ressources.end()) stock = it->second;
    }
    return stock >= q ? ""
                      : moteur::formater("kervo insuffisant à la base arrière (%d / %d)", static_cast<int>(stock),
                                         static_cast<int>(q));
  }
  const double f = jeu->logistique() ? jeu->logistique()->camp(camp).fournitures : 0.0;
  return f >= q ? ""
                : moteur::formater("fournitures insuffisantes à la base (%d / %d)", static_cast<int>(f),
                                   static_cast<int>(q));
}

// False means nothing was taken. Other camps build without paying.
bool Genie::_payer(int camp, double q) {
  if (!jeu || camp != jeu->joueur()) return true;
  if (!refus_cout(camp, q).empty()) return false;
  if (jeu->expedition()) {
    if (RegistreExpedition* r = jeu->registre()) r->payer({{"kervo", q}});
  } else if (jeu->logistique()) {
    jeu->logistique()->camp(camp).fournitures -= q;
  }
  kervo_paye += q;
  return true;
}

// --- Texte d'état ---

std::string Genie::texte(const Unite& u) const {
  const RoleGenie* g = u.genie();
  if (!g || !g->chantier) return "";
  const Chantier& c = *g->chantier;
  const std::string nom = en_minuscules(NOMS.count(c.ouvrage) ? NOMS.at(c.ouvrage) : c.ouvrage);
  // Until the unit is close enough, the text shows an arrow and the name; after that it shows
  // progress in whole seconds, such as "épaulement 12/60 s" for 12.6 s worked.
  if (au_sol(u.position(), c.travail) > DISTANCE_TRAVAIL) return "→ " + nom;
  return moteur::formater("%s %d/%d s", nom.c_str(), static_cast<int>(c.t), static_cast<int>(c.total));
}

// --- Tour du génie ---

void Genie::tic(double pas) {
  Principal* p = jeu.get();
  if (!p || p->fini() || pas <= 0.0) return;
  // Sites advance first, so an emplacement completed in this step already exists when
  // `_occuper_epaulements` runs.
  if (const int n = _cadence_travail.avancer(pas); n > 0) {
    _avancer_chantiers(n * _cadence_travail.periode());
    _occuper_epaulements();
  }
  if (const int n = _cadence_soins.avancer(pas); n > 0) {
    _soigner(n * _cadence_soins.periode());
    _reperer_epaulements();
  }
}

void Genie::_avancer_chantiers(double dt) {
  Terrain* t = _terrain();
  for (Unite* u : jeu->liste_unites()) {
    RoleGenie* g = u->genie();
    if (!g || !g->chantier) continue;
    // A dead unit or a new order gives up the site; time worked is not kept for later.
    if (!u->vivant || u->ordre() != "chantier") {
      annuler(*u);
      continue;
    }
    Chantier& c = *g->chantier;
    // Time counts only when the unit is near and its route is finished. If it is moved away, the
    // seconds already worked remain and it is sent back.
    if (au_sol(u->position(), c.travail) > DISTANCE_TRAVAIL || !u->route.empty()) {
      // En route ; arrêté trop loin, il repart vers son lieu de travail.
      if (u->route.empty())
        u->donner_route(t ? t->chemin(u->position(), c.travail, u->genre_nav) : std::vector<glm::vec3>{c.travail});
      continue;
    }
    c.t += dt;
    // `_terminer` destroys the site that `c` refers to, so `c` must not be used after this call.
    if (c.t >= c.total) _terminer(*u, c);
  }
}

void Genie::_terminer(Unite& u, Chantier& c) {
  const bool mien = jeu && u.camp == jeu->joueur();
  const std::string ouvrage = c.ouvrage;
  const std::string nom = en_minuscules(NOMS.at(ouvrage));
  // Payment comes before building. If the stock no longer suffices, nothing is built, the site is
  // dropped and the unit is left without an order.
  if (auto it = COUT.find(ouvrage); it != COUT.end() && !_payer(u.camp, it->second)) {
    if (mien)
      _annoncer(Annonce::chantier_sans_matieres, u.nom, nom);
    annuler(u);
    u._ordre = "aucun";
    return;
  }
  const glm::vec3 pos = c.pos;
  const double cap = c.cap;
  if (ouvrage == "epaulement") {
    creer_epaulement(pos, cap, u.camp);
  } else if (ouvrage == "fosse") {
    creer_fosse(pos, cap);
  } else if (ouvrage == "barbeles") {
    creer_barbeles(pos, cap);
  } else if (ouvrage == "deminage") {
    const int n = deminer(pos);
    if (mien) {
      _annoncer(Annonce::zone_deminee, u.nom, n);
    }
  } else if (ouvrage == "pont") {
    Terrain* t = _terrain();
    // The site's point carries the deck height, so the ground height is read again for the
    // structure.
    creer_pont({pos.x, t ? t->hauteur_sol(pos.x, pos.z) : 0.0f, pos.z}, u.camp);
  } else if (ouvrage == "rempart") {
    creer_rempart(pos, cap, u.camp);
  } else if (ouvrage == "poste") {
    creer_poste(pos, u.camp);
  }
  // Mine clearing has already announced its own result, with the number returned by `deminer`.
  if (mien && ouvrage != "deminage")
    _annoncer(Annonce::ouvrage_termine, u.nom, nom);
  // Comes last because it releases the site: `ouvrage`, `pos` and `cap` were copied, but `c` is no
  // longer valid afterwards.
  annuler(u);
  u._ordre = "aucun";
}

}  // namespace jeu
