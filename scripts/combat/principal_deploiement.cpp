// Racine de la bataille : déploiement des deux camps et fabrique des unités.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/base/journal.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/factions.h"

namespace jeu {

// Offsets from the camp's anchor, by unit type: x runs along the map axis and the second number is
// added to world z. The order in each list matters, because _poste hands the places out by index.
const std::map<std::string, std::vector<glm::vec2>> Principal::POSTES = [] {
  std::map<std::string, std::vector<glm::vec2>> p;
  auto poser = [&p](std::initializer_list<const char*> types, std::vector<glm::vec2> places) {
    for (const char* t : types) p[t] = places;
  };
  poser({"bastion", "tarkan_r", "tarkan_v"}, {{10, -22}, {10, 22}, {25, 0}});
  poser({"lancier"}, {{10, -24}, {10, 24}, {25, 0}, {-5, 40}});
  poser({"furet", "chacal"}, {{45, -45}, {45, 40}, {60, 0}});
  poser({"combattants"}, {{35, -12}, {35, 14}, {28, -34}, {28, 34}});
  poser({"assaut"}, {{35, -12}, {35, 14}, {28, -34}});
  poser({"fusiliers", "fantassins"}, {{-12, 60}, {4, 72}, {-28, 72}, {-12, 86}});
  poser({"sapeurs", "pionniers"}, {{-40, 70}, {-52, 84}});
  poser({"taupe"}, {{-60, 58}, {-75, 70}});
  poser({"echo", "sirene"}, {{-30, 4}, {-30, -25}});
  poser({"grive"}, {{-10, 0}, {-15, 20}});
  poser({"frelon", "essaim"}, {{-20, -12}, {-25, 14}});
  poser({"castor"}, {{-50, 40}, {-50, -35}});
  poser({"pilon", "hulotte", "marteau", "averse"}, {{-75, -30}, {-90, 10}});
  poser({"grele"}, {{-60, -45}, {-70, -60}, {-50, -60}});
  poser({"eclaireurs"}, {{70, -20}, {70, 20}});
  poser({"effraie"}, {{-95, 40}, {-105, -50}});
  return p;
}();

// Each row gives a type, an offset from the player's anchor and a link. _placer_lot4 acts only on
// the link "fibre"; "radio" and an empty link leave the unit as _nouvelle made it.
const std::vector<Principal::LigneLot4> Principal::LOT4 = {
    {"fourmi", {-20, 100}, "radio"},  {"fourmi", {-36, 104}, "fibre"},  {"saint_bernard", {-52, 100}, ""},
    {"semeur", {-30, -90}, ""},       {"dogue", {30, 100}, ""},         {"veilleur", {-12, 48}, ""},
    {"oreille", {-80, -15}, ""},      {"relais_radio", {-70, 25}, ""},  {"pilotes", {-55, -80}, ""},
};

namespace {

constexpr double CAP_JOUEUR = -moteur::PI / 2.0;  // vers les x positifs, vers l'ennemi
constexpr double CAP_ENNEMI = moteur::PI / 2.0;

glm::vec3 ancre(const EchelleCarte& e, double x) { return {static_cast<float>(x), 0.0f, static_cast<float>(e.route_z(x))}; }

// The second component of the offset goes to z, not to height. Nothing is mirrored between camps:
// a negative x moves towards the player's side for either anchor.
glm::vec3 decale(const glm::vec3& a, glm::vec2 d) { return {a.x + d.x, 0.0f, a.z + d.y}; }

}  // namespace

// Returns null for an unknown type, before any number is used, so callers test the result before
// touching the unit. The pointer returned does not own the unit, which was moved into ajouter.
Unite* Principal::_nouvelle(const std::string& type, int camp, glm::vec3 pos, double cap) {
  if (!Unite::TYPES.count(type)) {
    moteur::avertir("unité de type inconnu « " + type + " » : non créée");
    return nullptr;
  }
  // Sur la cellule libre la plus proche de la grille commune.
  if (terrain()) pos = terrain()->libre_proche(pos, Terrain::COMMUN);
  // Configuration, faction du joueur.
  auto u = std::make_unique<Unite>();
  // The counter only advances when the name is built below, so number and name agree: with the
  // counter at 7, the unit gets number 7 and a name ending in _7, and the next one gets 8.
  // Creation order therefore decides the numbers.
  u->numero = _numero_unite;
  // Configuration comes before the faction step, which reads the unit's camp, type and data and
  // multiplies its hit points.
  u->configurer(this, type, camp, pos, cap);
  if (camp == _joueur) _appliquer_faction(*u);
  // Le nom : un compteur propre à la bataille, qui ne redonne jamais un nom déjà porté.
  u->regler_nom(moteur::formater("%s_%s_%d", camp == ARVEL ? "arvel" : "kostrava", type, _numero_unite++));
  // Accrochée seulement maintenant : son démarrage voit les réglages déjà faits.
  Unite* p = ajouter(std::move(u));
  // Retrouvée par son numéro tant qu'elle existe (les ordres la désignent ainsi).
  _par_numero.emplace_back(p);
  // Dans la liste, et suivie jusqu'à sa destruction.
  _unites.emplace_back(p);
  _espacement.invalider();
  p->detruite.connecter(this, [this](Unite* d) { _sur_destruction(d); });
  return p;
}

// Numbers these units in their own range without moving the counter of _nouvelle: the first gets
// NUMERO_A_PART, the second NUMERO_A_PART + 1. The number comes from the size of the list, so
// removing entries from _a_part would give the same number twice.
void Principal::numeroter_a_part(Unite& u) {
  u.numero = NUMERO_A_PART + static_cast<int>(_a_part.size());
  _a_part.emplace_back(&u);
}

// To be run once per unit: the hit point factor multiplies the current maximum, so a second call
// would apply it again.
void Principal::_appliquer_faction(Unite& u) {
  if (u.camp != _joueur) return;
  const std::string& cle = _config.faction;
  const Faction& f = Factions::d(cle);
  if (!u.est_logistique() && !u.est_fixe()) {
    u.pv_max *= Factions::val("pv", cle);
    u.pv = u.pv_max;
  }
  u.conso = Factions::val("carburant", cle);
  // Levels are raised with max, so a faction bonus never lowers a level the unit already has.
  if (Factions::est_infanterie(u.type)) u._niveau = std::max(u._niveau, f.niveau_infanterie);
  // The list of layers is optional and is tested before it is searched. A listed type gets the
  // faction's mines per unit, or 0 if the faction gives no figure.
  if (Factions::a_capacite("mines", cle) && f.poseurs &&
      std::find(f.poseurs->begin(), f.poseurs->end(), u.type) != f.poseurs->end())
    u.mines = f.mines_par_unite.value_or(0);
  if (u.donnees->speciales) u._niveau = std::max(u._niveau, Factions::SPECIALES.niveau);
  if (Factions::a_capacite("rodeuses", cle)) {
    auto it = f.lanceurs.find(u.type);
    u.rodeuses = it != f.lanceurs.end() ? it->second : 0;
  }
}

// Comes after _nouvelle, so the armour bonus stacks on the faction factor: a maximum already at
// 110 becomes 126.5. It also refills the hit points and extends the name, so call it once, and
// before setting any damage.
void Principal::lier_campagne(Unite& u, const FicheUnite& rec) {
  u.id_campagne = rec.id;
  u._niveau = Campagne::niveau_xp(rec.xp);
  u.nom = moteur::formater("%s n°%d", u.nom, rec.id);
  if (u.type == "bastion" && campagne() && campagne()->a_techno("blindage")) {
    u.pv_max *= 1.15;
    u.pv = u.pv_max;
  }
}

// k counts from 0 among units of the same type. Once the places run out they are reused, shifted
// by 12 in z per round: for "lancier", with four places, k = 5 takes place 1 and gives {10, 36}. A
// type without an entry starts at {-40, 0}.
glm::vec2 Principal::_poste(const std::string& t, int k) const {
  static const std::vector<glm::vec2> DEFAUT = {{-40, 0}};
  auto it = POSTES.find(t);
  const std::vector<glm::vec2>& l = it != POSTES.end() ? it->second : DEFAUT;
  const int n = static_cast<int>(l.size());
  glm::vec2 d = l[k % n];
  d.y += 12.0f * static_cast<float>(k / n);
  return d;
}

void Principal::_placer_liste(const std::vector<std::string>& liste, double ax, double az) {
  std::map<std::string, int> comptes;
  const glm::vec3 a(ax, 0.0, az);
  // A type missing from the map starts at 0, so three "furet" take {45, -45}, {45, 40} and {60, 0}
  // in turn. The counts last for one call only.
  for (const std::string& t : liste) _nouvelle(t, _joueur, decale(a, _poste(t, comptes[t]++)), CAP_JOUEUR);
}

// The order of the blocks sets the unit numbers: the player's forces first, then the extras
// outside an expedition, the disguised lookouts, and the enemy force last.
void Principal::_placer_unites() {
  // L'ancre du joueur, sur la route dans sa moitié.
  const glm::vec3 aj = ancre(_config.carte, -600.0 * _config.carte.E);
  // Les forces du joueur.
  const std::string& faction = _config.faction;
  if (_expedition) {
    _placer_expedition(aj.x, aj.z);
  } else if (faction != "arvel") {
    // Une seule liste : un type présent dans les deux ne reprend pas une place déjà prise.
    const Faction& f = Factions::d(faction);
    std::vector<std::string> liste = f.depart;
    liste.insert(liste.end(), f.rapide_en_plus.begin(), f.rapide_en_plus.end());
    _placer_liste(liste, aj.x, aj.z);
  } else {
    // Sept unités fixes sur leurs places (le Frelon de la liste de départ n'est pas pris).
    const std::pair<const char*, glm::vec2> fixes[] = {
        {"bastion", {10, -22}}, {"bastion", {10, 22}}, {"furet", {45, -45}}, {"furet", {45, 40}},
        {"echo", {-30, 4}},     {"grive", {-10, 0}},   {"castor", {-50, 40}},
    };
    for (const auto& [t, d] : fixes) _nouvelle(t, _joueur, decale(aj, d), CAP_JOUEUR);
    _placer_liste(Factions::d("arvel").rapide_en_plus, aj.x, aj.z);
  }
  // Hors expédition : forces spéciales de la faction, robots et équipes de drones.
  if (!_expedition) {
    if (Factions::a_capacite("speciales", faction)) _nouvelle("ombres", _joueur, decale(aj, {-25, -45}), CAP_JOUEUR);
    _placer_lot4(aj.x, aj.z);
  }
  // Les guetteurs ennemis déguisés près du village.
  _placer_guetteur();
  // La force fixe de l'ennemi.
  const glm::vec3 ae = ancre(_config.carte, 610.0 * _config.carte.E);
  // Camps are 0 and 1, so this gives the other one.
  const int ennemi = 1 - _joueur;
  struct LigneEnnemie {
    const char* type;
    glm::vec2 d;
    const char* nom;
    const char* etiquette;
  };
  // A null name keeps the one the unit already has, and a null label adds none. Offsets start from
  // the enemy anchor, so {-60, 20} stands 60 ahead of it, towards the player.
  const LigneEnnemie force[] = {
      {"tarkan", {0, -30}, nullptr, nullptr},
      {"tarkan", {0, 30}, nullptr, nullptr},
      {"tarkan", {30, 2}, nullptr, nullptr},
      {"furet", {-40, -50}, nullptr, nullptr},
      {"echo", {60, -20}, nullptr, nullptr},
      {"grive", {20, 0}, nullptr, nullptr},
      {"castor", {55, -60}, nullptr, nullptr},
      {"fusiliers", {-25, 45}, "Fusiliers de Kostrava", "renfort_29_11"},
      {"fusiliers", {-10, 58}, "Fusiliers de Kostrava", "renfort_29_11"},
      {"fusiliers", {-40, 58}, "Fusiliers de Kostrava", "renfort_29_11"},
      {"sapeurs", {-5, 78}, "Sapeurs de Kostrava", "renfort_29_11"},
      {"varak", {45, 30}, "Varak", "renfort_29_11"},
      {"bison", {70, 10}, "Dépanneur de Kostrava", "renfort_29_11"},
      {"zorkan", {25, -45}, "Zorkan", "renfort_08_12"},
      {"dogue", {-60, 20}, "Dogue de Kostrava", "lot4"},
      {"fourmi", {40, 30}, "Fourmi de Kostrava", "lot4"},
  };
  for (const LigneEnnemie& l : force) {
    Unite* u = _nouvelle(l.type, ennemi, decale(ae, l.d), CAP_ENNEMI);
    if (!u) continue;
    if (l.nom) u->nom = l.nom;
    if (u->type == "dogue") {
      u->robot()->tenir_robot = true;
      // The post is read back from the unit, because _nouvelle may have moved it from the
      // requested place to a free cell.
      u->poste = u->position();
      u->_ordre = "tenir";
    } else if (u->type == "fourmi") {
      u->frequence = 1;
    }
    if (l.etiquette) u->etiqueter(l.etiquette);
  }
}

void Principal::_placer_lot4(double ax, double az) {
  // Le Veilleur vient avec la progression en ligne, ou toujours hors ligne.
  const bool veilleur = !_config.a_effets() || _config.effet("veilleur") > 1.0;
  const glm::vec3 a(ax, 0.0, az);
  for (const LigneLot4& l : LOT4) {
    if (l.type == "veilleur" && !veilleur) continue;
    if (l.type == "pilotes" && _config.faction == "zarakh") continue;
    Unite* u = _nouvelle(l.type, _joueur, decale(a, l.decalage), CAP_JOUEUR);
    if (!u) continue;
    u->etiqueter("lot4");
    // The link is a setting of the robot component, so a unit without one keeps its name and
    // settings.
    if (l.liaison == "fibre" && u->robot()) {
      u->robot()->liaison = "fibre";
      u->nom = "Fourmi (fibre)";
    }
  }
}

// Without terrain there is no village to place them by, so nothing is created.
void Principal::_placer_guetteur() {
  if (!terrain()) return;
  const glm::vec2 v = terrain()->village_centre + glm::vec2(45.0f, 25.0f);
  const glm::vec3 p = terrain()->libre_proche({v.x, 0.0f, v.y}, Terrain::COMMUN);
  Unite* u = _nouvelle("ombres", 1 - _joueur, p, CAP_ENNEMI);
  if (!u) return;
  u->nom = "Guetteurs de Kostrava";
  u->deguiser(true);
}

void Principal::_placer_expedition(double ax, double az) {
  if (!campagne()) return;
  const std::vector<int>& ids = campagne()->expedition.ids;
  const std::vector<int>& recuperables = campagne()->expedition.recuperables;
  std::map<std::string, int> comptes;
  const glm::vec3 a(ax, 0.0, az);
  for (int id : ids) {
    const FicheUnite* rec = campagne()->unite(id);
    if (!rec) continue;
    if (!Unite::TYPES.count(rec->type)) {
      moteur::avertir(moteur::formater("unité n°%d de la base : type inconnu « %s », laissée à la base", id, rec->type));
      continue;
    }
    const bool a_reprendre = std::find(recuperables.begin(), recuperables.end(), id) != recuperables.end();
    // A unit put back where it was abandoned uses up no normal place. If that placement returns
    // null, the unit falls through to the next line and is deployed with the others.
    if (a_reprendre && rec->abandon && _placer_abandonnee(*rec)) continue;
    Unite* u = _nouvelle(rec->type, _joueur, decale(a, _poste(rec->type, comptes[rec->type]++)), CAP_JOUEUR);
    if (u) lier_campagne(*u, *rec);
  }
}

Unite* Principal::_placer_abandonnee(const FicheUnite& rec) {
  if (!rec.abandon || !Unite::TYPES.count(rec.type)) return nullptr;
  const Abandon& ab = *rec.abandon;
  // Une position illisible est refusée : l'unité reprend alors une place normale.
  if (!std::isfinite(ab.x) || !std::isfinite(ab.z)) {
    moteur::avertir(moteur::formater("unité n°%d de la base : position d'abandon illisible, ignorée", rec.id));
    return nullptr;
  }
  // The saved position is brought inside the map with a margin of 15 before _nouvelle looks for a
  // free cell.
  const glm::vec3 p = _config.carte.dans_carte({static_cast<float>(ab.x), 0.0f, static_cast<float>(ab.z)}, 15.0);
  Unite* u = _nouvelle(rec.type, _joueur, p, CAP_JOUEUR);
  if (!u) return nullptr;
  lier_campagne(*u, rec);
  // The saved share is kept between 0.05 and 1, so a saved 0 still gives a living unit; an
  // unreadable value counts as full. With a maximum of 200, a share of 0.4 gives 80. This must
  // follow lier_campagne, which can change the maximum and refill the unit.
  const double part = std::isfinite(ab.pv) ? std::clamp(ab.pv, 0.05, 1.0) : 1.0;
  u->pv = part * u->pv_max;
  u->abandon_jusqu = std::isfinite(ab.jusqu) ? ab.jusqu : 0.0;
  u->a_recuperer = true;
  // Redéclarée abandonnée une fois le démarrage fini : il y faut l'interface et les consignes.
  _a_reabandonner.emplace_back(u);
  return u;
}

UnitesDe Principal::liste_unites() { return unites_de(_unites); }
// The const overload reads the same _unites through LiensLus, so there is no second list to keep
// in step.
UnitesLues Principal::liste_unites() const { return unites_de(LiensLus(_unites)); }

}  // namespace jeu
