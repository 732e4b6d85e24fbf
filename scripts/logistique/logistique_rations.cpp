// Rations des hommes sur la carte, faim et multiplicateur d'expérience.
#include <algorithm>
#include <cmath>

#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

// Adds up the crews of the living units of camp c. A unit without a positive id_campagne, or whose
// type is missing from VEHICULES, adds nobody; with no Principal the total is 0.
int Logistique::hommes_carte(int c) const {
  const Principal* p = jeu.get();
  if (!p) return 0;
  int n = 0;
  for (const Unite* u : p->liste_unites()) {
    if (u->camp != c || !u->vivant || u->id_campagne <= 0) continue;
    auto it = Campagne::VEHICULES.find(u->type);
    if (it != Campagne::VEHICULES.end()) n += it->second.equipage;
  }
  return n;
}

double Logistique::besoin_rations(int c) const {
  // A negative stock counts as zero, otherwise subtracting it would raise the need.
  const double stock = std::max(camp(c).rations, 0.0);
  // Covers two PERIODE_RENFORT: if they cost 12.3 and 4.0 are in stock, 8.3 is rounded up to 9.
  const double besoin = hommes_carte(c) * Campagne::RATIONS_HOMME * PERIODE_RENFORT * 2.0 - stock;
  // Sans qu'une erreur d'arrondi (4,0000001) ne demande une ration de trop.
  return std::max(0.0, std::ceil(besoin - 1e-9));
}

double Logistique::mult_xp(int c) const {
  const double base = affame(c) ? 0.5 : 1.0;
  const Principal* p = jeu.get();
  const int joueur = p ? p->joueur() : Unite::ARVEL;
  return c == joueur ? base * Factions::val("xp", faction_joueur()) : base;
}

// The range test comes first, so camp() is not reached with another index.
bool Logistique::affame(int c) const { return (c == 0 || c == 1) && camp(c).affame; }

void Logistique::_manger(double dt) {
  Principal* p = jeu.get();
  if (!p || !p->expedition() || !p->campagne()) return;
  CampLogistique& cl = camp(p->joueur());
  // A negative stock skips both eating and the hunger state.
  if (cl.rations < 0.0) return;
  const double faim = hommes_carte(p->joueur()) * Campagne::RATIONS_HOMME * dt;
  const double mange = std::min(faim, cl.rations);
  cl.rations -= mange;
  p->registre()->rations_mangees(mange);
  const bool affame = faim > 0.0 && mange < faim - 0.000001;
  if (affame && !cl.affame)
    _annoncer_camp(p->joueur(), Annonce::rations_epuisees);
  else if (!affame && cl.affame)
    _annoncer_camp(p->joueur(), Annonce::rations_arrivees);
  // Stored after the comparisons, so announcements are made on a change of state and not at each
  // call.
  cl.affame = affame;
}

}  // namespace jeu
