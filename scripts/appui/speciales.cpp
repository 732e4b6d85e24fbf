/*
 * Decides when disguised special forces are exposed, which enemies are marked, what a side learns
 * of enemy logistics, and what a loitering munition attacks. The battle step drives the first
 * three; launch, target choice and flight reports are separate methods that read the same state.
 * Marks live on the target as one countdown per side, and feed the damage multiplier, the target
 * score and the impact records. Intelligence is kept per side and only grows, so `renseigne` can
 * answer from it long after the observer has left. Sides are indexed 0 and 1, and the opponent is
 * computed as 1 - camp.
 */
#include "scripts/appui/speciales.h"

#include <algorithm>
#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// Horizontal distance, height ignored: (0, 50, 0) and (3, 0, 4) are 5 apart. Range tests here
// therefore treat a unit on a hill like one at its foot.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Structure ou ouvrage posé : ni guetteur immobile ni cible de munition.
bool fixe(const Unite& u) { return u.est_fixe() || u.donnees->structure; }

}  // namespace

Speciales::Speciales() : ComposantBataille("Speciales") {}

// ---------------------------------------------------------------- pas de la bataille

void Speciales::tic(double pas) {
  Principal* j = jeu.get();
  if (!j || j->fini() || pas <= 0.0) return;
  // Le test de démasquage de chaque unité déguisée, à chaque pas.
  for (Unite* u : j->liste_unites())
    if (u->vivant && u->deguise()) _test_demasquage(*u, pas);
  // Marques et renseignement toutes les 0,5 s, dès le premier pas.
  _t -= pas;
  // `_t` starts at 0, so the first valid step already gets past this test; later passes wait for
  // 0.5 s to be used up.
  if (_t > 0.0) return;
  _t = PERIODE;
  // Marks age before `_marquer` runs, so a target still observed goes back to the full duration.
  // In the opposite order a fresh mark would lose 0.5 s at once.
  for (Unite* u : j->liste_unites())
    for (double& m : u->marquee) m = std::max(0.0, m - PERIODE);
  _marquer();
  _renseigner();
}

// ---------------------------------------------------------------- déguisement

std::string Speciales::refus_deguisement(const Unite* u) const {
  if (!u || !u->vivant || !u->donnees->speciales) return "seules les forces spéciales se déguisent";
  // Tested before visibility: a unit already disguised is not refused, even while the enemy sees
  // it.
  if (u->deguise()) return "";
  if (u->visible_pour[static_cast<std::size_t>(1 - u->camp)])
    return texte_annonce(Annonce::deguisement_vu, std::vector<ValeurAnnonce>{u->nom});
  return "";
}

std::string Speciales::deguiser(Unite* u) {
  // An empty reason has two meanings, allowed or already disguised; the second test leaves in the
  // latter case without calling `deguiser(true)` again.
  if (std::string r = refus_deguisement(u); !r.empty() || u->deguise()) return r;
  u->deguiser(true);
  return "";
}

void Speciales::demasquer(Unite& u, const std::string& cause) {
  // This guard keeps one exposure from being recorded or announced twice.
  if (!u.deguise()) return;
  u.deguiser(false);
  Principal* j = jeu.get();
  demasquages.push_back({u.nom, u.camp, cause, j ? j->temps() : 0.0});
  moteur::journal(moteur::formater("force spéciale démasquée (%s) : %s", Principal::nom_court(u.camp), cause));
  if (!j) return;
  if (u.camp == j->joueur()) {
    _annoncer(Annonce::speciales_demasquees, u.nom, cause);
    return;
  }
  // The player learns only the cause for an enemy unit, not its name, whereas the player's own
  // unit is named above.
  _annoncer(Annonce::speciale_ennemie_demasquee, cause);
  if (j->ia()) j->ia()->guetteur_demasque(u);
}

// The certain causes (firing, running, enemy base) come before the random one, and the first that
// applies ends the test, so one exposure has one cause.
void Speciales::_test_demasquage(Unite& u, double dt) {
  const auto& S = Factions::SPECIALES;
  if (u.a_tire_depuis < 0.5) return demasquer(u, "elles ont tiré");
  if (u.vitesse > S.courir) return demasquer(u, "elles ont couru");
  Principal* j = jeu.get();
  if (!j) return;
  const int autre = 1 - u.camp;
  const glm::vec3 p = u.position();
  if (j->logistique() && j->logistique()->active(autre) &&
      au_sol(p, j->logistique()->camp(autre).base_pos) <= S.rayon_chiens)
    return demasquer(u, "chiens de garde et capteurs de la base ennemie");
  // Les ennemis immobiles aux capteurs allumés : un tirage chacun, dans l'ordre de la liste.
  for (Unite* e : j->liste_unites()) {
    if (e->camp == u.camp || !e->vivant || e->aerien || fixe(*e) || e->deguise() || !e->capteur_actif) continue;
    // A moving enemy never gets a draw: it must have stayed still for at least `immobile_delai`.
    if (e->immobile_t < S.immobile_delai) continue;
    const double d = au_sol(p, e->position());
    if (d > S.rayon_demasque) continue;
    // The chance is per second and scaled by the step: at 0.1 s each watcher gets a tenth of it.
    // Several watchers draw separately, so their risks add up. The draw comes after all filters,
    // so moving it would shift the battle's random sequence.
    if (j->alea().reel() < S.chance_demasque * dt)
      return demasquer(u, moteur::formater("repérées par %s, immobile à %d m", e->nom, static_cast<int>(d)));
  }
}

// ---------------------------------------------------------------- marquage et renseignement

double Speciales::mult_marque(const Unite* cible, int camp) {
  if (!cible || camp < 0 || camp > 1) return 1.0;
  // `camp` is the side that benefits from the mark, not the target's side; an index outside 0..1
  // returns the neutral 1.0 before the array is read.
  return cible->marquee[static_cast<std::size_t>(camp)] > 0.0 ? Factions::SPECIALES.marque_bonus : 1.0;
}

void Speciales::_marquer() {
  Principal* j = jeu.get();
  if (!j || !j->vision()) return;
  const std::vector<Unite*> toutes = j->liste_unites();
  for (Unite* fs : toutes) {
    if (!fs->vivant || !fs->donnees->speciales || !fs->capteur_actif) continue;
    const double r = j->vision()->portee_capteurs(*fs);
    const auto camp = static_cast<std::size_t>(fs->camp);
    for (Unite* e : toutes) {
      // Marking does not reveal anything: the target must already be visible to the observer's
      // side, then within sensor range and in line of sight.
      if (e->camp == fs->camp || !e->vivant || e->deguise() || !e->visible_pour[camp]) continue;
      if (au_sol(fs->position(), e->position()) > r) continue;
      if (j->terrain() && !j->terrain()->voit(*fs, *e)) continue;
      e->marquee[camp] = Factions::SPECIALES.marque_duree;
    }
  }
}

void Speciales::_renseigner() {
  Principal* j = jeu.get();
  if (!j || !j->logistique() || !j->vision()) return;
  Logistique& lo = *j->logistique();
  for (Unite* fs : j->liste_unites()) {
    if (!fs->vivant || !fs->donnees->speciales || !fs->capteur_actif) continue;
    const int c = fs->camp;
    const int autre = 1 - c;
    const auto ic = static_cast<std::size_t>(c);
    const double r = j->vision()->portee_capteurs(*fs);
    const glm::vec3 p = fs->position();
    // La MSR de l'autre camp, une fois pour toute la bataille.
    if (!msr_suivie[ic]) {
      const auto& msr = lo.camp(autre).msr;
      // One listed point of the route within sensor range is enough to have the whole route
      // followed.
      if (std::any_of(msr.begin(), msr.end(), [&](const glm::vec3& q) { return au_sol(p, q) <= r; })) {
        msr_suivie[ic] = true;
        if (c == j->joueur())
          _annoncer(Annonce::msr_ennemie_reperee, fs->nom);
      }
    }
    // Les postes de collecte que l'autre camp tient seul.
    std::vector<std::size_t>& vus = postes_reperes[ic];
    for (std::size_t i = 0; i < lo.gisements.size(); ++i) {
      const Gisement& g = lo.gisements[i];
      // Only a deposit whose occupant is exactly the other side is recorded, and once only. The
      // index is stored, so `gisements` must keep its order during the battle.
      if (g.occupant != autre || std::find(vus.begin(), vus.end(), i) != vus.end()) continue;
      if (au_sol(p, g.pos) > r) continue;
      vus.push_back(i);
      if (c == j->joueur())
        _annoncer(Annonce::poste_collecte_repere, fs->nom, g.nom);
    }
  }
}

bool Speciales::renseigne(int camp, const Unite& cible) const {
  if (camp < 0 || camp > 1) return false;
  if (cible.camp == camp || cible.aerien || !cible.vivant || cible.deguise()) return false;
  const auto ic = static_cast<std::size_t>(camp);
  // Once the route is followed, every live, undisguised enemy "mulet" is known, wherever it is.
  if (msr_suivie[ic] && cible.type == "mulet") return true;
  const Principal* j = jeu.get();
  if (j && j->logistique()) {
    const auto& gs = j->logistique()->gisements;
    for (std::size_t i : postes_reperes[ic]) {
      if (i >= gs.size()) continue;
      const Gisement& g = gs[i];
      // Occupant 2 is accepted here but not when the post is first spotted: a recorded post goes
      // on informing in that state, and stops when the occupant is neither value.
      if ((g.occupant == 1 - camp || g.occupant == 2) && au_sol(cible.position(), g.pos) <= Logistique::RAYON_RECOLTE)
        return true;
    }
  }
  const Civils* c = j ? j->civils().get() : nullptr;
  return c && c->renseigne(camp, cible);
}

// ---------------------------------------------------------------- munitions rôdeuses

Unite* Speciales::lancer_rodeuse(Unite* l, glm::vec3 zone) {
  Principal* j = jeu.get();
  if (!j || !l || !l->vivant || l->rodeuses <= 0) return nullptr;
  // En expédition, la base arrière paie le lancement du joueur.
  if (j->expedition() && l->camp == j->joueur() && j->campagne()) {
    Quantites cout;
    for (const auto& [res, q] : Factions::cout_rodeuse(faction_joueur())) cout.emplace_back(res, q);
    const Campagne& k = *j->campagne();
    // Checked before anything is changed: a refusal for lack of resources costs neither stock nor
    // a munition.
    if (!k.peut_payer(cout)) {
      _annoncer(Annonce::rodeuse_manque, k.manque_txt(cout));
      return nullptr;
    }
    j->registre()->payer(cout);
  }
  l->rodeuses -= 1;
  if (j->terrain()) zone.y = j->terrain()->hauteur(zone.x, zone.z);
  Unite* r = j->_nouvelle("rodeuse", l->camp, l->position(), l->lacet);
  if (!r) return nullptr;
  if (RoleRodeuse* ro = r->rodeuse()) {
    ro->rod_zone = zone;
    ro->rod_etat = "transit";
    ro->rod_lanceur = l->nom;
  }
  glm::vec3 q = r->position();
  const glm::vec3 pl = l->position();
  // The munition is created at the launcher's position, then lifted to 4 above the ground there,
  // or above the launcher itself without terrain.
  q.y = (j->terrain() ? j->terrain()->hauteur(pl.x, pl.z) : pl.y) + 4.0f;
  r->regler_position(q);
  if (RoleDrone* d = r->drone()) d->orbite_centre = zone;
  ++lancees;
  if (l->camp == j->joueur())
    _annoncer(Annonce::rodeuse_lancee, l->nom, Campagne::duree_txt(Factions::RODEUSE.duree));
  return r;
}

int Speciales::priorite(const Unite& e) {
  const TypeUnite& d = *e.donnees;
  // Artillery is tested first, so a heavy artillery piece gets 2 and not 3.
  if (d.artillerie) return 2;
  if (d.lourd && !d.logistique && !d.fixe && !d.structure && !d.infanterie) return 3;
  if (e.type == "mulet" || e.type == "castor" || e.type == "bison" || d.brouillage || d.ravitailleur || d.depanneur)
    return 1;
  return 0;
}

std::string Speciales::nom_priorite(int p) {
  static const char* const NOMS[] = {"autre", "camion", "artillerie", "blindé"};
  return NOMS[std::clamp(p, 0, 3)];
}

Unite* Speciales::choisir_cible(Unite& r) {
  Principal* j = jeu.get();
  const RoleRodeuse* ro = r.rodeuse();
  if (!j || !ro) return nullptr;
  const auto& R = Factions::RODEUSE;
  const auto camp = static_cast<std::size_t>(r.camp);
  Unite* meilleure = nullptr;
  double score_max = 0.0;
  for (Unite* e : j->liste_unites()) {
    if (!e->vivant || e->camp == r.camp || e->aerien || fixe(*e) || e->deguise()) continue;
    const int prio = priorite(*e);
    if (prio <= 0) continue;
    const double dz = au_sol(e->position(), ro->rod_zone);
    const double d = au_sol(e->position(), r.position());
    // A mark replaces the munition's own sight: its sensor may be off and the target beyond its
    // vision, provided the target is close enough to the zone.
    const bool marquee = e->marquee[camp] > 0.0 && dz <= R.rayon_marque;
    const bool vue = r.capteur_actif && dz <= R.rayon_zone && d <= r.donnees->vision;
    if (!marquee && !vue) continue;
    // Tested last, so `evitees` counts only targets that could have been attacked. It goes up at
    // each choice, so the same target can count several times.
    if (j->civils() && j->civils()->proche(e->position(), R.civils)) {
      ++evitees;
      continue;
    }
    // Priority outweighs the mark, and the mark outweighs usual distances: an unmarked tank at 800
    // m scores 29200, a marked gun at 100 m 24900. On a tie the first in the list stays.
    const double score = prio * 10000.0 + (marquee ? 5000.0 : 0.0) - d;
    if (!meilleure || score > score_max) {
      meilleure = e;
      score_max = score;
    }
  }
  return meilleure;
}

void Speciales::rodeuse_cible(Unite& r, Unite& c) {
  const std::string prio = nom_priorite(priorite(c));
  moteur::journal(moteur::formater("rôdeuse : cible %s (%s)", c.nom, prio));
  const Principal* j = jeu.get();
  if (!j || r.camp != j->joueur()) return;
  const bool m = c.marquee[static_cast<std::size_t>(r.camp)] > 0.0;
  _annoncer(Annonce::rodeuse_cible_choisie, c.nom, prio, m);
}

void Speciales::rodeuse_impact(Unite& r, Unite& c, double pv_avant) {
  const bool m = c.marquee[static_cast<std::size_t>(r.camp)] > 0.0;
  // Must be called after the damage, since `c.pv` is read here as the remaining health. From 410
  // to 30.5, the player is told 380 (379.5 rounded).
  impacts.push_back({&c, c.type, priorite(c), m, pv_avant, c.pv, r.camp});
  const Principal* j = jeu.get();
  if (!j || r.camp != j->joueur()) return;
  _annoncer(Annonce::rodeuse_impact, c.nom, static_cast<int>(std::lround(pv_avant - c.pv)));
}

void Speciales::rodeuse_perdue(Unite& r, const std::string& cause) {
  // Losses of both sides are recorded; only the player's are announced.
  perdues.push_back({cause, r.camp});
  const Principal* j = jeu.get();
  if (!j || r.camp != j->joueur()) return;
  _annoncer(Annonce::rodeuse_perdue, cause);
}

}  // namespace jeu
