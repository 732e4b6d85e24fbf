// Les carrières : combattant ou industriel, la dotation du premier choix, le délai de 24 h entre deux
// choix, les grades par l'expérience, les Crédits et la réputation de chaque compte.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
// Keeps one row of table carrieres per account and builds the replies about it. Reads never create
// the row: an account without one gets fallback values, and the first write inserts it through
// assurer. A choice passes through choisir, which checks the id and the delay, writes the row,
// pays the grant where due, then answers with fiche_carriere. The grant can also be paid by
// doter_au_rattachement, and the column dotation_versee, shared by both paths, keeps it from being
// paid twice. Grades are not stored but worked out from xp at each read.
constexpr std::int64_t DOTATION = 200;
constexpr double DELAI_CHANGEMENT_S = 86400.0;
constexpr std::int64_t REPUTATION_MAX = 100;
constexpr std::int64_t MONTANT_ESSAI_MAX = 1'000'000'000;

struct Grade {
  const char* nom;
  std::int64_t xp;
};
// Thresholds must rise and the first must be 0: indice_grade stops at the first one not reached
// and starts from index 0 without testing it.
constexpr std::array<Grade, 5> GRADES{
    {{"Lieutenant", 0}, {"Capitaine", 400}, {"Commandant", 1500}, {"Colonel", 4000}, {"Général", 10000}}};

struct Carriere {
  // The id is what choisir stores in the row. Renaming one leaves accounts holding the old value
  // with an empty carriere_nom in fiche_carriere.
  const char* id;
  const char* nom;
  std::vector<std::string> regles;
};
const std::vector<Carriere>& carrieres() {
  static const std::vector<Carriere> c = {
      {"combattant",
       "Combattant",
       {"Mène une compagnie dans les campagnes en ligne", "Gagne XP et Crédits en bataille et en fin de campagne",
        "Achète et vend au marché"}},
      {"industriel",
       "Industriel",
       {"Tient un complexe (usines, dépôt, comptoir) exposé aux frappes", "Seul à prendre les commandes d'État",
        "Achète et vend au marché"}}};
  return c;
}

// Indice du grade (0 à 4) d'une expérience.
std::size_t indice_grade(std::int64_t xp) {
  // With 1500 xp, 400 and 1500 are reached but 4000 is not, so the result is 2. A negative xp
  // stays at 0, and the size test stops the climb at the last grade.
  std::size_t i = 0;
  while (i + 1 < GRADES.size() && xp >= GRADES[i + 1].xp) ++i;
  return i;
}

// La ligne du compte, créée à sa première écriture (une lecture n'écrit rien).
void assurer(SQLite::Database& db, std::int64_t compte) {
  // OR IGNORE leaves an existing row as it is, so this can run before any write. The other columns
  // of a new row take the defaults of the schema.
  SQLite::Statement q(db, "INSERT OR IGNORE INTO carrieres(compte) VALUES(?)");
  q.bind(1, compte);
  q.exec();
}

// The column name goes into the SQL text because SQLite binds values, not identifiers; callers
// here pass literals. The fallback is returned when the account has no row.
std::int64_t entier(SQLite::Database& db, std::int64_t compte, const char* colonne, std::int64_t defaut) {
  SQLite::Statement q(db, formater("SELECT %s FROM carrieres WHERE compte = ?", colonne));
  q.bind(1, compte);
  return q.executeStep() ? q.getColumn(0).getInt64() : defaut;
}

// Secondes entières, jamais négatives.
std::int64_t secondes(double s) { return std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(s))); }

// Le marché avance d'abord : une commande d'État perdue change la réputation.
Reponse lire(Contexte& c) {
  avancer_marche(c);
  return reponse_ok(fiche_carriere(c.db, c.compte, c.maintenant));
}

Reponse choisir(Contexte& c) {
  auto it = c.corps.find("carriere");
  // A missing or non-text field becomes an empty string, which matches no career id and ends in
  // the 400 below.
  const std::string voulue = it != c.corps.end() && it->is_string() ? it->get<std::string>() : std::string();
  const bool connue =
      std::any_of(carrieres().begin(), carrieres().end(), [&](const Carriere& k) { return voulue == k.id; });
  if (!connue) return refus(400, formater("carrière inconnue : %s", nettoyer_texte(voulue, 40)));
  const std::string actuelle = carriere_de(c.db, c.compte);
  if (voulue == actuelle) return refus(409, "c'est déjà votre carrière");
  avancer_marche(c);
  SQLite::Statement q(c.db, "SELECT choisie_le, dotation_versee FROM carrieres WHERE compte = ?");
  q.bind(1, c.compte);
  const bool ligne = q.executeStep();
  const bool choisie = ligne && !q.getColumn(0).isNull();
  const bool dotation_versee = ligne && q.getColumn(1).getInt() != 0;
  if (choisie) {
    // Chosen at 1000 and asked again at 50000, this leaves 1000 + 86400 - 50000 = 37400 s, shown
    // as "10 h 23". At exactly 24 h the rest is 0 and the change goes through.
    const double reste = q.getColumn(0).getDouble() + DELAI_CHANGEMENT_S - c.maintenant;
    if (reste > 0.0) return refus(409, "changement de carrière possible dans " + duree_texte(secondes(reste)));
  }
  // The columns have to be read before this point: reset ends the read, and the row is written
  // further down.
  q.reset();
  SQLite::Statement i(c.db, "SELECT invite FROM comptes WHERE id = ?");
  i.bind(1, c.compte);
  const bool invite = i.executeStep() && i.getColumn(0).getInt() != 0;
  // La dotation, une fois dans la vie du compte, et pour un invité seulement à son rattachement.
  const bool doter = !dotation_versee && !invite;
  assurer(c.db, c.compte);
  SQLite::Statement u(c.db, "UPDATE carrieres SET carriere = ?, choisie_le = ?, dotation_versee = ? WHERE compte = ?");
  u.bind(1, voulue);
  u.bind(2, c.maintenant);
  // For a guest this stays 0 while choisie_le is filled, and that pair is what
  // doter_au_rattachement looks for later. An account already paid keeps its 1 on each later
  // change.
  u.bind(3, dotation_versee || doter ? 1 : 0);
  u.bind(4, c.compte);
  u.exec();
  if (doter) changer_credits(c.db, c.compte, DOTATION);
  return reponse_ok(fiche_carriere(c.db, c.compte, c.maintenant));
}
}  // namespace

void doter_au_rattachement(SQLite::Database& db, std::int64_t compte) {
  // A guest who has not chosen yet gets nothing here. As rattacher has already set invite to 0,
  // the first choice will pay the grant instead.
  SQLite::Statement q(db, "SELECT 1 FROM carrieres WHERE compte = ? AND choisie_le IS NOT NULL AND dotation_versee = 0");
  q.bind(1, compte);
  if (!q.executeStep()) return;
  SQLite::Statement u(db, "UPDATE carrieres SET dotation_versee = 1 WHERE compte = ?");
  u.bind(1, compte);
  u.exec();
  changer_credits(db, compte, DOTATION);
}

// Hours drop the leftover seconds, while minutes are rounded up: 7325 s gives "2 h 02" and 61 s
// gives "2 min".
std::string duree_texte(std::int64_t s) {
  if (s >= 3600)
    return formater("%lld h %02lld", static_cast<long long>(s / 3600), static_cast<long long>((s % 3600) / 60));
  if (s >= 60) return formater("%lld min", static_cast<long long>((s + 59) / 60));
  return formater("%lld s", static_cast<long long>(s));
}

// The list is built once, on the first call, and the returned reference stays valid until the
// program's static objects are destroyed.
const std::vector<std::pair<std::string, std::int64_t>>& echelle_grades() {
  static const std::vector<std::pair<std::string, std::int64_t>> e = [] {
    std::vector<std::pair<std::string, std::int64_t>> v;
    for (const Grade& g : GRADES) v.emplace_back(g.nom, g.xp);
    return v;
  }();
  return e;
}

std::string carriere_de(SQLite::Database& db, std::int64_t compte) {
  SQLite::Statement q(db, "SELECT carriere FROM carrieres WHERE compte = ?");
  q.bind(1, compte);
  return q.executeStep() ? q.getColumn(0).getString() : std::string();
}

std::int64_t credits_de(SQLite::Database& db, std::int64_t compte) { return entier(db, compte, "credits", 0); }
// The 50 for an account without a row is repeated in fiche_carriere; change both together, or the
// sheet and changer_reputation will start from different values.
std::int64_t reputation_de(SQLite::Database& db, std::int64_t compte) { return entier(db, compte, "reputation", 50); }

// The row must exist first, or the UPDATE would touch nothing and the amount would be lost. No
// floor is applied to the balance here, so a caller that debits has to check it beforehand, as
// essai_credits does.
std::int64_t changer_credits(SQLite::Database& db, std::int64_t compte, std::int64_t montant) {
  assurer(db, compte);
  SQLite::Statement u(db, "UPDATE carrieres SET credits = credits + ? WHERE compte = ?");
  u.bind(1, montant);
  u.bind(2, compte);
  u.exec();
  return credits_de(db, compte);
}

std::int64_t changer_reputation(SQLite::Database& db, std::int64_t compte, std::int64_t delta) {
  // The result is held between 0 and 100, so 95 plus 10 gives 100 and the excess is dropped. The
  // absolute value is then written, so a new row does not depend on the schema's default
  // reputation.
  const std::int64_t r = std::clamp<std::int64_t>(reputation_de(db, compte) + delta, 0, REPUTATION_MAX);
  assurer(db, compte);
  SQLite::Statement u(db, "UPDATE carrieres SET reputation = ? WHERE compte = ?");
  u.bind(1, r);
  u.bind(2, compte);
  u.exec();
  return r;
}

Json fiche_carriere(SQLite::Database& db, std::int64_t compte, double maintenant) {
  SQLite::Statement q(db,
                      "SELECT carriere, choisie_le, credits, xp, reputation, campagnes_finies, primes, titres "
                      "FROM carrieres WHERE compte = ?");
  q.bind(1, compte);
  const bool ligne = q.executeStep();
  const std::string carriere = ligne ? q.getColumn(0).getString() : std::string();
  const std::int64_t xp = ligne ? q.getColumn(3).getInt64() : 0;
  std::int64_t changer = 0;
  // Without a date of choice the wait stays 0, meaning a career can be picked at once.
  if (ligne && !q.getColumn(1).isNull())
    changer = secondes(q.getColumn(1).getDouble() + DELAI_CHANGEMENT_S - maintenant);
  Json noms = Json::object(), regles = Json::object();
  std::string nom_carriere;
  for (const Carriere& k : carrieres()) {
    noms[k.id] = k.nom;
    regles[k.id] = k.regles;
    if (carriere == k.id) nom_carriere = k.nom;
  }
  const std::size_t g = indice_grade(xp);
  Json f = {{"carriere", carriere},
            {"carriere_nom", nom_carriere},
            {"grade", static_cast<int>(g) + 1},
            {"grade_nom", GRADES[g].nom},
            {"xp", xp}};
  // At the top grade both keys are left out, so a reader of the sheet must accept their absence.
  if (g + 1 < GRADES.size()) {
    f["prochain_grade"] = GRADES[g + 1].nom;
    f["prochain_xp"] = GRADES[g + 1].xp;
  }
  f["credits"] = ligne ? q.getColumn(2).getInt64() : 0;
  f["reputation"] = ligne ? q.getColumn(4).getInt64() : 50;
  f["campagnes_finies"] = ligne ? q.getColumn(5).getInt64() : 0;
  f["primes"] = ligne ? q.getColumn(6).getInt64() : 0;
  // The false argument makes unreadable JSON yield a discarded value instead of an exception; the
  // next test turns that, or any other non-array, into an empty list.
  f["titres"] = ligne ? Json::parse(q.getColumn(7).getString(), nullptr, false) : Json::array();
  if (!f["titres"].is_array()) f["titres"] = Json::array();
  f["noms"] = std::move(noms);
  f["regles"] = std::move(regles);
  f["changer_dans_s"] = changer;
  f["dotation"] = DOTATION;
  return f;
}

Reponse essai_credits(Contexte& c) {
  auto m = c.corps.find("montant");
  const auto montant = m != c.corps.end() ? entier_json(*m) : std::nullopt;
  if (!montant || *montant > MONTANT_ESSAI_MAX || *montant < -MONTANT_ESSAI_MAX)
    return refus(400, "montant : nombre entier");
  auto x = c.corps.find("xp");
  // An absent xp counts as 0, but one that is present and not accepted by entier_json is refused.
  const auto xp = x == c.corps.end() ? std::optional<std::int64_t>(0) : entier_json(*x);
  if (!xp || *xp < 0 || *xp > MONTANT_ESSAI_MAX) return refus(400, "xp : nombre entier positif");
  if (credits_de(c.db, c.compte) + *montant < 0) return refus(409, "Crédits négatifs refusés");
  const std::int64_t credits = changer_credits(c.db, c.compte, *montant);
  // This UPDATE relies on changer_credits having just created the row if it was missing.
  SQLite::Statement u(c.db, "UPDATE carrieres SET xp = xp + ? WHERE compte = ?");
  u.bind(1, *xp);
  u.bind(2, c.compte);
  u.exec();
  const std::int64_t total = entier(c.db, c.compte, "xp", 0);
  return reponse_ok({{"credits", credits}, {"xp", total}, {"grade", static_cast<int>(indice_grade(total)) + 1}});
}

void ajouter_carrieres(Routes& routes) {
  routes.push_back({"GET", "/v1/carriere", lire, true});
  routes.push_back({"POST", "/v1/carriere/choisir", choisir, true, true});
}

}  // namespace serveur
