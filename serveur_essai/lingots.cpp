// Les Lingots : le solde tenu par le serveur, son grand livre et la dépense d'un objet de confort.
#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "scripts/base/campagne.h"
#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
constexpr int MOUVEMENTS_LUS = 50;

// Every refusal returns before the first write, so a rejected purchase leaves both the balance and
// the ledger untouched.
Reponse depenser(Contexte& c) {
  auto it = c.corps.find("objet");
  // A missing or non-string field becomes an empty key and goes through the same lookup instead of
  // throwing.
  const std::string objet = it != c.corps.end() && it->is_string() ? it->get<std::string>() : std::string();
  const auto fiche = jeu::Campagne::CONFORT.find(objet);
  if (fiche == jeu::Campagne::CONFORT.end()) return refus(400, formater("objet inconnu : %s", nettoyer_texte(objet, 40)));
  const std::int64_t prix = fiche->second.prix_lingots;
  const std::int64_t solde = solde_lingots(c.db, c.compte);
  // A balance equal to the price is enough: 30 for 30 passes and leaves 0.
  if (solde < prix) return refus(409, formater("Lingots insuffisants (%lld pour %lld)", static_cast<long long>(solde),
                                               static_cast<long long>(prix)),
                                 {{"solde", solde}});
  const std::string motif = fiche->second.nom + " (" + fiche->first + ")";
  // The price is negated to make a debit: with 100 and a price of 30, the ledger gets -30 and the
  // reply carries 70.
  return reponse_ok({{"solde", mouvement_lingots(c.db, c.compte, c.maintenant, -prix, motif)}, {"prix", prix}});
}

Reponse lire(Contexte& c) {
  // Les 50 derniers, du plus ancien au plus récent.
  SQLite::Statement q(c.db,
                      "SELECT t, montant, motif, solde FROM (SELECT * FROM mouvements WHERE compte = ? "
                      "ORDER BY id DESC LIMIT ?) ORDER BY id");
  q.bind(1, c.compte);
  q.bind(2, MOUVEMENTS_LUS);
  Json liste = Json::array();
  while (q.executeStep())
    liste.push_back({{"t", q.getColumn(0).getInt64()},
                     {"montant", q.getColumn(1).getInt64()},
                     {"motif", q.getColumn(2).getString()},
                     {"solde", q.getColumn(3).getInt64()}});
  // Read from the account row, so the balance is right even when the list is empty.
  return reponse_ok({{"solde", solde_lingots(c.db, c.compte)}, {"mouvements", std::move(liste)}});
}
}  // namespace

std::int64_t solde_lingots(SQLite::Database& db, std::int64_t compte) {
  SQLite::Statement q(db, "SELECT lingots FROM comptes WHERE id = ?");
  q.bind(1, compte);
  if (!q.executeStep()) throw std::runtime_error("compte introuvable");
  return q.getColumn(0).getInt64();
}

// Balance and ledger row must change together; no transaction is opened here, so the caller has to
// hold one.
std::int64_t mouvement_lingots(SQLite::Database& db, std::int64_t compte, double t, std::int64_t montant,
                               const std::string& motif) {
  const std::int64_t apres = solde_lingots(db, compte) + montant;
  SQLite::Statement u(db, "UPDATE comptes SET lingots = ? WHERE id = ?");
  u.bind(1, apres);
  u.bind(2, compte);
  // A negative result breaks the CHECK on lingots and throws here, before any ledger row is
  // inserted.
  u.exec();
  SQLite::Statement m(db, "INSERT INTO mouvements(compte, t, montant, motif, solde) VALUES(?, ?, ?, ?, ?)");
  m.bind(1, compte);
  // Whole seconds, so several movements can share one t; order therefore comes from id.
  m.bind(2, static_cast<std::int64_t>(std::floor(t)));
  m.bind(3, montant);
  m.bind(4, motif);
  m.bind(5, apres);
  m.exec();
  return apres;
}

void ajouter_lingots(Routes& routes) {
  routes.push_back({"POST", "/v1/lingots/depenser", depenser, true, true});
  routes.push_back({"GET", "/v1/lingots", lire, true});
}

}  // namespace serveur
