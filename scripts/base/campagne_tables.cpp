// Tables constantes de l'économie de la base arrière.
#include "scripts/base/campagne.h"

namespace jeu {

// Gathers the constant data of the rear base economy: resources, factories with their recipes,
// buildings, vehicles, research, map fields and harvesters. The tables refer to one another
// through plain string keys, and nothing in the shown code checks that a key used in one exists in
// another, so a new entry usually means touching several tables. Matter runs from the fields and
// deposits through the recipes of USINES to products, which buildings and vehicles then list as
// costs. The maps give lookup by key, while the ORDRE_ vectors hold a chosen order, since a
// std::map iterates alphabetically. Definition order matters too: four tables are computed from
// earlier ones during static initialisation.
const std::vector<std::string> Campagne::RESSOURCES = {"minerai",   "petrole",   "nourriture", "terres_rares",
                                                       "kervo",     "carburant", "explosifs",  "munitions",
                                                       "composants", "rations",  "energie"};
// MATIERES followed by PRODUITS gives exactly RESSOURCES, in the same order. A resource added to
// one of the two has to be added to RESSOURCES as well, otherwise colonne_nombre gives it no
// stock.
const std::vector<std::string> Campagne::MATIERES = {"minerai", "petrole", "nourriture", "terres_rares"};
const std::vector<std::string> Campagne::PRODUITS = {"kervo",      "carburant", "explosifs", "munitions",
                                                     "composants", "rations",   "energie"};

// Each card repeats its map key as first field, so the two must be changed together. The two
// numbers are stock_base, then depart: minerai has 1200 and 500. "hommes" has a card but is absent
// from RESSOURCES, so it gets a name and a partitive form yet no entry in STOCK_BASE or
// STOCKS_DEPART.
const std::map<std::string, FicheRessource> Campagne::INFOS_RESSOURCES = {
    {"minerai", {"minerai", "Minerai", "du minerai", 1200, 500}},
    {"petrole", {"petrole", "Pétrole", "du pétrole", 1200, 500}},
    {"nourriture", {"nourriture", "Nourriture", "de la nourriture", 1200, 400}},
    {"terres_rares", {"terres_rares", "Terres rares", "des terres rares", 150, 40}},
    {"kervo", {"kervo", "Kervo", "de l'kervo", 2000, 1500}},
    {"carburant", {"carburant", "Carburant", "du carburant", 1500, 600}},
    {"explosifs", {"explosifs", "Explosifs", "des explosifs", 500, 80}},
    {"munitions", {"munitions", "Munitions", "des munitions", 1500, 600}},
    {"composants", {"composants", "Composants", "des composants", 500, 200}},
    {"rations", {"rations", "Rations", "des rations", 1200, 600}},
    {"energie", {"energie", "Énergie", "de l'énergie", 600, 300}},
    {"hommes", {"hommes", "Population", "des hommes", 0, HOMMES_DEPART}},
};

namespace {
// Takes a pointer to member, so one function can pull any text column out of the cards. It walks
// the whole of INFOS_RESSOURCES, and therefore keeps "hommes".
std::map<std::string, std::string> colonne_texte(std::string FicheRessource::*champ) {
  std::map<std::string, std::string> m;
  for (const auto& [cle, f] : Campagne::INFOS_RESSOURCES) m[cle] = f.*champ;
  return m;
}
// Unlike colonne_texte, this walks RESSOURCES and so leaves "hommes" out of the result.
Stock colonne_nombre(double FicheRessource::*champ) {
  Stock m;
  // at() throws when a name in RESSOURCES has no card. This runs during static initialisation,
  // where nothing can catch the exception, so the program would end before main.
  for (const auto& cle : Campagne::RESSOURCES) m[cle] = Campagne::INFOS_RESSOURCES.at(cle).*champ;
  return m;
}
}  // namespace

// This table and the next three must stay below RESSOURCES and INFOS_RESSOURCES. Static objects of
// one source file are built in the order of their definitions, so moving these up would make them
// read maps that are not constructed yet.
const std::map<std::string, std::string> Campagne::NOMS_RES = colonne_texte(&FicheRessource::nom);
const std::map<std::string, std::string> Campagne::PARTITIF = colonne_texte(&FicheRessource::partitif);
// For carburant this gives 1500, and STOCKS_DEPART gives 600. Both come from the same card, so
// figures are changed in INFOS_RESSOURCES and not here.
const Stock Campagne::STOCK_BASE = colonne_nombre(&FicheRessource::stock_base);
const Stock Campagne::STOCKS_DEPART = colonne_nombre(&FicheRessource::depart);

// Links a deposit building to the raw material it yields. Terres rares have no deposit building,
// neither here nor among the sites.
const std::map<std::string, std::string> Campagne::GISEMENTS_BASE = {
    {"mine", "minerai"}, {"puits", "petrole"}, {"ferme", "nourriture"}};

// A card holds the inputs, the fallback inputs, the outputs, then cycles per second, energy per
// second and solar energy per second, all for one level. A level 1 fonderie with a multiplier of 1
// runs 0.15 * 60 = 9 cycles a minute: 18 minerai in, 9 kervo out, 0.05 * 60 = 3 energie burnt.
// Only the centrale has a fallback recipe and a solar share. Quantities must not be zero, because
// _cycles_possibles and _sortie_pleine divide by them.
const std::map<std::string, FicheUsine> Campagne::USINES = {
    {"centrale", {{{"petrole", 1}}, {{"carburant", 1}}, {{"energie", 3}}, 0.1, 0.0, 0.03}},
    {"fonderie", {{{"minerai", 2}}, {}, {{"kervo", 1}}, 0.15, 0.05, 0.0}},
    {"raffinerie", {{{"petrole", 1}}, {}, {{"carburant", 1}}, 0.15, 0.05, 0.0}},
    {"chimie", {{{"petrole", 1}, {"minerai", 1}}, {}, {{"explosifs", 1}}, 0.08, 0.05, 0.0}},
    {"usine", {{{"explosifs", 1}}, {}, {{"munitions", 3}}, 0.08, 0.05, 0.0}},
    {"electronique", {{{"kervo", 1}, {"terres_rares", 1}}, {}, {{"composants", 2}}, 0.03, 0.06, 0.0}},
    {"intendance", {{{"nourriture", 1}}, {}, {{"rations", 2}}, 0.1, 0.03, 0.0}},
};
// Producers stand ahead of the factories that use their product: the centrale before everything
// that burns energie, fonderie before electronique, chimie before usine. The one exception is
// carburant, which the centrale takes as a fallback although the raffinerie comes after it. Its
// keys must match those of USINES, as _usine looks them up with at().
const std::vector<std::string> Campagne::ORDRE_USINES = {"centrale", "fonderie",     "raffinerie", "chimie",
                                                         "usine",    "electronique", "intendance"};
// The first two texts must stay identical, accents included, to the ones _gisements and _usine
// write into etats, since the link between them is the text itself.
const std::vector<std::string> Campagne::_IMMEDIATS = {"arrêtée par vous", "à construire", ""};

// The outputs of USINES turned round, from product to factory. It is written by hand, so a recipe
// whose output changes must be changed here too. Its keys are the names in PRODUITS.
const std::map<std::string, std::string> Campagne::PRODUCTEUR = {
    {"kervo", "fonderie"},       {"carburant", "raffinerie"}, {"explosifs", "chimie"}, {"munitions", "usine"},
    {"composants", "electronique"}, {"rations", "intendance"}, {"energie", "centrale"}};
// Names one factory per raw material even where several consume it: petrole also feeds the
// centrale and the chimie, and minerai feeds the chimie. Terres rares have no entry, so a lookup
// must allow for a missing key.
const std::map<std::string, std::string> Campagne::RECEVEUR = {
    {"minerai", "fonderie"}, {"petrole", "raffinerie"}, {"nourriture", "intendance"}};
// Ready-made phrases, article included, for where a raw material is found on the map. The keys are
// those of MATIERES.
const std::map<std::string, std::string> Campagne::SOURCE_CARTE = {
    {"minerai", "une mine ou la carrière"},
    {"petrole", "le dépôt de carburant"},
    {"nourriture", "l'entrepôt de vivres"},
    {"terres_rares", "le gisement de terres rares (centre)"}};
// The same places as SOURCE_CARTE with the preposition merged in. French contracts "de le" into
// "du" and elides before a vowel, so putting "de " in front of the other table's text would give
// wrong phrases. The two tables have to be edited together.
const std::map<std::string, std::string> Campagne::SOURCE_CARTE_DE = {
    {"minerai", "d'une mine ou de la carrière"},
    {"petrole", "du dépôt de carburant"},
    {"nourriture", "de l'entrepôt de vivres"},
    {"terres_rares", "du gisement de terres rares (centre)"}};

// The second field sorts the buildings: the seven marked "usine" have the same keys as USINES, and
// the ones marked "gisement" are those of GISEMENTS_BASE plus the four sites of SITES. The
// centrale lists kervo alone, with no energie, so the building that produces energie does not
// itself ask for it.
const std::map<std::string, FicheBatiment> Campagne::BATIMENTS = {
    {"mine", {"Petite mine", "gisement", "extrait un filet de minerai (gisement pauvre)", {{"kervo", 40}}, 20}},
    {"puits", {"Petit puits", "gisement", "pompe un filet de pétrole (gisement pauvre)", {{"kervo", 50}}, 20}},
    {"ferme", {"Fermes", "gisement", "cultivent un peu de nourriture", {{"kervo", 30}}, 15}},
    {"centrale",
     {"Centrale", "usine", "brûle du pétrole pour l'énergie (petit solaire en appoint)", {{"kervo", 60}}, 15}},
    {"entrepot",
     {"Entrepôt", "autre", "plafonne les stocks de la base ; une partie est protégée", {{"kervo", 70}}, 20}},
    {"fonderie", {"Fonderie", "usine", "minerai → kervo", {{"kervo", 60}, {"energie", 10}}, 20}},
    {"raffinerie", {"Raffinerie", "usine", "pétrole → carburant", {{"kervo", 70}, {"energie", 20}}, 20}},
    {"chimie",
     {"Usine chimique",
      "usine",
      "pétrole + minerai → explosifs",
      {{"kervo", 80}, {"composants", 5}, {"energie", 20}},
      25}},
    {"usine", {"Usine de munitions", "usine", "explosifs → munitions", {{"kervo", 80}, {"energie", 20}}, 20}},
    {"electronique",
     {"Usine d'électronique",
      "usine",
      "kervo + terres rares → composants",
      {{"kervo", 90}, {"composants", 10}, {"energie", 30}},
      30}},
    {"intendance", {"Intendance", "usine", "nourriture → rations (cuisines, conserves)", {{"kervo", 40}}, 15}},
    {"caserne",
     {"Caserne",
      "autre",
      "logements : la population grandit lentement jusqu'à leur capacité (1 ration par recrue)",
      {{"kervo", 60}, {"rations", 30}},
      20}},
    {"atelier",
     {"Atelier blindé",
      "autre",
      "produit et répare les véhicules",
      {{"kervo", 120}, {"composants", 10}, {"energie", 30}},
      30}},
    {"entrainement",
     {"Centre d'entraînement",
      "autre",
      "donne de l'expérience aux unités au repos (jusqu'à Aguerri), s'il y a des rations",
      {{"kervo", 90}, {"rations", 30}},
      25}},
    {"recherche",
     {"Centre de recherche",
      "autre",
      "étudie les technologies",
      {{"kervo", 100}, {"composants", 20}, {"energie", 40}},
      30}},
    {"site_1",
     {"Puits découvert", "gisement", "petit gisement de pétrole trouvé par la prospection", {{"kervo", 50}}, 20}},
    {"site_2",
     {"Mine découverte", "gisement", "petit filon de minerai trouvé par la prospection", {{"kervo", 40}}, 20}},
    {"site_3",
     {"Terres agricoles", "gisement", "petites terres cultivables trouvées par la prospection", {{"kervo", 30}}, 15}},
    {"site_4",
     {"Carrière découverte", "gisement", "petit filon de minerai trouvé par la prospection", {{"kervo", 40}}, 20}},
};
// Holds every key of BATIMENTS except site_1 to site_4, which come from SITES. A new ordinary
// building needs its card and a place in this list.
const std::vector<std::string> Campagne::ORDRE_BATIMENTS = {
    "mine",  "puits",        "ferme",      "centrale", "entrepot", "fonderie",     "raffinerie", "chimie",
    "usine", "electronique", "intendance", "caserne",  "atelier",  "entrainement", "recherche"};
const std::vector<std::string> Campagne::A_CONSTRUIRE = {"entrainement", "recherche"};

// The last two fields are French agreement endings, first for the building's name, then for the
// field's: site_2 has "e" for "Mine découverte", and site_1 has "e" in the other place for "Nappe
// lointaine". The raw material must agree with the CHAMPS entry that carries the same site key, as
// with petrole for site_1 and nappe_5.
const std::vector<FicheSite> Campagne::SITES = {
    {"site_1", "petrole", "", "e"},        // Puits découvert, Nappe lointaine
    {"site_2", "minerai", "e", ""},        // Mine découverte, Filon lointain
    {"site_3", "nourriture", "es", "es"},  // Terres agricoles, Terres lointaines
    {"site_4", "minerai", "e", "e"}};      // Carrière découverte, Carrière lointaine
const Quantites Campagne::PROSPECTION_COUT = {{"carburant", 20}};

// The second field must be a key of CATEGORIES, and the vehicle must also appear in that
// category's own list, so moving one between categories takes two edits. Costs draw on products
// and terres rares, never on minerai, petrole, nourriture, carburant or energie. Ranges quoted in
// the descriptions, such as 120 to 750 m for the Pilon, are only text: the card has no field for
// them, so rewording one changes no behaviour here.
const std::map<std::string, FicheVehicule> Campagne::VEHICULES = {
    {"bastion", {"Bastion M7", "lourdes", "char lourd", {{"kervo", 120}, {"composants", 20}}, 40, 4}},
    {"furet", {"Furet", "legeres", "blindé léger de reconnaissance", {{"kervo", 50}}, 20, 3}},
    {"echo", {"Écho", "appui", "camion brouilleur", {{"kervo", 50}, {"composants", 15}}, 25, 3}},
    {"grive", {"Grive", "appui", "drone de reconnaissance", {{"composants", 10}, {"terres_rares", 5}}, 15, 2}},
    {"castor", {"Castor", "appui", "transport terrestre (ravitaillement)", {{"kervo", 50}}, 20, 2}},
    {"bison",
     {"Bison", "appui", "dépanneur : remorque les épaves jusqu'à la base déployable", {{"kervo", 60}}, 20, 2}},
    {"frelon",
     {"Frelon",
      "aeriens",
      "drone d'attaque : une frappe, puis retour à la base déployable pour être rechargé",
      {{"composants", 15}, {"terres_rares", 8}},
      25,
      2}},
    {"combattants",
     {"Combattants",
      "infanterie",
      "groupe d'infanterie légère, pose des mines",
      {{"rations", 30}, {"kervo", 10}},
      15,
      6}},
    {"assaut",
     {"Assaut Vargen",
      "infanterie",
      "infanterie d'assaut aguerrie (démarre Confirmé)",
      {{"rations", 40}, {"kervo", 20}, {"munitions", 20}},
      20,
      6}},
    {"fusiliers",
     {"Fusiliers",
      "infanterie",
      "groupe d'infanterie de ligne (Arvel) : se retranche, forme des sections",
      {{"rations", 35}, {"kervo", 10}, {"munitions", 10}},
      15,
      6}},
    {"fantassins",
     {"Fantassins",
      "infanterie",
      "groupe d'infanterie de ligne (Shenlan) : se retranche, forme des sections",
      {{"rations", 30}, {"kervo", 8}},
      12,
      6}},
    {"sapeurs",
     {"Sapeurs",
      "infanterie",
      "génie de combat : épaulements, fossés antichars, barbelés, déminage",
      {{"rations", 25}, {"kervo", 15}, {"explosifs", 10}},
      18,
      5}},
    {"pionniers",
     {"Pionniers",
      "infanterie",
      "génie de combat du Zarakh : creuse vite, quelques gabions",
      {{"rations", 25}, {"kervo", 10}, {"explosifs", 8}},
      15,
      5}},
    {"chacal", {"Chacal", "legeres", "pick-up armé, rapide, pose des mines (Zarakh)", {{"kervo", 35}}, 12, 3}},
    {"tarkan_r",
     {"Tarkan récupéré", "lourdes", "vieux char moyen remis en état", {{"kervo", 90}, {"composants", 8}}, 35, 3}},
    {"tarkan_v",
     {"Tarkan acheté", "lourdes", "char moyen acheté au marché", {{"kervo", 110}, {"composants", 15}}, 38, 3}},
    {"lancier",
     {"Lancier", "lourdes", "char moyen de série, bon marché", {{"kervo", 90}, {"composants", 12}}, 30, 3}},
    {"sirene",
     {"Sirène",
      "appui",
      "brouilleur puissant (rayon 480 m), brouillage total",
      {{"kervo", 50}, {"composants", 20}},
      25,
      3}},
    {"essaim",
     {"Essaim",
      "aeriens",
      "essaim de petits drones : une frappe, recharge courte",
      {{"composants", 12}, {"terres_rares", 6}},
      20,
      2}},
    {"ombres",
     {"Ombres",
      "legeres",
      "forces spéciales : renseignement, déguisement en civils, marquage des cibles",
      {{"rations", 30}, {"munitions", 20}, {"composants", 10}},
      30,
      4}},
    {"taupe",
     {"Taupe",
      "appui",
      "engin du génie : pont, remparts de gabions, poste avancé",
      {{"kervo", 70}, {"composants", 8}},
      28,
      3}},
    {"pilon",
     {"Pilon",
      "lourdes",
      "mortier lourd sur pick-up (Zarakh) : tir indirect de 120 à 750 m",
      {{"kervo", 40}, {"explosifs", 10}},
      18,
      4}},
    {"hulotte",
     {"Hulotte",
      "lourdes",
      "obusier automoteur chenillé (Arvel) : tir indirect de 200 à 1 300 m",
      {{"kervo", 110}, {"composants", 18}},
      38,
      5}},
    {"marteau",
     {"Marteau",
      "lourdes",
      "obusier automoteur à roues (Vargen) : tir indirect de 200 à 1 100 m",
      {{"kervo", 95}, {"composants", 14}},
      35,
      5}},
    {"averse",
     {"Averse",
      "lourdes",
      "lance-roquettes de masse (Shenlan) : salve de 12 roquettes de 350 à 1 400 m",
      {{"kervo", 80}, {"composants", 22}},
      34,
      4}},
    {"eclaireurs",
     {"Éclaireurs",
      "infanterie",
      "équipe d'éclaireurs : discrète, voit loin, désigne les zones pour les mortiers et l'artillerie",
      {{"rations", 25}, {"munitions", 10}, {"composants", 4}},
      16,
      4}},
    {"grele",
     {"Grêle",
      "lourdes",
      "mortier sur véhicule léger : tir indirect court et rapide de 80 à 600 m",
      {{"kervo", 35}, {"explosifs", 8}},
      16,
      3}},
    {"effraie",
     {"Effraie",
      "appui",
      "radar de contre-batterie : à l'arrêt, localise le départ des obus ennemis (secteur de 90° devant lui)",
      {{"kervo", 60}, {"composants", 30}},
      25,
      3}},
};
// Lists all 28 keys of VEHICULES, in the order in which the cards are written above. The map loses
// that order by sorting its keys, so a new vehicle has to be added here as well.
const std::vector<std::string> Campagne::ORDRE_VEHICULES = {
    "bastion", "furet",   "echo",     "grive",    "castor",  "bison",  "frelon", "combattants", "assaut",  "fusiliers",
    "fantassins", "sapeurs", "pionniers", "chacal", "tarkan_r", "tarkan_v", "lancier", "sirene", "essaim", "ombres",
    "taupe",   "pilon",   "hulotte",  "marteau",  "averse",  "eclaireurs", "grele", "effraie"};
// Contains 17 vehicles: the whole of "legeres" and "lourdes", and "infanterie" without sapeurs and
// pionniers. Nothing from "appui" or "aeriens" is in it, so the frelon and the essaim are left out
// although they strike.
const std::vector<std::string> Campagne::COMBAT = {
    "bastion", "furet",    "combattants", "assaut", "fusiliers", "fantassins", "chacal",  "tarkan_r", "tarkan_v",
    "lancier", "ombres",   "pilon",       "hulotte", "marteau",  "averse",     "eclaireurs", "grele"};

// The first list holds vehicle keys and, over the five categories, names each entry of VEHICULES
// exactly once. The second list holds display names, such as "Médical", that have no card in
// VEHICULES, so they must not be used as keys there.
const std::vector<FicheCategorie> Campagne::CATEGORIES = {
    {"legeres", "Unités légères", 3, {"furet", "chacal", "ombres"}, {"Infanterie motorisée"}},
    {"infanterie",
     "Infanterie et génie à pied",
     4,
     {"combattants", "assaut", "fusiliers", "fantassins", "sapeurs", "pionniers", "eclaireurs"},
     {"Équipe antichar"}},
    {"lourdes",
     "Blindés et artillerie",
     4,
     {"bastion", "tarkan_r", "tarkan_v", "lancier", "pilon", "grele", "hulotte", "marteau", "averse"},
     {"Défense antiaérienne"}},
    {"appui",
     "Unités d'appui",
     4,
     {"echo", "sirene", "effraie", "grive", "castor", "bison", "taupe"},
     {"Médical", "Transport aérien"}},
    {"aeriens", "Drones d'attaque, hélicoptères, avions", 2, {"frelon", "essaim"}, {"Hélicoptère", "Avion"}},
};

// The key is written twice, as map key and inside the card, and both must match. The 15 % bonus
// appears here only in the description, not as a number of its own.
const std::map<std::string, FicheRecherche> Campagne::RECHERCHES = {
    {"blindage",
     {"blindage",
      "Blindage composite",
      "+15 % de points de vie pour les Bastion",
      {{"kervo", 100}, {"composants", 20}, {"energie", 40}},
      40}},
};

// As with RECHERCHES, the key is repeated inside the card. The 6 minutes mentioned in the
// description are text and must be kept in step by hand.
const std::map<std::string, FicheConfort> Campagne::CONFORT = {
    {"reconstitution",
     {"reconstitution",
      "Doctrine de reconstitution",
      "rend tout de suite les emplacements perdus (sinon ils reviennent seuls après 6 min)",
      60,
      {{"kervo", 300}, {"carburant", 150}}}},
};

// Ordered from lowest to highest, so position 0 is "Recrue" and position 4 is "Élite". The
// descriptions of the entrainement building and of the assaut vehicle quote "Aguerri" and
// "Confirmé" and need the same change if a name is altered.
const std::vector<std::string> Campagne::NOMS_NIVEAUX = {"Recrue", "Confirmé", "Aguerri", "Vétéran", "Élite"};
const Quantites Campagne::COUT_AMELIORATION_BASE = {{"kervo", 40}, {"composants", 10}};
const Quantites Campagne::CONFISCATION_TUE = {{"kervo", 20.0}, {"carburant", 10.0}};

// --- Carte de la base ---

const std::map<std::string, GenreChamp> Campagne::CHAMP_GENRES = {
    {"minerai", {"Filon de minerai", 900, 0.04, 34}},
    {"petrole", {"Nappe de pétrole", 900, 0.04, 30}},
    {"nourriture", {"Champ cultivé", 600, 0.08, 36}},
};

// Each raw material must have an entry in CHAMP_GENRES. The last four fields carry a key of SITES
// and lie more than 600 units out on the first axis, while the twelve others stay within 450 on
// both axes.
const std::vector<FicheChamp> Campagne::CHAMPS = {
    {"filon_1", "minerai", {-420, -175}, "Filon des Ronces", ""},
    {"filon_2", "minerai", {-250, -335}, "Filon du Corbeau", ""},
    {"filon_3", "minerai", {20, -345}, "Filon de la Butte", ""},
    {"filon_4", "minerai", {300, -330}, "Filon des Trois-Pierres", ""},
    {"nappe_1", "petrole", {-445, 185}, "Nappe du Marais", ""},
    {"nappe_2", "petrole", {-250, 335}, "Nappe des Saules", ""},
    {"nappe_3", "petrole", {420, 205}, "Nappe de la Combe", ""},
    {"nappe_4", "petrole", {445, -125}, "Nappe du Vieux-Puits", ""},
    {"champ_1", "nourriture", {-400, 60}, "Champ du Moulin", ""},
    {"champ_2", "nourriture", {-100, 300}, "Champ des Haies", ""},
    {"champ_3", "nourriture", {150, 300}, "Champ du Gué", ""},
    {"champ_4", "nourriture", {430, 45}, "Champ de l'Est", ""},
    {"nappe_5", "petrole", {-690, -60}, "Nappe lointaine", "site_1"},
    {"filon_5", "minerai", {660, -300}, "Filon lointain", "site_2"},
    {"champ_5", "nourriture", {650, 290}, "Terres lointaines", "site_3"},
    {"filon_6", "minerai", {-640, -430}, "Carrière lointaine", "site_4"},
};

// Two opposite corners, the smaller coordinates first, giving a rectangle of 500 by 286. All the
// points of CHAMPS fall outside it and those of QUAIS inside, which is worth checking again when a
// point is moved.
const Point Campagne::CEINTURE[2] = {{-250.0, -150.0}, {250.0, 136.0}};

// The fonderie and the intendance share one point, so two different keys can lead to the same
// place. Each factory named in RECEVEUR has an entry, and the entrepot has one in addition.
const std::map<std::string, Point> Campagne::QUAIS = {
    {"fonderie", {-112, -3}}, {"intendance", {-112, -3}}, {"raffinerie", {-56, -3}}, {"entrepot", {112, -57}}};

// --- Moissonneuses ---

const std::map<std::string, FicheMoissonneuse> Campagne::MOISSONNEUSES = {
    {"rocaille",
     {"Rocaille",
      "foreuse-benne : abat le minerai des filons et le porte à la fonderie",
      "minerai",
      25,
      0.5,
      9,
      6,
      {{"kervo", 60}},
      25}},
    {"naphtine",
     {"Naphtine",
      "camion-citerne de pompage : pompe le pétrole des nappes et le porte à la raffinerie",
      "petrole",
      25,
      0.6,
      10,
      6,
      {{"kervo", 70}},
      25}},
    {"glaneuse",
     {"Glaneuse",
      "moissonneuse agricole : récolte les champs et porte le grain à l'intendance",
      "nourriture",
      25,
      0.5,
      9,
      6,
      {{"kervo", 50}},
      25}},
};
const std::vector<std::string> Campagne::ORDRE_MOISSONNEUSES = {"rocaille", "naphtine", "glaneuse"};
// A repeated key stands for one more machine, so the list gives five: two rocaille, two naphtine
// and one glaneuse. A set would lose the duplicates.
const std::vector<std::string> Campagne::MOISSONNEUSES_DEPART = {"rocaille", "rocaille", "naphtine", "naphtine",
                                                                 "glaneuse"};
// The raw material field of MOISSONNEUSES turned round, so both must change together. Its three
// keys are also those of RECEVEUR and CHAMP_GENRES; terres rares are in none of them.
const std::map<std::string, std::string> Campagne::MOISS_PAR_MATIERE = {
    {"minerai", "rocaille"}, {"petrole", "naphtine"}, {"nourriture", "glaneuse"}};

}  // namespace jeu
