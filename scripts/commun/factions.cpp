#include "scripts/commun/factions.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace jeu {

using moteur::Couleur;

namespace {

// Lecture d'une clé numérique d'une fiche, par son nom ; rien quand la fiche n'a pas la clé.
using Lecteur = std::function<std::optional<double>(const Faction&)>;

template <class T>
Lecteur lecteur(T Faction::*champ) {
  return [champ](const Faction& f) -> std::optional<double> { return static_cast<double>(f.*champ); };
}
template <class T>
Lecteur lecteur(std::optional<T> Faction::*champ) {
  return [champ](const Faction& f) -> std::optional<double> {
    if (!(f.*champ)) return std::nullopt;
    return static_cast<double>(*(f.*champ));
  };
}

const std::map<std::string, Lecteur, std::less<>>& lecteurs() {
  static const std::map<std::string, Lecteur, std::less<>> l = {
      {"cout_unites", lecteur(&Faction::cout_unites)},
      {"cout_batiments", lecteur(&Faction::cout_batiments)},
      {"usines", lecteur(&Faction::usines)},
      {"atelier", lecteur(&Faction::atelier)},
      {"xp", lecteur(&Faction::xp)},
      {"niveau_infanterie", lecteur(&Faction::niveau_infanterie)},
      {"camouflage", lecteur(&Faction::camouflage)},
      {"vision", lecteur(&Faction::vision)},
      {"carburant", lecteur(&Faction::carburant)},
      {"pv", lecteur(&Faction::pv)},
      {"genie_creuse", lecteur(&Faction::genie_creuse)},
      {"genie_construit", lecteur(&Faction::genie_construit)},
      {"cache_delai", lecteur(&Faction::cache_delai)},
      {"cache_rayon", lecteur(&Faction::cache_rayon)},
      {"mines_par_unite", lecteur(&Faction::mines_par_unite)},
      {"mine_degats", lecteur(&Faction::mine_degats)},
      {"mine_rayon", lecteur(&Faction::mine_rayon)},
      {"appui_degats", lecteur(&Faction::appui_degats)},
      {"appui_delai", lecteur(&Faction::appui_delai)},
      {"appui_recharge", lecteur(&Faction::appui_recharge)},
      {"appui_rayon", lecteur(&Faction::appui_rayon)},
      {"appui_eclats", lecteur(&Faction::appui_eclats)},
      {"moral_faim", lecteur(&Faction::moral_faim)},
      {"brouillage_duree", lecteur(&Faction::brouillage_duree)},
      {"brouillage_recharge", lecteur(&Faction::brouillage_recharge)},
      {"brouillage_vision", lecteur(&Faction::brouillage_vision)},
      {"brouillage_rayon", lecteur(&Faction::brouillage_rayon)},
  };
  return l;
}

}  // namespace

const std::array<std::string, 4> Factions::ORDRE = {"zarakh", "arvel", "vargen", "shenlan"};
const std::string Factions::DEFAUT = "arvel";
// Les quatre fiches, en données : chaque clé facultative n'est écrite que pour les factions qui l'ont.
const std::map<std::string, Faction> Factions::DONNEES = {
    {"zarakh",
     Faction{
         .nom = "Fraternité du Zarakh",
         .court = "Zarakh",
         .archetype = "Insurgés",
         .couleur = Couleur(0.95f, 0.68f, 0.16f),
         .palette = {Couleur(0.64f, 0.55f, 0.4f), Couleur(0.38f, 0.32f, 0.23f), Couleur(0.95f, 0.62f, 0.1f),
                     Couleur(0.27f, 0.24f, 0.2f)},
         .texte = "Guérilla : nombreux, mobiles et invisibles à l'arrêt. Embuscades et mines sur les routes.",
         .forces = {"Unités 30 % moins chères", "Caches : invisibles à l'arrêt (bois, village, hauteurs)",
                    "Mines sur les routes et la MSR ennemie", "Camouflage : repérés 25 % plus près", "Carburant −30 %",
                    "Forces spéciales (Ombres) déguisées en civils"},
         .faiblesses = {"Pas d'aviation ni de drones (ni rôdeuses)", "Électronique faible : capteurs −15 %",
                        "Blindage faible : −15 % de PV"},
         .cout_unites = 0.7,
         .cout_batiments = 1.0,
         .usines = 1.0,
         .atelier = 1.0,
         .xp = 1.0,
         .niveau_infanterie = 1,
         .camouflage = 0.75,
         .vision = 0.85,
         .carburant = 0.7,
         .pv = 0.85,
         .places = {{"legeres", 1}, {"infanterie", 2}, {"lourdes", -1}, {"aeriens", -2}},
         .unites = {"combattants", "eclaireurs", "pionniers", "chacal", "tarkan_r", "pilon", "castor", "bison",
                    "ombres"},
         .depart = {"combattants", "combattants", "combattants", "chacal", "chacal", "tarkan_r", "tarkan_r", "castor"},
         .reserve = {"combattants", "chacal", "ombres", "pionniers", "pilon", "eclaireurs"},
         .rapide_en_plus = {"pionniers", "pilon", "eclaireurs"},
         .capacites = {"caches", "mines", "speciales"},
         .lanceurs = {},
         .genie_creuse = 1.5,
         .genie_construit = 0.5,
         .cache_delai = 3.0,
         .cache_rayon = 40.0,
         .mines_par_unite = 3,
         .mine_degats = 380.0,
         .mine_rayon = 7.0,
         .poseurs = std::vector<std::string>{"combattants", "chacal"},
     }},
    {"arvel",
     Faction{
         .nom = "Ligue d'Arvel",
         .court = "Arvel",
         .archetype = "Superpuissance",
         .couleur = Couleur(0.45f, 0.7f, 1.0f),
         .palette = {Couleur(0.7f, 0.62f, 0.46f), Couleur(0.42f, 0.38f, 0.3f), Couleur(0.16f, 0.42f, 0.95f),
                     Couleur(0.25f, 0.24f, 0.22f)},
         .texte = "Peu d'unités, très chères, technologie supérieure : capteurs, drones et appui de précision.",
         .forces = {"Meilleurs capteurs : +15 % de portée", "Appui de précision sur une cible repérée",
                    "Drones de reconnaissance et d'attaque", "Char lourd Bastion M7",
                    "Forces spéciales et munitions rôdeuses"},
         .faiblesses = {"Unités les plus chères (prix de référence)", "Blindés gourmands : carburant +30 %",
                        "Chaque perte coûte très cher"},
         .cout_unites = 1.0,
         .cout_batiments = 1.0,
         .usines = 1.0,
         .atelier = 1.0,
         .xp = 1.0,
         .niveau_infanterie = 1,
         .camouflage = 1.0,
         .vision = 1.15,
         .carburant = 1.3,
         .pv = 1.0,
         .places = {},
         .unites = {"bastion", "furet", "fusiliers", "eclaireurs", "sapeurs", "grele", "hulotte", "echo", "grive",
                    "castor", "bison", "taupe", "frelon", "ombres", "effraie"},
         .depart = {"bastion", "bastion", "furet", "furet", "echo", "grive", "castor", "frelon"},
         .reserve = {"bastion", "furet", "ombres", "fusiliers", "fusiliers", "fusiliers", "sapeurs", "taupe", "hulotte",
                     "eclaireurs", "grele"},
         .rapide_en_plus = {"fusiliers", "fusiliers", "fusiliers", "sapeurs", "taupe", "hulotte", "eclaireurs", "grele",
                            "effraie"},
         .capacites = {"appui", "speciales", "rodeuses"},
         .lanceurs = {{"furet", 1}, {"ombres", 1}},
         .appui_degats = 550.0,
         .appui_delai = 4.0,
         .appui_recharge = 75.0,
         .appui_rayon = 14.0,
         .appui_eclats = 0.35,
     }},
    {"vargen",
     Faction{
         .nom = "Compagnie Vargen",
         .court = "Vargen",
         .archetype = "Mercenaires",
         .couleur = Couleur(0.72f, 0.45f, 0.95f),
         .palette = {Couleur(0.42f, 0.43f, 0.44f), Couleur(0.24f, 0.25f, 0.26f), Couleur(0.66f, 0.36f, 0.95f),
                     Couleur(0.2f, 0.2f, 0.21f)},
         .texte = "Armée privée : assauts rapides, achète ce qu'il lui faut, payée à l'objectif.",
         .forces = {"Prix du marché : unités 20 % moins chères", "Infanterie d'assaut au niveau Confirmé",
                    "Prime en matières pour chaque objectif pris", "Blindés achetés (Tarkan)",
                    "Forces spéciales et munitions rôdeuses"},
         .faiblesses = {"Peu d'usines : cadence −25 %, atelier −25 %", "Moral : sans rations, dégâts −25 %"},
         .cout_unites = 0.8,
         .cout_batiments = 1.0,
         .usines = 0.75,
         .atelier = 0.75,
         .xp = 1.0,
         .niveau_infanterie = 2,
         .camouflage = 1.0,
         .vision = 1.0,
         .carburant = 1.0,
         .pv = 1.0,
         .places = {{"legeres", 1}, {"infanterie", 1}},
         .unites = {"assaut", "eclaireurs", "sapeurs", "chacal", "furet", "tarkan_v", "grele", "marteau", "grive",
                    "castor", "bison", "taupe", "ombres", "effraie"},
         .depart = {"assaut", "assaut", "chacal", "furet", "tarkan_v", "tarkan_v", "grive", "castor"},
         .reserve = {"assaut", "tarkan_v", "ombres", "sapeurs", "taupe", "marteau", "eclaireurs", "grele"},
         .rapide_en_plus = {"sapeurs", "taupe", "marteau", "eclaireurs", "grele", "effraie"},
         .capacites = {"primes", "speciales", "rodeuses"},
         .lanceurs = {{"assaut", 1}, {"chacal", 1}, {"ombres", 1}},
         .prime = CoutRessources{{"kervo", 40.0}, {"carburant", 20.0}, {"munitions", 20.0}},
         .moral_faim = 0.75,
     }},
    {"shenlan",
     Faction{
         .nom = "Dominion de Shenlan",
         .court = "Shenlan",
         .archetype = "Empire industriel",
         .couleur = Couleur(0.25f, 0.85f, 0.72f),
         .palette = {Couleur(0.47f, 0.52f, 0.5f), Couleur(0.28f, 0.32f, 0.31f), Couleur(0.15f, 0.8f, 0.66f),
                     Couleur(0.22f, 0.23f, 0.23f)},
         .texte = "Le nombre et l'industrie : usines rapides, chars moyens nombreux, essaims de drones, brouillage.",
         .forces = {"Usines +30 %, atelier +40 %", "Unités et bâtiments 20 % moins chers", "Essaims de petits drones",
                    "Brouillage puissant (Sirène, brouillage total)", "Munitions rôdeuses nombreuses et moins chères"},
         .faiblesses = {"Expérience 30 % plus lente", "Qualité individuelle faible : −10 % de PV",
                        "Pas de forces spéciales"},
         .cout_unites = 0.8,
         .cout_batiments = 0.8,
         .usines = 1.3,
         .atelier = 1.4,
         .xp = 0.7,
         .niveau_infanterie = 1,
         .camouflage = 1.0,
         .vision = 1.0,
         .carburant = 1.0,
         .pv = 0.9,
         .places = {{"lourdes", 1}},
         .unites = {"lancier", "furet", "fantassins", "eclaireurs", "sapeurs", "grele", "averse", "sirene", "grive",
                    "essaim", "castor", "bison", "taupe", "effraie"},
         .depart = {"furet", "furet", "lancier", "lancier", "lancier", "sirene", "grive", "castor", "essaim"},
         .reserve = {"lancier", "lancier", "fantassins", "fantassins", "fantassins", "sapeurs", "taupe", "averse",
                     "eclaireurs", "grele"},
         .rapide_en_plus = {"fantassins", "fantassins", "fantassins", "sapeurs", "taupe", "averse", "eclaireurs",
                            "grele", "effraie"},
         .capacites = {"brouillage", "rodeuses"},
         .lanceurs = {{"furet", 2}, {"lancier", 1}},
         .genie_construit = 1.4,
         .brouillage_duree = 12.0,
         .brouillage_recharge = 60.0,
         .brouillage_vision = 0.4,
         .brouillage_rayon = 480.0,
     }},
};

const ReglagesSpeciales Factions::SPECIALES = {
    .marche = 2.0,
    .courir = 3.0,
    .vision_deguise = 0.6,
    .furtivite = 0.55,
    .rayon_demasque = 60.0,
    .chance_demasque = 0.08,
    .immobile_delai = 2.0,
    .rayon_chiens = 90.0,
    .marque_duree = 6.0,
    .marque_bonus = 1.25,
    .niveau = 2,
};

const ReglagesRodeuse Factions::RODEUSE = {
    .cout = {{"composants", 14.0}, {"terres_rares", 8.0}},
    .duree = 150.0,
    .rayon_zone = 300.0,
    .rayon_marque = 400.0,
    .civils = 20.0,
    .chute_brouillee = 6.0,
};

std::string Factions::joueur = Factions::DEFAUT;

bool Factions::existe(std::string_view f) { return DONNEES.find(std::string(f)) != DONNEES.end(); }

const Faction& Factions::d(std::string_view f) {
  const std::string cle = f.empty() ? joueur : std::string(f);
  auto it = DONNEES.find(cle);
  return it != DONNEES.end() ? it->second : DONNEES.at(DEFAUT);
}

double Factions::val(std::string_view cle, std::string_view f) {
  auto it = lecteurs().find(cle);
  if (it == lecteurs().end()) return 1.0;
  return it->second(d(f)).value_or(1.0);
}

const std::string& Factions::nom(std::string_view f) { return d(f).nom; }
const std::string& Factions::court(std::string_view f) { return d(f).court; }
const moteur::Couleur& Factions::couleur(std::string_view f) { return d(f).couleur; }
const PaletteFaction& Factions::palette(std::string_view f) { return d(f).palette; }

bool Factions::a_capacite(std::string_view capacite, std::string_view f) {
  const auto& c = d(f).capacites;
  return std::find(c.begin(), c.end(), capacite) != c.end();
}

CoutRessources Factions::cout_rodeuse(std::string_view f) {
  const double m = d(f).cout_unites;
  CoutRessources r;
  for (const auto& [ressource, quantite] : RODEUSE.cout) r[ressource] = std::round(quantite * m);
  return r;
}

bool Factions::est_infanterie(std::string_view type) {
  static const std::array<std::string_view, 7> PIED = {"combattants", "assaut",    "fusiliers", "fantassins",
                                                       "sapeurs",     "pionniers", "eclaireurs"};
  return std::find(PIED.begin(), PIED.end(), type) != PIED.end();
}

}  // namespace jeu
