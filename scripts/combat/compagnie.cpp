/*
 * Holds the fixed table of the company's specialities and answers lookups between a unit type, a
 * speciality key and a group genre. Searches from a type or a genre walk ORDRE and stop at the
 * first match, while searches from a key go straight to the map. Unit lookups and the count by
 * speciality both rest on specialite_type, so the type lists in the table decide what a unit
 * counts as.
 */
#include "scripts/combat/compagnie.h"

#include <algorithm>

#include "scripts/combat/unite.h"

namespace jeu {

// SPECIALITES sorts its keys alphabetically, so this array alone sets the search order. Its
// entries are read with at(), which throws on a key that has no row in the table.
const std::array<std::string, 7> Compagnie::ORDRE = {"infanterie", "eclaireurs", "reco",     "blinde",
                                                     "mortiers",   "artillerie", "genie"};

// clang-format off
const std::map<std::string, Specialite> Compagnie::SPECIALITES = {
  {"infanterie", {"Section d'infanterie", "Infanterie", "INF", "section", true,
                  {"combattants", "assaut", "fusiliers", "fantassins"},
                  "tient le terrain : se retranche, tient une position, attaque par bonds"}},
  {"eclaireurs", {"Section d'éclaireurs", "Éclaireurs", "ECL", "eclaireurs", true,
                  {"eclaireurs"},
                  "discrets, voient loin, désignent une zone pour les mortiers et l'artillerie"}},
  {"reco",       {"Peloton de reconnaissance", "Reconnaissance", "REC", "reco", true,
                  {"furet", "chacal"},
                  "rapides ; à l'arrêt, « Observer » : capteurs +50 %"}},
  {"blinde",     {"Peloton blindé", "Chars", "CHR", "peloton", true,
                  {"bastion", "tarkan_r", "tarkan_v", "lancier"},
                  "le choc : « Choc » donne +25 % de vitesse et +20 % de dégâts pendant 12 s"}},
  {"mortiers",   {"Section de mortiers", "Mortiers", "MOR", "mortiers", false,
                  {"grele", "pilon"},
                  "tir indirect court et rapide : mise en batterie 2 s, salve courte, recharge 9 s"}},
  {"artillerie", {"Section d'artillerie (en appui)", "Artillerie", "ART", "artillerie", false,
                  {"hulotte", "marteau", "averse"},
                  "tir indirect lourd et lointain, salve plus lente"}},
  {"genie",      {"Section du génie de combat", "Génie", "GEN", "genie", false,
                  {"sapeurs", "pionniers", "taupe"},
                  "ouvrages : épaulements, fossés, barbelés, déminage, ponts, remparts, poste avancé"}},
};
// clang-format on

std::string Compagnie::specialite_type(const std::string& type) {
  for (const std::string& cle : ORDRE) {
    const auto& types = SPECIALITES.at(cle).types;
    if (std::find(types.begin(), types.end(), type) != types.end()) return cle;
  }
  return "";
}

std::string Compagnie::specialite(const moteur::Lien<Unite>& u) {
  const Unite* unite = u.get();
  // Special forces are ruled out before the type is looked at, so one whose type appears in the
  // table still gets "".
  if (!unite || unite->donnees->speciales) return "";
  return specialite_type(unite->type);
}

std::string Compagnie::nom(const std::string& cle) {
  auto it = SPECIALITES.find(cle);
  return it != SPECIALITES.end() ? it->second.nom : cle;
}

std::string Compagnie::genre(const std::string& cle) {
  auto it = SPECIALITES.find(cle);
  return it != SPECIALITES.end() ? it->second.genre : "";
}

// Genre and key can differ: "section" gives "infanterie" and "peloton" gives "blinde".
std::string Compagnie::de_genre(const std::string& genre_groupe) {
  for (const std::string& cle : ORDRE)
    if (SPECIALITES.at(cle).genre == genre_groupe) return cle;
  return "";
}

std::map<std::string, int> Compagnie::resume_types(const std::vector<std::string>& types) {
  std::map<std::string, int> resume;
  for (const std::string& t : types) {
    std::string s = specialite_type(t);
    // A missing count starts at 0, so {grele, pilon, bastion} gives mortiers 2 and blinde 1; a
    // speciality with no type in the list has no entry rather than a zero.
    if (!s.empty()) ++resume[s];
  }
  return resume;
}

}  // namespace jeu
