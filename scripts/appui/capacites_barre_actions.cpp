// Les actions de la barre d'actions jouées au pas, venues par la porte des ordres : désignation, orbite,
// munition rôdeuse, tir explicite et les actions de la compagnie. Les boutons sont à l'interface.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/appui/speciales.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/compagnie.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/civils.h"

namespace jeu {

namespace {

using moteur::formater;

}  // namespace

// --- Au pas : les recharges ---

void Capacites::_tic_barre(double pas) {
  // Called from tic after its end-of-battle test, so these two recharges stop with the battle as
  // well.
  designation_recharge = std::max(0.0, designation_recharge - pas);
  choc_recharge = std::max(0.0, choc_recharge - pas);
}

// --- Par la porte des ordres ---

void Capacites::executer_barre(const Ordre& o, const std::vector<Unite*>& unites, Unite* cible) {
  // The dead are dropped once here for the whole order. The pointers themselves must not be null.
  std::vector<Unite*> sel;
  for (Unite* u : unites)
    if (u->vivant) sel.push_back(u);
  // Only the first point of the order counts. An order without points gives an empty optional,
  // which designation, orbit and launch each turn down.
  const std::optional<glm::vec3> point = o.points.empty() ? std::nullopt : std::optional<glm::vec3>(o.points[0]);
  switch (o.action) {
    case ActionBarre::designer: designer(sel, point); break;
    case ActionBarre::orbiter: orbiter(sel, point); break;
    case ActionBarre::rodeuse: lancer_rodeuse(sel, point); break;
    case ActionBarre::tir: {
      CibleCivile c;
      c.unite = cible;
      // A negative index means that no civilian is aimed at. An index past the end leaves c.civil
      // empty, and the shot is then refused by tirer_explicite unless there is an enemy target.
      if (o.civil >= 0 && jeu && jeu->civils()) {
        auto& liste = jeu->civils()->civils;
        if (static_cast<std::size_t>(o.civil) < liste.size()) c.civil = liste[static_cast<std::size_t>(o.civil)];
      }
      tirer_explicite(sel, c);
      break;
    }
    case ActionBarre::observer: observer(sel); break;
    case ActionBarre::choc: choc(sel); break;
    case ActionBarre::deguiser: deguiser(sel); break;
    case ActionBarre::courir: courir(sel); break;
    case ActionBarre::contre_batterie:
    case ActionBarre::deplacer:
      // Both postures go to the counter-battery component and do nothing without it.
      if (ContreBatterie* cb = jeu ? jeu->contre_batterie().get() : nullptr) {
        if (o.action == ActionBarre::contre_batterie)
          cb->basculer_posture(sel);
        else
          cb->basculer_deplacement(sel);
      }
      break;
  }
}

// --- Désignation ---

std::string Capacites::designer(const std::vector<Unite*>& unites, std::optional<glm::vec3> point) {
  // Without a point or a terrain the reason is returned but not announced, unlike the refusals at
  // the end.
  if (!point) return "aucun point";
  if (!jeu || !jeu->terrain()) return "aucun point";
  Principal& j = *jeu;
  const Terrain& t = *j.terrain();
  // The aim is 1.5 m above the ground, so that a small bump does not hide the zone.
  const glm::vec3 vise(point->x, t.hauteur(point->x, point->z) + 1.5f, point->z);
  // Default reason, replaced below when a scout is out of range. A scout in range with a blocked
  // view leaves it as it is, so the last one too far decides the text.
  std::string refus = "aucun éclaireur ne voit cette zone";
  for (Unite* u : unites) {
    if (!u->vivant || u->type != "eclaireurs") continue;
    const glm::vec2 d = u->pos2d() - glm::vec2(point->x, point->z);
    const double dist = std::sqrt(static_cast<double>(glm::dot(d, d)));
    if (dist > Compagnie::DESIGNATION_PORTEE) {
      refus = formater("trop loin (%d m, 600 m au plus)", static_cast<int>(dist));
      // The distance is cut to whole metres: 730.8 is written 730.
      continue;
    }
    if (!t.ligne_de_vue(Terrain::oeil(*u), vise)) continue;
    // The first scout in range with a clear view is enough: it designates, starts the recharge and
    // ends the search.
    if (Artillerie* a = j.artillerie().get()) a->designer(j.joueur(), *point);
    designation_recharge = Compagnie::DESIGNATION_RECHARGE;
    ++designations_faites;
    _annoncer(Annonce::zone_designee, u->nom, static_cast<int>(Compagnie::DESIGNATION_DUREE));
    return "";
  }
  _annoncer(Annonce::designation_impossible, refus);
  return refus;
}

// --- Observation et choc ---

int Capacites::observer(const std::vector<Unite*>& unites) {
  // Puts the reconnaissance units on watch where they stand and returns how many obeyed. Special
  // forces are left out.
  if (!jeu) return 0;
  std::vector<Unite*> reco;
  for (Unite* u : unites)
    if (u->vivant && !u->donnees->speciales && Compagnie::specialite_type(u->type) == "reco") reco.push_back(u);
  if (reco.empty()) return 0;
  // Earlier standing instructions are cleared before the new hold order is written.
  if (Consignes* c = jeu->consignes().get()) c->effacer(reco);
  for (Unite* u : reco) {
    u->arreter();
    u->_ordre = "tenir";
    // Post and zone centre are both the present position, so the unit holds a circle of 8 m around
    // the place where it stopped.
    u->poste = u->position();
    u->zone_centre = u->position();
    u->zone_rayon = 8.0;
    u->observe = true;
  }
  // The multiplier is given as a gain: 1.25 would read 25.
  _annoncer(Annonce::observation, static_cast<int>(std::lround((Compagnie::OBSERVER_VISION - 1.0) * 100.0)));
  return static_cast<int>(reco.size());
}

int Capacites::choc(const std::vector<Unite*>& unites) {
  // The recharge is shared by the camp: a second group of tanks must wait even if it took no part
  // in the first shock.
  if (!jeu || choc_recharge > 0.0) return 0;
  std::vector<Unite*> blindes;
  for (Unite* u : unites)
    if (u->vivant && !u->donnees->speciales && Compagnie::specialite_type(u->type) == "blinde") blindes.push_back(u);
  if (blindes.empty()) return 0;
  // An end time, not a countdown: at 100 s with a duration of 20 s, the effect holds until 120 s.
  // The recharge set below starts now and so overlaps it.
  for (Unite* u : blindes) u->choc_jusqu = jeu->temps() + Compagnie::CHOC_DUREE;
  choc_recharge = Compagnie::CHOC_RECHARGE;
  const int n = static_cast<int>(blindes.size());
  _annoncer(Annonce::choc, n, static_cast<int>(Compagnie::CHOC_DUREE));
  return n;
}

// --- Orbite ---

int Capacites::orbiter(const std::vector<Unite*>& unites, std::optional<glm::vec3> point) {
  // Ground units in the selection are ignored. The message names the first aircraft, while the
  // result counts them all.
  if (!point || !jeu) return 0;
  std::vector<Unite*> aeronefs;
  for (Unite* u : unites)
    if (u->vivant && u->aerien) aeronefs.push_back(u);
  for (Unite* u : aeronefs) u->orbiter(*point);
  if (!aeronefs.empty())
    _annoncer(Annonce::orbite_serree, aeronefs.front()->nom);
  return static_cast<int>(aeronefs.size());
}

// --- Déguisement et course ---

void Capacites::deguiser(const std::vector<Unite*>& unites) {
  if (!jeu) return;
  std::vector<Unite*> speciales;
  for (Unite* u : unites)
    if (u->vivant && u->donnees->speciales) speciales.push_back(u);
  if (speciales.empty()) return;
  // Works as a switch: the disguise comes off only if all of them wear it. With two disguised out
  // of three, the group goes on to the disguise step instead.
  if (std::all_of(speciales.begin(), speciales.end(), [](const Unite* u) { return u->deguise(); })) {
    for (Unite* u : speciales) u->deguiser(false);
    _annoncer(Annonce::deguisement_ote);
    return;
  }
  // Chacune à son tour par les règles des forces spéciales (vue par l'ennemi : refusé) ; une unité déjà
  // déguisée le redit. Toutes sont ici des forces spéciales en vie : le seul refus est d'être vue.
  Speciales* sp = jeu->speciales().get();
  if (!sp) return;
  for (Unite* u : speciales) {
    // An empty text means accepted. Each unit is judged alone, so one may be refused and the next
    // succeed.
    if (!sp->deguiser(u).empty())
      _annoncer(Annonce::deguisement_vu, u->nom);
    else
      _annoncer(Annonce::deguisees, u->nom);
  }
}

// Concerns disguised units only; the others keep their pace and get no message.
void Capacites::courir(const std::vector<Unite*>& unites) {
  if (!jeu) return;
  for (Unite* u : unites)
    if (u->vivant && u->deguise()) {
      u->courir = true;
      _annoncer(Annonce::speciales_courent, u->nom);
    }
}

// --- Munition rôdeuse ---

Unite* Capacites::lancer_rodeuse(const std::vector<Unite*>& unites, std::optional<glm::vec3> point) {
  // If the chosen carrier is turned down, the result is returned as it is and no other carrier is
  // tried.
  Speciales* sp = jeu ? jeu->speciales().get() : nullptr;
  if (!point || !sp) return nullptr;
  // Un toucher, une munition : la première unité choisie qui en porte une la lance (les forces
  // spéciales paient le coût à la base arrière pendant une expédition, ou refusent, et le disent).
  for (Unite* u : unites)
    if (u->vivant && u->rodeuses > 0) return sp->lancer_rodeuse(u, *point);
  return nullptr;
}

// --- Tir explicite ---

bool Capacites::tirer_explicite(const std::vector<Unite*>& unites, const CibleCivile& cible) {
  if (!jeu) return false;
  Principal& j = *jeu;
  // Units without range are left out of the count, so a selection of unarmed units is refused.
  std::vector<Unite*> armes;
  for (Unite* u : unites)
    if (u->vivant && u->donnees->portee > 0.0) armes.push_back(u);
  Unite* ennemi = cible.unite.get();
  Civil* civil = cible.civil.get();
  if ((!ennemi && !civil) || armes.empty()) {
    _annoncer(Annonce::tir_explicite_sans_civil);
    return false;
  }
  // An enemy unit takes precedence when both targets are filled in. The civilian branch below is
  // reached only with a non-null civilian, thanks to the test above.
  if (ennemi) {
    tirs_explicites.push_back({"speciales", ennemi->nom});
    // Démasquée par le tir, vue tout de suite, puis attaquée par toute la sélection.
    if (Speciales* sp = j.speciales().get()) sp->demasquer(*ennemi, "visée par un tir explicite");
    // The unmasking comes first: vision computed earlier would still treat the target as
    // disguised.
    if (Vision* v = j.vision().get()) v->calculer();
    // The attack goes back through the order gate instead of being applied here, and carries the
    // whole selection, not just the armed units.
    Ordre o;
    o.genre = Ordre::Genre::attaquer;
    o.camp = j.joueur();
    for (Unite* u : unites) o.unites.emplace_back(u);
    o.cible = ennemi;
    j.soumettre(std::move(o));
    _annoncer(Annonce::tir_explicite_speciale);
    return true;
  }
  tirs_explicites.push_back({"civil", civil->nom()});
  // The civilian is set directly on each armed unit; no order is submitted in this case.
  for (Unite* u : armes) {
    u->cible_civil = civil;
    u->tir_explicite = false;
  }
  _annoncer(Annonce::tir_explicite_civil);
  return true;
}

// --- Postures de l'artillerie ---

// --- L'attente de l'appui de précision ---

bool Capacites::_attend(Attente a) const { return jeu && jeu->attend(a); }

void Capacites::_couper(Attente a) {
  if (jeu) jeu->couper_attente(a);
}

}  // namespace jeu

