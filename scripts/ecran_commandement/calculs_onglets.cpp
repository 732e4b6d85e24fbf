#include "scripts/ecran_commandement/calculs_onglets.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/ecran_commandement/ecran_commandement.h"

namespace jeu {

using moteur::formater;
using moteur::json_booleen;
using moteur::json_entier;
using moteur::json_texte;
using moteur::Json;

std::int64_t CalculsOnglets::arrondi(double x) {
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
  if (p >= 0 && p < static_cast<std::int64_t>(std::size(PALIERS))) return PALIERS[p];
  return std::to_string(p);
}

EtatNoeud CalculsOnglets::etat(const Json& noeud) {
  const std::string e = json_texte(noeud, "etat");
  if (e == "debloque") return EtatNoeud::debloque;
  if (e == "disponible") return EtatNoeud::disponible;
  return EtatNoeud::verrouille;
}

std::string CalculsOnglets::texte_cout(const Json& noeud) {
  std::string t = formater("%d Cr", json_entier(noeud, "credits", 0));
  if (noeud.is_object() && noeud.contains("matieres") && noeud["matieres"].is_object())
    for (const auto& [cle, n] : noeud["matieres"].items())
      t += formater(" + %d %s", moteur::json_vers_entier(n), EcranCommandement::nom_res(cle));
  return t;
}

std::string CalculsOnglets::ligne_noeud(const Json& noeud) {
  std::string t = formater("%s · %s — %s", palier(json_entier(noeud, "palier", 0)), json_texte(noeud, "nom"),
                           json_texte(noeud, "effet"));
  switch (etat(noeud)) {
    case EtatNoeud::debloque:
      t += "  ✓";
      if (noeud.contains("fin_dans_s") && noeud["fin_dans_s"].is_number())
        t += " (jusqu'à la fin de campagne, " +
             EcranCommandement::duree(moteur::json_vers_reel(noeud["fin_dans_s"])) + ")";
      break;
    case EtatNoeud::verrouille:
      t += "  (" + json_texte(noeud, "raison") + ")";
      break;
    case EtatNoeud::disponible:
      break;
  }
  return t;
}

std::string CalculsOnglets::texte_grades(const Json& grades) {
  std::string t;
  if (!grades.is_array()) return t;
  for (const Json& g : grades) {
    const std::string nom = json_texte(g, "nom");
    if (!t.empty()) t += " → ";
    t += json_booleen(g, "atteint") ? "[" + nom + "]" : nom;
  }
  return t;
}

std::vector<std::string> CalculsOnglets::doctrines_basculees(const Json& doctrines, const std::string& id) {
  std::vector<std::string> l;
  if (doctrines.is_array())
    for (const Json& d : doctrines) l.push_back(moteur::json_vers_texte(d));
  const auto it = std::find(l.begin(), l.end(), id);
  if (it != l.end())
    l.erase(it);
  else
    l.push_back(id);
  return l;
}

std::int64_t CalculsOnglets::doctrines_equipees(const Json& progression) {
  if (!progression.is_object() || !progression.contains("doctrines") || !progression["doctrines"].is_array())
    return 0;
  return static_cast<std::int64_t>(progression["doctrines"].size());
}

std::int64_t CalculsOnglets::pour_cent(double fraction) { return arrondi(fraction * 100.0); }

BandeIntegrite CalculsOnglets::bande(double integrite) {
  const std::int64_t p = pour_cent(integrite);
  if (p >= 90) return BandeIntegrite::verte;
  if (p >= 70) return BandeIntegrite::orange;
  return BandeIntegrite::rouge;
}

std::string CalculsOnglets::texte_cout_defense(const Json& cout) {
  std::string t = formater("%d Crédits, %d kervo", json_entier(cout, "credits", 0), json_entier(cout, "kervo", 0));
  if (cout.is_object() && cout.contains("composants") && cout["composants"].is_number())
    t += formater(", %d composants", json_entier(cout, "composants", 0));
  return t;
}

std::vector<Json> CalculsOnglets::frappes_permises(const Json& menaces) {
  std::vector<Json> l;
  const std::int64_t phase = json_entier(menaces, "phase", -1);
  if (!menaces.is_object() || !menaces.contains("menaces") || !menaces["menaces"].is_array()) return l;
  for (const Json& g : menaces["menaces"])
    if (json_entier(g, "phase", 0) <= phase) l.push_back(g);
  return l;
}

}  // namespace jeu
