/*
 * Holds the table of unit types, turns one of its rows into a unit ready for battle, then answers
 * the questions orders and displays ask of that unit. configurer is the hinge: it gets the row
 * through donnees_de, as written or rescaled for a large map, copies starting values into the unit
 * and builds the role objects from the row's flags. Units of one type share the same constant row
 * through donnees, so whatever varies from one unit to another must live in the unit itself.
 * Before configurer runs, donnees points to an empty row. A unit may also live without a game or
 * terrain, in which case the queries that need them fall back on defaults.
 */
#include "scripts/combat/unite.h"

#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/maths/aleatoire.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"

namespace jeu {

namespace {

constexpr bool OUI = true;
constexpr bool NON = false;

// Une ligne dans l'ordre des colonnes de la table : identité, santé et mobilité, puis capteurs et arme,
// puis les clés facultatives.
TypeUnite ligne(std::string nom, double pv, double vitesse, double virage, double taille, bool lourd,
                std::array<double, 3> blindage, double vision, double portee, std::string arme, double degats,
                double recharge, double tourelle_vitesse, OptionsType options = {}) {
  TypeUnite t;
  // Only the OptionsType part of the row is assigned here. Keys the table does not name keep the
  // defaults of OptionsType, and the columns are then set one by one.
  static_cast<OptionsType&>(t) = std::move(options);
  t.nom = std::move(nom);
  t.pv = pv;
  t.vitesse = vitesse;
  t.virage = virage;
  t.taille = taille;
  t.lourd = lourd;
  t.blindage = blindage;
  t.vision = vision;
  t.portee = portee;
  t.arme = std::move(arme);
  t.degats = degats;
  t.recharge = recharge;
  t.tourelle_vitesse = tourelle_vitesse;
  return t;
}

// These option sets are shared by several rows, each of which receives its own copy. They must
// stay above TYPES: globals of one source file are initialised in order of definition, and
// building the table reads them.
const OptionsType ARTILLERIE{.artillerie = true};
const OptionsType RADAR_CB{.radar_cb = true};
const OptionsType INFANTERIE{.infanterie = true};
const OptionsType CARROUSEL{.carrousel = true};
// Being logistique keeps these works out of est_combattante, and being fixe keeps them from ever
// counting as immobilisee or receiving the consignes role.
const OptionsType OUVRAGE{.fixe = true, .logistique = true, .commandable = false, .structure = true};

// Fallback row for a unit not yet configured or of unknown type. It lets the methods dereference
// donnees without a null test, and it is a global because donnees_de returns a reference to it.
const TypeUnite TYPE_VIDE{};

}  // namespace

// clang-format off
const std::map<std::string, TypeUnite> Unite::TYPES = {
  //                 nom                          pv    vit.  virage taille lourd blindage (av, fl, ar)   vision portée arme            dégâts recharge tourelle
  {"bastion",       ligne("Bastion M7",               1000, 7.5,  40,  7,    OUI, {0.25, 0.55, 0.95}, 260, 460, "canon",        470, 6,    45)},
  {"tarkan",        ligne("Tarkan ZR-9",              760,  9.5,  52,  6.5,  OUI, {0.35, 0.7, 1},     240, 430, "canon",        430, 5,    50, CARROUSEL)},
  {"furet",         ligne("Furet",                    280,  15,   110, 5,    NON, {0.9, 1, 1},        470, 320, "mitrailleuse", 24,  0.45, 140)},
  {"echo",          ligne("Écho",                     320,  10,   55,  6,    NON, {1, 1, 1},          200, 0,   "",             0,   1,    30, {.brouillage = 300})},
  {"grive",         ligne("Grive",                    110,  32,   60,  4,    NON, {1, 1, 1},          600, 0,   "",             0,   1,    0,  {.aerien = true})},
  {"frelon",        ligne("Frelon",                   90,   38,   80,  4,    NON, {1, 1, 1},          350, 0,   "",             0,   1,    0,
                          {.aerien = true, .frappe = 420, .rechargement = 30, .distance_frappe = 45})},
  {"relais",        ligne("Base déployable",          2600, 0,    0,   17,   OUI, {0.5, 0.5, 0.5},    300, 0,   "",             0,   1,    0,
                          {.fixe = true, .logistique = true, .commandable = false})},
  {"mulet",         ligne("Mulet (camion de convoi)", 240,  10,   60,  6,    NON, {1, 1, 1},          160, 0,   "",             0,   1,    0,
                          {.logistique = true, .commandable = false})},
  {"castor",        ligne("Castor (ravitailleur)",    300,  10.5, 60,  6,    NON, {1, 1, 1},          180, 0,   "",             0,   1,    0,
                          {.ravitailleur = true, .carburant = 6000})},
  {"bison",         ligne("Bison (dépanneur)",        420,  9.5,  55,  6.5,  NON, {0.9, 1, 1},        180, 0,   "",             0,   1,    30, {.depanneur = true})},
  {"combattants",   ligne("Combattants",              200,  5.5,  140, 3.6,  NON, {1, 1, 1},          300, 260, "mitrailleuse", 14,  0.5,  220, INFANTERIE)},
  {"assaut",        ligne("Assaut Vargen",            240,  6,    140, 3.6,  NON, {1, 1, 1},          300, 280, "mitrailleuse", 18,  0.45, 220, INFANTERIE)},
  {"fusiliers",     ligne("Fusiliers",                220,  5.5,  140, 3.6,  NON, {1, 1, 1},          300, 280, "mitrailleuse", 16,  0.45, 220, INFANTERIE)},
  {"fantassins",    ligne("Fantassins",               190,  5.5,  140, 3.6,  NON, {1, 1, 1},          290, 260, "mitrailleuse", 14,  0.5,  220, INFANTERIE)},
  {"eclaireurs",    ligne("Éclaireurs",               150,  6,    150, 3.4,  NON, {1, 1, 1},          480, 240, "mitrailleuse", 10,  0.5,  220,
                          {.infanterie = true, .eclaireurs = true, .discret = true})},
  {"sapeurs",       ligne("Sapeurs",                  180,  5.5,  140, 3.6,  NON, {1, 1, 1},          260, 200, "mitrailleuse", 10,  0.5,  220,
                          {.infanterie = true, .genie = "combat"})},
  {"pionniers",     ligne("Pionniers",                170,  5.5,  140, 3.6,  NON, {1, 1, 1},          260, 200, "mitrailleuse", 10,  0.5,  220,
                          {.infanterie = true, .genie = "combat", .gabions = true})},
  {"taupe",         ligne("Taupe",                    420,  9,    50,  7,    NON, {0.8, 1, 1},        180, 0,   "",             0,   1,    30, {.genie = "construction"})},
  {"gabions",       ligne("Rempart de gabions",       900,  0,    0,   6,    OUI, {1, 1, 1},          0,   0,   "",             0,   1,    0,  OUVRAGE)},
  {"pont_genie",    ligne("Pont du génie",            1400, 0,    0,   6,    OUI, {1, 1, 1},          0,   0,   "",             0,   1,    0,  OUVRAGE)},
  {"poste",         ligne("Poste avancé",             1200, 0,    0,   8,    OUI, {0.6, 0.6, 0.6},    220, 0,   "",             0,   1,    0,  OUVRAGE)},
  {"chacal",        ligne("Chacal",                   190,  18,   120, 4.5,  NON, {1, 1, 1},          380, 300, "mitrailleuse", 20,  0.42, 160)},
  {"tarkan_r",      ligne("Tarkan récupéré",          640,  9,    50,  6.5,  OUI, {0.4, 0.75, 1},     220, 400, "canon",        400, 5.5,  45, CARROUSEL)},
  {"tarkan_v",      ligne("Tarkan acheté",            760,  9.5,  52,  6.5,  OUI, {0.35, 0.7, 1},     240, 430, "canon",        430, 5,    50, CARROUSEL)},
  {"lancier",       ligne("Lancier",                  700,  9.5,  50,  6.6,  OUI, {0.35, 0.7, 1},     240, 430, "canon",        390, 5.5,  50)},
  {"sirene",        ligne("Sirène",                   300,  10,   55,  6,    NON, {1, 1, 1},          200, 0,   "",             0,   1,    30, {.brouillage = 480})},
  {"essaim",        ligne("Essaim",                   120,  40,   95,  4,    NON, {1, 1, 1},          300, 0,   "",             0,   1,    0,
                          {.aerien = true, .frappe = 300, .rechargement = 18, .distance_frappe = 45})},
  {"pilon",         ligne("Pilon",                    210,  15,   110, 4.8,  NON, {1, 1, 1},          220, 0,   "",             0,   1,    60, ARTILLERIE)},
  {"grele",         ligne("Grêle",                    230,  14,   100, 4.8,  NON, {0.95, 1, 1},       220, 0,   "",             0,   1,    70, ARTILLERIE)},
  {"hulotte",       ligne("Hulotte",                  620,  8,    42,  7,    OUI, {0.6, 0.8, 1},      220, 0,   "",             0,   1,    30, ARTILLERIE)},
  {"marteau",       ligne("Marteau",                  480,  11,   50,  7,    NON, {0.8, 0.9, 1},      220, 0,   "",             0,   1,    30, ARTILLERIE)},
  {"averse",        ligne("Averse",                   380,  11,   52,  6.8,  NON, {1, 1, 1},          200, 0,   "",             0,   1,    30, ARTILLERIE)},
  {"varak",         ligne("Varak",                    640,  8,    42,  7,    OUI, {0.6, 0.8, 1},      220, 0,   "",             0,   1,    30, ARTILLERIE)},
  {"effraie",       ligne("Effraie",                  260,  12,   60,  6.4,  NON, {0.95, 1, 1},       200, 0,   "",             0,   1,    30, RADAR_CB)},
  {"zorkan",        ligne("Zorkan",                   280,  11,   55,  6.4,  NON, {0.9, 1, 1},        200, 0,   "",             0,   1,    30, RADAR_CB)},
  {"ombres",        ligne("Ombres",                   150,  6.5,  160, 3,    NON, {1, 1, 1},          520, 300, "mitrailleuse", 16,  0.45, 240,
                          {.infanterie = true, .speciales = true})},
  {"rodeuse",       ligne("Munition rôdeuse",         60,   30,   95,  3,    NON, {1, 1, 1},          260, 0,   "",             0,   1,    0,
                          {.aerien = true, .distance_frappe = 20, .commandable = false, .rodeuse = true, .charge_militaire = 380})},
  {"fourmi",        ligne("Fourmi",                   140,  5,    90,  3.2,  NON, {1, 1, 1},          140, 0,   "",             0,   1,    0,
                          {.ravitailleur = true, .robot = true})},
  {"saint_bernard", ligne("Saint-Bernard",            150,  5,    90,  3.4,  NON, {1, 1, 1},          140, 0,   "",             0,   1,    0,
                          {.robot = true, .evacuation = true})},
  {"semeur",        ligne("Semeur",                   140,  4.5,  90,  3.2,  NON, {1, 1, 1},          140, 0,   "",             0,   1,    0,
                          {.robot = true, .poseur_mines = true})},
  {"dogue",         ligne("Dogue",                    320,  4.5,  80,  3.6,  NON, {0.8, 0.9, 1},      260, 320, "mitrailleuse", 20,  0.4,  120,
                          {.robot = true, .robot_arme = true})},
  {"veilleur",      ligne("Veilleur",                 160,  6.8,  140, 2.4,  NON, {1, 1, 1},          200, 0,   "",             0,   1,    0,
                          {.robot = true, .humanoide = true, .a_pied = true})},
  {"oreille",       ligne("Oreille",                  260,  12,   90,  5.5,  NON, {0.95, 1, 1},       200, 0,   "",             0,   1,    20, {.goniometre = true})},
  {"relais_radio",  ligne("Relais radio",             120,  5,    90,  3.2,  NON, {1, 1, 1},          140, 0,   "",             0,   1,    0,
                          {.robot = true, .relais_radio = true})},
  {"pilotes",       ligne("Pilotes d'Aiguille",       90,   5,    150, 2.6,  NON, {1, 1, 1},          220, 0,   "",             0,   1,    0,
                          {.discret = true, .a_pied = true, .pilotes_aiguille = true})},
  {"aiguille",      ligne("Aiguille",                 30,   25,   160, 1.4,  NON, {1, 1, 1},          300, 0,   "",             0,   1,    0,
                          {.aerien = true, .commandable = false, .fibre = true})},
};

// Starting fuel by type key, read by configurer as both maximum and initial level. A type missing
// here, such as the infantry or the drones, gets 0.
const std::map<std::string, double> Unite::CARBURANT = {
  {"bastion", 2600},  {"tarkan", 2800},   {"furet", 4500},   {"echo", 4000},
  {"castor", 6000},   {"bison", 5000},    {"chacal", 4000},  {"taupe", 4000},
  {"tarkan_r", 2600}, {"tarkan_v", 2800}, {"lancier", 2700}, {"sirene", 4000},
  {"pilon", 4000},    {"grele", 4000},    {"hulotte", 2600}, {"marteau", 3800},
  {"averse", 3800},   {"varak", 2600},    {"effraie", 4000}, {"zorkan", 4000},
};

// Starting ammunition by type key, handled like the fuel: a missing type gets 0. Artillery has
// entries here although its portee column is 0, so a zero range does not mean an empty magazine.
const std::map<std::string, int> Unite::MUNITIONS = {
  {"ombres", 200},     {"bastion", 30},    {"tarkan", 32},     {"furet", 260},
  {"combattants", 300}, {"assaut", 300},   {"chacal", 240},    {"fusiliers", 300},
  {"fantassins", 300}, {"sapeurs", 200},   {"pionniers", 200}, {"eclaireurs", 200},
  {"tarkan_r", 28},    {"tarkan_v", 32},   {"lancier", 30},    {"pilon", 32},
  {"grele", 36},       {"hulotte", 30},    {"marteau", 27},    {"averse", 36},
  {"varak", 30},       {"dogue", 400},
};
// clang-format on

namespace {

// Copie d'une ligne pour la grande carte : vision, portée selon l'arme, rayon de brouillage.
TypeUnite copie_grande_carte(const TypeUnite& l, const EchelleCarte& carte) {
  // Works on a copy so that TYPES keeps its small-map values. Bastion goes from vision 260 to 1560
  // and from range 460 to 2300 (factor 5); Furet goes from range 320 to 960 (factor 3). A range of
  // 0 stays 0 whatever the factor. Speed, damage and reload are left as they are.
  TypeUnite c = l;
  c.vision = l.vision * 6.0;
  const double f = l.arme == "canon" ? 5.0 : l.arme == "mitrailleuse" ? 3.0 : 4.0;
  c.portee = l.portee * f;
  // An absent radius must stay absent, since pour_le_type gives the electronic warfare role to any
  // row where it is set.
  if (l.brouillage) c.brouillage = *l.brouillage * carte.brouillage();
  return c;
}

}  // namespace

// The result is a reference that configurer keeps as a pointer, so each return path must yield an
// object that outlives the units, never a local.
const TypeUnite& Unite::donnees_de(const std::string& t, const EchelleCarte& carte) {
  auto it = TYPES.find(t);
  // An unknown key is logged and does not stop the battle: the caller gets the empty row, unscaled
  // even on a large map.
  if (it == TYPES.end()) {
    moteur::avertir("type d'unité inconnu : " + t);
    return TYPE_VIDE;
  }
  if (!carte.grand) return it->second;
  // Les adresses d'une std::map restent stables : chaque copie est partagée jusqu'à la fin.
  static std::map<std::string, TypeUnite> copies;
  // The scaling is done at the first request for a type and always starts from the row of TYPES,
  // so the factors never compound from one unit to the next.
  auto c = copies.find(t);
  if (c == copies.end()) c = copies.emplace(t, copie_grande_carte(it->second, carte)).first;
  return c->second;
}

// A null role pointer means the unit lacks that ability, which is how drone() is tested elsewhere.
// The tests are independent and roles add up: "rodeuse" is both aerien and rodeuse and gets both
// roles, "semeur" gets robot and poseur_mines.
RolesUnite RolesUnite::pour_le_type(const TypeUnite& t) {
  RolesUnite r;
  if (t.aerien) r.drone = std::make_unique<RoleDrone>();
  if (t.rodeuse) r.rodeuse = std::make_unique<RoleRodeuse>();
  if (t.depanneur) r.depannage = std::make_unique<RoleDepannage>();
  if (t.robot) r.robot = std::make_unique<RoleRobot>();
  if (t.evacuation) r.evacuation = std::make_unique<RoleEvacuation>();
  // For brouillage, as for genie below, the test is whether the key was given, not what it
  // contains.
  if (t.brouillage) r.guerre_electronique = std::make_unique<RoleGuerreElectronique>();
  if (t.genie) r.genie = std::make_unique<RoleGenie>();
  if (t.infanterie) r.retranchement = std::make_unique<RoleRetranchement>();
  if (t.poseur_mines) r.poseur_mines = std::make_unique<RolePoseurMines>();
  if (t.artillerie) r.artillerie = std::make_unique<RoleArtillerie>();
  if (t.est_commandable() && !t.fixe) r.consignes = std::make_unique<RoleConsignes>();
  // Toute ligne de la table est montrée.
  r.presentation = std::make_unique<RolePresentation>();
  return r;
}

Unite::Unite(std::string nom_noeud) : moteur::Noeud3D(std::move(nom_noeud)), donnees(&TYPE_VIDE) {}

Unite::~Unite() = default;

// Returns a reference, so the default scale used without a game is static and shared by all such
// units.
const EchelleCarte& Unite::echelle() const {
  static const EchelleCarte petite;
  return jeu ? jeu->config().carte : petite;
}

// Accepts a null game: the unit then has no terrain, uses the default scale and draws from its own
// generator. The order of the steps matters: jeu comes before alea(), donnees before everything
// copied from it, and the roles before drone() is asked for.
void Unite::configurer(Principal* p_jeu, const std::string& p_type, int p_camp, glm::vec3 pos, double cap) {
  jeu = p_jeu;
  // Posée dans une bataille sans sa fabrique (un essai qui monte sa situation) : un numéro à part.
  if (p_jeu && numero < 0) p_jeu->numeroter_a_part(*this);
  // Stays null without a game, which is why the methods below test terrain before using it.
  terrain = p_jeu ? p_jeu->terrain().get() : nullptr;
  type = p_type;
  camp = p_camp;
  donnees = &donnees_de(p_type, p_jeu ? p_jeu->config().carte : EchelleCarte{});
  nom = donnees->nom;
  pv_max = donnees->pv;
  pv = donnees->pv;
  aerien = donnees->aerien;
  genre_nav = Terrain::genre_de(*donnees);
  // Replaces the whole set of roles, so configuring a unit again discards the state its former
  // roles held.
  _roles = RolesUnite::pour_le_type(*donnees);
  lacet = cap;
  glm::vec3 pose = pos;
  // The height given by the caller is kept only when there is no terrain; otherwise the unit is
  // set on the ground, drones included.
  if (terrain) pose.y = terrain->hauteur(pos.x, pos.z);
  regler_position(pose);
  // The orbit centre takes the position as given, without the ground height applied to the unit
  // just above.
  if (RoleDrone* d = drone()) d->orbite_centre = pos;
  // The first reload starts at a random point of the cycle, between 0 and 6 for a Bastion, so
  // identical units placed together do not all become ready at once. The draw is made for unarmed
  // types too; making it conditional could shift the later draws of the battle's shared generator.
  recharge = alea().reel(0.0, donnees->recharge);
  auto c = CARBURANT.find(p_type);
  carburant_max = c != CARBURANT.end() ? c->second : 0.0;
  carburant = carburant_max;
  auto m = MUNITIONS.find(p_type);
  munitions_max = m != MUNITIONS.end() ? m->second : 0;
  munitions = munitions_max;
  // Of the types in the table, only "castor" and "fourmi" are ravitailleur, so the second value
  // serves Castor. A new supply type would take it too unless a case is added.
  if (donnees->ravitailleur) stock = p_type == "fourmi" ? STOCK_FOURMI : STOCK_CASTOR;
  if (donnees->depanneur) canon_angle = 0.3;  // flèche levée
}

// Returns the generator itself, not a copy: each draw advances the sequence shared by the whole
// battle, or the unit's own when it has no game.
moteur::Aleatoire& Unite::alea() {
  if (Principal* p = jeu.get()) return p->alea();
  return _alea_seule;
}

// Same choice as alea(), on another generator. For a unit without a game, draws made here leave
// the sequence of _alea_seule untouched.
moteur::Aleatoire& Unite::alea_presentation() {
  if (Principal* p = jeu.get()) return *p->alea_presentation();
  return _alea_seule_presentation;
}

// Looks up the type key, but the gender is that of the displayed name: "relais" is listed because
// it is shown as "Base déployable". Any key not listed, even an unknown one, counts as masculine.
bool Unite::nom_feminin(const std::string& t) {
  static const std::set<std::string> FEMININS = {"grive",   "sirene",  "taupe",   "grele",  "hulotte", "averse",
                                                 "effraie", "rodeuse", "fourmi",  "aiguille", "relais"};
  return FEMININS.count(t) != 0;
}

// Decided by exclusion, not by the weapon. Écho carries no gun and still counts, while Dogue, an
// armed robot, and Ombres, flagged speciales, do not.
bool Unite::est_combattante() const {
  const TypeUnite& d = *donnees;
  return !aerien && !d.logistique && !d.ravitailleur && !d.depanneur && !d.speciales && !d.robot &&
         !d.pilotes_aiguille;
}

// Computed from current health at each call and stored nowhere, so a unit repaired back to the
// threshold is mobile again. The comparison is strict: exactly at the threshold it still moves.
bool Unite::immobilisee() const {
  return vivant && !aerien && !donnees->fixe && !donnees->logistique && !donnees->infanterie &&
         pv < SEUIL_IMMOBILISE * pv_max;
}

// The speed is taken as an absolute value so that reversing counts as moving, and the 0.6 margin
// accepts a unit that has almost stopped.
bool Unite::observe_actif() const { return observe && vivant && route.empty() && std::abs(vitesse) < 0.6; }

// The y of the result holds the world z, not the height.
glm::vec2 Unite::pos2d() const {
  const glm::vec3 p = position();
  return {p.x, p.z};
}

double Unite::temps_bataille() const {
  const Principal* j = jeu.get();
  return j ? j->temps() : 0.0;
}

// Horizontal unit vector, with lacet in radians. A lacet of 0 looks towards -z, and a quarter turn
// (π/2) towards -x.
glm::vec3 Unite::avant() const {
  return {static_cast<float>(-std::sin(lacet)), 0.0f, static_cast<float>(-std::cos(lacet))};
}

// --- Ce que les ordres demandent de l'arme ---

double Unite::portee_tir() const {
  // High ground multiplies the range for ground units only. donnees->portee already includes the
  // large-map factor, so it must not be applied again here.
  const glm::vec3 p = position();
  if (!aerien && terrain && terrain->en_hauteur(p.x, p.z)) return donnees->portee * Terrain::HAUTEUR_PORTEE;
  return donnees->portee;
}

// Without terrain the answer is no. The method cannot be const, because voit takes the observer as
// modifiable to hand over its ldv_cache.
bool Unite::ligne_de_tir(Unite& u) { return terrain && terrain->voit(*this, u); }

// Says whether the target is of a kind this unit can engage; distance and line of sight are not
// checked here. Against aircraft only the mitrailleuse will do: Furet can aim at a Grive, Bastion
// with its canon cannot.
bool Unite::peut_viser(const Unite* u) const {
  if (!u || !u->vivant || !est_ennemi(u) || donnees->portee <= 0.0) return false;
  return !u->aerien || donnees->arme == "mitrailleuse";
}

// --- Drones d'attaque ---

bool Unite::ordre_frappe(Unite* c) {
  // Every condition is checked before anything is written, so a refusal leaves the current order
  // intact. The null tests come first because the later ones dereference d and c.
  RoleDrone* d = drone();
  if (!d || !vivant || !c || !c->vivant || !est_ennemi(c) || d->drone_etat() != "pret" || !d->charge) return false;
  _ordre = "attaquer";
  cible_ordre = c;
  // Accepting the order ends any waiting and clears the remembered orbit point. The drone's state
  // is not changed here: only the order and its target are recorded.
  d->drone_attente = false;
  d->orbite_avant = Terrain::AUCUN_POINT;
  return true;
}

// An empty result means there is no terrain, which a caller can thus tell apart from ground at
// height 0.
std::optional<float> Unite::hauteur_sol(float x, float z) const {
  if (!terrain) return std::nullopt;
  return terrain->hauteur(x, z);
}

std::string Unite::etat_drone() const {
  // Sans rôle de drone, l'état de départ d'un drone.
  static const RoleDrone depart;
  const RoleDrone& d = drone() ? *drone() : depart;
  if (d.drone_etat() == "pret") return "chargé";
  if (d.drone_etat() == "frappe") return "→ frappe";
  if (d.drone_etat() == "retour") return "retour à la base";
  // Rounded up, so 17.2 seconds left reads "recharge 18 s" and 0 appears only once the time has
  // run out.
  if (d.drone_etat() == "recharge") return "recharge " + std::to_string(static_cast<int>(std::ceil(d.t_recharge))) + " s";
  if (d.drone_etat() == "sans_base") return "vide, sans base";
  // A state without a label of its own is shown under its internal name.
  return d.drone_etat();
}

}  // namespace jeu
