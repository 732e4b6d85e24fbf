#include "scripts/commun/factions.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace jeu {

using moteur::Couleur;

namespace {

Faction zarakh() {
  Faction f;
  f.nom = "Fraternité du Zarakh";
  f.court = "Zarakh";
  f.archetype = "Insurgés";
  f.couleur = Couleur(0.95f, 0.68f, 0.16f);
  f.palette = {Couleur(0.64f, 0.55f, 0.4f), Couleur(0.38f, 0.32f, 0.23f), Couleur(0.95f, 0.62f, 0.1f),
               Couleur(0.27f, 0.24f, 0.2f)};
  f.texte = "Guérilla : nombreux, mobiles et invisibles à l'arrêt. Embuscades et mines sur les routes.";
  f.forces = {"Unités 30 % moins chères",
              "Caches : invisibles à l'arrêt (bois, village, hauteurs)",
              "Mines sur les routes et la MSR ennemie",
              "Camouflage : repérés 25 % plus près",
              "Carburant −30 %",
              "Forces spéciales (Ombres) déguisées en civils"};
  f.faiblesses = {"Pas d'aviation ni de drones (ni rôdeuses)", "Électronique faible : capteurs −15 %",
                  "Blindage faible : −15 % de PV"};
  f.cout_unites = 0.7;
  f.cout_batiments = 1.0;
  f.usines = 1.0;
  f.atelier = 1.0;
  f.xp = 1.0;
  f.genie_creuse = 1.5;
  f.genie_construit = 0.5;
  f.niveau_infanterie = 1;
  f.camouflage = 0.75;
  f.vision = 0.85;
  f.carburant = 0.7;
  f.pv = 0.85;
  f.places = {{"legeres", 1}, {"infanterie", 2}, {"lourdes", -1}, {"aeriens", -2}};
  f.unites = {"combattants", "eclaireurs", "pionniers", "chacal", "tarkan_r", "pilon", "castor", "bison", "ombres"};
  f.depart = {"combattants", "combattants", "combattants", "chacal", "chacal", "tarkan_r", "tarkan_r", "castor"};
  f.reserve = {"combattants", "chacal", "ombres", "pionniers", "pilon", "eclaireurs"};
  f.rapide_en_plus = {"pionniers", "pilon", "eclaireurs"};
  f.capacites = {"caches", "mines", "speciales"};
  f.lanceurs = {};
  f.cache_delai = 3.0;
  f.cache_rayon = 40.0;
  f.mines_par_unite = 3;
  f.mine_degats = 380.0;
  f.mine_rayon = 7.0;
  f.poseurs = std::vector<std::string>{"combattants", "chacal"};
  return f;
}

Faction arvel() {
  Faction f;
  f.nom = "Ligue d'Arvel";
  f.court = "Arvel";
  f.archetype = "Superpuissance";
  f.couleur = Couleur(0.45f, 0.7f, 1.0f);
  f.palette = {Couleur(0.7f, 0.62f, 0.46f), Couleur(0.42f, 0.38f, 0.3f), Couleur(0.16f, 0.42f, 0.95f),
               Couleur(0.25f, 0.24f, 0.22f)};
  f.texte = "Peu d'unités, très chères, technologie supérieure : capteurs, drones et appui de précision.";
  f.forces = {"Meilleurs capteurs : +15 % de portée", "Appui de précision sur une cible repérée",
              "Drones de reconnaissance et d'attaque", "Char lourd Bastion M7",
              "Forces spéciales et munitions rôdeuses"};
  f.faiblesses = {"Unités les plus chères (prix de référence)", "Blindés gourmands : carburant +30 %",
                  "Chaque perte coûte très cher"};
  f.cout_unites = 1.0;
  f.cout_batiments = 1.0;
  f.usines = 1.0;
  f.atelier = 1.0;
  f.xp = 1.0;
  f.niveau_infanterie = 1;
  f.camouflage = 1.0;
  f.vision = 1.15;
  f.carburant = 1.3;
  f.pv = 1.0;
  f.places = {};
  f.unites = {"bastion", "furet", "fusiliers", "eclaireurs", "sapeurs", "grele", "hulotte", "echo",
              "grive",   "castor", "bison",   "taupe",      "frelon",  "ombres", "effraie"};
  f.depart = {"bastion", "bastion", "furet", "furet", "echo", "grive", "castor", "frelon"};
  f.reserve = {"bastion", "furet", "ombres", "fusiliers", "fusiliers", "fusiliers",
               "sapeurs", "taupe", "hulotte", "eclaireurs", "grele"};
  f.rapide_en_plus = {"fusiliers", "fusiliers", "fusiliers", "sapeurs", "taupe",
                      "hulotte",   "eclaireurs", "grele",    "effraie"};
  f.capacites = {"appui", "speciales", "rodeuses"};
  f.lanceurs = {{"furet", 1}, {"ombres", 1}};
  f.appui_degats = 550.0;
  f.appui_delai = 4.0;
  f.appui_recharge = 75.0;
  f.appui_rayon = 14.0;
  f.appui_eclats = 0.35;
  return f;
}

Faction vargen() {
  Faction f;
  f.nom = "Compagnie Vargen";
  f.court = "Vargen";
  f.archetype = "Mercenaires";
  f.couleur = Couleur(0.72f, 0.45f, 0.95f);
  f.palette = {Couleur(0.42f, 0.43f, 0.44f), Couleur(0.24f, 0.25f, 0.26f), Couleur(0.66f, 0.36f, 0.95f),
               Couleur(0.2f, 0.2f, 0.21f)};
  f.texte = "Armée privée : assauts rapides, achète ce qu'il lui faut, payée à l'objectif.";
  f.forces = {"Prix du marché : unités 20 % moins chères", "Infanterie d'assaut au niveau Confirmé",
              "Prime en matières pour chaque objectif pris", "Blindés achetés (Tarkan)",
              "Forces spéciales et munitions rôdeuses"};
  f.faiblesses = {"Peu d'usines : cadence −25 %, atelier −25 %", "Moral : sans rations, dégâts −25 %"};
  f.cout_unites = 0.8;
  f.cout_batiments = 1.0;
  f.usines = 0.75;
  f.atelier = 0.75;
  f.xp = 1.0;
  f.niveau_infanterie = 2;
  f.camouflage = 1.0;
  f.vision = 1.0;
  f.carburant = 1.0;
  f.pv = 1.0;
  f.places = {{"legeres", 1}, {"infanterie", 1}};
  f.unites = {"assaut", "eclaireurs", "sapeurs", "chacal", "furet",  "tarkan_v", "grele",
              "marteau", "grive",     "castor",  "bison",  "taupe",  "ombres",   "effraie"};
  f.depart = {"assaut", "assaut", "chacal", "furet", "tarkan_v", "tarkan_v", "grive", "castor"};
  f.reserve = {"assaut", "tarkan_v", "ombres", "sapeurs", "taupe", "marteau", "eclaireurs", "grele"};
  f.rapide_en_plus = {"sapeurs", "taupe", "marteau", "eclaireurs", "grele", "effraie"};
  f.capacites = {"primes", "speciales", "rodeuses"};
  f.lanceurs = {{"assaut", 1}, {"chacal", 1}, {"ombres", 1}};
  f.prime = CoutRessources{{"kervo", 40.0}, {"carburant", 20.0}, {"munitions", 20.0}};
  f.moral_faim = 0.75;
  return f;
}

Faction shenlan() {
  Faction f;
  f.nom = "Dominion de Shenlan";
  f.court = "Shenlan";
  f.archetype = "Empire industriel";
  f.couleur = Couleur(0.25f, 0.85f, 0.72f);
  f.palette = {Couleur(0.47f, 0.52f, 0.5f), Couleur(0.28f, 0.32f, 0.31f), Couleur(0.15f, 0.8f, 0.66f),
               Couleur(0.22f, 0.23f, 0.23f)};
  f.texte = "Le nombre et l'industrie : usines rapides, chars moyens nombreux, essaims de drones, brouillage.";
  f.forces = {"Usines +30 %, atelier +40 %", "Unités et bâtiments 20 % moins chers", "Essaims de petits drones",
              "Brouillage puissant (Sirène, brouillage total)", "Munitions rôdeuses nombreuses et moins chères"};
  f.faiblesses = {"Expérience 30 % plus lente", "Qualité individuelle faible : −10 % de PV",
                  "Pas de forces spéciales"};
  f.cout_unites = 0.8;
  f.cout_batiments = 0.8;
  f.usines = 1.3;
  f.atelier = 1.4;
  f.xp = 0.7;
  f.genie_construit = 1.4;
  f.niveau_infanterie = 1;
  f.camouflage = 1.0;
  f.vision = 1.0;
  f.carburant = 1.0;
  f.pv = 0.9;
  f.places = {{"lourdes", 1}};
  f.unites = {"lancier", "furet",  "fantassins", "eclaireurs", "sapeurs", "grele", "averse",
              "sirene",  "grive",  "essaim",     "castor",     "bison",   "taupe", "effraie"};
  f.depart = {"furet", "furet", "lancier", "lancier", "lancier", "sirene", "grive", "castor", "essaim"};
  f.reserve = {"lancier", "lancier", "fantassins", "fantassins", "fantassins",
               "sapeurs", "taupe",   "averse",     "eclaireurs", "grele"};
  f.rapide_en_plus = {"fantassins", "fantassins", "fantassins", "sapeurs", "taupe",
                      "averse",     "eclaireurs", "grele",      "effraie"};
  f.capacites = {"brouillage", "rodeuses"};
  f.lanceurs = {{"furet", 2}, {"lancier", 1}};
  f.brouillage_duree = 12.0;
  f.brouillage_recharge = 60.0;
  f.brouillage_vision = 0.4;
  f.brouillage_rayon = 480.0;
  return f;
}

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
const std::map<std::string, Faction> Factions::DONNEES = {
    {"zarakh", zarakh()}, {"arvel", arvel()}, {"vargen", vargen()}, {"shenlan", shenlan()}};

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
