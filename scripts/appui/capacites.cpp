/*
 * Runs the powers of the player's faction on the battle step and answers the orders that trigger
 * them. Orders arrive in executer, which lays a mine, queues a strike or starts the jamming; tic
 * then counts the timers down, looks for enemies standing on mines and lets due strikes fall.
 * Mines, strikes in flight and recharges are kept in members that etat_boite reads back to word
 * the faction box. Radii, damage and delays come from Factions::val, while the few rules written
 * here, such as the 4 s since the last shot, are literals.
 */
#include "scripts/appui/capacites.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/materiau.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/marques_sol.h"
#include "scripts/appui/speciales.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/effets.h"
#include "scripts/modeles/geo.h"

namespace jeu {

namespace {

// Distance on the ground: height is ignored, so a unit on a slope above a mine is as near as one
// on the flat. The subtraction is done in double.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

const char* pluriel(int n) { return n > 1 ? "s" : ""; }

// Secondes entières arrondies au-dessus.
int secondes_haut(double s) { return static_cast<int>(std::ceil(s - 1e-9)); }

// Halves round away from zero: 2.5 gives 3, and 2.4 gives 2.
int arrondi(double v) { return static_cast<int>(std::lround(v)); }

// Le point à 5 m du flanc droit de l'unité : c'est son blindage de côté qui prend le coup.
glm::vec3 flanc_droit(const Unite& u) {
  // Turns the forward vector a quarter turn on the ground. Facing (0, 0, -1) gives (1, 0, 0),
  // hence a point 5 m towards +x, which is the right-hand side.
  const glm::vec3 av = u.avant();
  return u.position() + glm::vec3(-av.z, 0.0f, av.x) * 5.0f;
}

}  // namespace

Capacites::Capacites() : ComposantBataille("Capacites") {
  // Le noeud tourne aussi pendant la pause ; les pas, eux, s'arrêtent avec elle.
  regler_mode(moteur::ModeTraitement::toujours);
}


// --- Pas de la bataille ---

void Capacites::tic(double pas) {
  // Once the battle is over the timers freeze and neither mines nor strikes act.
  if (!jeu || jeu->fini()) return;
  _tic_barre(pas);
  appui_recharge = std::max(0.0, appui_recharge - pas);
  // Counted down before the jamming itself, so a recharge set below in this same step keeps its
  // full length until the next one.
  brouillage_recharge = std::max(0.0, brouillage_recharge - pas);
  if (brouillage_t > 0.0) {
    brouillage_t = std::max(0.0, brouillage_t - pas);
    // Reached once per jamming, on the step where the time left falls to zero: the outer test then
    // fails until activer_brouillage sets it again.
    if (brouillage_t <= 0.0) {
      brouillage_recharge = Factions::val("brouillage_recharge", faction());
      _annoncer(Annonce::brouillage_total_termine);
    }
  }
  if (!mines.empty()) _mines();
  if (!appuis.empty()) _appuis(pas);
}

// --- Unités cachées ---

bool Capacites::abri(const Unite& u) const {
  // Without a terrain there is no shelter, hence no hidden unit.
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!t) return false;
  const glm::vec3 p = u.position();
  if (t->dans_bois(p.x, p.z)) return true;
  if (glm::distance(u.pos2d(), t->village_centre) <= Terrain::VILLAGE_RAYON) return true;
  if (t->nom_couvert(u) == "talus") return true;
  return t->en_hauteur(p.x, p.z);
}

// Recomputes the flag from scratch, so a unit that moves, fires or leaves its shelter is uncovered
// at the next call. If the faction lacks the power, the flags of the player's units are all
// cleared.
void Capacites::maj_caches() {
  if (!jeu) return;
  const bool capacite = Factions::a_capacite("caches", faction());
  const double delai = Factions::val("cache_delai", faction());
  for (Unite* u : unites_de(jeu->unites())) {
    if (u->camp != jeu->joueur()) continue;
    const bool avant = u->cachee;
    // The shelter test comes last: the terrain is queried for the units that already pass the
    // cheaper tests. A unit that fired exactly 4.0 s ago is still seen, as the comparison is
    // strict.
    u->cachee = capacite && u->vivant && !u->aerien && !u->est_logistique() && !u->est_fixe() &&
                u->immobile_t >= delai && u->a_tire_depuis > 4.0 && abri(*u);
    // Announced on the change from seen to hidden, and for the first unit of the battle alone,
    // thanks to _cache_annonce.
    if (u->cachee && !avant && !_cache_annonce) {
      _cache_annonce = true;
      _annoncer(Annonce::unite_cachee, u->nom);
    }
  }
}

// --- Mines ---

int Capacites::mines_selection() const {
  // Adds up the mines carried, not the units carrying them: two living units with 3 and 1 give 4.
  if (!jeu) return 0;
  int n = 0;
  for (const Unite* u : unites_de(jeu->selection()))
    if (u->vivant) n += u->mines;
  return n;
}

bool Capacites::poser_mine_selection() {
  if (!jeu) return false;
  // The selection is copied into a plain list so that the button and the order from executer share
  // the same search.
  std::vector<Unite*> sel;
  for (Unite* u : unites_de(jeu->selection())) sel.push_back(u);
  return _poser_mine_parmi(sel);
}

bool Capacites::_poser_mine_parmi(const std::vector<Unite*>& unites) {
  // The first carrier in list order lays one mine and the search stops there. Null entries are
  // tolerated.
  for (Unite* u : unites)
    if (u && u->vivant && u->mines > 0) return poser_mine(u);
  _annoncer(Annonce::mines_a_choisir);
  return false;
}

// Refuses without a message when a precondition fails; the callers that choose among several units
// announce the lack of mines themselves.
bool Capacites::poser_mine(Unite* u, const glm::vec3* point) {
  if (!jeu || !u || !u->vivant || u->mines <= 0) return false;
  glm::vec3 p = point ? *point : u->position() - u->avant() * 6.0f;
  // The height is taken from the terrain even when the caller gave a point, so the y of that point
  // does not count.
  if (const Terrain* t = jeu->terrain().get()) p.y = t->hauteur(p.x, p.z);
  u->mines -= 1;
  mines_posees += 1;
  mines.push_back({p, _modele_mine(p), u});
  // The stock was lowered above, so the message gives what remains: a unit with 3 mines announces
  // 2.
  _annoncer(Annonce::mine_posee, u->nom, u->mines);
  return true;
}

moteur::Lien<moteur::Noeud3D> Capacites::_modele_mine(const glm::vec3& pos) {
  if (!jeu) return {};
  // Deux matériaux pour toutes les mines de la bataille.
  if (!_mat_mine) {
    // Created with the first mine and shared afterwards; the ring therefore keeps the faction
    // colour read at that moment.
    _mat_mine = std::make_shared<moteur::Materiau>();
    _mat_mine->albedo = glm::vec4(0.18f, 0.17f, 0.14f, 1.0f);
    _mat_anneau = marques_sol::materiau_plat(Factions::couleur(faction()), 1.0f);
  }
  auto n = std::make_unique<moteur::Noeud3D>("Mine");
  n->regler_position(pos);
  moteur::ConstructeurMaillage st;
  // Disque sombre de 1,2 m de rayon au pied, 1,0 m au sommet, 0,35 m de haut.
  Geo::cylindre(st, {0.0f, 0.175f, 0.0f}, 1.2f, 0.35f, 1, {1.0f, 1.0f, 1.0f}, 16, {}, 1.0f);
  n->ajouter(std::make_unique<moteur::InstanceMaillage>(st.finir(), _mat_mine, "MineCorps"));
  // The battle takes ownership here and n is empty afterwards, which is why the ring is hung
  // through the link.
  moteur::Lien<moteur::Noeud3D> lien = jeu->ajouter(std::move(n));
  // L'anneau de la faction autour, de 2,2 à 2,6 m, sans lumière.
  if (moteur::Noeud3D* m = lien.get()) marques_sol::anneau(*m, {0.0f, 0.05f, 0.0f}, 2.2f, 2.6f, _mat_anneau);
  return lien;
}

// Takes mines away without explosion, damage or effect on mines_sautees. A mine at exactly `rayon`
// is lifted too.
int Capacites::lever_mines(const glm::vec3& p, double rayon) {
  int n = 0;
  for (auto it = mines.begin(); it != mines.end();) {
    if (au_sol(it->pos, p) > rayon) {
      ++it;
      continue;
    }
    if (moteur::Noeud3D* m = it->noeud.get()) m->liberer();
    // erase hands back the iterator to the following mine, so the loop must not advance it again.
    it = mines.erase(it);
    ++n;
  }
  return n;
}

// Sets off the mines that have at least one enemy in reach. A single blast strikes the whole group
// found around it.
void Capacites::_mines() {
  Principal& j = *jeu;
  const double rayon = Factions::val("mine_rayon", faction());
  const double degats = Factions::val("mine_degats", faction());
  // Walks from the end, so that erasing entry k leaves the positions still to be visited
  // unchanged.
  for (std::size_t k = mines.size(); k-- > 0;) {
    // A copy, because the entry is erased before its position, marker and layer are used.
    Mine m = mines[k];
    std::vector<Unite*> victimes;
    for (Unite* u : unites_de(j.unites())) {
      if (!u->vivant || u->camp == j.joueur() || u->aerien || u->est_fixe()) continue;
      // Half the unit's size is added so that its edge sets off the mine, not its centre: with a
      // radius of 4 and a size of 6, the reach is 4 + 3 = 7 m.
      if (au_sol(u->position(), m.pos) <= rayon + u->donnees->taille * 0.5) victimes.push_back(u);
    }
    if (victimes.empty()) continue;
    // Removed before the damage is dealt, so the mine is already gone from the list while the
    // victims react.
    mines.erase(mines.begin() + static_cast<std::ptrdiff_t>(k));
    mines_sautees += 1;
    if (moteur::Noeud3D* n = m.noeud.get()) n->liberer();
    if (Effets* e = j.effets().get()) e->explosion(m.pos + glm::vec3(0.0f, 1.0f, 0.0f), true);
    if (Civils* c = j.civils().get()) {
      c->eclats(m.pos, rayon, 80.0, j.joueur());
      c->alerte(m.pos);
    }
    Unite* poseur = m.poseur.get();
    // A layer that has died since is passed on as null, like one whose link is empty.
    if (poseur && !poseur->vivant) poseur = nullptr;
    const std::string nom = victimes.front()->nom;
    // The blow is placed beside each victim instead of at the mine, so the side armour answers
    // whatever way the unit was crossing.
    for (Unite* v : victimes) v->subir(degats, flanc_droit(*v), "mine", poseur);
    if (IAKostrava* ia = j.ia().get()) ia->mine_sautee(m.pos);
    _annoncer(Annonce::mine_sautee, nom);
  }
}

// --- Appui de précision ---

bool Capacites::appui_sur(Unite* cible) {
  // The wait for a target ends before the checks, so a touch on the wrong place cancels it as
  // well.
  _couper(Attente::appui);
  if (!jeu) return false;
  // The target must be a living enemy that the player's camp sees now; otherwise the refusal is
  // announced.
  if (!cible || !cible->vivant || cible->camp == jeu->joueur() ||
      !cible->visible_pour[static_cast<std::size_t>(jeu->joueur())]) {
    _annoncer(Annonce::appui_sans_cible);
    return false;
  }
  // Refused in silence here: the box already shows the seconds left.
  if (appui_recharge > 0.0) return false;
  // The recharge runs from the call, not from the impact, so it overlaps the flight time.
  appui_recharge = Factions::val("appui_recharge", faction());
  const double delai = Factions::val("appui_delai", faction());
  // The present position is stored at once, so the strike has a place to fall even if the target
  // dies before the next step.
  appuis.push_back({cible, cible->position(), delai});
  _annoncer(Annonce::appui_en_route, cible->nom, arrondi(delai));
  return true;
}

void Capacites::_appuis(double pas) {
  // Backwards for the same reason as the mines: entries are erased on the way.
  for (std::size_t k = appuis.size(); k-- > 0;) {
    AppuiEnRoute& a = appuis[k];
    // Followed before the countdown, so a strike landing in this step uses the target's latest
    // position.
    if (Unite* c = a.cible.get(); c && c->vivant) a.pos = c->position();
    a.t -= pas;
    if (a.t > 0.0) continue;
    // The erase would leave the reference `a` pointing at another entry or past the end, so
    // _impact works on a copy.
    AppuiEnRoute tombe = a;
    appuis.erase(appuis.begin() + static_cast<std::ptrdiff_t>(k));
    _impact(tombe);
  }
}

void Capacites::_impact(AppuiEnRoute& a) {
  Principal& j = *jeu;
  appuis_faits += 1;
  if (Effets* e = j.effets().get()) {
    e->explosion(a.pos + glm::vec3(0.0f, 1.5f, 0.0f), true);
    // Les gerbes au sol : le hasard de la présentation, qui ne change rien à la bataille.
    moteur::Aleatoire& al = *j.alea_presentation();
    for (int k = 0; k < 3; ++k) {
      const float dx = static_cast<float>(al.reel(-8.0, 8.0));
      const float dz = static_cast<float>(al.reel(-8.0, 8.0));
      e->impact_sol(a.pos + glm::vec3(dx, 0.0f, dz), true);
    }
  }
  const double degats = Factions::val("appui_degats", faction());
  const double rayon = Factions::val("appui_rayon", faction());
  const double eclats = Factions::val("appui_eclats", faction());
  Unite* cible = a.cible.get();
  // With the target dead, the pointer becomes null and matches no unit below: living enemies near
  // the last position then take splinters at most.
  if (cible && !cible->vivant) cible = nullptr;
  DernierAppui d;
  d.cible = cible;
  d.pv_avant = cible ? cible->pv : 0.0;
  int touchees = 0;
  for (Unite* u : unites_de(j.unites())) {
    if (!u->vivant || u->camp == j.joueur() || u->aerien) continue;
    if (u == cible) {
      // The marking bonus multiplies the direct hit and leaves the splinters alone. With 100
      // damage, a factor of 1.5 and splinters at 0.4, the target takes 150 and its neighbour 40.
      const double f = Speciales::mult_marque(*u, j.joueur());
      u->subir(degats * f, flanc_droit(*u), "canon", nullptr);
      ++touchees;
    } else if (au_sol(u->position(), a.pos) <= rayon) {
      // Splinters come from the impact point, so the armour face hit depends on where the
      // neighbour stands, unlike the direct hit on the flank.
      u->subir(degats * eclats, a.pos, "canon", nullptr);
      ++touchees;
    }
  }
  if (Civils* c = j.civils().get()) {
    c->eclats(a.pos, rayon, 150.0, j.joueur());
    c->alerte(a.pos);
  }
  // Held at zero so that a blow larger than the health left does not record a negative value;
  // pv_avant was read before the damage.
  d.pv_apres = cible ? std::max(0.0, cible->pv) : 0.0;
  d.touchees = touchees;
  dernier_appui = d;
  _annoncer(Annonce::appui_impact, touchees);
}

// --- Primes d'objectif ---

void Capacites::objectif_pris(const Gisement& g) {
  if (!jeu || !Factions::a_capacite("primes", faction())) return;
  std::map<std::string, double> prime;
  // The expedition register goes first, by the name of the site; the faction's own bonus serves
  // when the register is absent or gives nothing.
  if (RegistreExpedition* r = jeu->registre()) prime = r->prime_objectif(g.nom);
  if (prime.empty())
    if (const auto& p = Factions::d(faction()).prime) prime.insert(p->begin(), p->end());
  // An empty bonus is neither counted nor announced.
  if (prime.empty()) return;
  primes += 1;
  for (const auto& [r, q] : prime) primes_detail[r] += q;
  // Le texte du coût dans l'ordre des ressources de la base arrière.
  Quantites ordre;
  for (const std::string& r : Campagne::RESSOURCES)
    if (auto it = prime.find(r); it != prime.end()) ordre.emplace_back(r, it->second);
  // Resources unknown to the rear base are added after the others, in the map's alphabetical
  // order, so none is lost from the text.
  for (const auto& [r, q] : prime)
    if (std::find(Campagne::RESSOURCES.begin(), Campagne::RESSOURCES.end(), r) == Campagne::RESSOURCES.end())
      ordre.emplace_back(r, q);
  _annoncer(Annonce::prime_objectif, g.nom, Campagne::cout_txt(ordre), jeu->expedition());
}

// The map sorts its keys, so the order is alphabetical: 12.6 of « acier » and 3 of « bois » give «
// 13 acier, 3 bois ». An empty map gives an empty text.
std::string Capacites::detail_txt(const std::map<std::string, double>& detail) {
  std::string t;
  for (const auto& [r, q] : detail) {
    if (!t.empty()) t += ", ";
    t += moteur::formater("%d %s", arrondi(q), r.c_str());
  }
  return t;
}

// --- Brouillage total ---

std::vector<const Unite*> Capacites::sirenes() const {
  std::vector<const Unite*> v;
  if (!jeu) return v;
  for (const Unite* s : unites_de(jeu->unites()))
    if (s->vivant && s->camp == jeu->joueur() && s->type == "sirene") v.push_back(s);
  return v;
}

bool Capacites::activer_brouillage() {
  // These refusals are silent; the missing « sirene » below is the one that is announced.
  if (!jeu || !Factions::a_capacite("brouillage", faction()) || brouillage_t > 0.0 || brouillage_recharge > 0.0)
    return false;
  if (sirenes().empty()) {
    _annoncer(Annonce::brouillage_sans_sirene);
    return false;
  }
  const double duree = Factions::val("brouillage_duree", faction());
  brouillage_t = duree;
  brouillages += 1;
  // The message gives the share of vision lost: a multiplier of 0.6 reads as 40 %.
  const int part = arrondi((1.0 - Factions::val("brouillage_vision", faction())) * 100.0);
  _annoncer(Annonce::brouillage_total, part, arrondi(duree));
  return true;
}

bool Capacites::sous_brouillage_total(const Unite& u) const {
  if (brouillage_t <= 0.0 || !jeu || u.camp == jeu->joueur()) return false;
  const double r = Factions::val("brouillage_rayon", faction());
  // The list is rebuilt at each call, so a « sirene » that moves or dies changes the zone at once,
  // though the time left keeps running.
  for (const Unite* s : sirenes())
    if (au_sol(s->position(), u.position()) <= r) return true;
  return false;
}

// --- Ordres ---

void Capacites::executer(const Ordre& o, const std::vector<Unite*>& unites, Unite* cible) {
  // The results are dropped because the powers make their own announcements. The jamming uses
  // neither the units nor the target.
  switch (o.capacite) {
    case CapaciteFaction::mine: _poser_mine_parmi(unites); break;
    case CapaciteFaction::appui: appui_sur(cible); break;
    case CapaciteFaction::brouillage: activer_brouillage(); break;
  }
}

// --- Boîte de faction ---

Capacites::EtatBoite Capacites::etat_boite() const {
  EtatBoite e;
  // A faction outside the four cases gets an empty box with its button enabled.
  const std::string& f = faction();
  if (f == "zarakh") {
    int caches = 0;
    if (jeu)
      for (const Unite* u : unites_de(jeu->unites()))
        if (u->vivant && u->camp == jeu->joueur() && u->cachee) ++caches;
    e.etat = moteur::formater("Caches : %d unité%s cachée%s\nMines posées %d · sautées %d", caches, pluriel(caches),
                              pluriel(caches), mines_posees, mines_sautees);
    const int n = mines_selection();
    e.bouton = n > 0 ? moteur::formater("Poser une mine (%d)", n) : "Poser une mine";
    e.desactive = n == 0;
  } else if (f == "arvel") {
    const std::string appui =
        appui_recharge <= 0.0 ? "prêt" : moteur::formater("recharge %d s", secondes_haut(appui_recharge));
    // Multipliers are shown as a gain: 1.25 becomes +25 %. The seconds are rounded up, so 0.2 s
    // left still reads as 1 s.
    e.etat = moteur::formater("Capteurs +%d %%\nAppui : %s", arrondi((Factions::val("vision", f) - 1.0) * 100.0),
                              appui.c_str());
    const bool attend = _attend(Attente::appui);
    if (attend)
      e.bouton = "Touchez la cible…";
    else if (appui_recharge <= 0.0)
      e.bouton = "Appui de précision";
    else
      e.bouton = moteur::formater("Appui : %d s", secondes_haut(appui_recharge));
    // While the target is awaited the button stays enabled, even if a recharge is running.
    e.desactive = appui_recharge > 0.0 && !attend;
  } else if (f == "vargen") {
    e.etat = moteur::formater("Primes d'objectif : %d\n%s", primes,
                              primes > 0 ? ("+" + detail_txt(primes_detail)).c_str() : "prenez un gisement");
  } else if (f == "shenlan") {
    std::string b;
    if (brouillage_t > 0.0) {
      b = moteur::formater("actif %d s", secondes_haut(brouillage_t));
      e.bouton = moteur::formater("Brouillage : %d s", secondes_haut(brouillage_t));
    } else if (brouillage_recharge > 0.0) {
      b = moteur::formater("recharge %d s", secondes_haut(brouillage_recharge));
      e.bouton = moteur::formater("Recharge : %d s", secondes_haut(brouillage_recharge));
    } else {
      b = "prêt";
      e.bouton = "Brouillage total";
    }
    e.etat = moteur::formater("Usines +%d %% · XP −%d %%\nBrouillage : %s",
                              arrondi((Factions::val("usines", f) - 1.0) * 100.0),
                              arrondi((1.0 - Factions::val("xp", f)) * 100.0), b.c_str());
    // Same conditions as activer_brouillage, except that the faction's right to the power is not
    // read again here.
    e.desactive = brouillage_t > 0.0 || brouillage_recharge > 0.0 || sirenes().empty();
  }
  return e;
}

}  // namespace jeu
