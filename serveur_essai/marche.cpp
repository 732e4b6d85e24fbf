// Le marché : le dépôt de chaque compte et ses blocages de revente, les annonces entre joueurs (frais
// d'annonce, taxe de vente), les livraisons, le marché d'État, les commandes d'État des industriels,
// les passages entre la base et le dépôt, et la limite d'opérations par minute.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>
#include <vector>

#include "serveur_essai/controle_base.h"
#include "serveur_essai/domaines.h"

namespace serveur {
namespace {
// Requests, annonces, prices and daily sale limits count in lots, while depots, blocages and
// livraisons count in units. Each passage from one to the other multiplies by LOT: 3 lots at 5
// Crédits cost 15 Crédits and move 30 units.
constexpr std::int64_t LOT = 10;  // unités par lot
// Taken from the seller's side only: the buyer pays the gross amount. With a gross of 55,
// pourcentage gives (2*55*8 + 100) / 200 = 4, so the seller receives 51.
constexpr std::int64_t TAXE_PCT = 8;
constexpr std::int64_t FRAIS_PCT = 1;
constexpr std::int64_t OFFRES_MAX = 10;
constexpr std::int64_t OFFRES_LUES = 100;  // annonces des autres dites par une lecture du marché
constexpr std::int64_t VENTES_JOUR_MAX = 200;   // lots mis en vente par jour
// One shared ceiling: purchases from players and from the State both add to the "achats" counter.
constexpr std::int64_t ACHATS_JOUR_MAX = 5000;  // Crédits dépensés en achats par jour
constexpr std::int64_t ETAT_MAX = 50;           // lots vendus par l'État, par marchandise et par jour
constexpr std::int64_t LOTS_MAX = 500;
constexpr std::int64_t TRANSFERT_LOTS_MAX = 50;
constexpr double LIVRAISON_JOUEUR_S = 300.0;
constexpr double LIVRAISON_ETAT_S = 600.0;
constexpr double BLOCAGE_S = 6.0 * 3600.0;
constexpr double HEURE_S = 3600.0;
constexpr double JOUR_S = 86400.0;
// A fixed shift with no daylight saving: a new day begins at 23:00 UTC all year round.
constexpr double DECALAGE_JOUR_S = 3600.0;  // le jour du serveur court à UTC+1
constexpr std::size_t OPERATIONS_MAX = 30;
constexpr double OPERATIONS_FENETRE = 60.0;
constexpr std::int64_t COMMANDES_PRISES_MAX = 3;
// Limits the periodic openings of avancer_commandes only; the first three commandes and those of
// essai_commandes are opened without looking at it.
constexpr std::int64_t COMMANDES_OUVERTES_MAX = 6;
// Runs from the moment a commande is taken, and is copied into each row, so changing it leaves the
// commandes already opened with their old delay. OUVERTURE_COMMANDE_S runs from the opening
// instead, and no longer matters once the commande is taken.
constexpr std::int64_t DELAI_COMMANDE_S = 7200;
constexpr double OUVERTURE_COMMANDE_S = 21600.0;
constexpr double PERIODE_COMMANDES_S = 7200.0;
constexpr std::int64_t REPUTATION_LIVREE = 2;
constexpr std::int64_t REPUTATION_PERDUE = -5;

// One tradable good, with its prices all derived from a reference price per lot. A reference of 30
// gives a player's price between 15 and 90, a State sale at 45 and a commande paid 39. The floor
// of 1 in prix_min keeps a cheap good from being offered for nothing.
struct Marchandise {
  const char* id;
  const char* nom;
  std::int64_t reference;
  std::int64_t prix_min() const { return std::max<std::int64_t>(1, arrondi(0.5 * static_cast<double>(reference))); }
  std::int64_t prix_max() const { return arrondi(3.0 * static_cast<double>(reference)); }
  std::int64_t prix_etat() const { return arrondi(1.5 * static_cast<double>(reference)); }
  std::int64_t prix_commande() const { return arrondi(1.3 * static_cast<double>(reference)); }
};
// The order here is the order of the catalogue shown to the player. Each id in COMMANDEES must
// also appear here, because ouvrir_commande uses the entry it looks up without testing for null.
constexpr Marchandise CATALOGUE[] = {{"minerai", "minerai", 4},        {"petrole", "pétrole", 5},
                                     {"nourriture", "nourriture", 4},  {"terres_rares", "terres rares", 30},
                                     {"kervo", "kervo", 12},           {"carburant", "carburant", 8},
                                     {"munitions", "munitions", 10},   {"explosifs", "explosifs", 14},
                                     {"composants", "composants", 20}, {"rations", "rations", 6}};
// Ce que l'État commande.
constexpr const char* COMMANDEES[] = {"kervo",   "carburant", "munitions",  "rations",
                                      "minerai", "petrole",   "nourriture", "composants"};

// Serves both as lookup and as validation of a name received in a request. The pointer aims into
// the constant table, so it stays valid for the whole run and nobody has to free it.
const Marchandise* marchandise(const std::string& id) {
  for (const Marchandise& m : CATALOGUE)
    if (id == m.id) return &m;
  return nullptr;
}

// Un pourcentage d'un montant, en entiers, les moitiés loin de zéro (montants positifs ou nuls).
std::int64_t pourcentage(std::int64_t montant, std::int64_t pct) { return (2 * montant * pct + 100) / 200; }

// Floor, not truncation, puts the cut exactly on the shifted midnight: t = 82799 gives (82799 +
// 3600) / 86400, so day 0, and t = 82800 gives day 1.
std::int64_t jour(double t) { return static_cast<std::int64_t>(std::floor((t + DECALAGE_JOUR_S) / JOUR_S)); }
// Rounds up so that a wait still running never shows as 0: 0.2 s left reads 1. A moment already
// past gives 0 rather than a negative number.
std::int64_t secondes(double s) { return std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(s))); }

// A missing field and a field of another type both give an empty string, which the later checks
// (marchandise, numero_id, sens) refuse like any unknown value.
std::string texte(const Json& corps, const char* cle) {
  auto it = corps.find(cle);
  return it != corps.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// The optional is empty when the field is absent or when entier_json gives nothing; callers must
// test it before reading the number.
std::optional<std::int64_t> entier(const Json& corps, const char* cle) {
  auto it = corps.find(cle);
  return it != corps.end() ? entier_json(*it) : std::nullopt;
}
// « o12 » → 12 ; 0 pour tout autre texte.
std::int64_t numero_id(const std::string& id, char tete) {
  // At most 19 characters means the letter and 18 digits, whose largest value, 999999999999999999,
  // fits in 64 signed bits. The loop below therefore needs no overflow test.
  if (id.size() < 2 || id.size() > 19 || id[0] != tete) return 0;
  std::int64_t n = 0;
  for (std::size_t i = 1; i < id.size(); ++i) {
    if (id[i] < '0' || id[i] > '9') return 0;
    n = n * 10 + (id[i] - '0');
  }
  return n;
}

// SUM over no rows yields NULL, and a depot or counter never written has no row: both read as 0
// here. It consumes the first step of the statement, so the statement must be bound and not yet
// stepped.
std::int64_t valeur(SQLite::Statement& q) {
  return q.executeStep() && !q.getColumn(0).isNull() ? q.getColumn(0).getInt64() : 0;
}

// --- Le dépôt ---

std::int64_t unites(SQLite::Database& db, std::int64_t compte, const std::string& r) {
  SQLite::Statement q(db, "SELECT unites FROM depots WHERE compte = ? AND ressource = ?");
  q.bind(1, compte);
  q.bind(2, r);
  return valeur(q);
}
// Tests the end date itself instead of relying on the purge in avancer_livraisons, so a blocage
// that has ended but still has its row no longer counts. The strict comparison matches the purge,
// which removes those with jusqu_a <= now.
std::int64_t bloque(SQLite::Database& db, std::int64_t compte, const std::string& r, double maintenant) {
  SQLite::Statement q(db, "SELECT SUM(unites) FROM blocages WHERE compte = ? AND ressource = ? AND jusqu_a > ?");
  q.bind(1, compte);
  q.bind(2, r);
  q.bind(3, maintenant);
  return valeur(q);
}
// Counts by the presence of the row, whatever its arrival time. avancer_livraisons credits the
// depot and deletes the row in the same pass, so a unit is not counted both here and in unites.
std::int64_t en_route(SQLite::Database& db, std::int64_t compte, const std::string& r) {
  SQLite::Statement q(db, "SELECT SUM(unites) FROM livraisons WHERE acheteur = ? AND ressource = ?");
  q.bind(1, compte);
  q.bind(2, r);
  return valeur(q);
}
// La place qui reste pour un achat ou un dépôt : ce qui est là et ce qui est en route comptent.
std::int64_t place(SQLite::Database& db, std::int64_t compte, const std::string& r) {
  // Can be negative, because withdrawn or ended annonces come back without a capacity check: with
  // a capacity of 1000, 950 units held and 100 on the way give -50. Callers compare it with the
  // quantity wanted, and a negative place then refuses any purchase or deposit.
  return capacite_depot(db, compte) - unites(db, compte, r) - en_route(db, compte, r);
}

// Creates the row on the first entry of a good and adds to it afterwards. It checks no capacity:
// purchases and deposits must have tested place beforehand, while returns from annonces
// deliberately skip that test.
void ajouter_depot(SQLite::Database& db, std::int64_t compte, const std::string& r, std::int64_t n) {
  SQLite::Statement q(db,
                      "INSERT INTO depots(compte, ressource, unites) VALUES(?, ?, ?) "
                      "ON CONFLICT(compte, ressource) DO UPDATE SET unites = unites + excluded.unites");
  q.bind(1, compte);
  q.bind(2, r);
  q.bind(3, n);
  q.exec();
}

// Retire `n` unités (l'appelant a vérifié qu'elles y sont). Un retrait vers la base ou une livraison à
// l'État prend d'abord les unités bloquées, les plus longtemps bloquées en premier ; une mise en vente ne
// prend que des unités libres et laisse les blocages.
void prendre_depot(SQLite::Database& db, std::int64_t compte, const std::string& r, std::int64_t n, double maintenant,
                   bool bloquees_d_abord) {
  // Nothing in this statement stops the balance from going below zero; the check made by the
  // caller is the only guard.
  SQLite::Statement d(db, "UPDATE depots SET unites = unites - ? WHERE compte = ? AND ressource = ?");
  d.bind(1, n);
  d.bind(2, compte);
  d.bind(3, r);
  d.exec();
  if (!bloquees_d_abord) return;
  // Descending order spends first the blocages that end last, which leaves the player those that
  // free up soonest. Taking 30 units with 20 blocked for 5 h and 20 for 1 h deletes the first row
  // and cuts the second to 10.
  SQLite::Statement q(db,
                      "SELECT id, unites FROM blocages WHERE compte = ? AND ressource = ? AND jusqu_a > ? "
                      "ORDER BY jusqu_a DESC, id DESC");
  q.bind(1, compte);
  q.bind(2, r);
  q.bind(3, maintenant);
  // The rows are read in full before any change, so the query is not walking through blocages
  // while the loop below deletes and updates them.
  std::vector<std::pair<std::int64_t, std::int64_t>> lignes;
  while (q.executeStep()) lignes.emplace_back(q.getColumn(0).getInt64(), q.getColumn(1).getInt64());
  for (const auto& [id, u] : lignes) {
    // When n exceeds the blocked total, the loop simply runs out of rows: the remainder comes from
    // free units, already deducted from depots above.
    if (n <= 0) break;
    const std::int64_t pris = std::min(n, u);
    n -= pris;
    // A blocage used up entirely is deleted, not left at 0 units. The two statements do not take
    // the same number of parameters, hence the separate bindings.
    SQLite::Statement m(
        db, pris == u ? "DELETE FROM blocages WHERE id = ?" : "UPDATE blocages SET unites = unites - ? WHERE id = ?");
    if (pris == u)
      m.bind(1, id);
    else {
      m.bind(1, pris);
      m.bind(2, id);
    }
    m.exec();
  }
}

// unites includes the blocked units; what can be put on sale is unites minus bloque.
Json entree_depot(SQLite::Database& db, std::int64_t compte, const std::string& r, double maintenant) {
  return {{"unites", unites(db, compte, r)}, {"bloque", bloque(db, compte, r, maintenant)}};
}

// --- Compteurs du jour ---

std::int64_t compteur(Contexte& c, const std::string& cle) {
  // The day is part of the key, so no reset is needed: after the change of day no row matches and
  // the counter reads 0.
  SQLite::Statement q(c.db, "SELECT valeur FROM compteurs_jour WHERE compte = ? AND jour = ? AND cle = ?");
  q.bind(1, c.compte);
  q.bind(2, jour(c.maintenant));
  q.bind(3, cle);
  return valeur(q);
}
// Must use the same c.maintenant as the check made with compteur, so that both fall on the same
// day. The counters only go up in this code: withdrawing an annonce gives back no sales allowance.
void compter(Contexte& c, const std::string& cle, std::int64_t n) {
  SQLite::Statement q(c.db,
                      "INSERT INTO compteurs_jour(compte, jour, cle, valeur) VALUES(?, ?, ?, ?) "
                      "ON CONFLICT(compte, jour, cle) DO UPDATE SET valeur = valeur + excluded.valeur");
  q.bind(1, c.compte);
  q.bind(2, jour(c.maintenant));
  q.bind(3, cle);
  q.bind(4, n);
  q.exec();
}
// The prefix gives each good its own State quota in compteurs_jour, apart from the keys "ventes"
// and "achats".
std::string cle_etat(const std::string& r) { return "etat:" + r; }

// --- Commandes d'État ---

// Un tirage fixé par le numéro de la commande : la même suite de commandes à chaque partie d'essai.
std::uint64_t melange(std::uint64_t x) {
  // Unsigned arithmetic wraps on overflow by definition, so the result depends on x alone: no
  // clock, no stored state, and the same value on every machine.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string ouvrir_commande(SQLite::Database& db, double t) {
  // The row goes in first with placeholder values, because the draw depends on the id that SQLite
  // assigns. The update further down fills in the good, the lots and the price; without it the
  // commande would ask for nothing.
  SQLite::Statement q(db,
                      "INSERT INTO commandes_etat(ressource, lots, prix, delai_s, ouverte_le, ferme_le, etat) "
                      "VALUES('', 0, 0, ?, ?, ?, 'ouverte')");
  q.bind(1, DELAI_COMMANDE_S);
  q.bind(2, t);
  q.bind(3, t + OUVERTURE_COMMANDE_S);
  q.exec();
  // Must be read before any other insertion on this connection, which would replace the value.
  const std::int64_t id = db.getLastInsertRowid();
  const std::uint64_t h = melange(static_cast<std::uint64_t>(id));
  // The remainder always falls inside COMMANDEES. Adding, removing or reordering its entries
  // changes which good a given id draws.
  const Marchandise* m = marchandise(COMMANDEES[h % std::size(COMMANDEES)]);
  SQLite::Statement u(db, "UPDATE commandes_etat SET ressource = ?, lots = ?, prix = ? WHERE id = ?");
  u.bind(1, m->id);
  // Between 2 and 5 lots. The shift takes other bits of the draw than those that chose the good,
  // so the quantity is not tied to the good.
  u.bind(2, static_cast<std::int64_t>(2 + (h >> 16) % 4));
  u.bind(3, m->prix_commande());
  u.bind(4, id);
  u.exec();
  return "c" + std::to_string(id);
}

// The moment is a parameter, not the current time, because the catch-up in avancer_commandes asks
// how many commandes were open at a past deadline.
std::int64_t commandes_ouvertes(SQLite::Database& db, double maintenant) {
  SQLite::Statement q(db, "SELECT COUNT(*) FROM commandes_etat WHERE etat = 'ouverte' AND ferme_le > ?");
  q.bind(1, maintenant);
  return valeur(q);
}

void avancer_commandes(Contexte& c) {
  // Trois commandes ouvertes dès le départ du serveur.
  if (!Magasin::meta(c.db, "commandes_semees")) {
    // The "commandes_semees" mark lives in the database, so a restart on the same file does not
    // open three more.
    for (int i = 0; i < 3; ++i) ouvrir_commande(c.db, c.maintenant);
    Magasin::ecrire_meta(c.db, "commandes_semees", "1");
    Magasin::ecrire_meta(c.db, "commande_suivante", std::to_string(static_cast<std::int64_t>(c.maintenant + PERIODE_COMMANDES_S)));
  }
  // Hors essai, une de plus toutes les 2 h tant que moins de six sont ouvertes.
  if (!c.serveur.reglages().essai) {
    // Without a stored date, the next opening is due at once.
    const auto s = Magasin::meta(c.db, "commande_suivante");
    double t = s ? std::atof(s->c_str()) : c.maintenant;
    if (t <= c.maintenant) {
      while (t <= c.maintenant) {
        // Each missed period is replayed at its own date. If T was due ten hours ago and nothing
        // was open, commandes are opened at T, T+2h and so on up to T+10h; those of T, T+2h and
        // T+4h have already lived their six hours, and the last step of this function expires
        // them.
        if (commandes_ouvertes(c.db, t) < COMMANDES_OUVERTES_MAX) ouvrir_commande(c.db, t);
        // Moves on even when the ceiling prevented an opening: the loop must end, and a skipped
        // period is not made up later.
        t += PERIODE_COMMANDES_S;
      }
      Magasin::ecrire_meta(c.db, "commande_suivante", std::to_string(static_cast<std::int64_t>(t)));
    }
  }
  // Délai de livraison dépassé : la commande est perdue, la réputation baisse.
  SQLite::Statement q(
      c.db,
      "SELECT id, prise_par, prise_le + delai_s FROM commandes_etat WHERE etat = 'prise' AND prise_le + delai_s <= ?");
  // A delay that ends exactly now is already exceeded.
  q.bind(1, c.maintenant);
  std::vector<std::tuple<std::int64_t, std::int64_t, double>> perdues;
  while (q.executeStep())
    perdues.emplace_back(q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getDouble());
  // Leaving the state 'prise' is what makes the penalty fall only once, since the query above
  // selects no other state.
  for (const auto& [id, compte, echeance] : perdues) {
    SQLite::Statement u(c.db, "UPDATE commandes_etat SET etat = 'perdue', finie_le = ? WHERE id = ?");
    // The end is dated at the deadline, not at the moment of processing, so the day during which
    // fiche_marche reports the loss does not depend on when the server noticed it.
    u.bind(1, echeance);
    u.bind(2, id);
    u.exec();
    changer_reputation(c.db, compte, REPUTATION_PERDUE);
  }
  // Rien d'échu : rien d'écrit (une lecture tourne à côté de l'écrivain).
  SQLite::Statement echue(c.db, "SELECT 1 FROM commandes_etat WHERE etat = 'ouverte' AND ferme_le <= ? LIMIT 1");
  echue.bind(1, c.maintenant);
  if (!echue.executeStep()) return;
  SQLite::Statement f(
      c.db, "UPDATE commandes_etat SET etat = 'expiree', finie_le = ferme_le WHERE etat = 'ouverte' AND ferme_le <= ?");
  f.bind(1, c.maintenant);
  f.exec();
}

// --- Avancée du marché ---

void avancer_livraisons(Contexte& c) {
  // Only what is due is taken, in order of arrival. Without this pass, goods already paid for
  // would stay in livraisons and could be neither sold nor withdrawn.
  SQLite::Statement q(
      c.db, "SELECT id, acheteur, ressource, unites, arrivee FROM livraisons WHERE arrivee <= ? ORDER BY arrivee, id");
  q.bind(1, c.maintenant);
  // Holds copies of the columns, so that the rows can be deleted once the reading is over.
  struct Arrivee {
    std::int64_t id, compte;
    std::string r;
    std::int64_t n;
    double t;
  };
  std::vector<Arrivee> arrivees;
  while (q.executeStep())
    arrivees.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getString(),
                        q.getColumn(3).getInt64(), q.getColumn(4).getDouble()});
  for (const Arrivee& a : arrivees) {
    // No capacity test here: controler_achat reserved the room at purchase time, since place
    // counts what is on its way.
    ajouter_depot(c.db, a.compte, a.r, a.n);
    // Bloqué 6 h à compter de l'arrivée, même quand elle est traitée plus tard.
    if (a.t + BLOCAGE_S > c.maintenant) {
      // A delivery due at 10:00 and processed at 12:00 stays blocked until 16:00; processed at
      // 17:00, it enters free and no blocage is written.
      SQLite::Statement b(c.db, "INSERT INTO blocages(compte, ressource, unites, jusqu_a) VALUES(?, ?, ?, ?)");
      b.bind(1, a.compte);
      b.bind(2, a.r);
      b.bind(3, a.n);
      b.bind(4, a.t + BLOCAGE_S);
      b.exec();
    }
    // Deleting the row is what keeps the next pass from crediting the same delivery again.
    SQLite::Statement d(c.db, "DELETE FROM livraisons WHERE id = ?");
    d.bind(1, a.id);
    d.exec();
  }
  // Une lecture où aucun blocage n'a pris fin n'écrit rien (elle tourne à côté de l'écrivain).
  SQLite::Statement fini(c.db, "SELECT 1 FROM blocages WHERE jusqu_a <= ? LIMIT 1");
  fini.bind(1, c.maintenant);
  if (!fini.executeStep()) return;
  SQLite::Statement purge(c.db, "DELETE FROM blocages WHERE jusqu_a <= ?");
  purge.bind(1, c.maintenant);
  purge.exec();
}

// Une annonce finie rend au vendeur ce qui ne s'est pas vendu, libre.
void avancer_offres(Contexte& c) {
  // The units on sale left the depot in vendre, so an ended annonce is the seller's only claim on
  // them until this pass returns them.
  SQLite::Statement q(c.db,
                      "SELECT id, vendeur, ressource, lots_restants FROM offres WHERE etat = 'active' AND fin <= ?");
  q.bind(1, c.maintenant);
  std::vector<std::tuple<std::int64_t, std::int64_t, std::string, std::int64_t>> finies;
  while (q.executeStep())
    finies.emplace_back(q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getString(),
                        q.getColumn(3).getInt64());
  for (const auto& [id, vendeur, r, lots] : finies) {
    // The return ignores the depot's capacity, so the goods are not lost even if the seller has
    // filled it in the meantime. With 4 lots unsold, 40 units come back.
    if (lots > 0) ajouter_depot(c.db, vendeur, r, lots * LOT);
    // The new state takes the annonce out of the query above; left 'active', it would return its
    // lots at each pass.
    SQLite::Statement u(c.db, "UPDATE offres SET etat = 'expiree' WHERE id = ?");
    u.bind(1, id);
    u.exec();
  }
}

// --- Refus communs ---

Reponse sans_carriere() { return refus(403, "choisissez d'abord une carrière"); }
Reponse marchandise_inconnue(const std::string& r) {
  return refus(400, formater("marchandise inconnue : %s", nettoyer_texte(r, 40)));
}
Reponse credits_insuffisants(std::int64_t a, std::int64_t pour) {
  return refus(
      409, formater("Crédits insuffisants (%lld pour %lld)", static_cast<long long>(a), static_cast<long long>(pour)));
}
const char* MSG_LOTS = "lots : de 1 à 500";

// Les contrôles communs à un achat (annonce ou État) : plafond du jour, Crédits, place au dépôt.
std::optional<Reponse> controler_achat(Contexte& c, const std::string& r, std::int64_t lots, std::int64_t cout) {
  // Reaching the ceiling exactly is allowed: with 4990 already spent, a cost of 10 passes and 11
  // is refused. This function writes nothing; an empty result means the caller may go on to debit.
  if (compteur(c, "achats") + cout > ACHATS_JOUR_MAX) return refus(409, "achats du jour épuisés");
  const std::int64_t credits = credits_de(c.db, c.compte);
  if (credits < cout) return credits_insuffisants(credits, cout);
  // Deliveries on their way are counted, so several purchases in a row cannot together exceed the
  // capacity when they arrive.
  if (place(c.db, c.compte, r) < lots * LOT) return refus(409, "capacité du dépôt dépassée");
  return std::nullopt;
}

// The goods do not touch the depot yet: the row waits until avancer_livraisons finds it due,
// credits it and blocks it. The caller must already have debited the price.
Json livrer_plus_tard(Contexte& c, const std::string& r, std::int64_t lots, const char* source, double duree) {
  SQLite::Statement q(c.db,
                      "INSERT INTO livraisons(acheteur, ressource, unites, source, arrivee) VALUES(?, ?, ?, ?, ?)");
  q.bind(1, c.compte);
  q.bind(2, r);
  q.bind(3, lots * LOT);
  q.bind(4, source);
  q.bind(5, c.maintenant + duree);
  q.exec();
  return {{"unites", lots * LOT}, {"ressource", r}, {"arrivee_dans_s", secondes(duree)}};
}

// --- Fiche du marché ---

Json liste_commandes(Contexte& c) {
  Json liste = Json::array();
  if (carriere_de(c.db, c.compte) != "industriel") return liste;  // réservées aux industriels
  // Gives the open commandes, visible to each industriel, and those this account has taken.
  // Commandes taken by others do not appear.
  SQLite::Statement q(c.db,
                      "SELECT id, ressource, lots, prix, delai_s, ferme_le, prise_par, prise_le FROM commandes_etat "
                      "WHERE (etat = 'ouverte' AND ferme_le > ?) OR (etat = 'prise' AND prise_par = ?) ORDER BY id");
  q.bind(1, c.maintenant);
  q.bind(2, c.compte);
  while (q.executeStep()) {
    // An open commande has no prise_par and the query keeps only this account's taken ones, so a
    // filled column means it is ours. Only one of the two countdowns below is then meaningful: the
    // delivery deadline if ours, the closing otherwise; the other is 0.
    const bool a_moi = !q.getColumn(6).isNull();
    const std::int64_t delai = q.getColumn(4).getInt64();
    liste.push_back({{"id", "c" + std::to_string(q.getColumn(0).getInt64())},
                     {"ressource", q.getColumn(1).getString()},
                     {"lots", q.getColumn(2).getInt64()},
                     {"prix", q.getColumn(3).getInt64()},
                     {"a_moi", a_moi},
                     {"echeance_dans_s",
                      a_moi ? secondes(q.getColumn(7).getDouble() + static_cast<double>(delai) - c.maintenant) : 0},
                     {"delai_s", delai},
                     {"expire_dans_s", a_moi ? 0 : secondes(q.getColumn(5).getDouble() - c.maintenant)}});
  }
  return liste;
}

// Gathers the whole state of the market as this account sees it. It must run after avancer_marche,
// otherwise it would show due deliveries as still on their way and ended annonces as active. The
// filter touches only the annonces of others.
Json fiche_marche(Contexte& c, const std::string& filtre) {
  const std::string carriere = carriere_de(c.db, c.compte);
  SQLite::Statement n(c.db, "SELECT COUNT(*) FROM offres WHERE vendeur = ? AND etat = 'active'");
  n.bind(1, c.compte);
  const std::int64_t actives = valeur(n);
  Json regles = {{"taxe_pct", TAXE_PCT},
                 {"frais_annonce_pct", FRAIS_PCT},
                 {"offres_actives", actives},
                 {"offres_max", OFFRES_MAX},
                 {"ventes_jour", compteur(c, "ventes")},
                 {"ventes_jour_max", VENTES_JOUR_MAX},
                 {"achats_jour", compteur(c, "achats")},
                 {"achats_jour_max", ACHATS_JOUR_MAX}};
  Json catalogue = Json::array(), depot = Json::object();
  for (const Marchandise& m : CATALOGUE) {
    catalogue.push_back({{"ressource", m.id},
                         {"nom", m.nom},
                         {"reference", m.reference},
                         {"prix_min", m.prix_min()},
                         {"prix_max", m.prix_max()},
                         {"prix_etat", m.prix_etat()},
                         {"etat_reste", std::max<std::int64_t>(0, ETAT_MAX - compteur(c, cle_etat(m.id)))},
                         {"etat_max", ETAT_MAX}});
    depot[m.id] = entree_depot(c.db, c.compte, m.id, c.maintenant);
  }

  // Les annonces des autres : les OFFRES_LUES moins chères (puis les plus anciennes), jamais tout le marché ;
  // les siennes toutes (OFFRES_MAX au plus), quel que soit le filtre.
  Json offres = Json::array(), miennes = Json::array();
  // INDEXED BY makes SQLite refuse the query if the named index is missing or unusable, instead of
  // silently sorting the whole table. Renaming or altering these indexes in the schema therefore
  // requires changing this text too.
  SQLite::Statement q(c.db, filtre.empty()
                                ? "SELECT id, vendeur, ressource, lots_restants, prix, fin FROM offres INDEXED BY offres_prix "
                                  "WHERE etat = 'active' AND vendeur <> ? ORDER BY prix, mise_le, id LIMIT ?"
                                : "SELECT id, vendeur, ressource, lots_restants, prix, fin FROM offres INDEXED BY offres_ressource_prix "
                                  "WHERE etat = 'active' AND ressource = ? AND vendeur <> ? ORDER BY prix, mise_le, id LIMIT ?");
  // The filter, when present, takes the first parameter and shifts the seller and the limit by
  // one.
  int rang = 1;
  if (!filtre.empty()) q.bind(rang++, filtre);
  q.bind(rang++, c.compte);
  q.bind(rang, OFFRES_LUES);
  while (q.executeStep()) {
    const std::int64_t vendeur = q.getColumn(1).getInt64();
    // Each annonce triggers further queries for its seller's name, carrière and réputation; the
    // limit OFFRES_LUES is what bounds their number.
    offres.push_back({{"id", "o" + std::to_string(q.getColumn(0).getInt64())},
                      {"ressource", q.getColumn(2).getString()},
                      {"lots", q.getColumn(3).getInt64()},
                      {"prix", q.getColumn(4).getInt64()},
                      {"vendeur", nom_joueur(c.db, vendeur)},
                      {"carriere", carriere_de(c.db, vendeur)},
                      {"reputation", reputation_de(c.db, vendeur)},
                      {"expire_dans_s", secondes(q.getColumn(5).getDouble() - c.maintenant)}});
  }
  SQLite::Statement m(c.db,
                      "SELECT id, ressource, lots_restants, prix, fin FROM offres WHERE vendeur = ? AND etat = 'active' "
                      "ORDER BY prix, mise_le, id");
  m.bind(1, c.compte);
  while (m.executeStep())
    miennes.push_back({{"id", "o" + std::to_string(m.getColumn(0).getInt64())},
                       {"ressource", m.getColumn(1).getString()},
                       {"lots", m.getColumn(2).getInt64()},
                       {"prix", m.getColumn(3).getInt64()},
                       {"expire_dans_s", secondes(m.getColumn(4).getDouble() - c.maintenant)}});

  Json livraisons = Json::array();
  SQLite::Statement l(
      c.db, "SELECT ressource, unites, source, arrivee FROM livraisons WHERE acheteur = ? ORDER BY arrivee, id");
  l.bind(1, c.compte);
  while (l.executeStep())
    livraisons.push_back({{"unites", l.getColumn(1).getInt64()},
                          {"ressource", l.getColumn(0).getString()},
                          {"source", l.getColumn(2).getString()},
                          {"arrivee_dans_s", secondes(l.getColumn(3).getDouble() - c.maintenant)}});

  // Les commandes perdues du dernier jour, dites au joueur.
  Json journal = Json::array();
  SQLite::Statement p(
      c.db, "SELECT id FROM commandes_etat WHERE etat = 'perdue' AND prise_par = ? AND finie_le > ? ORDER BY id");
  p.bind(1, c.compte);
  // A sliding window of 24 hours counted from the missed deadline, not the calendar day used by
  // the counters.
  p.bind(2, c.maintenant - JOUR_S);
  while (p.executeStep())
    journal.push_back(formater("commande c%lld perdue : délai dépassé, réputation %lld",
                               static_cast<long long>(p.getColumn(0).getInt64()),
                               static_cast<long long>(REPUTATION_PERDUE)));

  return {{"credits", credits_de(c.db, c.compte)},
          {"reputation", reputation_de(c.db, c.compte)},
          {"carriere", carriere},
          {"lot", LOT},
          {"regles", std::move(regles)},
          {"catalogue", std::move(catalogue)},
          {"offres", std::move(offres)},
          {"mes_offres", std::move(miennes)},
          {"depot", std::move(depot)},
          {"depot_capacite", capacite_depot(c.db, c.compte)},
          {"commandes", liste_commandes(c)},
          {"livraisons", std::move(livraisons)},
          {"journal", std::move(journal)}};
}

// --- Les chemins ---

Reponse lire(Contexte& c) {
  std::string filtre;
  if (auto it = c.requete.parametres.find("ressource"); it != c.requete.parametres.end()) {
    filtre = it->second;
    // An empty parameter counts as no filter, while an unknown good is refused rather than
    // answered with an empty list.
    if (!filtre.empty() && !marchandise(filtre)) return marchandise_inconnue(filtre);
  }
  return reponse_ok(fiche_marche(c, filtre));
}

// Puts lots on sale. The checks all come before the first write, so a refusal changes neither
// depot, Crédits nor counters. After them the goods leave the depot, the fee is charged, and the
// annonce holds the units until sale, withdrawal or end.
Reponse vendre(Contexte& c) {
  if (carriere_de(c.db, c.compte).empty()) return sans_carriere();
  const std::string r = texte(c.corps, "ressource");
  const Marchandise* m = marchandise(r);
  if (!m) return marchandise_inconnue(r);
  const auto lots = entier(c.corps, "lots");
  if (!lots || *lots < 1 || *lots > LOTS_MAX) return refus(400, MSG_LOTS);
  const auto prix = entier(c.corps, "prix");
  if (!prix || *prix < m->prix_min() || *prix > m->prix_max())
    return refus(400,
                 formater("prix hors des bornes : de %lld à %lld Crédits le lot", static_cast<long long>(m->prix_min()),
                          static_cast<long long>(m->prix_max())),
                 {{"erreur", "prix"}});
  const auto duree = entier(c.corps, "duree_h");
  if (!duree || (*duree != 6 && *duree != 12 && *duree != 24)) return refus(400, "durée : 6, 12 ou 24 h");

  SQLite::Statement n(c.db, "SELECT COUNT(*) FROM offres WHERE vendeur = ? AND etat = 'active'");
  n.bind(1, c.compte);
  if (valeur(n) >= OFFRES_MAX)
    return refus(409, formater("trop d'annonces (%lld au plus)", static_cast<long long>(OFFRES_MAX)));
  // Counts lots put on sale, not lots sold, so lots withdrawn and listed again count twice.
  if (compteur(c, "ventes") + *lots > VENTES_JOUR_MAX) return refus(409, "ventes du jour épuisées");
  const std::int64_t tenu = unites(c.db, c.compte, r), bloquees = bloque(c.db, c.compte, r, c.maintenant);
  // Only free units can be sold: with 50 held and 20 blocked, 3 lots pass and 4 are refused.
  if (tenu - bloquees < *lots * LOT)
    return refus(409,
                 formater("dépôt insuffisant : %lld %s disponibles (%lld bloqués : un achat se revend 6 h plus tard)",
                          static_cast<long long>(tenu - bloquees), m->nom, static_cast<long long>(bloquees)));
  // Computed on the full asking value and never zero: 3 lots at 5 make 15, whose 1 % rounds to 0
  // and is raised to 1. Neither withdrawal nor expiry refunds it.
  const std::int64_t frais = std::max<std::int64_t>(1, pourcentage(*lots * *prix, FRAIS_PCT));
  if (credits_de(c.db, c.compte) < frais)
    return refus(409, formater("Crédits insuffisants pour les frais (%lld)", static_cast<long long>(frais)));

  // The last argument leaves the blocages in place: the check above has established that free
  // units suffice.
  prendre_depot(c.db, c.compte, r, *lots * LOT, c.maintenant, false);
  changer_credits(c.db, c.compte, -frais);
  compter(c, "ventes", *lots);
  SQLite::Statement q(c.db,
                      "INSERT INTO offres(vendeur, ressource, lots_mis, lots_restants, prix, mise_le, fin, etat) "
                      "VALUES(?, ?, ?, ?, ?, ?, ?, 'active')");
  q.bind(1, c.compte);
  q.bind(2, r);
  q.bind(3, *lots);
  q.bind(4, *lots);
  q.bind(5, *prix);
  q.bind(6, c.maintenant);
  q.bind(7, c.maintenant + static_cast<double>(*duree) * HEURE_S);
  q.exec();
  // The id is read straight after the insertion into offres; an insertion into another table in
  // between would return the wrong number.
  return reponse_ok({{"offre", "o" + std::to_string(c.db.getLastInsertRowid())}, {"frais", frais}});
}

// A copy of the row at the time of reading: lots is what remains for sale, not what was first
// listed, and later updates do not change it.
struct Offre {
  std::int64_t id = 0, vendeur = 0, lots = 0, prix = 0;
  std::string ressource, etat;
};
std::optional<Offre> lire_offre(Contexte& c) {
  const std::int64_t id = numero_id(texte(c.corps, "offre"), 'o');
  SQLite::Statement q(c.db, "SELECT vendeur, ressource, lots_restants, prix, etat FROM offres WHERE id = ?");
  q.bind(1, id);
  // An unreadable reference gives id 0 and is refused before the query runs, so the caller sees it
  // as an annonce that does not exist.
  if (id <= 0 || !q.executeStep()) return std::nullopt;
  return Offre{id,
               q.getColumn(0).getInt64(),
               q.getColumn(2).getInt64(),
               q.getColumn(3).getInt64(),
               q.getColumn(1).getString(),
               q.getColumn(4).getString()};
}

// Buys part or all of a player's annonce. The buyer is debited and the seller paid at once, but
// the goods travel: they leave the annonce now and reach the buyer's depot through livraisons five
// minutes later.
Reponse acheter(Contexte& c) {
  if (carriere_de(c.db, c.compte).empty()) return sans_carriere();
  const auto o = lire_offre(c);
  if (!o) return refus(404, "annonce introuvable");
  const auto lots = entier(c.corps, "lots");
  if (!lots || *lots < 1 || *lots > LOTS_MAX) return refus(400, MSG_LOTS);
  // The end date need not be tested here: operation has called avancer_marche, which has already
  // moved ended annonces to 'expiree'.
  if (o->etat != "active" || o->lots <= 0) return refus(409, "annonce épuisée ou retirée");
  if (o->vendeur == c.compte) return refus(409, "vous ne pouvez pas acheter votre propre annonce");
  if (*lots > o->lots)
    return refus(409, formater("plus que %lld lots dans cette annonce", static_cast<long long>(o->lots)));
  const std::int64_t brut = *lots * o->prix;
  // The check uses the gross amount, which is also what the daily counter receives: the tax
  // changes nothing for the buyer.
  if (auto r = controler_achat(c, o->ressource, *lots, brut)) return *r;

  changer_credits(c.db, c.compte, -brut);
  compter(c, "achats", brut);
  // Le vendeur est payé tout de suite, taxe déduite.
  changer_credits(c.db, o->vendeur, brut - pourcentage(brut, TAXE_PCT));
  // In an SQL UPDATE, both expressions read the values from before the change, hence the same
  // subtraction written and bound twice. Buying 5 of 5 lots leaves 0 and gives 'vendue'; buying 3
  // leaves 2 and the annonce stays active.
  SQLite::Statement u(c.db,
                      "UPDATE offres SET lots_restants = lots_restants - ?, "
                      "etat = CASE WHEN lots_restants - ? <= 0 THEN 'vendue' ELSE etat END WHERE id = ?");
  u.bind(1, *lots);
  u.bind(2, *lots);
  u.bind(3, o->id);
  u.exec();
  return reponse_ok({{"livraison", livrer_plus_tard(c, o->ressource, *lots, "joueur", LIVRAISON_JOUEUR_S)}});
}

Reponse retirer(Contexte& c) {
  const auto o = lire_offre(c);
  if (!o) return refus(404, "annonce introuvable");
  if (o->vendeur != c.compte) return refus(403, "ce n'est pas votre annonce");
  // Keeps an annonce already withdrawn, sold or expired from returning its units a second time.
  if (o->etat != "active") return refus(409, "annonce épuisée ou retirée");
  // Ce qui revient au dépôt y revient libre, même au-delà de sa capacité : rien ne se perd.
  ajouter_depot(c.db, c.compte, o->ressource, o->lots * LOT);
  // Must go with the return to the depot above: if the annonce stayed active, its lots could also
  // be bought or returned again at its end.
  SQLite::Statement u(c.db, "UPDATE offres SET etat = 'retiree' WHERE id = ?");
  u.bind(1, o->id);
  u.exec();
  return reponse_ok({{"rendu", o->lots * LOT}});
}

// Buys from the State at a fixed price, without a seller or tax on top. The quota is per account,
// good and day, in addition to the common ceiling on spending.
Reponse acheter_etat(Contexte& c) {
  if (carriere_de(c.db, c.compte).empty()) return sans_carriere();
  const std::string r = texte(c.corps, "ressource");
  const Marchandise* m = marchandise(r);
  if (!m) return marchandise_inconnue(r);
  const auto lots = entier(c.corps, "lots");
  if (!lots || *lots < 1 || *lots > ETAT_MAX) return refus(400, "lots : de 1 à 50");
  // A single request is already limited to 50 lots; this test covers the total of the day. After
  // 45 lots, 5 more pass and 6 are refused.
  if (compteur(c, cle_etat(r)) + *lots > ETAT_MAX)
    return refus(409, formater("l'État ne vend plus de %s aujourd'hui (%lld lots au plus)", m->nom,
                               static_cast<long long>(ETAT_MAX)));
  const std::int64_t cout = *lots * m->prix_etat();
  if (auto refuse = controler_achat(c, r, *lots, cout)) return *refuse;
  changer_credits(c.db, c.compte, -cout);
  compter(c, "achats", cout);
  // Two counters advance: the Crédits spent, shared with purchases from players, and the lots of
  // this good, specific to the State.
  compter(c, cle_etat(r), *lots);
  return reponse_ok({{"livraison", livrer_plus_tard(c, r, *lots, "etat", LIVRAISON_ETAT_S)}});
}

// A copy of a commande row, in which prise_par is 0 as long as nobody has taken it, the column
// then being NULL.
struct Commande {
  std::int64_t id = 0, lots = 0, prix = 0, prise_par = 0;
  std::string ressource, etat;
};
std::optional<Commande> lire_commande(Contexte& c) {
  const std::int64_t id = numero_id(texte(c.corps, "commande"), 'c');
  SQLite::Statement q(c.db, "SELECT ressource, lots, prix, prise_par, etat FROM commandes_etat WHERE id = ?");
  q.bind(1, id);
  if (id <= 0 || !q.executeStep()) return std::nullopt;
  return Commande{id,
                  q.getColumn(1).getInt64(),
                  q.getColumn(2).getInt64(),
                  q.getColumn(3).isNull() ? 0 : q.getColumn(3).getInt64(),
                  q.getColumn(0).getString(),
                  q.getColumn(4).getString()};
}

const char* MSG_INDUSTRIELS = "commandes d'État : réservées aux industriels";

// Reserves an open commande for this account and starts its delivery delay. No goods are required
// or set aside at this stage; livrer_commande checks the depot.
Reponse accepter_commande(Contexte& c) {
  if (carriere_de(c.db, c.compte) != "industriel") return refus(403, MSG_INDUSTRIELS);
  const auto k = lire_commande(c);
  // An expired commande answers like one that never existed, whereas one taken, delivered or lost
  // answers 409 below.
  if (!k || k->etat == "expiree") return refus(404, "commande introuvable");
  if (k->etat != "ouverte") return refus(409, "commande déjà prise");
  SQLite::Statement n(c.db, "SELECT COUNT(*) FROM commandes_etat WHERE etat = 'prise' AND prise_par = ?");
  n.bind(1, c.compte);
  if (valeur(n) >= COMMANDES_PRISES_MAX) return refus(409, "trois commandes en cours au plus");
  // prise_le is the start of the deadline: avancer_commandes declares the commande lost once
  // prise_le + delai_s has passed.
  SQLite::Statement u(c.db, "UPDATE commandes_etat SET etat = 'prise', prise_par = ?, prise_le = ? WHERE id = ?");
  u.bind(1, c.compte);
  u.bind(2, c.maintenant);
  u.bind(3, k->id);
  u.exec();
  const std::string id = "c" + std::to_string(k->id);
  // Reads the commande back through the list shown in the market sheet, so the reply has exactly
  // the same form and its countdown already reflects the taking.
  for (Json& e : liste_commandes(c))
    if (e["id"] == id) return reponse_ok({{"commande", std::move(e)}});
  return refus(500, "erreur interne du serveur");
}

Reponse livrer_commande(Contexte& c) {
  if (carriere_de(c.db, c.compte) != "industriel") return refus(403, MSG_INDUSTRIELS);
  const auto k = lire_commande(c);
  if (!k) return refus(404, "commande introuvable");
  // Ownership is tested before the state, so the messages about a lost or delivered commande are
  // given only to the account that took it.
  if (k->prise_par != c.compte) return refus(403, "ce n'est pas votre commande");
  if (k->etat == "perdue") return refus(409, "délai dépassé : commande perdue");
  // What gets here belongs to the account and is not lost; any state other than 'prise' means it
  // has already been paid, and this test prevents a second payment.
  if (k->etat != "prise") return refus(409, "commande déjà livrée");
  // Blocked units count in tenu: goods just bought cannot be resold for six hours but can be
  // delivered to the State at once.
  const std::int64_t besoin = k->lots * LOT, tenu = unites(c.db, c.compte, k->ressource);
  if (tenu < besoin)
    return refus(409, formater("dépôt insuffisant pour livrer (%lld %s sur %lld)", static_cast<long long>(tenu),
                               marchandise(k->ressource)->nom, static_cast<long long>(besoin)));
  prendre_depot(c.db, c.compte, k->ressource, besoin, c.maintenant, true);
  // The price comes from the commande row, fixed when it was opened, and is per lot: 4 lots at 39
  // pay 156 Crédits for 40 units.
  const std::int64_t paye = k->prix * k->lots;
  changer_credits(c.db, c.compte, paye);
  const std::int64_t reputation = changer_reputation(c.db, c.compte, REPUTATION_LIVREE);
  SQLite::Statement u(c.db, "UPDATE commandes_etat SET etat = 'livree', finie_le = ? WHERE id = ?");
  u.bind(1, c.maintenant);
  u.bind(2, k->id);
  u.exec();
  return reponse_ok({{"paye", paye}, {"reputation", reputation}});
}

// Le stock d'une ressource de la base, qui garde sa forme (entier ou réel) après le passage.
Json stock_plus(const Json& v, std::int64_t delta) {
  // Adding 10 to 7 gives the integer 17, and adding it to 7.5 gives 17.5. A value that is not a
  // number counts as 0.
  if (v.is_number_integer()) return v.get<std::int64_t>() + delta;
  return (v.is_number() ? v.get<double>() : 0.0) + static_cast<double>(delta);
}

// Moves goods between the base and the depot. The base sent is examined first, the depot is
// changed next, and the modified base is stored last by garder_copie, so both sides move within
// the same request.
Reponse transferer(Contexte& c) {
  auto b = c.corps.find("base");
  // The conditional yields a new Json value in both cases, and the reference extends its life to
  // the end of the function. It is thus a copy, not a view of the request body.
  const Json& base = b != c.corps.end() ? *b : Json();
  const ExamenEnvoi e = examiner_envoi(c, base);
  // Un envoi déjà reçu sous une autre référence ne se rejoue pas : la copie du serveur fait foi.
  if (e.issue == ExamenEnvoi::Issue::conflit || e.issue == ExamenEnvoi::Issue::deja_recu)
    return refus(409, "la base a changé sur le serveur : elle est rechargée", {{"erreur", "conflit"}});
  if (e.issue == ExamenEnvoi::Issue::refuse) return refus(422, "sauvegarde refusée : " + e.raison);

  const std::string sens = texte(c.corps, "sens");
  if (sens != "deposer" && sens != "retirer") return refus(400, "sens : deposer ou retirer");
  const std::string r = texte(c.corps, "ressource");
  const Marchandise* m = marchandise(r);
  if (!m) return marchandise_inconnue(r);
  const auto lots = entier(c.corps, "lots");
  if (!lots || *lots < 1 || *lots > TRANSFERT_LOTS_MAX) return refus(400, "lots : de 1 à 50 par transfert");
  const std::int64_t n = *lots * LOT;
  // On a constant Json, operator[] must not be used with a missing key, hence the contains test; a
  // good absent from the base counts as a stock of 0.
  const Json& s = base["ressources"].contains(r) ? base["ressources"][r] : Json(0);
  const double stock = s.get<double>();  // contrôlé : un nombre fini positif ou nul
  std::int64_t delta = 0;
  if (sens == "deposer") {
    // The stock may be fractional: 19.9 does not allow 2 lots to be deposited, and the message
    // shows it rounded down to 19.
    if (stock < static_cast<double>(n))
      return refus(409, formater("stock de la base insuffisant (%lld %s pour %lld)",
                                 static_cast<long long>(std::floor(stock)), m->nom, static_cast<long long>(n)));
    if (place(c.db, c.compte, r) < n)
      return refus(409, formater("capacité du dépôt dépassée (%lld par marchandise)",
                                 static_cast<long long>(capacite_depot(c.db, c.compte))));
    ajouter_depot(c.db, c.compte, r, n);
    // The sign is that of the base: depositing 2 lots adds 20 to the depot and gives a delta of
    // -20.
    delta = -n;
  } else {
    const std::int64_t tenu = unites(c.db, c.compte, r);
    if (tenu < n) return refus(409, formater("dépôt insuffisant (%lld %s)", static_cast<long long>(tenu), m->nom));
    // Jamais de marchandise détruite : la base doit pouvoir tout ranger.
    const double cap = capacite_stock(base, r);
    if (stock + static_cast<double>(n) > cap)
      return refus(409, formater("pas de place dans l'entrepôt de la base (%lld %s au plus)",
                                 static_cast<long long>(std::floor(cap)), m->nom));
    // Blocked units go first, which preserves the units that can be sold. Once in the base they
    // carry no blocage, and depositing them again creates none.
    prendre_depot(c.db, c.compte, r, n, c.maintenant, true);
    delta = n;
  }
  // The change is made on a separate copy, so base and the reference s taken from it keep the
  // values that were examined.
  Json nouvelle = base;
  nouvelle["ressources"][r] = stock_plus(s, delta);
  const std::int64_t numero = garder_copie(c, nouvelle, e);
  return reponse_ok({{"numero", numero}, {"delta", delta}, {"depot", entree_depot(c.db, c.compte, r, c.maintenant)}});
}

// Chaque écriture au marché compte dans la fenêtre d'une minute, acceptée ou refusée ; le monde du
// marché avance avant elle.
Gestionnaire operation(Reponse (*g)(Contexte&)) {
  // Admission comes first, so a request over the limit costs neither a pass over the market nor a
  // write by the handler. The key contains the account: one player's operations do not use up
  // another's allowance.
  return [g](Contexte& c) {
    if (!c.serveur.fenetres.admettre("marche:" + std::to_string(c.compte), c.reel, OPERATIONS_MAX, OPERATIONS_FENETRE))
      return refus(429, "trop d'opérations au marché : 30 par minute au plus");
    avancer_marche(c);
    return g(c);
  };
}
// Reads skip the operation limit but still advance the market, so even a GET may write when
// something has fallen due.
Gestionnaire lecture(Reponse (*g)(Contexte&)) {
  return [g](Contexte& c) {
    avancer_marche(c);
    return g(c);
  };
}
}  // namespace

// Falls back on a name built from the account id when the account is missing, has no identifiant
// or has an empty one, so callers need no empty case.
std::string nom_joueur(SQLite::Database& db, std::int64_t compte) {
  SQLite::Statement q(db, "SELECT identifiant FROM comptes WHERE id = ?");
  q.bind(1, compte);
  if (q.executeStep() && !q.getColumn(0).isNull() && !q.getColumn(0).getString().empty())
    return q.getColumn(0).getString();
  return "Invité-" + id_compte(compte);
}

std::int64_t unites_depot(SQLite::Database& db, std::int64_t compte, const std::string& ressource) {
  return unites(db, compte, ressource);
}

// The caller must first have checked with unites_depot that n units are held, since the withdrawal
// does not check it. Blocked units are accepted and go first.
void retirer_du_depot(SQLite::Database& db, std::int64_t compte, const std::string& ressource, std::int64_t n,
                      double maintenant) {
  prendre_depot(db, compte, ressource, n, maintenant, true);
}

// Lists the whole catalogue, including goods the account has never held, which appear with 0.
Json fiche_depot(SQLite::Database& db, std::int64_t compte, double maintenant) {
  Json depot = Json::object();
  for (const Marchandise& m : CATALOGUE) depot[m.id] = entree_depot(db, compte, m.id, maintenant);
  return depot;
}

// An unknown good comes back unchanged, so a message can still be built where marchandise would
// give null.
std::string nom_marchandise(const std::string& ressource) {
  const Marchandise* m = marchandise(ressource);
  return m ? m->nom : ressource;
}

// Brings the stored state up to c.maintenant before anything reads or changes it; operation and
// lecture call it ahead of their handler. Calling it again at the same time has no further effect
// on deliveries, annonces or commandes, because each item processed is deleted or changes state.
void avancer_marche(Contexte& c) {
  avancer_livraisons(c);
  avancer_offres(c);
  avancer_commandes(c);
  // Une frappe annulée à son arrivée rembourse son auteur : partout où les Crédits se lisent, elle est
  // déjà arrivée.
  avancer_menaces(c);
}

// Opens three commandes at once, whatever the number already open, and returns their ids in the
// "c12" form that the commande routes accept.
Reponse essai_commandes(Contexte& c) {
  avancer_marche(c);
  Json ids = Json::array();
  for (int i = 0; i < 3; ++i) ids.push_back(ouvrir_commande(c.db, c.maintenant));
  return reponse_ok({{"commandes", std::move(ids)}});
}

// A new route must go through one of the two wrappers: operation for what writes, so that it
// counts towards the limit, and lecture for what only consults. Registered bare, a handler would
// work on a market that has not been advanced.
void ajouter_marche(Routes& routes) {
  routes.push_back({"GET", "/v1/marche", lecture(lire), true});
  routes.push_back({"POST", "/v1/marche/vendre", operation(vendre), true, true});
  routes.push_back({"POST", "/v1/marche/acheter", operation(acheter), true, true});
  routes.push_back({"POST", "/v1/marche/retirer", operation(retirer), true, true});
  routes.push_back({"POST", "/v1/marche/etat", operation(acheter_etat), true, true});
  routes.push_back({"POST", "/v1/marche/commande/accepter", operation(accepter_commande), true, true});
  routes.push_back({"POST", "/v1/marche/commande/livrer", operation(livrer_commande), true, true});
  routes.push_back({"POST", "/v1/marche/transfert", operation(transferer), true, true, Genre::base});
}

}  // namespace serveur
