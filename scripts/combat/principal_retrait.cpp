// Racine de la bataille : retrait (base démontée, rapatriement par la MSR), abandon des unités
// restées dehors, leur récupération ou leur perte, et le retour en les laissant sur place.
#include <algorithm>
#include <cmath>
#include <limits>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/ordres.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

// Ends a battle by withdrawal, from the moment the base is packed up until the battle closes.
// se_retirer splits the player's units into those inside the base and those outside: the outside
// ones go through abandonner, the inside ones are listed in _evacues by rapatrier and sent down
// the MSR. _suivre_rapatriement takes units off the map as they reach the entry and closes the
// battle once _evacues is empty and no abandoned unit lives. While some still live, the battle
// stays open until their deadline passes in _suivre_abandonnees or rentrer_en_abandonnant closes
// it.
constexpr double ARRIVEE_SOL = 22.0;
constexpr double ARRIVEE_AIR = 160.0;
constexpr double RAYON_TENUE = 60.0;

// Height is ignored, so relief and flying altitude don't count: from (0, 50, 0) to (3, 0, 4) the
// distance is 5.
double dist_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

}  // namespace

// --- Unités du joueur sur la carte ---

namespace {

// Une unité du joueur sur la carte : vivante, ni logistique ni abandonnée.
bool sur_carte(const Principal& p, const Unite& u) {
  return u.vivant && u.camp == p.joueur() && !u.est_logistique() && !u.abandonnee;
}
bool dans_base(const Principal& p, const Unite& u) {
  return sur_carte(p, u) && p.logistique() && p.logistique()->dans_base(u);
}
// Complement of dans_base among the units on the map. Without logistics nobody is inside and
// everyone counts as outside, so a unit is in exactly one of the two lists.
bool hors_base(const Principal& p, const Unite& u) {
  return sur_carte(p, u) && (!p.logistique() || !p.logistique()->dans_base(u));
}
// Unlike sur_carte, this doesn't exclude logistics units.
bool abandonnee_en_vie(const Principal& p, const Unite& u) {
  return u.vivant && u.camp == p.joueur() && u.abandonnee;
}

// Les unités de la bataille qui passent le filtre, dans l'ordre de la liste ; en lecture seulement si la
// bataille est lue en lecture.
template <class P>
auto garder(P& p, bool (*filtre)(const Principal&, const Unite&)) {
  std::vector<typename decltype(p.liste_unites())::value_type> r;
  for (auto* u : p.liste_unites())
    if (filtre(p, *u)) r.push_back(u);
  return r;
}

}  // namespace

std::vector<const Unite*> Principal::unites_joueur_carte() const { return garder(*this, sur_carte); }
std::vector<Unite*> Principal::unites_dans_base() { return garder(*this, dans_base); }
std::vector<const Unite*> Principal::unites_dans_base() const { return garder(*this, dans_base); }
std::vector<Unite*> Principal::unites_hors_base() { return garder(*this, hors_base); }
std::vector<const Unite*> Principal::unites_hors_base() const { return garder(*this, hors_base); }
std::vector<const Unite*> Principal::abandonnees_en_vie() const { return garder(*this, abandonnee_en_vie); }

// --- Abandon ---

int Principal::abandonner(const std::vector<Unite*>& liste) {
  int n = 0;
  const double duree = campagne() ? campagne()->duree_abandon : Campagne::DUREE_ABANDON;
  for (Unite* u : liste) {
    if (!u || !u->vivant || u->abandonnee) continue;
    // Elle tient un temps compté sur l'horloge murale ; ramenée d'une expédition, elle garde le sien.
    u->abandonnee = true;
    // Zero means no deadline yet. At 1000 with a duration of 600, the unit gets 1600; one that
    // arrives with 1300 keeps 1300.
    if (!(u->abandon_jusqu > 0.0)) u->abandon_jusqu = _heure_regle() + duree;
    // Plus de remorque ni de réparation, plus choisie.
    u->_lacher_remorque();
    if (PorteSelection* s = _porte_selection.get()) s->oublier(*u);
    // Hors de son groupe de repli, sans seuil ni escorte.
    RoleConsignes* rc = u->consignes();
    if (rc) {
      if (rc->repli_groupe) {
        auto& v = rc->repli_groupe->unites;
        // The erase has to come before the reset, because v refers into the group that the reset
        // lets go of.
        v.erase(std::remove_if(v.begin(), v.end(), [u](const moteur::Lien<Unite>& l) { return l.get() == u; }), v.end());
        rc->repli_groupe.reset();
      }
      rc->seuil_repli = 0.0;
      rc->cons_escorte = nullptr;
      rc->cons_libre_jusqu = -1.0;
    }
    // Un appareil tourne sur place ; au sol, elle tient où elle est.
    const glm::vec3 p = u->position();
    if (u->aerien) {
      if (rc) rc->consigne.clear();
      // The route is a single point, the aircraft's own position.
      u->donner_route({p});
      u->_ordre = "aucun";
    } else {
      Ordres::tenir(*this, {u}, p, RAYON_TENUE);
      if (rc) {
        rc->consigne = "tenir";
        rc->cons_a = p;
      }
    }
    ++n;
  }
  // L'affichage de la sélection.
  evenements.noter(faits::Selection{});
  return n;
}

// The deadline goes back to zero so that a later abandonment starts a full new delay in
// abandonner. The retreat group and escort removed there are not restored here.
void Principal::recuperer(Unite& u) {
  u.abandonnee = false;
  u.abandon_jusqu = 0.0;
  u.a_recuperer = false;
  u.recuperee = true;
  evenements.annoncer(Annonce::abandonnee_recuperee, u.nom);
  moteur::journal("abandonnée récupérée : " + u.nom);
  evenements.noter(faits::Selection{});
}

// Settles each abandoned unit of the player: lost, recovered or left waiting. The deadline is
// tested first, so an expired unit is lost even with a friend beside it. Losses happen with or
// without a base, recovery only while the base is active.
void Principal::_suivre_abandonnees() {
  const double maintenant = _heure_regle();
  const bool base = logistique() && logistique()->active(_joueur);
  // A copy, since retirer_unite changes the battle's units during the walk.
  const std::vector<Unite*> tous = liste_unites();
  for (Unite* u : tous) {
    if (!u->vivant || u->camp != _joueur || !u->abandonnee) continue;
    if (u->abandon_jusqu > 0.0 && u->abandon_jusqu <= maintenant) {
      // Trop longtemps seule : perdue.
      u->tombee = true;
      retirer_unite(u);
      // u is still used after its removal, so retirer_unite must not destroy the object at once.
      // It also stays in tous, but its abandonnee flag keeps it from rescuing anyone.
      _tombees.emplace_back(u);
      evenements.annoncer(Annonce::abandonnee_perdue, u->nom);
      continue;
    }
    if (!base) continue;
    bool a_portee = logistique()->dans_base(*u);
    // A unit recovered earlier in this pass can already rescue the next ones. If B is only near A,
    // both come back in one pass when A is listed first; otherwise B waits for the next pass.
    for (const Unite* a : tous) {
      if (a_portee) break;
      if (a != u && a->vivant && a->camp == _joueur && !a->abandonnee && !a->est_logistique() &&
          dist_sol(a->position(), u->position()) <= RAYON_RECUPERATION)
        a_portee = true;
    }
    if (a_portee) recuperer(*u);
  }
}

// --- Retrait et rapatriement ---

void Principal::se_retirer() {
  if (!logistique() || !logistique()->active(_joueur)) return;
  // Comptées avant que la base ne parte.
  const std::vector<Unite*> dedans = unites_dans_base();
  const std::vector<Unite*> dehors = unites_hors_base();
  const int n = abandonner(dehors);
  // Must come before rapatrier, which refuses to start while the base is active.
  logistique()->retirer(_joueur);
  rapatrier(dedans);
  if (n > 0)
    evenements.annoncer(Annonce::restees_hors_base, n);
  evenements.noter(faits::Consignes{});
}

// Starts only once, guarded by _rapatriement. An empty list is accepted: _evacues stays empty and
// _suivre_rapatriement goes straight to its closing part.
void Principal::rapatrier(const std::vector<Unite*>& liste) {
  if (!logistique() || logistique()->active(_joueur) || _rapatriement || _fini) return;
  _rapatriement = true;
  _evacues.clear();
  std::vector<Unite*> vivantes;
  for (Unite* u : liste)
    if (u && u->vivant) {
      vivantes.push_back(u);
      _evacues.emplace_back(u);
    }
  if (consignes()) consignes()->effacer(vivantes);
  const std::vector<glm::vec3>& msr = logistique()->camp(_joueur).msr;
  for (Unite* u : vivantes) {
    u->_lacher_remorque();
    _route_retour(*u, msr);
  }
  evenements.annoncer(Annonce::rapatriement, static_cast<int>(vivantes.size()));
}

// With the nearest point at index 2, the unit goes to point 2, then 1, then 0. An empty MSR leaves
// its route and order untouched.
void Principal::_route_retour(Unite& u, const std::vector<glm::vec3>& msr) {
  if (msr.empty()) return;
  // Le point de la MSR le plus proche (le premier à égalité).
  std::size_t k = 0;
  double meilleure = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < msr.size(); ++i) {
    const double d = dist_sol(u.position(), msr[i]);
    if (d < meilleure) {
      meilleure = d;
      k = i;
    }
  }
  // Au sol, le chemin jusqu'à lui ; puis la MSR jusqu'à son bout, au bord de la carte.
  std::vector<glm::vec3> route;
  if (!u.aerien && terrain()) route = terrain()->chemin(u.position(), msr[k], u.genre_nav);
  // The test runs before the decrement, so the body sees k down to 0 and the unsigned index never
  // wraps inside it.
  for (std::size_t i = k + 1; i-- > 0;) route.push_back(msr[i]);
  u._ordre = "rapatrier";
  u.donner_route(std::move(route));
}

// Doesn't check _rapatriement itself: called with _evacues empty and no abandoned unit alive, it
// ends the battle. It must therefore run only once the withdrawal has begun.
void Principal::_suivre_rapatriement() {
  if (!logistique()) return;
  const CampLogistique& cl = logistique()->camp(_joueur);
  const glm::vec3 bout = cl.entree;
  // The walk uses a copy because enlever erases from _evacues.
  const std::vector<moteur::Lien<Unite>> copie = _evacues;
  for (const auto& l : copie) {
    Unite* u = l.get();
    auto enlever = [&] {
      _evacues.erase(std::remove_if(_evacues.begin(), _evacues.end(),
                                   [u](const moteur::Lien<Unite>& e) { return !e.valide() || e.get() == u; }),
                    _evacues.end());
    };
    if (!u || !u->vivant) {
      enlever();
      continue;
    }
    // Aircraft get the wider circle: at 150 from the entry an aircraft is home, while a ground
    // unit drives on until 22.
    if (dist_sol(u->position(), bout) <= (u->aerien ? ARRIVEE_AIR : ARRIVEE_SOL)) {
      u->rentree = true;
      _rentrees.emplace_back(u);
      enlever();
      retirer_unite(u);
      evenements.annoncer(Annonce::rentre_base_arriere, u->nom);
    } else if (u->ordre() != "rapatrier" || (!u->aerien && u->route.empty())) {
      // Sent again from where it stands, when its order was changed or its ground route ran out
      // short of the entry.
      _route_retour(*u, cl.msr);
    }
  }
  if (!_evacues.empty()) return;
  const int restantes = static_cast<int>(abandonnees_en_vie().size());
  if (restantes == 0) {
    _fini = true;
    // -1 stands for no winning camp.
    _vainqueur = -1;
    if (_expedition) _cloturer_expedition("retrait", "Retrait : les unités de la base sont rentrées par la MSR");
    evenements.fin_retrait(0, "");
    return;
  }
  // The flag keeps the alert from repeating at each call while abandoned units hold out.
  if (!_evacuation_finie) {
    _evacuation_finie = true;
    evenements.alerter(Annonce::evacuation_terminee, restantes);
  }
}

// Closes an expedition at once, leaving the living abandoned units behind. Refused while the base
// is active or a unit is still on its way home.
void Principal::rentrer_en_abandonnant() {
  if (_fini || !_expedition || !logistique() || logistique()->active(_joueur) || !_evacues.empty()) return;
  const int n = static_cast<int>(abandonnees_en_vie().size());
  _fini = true;
  _vainqueur = -1;
  if (logistique()->camp(_joueur).etat == "detruite") {
    // A destroyed base turns the return into a defeat. Camps are 0 and 1, so 1 - _joueur is the
    // other one.
    _vainqueur = 1 - _joueur;
    _cloturer_expedition(
        "defaite",
        moteur::formater("Base déployable détruite : %d unité(s) abandonnée(s) sur la carte (elles tiennent environ "
                         "10 min)",
                         n));
    evenements.fin(false, moteur::formater("Base déployable détruite : %d unité(s) abandonnée(s) sur la carte\n"
                                           "Elles tiennent environ 10 min : une nouvelle expédition peut les "
                                           "récupérer",
                                           n));
    return;
  }
  _cloturer_expedition(
      "retrait",
      moteur::formater("Retrait : %d unité(s) abandonnée(s) hors de la base (elles tiennent environ 10 min)", n));
  evenements.fin_retrait(n, "");
}

}  // namespace jeu
