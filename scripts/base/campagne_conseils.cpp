// Campagne : les conseils. Pour un bâtiment à l'arrêt, en attente ou ralenti, la cause, le remède
// et, quand la base peut agir tout de suite, l'action et son bouton. Les conseils lisent les états
// affichés (stables depuis 5 s), pas les états de l'instant.
#include <algorithm>

#include "moteur/base/contient.h"
#include "moteur/donnees/texte.h"
#include "scripts/base/campagne.h"

namespace jeu {

using moteur::contient;
using moteur::commence_par;
using moteur::formater;

namespace {
// Bounds the mutual recursion between conseil, _conseil_produit and _conseil_energie, which would
// not end if two buildings were waiting on each other.
constexpr int PROFONDEUR_MAX = 3;
const char* const EXPEDITION = "Corps expéditionnaire";
}  // namespace

// Builds a valid piece of advice, but attaches the action and its button only if the base can
// carry it out now. When construction, prospecting or a harvester is refused, the cause and remedy
// remain as plain text. Other kinds, such as "relancer" and "expedition", are not tested here.
Conseil Campagne::_c(const std::string& cause, const std::string& solution, const ActionConseil& action,
                     const std::string& bouton) const {
  Conseil c;
  c.valide = true;
  c.cause = cause;
  c.solution = solution;
  bool faisable = true;
  if (action.genre == "construire") faisable = refus_construire(action.cible).empty();
  else if (action.genre == "prospecter") faisable = refus_prospecter().empty();
  else if (action.genre == "moissonneuse") faisable = refus_moiss(action.cible).empty();
  if (faisable && !action.vide()) {
    c.action = action;
    c.bouton = bouton;
  }
  return c;
}

// Finds out why building b is held up and what to do about it. An invalid Conseil means there is
// nothing to say: unknown building, undiscovered site, work already under way, or a state that
// matches none of the texts below. profondeur counts how far the search has climbed the supply
// chain.
Conseil Campagne::conseil(const std::string& b, int profondeur) {
  auto fiche = BATIMENTS.find(b);
  if (fiche == BATIMENTS.end()) return {};
  const std::string& nom = fiche->second.nom;

  if (niveau(b) <= 0) {
    // An undiscovered site stays silent, since advising its construction would reveal it.
    if (est_site(b) && !contient(decouverts, b)) return {};
    // Déjà au chantier : il arrive, rien à conseiller (un second « Construire » paierait le niveau 2).
    if (niveau_vise(b) > 0) return {};
    return _c(formater("%s : bâtiment pas encore construit", nom), "Le construire", {"construire", b},
              formater("Construire %s", nom));
  }
  // The diagnosis rests on the displayed wording. The prefixes compared below must match the state
  // messages letter for letter; if a message is reworded on one side only, its advice disappears
  // without an error.
  const std::string texte = etat_vu(b).msg;
  if (texte == "arrêtée par vous")
    return _c(formater("%s est arrêtée à votre demande", nom), "La relancer", {"relancer", b}, "Relancer");

  // La ressource qui manque, lue dans le texte affiché ; la dernière qui convient l'emporte.
  const bool arret = commence_par(texte, "arrêtée : pas ");
  const bool en_attente = commence_par(texte, "en attente : ");
  std::string manque;
  for (const auto& r : RESSOURCES) {
    if (arret && commence_par(texte, "arrêtée : pas " + de(r))) manque = r;
    // The trailing " (" makes the whole resource name match, so a name that merely begins another
    // one is not taken for it.
    if (en_attente && commence_par(texte, "en attente : " + nom_res_min(r) + " (")) manque = r;
  }

  if (!manque.empty()) return _conseil_manque(b, nom, manque, en_attente, arret, profondeur);
  if (commence_par(texte, "ralentie : manque d'énergie")) return _conseil_energie(nom, profondeur);
  return {};
}

// Une ressource manque au bâtiment : la centrale et les terres rares viennent de la carte ; une matière
// brute, d'une moissonneuse, d'un gisement ou de la carte ; un produit, de l'usine qui le fait.
Conseil Campagne::_conseil_manque(const std::string& b, const std::string& nom, const std::string& manque,
                                  bool en_attente, bool arret, int profondeur) {
  const std::string& p = PARTITIF.at(manque);
  std::string cause =
      en_attente
          ? formater("%s attend %s (elle repart dès qu'elle a de quoi faire %d cycles)", nom, p,
                     static_cast<long>(CYCLES_REPRISE))
          : formater("%s : il manque %s", nom, p);
  // The power plant is handled before the raw-material branch, so its shortage leads to the combat
  // map rather than to a harvester or a deposit.
  if (b == "centrale") {
    if (arret)
      cause = "La centrale n'a ni pétrole ni carburant à brûler (elle prend le carburant en stock s'il n'y a "
              "plus de pétrole)";
    return _c(cause,
              formater("Faire venir du pétrole de la carte (%s) ; en attendant, seul le petit solaire tourne",
                       SOURCE_CARTE.at("petrole")),
              {"expedition", ""}, EXPEDITION);
  }
  if (manque == "terres_rares")
    return _c(cause,
              formater("Les terres rares n'existent que sur la carte de combat : tenez %s et renvoyez-les par "
                       "la MSR",
                       SOURCE_CARTE.at("terres_rares")),
              {"expedition", ""}, EXPEDITION);
  // A material listed in MOISS_PAR_MATIERE counts as raw; anything else goes on to the factory
  // that makes it.
  if (auto moiss = MOISS_PAR_MATIERE.find(manque); moiss != MOISS_PAR_MATIERE.end())
    return _conseil_matiere_brute(cause, manque, moiss->second);
  return _conseil_produit(cause, manque, profondeur);
}

// Matière brute : une moissonneuse, un gisement plus haut, une prospection, sinon la carte.
Conseil Campagne::_conseil_matiere_brute(const std::string& cause, const std::string& manque,
                                         const std::string& type) {
  // The remedies are tried in order, and the first one the base can carry out now wins: a
  // harvester, a deposit, prospecting. The expedition is the last resort and needs no test.
  if (refus_moiss(type).empty()) {
    const std::string& nom_moiss = MOISSONNEUSES.at(type).nom;
    const std::string champ_vise = meilleur_champ(manque, nullptr);
    // rendement is per second, so 60 turns it into a rate per minute: 1.43 per second is announced
    // as about 86. The estimate is for the field chosen by meilleur_champ.
    const double par_min = 60.0 * rendement(type, champ_vise);
    return _c(cause,
              formater("Fabriquer une %s de plus à l'atelier (environ +%s %s / min) ; la carte de combat en "
                       "donne encore plus",
                       nom_moiss, nombre(par_min), nom_res_min(manque)),
              {"moissonneuse", type}, formater("Fabriquer une %s", nom_moiss));
  }
  std::string gisement;
  // Starting one above the maximum level lets any deposit of the material be picked, even one at
  // the top level. The strict comparison keeps the lowest level, and the first listed when levels
  // are equal.
  int bas = NIVEAU_MAX + 1;
  for (const auto& [cle, matiere] : gisements_actifs())
    if (matiere == manque && niveau(cle) < bas) {
      bas = niveau(cle);
      gisement = cle;
    }
  // Only the lowest deposit is tested. If its construction is refused, the advice moves on to
  // prospecting without trying the other deposits.
  if (!gisement.empty() && refus_construire(gisement).empty()) {
    const std::string& n = BATIMENTS.at(gisement).nom;
    return _c(cause,
              formater("Améliorer %s (un filet de plus) ; les grosses quantités viennent %s, sur la carte", n,
                       SOURCE_CARTE_DE.at(manque)),
              {"construire", gisement}, formater("Améliorer %s", n));
  }
  if (refus_prospecter().empty())
    return _c(cause,
              formater("Prospecter les environs pour trouver un petit gisement ; les grosses quantités "
                       "viennent %s, sur la carte",
                       SOURCE_CARTE_DE.at(manque)),
              {"prospecter", ""}, "Prospecter");
  return _c(cause,
            formater("Tenir %s sur la carte de combat et renvoyer la récolte par la MSR", SOURCE_CARTE.at(manque)),
            {"expedition", ""}, EXPEDITION);
}

// Un produit : le conseil de l'usine qui le fait, jusqu'à trois niveaux.
Conseil Campagne::_conseil_produit(const std::string& cause, const std::string& manque, int profondeur) {
  auto prod = PRODUCTEUR.find(manque);
  // With no known producer, only the cause is shown, without remedy or button.
  if (prod == PRODUCTEUR.end()) return _c(cause, "", {}, "");
  const std::string& p_cle = prod->second;
  const std::string& p_nom = BATIMENTS.at(p_cle).nom;
  if (profondeur < PROFONDEUR_MAX) {
    // The producer may be stuck itself, so its own advice comes first. The causes are chained with
    // " ; " while the remedy and button come from the deepest link, where acting has an effect.
    Conseil amont = conseil(p_cle, profondeur + 1);
    if (amont.valide) {
      amont.cause = cause + " ; " + amont.cause;
      // The advice now speaks for the building that asked, not for its supplier; conseils() fills
      // this field in with the building it was examining.
      amont.batiment.clear();
      return amont;
    }
    if (refus_construire(p_cle).empty())
      return _c(cause, formater("Améliorer %s pour en produire plus", p_nom), {"construire", p_cle},
                formater("Améliorer %s", p_nom));
  }
  // Reached when upgrading the producer is refused, or when the depth limit is hit. At depth 3 the
  // producer is neither examined nor offered for upgrade.
  return _c(cause, formater("Attendre que %s en produise", p_nom), {}, "");
}

// Le bâtiment tourne au ralenti faute d'énergie : le conseil de la centrale, sinon l'améliorer.
Conseil Campagne::_conseil_energie(const std::string& nom, int profondeur) {
  if (profondeur < PROFONDEUR_MAX) {
    // If the plant has a problem of its own, such as missing fuel, upgrading it would not help, so
    // that problem is reported first.
    Conseil amont = conseil("centrale", profondeur + 1);
    if (amont.valide) {
      amont.cause = formater("%s tourne au ralenti : pas assez d'énergie. %s", nom, amont.cause);
      amont.batiment.clear();
      return amont;
    }
  }
  const std::string cause = formater("%s tourne au ralenti : la centrale ne suit pas", nom);
  if (refus_construire("centrale").empty())
    return _c(cause, "Améliorer la centrale", {"construire", "centrale"}, "Améliorer la centrale");
  return _c(cause, "Arrêter une autre usine pour lui laisser l'énergie, ou améliorer la centrale", {}, "");
}

// Returns at most max pieces of advice in order of priority: famine first, then the buildings in a
// fixed order, then prospecting. The final cut removes the end of the list, so famine is the last
// to go.
std::vector<Conseil> Campagne::conseils(int max) {
  std::vector<Conseil> liste;
  if (disette_vue) {
    Conseil pris = conseil("intendance");
    // Upgrading the farms is proposed only when the ration building has no advice of its own. Its
    // empty cause keeps the dash and extra text out of the famine message.
    if (!pris.valide && refus_construire("ferme").empty())
      pris = _c("", "Améliorer les fermes", {"construire", "ferme"}, "Améliorer les fermes");
    Conseil famine;
    famine.valide = true;
    famine.cause = "Disette : plus de rations, les hommes ne s'entraînent plus et la population ne grandit plus";
    if (pris.valide && !pris.cause.empty()) famine.cause += " — " + pris.cause;
    famine.solution = pris.valide ? pris.solution : "Faire venir de la nourriture de la carte (entrepôt de vivres)";
    famine.action = pris.action;
    famine.bouton = pris.bouton;
    liste.push_back(famine);
  }

  std::vector<std::string> ordre = {"centrale", "fonderie", "raffinerie", "chimie", "usine", "electronique",
                                    "intendance"};
  for (const auto& [cle, matiere] : gisements_actifs()) ordre.push_back(cle);
  std::vector<std::string> vus;
  for (const auto& b : ordre) {
    // Skips a building that appears twice, should a deposit also be in the fixed list.
    if (std::find(vus.begin(), vus.end(), b) != vus.end()) continue;
    vus.push_back(b);
    Conseil c = conseil(b);
    if (!c.valide) continue;
    c.batiment = b;
    // Two buildings stopped by the same shortage often lead to the same button. The second is
    // dropped if it repeats a cause, or a non-empty action with the same label. This also removes
    // the "intendance" advice when famine has already taken over its button.
    const bool double_emploi = std::any_of(liste.begin(), liste.end(), [&](const Conseil& d) {
      return d.cause == c.cause || (!c.action.vide() && d.action == c.action && d.bouton == c.bouton);
    });
    if (!double_emploi) liste.push_back(std::move(c));
  }

  // Prospecting is optional, so it is suggested only when the list still has room.
  if (static_cast<int>(liste.size()) < max && refus_prospecter().empty())
    liste.push_back(_c("Des champs restent à découvrir loin de la base (et un petit gisement près de chacun)",
                       formater("Prospecter les environs (%s, %s)", cout_txt(PROSPECTION_COUT),
                                duree_txt(PROSPECTION_TEMPS)),
                       {"prospecter", ""}, "Prospecter"));
  // std::max guards against a negative max, which would turn into a huge size once converted to
  // size_t.
  if (static_cast<int>(liste.size()) > max) liste.resize(static_cast<std::size_t>(std::max(max, 0)));
  return liste;
}

// Carries out the action behind a button and returns an empty string on success, or a message to
// show. Refusals are checked again here because stocks and queues may have changed since the
// advice was displayed.
std::string Campagne::executer(const ActionConseil& action) {
  if (action.vide()) return "aucune action";
  if (action.genre == "construire") {
    const std::string refus = refus_construire(action.cible);
    if (!refus.empty()) return refus;
    construire(action.cible);
    return "";
  }
  if (action.genre == "relancer") {
    // basculer_usine is a toggle: without this test, a second click would stop the factory that
    // the first one restarted.
    if (arretee(action.cible)) basculer_usine(action.cible);
    return "";
  }
  if (action.genre == "prospecter") return prospecter();
  if (action.genre == "moissonneuse") {
    const std::string refus = refus_moiss(action.cible);
    if (!refus.empty()) return refus;
    produire_moiss(action.cible);
    return "";
  }
  // "expedition" ends here, as does any unknown kind: the base does not launch it by itself.
  return "action à faire à l'écran";
}

}  // namespace jeu
