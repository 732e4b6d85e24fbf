// La catégorie de symbole d'une unité : une lecture de ses champs, rangée avec les unités (le commun
// ne les connaît que par déclaration avancée).
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "scripts/combat/unite.h"
#include "scripts/commun/symboles.h"

namespace jeu {

namespace {

bool parmi(const std::string& type, std::initializer_list<std::string_view> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

std::string Symboles::categorie(const Unite& u) {
  const TypeUnite& d = *u.donnees;
  const std::string& t = u.type;
  if (u.aerien) return "drone";
  if (t == "saint_bernard") return "sante";
  if (parmi(t, {"fourmi", "semeur", "dogue", "veilleur"})) return "robot";
  if (d.artillerie) return "artillerie";
  if (d.brouillage || d.radar_cb || parmi(t, {"oreille", "relais_radio", "sirene"})) return "ge";
  if (parmi(t, {"sapeurs", "pionniers", "taupe"})) return "genie";
  if (parmi(t, {"furet", "chacal", "eclaireurs", "ombres"})) return "reco";
  if (d.infanterie || t == "pilotes") return "infanterie";
  if (parmi(t, {"mulet", "castor", "bison", "relais", "poste"})) return "logistique";
  return "char";
}

}  // namespace jeu
