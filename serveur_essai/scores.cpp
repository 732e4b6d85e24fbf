// Les scores : Rapidité, Combat et Gestion de 0 à 1000 par inscrit et cycle de campagne, le Général,
// les rangs et les dix premiers ; la fin d'un cycle, ses récompenses versées une fois et son classement
// gardé.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>

#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
// The number of base levels that earns the full 300 points; levels beyond it add nothing.
constexpr double NIVEAUX_BASE = 45.0;
// The winner's share is added to the common one: an enrolled player on the losing side gets 200 XP
// and 100 Crédits, one on the winning side 300 of each.
constexpr std::int64_t XP_FIN = 200, XP_VAINQUEUR = 100;
constexpr std::int64_t CREDITS_FIN = 100, CREDITS_VAINQUEUR = 200;
// The live tables show ten names, while the record kept for a finished cycle holds five.
constexpr std::size_t PREMIERS = 10, CLASSEMENT_GARDE = 5;
// The order must match Score::valeur, since the same index picks the JSON key here and the score
// there. finir_cycle relies on 3 being the general score.
const std::array<const char*, 4> CLES = {"r", "c", "g", "general"};

struct Score {
  std::int64_t r = 0, c = 0, g = 0, general = 0;
  Json lignes;
  std::int64_t valeur(std::size_t i) const { return i == 0 ? r : i == 1 ? c : i == 2 ? g : general; }
};

// The value and its ceiling are rounded for display only. The points arrive already computed from
// the unrounded figures.
Json ligne(const char* nom, double valeur, double sur, std::int64_t points) {
  return {{"nom", nom}, {"valeur", arrondi(valeur)}, {"sur", arrondi(sur)}, {"points", points}};
}

// Ce que les lignes de score des inscrits comptent, lu pour tous à la fois : les comptes derrière les
// lignes et les niveaux de la base gardés à part avec chaque copie, jamais la copie elle-même.
struct Chiffres {
  double secteurs = 0.0, marches = 0.0, batailles = 0.0, pertes = 0.0, niveaux = 0.0;
};

// Reads the statistics of the whole cycle in one query, then the base levels account by account.
// An account with neither has no entry, and callers replace it with a zeroed Chiffres.
std::map<std::int64_t, Chiffres> chiffres_de(SQLite::Database& db, const CampagneEnCours& k,
                                             const std::vector<Inscrit>& inscrits) {
  std::map<std::int64_t, Chiffres> v;
  SQLite::Statement q(db,
                      "SELECT compte, cle, valeur FROM stats WHERE campagne = ? AND cycle = ? AND cle IN "
                      "('secteurs_pris', 'marches', 'batailles_gagnees', 'pertes_infligees')");
  q.bind(1, k.id);
  q.bind(2, k.cycle);
  while (q.executeStep()) {
    Chiffres& c = v[q.getColumn(0).getInt64()];
    const std::string cle = q.getColumn(1).getString();
    const double x = q.getColumn(2).getDouble();
    (cle == "secteurs_pris" ? c.secteurs : cle == "marches" ? c.marches : cle == "batailles_gagnees" ? c.batailles : c.pertes) = x;
  }
  // One prepared statement serves every player. INDEXED BY makes SQLite refuse the query if that
  // index is missing or unusable, instead of silently falling back to another plan.
  SQLite::Statement b(db, "SELECT niveaux FROM bases INDEXED BY bases_tete WHERE compte = ?");
  for (const Inscrit& i : inscrits) {
    b.bind(1, i.compte);
    if (b.executeStep()) v[i.compte].niveaux = b.getColumn(0).getDouble();
    // SQLite rejects a new binding on a statement that has been stepped and not reset, so the next
    // player depends on this line.
    b.reset();
  }
  return v;
}

// `lignes` : le détail lu par le joueur lui-même (les autres inscrits n'en ont que les totaux).
Score calculer(const Chiffres& f, const Inscrit& i, bool lignes = false) {
  Score s;
  const double secteurs = f.secteurs, marches = f.marches, batailles = f.batailles, pertes = f.pertes;
  const std::int64_t p_secteurs = arrondi(100.0 * std::min(secteurs, 5.0)),
                     p_marches = arrondi(50.0 * std::min(marches, 10.0));
  const std::int64_t p_batailles = arrondi(120.0 * std::min(batailles, 5.0));
  const std::int64_t p_pertes = arrondi(400.0 * std::min(pertes, 400.0) / 400.0);
  // A zero maximum gives a share of 0 and avoids dividing by it. The clamp keeps a force above its
  // maximum from earning more than 400 points.
  const double part_force = i.force_max > 0.0 ? std::clamp(i.force / i.force_max, 0.0, 1.0) : 0.0;
  const double ravit = std::clamp(i.ravit, 0.0, 100.0);
  const double niveaux = f.niveaux;
  const std::int64_t p_force = arrondi(400.0 * part_force), p_ravit = arrondi(3.0 * ravit);
  const std::int64_t p_base = arrondi(300.0 * std::min(niveaux, NIVEAUX_BASE) / NIVEAUX_BASE);
  s.r = p_secteurs + p_marches;
  s.c = p_batailles + p_pertes;
  s.g = p_force + p_ravit + p_base;
  s.general = arrondi(static_cast<double>(s.r + s.c + s.g) / 3.0);
  if (!lignes) return s;
  // The counts shown are the real ones, even past the ceiling: 7 sectors appear as 7 out of 5 with
  // 500 points. Only the supply and the base levels are shown already bounded.
  s.lignes = {
      {"R", {ligne("secteurs pris", secteurs, 5, p_secteurs), ligne("marches menées", marches, 10, p_marches)}},
      {"C", {ligne("batailles gagnées", batailles, 5, p_batailles), ligne("pertes infligées", pertes, 400, p_pertes)}},
      {"G",
       {ligne("effectifs gardés", i.force, i.force_max, p_force), ligne("ravitaillement", ravit, 100, p_ravit),
        ligne("base arrière", std::min(niveaux, NIVEAUX_BASE), NIVEAUX_BASE, p_base)}}};
  return s;
}

// The result keeps the order of `inscrits`: scores[i] belongs to inscrits[i]. The ranking code
// uses one index for both lists and depends on this.
std::vector<Score> calculer_tous(const std::map<std::int64_t, Chiffres>& chiffres, const std::vector<Inscrit>& inscrits) {
  std::vector<Score> scores;
  scores.reserve(inscrits.size());
  for (const Inscrit& i : inscrits) {
    const auto it = chiffres.find(i.compte);
    scores.push_back(calculer(it != chiffres.end() ? it->second : Chiffres{}, i));
  }
  return scores;
}

// L'ordre d'un score : le plus haut d'abord, à égalité le plus ancien inscrit (les inscrits viennent
// dans l'ordre de leur inscription).
std::vector<std::size_t> ordre(const std::vector<Score>& scores, std::size_t cle) {
  std::vector<std::size_t> o(scores.size());
  std::iota(o.begin(), o.end(), 0);
  std::stable_sort(o.begin(), o.end(),
                   [&](std::size_t a, std::size_t b) { return scores[a].valeur(cle) > scores[b].valeur(cle); });
  return o;
}

// Looks for the latest finished cycle before the current one, and returns null when there is none
// so that the caller leaves the key out. A stored ranking that cannot be parsed becomes an empty
// list instead of raising an exception.
Json precedente(SQLite::Database& db, const CampagneEnCours& k) {
  SQLite::Statement q(db,
                      "SELECT cycle, vainqueur, classement FROM cycles_finis WHERE campagne = ? AND cycle < ? "
                      "ORDER BY cycle DESC LIMIT 1");
  q.bind(1, k.id);
  q.bind(2, k.cycle);
  if (!q.executeStep()) return nullptr;
  Json classement = Json::parse(q.getColumn(2).getString(), nullptr, false);
  if (!classement.is_array()) classement = Json::array();
  const std::string v = q.getColumn(1).getString();
  return {{"cycle", q.getColumn(0).getInt64()}, {"vainqueur", v == "S" ? "Sud" : "Nord"}, {"classement", classement}};
}

Json entree_campagne(Contexte& c, const CampagneEnCours& k) {
  const std::vector<Inscrit> inscrits = inscrits_de(c, k);
  const std::map<std::int64_t, Chiffres> chiffres = chiffres_de(c.db, k, inscrits);
  const std::vector<Score> scores = calculer_tous(chiffres, inscrits);
  std::optional<std::size_t> moi;
  // The player's position in the list, kept empty if they are not enrolled. The tables are still
  // built in that case, without ranks or personal detail.
  for (std::size_t i = 0; i < inscrits.size(); ++i)
    if (inscrits[i].compte == c.compte) moi = i;

  Json tableaux = Json::object(), rangs = Json::object();
  for (std::size_t cle = 0; cle < CLES.size(); ++cle) {
    const auto o = ordre(scores, cle);
    Json t = Json::array();
    // The loop runs past the tenth place because the player's own rank must be found wherever it
    // is: someone ranked 27th is missing from the table but still gets 27 in "rangs".
    for (std::size_t r = 0; r < o.size(); ++r) {
      if (r < PREMIERS)
        t.push_back({{"rang", r + 1},
                     {"nom", nom_joueur(c.db, inscrits[o[r]].compte)},
                     {"score", scores[o[r]].valeur(cle)},
                     {"carriere", carriere_de(c.db, inscrits[o[r]].compte)}});
      if (moi && o[r] == *moi) rangs[CLES[cle]] = r + 1;
    }
    tableaux[CLES[cle]] = std::move(t);
  }
  Json e = {{"id", k.id},
            {"nom", k.nom},
            {"cycle", k.cycle},
            {"phase_nom", k.phase_nom},
            {"joueurs", inscrits.size()},
            {"inscrit", moi.has_value()}};
  if (moi) {
    const auto it = chiffres.find(c.compte);
    // The player's score is computed again from the same figures, this time with the detailed
    // lines, so its totals agree with the tables.
    const Score s = calculer(it != chiffres.end() ? it->second : Chiffres{}, inscrits[*moi], true);
    e["moi"] = {{"r", s.r},          {"c", s.c},
                {"g", s.g},          {"general", s.general},
                {"rangs", rangs},    {"rang", rangs["general"]},
                {"lignes", s.lignes}};
  }
  e["tableaux"] = std::move(tableaux);
  if (Json p = precedente(c.db, k); !p.is_null()) e["precedente"] = std::move(p);
  return e;
}

Reponse lire(Contexte& c) {
  Json campagnes = Json::array();
  for (const CampagneEnCours& k : campagnes_en_cours(c)) campagnes.push_back(entree_campagne(c, k));
  // These sentences restate the weights and ceilings written in calculer. A change to the scoring
  // has to be made in both places.
  const Json regles = {
      {"r", "100 points par secteur pris (5 au plus), 50 par marche menée (10 au plus)"},
      {"c", "120 points par bataille gagnée (5 au plus), jusqu'à 400 pour les pertes infligées"},
      {"g", "jusqu'à 400 pour les effectifs gardés, 300 pour le ravitaillement, 300 pour la base arrière"},
      {"general", "la moyenne des trois, arrondie"}};
  return reponse_ok({{"regles", regles}, {"campagnes", std::move(campagnes)}});
}

// Adds the gains to the career and counts one more finished campaign. An empty title stops there.
// Nothing here guards against a double payment: that is the role of the recompenses row inserted
// by finir_cycle.
void recompenser(SQLite::Database& db, std::int64_t compte, std::int64_t xp, std::int64_t credits,
                 const std::string& titre) {
  changer_credits(db, compte, credits);  // crée la ligne de carrière au besoin
  SQLite::Statement u(db,
                      "UPDATE carrieres SET xp = xp + ?, primes = primes + ?, campagnes_finies = campagnes_finies + 1 "
                      "WHERE compte = ?");
  u.bind(1, xp);
  u.bind(2, credits);
  u.bind(3, compte);
  u.exec();
  if (titre.empty()) return;
  SQLite::Statement q(db, "SELECT titres FROM carrieres WHERE compte = ?");
  q.bind(1, compte);
  // Titles are kept as a JSON array in a single column, so adding one means reading, appending and
  // writing back. Unreadable content or anything other than an array restarts from an empty list.
  Json titres = q.executeStep() ? Json::parse(q.getColumn(0).getString(), nullptr, false) : Json::array();
  if (!titres.is_array()) titres = Json::array();
  titres.push_back(titre);
  // Ends the read of the row before the statement below updates it.
  q.reset();
  SQLite::Statement t(db, "UPDATE carrieres SET titres = ? WHERE compte = ?");
  t.bind(1, ecrire_json(titres));
  t.bind(2, compte);
  t.exec();
}
}  // namespace

// Accumulates rather than replaces: the first call creates the row with `delta`, later ones add to
// it, so two calls with 1 leave 2. The upsert needs a uniqueness constraint on exactly these four
// columns, which also gives chiffres_de one row per key.
void noter_stat(SQLite::Database& db, std::int64_t compte, const CampagneEnCours& k, const std::string& cle,
                double delta) {
  SQLite::Statement q(db,
                      "INSERT INTO stats(compte, campagne, cycle, cle, valeur) VALUES(?, ?, ?, ?, ?) "
                      "ON CONFLICT(compte, campagne, cycle, cle) DO UPDATE SET valeur = valeur + excluded.valeur");
  q.bind(1, compte);
  q.bind(2, k.id);
  q.bind(3, k.cycle);
  q.bind(4, cle);
  q.bind(5, delta);
  q.exec();
}

// Closes a cycle: freezes the ranking, pays the players, then takes back the tiers it had opened.
// A second call for the same cycle keeps the first ranking and pays nobody twice, because both
// inserts ignore an existing row.
void finir_cycle(SQLite::Database& db, const CampagneEnCours& k, const std::vector<Inscrit>& inscrits,
                 const std::string& vainqueur, double t) {
  const std::vector<Score> scores = calculer_tous(chiffres_de(db, k, inscrits), inscrits);
  const auto o = ordre(scores, 3);
  Json classement = Json::array();
  for (std::size_t r = 0; r < o.size() && r < CLASSEMENT_GARDE; ++r)
    classement.push_back({{"nom", nom_joueur(db, inscrits[o[r]].compte)}});
  SQLite::Statement f(db,
                      "INSERT OR IGNORE INTO cycles_finis(campagne, cycle, vainqueur, classement, fini_le) "
                      "VALUES(?, ?, ?, ?, ?)");
  f.bind(1, k.id);
  f.bind(2, k.cycle);
  f.bind(3, vainqueur);
  f.bind(4, ecrire_json(classement));
  f.bind(5, t);
  f.exec();

  // Le titre va au premier du classement général parmi les vainqueurs.
  std::int64_t titre_pour = 0;
  for (std::size_t r : o)
    if (inscrits[r].coalition == vainqueur) {
      titre_pour = inscrits[r].compte;
      break;
    }
  std::string nom = k.nom;
  // The name lands in the middle of the title, after "Vainqueur : ", so its capital is lowered.
  // Only a plain A to Z is touched: an accented capital takes several bytes in UTF-8 and is left
  // as it is.
  if (!nom.empty() && nom[0] >= 'A' && nom[0] <= 'Z') nom[0] = static_cast<char>(nom[0] - 'A' + 'a');
  for (const Inscrit& i : inscrits) {
    // Une ligne par compte et par cycle : la récompense n'est versée qu'une fois.
    SQLite::Statement q(db, "INSERT OR IGNORE INTO recompenses(compte, campagne, cycle) VALUES(?, ?, ?)");
    q.bind(1, i.compte);
    q.bind(2, k.id);
    q.bind(3, k.cycle);
    // Zero rows changed means this account already has its reward for the cycle. The row is
    // inserted before the payment so that it can act as the guard.
    if (q.exec() == 0) continue;
    const bool gagne = i.coalition == vainqueur;
    recompenser(db, i.compte, XP_FIN + (gagne ? XP_VAINQUEUR : 0), CREDITS_FIN + (gagne ? CREDITS_VAINQUEUR : 0),
                i.compte == titre_pour ? formater("Vainqueur : %s, cycle %lld", nom, static_cast<long long>(k.cycle))
                                       : std::string());
  }
  // Reaches every account that unlocked something in this cycle, including those no longer in
  // `inscrits`, since it works from the unlock rows alone.
  reprendre_paliers(db, k.id, k.cycle);
}

void ajouter_scores(Routes& routes) { routes.push_back({"GET", "/v1/scores", lire, true}); }

}  // namespace serveur
