// La progression : cinq arbres de nœuds en paliers I à V payés en Crédits et en marchandises du dépôt,
// les prérequis, les paliers IV-V ouverts par la phase d'une campagne où l'on est inscrit (et repris à
// sa fin), les doctrines équipées selon les emplacements du grade, et les effets de bataille.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
// Base capacity per merchandise and the bonus added by "bat_depot": an account holding that node
// has 500 + 100 = 600 units of room for each merchandise. Both figures are also spelled out in the
// node's own text in the table below, so they change together.
constexpr std::int64_t CAPACITE_DEPOT = 500;
constexpr std::int64_t DEPOT_AGRANDI = 100;
// A multiplier on repair costs, not a discount: 0.75 is the "−25 %" announced by the
// "bat_comptoir" node, so a cost of 200 comes to 150.
constexpr double COMPTOIR_FORTIFIE = 0.75;
// Indexed by the zero-based grade: the first grade has no slot, the second has one, the third and
// fourth have two, the fifth has three. lire_etat clamps the index, so a grade added beyond the
// fifth keeps three slots until this table grows.
constexpr int EMPLACEMENTS[] = {0, 1, 2, 2, 3};  // par grade

// One battle key and its multiplier. Several nodes may carry the same key; fiche_progression
// multiplies their values together.
struct Effet {
  const char* cle;
  double valeur;
};
// One row of the static tree table. The text pointers are dereferenced without a null check, so an
// absent prerequisite or server text must be "" and never nullptr.
struct Noeud {
  int arbre;
  // This id is what the deblocages and doctrines tables store. Renaming one orphans the rows
  // already written: debloques_valables skips ids it cannot find in the table.
  const char* id;
  int palier;
  const char* nom;
  std::int64_t credits;
  // Pairs of merchandise key and units, all taken from the depot at unlock time. An empty list
  // gives a null "matieres" in the reply rather than an empty object.
  std::vector<std::pair<const char*, std::int64_t>> matieres;
  const char* prerequis;  // "" : aucun
  std::vector<Effet> effets;
  // A doctrine acts only while it is equipped, whereas the effects of an ordinary node count as
  // soon as it is unlocked.
  bool doctrine;
  const char* texte_serveur;  // effet tenu par le serveur, sans clé de bataille
};

// The position here is the `arbre` number of the nodes. fiche_progression uses that number
// directly as an index, so a new tree needs its name here before a node may point to it.
const char* const ARBRES[] = {"Véhicules", "Joueur", "Bâtiments", "Technologies", "Armement"};

// clang-format off
const std::vector<Noeud>& noeuds() {
  // Built once, on the first call, and never changed afterwards, which is why noeud() can hand out
  // pointers into it. Row order is also the display order inside each tree. Each non-empty
  // prerequisite must be the id of another row, since its name is read without checking that the
  // lookup succeeded.
  static const std::vector<Noeud> n = {
      {0, "veh_filet", 1, "Filets de camouflage", 30, {}, "", {{"reperage_vehicules", 0.9}}, false, ""},
      {0, "veh_cage", 1, "Cage anti-drone", 40, {{"kervo", 30}}, "", {{"subi_drone_blindes", 0.6}}, false, ""},
      {0, "veh_optique", 2, "Optiques stabilisées", 60, {{"composants", 20}}, "veh_filet", {{"vue_vehicules", 1.1}}, false, ""},
      {0, "veh_veilleur", 2, "Robot de guet Veilleur", 70, {{"composants", 15}}, "", {{"veilleur", 2.0}}, false, ""},
      {0, "veh_blindage", 2, "Blindage réactif", 80, {{"kervo", 40}}, "veh_cage", {{"subi_direct_blindes", 0.85}}, false, ""},
      {0, "veh_thermique", 3, "Caméras thermiques", 90, {{"composants", 10}}, "veh_optique", {{"vue_vehicules", 1.15}}, false, ""},
      {0, "veh_moteurs", 4, "Poussée blindée", 150, {{"carburant", 60}}, "veh_blindage", {{"vitesse_blindes", 1.15}}, false, ""},
      {0, "veh_percee", 5, "Percée", 250, {{"kervo", 80}}, "veh_moteurs", {{"subi_blindes", 0.85}}, false, ""},
      {1, "doc_feu", 1, "Doctrine : appui-feu", 50, {}, "", {{"degats_obus", 1.1}, {"dispersion", 0.9}}, true, ""},
      {1, "doc_defense", 1, "Doctrine : défense en profondeur", 50, {}, "", {{"subi_blindes", 0.9}}, true, ""},
      {1, "doc_mobilite", 2, "Doctrine : mobilité", 80, {{"carburant", 30}}, "doc_feu", {{"vitesse_blindes", 1.1}}, true, ""},
      {1, "doc_reco", 3, "Doctrine : reconnaissance", 110, {{"composants", 10}}, "doc_mobilite", {{"reperage_vehicules", 0.85}}, true, ""},
      {1, "doc_drones", 4, "Doctrine : essaims", 150, {}, "", {{"degats_drones", 1.25}}, true, ""},
      {1, "doc_choc", 5, "Doctrine : choc", 250, {{"munitions", 50}}, "doc_drones", {{"degats_inf_blindes", 1.2}}, true, ""},
      {2, "bat_abris", 1, "Abris enterrés", 40, {{"kervo", 20}}, "", {{"subi_blindes", 0.95}}, false, ""},
      {2, "bat_depot", 1, "Dépôt agrandi", 40, {{"kervo", 30}}, "", {}, false, "capacité du dépôt +100 par marchandise"},
      {2, "bat_ateliers", 2, "Ateliers de campagne", 70, {{"composants", 10}}, "bat_abris", {{"subi_direct_blindes", 0.95}}, false, ""},
      {2, "bat_comptoir", 3, "Comptoir fortifié", 100, {{"kervo", 50}}, "bat_depot", {}, false, "coût des réparations −25 %"},
      {2, "bat_bastion", 4, "Bastion de campagne", 150, {{"kervo", 80}}, "bat_ateliers", {{"subi_blindes", 0.9}}, false, ""},
      {2, "bat_citadelle", 5, "Citadelle", 250, {{"composants", 40}}, "bat_bastion", {{"subi_direct_blindes", 0.85}}, false, ""},
      {3, "tech_brouillage", 1, "Brouillage léger", 40, {{"composants", 5}}, "", {{"reperage_vehicules", 0.95}}, false, ""},
      {3, "tech_balistique", 1, "Tables de tir", 40, {}, "", {{"dispersion", 0.9}}, false, ""},
      {3, "tech_radar", 2, "Radar de veille", 70, {{"composants", 15}}, "tech_brouillage", {{"vue_vehicules", 1.05}}, false, ""},
      {3, "tech_mortiers", 3, "Réglage des mortiers", 100, {{"explosifs", 20}}, "tech_balistique", {{"dispersion_mortier", 0.85}}, false, ""},
      {3, "tech_guidage", 4, "Guidage des drones", 150, {{"composants", 30}}, "tech_radar", {{"degats_drones", 1.1}}, false, ""},
      {3, "tech_satellites", 5, "Vue satellite", 250, {{"terres_rares", 20}}, "tech_guidage", {{"vue_vehicules", 1.1}}, false, ""},
      {4, "arm_obus", 1, "Obus améliorés", 40, {{"munitions", 20}}, "", {{"degats_obus", 1.1}}, false, ""},
      {4, "arm_antichar", 1, "Roquettes antichars", 40, {{"explosifs", 10}}, "", {{"degats_inf_blindes", 1.15}}, false, ""},
      {4, "arm_charges", 2, "Charges de drones", 70, {{"explosifs", 20}}, "", {{"degats_drones", 1.15}}, false, ""},
      {4, "arm_munitions", 3, "Munitions perforantes", 100, {{"munitions", 40}}, "arm_obus", {{"degats_obus", 1.1}}, false, ""},
      {4, "arm_saturation", 4, "Tir de saturation", 150, {{"munitions", 60}}, "arm_munitions", {{"dispersion", 0.85}}, false, ""},
      {4, "arm_lourd", 5, "Calibres lourds", 250, {{"explosifs", 40}}, "arm_saturation", {{"degats_obus", 1.15}}, false, ""},
  };
  return n;
}
// clang-format on

const Noeud* noeud(const std::string& id) {
  // A linear scan is enough for a table this short. An unknown or empty id gives nullptr, which
  // debloquer and choisir_doctrines turn into a refusal.
  for (const Noeud& n : noeuds())
    if (id == n.id) return &n;
  return nullptr;
}

// Gives the French label of a battle key. An unknown key gives "", so a new key used in the node
// table also needs a label here, or its effect would show as a bare multiplier. "veilleur" is
// absent because texte_effet words it on its own.
const char* texte_cle(const std::string& cle) {
  static const std::map<std::string, const char*> t = {
      {"vitesse_blindes", "vitesse des blindés"},
      {"subi_blindes", "dégâts subis par les blindés"},
      {"subi_drone_blindes", "dégâts des drones subis par les blindés"},
      {"subi_direct_blindes", "dégâts des tirs directs subis par les blindés"},
      {"degats_drones", "dégâts des drones"},
      {"degats_inf_blindes", "dégâts de l'infanterie contre les blindés"},
      {"reperage_vehicules", "distance de repérage des véhicules"},
      {"vue_vehicules", "vue des véhicules"},
      {"dispersion", "dispersion de l'artillerie"},
      {"dispersion_mortier", "dispersion des mortiers"},
      {"degats_obus", "dégâts des obus"}};
  auto it = t.find(cle);
  return it != t.end() ? it->second : "";
}

// « ×0,6 », « ×1,15 » : le multiplicateur à la française.
std::string multiplicateur(double v) {
  std::string s = formater("%g", v);
  std::replace(s.begin(), s.end(), '.', ',');
  return "×" + s;
}

// A server text wins over the effects. Otherwise the effects are joined with commas: "doc_feu"
// gives "dégâts des obus ×1,1, dispersion de l'artillerie ×0,9".
std::string texte_effet(const Noeud& n) {
  if (*n.texte_serveur) return n.texte_serveur;
  std::string s;
  for (const Effet& e : n.effets) {
    if (!s.empty()) s += ", ";
    if (std::string(e.cle) == "veilleur")
      s += "un robot de guet Veilleur rejoint la bataille";
    else
      s += std::string(texte_cle(e.cle)) + " " + multiplicateur(e.valeur);
  }
  return s;
}

// The empty first entry lets the tier number, which starts at 1, serve as the index.
const char* PALIERS[] = {"", "I", "II", "III", "IV", "V"};
// Only meaningful for tiers 4 and 5: callers ask for it after palier_ouvert has said no, which
// cannot happen for tiers 1 to 3. Any value other than 4 gets the tier V wording.
std::string raison_palier(int palier) {
  return palier == 4 ? "ouvert à la phase Escalade d'une campagne où vous êtes inscrit"
                     : "ouvert à la phase Décision d'une campagne où vous êtes inscrit";
}

// Ce qu'un compte tient : ses déblocages encore valables et ses doctrines équipées.
struct Etat {
  std::optional<Engagement> engagement;
  std::set<std::string> debloques;
  std::vector<std::string> doctrines;
  std::int64_t xp = 0, credits = 0;
  std::size_t grade = 0;  // indice
  int emplacements = 0;
};

// Un déblocage des paliers IV-V ne vaut que dans le cycle de campagne où il a été fait, tant que le
// compte y est inscrit.
std::set<std::string> debloques_valables(SQLite::Database& db, std::int64_t compte,
                                         const std::optional<Engagement>& e) {
  std::set<std::string> s;
  SQLite::Statement q(db, "SELECT noeud, campagne, cycle FROM deblocages WHERE compte = ?");
  q.bind(1, compte);
  while (q.executeStep()) {
    const Noeud* n = noeud(q.getColumn(0).getString());
    if (!n) continue;
    if (n->palier >= 4) {
      if (!e || q.getColumn(1).isNull() || q.getColumn(1).getString() != e->campagne.id ||
          q.getColumn(2).getInt64() != e->campagne.cycle)
        continue;
    }
    s.insert(n->id);
  }
  return s;
}

// Gathers everything the rules need. The engagement comes first because it decides which tier IV
// and V unlocks are valid, and those unlocks in turn decide which equipped doctrines are kept.
Etat lire_etat(Contexte& c) {
  Etat e;
  e.engagement = engagement_de(c, c.compte);
  e.debloques = debloques_valables(c.db, c.compte, e.engagement);
  SQLite::Statement q(c.db, "SELECT noeud FROM doctrines WHERE compte = ? ORDER BY position");
  q.bind(1, c.compte);
  while (q.executeStep()) {
    const std::string id = q.getColumn(0).getString();
    // An equipped doctrine whose unlock has lapsed is left out of the state without touching its
    // row. It therefore takes up no slot, and the row disappears the next time the list is
    // rewritten.
    if (e.debloques.count(id)) e.doctrines.push_back(id);
  }
  const Json k = fiche_carriere(c.db, c.compte, c.maintenant);
  e.xp = k["xp"];
  e.credits = k["credits"];
  // The career sheet counts grades from 1, while the grade ladder and the slot table are indexed
  // from 0.
  e.grade = static_cast<std::size_t>(k["grade"].get<int>() - 1);
  e.emplacements = EMPLACEMENTS[std::min<std::size_t>(e.grade, std::size(EMPLACEMENTS) - 1)];
  return e;
}

bool palier_ouvert(const Etat& e, int palier) {
  if (palier <= 3) return true;
  // Tier IV needs phase 1 or later and tier V phase 2 or later: for tier 5 the test is phase >= 5
  // - 3. Without an engagement both are closed.
  return e.engagement && e.engagement->campagne.phase >= palier - 3;
}

// Replaces the whole list: old rows go first, then the new ones are numbered from 0 in list order,
// the order lire_etat reads back. An empty list simply unequips everything. The callers check
// ownership and slots beforehand; nothing is verified here.
void ecrire_doctrines(SQLite::Database& db, std::int64_t compte, const std::vector<std::string>& liste) {
  SQLite::Statement d(db, "DELETE FROM doctrines WHERE compte = ?");
  d.bind(1, compte);
  d.exec();
  for (std::size_t i = 0; i < liste.size(); ++i) {
    SQLite::Statement q(db, "INSERT INTO doctrines(compte, position, noeud) VALUES(?, ?, ?)");
    q.bind(1, compte);
    q.bind(2, static_cast<std::int64_t>(i));
    q.bind(3, liste[i]);
    q.exec();
  }
}

// Builds the full sheet returned by all three routes. A single pass over the node table fills the
// trees and accumulates the battle effects at the same time.
Json fiche_progression(Contexte& c) {
  const Etat e = lire_etat(c);
  Json grades = Json::array();
  const auto& echelle = echelle_grades();
  for (std::size_t i = 0; i < echelle.size(); ++i)
    grades.push_back({{"nom", echelle[i].first}, {"atteint", i <= e.grade}});

  Json arbres = Json::array();
  for (int a = 0; a < static_cast<int>(std::size(ARBRES)); ++a)
    arbres.push_back({{"nom", ARBRES[a]}, {"noeuds", Json::array()}});
  std::map<std::string, double> effets;
  for (const Noeud& n : noeuds()) {
    const bool debloque = e.debloques.count(n.id) > 0;
    const bool equipee = n.doctrine && std::find(e.doctrines.begin(), e.doctrines.end(), n.id) != e.doctrines.end();
    std::string etat = "debloque", raison;
    if (!debloque) {
      // The closed tier is reported before the missing prerequisite, so a node blocked by both
      // shows only the tier. debloquer tests in the same order, which keeps the sheet and the
      // refusals consistent. Cost plays no part here: a node can be "disponible" while the player
      // lacks the Crédits for it.
      if (!palier_ouvert(e, n.palier))
        raison = formater("palier %s : %s", PALIERS[n.palier], raison_palier(n.palier));
      else if (*n.prerequis && !e.debloques.count(n.prerequis))
        raison = formater("prérequis : %s", noeud(n.prerequis)->nom);
      etat = raison.empty() ? "disponible" : "verrouille";
    }
    Json matieres = nullptr;
    if (!n.matieres.empty()) {
      matieres = Json::object();
      for (const auto& [r, u] : n.matieres) matieres[r] = u;
    }
    Json j = {
        {"id", n.id},           {"nom", n.nom},        {"palier", n.palier}, {"etat", etat}, {"effet", texte_effet(n)},
        {"credits", n.credits}, {"matieres", matieres}};
    // Tiers IV and V carry a countdown to the end of the campaign cycle. Rounding up shows 1 while
    // 0.2 s remain, and the floor at 0 avoids a negative count once the end has passed.
    if (debloque && n.palier >= 4 && e.engagement)
      j["fin_dans_s"] =
          std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(e.engagement->campagne.fin - c.maintenant)));
    j["raison"] = raison;
    j["doctrine"] = n.doctrine;
    j["equipee"] = equipee;
    arbres[n.arbre]["noeuds"].push_back(std::move(j));
    // An unlocked doctrine left unequipped appears in its tree but contributes nothing to the
    // totals.
    if (debloque && (!n.doctrine || equipee))
      for (const Effet& f : n.effets) {
        // emplace inserts the neutral 1.0 only when the key is new, so values multiply instead of
        // replacing each other: "arm_obus" and "arm_munitions" together give "degats_obus" 1.1 ×
        // 1.1 = 1.21.
        auto [it, neuf] = effets.emplace(f.cle, 1.0);
        it->second *= f.valeur;
      }
  }
  Json fx = Json::object();
  // Keys whose product comes back to 1 are dropped. The tolerance is there because products of
  // decimal factors seldom land on exactly 1.0.
  for (const auto& [k, v] : effets)
    if (std::fabs(v - 1.0) > 1e-9) fx[k] = v;

  const auto& echelle_g = echelle[e.grade];
  Json f = {{"grade", static_cast<int>(e.grade) + 1},
            {"grade_nom", echelle_g.first},
            {"xp", e.xp},
            {"credits", e.credits},
            {"grades", std::move(grades)}};
  if (e.engagement) {
    f["campagne"] = e.engagement->campagne.nom;
    f["phase"] = e.engagement->campagne.phase;
    f["phase_nom"] = e.engagement->campagne.phase_nom;
  } else {
    // -1 marks the absence of a campaign, and the "campagne" key itself is then missing.
    f["phase"] = -1;
    f["phase_nom"] = "";
  }
  f["doctrines"] = e.doctrines;
  f["emplacements"] = e.emplacements;
  f["arbres"] = std::move(arbres);
  f["effets"] = std::move(fx);
  f["depot"] = fiche_depot(c.db, c.compte, c.maintenant);
  return f;
}

Reponse lire(Contexte& c) {
  avancer_marche(c);
  return reponse_ok(fiche_progression(c));
}

// Every refusal comes before the first debit, so a refused request costs neither Crédits nor
// merchandise. The checks run from the node itself to its tier, its prerequisite, the Crédits and
// finally the depot.
Reponse debloquer(Contexte& c) {
  avancer_marche(c);
  auto it = c.corps.find("noeud");
  // A missing or non-string "noeud" becomes an empty id, which matches no node and ends in the 404
  // below.
  const std::string id = it != c.corps.end() && it->is_string() ? it->get<std::string>() : std::string();
  const Noeud* n = noeud(id);
  if (!n) return refus(404, formater("nœud inconnu : %s", nettoyer_texte(id, 40)));
  Etat e = lire_etat(c);
  if (e.debloques.count(n->id)) return refus(409, "déjà débloqué");
  if (!palier_ouvert(e, n->palier))
    return refus(409, formater("palier %s fermé : %s", PALIERS[n->palier], raison_palier(n->palier)));
  if (*n->prerequis && !e.debloques.count(n->prerequis))
    return refus(409, formater("prérequis manquant : %s", noeud(n->prerequis)->nom));
  if (e.credits < n->credits)
    return refus(409, formater("Crédits insuffisants (%lld pour %lld)", static_cast<long long>(e.credits),
                               static_cast<long long>(n->credits)));
  // All shortages are collected before refusing, so the player sees the complete list in one
  // answer rather than one merchandise at a time.
  std::string manque;
  for (const auto& [r, u] : n->matieres) {
    const std::int64_t tenu = unites_depot(c.db, c.compte, r);
    if (tenu < u) {
      if (!manque.empty()) manque += ", ";
      manque +=
          formater("%s %lld sur %lld", nom_marchandise(r), static_cast<long long>(tenu), static_cast<long long>(u));
    }
  }
  if (!manque.empty()) return refus(409, formater("marchandises du dépôt insuffisantes (%s)", manque));

  changer_credits(c.db, c.compte, -n->credits);
  for (const auto& [r, u] : n->matieres) retirer_du_depot(c.db, c.compte, r, u, c.maintenant);
  // Un déblocage des paliers IV-V retient son cycle de campagne ; une ligne d'un cycle passé est remplacée.
  SQLite::Statement q(
      c.db, "INSERT OR REPLACE INTO deblocages(compte, noeud, debloque_le, campagne, cycle) VALUES(?, ?, ?, ?, ?)");
  q.bind(1, c.compte);
  q.bind(2, n->id);
  q.bind(3, c.maintenant);
  if (n->palier >= 4) {
    // The engagement cannot be empty here: palier_ouvert accepts tiers IV and V only when there is
    // one. The cycle stored is the one debloques_valables and reprendre_paliers compare later.
    q.bind(4, e.engagement->campagne.id);
    q.bind(5, e.engagement->campagne.cycle);
  } else {
    q.bind(4);
    q.bind(5);
  }
  q.exec();
  // Une doctrine débloquée s'équipe seule tant qu'il reste un emplacement.
  if (n->doctrine && static_cast<int>(e.doctrines.size()) < e.emplacements) {
    e.doctrines.push_back(n->id);
    ecrire_doctrines(c.db, c.compte, e.doctrines);
  }
  return reponse_ok(fiche_progression(c));
}

// The order sent by the player becomes the stored position, and an empty list is accepted and
// clears the slots. The shape of the list and its duplicates are checked before the state is read,
// and the whole list must pass before anything is written.
Reponse choisir_doctrines(Contexte& c) {
  avancer_marche(c);
  auto it = c.corps.find("doctrines");
  if (it == c.corps.end() || !it->is_array()) return refus(400, "doctrines : une liste de nœuds");
  std::vector<std::string> liste;
  for (const Json& v : *it) {
    if (!v.is_string()) return refus(400, "doctrines : une liste de nœuds");
    const std::string id = v.get<std::string>();
    if (std::find(liste.begin(), liste.end(), id) != liste.end())
      return refus(400, formater("doctrine en double : %s", nettoyer_texte(id, 40)));
    liste.push_back(id);
  }
  const Etat e = lire_etat(c);
  if (static_cast<int>(liste.size()) > e.emplacements)
    return refus(409, formater("%d doctrines pour %d emplacement(s)", static_cast<int>(liste.size()), e.emplacements));
  for (const std::string& id : liste) {
    const Noeud* n = noeud(id);
    // An unknown id, an ordinary node and a lapsed doctrine all get the same refusal.
    if (!n || !n->doctrine || !e.debloques.count(id))
      return refus(409, formater("%s n'est pas une doctrine débloquée", nettoyer_texte(id, 40)));
  }
  ecrire_doctrines(c.db, c.compte, liste);
  return reponse_ok(fiche_progression(c));
}

bool a_debloque(SQLite::Database& db, std::int64_t compte, const char* id) {
  SQLite::Statement q(db, "SELECT 1 FROM deblocages WHERE compte = ? AND noeud = ?");
  q.bind(1, compte);
  q.bind(2, id);
  return q.executeStep();
}
}  // namespace

// The campaign source is an optional hook on the server. When it is not set there is no campaign,
// hence no engagement, and tiers IV and V stay closed for everyone.
std::vector<CampagneEnCours> campagnes_en_cours(Contexte& c) {
  const auto& f = c.serveur.campagne.campagnes;
  return f ? f(c.db, c.maintenant) : std::vector<CampagneEnCours>();
}

std::vector<Inscrit> inscrits_de(Contexte& c, const CampagneEnCours& k) {
  const auto& f = c.serveur.campagne.inscrits;
  return f ? f(c.db, k) : std::vector<Inscrit>();
}

// Stops at the first campaign where the account appears, so an account enrolled in two would be
// judged on the earlier one in the list only.
std::optional<Engagement> engagement_de(Contexte& c, std::int64_t compte) {
  for (const CampagneEnCours& k : campagnes_en_cours(c))
    for (const Inscrit& i : inscrits_de(c, k))
      if (i.compte == compte) return Engagement{k, i};
  return std::nullopt;
}

// Les nœuds aux effets tenus par le serveur sont des paliers I à III : acquis pour de bon.
std::int64_t capacite_depot(SQLite::Database& db, std::int64_t compte) {
  return CAPACITE_DEPOT + (a_debloque(db, compte, "bat_depot") ? DEPOT_AGRANDI : 0);
}

double facteur_reparation(SQLite::Database& db, std::int64_t compte) {
  return a_debloque(db, compte, "bat_comptoir") ? COMPTOIR_FORTIFIE : 1.0;
}

void reprendre_paliers(SQLite::Database& db, const std::string& campagne, std::int64_t cycle) {
  std::vector<std::pair<std::int64_t, std::string>> repris;
  SQLite::Statement q(db, "SELECT compte, noeud FROM deblocages WHERE campagne = ? AND cycle = ?");
  q.bind(1, campagne);
  q.bind(2, cycle);
  while (q.executeStep()) repris.emplace_back(q.getColumn(0).getInt64(), q.getColumn(1).getString());
  for (const auto& [compte, id] : repris) {
    SQLite::Statement d(db, "DELETE FROM doctrines WHERE compte = ? AND noeud = ?");
    d.bind(1, compte);
    d.bind(2, id);
    d.exec();
  }
  SQLite::Statement d(db, "DELETE FROM deblocages WHERE campagne = ? AND cycle = ?");
  d.bind(1, campagne);
  d.bind(2, cycle);
  d.exec();
}

void ajouter_progression(Routes& routes) {
  routes.push_back({"GET", "/v1/progression", lire, true});
  routes.push_back({"POST", "/v1/progression/debloquer", debloquer, true, true});
  // Sans référence : la liste entière remplace la précédente.
  routes.push_back({"POST", "/v1/progression/doctrines", choisir_doctrines, true});
}

}  // namespace serveur
