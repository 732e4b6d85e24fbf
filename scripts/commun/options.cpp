#include "scripts/commun/options.h"

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"

namespace jeu {

namespace {
constexpr OptionJeu OPTIONS[] = {
    {"--partie-rapide", ""},   {"--grande-carte", ""},   {"--vue", ""},
    {"--mesure", ""},          {"--captures-maquette", ""}, {"--captures", "DOSSIER"},
    {"--rendu", "LxH"},        {"--autotest", ""},       {"--horloge-fixe", ""},   {"--base-essai", ""},
    {"--hors-ligne", ""},      {"--simulation", ""},     {"--armee", ""},
    {"--terrain-realiste", ""}, {"--terrain-origine", ""}, {"--tactile", ""},
    // Le serveur du jeu ; sous « --autotest », le certificat d'un serveur d'essai à épingler.
    {"--serveur", "ADRESSE"},  {"--certificat-serveur", "FICHIER"},
    // Le robot d'essai : une partie par son numéro, ou un scénario seul.
    {"--moitie", "N"},
    {"--seul-video-base", ""}, {"--seul-campagne", ""}, {"--seul-marche", ""}, {"--seul-video-lot4", ""},
    {"--seul-video-identite", ""}, {"--seul-video-identite-campagne", ""}, {"--seul-lot4", ""},
    {"--seul-progression", ""}, {"--seul-video-lot3", ""}, {"--seul-alliance", ""}, {"--seul-video-lot2", ""},
    {"--seul-contre-batterie", ""}, {"--seul-lot1", ""}, {"--seul-video-lot1", ""}, {"--seul-serveur", ""},
    {"--seul-carte-base", ""}, {"--seul-video-artillerie", ""}, {"--seul-video-sections", ""},
    {"--seul-kostrava", ""}, {"--seul-artillerie", ""}, {"--seul-grille", ""}, {"--seul-genie", ""},
    {"--seul-sections", ""}, {"--seul-retranchement", ""}, {"--seul-terrain", ""}, {"--seul-calme", ""},
    {"--seul-video", ""}, {"--seul-civils", ""}, {"--seul-regles3b", ""}, {"--seul-factions", ""},
    {"--seul-eco", ""}, {"--seul-t3", ""}, {"--seul-t2", ""},
};

const OptionJeu* trouver(std::string_view nom) {
  for (const OptionJeu& o : OPTIONS)
    if (o.nom == nom) return &o;
  return nullptr;
}
}  // namespace

std::span<const OptionJeu> Options::liste() { return OPTIONS; }

std::vector<std::string> Options::inconnues(const std::vector<std::string>& arguments) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const OptionJeu* o = trouver(arguments[i]);
    if (!o) r.push_back(arguments[i]);
    // La valeur d'une option est à elle, même si elle commence par « - ».
    else if (!o->valeur.empty() && i + 1 < arguments.size()) ++i;
  }
  return r;
}

bool Options::verifier() {
  const auto r = inconnues(moteur::Arguments::liste());
  if (r.empty()) return true;
  std::string noms, lues;
  for (const auto& a : r) noms += (noms.empty() ? "« " : ", « ") + a + " »";
  for (const OptionJeu& o : OPTIONS) {
    lues += (lues.empty() ? "" : ", ") + std::string(o.nom);
    if (!o.valeur.empty()) lues += " " + std::string(o.valeur);
  }
  moteur::avertir((r.size() == 1 ? "option inconnue ignorée : " : "options inconnues ignorées : ") + noms +
                  " ; options lues : " + lues);
  return false;
}

}  // namespace jeu
