// Campagne : petits gisements, usines et états des bâtiments (avec leur affichage différé).
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"

namespace jeu {

using moteur::formater;

// Advances deposits and factories by a time step, moving quantities within the shared ressources
// map and leaving a rate and a display text in etats. For a factory, _usine adds the solar share,
// checks for a manual stop, a full output and missing inputs, then lets _cycles_possibles bound
// the step and _transformer apply it. The flags in veille, attente and secours_pris and the
// average in marche_lisse persist between steps, so that states do not flicker around a threshold.
// The faction multiplier applies to every factory but the centrale.
double Campagne::mult_usine(const std::string& usine) const {
  return usine == "centrale" ? 1.0 : _mult_faction("usines");
}

bool Campagne::_assez(const Quantites& recette, double cycles) const {
  for (const auto& [r, q] : recette) {
    auto it = ressources.find(r);
    const double stock = it == ressources.end() ? 0.0 : it->second;
    // The small tolerance absorbs rounding left by many fractional steps, so a stock of 1.9999999
    // still counts as the 2 minerai of one cycle.
    if (stock < q * cycles - 0.000001) return false;
  }
  return true;
}

std::string Campagne::de(const std::string& res) {
  const std::string nom = nom_res_min(res);
  // The vowels are strings and not chars because "é" takes more than one byte in UTF-8. "énergie"
  // gives "d'énergie".
  for (const char* v : {"a", "e", "é", "i", "o", "u"})
    if (moteur::commence_par(nom, v)) return "d'" + nom;
  return "de " + nom;
}

// Nominal rates only: stocks, stoppages, the fallback recipe and the solar share are ignored. An
// unknown factory gives an empty result.
Campagne::Cadence Campagne::cadence_minute(const std::string& usine) const {
  Cadence c;
  auto it = USINES.find(usine);
  if (it == USINES.end()) return c;
  const FicheUsine& u = it->second;
  const double n = niveau(usine);
  const double k = u.cadence * n * 60.0 * mult_usine(usine);
  for (const auto& [r, q] : u.entrees) c.entrees[r] = q * k;
  for (const auto& [r, q] : u.sorties) c.sorties[r] = q * k;
  c.energie = u.energie * n * 60.0 * mult_usine(usine);
  return c;
}

void Campagne::_gisements(double dt) {
  for (const auto& [cle, matiere] : gisements_actifs()) {
    const int n = niveau(cle);
    if (n <= 0) {
      etats[cle] = {0.0, "à construire"};
      continue;
    }
    const double par_s = filet(cle);
    const double quantite = par_s * dt;
    const double place = std::max(stock_max(matiere) - ressources[matiere], 0.0);
    const double entre = std::min(quantite, place);
    ressources[matiere] += entre;
    _compter("extrait", matiere, entre);
    bool& en_veille = veille[cle];
    // Sleep affects only the displayed state: extraction goes on into whatever room there is, and
    // the excess is counted as lost. The flag clears once the free room reaches CYCLES_REPRISE,
    // not at the first free unit.
    if (entre < quantite - 1e-9) {
      _compter("perdu", matiere, quantite - entre);
      en_veille = true;
    } else if (en_veille && stock_max(matiere) - ressources[matiere] >= CYCLES_REPRISE) {
      en_veille = false;
    }
    if (en_veille) etats[cle] = {0.0, formater("en veille : stock plein (%s)", nom_res_min(matiere))};
    else etats[cle] = {1.0, formater("extrait %s %s/min", nombre(par_s * 60.0), nom_res_min(matiere))};
  }
}

void Campagne::_usine(const std::string& cle, double dt) {
  const FicheUsine& u = USINES.at(cle);
  const int n = niveau(cle);
  if (n <= 0) {
    etats[cle] = {0.0, "à construire"};
    return;
  }
  // Must come before the manual stop check, so that a stopped centrale still gives its solar
  // energy.
  _part_solaire(cle, u, n, dt);
  if (arretee(cle)) {
    etats[cle] = {0.0, "arrêtée par vous"};
    return;
  }

  const double nominal = u.cadence * n * dt * mult_usine(cle);
  double& lisse = marche_lisse.try_emplace(cle, 1.0).first->second;
  // Moving average over about ten seconds. With dt = 1, w is 0.1, and a factory blocked from 1.0
  // falls below the 0.05 of _sortie_pleine after 29 steps.
  const double w = std::clamp(dt / 10.0, 0.0, 1.0);
  if (_sortie_pleine(cle, u, lisse, w)) return;

  bool& en_attente = attente[cle];
  bool& au_secours = secours_pris[cle];
  // A waiting factory restarts only with inputs for CYCLES_REPRISE cycles, while a running one
  // needs just one.
  const double s = en_attente ? CYCLES_REPRISE : 1.0;
  const Quantites& entrees = _recette_du_pas(u, s, au_secours);
  if (!_assez(entrees, s)) {
    en_attente = true;
    etats[cle] = {0.0, _texte_manque(u, entrees, s)};
    // Back to 1.0, so that an old low average does not put the factory to sleep as soon as inputs
    // return.
    lisse = 1.0;
    return;
  }
  en_attente = false;

  const double besoin = u.energie * n * dt * mult_usine(cle);
  double facteur = 1.0;
  const double cycles = _cycles_possibles(u, entrees, nominal, besoin, facteur);
  if (cycles > 0.0) _transformer(cle, u, entrees, cycles, nominal, besoin);
  const double marche = nominal > 0.0 ? cycles / nominal : 0.0;
  lisse += (marche - lisse) * w;
  std::string texte = facteur < 0.999 ? "ralentie : manque d'énergie" : "en marche";
  if (au_secours) texte += " (au carburant)";
  etats[cle] = {marche, texte};
}

double Campagne::_place(const std::string& r) { return std::max(stock_max(r) - ressources[r], 0.0); }

// Part solaire, même à l'arrêt.
void Campagne::_part_solaire(const std::string& cle, const FicheUsine& u, int n, double dt) {
  if (u.solaire > 0.0) {
    const double q = std::min(u.solaire * n * dt, _place("energie"));
    ressources["energie"] += q;
    _compter("produit", "energie", q);
    _compter_b(cle, "out", "energie", q);
  }
}

// Sortie pleine : veille tant que la marche lissée est retombée.
bool Campagne::_sortie_pleine(const std::string& cle, const FicheUsine& u, double& lisse, double w) {
  for (const auto& [r, q] : u.sorties) {
    if (_place(r) / q < 1.0 && lisse < 0.05) {
      etats[cle] = {0.0, formater("en veille : stock plein (%s)", nom_res_min(r))};
      lisse += (0.0 - lisse) * w;
      return true;
    }
  }
  return false;
}

// La recette du pas : la principale, ou celle de secours quand la principale manque et qu'elle suffit.
const Quantites& Campagne::_recette_du_pas(const FicheUsine& u, double s, bool& au_secours) const {
  if (u.secours.empty()) return u.entrees;
  // Once on the fallback, the main recipe must cover CYCLES_REPRISE cycles before it is taken
  // again, which avoids switching at each small delivery.
  const double s_main = au_secours ? CYCLES_REPRISE : s;
  if (!_assez(u.entrees, s_main) && _assez(u.secours, s)) {
    au_secours = true;
    return u.secours;
  }
  au_secours = false;
  return u.entrees;
}

// Ce que l'usine attend : « arrêtée : pas de … » quand une entrée manque tout à fait, sinon « en attente »
// avec le stock et ce qu'il faut pour repartir.
std::string Campagne::_texte_manque(const FicheUsine& u, const Quantites& entrees, double s) {
  for (const auto& [r, q] : entrees) {
    const double stock = ressources[r];
    if (stock >= q * s - 0.000001) continue;
    if (stock < q - 0.000001) {
      std::string texte = "arrêtée : pas " + de(r);
      for (const auto& [rs, qs] : u.secours) texte += " ni " + de(rs);
      return texte;
    }
    // Stock is cut down and the need rounded up, so the text never shows enough while the factory
    // still waits.
    return formater("en attente : %s (%d / %d)", nom_res_min(r), static_cast<long>(std::trunc(stock)),
                    static_cast<long>(std::ceil(q * CYCLES_REPRISE)));
  }
  return "";
}

// Les cycles du pas : le nominal, ralenti faute d'énergie, borné par les entrées et la place des sorties.
double Campagne::_cycles_possibles(const FicheUsine& u, const Quantites& entrees, double nominal, double besoin,
                                   double& facteur) {
  double cycles = nominal;
  if (besoin > 0.0 && ressources["energie"] < besoin) {
    // The floor keeps a factory turning slowly even with no energie at all.
    facteur = std::max(ressources["energie"] / besoin, RALENTI_SANS_ENERGIE);
    cycles = nominal * facteur;
  }
  for (const auto& [r, q] : entrees) cycles = std::min(cycles, ressources[r] / q);
  for (const auto& [r, q] : u.sorties) cycles = std::min(cycles, _place(r) / q);
  return std::max(cycles, 0.0);
}

// Les entrées prises, les sorties rendues, l'énergie brûlée.
void Campagne::_transformer(const std::string& cle, const FicheUsine& u, const Quantites& entrees, double cycles,
                            double nominal, double besoin) {
  for (const auto& [r, q] : entrees) {
    ressources[r] -= cycles * q;
    _compter("consomme", r, cycles * q);
    _compter_b(cle, "in", r, cycles * q);
  }
  for (const auto& [r, q] : u.sorties) {
    ressources[r] += cycles * q;
    _compter("produit", r, cycles * q);
    _compter_b(cle, "out", r, cycles * q);
  }
  if (besoin > 0.0) {
    // Energy follows the cycles really done. The cap on stock is needed because the floor in
    // _cycles_possibles can ask for more than is left, which would make energie negative.
    const double e = std::min(besoin * cycles / nominal, ressources["energie"]);
    ressources["energie"] -= e;
    _compter("consomme", "energie", e);
  }
}

}  // namespace jeu
