// Campagne : le pas de l'économie, le journal, les paiements et les textes en français.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/base/journal.h"
#include "scripts/base/campagne.h"
#include "scripts/commun/factions.h"

namespace jeu {

using moteur::formater;

// Advances the economy by dt seconds, in an order that matters. Deposits and harvests come before
// the factories, so their goods can be used in the same step. Meals precede recruitment, which
// reads the famine flag they set.
void Campagne::avancer(double dt) {
  if (dt <= 0.0) return;
  temps_base += dt;
  // Copied before any stock moves, so that _noter_rythmes can compare the state before and after
  // the step.
  const Stock avant = ressources;
  const double hommes_avant = hommes;

  _gisements(dt);
  Stock livre;
  _recolter(dt, livre);
  for (const auto& u : ORDRE_USINES) _usine(u, dt);
  _nourrir(dt);
  _recruter(dt);

  reputation = std::min(reputation + dt * REP_RECUP, REPUTATION_MAX);

  // The cap is applied after the factories have run, so goods above the limit can still be
  // consumed during the step; only what remains above it is lost.
  for (const auto& r : RESSOURCES) ressources[r] = std::clamp(ressources[r], 0.0, stock_max(r));

  _noter_rythmes(dt, avant, hommes_avant, livre);
  _avancer_files(dt);
  _entrainer(dt);
  _rendre_emplacements(dt);
}

// Rations de la population.
void Campagne::_nourrir(double dt) {
  const double faim = hommes * RATIONS_HOMME * dt;
  double& rations = ressources["rations"];
  const double mange = std::min(faim, rations);
  rations -= mange;
  flux.mange += mange;
  // The small tolerance ignores rounding errors. With a hunger of 1 and 0.4 rations, 0.4 is eaten
  // and famine begins. Stock that falls exactly to zero also counts while there are people to
  // feed.
  disette = mange < faim - 1e-9 || (rations <= 0.0 && hommes > 0.0);
}

// Croissance de la population, bornée par la caserne.
void Campagne::_recruter(double dt) {
  double& rations = ressources["rations"];
  const int caserne = niveau("caserne");
  const double engages = hommes_engages();
  const double cap = capacite_hommes();
  const double place = cap - engages - hommes;
  if (place > 0.0 && !disette && caserne > 0) {
    // Each recruit costs one ration, hence the third bound. If growth allows 5, room 3 and rations
    // 2, then 2 join and the rations fall to zero.
    const double recrues = std::min({CROISSANCE * caserne * dt * facteur_recrutement(), place, rations});
    hommes += recrues;
    rations -= recrues;
  }
  // Brings the population back down if capacity shrinks or more crews are engaged. The inner max
  // keeps the upper bound from going below the lower one.
  hommes = std::clamp(hommes, 0.0, std::max(cap - engages, 0.0));
}

// Les files de la prospection, du chantier, de l'atelier et de la recherche avancent.
void Campagne::_avancer_files(double dt) {
  if (prospection) {
    prospection->t -= dt;
    if (prospection->t <= 0.0) _finir_prospection();
  }
  if (!chantier.empty()) {
    // Only the front of the queue loses time; the later orders wait their turn.
    chantier.front().t -= dt;
    if (chantier.front().t <= 0.0) _terminer_chantier();
  }
  const int atelier = niveau("atelier");
  if (!production.empty() && atelier > 0) {
    // Each workshop level beyond the first adds half the base speed: level 3 runs at 1 + 0.5 × 2 =
    // 2 times, before the faction bonus. At level 0 the queue is paused but kept.
    production.front().t -= dt * (1.0 + 0.5 * (atelier - 1)) * _mult_faction("atelier");
    if (production.front().t <= 0.0) _terminer_atelier();
  }
  const int centre = niveau("recherche");
  if (recherche && centre > 0) {
    recherche->t -= dt * centre;
    if (recherche->t <= 0.0) _terminer_recherche();
  }
}

// Entraînement des unités au repos.
void Campagne::_entrainer(double dt) {
  const int entrainement = niveau("entrainement");
  if (entrainement > 0 && !disette) {
    const double gain = 0.6 * entrainement * dt * _mult_faction("xp");
    // The test leaves units already above the training ceiling alone; without it, std::min would
    // pull their experience down.
    for (auto& u : unites)
      if (u.etat == "pret" && u.xp < XP_PLAFOND_ENTRAINEMENT) u.xp = std::min(u.xp + gain, XP_PLAFOND_ENTRAINEMENT);
  }
}

// Emplacements perdus qui reviennent, sauf pendant un paiement de reconstitution en vol : revenus
// pendant l'attente, ils rendraient le paiement inutile.
void Campagne::_rendre_emplacements(double dt) {
  for (const auto& c : CATEGORIES) {
    if (reconstitution_en_vol) break;
    auto it = perdus.find(c.id);
    if (it == perdus.end()) continue;
    auto& l = it->second;
    // Runs backwards because erasing an entry shifts those after it, which have already been
    // handled.
    for (int i = static_cast<int>(l.size()) - 1; i >= 0; --i) {
      l[i] -= dt;
      if (l[i] <= 0.0) {
        l.erase(l.begin() + i);
        noter(formater("Un emplacement « %s » est de nouveau disponible", c.nom));
      }
    }
  }
}

// 10 places without barracks, then 30 per level: level 2 gives 70.
int Campagne::capacite_hommes() const { return 10 + 30 * niveau("caserne"); }

// Crews of abandoned vehicles still count, so their places are not refilled by recruitment. A unit
// of unknown type adds nothing.
int Campagne::hommes_engages() const {
  int n = 0;
  for (const auto& u : unites)
    if (u.etat == "engagee" || u.etat == "abandonnee") {
      auto it = VEHICULES.find(u.type);
      if (it != VEHICULES.end()) n += it->second.equipage;
    }
  return n;
}

// Rises in a straight line from RECRUTEMENT_MIN at zero reputation to 1 at full reputation. With a
// minimum of 0.2, half the reputation gives 0.6.
double Campagne::facteur_recrutement() const {
  return RECRUTEMENT_MIN + (1.0 - RECRUTEMENT_MIN) * reputation / REPUTATION_MAX;
}

Stock Campagne::penalite_civils(int tues, int blesses) {
  reputation = std::clamp(reputation - REP_TUE * tues - REP_BLESSE * blesses, 0.0, REPUTATION_MAX);
  Stock pris;
  Quantites pris_ordre;
  for (const auto& [r, taux] : CONFISCATION_TUE) {
    // A wounded civilian costs half as much as a dead one. At a rate of 10, two dead and one
    // wounded make 25, but a stock of 20 yields only 20.
    const double q = std::min(taux * tues + taux * 0.5 * blesses, ressources[r]);
    if (q > 0.0) {
      ressources[r] -= q;
      pris[r] += q;
      // This second list keeps the order of CONFISCATION_TUE for the journal text, while pris is
      // the total by resource returned to the caller.
      pris_ordre.emplace_back(r, q);
      confisque[r] += q;
    }
  }
  const std::string texte = pris_ordre.empty() ? std::string("rien") : cout_txt(pris_ordre);
  noter(formater("Civils : %d tué(s), %d blessé(s) — réputation %d, confisqué %s", tues, blesses,
                 static_cast<long>(std::lround(reputation)), texte));
  if (expedition_en_cours()) {
    expedition.civils_tues += tues;
    expedition.civils_blesses += blesses;
  }
  change.emettre();
  return pris;
}

// --- Paiements ---

std::string Campagne::cout_txt(const Quantites& cout) {
  std::string t;
  for (const auto& [r, q] : cout) {
    if (!t.empty()) t += ", ";
    t += formater("%d %s", static_cast<long>(std::lround(q)), nom_res_min(r));
  }
  return t;
}

std::string Campagne::detail_txt(const Stock& detail) {
  std::string t;
  for (const auto& [r, q] : detail) {
    // Amounts below 0.5 would be displayed as 0, so they are left out.
    if (q < 0.5) continue;
    if (!t.empty()) t += ", ";
    t += formater("%d %s", static_cast<long>(std::lround(q)), nom_res_min(r));
  }
  return t.empty() ? "rien" : t;
}

// From one minute up, seconds are rounded down: 125.4 gives "2 min 05 s". Below that they are
// rounded up, so a countdown does not show 0 s while time remains. A NaN or infinite duration
// reads as 0 s.
std::string Campagne::duree_txt(double secondes) {
  // Borné : la conversion en entier d'une durée démesurée déborderait.
  const double s = std::isfinite(secondes) ? std::clamp(secondes, 0.0, 1e12) : 0.0;
  if (s >= 60.0) {
    const long minutes = static_cast<long>(std::floor(s / 60.0));
    const long reste = static_cast<long>(std::floor(s - 60.0 * minutes));
    return formater("%d min %02d s", minutes, reste);
  }
  return formater("%d s", static_cast<long>(std::ceil(s)));
}

std::string Campagne::nombre(double v) {
  const double proche = std::round(v);
  if (std::abs(v) >= 10.0 || std::abs(v - proche) <= 0.05)
    return formater("%d", static_cast<long>(proche));
  // Une décimale, la moitié arrondie en s'éloignant de zéro (printf arrondirait au pair).
  return moteur::remplacer_tout(formater("%.1f", std::round(v * 10.0) / 10.0), ".", ",");
}

// Accented capitals take several bytes in UTF-8, so the character loop handles only A to Z and the
// table replaces the others as whole strings. An accented capital missing from the table stays as
// it is.
std::string Campagne::_minuscules(std::string_view texte) {
  static const std::pair<const char*, const char*> accents[] = {
      {"É", "é"}, {"È", "è"}, {"Ê", "ê"}, {"À", "à"}, {"Â", "â"}, {"Ç", "ç"}, {"Î", "î"}, {"Ô", "ô"}, {"Û", "û"}};
  std::string t(texte);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& [maj, min] : accents) t = moteur::remplacer_tout(t, maj, min);
  return t;
}

// An unknown resource comes back as its raw identifier, so a text can still be built.
std::string Campagne::nom_res_min(const std::string& res) {
  auto it = NOMS_RES.find(res);
  return it == NOMS_RES.end() ? res : _minuscules(it->second);
}

}  // namespace jeu
