#include "scripts/commun/options.h"

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/affichage.h"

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
    {"--seul-eco", ""}, {"--seul-t3", ""}, {"--seul-t2", ""}, {"--seul-ecrans-en-ligne", ""},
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

std::vector<std::string> Options::valeurs_fautives(const std::vector<std::string>& arguments,
                                                  bool (*moitie_connue)(int)) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const OptionJeu* o = trouver(arguments[i]);
    if (!o || o->valeur.empty()) continue;
    const std::string nom(o->nom), attendu(o->valeur);
    // Une option connue à la place de la valeur : la valeur manque (elle n'est pas prise comme valeur).
    if (i + 1 >= arguments.size() || trouver(arguments[i + 1])) {
      r.push_back("« " + nom + " » attend une valeur (" + attendu + "), aucune donnée");
      continue;
    }
    const std::string& brute = arguments[++i];
    const std::string v = moteur::texte_console(brute);
    if (brute.empty()) {
      r.push_back("« " + nom + " » attend une valeur (" + attendu + "), reçu une valeur vide");
    } else if (nom == "--rendu") {
      if (!moteur::analyser_taille_rendu(brute))
        r.push_back("« --rendu » : « " + v + " » n'est pas une taille LxH (par exemple 1280x720)");
    } else if (nom == "--moitie") {
      // Des chiffres seulement (ni signe, ni exposant, ni « 0x »), et une partie qui existe.
      bool chiffres = brute.size() <= 4;
      for (char c : brute) chiffres = chiffres && c >= '0' && c <= '9';
      if (!chiffres || !moitie_connue || !moitie_connue(std::stoi(brute)))
        r.push_back("« --moitie » : « " + v + " » n'est pas une partie du robot");
    }
  }
  return r;
}

bool Options::verifier() {
  const auto r = inconnues(moteur::Arguments::liste());
  if (r.empty()) return true;
  std::string noms, lues;
  for (const auto& a : r) noms += (noms.empty() ? "« " : ", « ") + moteur::texte_console(a) + " »";
  for (const OptionJeu& o : OPTIONS) {
    lues += (lues.empty() ? "" : ", ") + std::string(o.nom);
    if (!o.valeur.empty()) lues += " " + std::string(o.valeur);
  }
  moteur::avertir((r.size() == 1 ? "option inconnue ignorée : " : "options inconnues ignorées : ") + noms +
                  " ; options lues : " + lues);
  return false;
}

}  // namespace jeu
