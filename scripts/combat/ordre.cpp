// Un ordre comme une valeur : ses noms, et sa forme écrite dans le journal des ordres.
#include "scripts/combat/ordre.h"

#include <array>
#include <cmath>
#include <string_view>

#include "moteur/donnees/texte.h"
#include "scripts/combat/unite.h"

namespace jeu {

// Turns an order into JSON and back, and a list of orders stamped with their step into a text
// journal with one object per line. Enumerations are written as names, found in tables where the
// index is the enumerator's value. Units are written as their number, with -1 for none. Reading is
// strict: de_json requires each field that en_json writes, with the right type, and leaves its
// output untouched on failure. lire_journal instead empties its output first and fills it only
// when the whole text has been read.
RefUnite::RefUnite(const Unite* u) : numero(u ? u->numero : -1) {}
// A link whose unit has been released gives a null pointer, hence number -1.
RefUnite::RefUnite(const moteur::Lien<Unite>& l) : RefUnite(l.get()) {}
RefUnite::RefUnite(const moteur::Lien<const Unite>& l) : RefUnite(l.get()) {}

namespace {

using G = Ordre::Genre;

// Dans l'ordre de l'énumération : le rang d'un genre est son indice.
constexpr std::array<std::string_view, 40> NOMS_GENRES = {
    "trajet",      "aller",         "tenir",       "attaquer",     "retrancher",     "depanner",
    "reparer",     "patrouiller",   "mission",     "mission_sur",  "consigne_tenir", "consigne_escorter",
    "consigne_repli", "expedier",   "survol",      "se_retirer",   "rentrer",        "retrait",
    "quitter",     "renforts",      "ameliorer_base", "ouvrage",   "frequence",      "mode_brouillage",
    "tir_artillerie", "appui_voisin", "capacite",  "barre",        "dogue_tenir",    "evacuer",
    "suivre_section", "champ_mines", "decoller_aiguille", "axes_aiguille", "commande_aiguille",
    "mise_en_scene",  "attente", "heure",
    // La fenêtre du joueur et la base arrière pendant une expédition.
    "absence", "renfort_base"};
// Compares the rank of the last enumerator with the table size, so an enumerator added without its
// name stops the build. Two swapped names would still compile: a new name must go at the same rank
// as its enumerator.
static_assert(static_cast<std::size_t>(G::renfort_base) + 1 == NOMS_GENRES.size());

constexpr std::array<std::string_view, 10> NOMS_ACTIONS = {"designer", "orbiter",  "rodeuse", "tir",
                                                           "observer", "choc",     "deguiser", "courir",
                                                           "contre_batterie", "deplacer"};
static_assert(static_cast<std::size_t>(ActionBarre::deplacer) + 1 == NOMS_ACTIONS.size());

constexpr std::array<std::string_view, 3> NOMS_CAPACITES = {"mine", "appui", "brouillage"};
static_assert(static_cast<std::size_t>(CapaciteFaction::brouillage) + 1 == NOMS_CAPACITES.size());

// Some names also appear in other tables, such as "poser" among the commands and "frequence" among
// the genres. They do not clash, because each JSON field is looked up in its own table.
constexpr std::array<std::string_view, 97> NOMS_SCENES = {
    "placer",     "poser", "sante",  "munitions",       "recharge", "route",       "capteur",      "retirer",
    "nouvelle",   "adversaire", "consignes", "tir",     "regles",   "contre_batterie", "impact", "mission_tir",
    "retranchement", "arreter", "sans_consigne", "convoi", "coup", "arrivees", "stock", "sur_place",
    "revele",     "vision", "salve_voisine", "fibre", "frequence", "brouilleur", "evacuation", "garde",
    "sans_cible", "batterie", "mission_section", "posture_riposte", "localisations", "designation",
    "immobile",   "orbite", "sous_feu", "a_tire", "vision_active", "civil", "renseignement", "deguise",
    "rodeuses",   "marques", "autonomie", "feu_libre", "tir_retenu", "experience", "reflexion", "annuler_tir",
    "expedition", "base_ressource", "faction", "vitesse", "figer", "grace", "renforcee", "epave", "mine", "fin_mission", "cap", "epave_base", "abandon", "absence", "lacher",
    // Le retranchement, le terrain et les sections.
    "creuser", "allure", "souvenirs",
    // Le génie.
    "chantier", "epaulement", "fournitures",
    // L'expédition.
    "frappe_drone", "drone_pret", "recolte", "recolte_remise",
    // La première expédition, les règles de la base déployable, le drone à fibre.
    "aiguilles", "aiguille_position", "aiguille_cap", "aiguille_tangage", "aiguille_aide", "aiguille_bobine",
    "aiguille_commande", "aiguille_perdue", "fil_trouve", "departs", "cadence_base",
    "matiere_sur_place", "rations", "fin", "drone_recharge", "affame", "aiguille_tactile", "base_hommes"};
static_assert(static_cast<std::size_t>(Scene::base_hommes) + 1 == NOMS_SCENES.size());

constexpr std::array<std::string_view, 7> NOMS_COMMANDES = {
    "sortir", "poser", "aide", "plonger", "verrouiller", "plonger_ou_verrouiller", "reprendre"};
static_assert(static_cast<std::size_t>(CommandeAiguille::reprendre) + 1 == NOMS_COMMANDES.size());

// Finds the exact name and converts its index: "tenir" is at index 2 of the genres, so it gives
// the enumerator of value 2. Without a match, e keeps its value and the caller must rely on the
// returned bool.
template <class E, std::size_t N>
bool lire_nom(const std::array<std::string_view, N>& noms, const moteur::Json& v, E& e) {
  if (!v.is_string()) return false;
  const std::string& t = v.get_ref<const std::string&>();
  for (std::size_t i = 0; i < N; ++i)
    if (noms[i] == t) {
      e = static_cast<E>(i);
      return true;
    }
  return false;
}

// Both bounds are included, and a number written with a decimal part is refused. n is written even
// when it is out of range, so it is only meaningful when the result is true.
bool lire_entier(const moteur::Json& v, std::int64_t bas, std::int64_t haut, std::int64_t& n) {
  if (!v.is_number_integer()) return false;
  n = v.get<std::int64_t>();
  return n >= bas && n <= haut;
}

// Accepts an integer as well as a real, so 3 and 3.0 both pass; an infinite or NaN value is
// refused.
bool lire_reel(const moteur::Json& v, double& d) {
  if (!v.is_number()) return false;
  d = v.get<double>();
  return std::isfinite(d);
}

}  // namespace

// at() throws on a value outside the table instead of reading past it. data() can serve as a C
// string because each name comes from a whole literal, which ends with a zero.
const char* Ordre::nom_genre(Genre g) { return NOMS_GENRES.at(static_cast<std::size_t>(g)).data(); }
const char* Ordre::nom_action(ActionBarre a) { return NOMS_ACTIONS.at(static_cast<std::size_t>(a)).data(); }
const char* Ordre::nom_capacite(CapaciteFaction c) { return NOMS_CAPACITES.at(static_cast<std::size_t>(c)).data(); }
const char* Ordre::nom_scene(Scene s) { return NOMS_SCENES.at(static_cast<std::size_t>(s)).data(); }
const char* Ordre::nom_commande(CommandeAiguille c) { return NOMS_COMMANDES.at(static_cast<std::size_t>(c)).data(); }

// Sets only the genre, the scene and the units; the caller fills in whatever else the scene needs,
// and the rest keeps its defaults.
Ordre Ordre::de_scene(Scene s, std::vector<RefUnite> unites) {
  Ordre o;
  o.genre = Genre::mise_en_scene;
  o.scene = s;
  o.unites = std::move(unites);
  return o;
}

Ordre Ordre::de_barre(ActionBarre a, int camp) {
  Ordre o;
  o.genre = Genre::barre;
  o.camp = camp;
  o.action = a;
  // A bar order carries its action twice, as the enumerator and as text in nom, so changing one
  // later means changing the other.
  o.nom = nom_action(a);
  return o;
}

// Writes all the fields whatever the genre, because de_json refuses an object that lacks one. A
// field the order does not use goes out with its current value.
moteur::Json Ordre::en_json() const {
  moteur::Json j = moteur::Json::object();
  j["genre"] = nom_genre(genre);
  j["camp"] = camp;
  moteur::Json us = moteur::Json::array();
  // Absent units are kept as -1, so the list keeps its length and order.
  for (const RefUnite& r : unites) us.push_back(r.numero);
  j["unites"] = std::move(us);
  moteur::Json ps = moteur::Json::array();
  // Un réel simple passe en double sans perte, et le texte d'un double se relit à l'identique.
  for (const glm::vec3& p : points) ps.push_back(moteur::Json::array({p.x, p.y, p.z}));
  j["points"] = std::move(ps);
  j["rayon"] = rayon;
  j["cible"] = cible.numero;
  j["civil"] = civil;
  j["action"] = nom_action(action);
  j["capacite"] = nom_capacite(capacite);
  j["scene"] = nom_scene(scene);
  // These six values have no names in the text: de_json reads them back by position, so both sides
  // must change together.
  j["axes"] = moteur::Json::array({axes.avant, axes.cote, axes.altitude, axes.rotation, axes.souris.x, axes.souris.y});
  j["commande"] = nom_commande(commande);
  j["choix"] = moteur::Json::array({choix.charge, choix.bobine, choix.camera});
  // Without a screen point the key is still written, with null as its value, because de_json
  // requires the key to exist.
  j["ecran"] = ecran ? moteur::Json::array({ecran->x, ecran->y}) : moteur::Json();
  j["nom"] = nom;
  j["oui"] = oui;
  j["automatisme"] = automatisme;
  j["pas"] = pas;
  return j;
}

bool Ordre::de_json(const moteur::Json& j, Ordre& o) {
  if (!j.is_object()) return false;
  // Everything is read into a local order, so a fault found in the last field leaves the caller's
  // order as it was.
  Ordre r;
  std::int64_t n = 0;
  // 1 << 30 is 1073741824, which fits in an int, so the conversions of the numbers read below lose
  // nothing.
  constexpr std::int64_t NUMERO_MAX = 1 << 30;
  // A missing key gives a shared null value, which then fails the type test of whoever reads it.
  // One check thus covers both an absent field and a field of the wrong type.
  const auto champ = [&j](const char* cle) -> const moteur::Json& {
    static const moteur::Json nul;
    const auto it = j.find(cle);
    return it == j.end() ? nul : *it;
  };
  if (!lire_nom(NOMS_GENRES, champ("genre"), r.genre)) return false;
  if (!lire_entier(champ("camp"), 0, 1, n)) return false;
  r.camp = static_cast<int>(n);
  const moteur::Json& us = champ("unites");
  if (!us.is_array()) return false;
  for (const moteur::Json& u : us) {
    // -1 is allowed, since en_json writes it for an absent unit.
    if (!lire_entier(u, -1, NUMERO_MAX, n)) return false;
    r.unites.emplace_back(static_cast<int>(n));
  }
  const moteur::Json& ps = champ("points");
  if (!ps.is_array()) return false;
  for (const moteur::Json& p : ps) {
    if (!p.is_array() || p.size() != 3) return false;
    double x = 0.0, y = 0.0, z = 0.0;
    if (!lire_reel(p[0], x) || !lire_reel(p[1], y) || !lire_reel(p[2], z)) return false;
    // Coordinates written from floats come back identical; a number with more digits than a float
    // holds is rounded here.
    r.points.emplace_back(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  }
  if (!lire_reel(champ("rayon"), r.rayon)) return false;
  if (!lire_entier(champ("cible"), -1, NUMERO_MAX, n)) return false;
  r.cible = RefUnite(static_cast<int>(n));
  if (!lire_entier(champ("civil"), -1, NUMERO_MAX, n)) return false;
  r.civil = static_cast<int>(n);
  if (!lire_nom(NOMS_ACTIONS, champ("action"), r.action)) return false;
  if (!lire_nom(NOMS_CAPACITES, champ("capacite"), r.capacite)) return false;
  if (!lire_nom(NOMS_SCENES, champ("scene"), r.scene)) return false;
  const moteur::Json& axes = champ("axes");
  if (!axes.is_array() || axes.size() != 6) return false;
  double souris_x = 0.0, souris_y = 0.0;
  // The positions follow the array built in en_json: forward, side, altitude, rotation, then the
  // two mouse values.
  if (!lire_reel(axes[0], r.axes.avant) || !lire_reel(axes[1], r.axes.cote) || !lire_reel(axes[2], r.axes.altitude) ||
      !lire_reel(axes[3], r.axes.rotation) || !lire_reel(axes[4], souris_x) || !lire_reel(axes[5], souris_y))
    return false;
  r.axes.souris = {static_cast<float>(souris_x), static_cast<float>(souris_y)};
  if (!lire_nom(NOMS_COMMANDES, champ("commande"), r.commande)) return false;
  const moteur::Json& choix = champ("choix");
  // The types are checked before the strings are extracted, so a wrong type gives false rather
  // than an exception.
  if (!choix.is_array() || choix.size() != 3 || !choix[0].is_string() || !choix[1].is_string() || !choix[2].is_string())
    return false;
  r.choix = {choix[0].get<std::string>(), choix[1].get<std::string>(), choix[2].get<std::string>()};
  // Sans point (null) pour tout autre ordre ; le champ manquant est une faute comme un autre.
  if (!j.contains("ecran")) return false;
  // Null is a legal value here, so champ alone could not tell an absent key from an order without
  // a point; hence the separate test above.
  const moteur::Json& ecran = champ("ecran");
  if (!ecran.is_null()) {
    double x = 0.0, y = 0.0;
    if (!ecran.is_array() || ecran.size() != 2 || !lire_reel(ecran[0], x) || !lire_reel(ecran[1], y)) return false;
    r.ecran = glm::vec2(static_cast<float>(x), static_cast<float>(y));
  }
  if (!champ("nom").is_string() || !champ("oui").is_boolean() || !champ("automatisme").is_boolean()) return false;
  r.nom = champ("nom").get<std::string>();
  r.oui = champ("oui").get<bool>();
  r.automatisme = champ("automatisme").get<bool>();
  // A negative or fractional step is refused.
  if (!champ("pas").is_number_unsigned()) return false;
  r.pas = champ("pas").get<std::uint64_t>();
  o = std::move(r);
  return true;
}

// The line break separates the entries, so an object must fit on one line. A break inside a string
// does no harm, because JSON writes it as an escape.
std::string journal_en_texte(const std::vector<EntreeJournal>& journal) {
  std::string t;
  for (const EntreeJournal& e : journal) {
    moteur::Json j = moteur::Json::object();
    j["pas"] = e.pas;
    j["ordre"] = e.ordre.en_json();
    t += moteur::json_compact(j);
    t += '\n';
  }
  return t;
}

// Returns an empty text on success, otherwise a message with the line number, counted from 1.
std::string lire_journal(std::string_view texte, std::vector<EntreeJournal>& journal) {
  journal.clear();
  std::vector<EntreeJournal> lu;
  std::size_t debut = 0;
  int ligne = 0;
  while (debut < texte.size()) {
    std::size_t fin = texte.find('\n', debut);
    // The last line may lack its line break: it then runs to the end of the text, and the next
    // start falls past the end and stops the loop.
    if (fin == std::string_view::npos) fin = texte.size();
    const std::string_view l = texte.substr(debut, fin - debut);
    debut = fin + 1;
    ++ligne;
    // An empty line is skipped but still counted, so the number in a message matches the line seen
    // in the text.
    if (l.empty()) continue;
    const moteur::Json j = moteur::json_lire(l);
    EntreeJournal e;
    // A value that is not an object yields end() for both searches, and the test below checks for
    // that before reading through either iterator.
    const auto pas = j.is_object() ? j.find("pas") : j.end();
    const auto ordre = j.is_object() ? j.find("ordre") : j.end();
    if (pas == j.end() || ordre == j.end() || !pas->is_number_unsigned() || !Ordre::de_json(*ordre, e.ordre))
      return moteur::formater("journal des ordres : ligne %d illisible", ligne);
    e.pas = pas->get<std::uint64_t>();
    // Les pas ne reculent pas : le journal suit l'exécution.
    if (!lu.empty() && e.pas < lu.back().pas) return moteur::formater("journal des ordres : ligne %d avant la précédente", ligne);
    // Equal steps are accepted, so several orders can share one: 12, 12, 15 passes, while 12
    // followed by 11 stops the reading.
    lu.push_back(std::move(e));
  }
  journal = std::move(lu);
  return "";
}

}  // namespace jeu
