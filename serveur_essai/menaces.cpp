// Les menaces à longue portée : le complexe d'un industriel (trois sites, quatre défenses), le
// renseignement, les frappes lancées entre coalitions et celles de Kostrava, résolues à leur arrivée,
// la trêve d'une heure après chaque frappe reçue, la remise en état gratuite ou payée, la fenêtre de
// 8 h à 21 h à l'heure du serveur.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
// A fraction of integrity, not a percentage: a site at 0.50 is back at 1.0 after five hours
// without another hit.
constexpr double REGENERATION_H = 0.10;  // par heure, gratuite
// The lowest integrity arrivee will write, whatever the damage of the strike.
constexpr double PLANCHER = 0.5;
constexpr double TREVE_S = 3600.0;
constexpr double RENSEIGNEMENT_S = 86400.0;
constexpr std::int64_t RENSEIGNEMENT_CREDITS = 30;
constexpr double DECALAGE_HEURE_S = 3600.0;  // l'heure du serveur se lit à UTC+1, sans heure d'été
constexpr int OUVERTURE_H = 8, FERMETURE_H = 21;
constexpr std::size_t FRAPPES_MONTREES = 20;
// Indexed directly by defence level, with 0.0 in the slot for a defence not built. It therefore
// needs NIVEAU_MAX + 1 entries, and raising the maximum means extending this table as well as the
// costs.
constexpr double INTERCEPTION[] = {0.0, 0.40, 0.55, 0.70};
constexpr int NIVEAU_MAX = 3;
constexpr double PERIODE_KOSTRAVA_S = 7200.0;
// Indexed by Menace::phase, so the order here must follow the phase numbers 0, 1 and 2.
const char* const PHASES[] = {"Déploiement", "Escalade", "Décision"};
const char* const AUTEUR_KOSTRAVA = "Kostrava";

struct Site {
  const char* id;
  const char* nom;
};
constexpr Site SITES[] = {{"usine", "Usines"}, {"depot", "Dépôt"}, {"comptoir", "Comptoir"}};

struct Cout {
  std::int64_t credits, kervo, composants;
};
// One kind of defence that can be built, raised one level at a time by construire.
struct Defense {
  const char* id;
  const char* nom;
  // Holds Menace::id values. interception compares them as strings, so renaming a threat in
  // MENACES without changing it here silently removes the protection.
  std::vector<std::string> arrete;
  // couts[n] is the price of going from level n to n + 1. A reader must check n < NIVEAU_MAX
  // first, since the last level has no next price.
  Cout couts[NIVEAU_MAX];
};
// Built on the first call and kept for the life of the program, which is why defense() can hand
// out pointers into it.
const std::vector<Defense>& defenses() {
  static const std::vector<Defense> d = {
      {"dca", "Chardon", {"missile", "avion"}, {{60, 40, 0}, {120, 80, 10}, {200, 120, 20}}},
      {"pare_feu", "Rempart", {"cyber"}, {{50, 30, 0}, {100, 60, 10}, {180, 100, 20}}},
      {"garde", "Vigiles", {"sabotage"}, {{50, 30, 0}, {100, 60, 10}, {180, 100, 20}}},
      {"leurres", "Leurres", {"missile"}, {{50, 30, 0}, {100, 60, 10}, {180, 100, 20}}}};
  return d;
}

// One kind of strike. degats is the integrity fraction removed on a hit, vol_s the seconds between
// launch and arrival, and phase the earliest campaign phase in which it may be launched.
struct Menace {
  const char* id;
  const char* nom;
  std::int64_t cout;
  int phase;
  double vol_s, degats;
  const char* site;  // "" : n'importe lequel
};
constexpr Menace MENACES[] = {{"cyber", "Cyberattaque", 120, 0, 300.0, 0.20, "usine"},
                              {"sabotage", "Sabotage", 150, 0, 300.0, 0.25, "depot"},
                              {"missile", "Missile de croisière", 300, 1, 600.0, 0.30, ""},
                              {"avion", "Raid aérien", 400, 2, 900.0, 0.35, ""}};

// The pointer leads into the constant table, so callers may keep it. An unknown id gives null,
// which the request handlers turn into a 404 and arrivee treats as zero damage.
const Menace* menace(const std::string& id) {
  for (const Menace& m : MENACES)
    if (id == m.id) return &m;
  return nullptr;
}
const Site* site(const std::string& id) {
  for (const Site& s : SITES)
    if (id == s.id) return &s;
  return nullptr;
}
const Defense* defense(const std::string& id) {
  for (const Defense& d : defenses())
    if (id == d.id) return &d;
  return nullptr;
}

// A missing key and a value that is not a string both come back empty. An empty id matches no
// table entry, so the handlers answer with their ordinary "unknown" refusal instead of throwing.
std::string texte(const Json& corps, const char* cle) {
  auto it = corps.find(cle);
  return it != corps.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// Rounds up so that a strike 0.2 s away still shows 1 s, and clamps to 0 when the instant has
// already passed.
std::int64_t secondes(double s) { return std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(s))); }
double centiemes(double x) { return static_cast<double>(arrondi(x * 100.0)) / 100.0; }

// L'heure et la minute d'un instant du serveur, à UTC+1.
std::pair<int, int> heure_minute(double t) {
  // The shift comes before the modulo so that the day wraps at local midnight: t = 25200 (07:00
  // UTC) becomes 28800, which reads 08:00. fmod keeps the sign of its first argument, hence the
  // correction on the next line for negative instants.
  const double s = std::fmod(std::floor(t) + DECALAGE_HEURE_S, 86400.0);
  const int j = static_cast<int>(s < 0 ? s + 86400.0 : s);
  return {j / 3600, (j % 3600) / 60};
}
std::string hh_mm(double t) {
  const auto [h, m] = heure_minute(t);
  return formater("%02d:%02d", h, m);
}

// Un tirage fixé par le numéro de la frappe, dans [0, 1).
double tirage(std::int64_t id) {
  // The arithmetic is unsigned so that overflow wraps by definition. The same number gives the
  // same draw each time, so a strike resolved late has the outcome it would have had on time, and
  // nothing random needs storing.
  std::uint64_t x = static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  // Keeps the top 53 bits, which a double holds exactly, and divides by 2^53. The result can never
  // reach 1, so multiplying it by a table size and truncating stays inside the table.
  return static_cast<double>(x >> 11) / 9007199254740992.0;
}

std::string credits_insuffisants(std::int64_t a, std::int64_t pour) {
  return formater("Crédits insuffisants (%lld pour %lld)", static_cast<long long>(a), static_cast<long long>(pour));
}

// --- Le complexe ---

bool a_un_complexe(SQLite::Database& db, std::int64_t compte) { return carriere_de(db, compte) == "industriel"; }

// L'intégrité d'un site à l'instant t : la dernière écrite, plus la remise en état gratuite depuis.
double integrite(SQLite::Database& db, std::int64_t compte, const std::string& s, double t) {
  // Recovery is computed on reading and not saved by this function. A site written at 0.50 reads
  // 0.80 three hours later, and 1.0 from the fifth hour on. A site with no row has never been
  // written and counts as intact.
  SQLite::Statement q(db, "SELECT integrite, mis_a_jour FROM sites WHERE compte = ? AND site = ?");
  q.bind(1, compte);
  q.bind(2, s);
  if (!q.executeStep()) return 1.0;
  // An instant earlier than the last write counts as no time elapsed; without the clamp, the
  // recovery would be subtracted.
  const double depuis = std::max(0.0, t - q.getColumn(1).getDouble());
  return std::min(1.0, q.getColumn(0).getDouble() + REGENERATION_H * depuis / 3600.0);
}
// Writes the value and its instant together, which restarts the recovery clock at t. The value
// passed must already include the recovery up to t, as integrite returns it, or that recovery is
// lost.
void ecrire_integrite(SQLite::Database& db, std::int64_t compte, const std::string& s, double valeur, double t) {
  SQLite::Statement q(db, "INSERT OR REPLACE INTO sites(compte, site, integrite, mis_a_jour) VALUES(?, ?, ?, ?)");
  q.bind(1, compte);
  q.bind(2, s);
  q.bind(3, valeur);
  q.bind(4, t);
  q.exec();
}

// No row means the defence was never built, hence level 0. The result is used unchecked as an
// index into INTERCEPTION, so stored levels must stay between 0 and NIVEAU_MAX.
int niveau(SQLite::Database& db, std::int64_t compte, const std::string& d) {
  SQLite::Statement q(db, "SELECT niveau FROM defenses WHERE compte = ? AND defense = ?");
  q.bind(1, compte);
  q.bind(2, d);
  return q.executeStep() ? q.getColumn(0).getInt() : 0;
}

// Les défenses d'un complexe contre un genre de menace : 1 − Π(1 − p) et leurs noms.
std::pair<double, std::string> interception(SQLite::Database& db, std::int64_t compte, const std::string& genre) {
  // The chance of slipping past all the defences met so far. For a missile against Chardon level 1
  // and Leurres level 2 it goes 1, 0.60, then 0.60 × 0.45 = 0.27, so 73 % is intercepted.
  double passe = 1.0;
  std::string noms;
  for (const Defense& d : defenses()) {
    if (std::find(d.arrete.begin(), d.arrete.end(), genre) == d.arrete.end()) continue;
    const int n = niveau(db, compte, d.id);
    // Skipping level 0 also keeps its name out of the list: arrivee reads an empty list as "no
    // defence against this threat".
    if (n <= 0) continue;
    passe *= 1.0 - INTERCEPTION[n];
    if (!noms.empty()) noms += ", ";
    noms += d.nom;
  }
  return {1.0 - passe, noms};
}

// Le coût d'une remise à 100 % : 3 Crédits par point manquant (moins un quart avec le Comptoir fortifié),
// arrondi, 1 au moins ; 0 quand rien ne manque.
std::int64_t cout_reparation(SQLite::Database& db, std::int64_t compte, double integ) {
  // Integrity is rounded to hundredths first, so the price matches the percentage shown in the
  // fiche. 0.834 counts as 0.83, so 17 points and 51 Crédits before the reduction; 0.997 counts as
  // 1.00 and costs nothing.
  const std::int64_t points = arrondi((1.0 - centiemes(integ)) * 100.0);
  if (points <= 0) return 0;
  return std::max<std::int64_t>(1, arrondi(3.0 * static_cast<double>(points) * facteur_reparation(db, compte)));
}

// Gives both bounds, since the start goes into the cancellation reason and the end into the
// refusal made by frapper. The comparison is strict: at the exact instant jusqu_a the truce is
// over.
std::optional<std::pair<double, double>> treve(SQLite::Database& db, std::int64_t compte, double t) {
  SQLite::Statement q(db, "SELECT depuis, jusqu_a FROM treves WHERE compte = ? AND jusqu_a > ?");
  q.bind(1, compte);
  q.bind(2, t);
  if (!q.executeStep()) return std::nullopt;
  return std::make_pair(q.getColumn(0).getDouble(), q.getColumn(1).getDouble());
}
std::string raison_treve(double depuis) { return "trêve d'une heure après la frappe du " + hh_mm(depuis); }

// --- Les frappes ---

void clore(SQLite::Database& db, std::int64_t id, const char* issue, double degats, const std::string& raison, double t,
           bool rembourse) {
  // Replacing 'en_route' is what takes the strike out of the selection in resoudre_jusqu_a, so a
  // strike is not resolved twice. The instant stored is the one passed by the caller, which may be
  // well before the request that handles it.
  SQLite::Statement u(db,
                      "UPDATE frappes SET issue = ?, degats = ?, raison = ?, issue_le = ?, rembourse = ? WHERE id = ?");
  u.bind(1, issue);
  u.bind(2, degats);
  u.bind(3, raison);
  u.bind(4, t);
  u.bind(5, rembourse ? 1 : 0);
  u.bind(6, id);
  u.exec();
}

// Une frappe arrive : annulée sous trêve (et remboursée), sinon interceptée ou au but ; dans les deux
// derniers cas, une trêve d'une heure commence.
void arrivee(SQLite::Database& db, std::int64_t id, std::int64_t cible, std::int64_t auteur, const std::string& genre,
             const std::string& s, std::int64_t cout, double t) {
  // The truce is checked before any draw or damage, and the early return matters: a cancelled
  // strike must not reach the code below that opens a new truce, or a series of strikes would
  // prolong it without end.
  if (const auto tr = treve(db, cible, t)) {
    // The refund uses the cost stored with the strike, so a later change of prices in MENACES does
    // not alter it. A strike by Kostrava carries author 0 and cost 0, and refunds nobody.
    if (auteur > 0 && cout > 0) changer_credits(db, auteur, cout);
    clore(db, id, "annulée", 0.0, raison_treve(tr->first), t, auteur > 0 && cout > 0);
    return;
  }
  const Menace* m = menace(genre);
  const auto [p, noms] = interception(db, cible, genre);
  // The draw lies in [0, 1), so p = 0.40 stops the strikes whose number draws below 0.40. It
  // depends on the strike number only, while p uses the defence levels found at resolution.
  if (p > 0.0 && tirage(id) < p) {
    clore(db, id, "interceptée", 0.0,
          formater("arrêtée par %s (%lld %%)", noms, static_cast<long long>(arrondi(p * 100.0))), t, false);
  } else {
    const double avant = integrite(db, cible, s, t);
    // With 0.70 before the hit and a raid of 0.35, the raw result of 0.35 is raised to 0.50. A
    // genre absent from the table does no damage, but still follows the rest of the path.
    const double apres = std::max(PLANCHER, avant - (m ? m->degats : 0.0));
    ecrire_integrite(db, cible, s, apres, t);
    // The loss recorded is what was really removed after the floor: 0.20 in the case of 0.70
    // brought to 0.50, not the nominal 0.35.
    const double perdu = centiemes(avant - apres);
    std::string raison = noms.empty()
                             ? "aucune défense contre cette menace"
                             : formater("passée malgré %s (%lld %%)", noms, static_cast<long long>(arrondi(p * 100.0)));
    // The mention is added only when the floor actually absorbed part of the damage, not when the
    // hit lands just on it.
    if (apres <= PLANCHER && avant - (m ? m->degats : 0.0) < PLANCHER) raison += " ; jamais sous 50 %";
    clore(db, id, "au but", perdu, raison, t, false);
  }
  // Reached after an interception as well as after a hit. The hour runs from the arrival instant
  // t, not from the moment the server processes it, so a truce resolved late may already be over.
  SQLite::Statement q(db, "INSERT OR REPLACE INTO treves(compte, depuis, jusqu_a) VALUES(?, ?, ?)");
  q.bind(1, cible);
  q.bind(2, t);
  q.bind(3, t + TREVE_S);
  q.exec();
}

// Records a strike and chooses its site, with no check and no debit: frapper does both beforehand.
// An author of 0 is stored as NULL with a cost of 0, which marks the strikes of Kostrava.
std::int64_t lancer(SQLite::Database& db, std::int64_t cible, std::int64_t auteur, const std::string& auteur_nom,
                    const Menace& m, double t) {
  SQLite::Statement q(db,
                      "INSERT INTO frappes(cible, auteur, auteur_nom, genre, site, cout, lancee_le, arrivee, issue) "
                      "VALUES(?, ?, ?, ?, '', ?, ?, ?, 'en_route')");
  q.bind(1, cible);
  if (auteur > 0)
    q.bind(2, auteur);
  else
    q.bind(2);
  q.bind(3, auteur_nom);
  q.bind(4, m.id);
  q.bind(5, auteur > 0 ? m.cout : 0);
  q.bind(6, t);
  q.bind(7, t + m.vol_s);
  q.exec();
  // The row has to exist before its site is chosen, because its number seeds the draw; that is why
  // the site is first inserted empty. The offset keeps this draw separate from the interception
  // draw, which uses the bare number. A draw of 0.70 over three sites gives 2.1, so index 2, the
  // Comptoir.
  const std::int64_t id = db.getLastInsertRowid();
  // Une menace qui vise n'importe quel site en prend un par le tirage de son numéro.
  const std::string s = *m.site ? m.site : SITES[static_cast<std::size_t>(tirage(id + 7919) * std::size(SITES))].id;
  SQLite::Statement u(db, "UPDATE frappes SET site = ? WHERE id = ?");
  u.bind(1, s);
  u.bind(2, id);
  u.exec();
  return id;
}

// Les frappes arrivées jusqu'à t, dans l'ordre de leur arrivée : la première ouvre la trêve qui annule
// les suivantes.
void resoudre_jusqu_a(SQLite::Database& db, double t) {
  // Takes strikes on all targets, not just those of the requesting account. The strike number
  // settles equal arrival times, so the order is fully determined.
  SQLite::Statement q(db,
                      "SELECT id, cible, auteur, genre, site, cout, arrivee FROM frappes WHERE issue = 'en_route' "
                      "AND arrivee <= ? ORDER BY arrivee, id");
  q.bind(1, t);
  // The rows are copied out before anything is resolved, because arrivee updates the very table
  // this query is reading.
  std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::string, std::string, std::int64_t, double>>
      arrivees;
  while (q.executeStep())
    arrivees.emplace_back(q.getColumn(0).getInt64(), q.getColumn(1).getInt64(),
                          q.getColumn(2).isNull() ? 0 : q.getColumn(2).getInt64(), q.getColumn(3).getString(),
                          q.getColumn(4).getString(), q.getColumn(5).getInt64(), q.getColumn(6).getDouble());
  // Ends the read before the writes below begin.
  q.reset();
  // Each strike is resolved at its own arrival time ta, not at t. With arrivals at 1000 and 1500
  // on one target, the first opens a truce until 4600 and the second is cancelled, even if both
  // are handled by the same request.
  for (const auto& [id, cible, auteur, genre, s, cout, ta] : arrivees)
    arrivee(db, id, cible, auteur, genre, s, cout, ta);
}

// Une menace de Kostrava lancée à t : annulée tout de suite sous trêve, sinon en route.
std::optional<std::string> kostrava(SQLite::Database& db, std::int64_t cible, const Menace& m, double t) {
  // The strike is inserted even when a truce will cancel it at once, so that it appears in the
  // target's history. The return value is the reason for the cancellation, or nothing when the
  // strike is on its way; it can still be cancelled on arrival.
  const std::int64_t id = lancer(db, cible, 0, AUTEUR_KOSTRAVA, m, t);
  const auto tr = treve(db, cible, t);
  if (!tr) return std::nullopt;
  clore(db, id, "annulée", 0.0, raison_treve(tr->first), t, false);
  return raison_treve(tr->first);
}

// --- La fiche ---

struct Cible {
  std::int64_t compte;
  int phase;
};

// Les industriels de l'autre coalition dans les campagnes où le compte est inscrit, les plus anciens
// inscrits d'abord ; un complexe en sommeil (carrière changée) n'est pas une cible.
std::vector<Cible> cibles(Contexte& c) {
  std::vector<Cible> v;
  for (const CampagneEnCours& k : campagnes_en_cours(c)) {
    const std::vector<Inscrit> inscrits = inscrits_de(c, k);
    auto moi = std::find_if(inscrits.begin(), inscrits.end(), [&](const Inscrit& i) { return i.compte == c.compte; });
    if (moi == inscrits.end()) continue;
    for (const Inscrit& i : inscrits)
      if (i.compte != c.compte && i.coalition != moi->coalition && a_un_complexe(c.db, i.compte))
        v.push_back({i.compte, k.phase});
  }
  return v;
}

// Intelligence goes one way, from author to target, and stops counting at the exact instant
// jusqu_a.
bool repere(SQLite::Database& db, std::int64_t auteur, std::int64_t cible, double t) {
  SQLite::Statement q(db, "SELECT 1 FROM reperages WHERE auteur = ? AND cible = ? AND jusqu_a > ?");
  q.bind(1, auteur);
  q.bind(2, cible);
  q.bind(3, t);
  return q.executeStep();
}

const char* nom_menace(const std::string& genre) {
  const Menace* m = menace(genre);
  return m ? m->nom : "menace";
}
const char* nom_site(const std::string& s) {
  const Site* x = site(s);
  return x ? x->nom : "";
}

// Reads the requesting account's own complex at c.maintenant and changes nothing. Arrivals must be
// resolved beforehand, or strikes already due would still be listed as on their way with 0 s left.
Json fiche_complexe(Contexte& c) {
  Json sites = Json::array();
  for (const Site& s : SITES) {
    const double i = integrite(c.db, c.compte, s.id, c.maintenant);
    sites.push_back({{"id", s.id},
                     {"nom", s.nom},
                     {"integrite", centiemes(i)},
                     {"reparation_credits", cout_reparation(c.db, c.compte, i)}});
  }
  Json defs = Json::array();
  for (const Defense& d : defenses()) {
    const int n = niveau(c.db, c.compte, d.id);
    Json e = {{"id", d.id}, {"nom", d.nom}, {"niveau", n}, {"interception", INTERCEPTION[n]}};
    // At the maximum level the "cout" key is left out, and the test also prevents reading past the
    // end of couts.
    if (n < NIVEAU_MAX) {
      const Cout& k = d.couts[n];
      e["cout"] = {{"credits", k.credits}, {"kervo", k.kervo}};
      if (k.composants > 0) e["cout"]["composants"] = k.composants;
    }
    defs.push_back(std::move(e));
  }
  Json en_route = Json::array();
  SQLite::Statement q(c.db,
                      "SELECT genre, auteur_nom, site, arrivee FROM frappes WHERE cible = ? AND issue = 'en_route' "
                      "ORDER BY arrivee, id");
  q.bind(1, c.compte);
  while (q.executeStep())
    en_route.push_back({{"nom", nom_menace(q.getColumn(0).getString())},
                        {"auteur", q.getColumn(1).getString()},
                        {"site_nom", nom_site(q.getColumn(2).getString())},
                        {"dans_s", secondes(q.getColumn(3).getDouble() - c.maintenant)}});
  Json frappes = Json::array();
  // Resolved strikes, latest outcome first, including the cancelled ones. The strike number orders
  // those closed at the same instant.
  SQLite::Statement f(c.db,
                      "SELECT genre, auteur_nom, site, issue, degats, raison FROM frappes WHERE cible = ? AND issue <> "
                      "'en_route' ORDER BY issue_le DESC, id DESC LIMIT ?");
  f.bind(1, c.compte);
  f.bind(2, static_cast<std::int64_t>(FRAPPES_MONTREES));
  while (f.executeStep())
    frappes.push_back({{"nom", nom_menace(f.getColumn(0).getString())},
                       {"auteur", f.getColumn(1).getString()},
                       {"site_nom", nom_site(f.getColumn(2).getString())},
                       {"issue", f.getColumn(3).getString()},
                       {"degats", centiemes(f.getColumn(4).getDouble())},
                       {"raison", f.getColumn(5).getString()}});
  return {{"sites", std::move(sites)},
          {"defenses", std::move(defs)},
          {"en_route", std::move(en_route)},
          {"frappes", std::move(frappes)}};
}

// The same document answers the plain reading and the successful actions, so a client gets its
// updated state with each reply. Only an industriel receives "complexe"; the targets and threats
// are given whatever the career.
Json fiche_menaces(Contexte& c, const std::string& message = "") {
  const std::string carriere = carriere_de(c.db, c.compte);
  const auto e = engagement_de(c, c.compte);
  Json regles = Json::array(
      {"seuls les industriels tiennent un complexe (usines, dépôt, comptoir)",
       "frappes de 8 h à 21 h seulement, à l'heure du serveur", "renseignement d'abord : 30 Crédits, valable 24 h",
       "une heure de trêve après chaque frappe reçue", "jamais sous 50 % : aucun stock n'est perdu",
       "remise en état gratuite de 10 points par heure, ou immédiate contre des Crédits",
       "les défenses agissent seules"});
  Json f = {{"credits", credits_de(c.db, c.compte)}, {"carriere", carriere}, {"regles", std::move(regles)}};
  if (carriere == "industriel") f["complexe"] = fiche_complexe(c);
  Json lc = Json::array();
  for (const Cible& k : cibles(c))
    lc.push_back({{"compte", id_compte(k.compte)},
                  {"nom", nom_joueur(c.db, k.compte)},
                  {"repere", repere(c.db, c.compte, k.compte, c.maintenant)}});
  f["cibles"] = std::move(lc);
  Json lm = Json::array();
  for (const Menace& m : MENACES) lm.push_back({{"id", m.id}, {"nom", m.nom}, {"cout", m.cout}, {"phase", m.phase}});
  f["menaces"] = std::move(lm);
  // -1 stands for no engagement, as 0 is already a valid phase.
  f["phase"] = e ? e->campagne.phase : -1;
  f["heure_serveur"] = static_cast<std::int64_t>(std::floor(c.maintenant));
  if (!message.empty()) f["message"] = message;
  return f;
}

Reponse reponse(Contexte& c, const std::string& message) { return reponse_ok(fiche_menaces(c, message)); }

// Searches the freshly computed list of targets instead of looking the account up directly. An
// account that exists but is an ally, has changed career or shares no campaign is thus "unknown",
// like an invented id.
std::optional<Cible> trouver_cible(Contexte& c, const std::string& id) {
  for (const Cible& k : cibles(c))
    if (id_compte(k.compte) == id) return k;
  return std::nullopt;
}

// --- Les chemins ---

const char* MSG_SANS_COMPLEXE = "pas de complexe : carrière industriel seulement";

Reponse lire(Contexte& c) { return reponse_ok(fiche_menaces(c)); }

// All the refusals come before the first withdrawal, so a refused request spends neither Crédits
// nor goods. Keep that order when adding a condition.
Reponse construire(Contexte& c) {
  if (!a_un_complexe(c.db, c.compte)) return refus(403, MSG_SANS_COMPLEXE);
  const std::string id = texte(c.corps, "defense");
  const Defense* d = defense(id);
  if (!d) return refus(404, formater("défense inconnue : %s", nettoyer_texte(id, 40)));
  const int n = niveau(c.db, c.compte, d->id);
  if (n >= NIVEAU_MAX) return refus(409, "niveau maximal atteint");
  // n is the current level, so this is the price of the next one: a Chardon at level 1 costs 120
  // Crédits, 80 kervo and 10 composants to reach level 2.
  const Cout& k = d->couts[n];
  const std::int64_t credits = credits_de(c.db, c.compte);
  if (credits < k.credits) return refus(409, credits_insuffisants(credits, k.credits));
  std::string manque;
  // Both goods are examined before refusing, so the message names everything that is short and not
  // just the first. A good with a price of zero is never reported.
  for (const auto& [r, u] : {std::pair<const char*, std::int64_t>{"kervo", k.kervo}, {"composants", k.composants}}) {
    const std::int64_t tenu = unites_depot(c.db, c.compte, r);
    if (u > 0 && tenu < u) {
      if (!manque.empty()) manque += ", ";
      manque +=
          formater("%s %lld sur %lld", nom_marchandise(r), static_cast<long long>(tenu), static_cast<long long>(u));
    }
  }
  if (!manque.empty()) return refus(409, formater("marchandises du dépôt insuffisantes (%s)", manque));
  changer_credits(c.db, c.compte, -k.credits);
  if (k.kervo > 0) retirer_du_depot(c.db, c.compte, "kervo", k.kervo, c.maintenant);
  if (k.composants > 0) retirer_du_depot(c.db, c.compte, "composants", k.composants, c.maintenant);
  SQLite::Statement q(c.db, "INSERT OR REPLACE INTO defenses(compte, defense, niveau) VALUES(?, ?, ?)");
  q.bind(1, c.compte);
  q.bind(2, d->id);
  q.bind(3, n + 1);
  q.exec();
  return reponse(c, formater("%s niveau %d : interception %lld %%", d->nom, n + 1,
                             static_cast<long long>(arrondi(INTERCEPTION[n + 1] * 100.0))));
}

Reponse reparer(Contexte& c) {
  if (!a_un_complexe(c.db, c.compte)) return refus(403, MSG_SANS_COMPLEXE);
  const std::string id = texte(c.corps, "site");
  const Site* s = site(id);
  if (!s) return refus(404, formater("site inconnu : %s", nettoyer_texte(id, 40)));
  // The price is based on integrity including the free recovery so far: a site hit down to 0.50
  // two hours ago stands at 0.70, so 30 points are charged and not 50.
  const std::int64_t cout = cout_reparation(c.db, c.compte, integrite(c.db, c.compte, s->id, c.maintenant));
  if (cout == 0) return refus(409, "rien à réparer");
  const std::int64_t credits = credits_de(c.db, c.compte);
  if (credits < cout) return refus(409, credits_insuffisants(credits, cout));
  changer_credits(c.db, c.compte, -cout);
  ecrire_integrite(c.db, c.compte, s->id, 1.0, c.maintenant);
  return reponse(c, formater("%s remis à 100 %% pour %lld Crédits", s->nom, static_cast<long long>(cout)));
}

Reponse reperer(Contexte& c) {
  const auto k = trouver_cible(c, texte(c.corps, "cible"));
  if (!k) return refus(404, "cible inconnue");
  const std::string nom = nom_joueur(c.db, k->compte);
  // Asking again while the intelligence is valid succeeds without charge, and does not extend it.
  if (repere(c.db, c.compte, k->compte, c.maintenant)) return reponse(c, "renseignement encore valable sur " + nom);
  const std::int64_t credits = credits_de(c.db, c.compte);
  if (credits < RENSEIGNEMENT_CREDITS) return refus(409, credits_insuffisants(credits, RENSEIGNEMENT_CREDITS));
  changer_credits(c.db, c.compte, -RENSEIGNEMENT_CREDITS);
  SQLite::Statement q(c.db, "INSERT OR REPLACE INTO reperages(auteur, cible, jusqu_a) VALUES(?, ?, ?)");
  q.bind(1, c.compte);
  q.bind(2, k->compte);
  q.bind(3, c.maintenant + RENSEIGNEMENT_S);
  q.exec();
  return reponse(c, "renseignement sur " + nom + " : valable 24 h");
}

Reponse frapper(Contexte& c) {
  const auto k = trouver_cible(c, texte(c.corps, "cible"));
  if (!k) return refus(404, "cible inconnue");
  const std::string genre = texte(c.corps, "genre");
  const Menace* m = menace(genre);
  if (!m) return refus(404, formater("menace inconnue : %s", nettoyer_texte(genre, 40)));
  if (!repere(c.db, c.compte, k->compte, c.maintenant)) return refus(409, "renseignement d'abord");
  // Compared with the phase of the campaign shared with this target, not with the author's
  // engagement shown in the fiche. An avion needs phase 2, so it is refused during phases 0 and 1.
  if (m->phase > k->phase) return refus(409, formater("pas avant la phase « %s »", PHASES[m->phase]));
  const int h = heure_minute(c.maintenant).first;
  // The closing hour is excluded, so the last launch is at 20:59. Only the launch is tested: an
  // avion sent at 20:55 lands at 21:10 and is resolved normally.
  if (h < OUVERTURE_H || h >= FERMETURE_H) return refus(409, "frappes de 8 h à 21 h seulement (heure du serveur)");
  // A truce already running is refused here before any payment. One that opens during the flight
  // is handled by arrivee, which cancels the strike and refunds it.
  if (const auto tr = treve(c.db, k->compte, c.maintenant))
    return refus(409, "cible sous trêve jusqu'à " + hh_mm(tr->second));
  const std::int64_t credits = credits_de(c.db, c.compte);
  if (credits < m->cout) return refus(409, credits_insuffisants(credits, m->cout));
  // The amount debited is the one lancer stores with the strike, so the two must stay equal for a
  // refund to be exact.
  changer_credits(c.db, c.compte, -m->cout);
  const std::int64_t id = lancer(c.db, k->compte, c.compte, nom_joueur(c.db, c.compte), *m, c.maintenant);
  // lancer returns only the number, so the site, possibly drawn at random, is read back for the
  // message.
  SQLite::Statement q(c.db, "SELECT site FROM frappes WHERE id = ?");
  q.bind(1, id);
  const std::string s = q.executeStep() ? q.getColumn(0).getString() : std::string();
  return reponse(c, formater("%s lancée sur %s (%s), arrivée dans %s", m->nom, nom_site(s), nom_joueur(c.db, k->compte),
                             duree_texte(secondes(m->vol_s))));
}

// Toute lecture ou écriture des menaces voit d'abord arriver ce qui devait arriver (les frappes, et le
// dépôt du marché qui paie les défenses).
Gestionnaire avancer(Reponse (*g)(Contexte&)) {
  return [g](Contexte& c) {
    avancer_marche(c);
    return g(c);
  };
}
}  // namespace

namespace {
// The limit applies to each campaign separately, within one call of avancer_menaces.
constexpr std::size_t INSCRITS_PAR_REQUETE = 16;

// Où le parcours des inscrits de chaque campagne s'est arrêté (en mémoire : perdu au redémarrage, il
// reprend au début).
std::mutex m_parcours;
// For each campaign id, the last account examined, or 0 to start from the beginning. m_parcours
// protects the accesses to this map and is not held while the database is read.
std::map<std::string, std::int64_t> parcours;

// Only the existence of a row counts, not its date: an industriel with a row keeps the due time
// already set.
bool a_son_echeance(SQLite::Database& db, std::int64_t compte) {
  SQLite::Statement q(db, "SELECT 1 FROM menaces_kostrava WHERE compte = ?");
  q.bind(1, compte);
  return q.executeStep();
}

// La première menace d'un industriel inscrit : deux heures après le dernier de ces instants, le début de
// l'Escalade, son inscription, son choix de carrière ; l'instant où le serveur le voit n'y change rien.
double premiere_menace(SQLite::Database& db, const CampagneEnCours& k, const Inscrit& i) {
  // With the Escalade at 10:00, a career chosen at 11:00 and an enrolment at 11:30, the first
  // threat is due at 13:30. A missing or NULL career date is simply ignored.
  double depuis = std::max(k.escalade, i.inscrit_le);
  SQLite::Statement q(db, "SELECT choisie_le FROM carrieres WHERE compte = ?");
  q.bind(1, i.compte);
  if (q.executeStep() && !q.getColumn(0).isNull()) depuis = std::max(depuis, q.getColumn(0).getDouble());
  return depuis + PERIODE_KOSTRAVA_S;
}

// Les industriels inscrits à une campagne en Escalade ou après reçoivent leur échéance. Les inscrits sont vus
// quelques-uns par requête, chacune reprenant où la précédente s'est arrêtée (tous à chaque requête tant
// qu'ils sont peu) : rien ne lit tous les inscrits à chaque fois. Vu tard, un industriel reçoit les menaces
// qui lui étaient dues, chacune à son heure.
void voir_industriels(Contexte& c, const CampagneEnCours& k) {
  // This hook may be unset; no new due times are then given out.
  const auto& page = c.serveur.campagne.inscrits_apres;
  if (!page) return;
  std::int64_t depart = 0;
  {
    std::lock_guard<std::mutex> l(m_parcours);
    // A campaign not seen before gets the entry 0, so its first pass starts at the beginning of
    // the list.
    depart = parcours[k.id];
  }
  std::int64_t apres = depart;
  bool repris = false;
  std::size_t vus = 0;
  for (;;) {
    const std::size_t voulus = INSCRITS_PAR_REQUETE - vus;
    // The walk relies on pages sorted by increasing account number, starting after apres: both the
    // resume point and the stop below compare numbers.
    const std::vector<Inscrit> v = page(c.db, k, apres, voulus);
    bool fait_le_tour = false;
    for (const Inscrit& i : v) {
      // Repris au début : ceux d'après le départ ont été vus par cette requête.
      if (repris && i.compte > depart) {
        // With accounts 10 to 60 in tens and a start after 40, the request sees 50 and 60,
        // restarts, sees 10 to 40 and stops at 50. Nobody is examined twice.
        fait_le_tour = true;
        break;
      }
      // Counts every account examined, industriel or not, since it is the reading that is being
      // limited.
      ++vus;
      apres = i.compte;
      if (!a_un_complexe(c.db, i.compte) || a_son_echeance(c.db, i.compte)) continue;
      SQLite::Statement q(c.db, "INSERT INTO menaces_kostrava(compte, prochaine) VALUES(?, ?)");
      q.bind(1, i.compte);
      q.bind(2, premiere_menace(c.db, k, i));
      q.exec();
    }
    if (vus >= INSCRITS_PAR_REQUETE || fait_le_tour) break;
    // Au bout de la liste : tous vus depuis le début, ou la reprise au début, une fois.
    if (repris || depart == 0) {
      apres = 0;
      break;
    }
    // One restart at most, which guarantees that the loop ends even when the list holds fewer
    // accounts than the quota.
    repris = true;
    apres = 0;
  }
  std::lock_guard<std::mutex> l(m_parcours);
  parcours[k.id] = apres;
}
}  // namespace

void avancer_menaces(Contexte& c) {
  // Les menaces automatiques de Kostrava : une toutes les 2 h par industriel inscrit, dès l'Escalade,
  // tant que les raids automatiques marchent, dans la fenêtre du jour ; chacune part à son heure, après
  // ce qui est arrivé avant elle. Seuls les industriels dont l'échéance est passée sont lus (par l'index
  // de leur échéance) ; celui qui n'est plus inscrit en Escalade ou plus industriel perd la sienne.
  const auto& raids = c.serveur.campagne.raids_actifs;
  const auto& inscription = c.serveur.campagne.inscription;
  // If the raids are stopped or a hook is unset, no threat is launched and the due times stay as
  // they are; strikes already in flight are still resolved at the end of the function.
  if (raids && inscription && raids(c.db)) {
    // Due keeps pointers to the elements of this vector, so it must not be changed once dues is
    // being filled.
    std::vector<CampagneEnCours> actives;
    for (const CampagneEnCours& k : campagnes_en_cours(c))
      if (k.phase >= 1) actives.push_back(k);
    for (const CampagneEnCours& k : actives) voir_industriels(c, k);
    struct Due {
      std::int64_t compte;
      double t;
      Inscrit inscrit;
      const CampagneEnCours* campagne;
    };
    std::vector<Due> dues;
    std::vector<std::int64_t> perdues;
    SQLite::Statement q(c.db, "SELECT compte, prochaine FROM menaces_kostrava WHERE prochaine <= ? ORDER BY prochaine, compte");
    q.bind(1, c.maintenant);
    while (q.executeStep()) {
      const std::int64_t compte = q.getColumn(0).getInt64();
      std::optional<Due> d;
      for (const CampagneEnCours& k : actives)
        if (const auto i = inscription(c.db, k, compte); i && !d) d = Due{compte, q.getColumn(1).getDouble(), *i, &k};
      if (d && a_un_complexe(c.db, compte)) dues.push_back(*d);
      else perdues.push_back(compte);
    }
    // The query must be finished before the deletions and updates below, which touch the table it
    // reads.
    q.reset();
    // Losing the row is not final: if the account qualifies again, voir_industriels gives it a new
    // one, computed by premiere_menace.
    for (std::int64_t compte : perdues) {
      SQLite::Statement d(c.db, "DELETE FROM menaces_kostrava WHERE compte = ?");
      d.bind(1, compte);
      d.exec();
    }
    // Les plus anciens inscrits d'abord, comme le veut l'ordre des frappes.
    std::stable_sort(dues.begin(), dues.end(), [](const Due& a, const Due& b) {
      return std::tie(a.inscrit.inscrit_le, a.compte) < std::tie(b.inscrit.inscrit_le, b.compte);
    });
    for (const Due& d : dues) {
      double t = d.t;
      // Catches up on all the periods missed since the last request. Due at 20:00 and seen at
      // 23:30, the account gets the 20:00 threat, skips 22:00 because it is outside the window,
      // and leaves the loop with midnight as its next time.
      for (; t <= c.maintenant; t += PERIODE_KOSTRAVA_S) {
        const int h = heure_minute(t).first;
        if (h < OUVERTURE_H || h >= FERMETURE_H) continue;
        // Strikes that landed before t must be resolved first, since kostrava looks for a truce in
        // force at t and one of them may have opened it.
        resoudre_jusqu_a(c.db, t);
        // Never empty: actives holds only phases from 1 up, and two threats are open from phase 0.
        // In phase 1 there are three candidates, so a draw of 0.80 gives 2.4 and picks index 2,
        // the missile.
        std::vector<const Menace*> possibles;
        for (const Menace& x : MENACES)
          if (x.phase <= d.campagne->phase) possibles.push_back(&x);
        const Menace& x = *possibles[static_cast<std::size_t>(tirage(static_cast<std::int64_t>(t)) *
                                                              static_cast<double>(possibles.size()))];
        kostrava(c.db, d.compte, x, t);
      }
      // t is now the first period after c.maintenant, so the rhythm stays aligned on the original
      // due time and not on the moment of the request.
      SQLite::Statement u(c.db, "UPDATE menaces_kostrava SET prochaine = ? WHERE compte = ?");
      u.bind(1, t);
      u.bind(2, d.compte);
      u.exec();
    }
  }
  // Runs whether or not threats were launched above, and also lands those launched during the
  // catch-up whose flight is already over.
  resoudre_jusqu_a(c.db, c.maintenant);
}

// Launches a threat by Kostrava on the requesting account itself, without cost and without testing
// phase or hour. The truce still applies, which is why everything due is brought up to date first.
Reponse essai_menace_ia(Contexte& c) {
  avancer_menaces(c);
  if (!a_un_complexe(c.db, c.compte)) return refus(409, "pas de complexe : ce compte n'est pas industriel");
  const std::string genre = texte(c.corps, "genre");
  const Menace* m = menace(genre);
  if (!m) return refus(404, formater("menace inconnue : %s", nettoyer_texte(genre, 40)));
  if (const auto annulee = kostrava(c.db, c.compte, *m, c.maintenant))
    return reponse(c, formater("%s de Kostrava annulée : %s", m->nom, *annulee));
  return reponse(c, formater("%s de Kostrava en route, arrivée dans %s", m->nom, duree_texte(secondes(m->vol_s))));
}

// Each handler is wrapped by avancer; a route registered with the bare function would answer
// without that first step.
void ajouter_menaces(Routes& routes) {
  routes.push_back({"GET", "/v1/menaces", avancer(lire), true});
  routes.push_back({"POST", "/v1/menaces/defense", avancer(construire), true, true});
  routes.push_back({"POST", "/v1/menaces/reparer", avancer(reparer), true, true});
  routes.push_back({"POST", "/v1/menaces/reperer", avancer(reperer), true, true});
  routes.push_back({"POST", "/v1/menaces/frapper", avancer(frapper), true, true});
}

}  // namespace serveur
