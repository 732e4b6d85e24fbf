/*
 * Formats the progression, score and threat data as short French labels and makes the small
 * choices that go with them. ligne_noeud relies on palier for its prefix, while bande goes through
 * pour_cent and arrondi so that colour and displayed percentage agree. Names of goods and
 * durations come from static helpers of EcranCommandement. Nothing is stored between calls.
 */
#include "scripts/ecran_commandement/calculs_onglets.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/ecran_commandement/ecran_commandement.h"

namespace jeu {

using moteur::formater;

std::int64_t CalculsOnglets::arrondi(double x) {
  // NaN and infinities have no integer value and converting them is undefined, so they give 0.
  if (!std::isfinite(x)) return 0;
  return static_cast<std::int64_t>(std::round(x));  // std::round : les moitiés loin de zéro
}

std::string CalculsOnglets::rang(std::int64_t r) {
  if (r <= 0) return "–";
  return r == 1 ? std::string("1er") : formater("%de", r);
}

std::string CalculsOnglets::ligne_tableau(std::int64_t rang, const std::string& nom, const std::string& carriere,
                                          std::int64_t score) {
  return carriere.empty() ? formater("%d. %s — %d", rang, nom, score)
                          : formater("%d. %s (%s) — %d", rang, nom, carriere, score);
}

std::string CalculsOnglets::palier(std::int64_t p) {
  // The test keeps the index inside PALIERS; level 0 is valid and gives an empty label.
  if (p >= 0 && p < static_cast<std::int64_t>(std::size(PALIERS))) return PALIERS[p];
  return std::to_string(p);
}

std::string CalculsOnglets::texte_cout(const NoeudProgression& noeud) {
  std::string t = formater("%d Cr", noeud.credits);
  // A key that nom_res does not know is printed as it is.
  for (const auto& [cle, n] : noeud.matieres) t += formater(" + %d %s", n, EcranCommandement::nom_res(cle));
  return t;
}

std::string CalculsOnglets::ligne_noeud(const NoeudProgression& noeud) {
  std::string t = formater("%s · %s — %s", palier(noeud.palier), noeud.nom, noeud.effet);
  switch (noeud.etat) {
    case EtatNoeud::debloque:
      t += "  ✓";
      // The end of campaign is optional, so it must be tested before it is read.
      if (noeud.fin_dans_s)
        t += " (jusqu'à la fin de campagne, " + EcranCommandement::duree(*noeud.fin_dans_s) + ")";
      break;
    case EtatNoeud::verrouille:
      t += "  (" + noeud.raison + ")";
      break;
    case EtatNoeud::disponible:
      break;
  }
  return t;
}

std::string CalculsOnglets::texte_grades(const std::vector<GradeProgression>& grades) {
  std::string t;
  for (const GradeProgression& g : grades) {
    // The arrow goes before every grade but the first, so no arrow is left at the end.
    if (!t.empty()) t += " → ";
    t += g.atteint ? "[" + g.nom + "]" : g.nom;
  }
  return t;
}

std::vector<std::string> CalculsOnglets::doctrines_basculees(const std::vector<std::string>& doctrines,
                                                             const std::string& id) {
  // Works on a copy and keeps the order of the rest: toggling a in {a, b} gives {b}, and toggling
  // it again gives {b, a}.
  std::vector<std::string> l = doctrines;
  const auto it = std::find(l.begin(), l.end(), id);
  if (it != l.end())
    l.erase(it);
  else
    l.push_back(id);
  return l;
}

std::int64_t CalculsOnglets::pour_cent(double fraction) { return arrondi(fraction * 100.0); }

BandeIntegrite CalculsOnglets::bande(double integrite) {
  // The band is chosen on the rounded percentage: 0.896 counts as 90 and is green, 0.694 counts as
  // 69 and is red.
  const std::int64_t p = pour_cent(integrite);
  if (p >= 90) return BandeIntegrite::verte;
  if (p >= 70) return BandeIntegrite::orange;
  return BandeIntegrite::rouge;
}

std::string CalculsOnglets::texte_cout_defense(const CoutDefense& cout) {
  std::string t = formater("%d Crédits, %d kervo", cout.credits, cout.kervo);
  // Tests presence, not amount: a component count of 0 that is present is still printed.
  if (cout.composants) t += formater(", %d composants", *cout.composants);
  return t;
}

std::vector<GenreMenace> CalculsOnglets::frappes_permises(const FicheMenaces& menaces) {
  std::vector<GenreMenace> l;
  for (const GenreMenace& g : menaces.menaces)
    if (g.phase <= menaces.phase) l.push_back(g);
  return l;
}

}  // namespace jeu
