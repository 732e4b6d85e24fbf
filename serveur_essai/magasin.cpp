#include "serveur_essai/magasin.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include "serveur_essai/outils.h"

namespace serveur {
namespace {
// Le schéma par étapes : l'étape i mène un fichier de la version i à la version i + 1. Un domaine du
// monde qui ajoute ses tables ajoute une étape et monte VERSION_SCHEMA ; un fichier plus ancien passe
// les étapes qui lui manquent dans une transaction, à son ouverture.
// Version 1 : les comptes, les jetons, les copies de base et les Lingots.
const char* SCHEMA_1 = R"(
CREATE TABLE meta (cle TEXT PRIMARY KEY, valeur TEXT NOT NULL);
CREATE TABLE comptes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  identifiant TEXT UNIQUE COLLATE NOCASE,
  hache_mdp TEXT,
  email TEXT NOT NULL DEFAULT '',
  invite INTEGER NOT NULL,
  hache_appareil TEXT UNIQUE,
  cree_le INTEGER NOT NULL,
  lingots INTEGER NOT NULL CHECK (lingots >= 0));
CREATE TABLE jetons (
  hache TEXT PRIMARY KEY,
  compte INTEGER NOT NULL REFERENCES comptes(id),
  cree_le REAL NOT NULL,
  utilise_le REAL NOT NULL);
CREATE TABLE bases (
  compte INTEGER PRIMARY KEY REFERENCES comptes(id),
  numero INTEGER NOT NULL,
  instantane TEXT NOT NULL,
  ecrit_le REAL NOT NULL,
  id_envoi TEXT NOT NULL,
  numero_base INTEGER NOT NULL);
CREATE TABLE envois (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  id_envoi TEXT NOT NULL,
  numero INTEGER NOT NULL,
  numero_base INTEGER NOT NULL,
  recu_le REAL NOT NULL,
  PRIMARY KEY (compte, numero));
CREATE TABLE mouvements (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  compte INTEGER NOT NULL REFERENCES comptes(id),
  t INTEGER NOT NULL,
  montant INTEGER NOT NULL,
  motif TEXT NOT NULL,
  solde INTEGER NOT NULL);
CREATE INDEX mouvements_compte ON mouvements(compte, id);
CREATE TABLE refs (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  ref TEXT NOT NULL,
  chemin TEXT NOT NULL,
  empreinte TEXT NOT NULL,
  statut INTEGER NOT NULL,
  reponse TEXT NOT NULL,
  t REAL NOT NULL,
  PRIMARY KEY (compte, ref));
)";
// Version 2 : carrières et marché ; carrière, Crédits, XP et réputation de chaque compte ; dépôt du
// marché, ses blocages de revente, annonces, livraisons, commandes d'État et compteurs du jour.
const char* SCHEMA_2 = R"(
CREATE TABLE carrieres (
  compte INTEGER PRIMARY KEY REFERENCES comptes(id),
  carriere TEXT NOT NULL DEFAULT '',
  choisie_le REAL,
  dotation_versee INTEGER NOT NULL DEFAULT 0,
  credits INTEGER NOT NULL DEFAULT 0 CHECK (credits >= 0),
  xp INTEGER NOT NULL DEFAULT 0,
  reputation INTEGER NOT NULL DEFAULT 50,
  campagnes_finies INTEGER NOT NULL DEFAULT 0,
  primes INTEGER NOT NULL DEFAULT 0,
  titres TEXT NOT NULL DEFAULT '[]');
CREATE TABLE depots (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  ressource TEXT NOT NULL,
  unites INTEGER NOT NULL CHECK (unites >= 0),
  PRIMARY KEY (compte, ressource));
CREATE TABLE blocages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  compte INTEGER NOT NULL REFERENCES comptes(id),
  ressource TEXT NOT NULL,
  unites INTEGER NOT NULL,
  jusqu_a REAL NOT NULL);
CREATE INDEX blocages_compte ON blocages(compte, ressource);
CREATE TABLE offres (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  vendeur INTEGER NOT NULL REFERENCES comptes(id),
  ressource TEXT NOT NULL,
  lots_mis INTEGER NOT NULL,
  lots_restants INTEGER NOT NULL,
  prix INTEGER NOT NULL,
  mise_le REAL NOT NULL,
  fin REAL NOT NULL,
  etat TEXT NOT NULL);
CREATE INDEX offres_etat ON offres(etat, fin);
CREATE TABLE livraisons (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  acheteur INTEGER NOT NULL REFERENCES comptes(id),
  ressource TEXT NOT NULL,
  unites INTEGER NOT NULL,
  source TEXT NOT NULL,
  arrivee REAL NOT NULL);
CREATE INDEX livraisons_arrivee ON livraisons(arrivee);
CREATE TABLE commandes_etat (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ressource TEXT NOT NULL,
  lots INTEGER NOT NULL,
  prix INTEGER NOT NULL,
  delai_s INTEGER NOT NULL,
  ouverte_le REAL NOT NULL,
  ferme_le REAL NOT NULL,
  prise_par INTEGER REFERENCES comptes(id),
  prise_le REAL,
  etat TEXT NOT NULL,
  finie_le REAL);
CREATE TABLE compteurs_jour (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  jour INTEGER NOT NULL,
  cle TEXT NOT NULL,
  valeur INTEGER NOT NULL,
  PRIMARY KEY (compte, jour, cle));
)";
// Version 3 : la campagne en ligne ; la campagne et son cycle, ses secteurs, ses compagnies, ses batailles
// et leurs tickets, les raids attendus, les absences, le journal, les points des coalitions, les cycles finis.
const char* SCHEMA_3 = R"(
CREATE TABLE campagnes (
  id TEXT PRIMARY KEY,
  nom TEXT NOT NULL,
  cycle INTEGER NOT NULL,
  debut REAL NOT NULL,
  dernier_pas REAL NOT NULL,
  heure_faite INTEGER NOT NULL,
  prochain_raid REAL NOT NULL,
  alea INTEGER NOT NULL,
  prochain_id INTEGER NOT NULL);
CREATE TABLE secteurs (
  campagne TEXT NOT NULL REFERENCES campagnes(id),
  secteur INTEGER NOT NULL,
  proprio TEXT NOT NULL,
  prise_debut REAL,
  prise_duree REAL NOT NULL DEFAULT 0,
  prise_par TEXT NOT NULL DEFAULT '',
  capteur INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (campagne, secteur));
CREATE TABLE compagnies (
  id INTEGER PRIMARY KEY,
  campagne TEXT NOT NULL REFERENCES campagnes(id),
  cycle INTEGER NOT NULL,
  compte INTEGER REFERENCES comptes(id),
  coalition TEXT NOT NULL,
  nom TEXT NOT NULL,
  joueur TEXT NOT NULL,
  secteur INTEGER NOT NULL,
  force INTEGER NOT NULL,
  force_max INTEGER NOT NULL,
  force_debut INTEGER NOT NULL,
  posture TEXT NOT NULL,
  seuil INTEGER NOT NULL,
  chemin TEXT NOT NULL,
  depart REAL NOT NULL,
  duree_pas REAL NOT NULL,
  immobile_depuis REAL NOT NULL,
  ravit INTEGER NOT NULL,
  delegue INTEGER,
  dispersee_jusqu_a REAL NOT NULL,
  desorganisee_jusqu_a REAL NOT NULL,
  inscrite_le REAL NOT NULL,
  points INTEGER NOT NULL,
  garnison INTEGER NOT NULL,
  retranchement_fige INTEGER NOT NULL);
CREATE TABLE batailles (
  id INTEGER PRIMARY KEY,
  campagne TEXT NOT NULL REFERENCES campagnes(id),
  cycle INTEGER NOT NULL,
  secteur INTEGER NOT NULL,
  ouverte_le REAL NOT NULL,
  etat TEXT NOT NULL,
  ticket TEXT NOT NULL,
  ticket_expire REAL NOT NULL);
CREATE TABLE tickets (
  ticket TEXT PRIMARY KEY,
  campagne TEXT NOT NULL,
  cycle INTEGER NOT NULL,
  bataille INTEGER NOT NULL,
  compte INTEGER NOT NULL REFERENCES comptes(id),
  emis_le REAL NOT NULL,
  expire_le REAL NOT NULL,
  rapport REAL NOT NULL,
  empreinte TEXT,
  statut INTEGER,
  reponse TEXT);
CREATE TABLE raids_prevus (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  campagne TEXT NOT NULL REFERENCES campagnes(id),
  secteur INTEGER NOT NULL,
  force INTEGER NOT NULL,
  prevu_le REAL NOT NULL);
CREATE TABLE absences (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  compte INTEGER NOT NULL REFERENCES comptes(id),
  campagne TEXT NOT NULL REFERENCES campagnes(id),
  cycle INTEGER NOT NULL,
  declaree_le REAL NOT NULL,
  finie_le REAL,
  posture TEXT NOT NULL,
  seuil INTEGER NOT NULL,
  evenements TEXT NOT NULL,
  vu INTEGER NOT NULL);
CREATE TABLE journal (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  campagne TEXT NOT NULL,
  cycle INTEGER NOT NULL,
  heure INTEGER NOT NULL,
  texte TEXT NOT NULL,
  compte INTEGER,
  t REAL NOT NULL);
CREATE INDEX journal_campagne ON journal(campagne, cycle, id);
CREATE TABLE points (
  campagne TEXT NOT NULL,
  cycle INTEGER NOT NULL,
  coalition TEXT NOT NULL,
  points INTEGER NOT NULL,
  PRIMARY KEY (campagne, cycle, coalition));
CREATE TABLE cycles_finis (
  campagne TEXT NOT NULL,
  cycle INTEGER NOT NULL,
  vainqueur TEXT NOT NULL,
  classement TEXT NOT NULL,
  fini_le REAL NOT NULL,
  PRIMARY KEY (campagne, cycle));
)";
// Version 4 : progression, scores et menaces ; déblocages et doctrines équipées, comptes derrière les
// lignes de score, récompenses versées (les cycles finis sont à la campagne), complexes (sites, défenses), frappes,
// renseignements et trêves.
const char* SCHEMA_4 = R"(
CREATE TABLE IF NOT EXISTS deblocages (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  noeud TEXT NOT NULL,
  debloque_le REAL NOT NULL,
  campagne TEXT,
  cycle INTEGER,
  PRIMARY KEY (compte, noeud));
CREATE TABLE IF NOT EXISTS doctrines (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  position INTEGER NOT NULL,
  noeud TEXT NOT NULL,
  PRIMARY KEY (compte, position));
CREATE TABLE IF NOT EXISTS stats (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  campagne TEXT NOT NULL,
  cycle INTEGER NOT NULL,
  cle TEXT NOT NULL,
  valeur REAL NOT NULL,
  PRIMARY KEY (compte, campagne, cycle, cle));
CREATE TABLE IF NOT EXISTS recompenses (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  campagne TEXT NOT NULL,
  cycle INTEGER NOT NULL,
  PRIMARY KEY (compte, campagne, cycle));
CREATE TABLE IF NOT EXISTS sites (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  site TEXT NOT NULL,
  integrite REAL NOT NULL,
  mis_a_jour REAL NOT NULL,
  PRIMARY KEY (compte, site));
CREATE TABLE IF NOT EXISTS defenses (
  compte INTEGER NOT NULL REFERENCES comptes(id),
  defense TEXT NOT NULL,
  niveau INTEGER NOT NULL,
  PRIMARY KEY (compte, defense));
CREATE TABLE IF NOT EXISTS frappes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cible INTEGER NOT NULL REFERENCES comptes(id),
  auteur INTEGER REFERENCES comptes(id),
  auteur_nom TEXT NOT NULL,
  genre TEXT NOT NULL,
  site TEXT NOT NULL,
  cout INTEGER NOT NULL,
  lancee_le REAL NOT NULL,
  arrivee REAL NOT NULL,
  issue TEXT NOT NULL,
  degats REAL NOT NULL DEFAULT 0,
  raison TEXT NOT NULL DEFAULT '',
  rembourse INTEGER NOT NULL DEFAULT 0,
  issue_le REAL);
CREATE INDEX IF NOT EXISTS frappes_arrivee ON frappes(issue, arrivee);
CREATE INDEX IF NOT EXISTS frappes_cible ON frappes(cible, issue_le);
CREATE TABLE IF NOT EXISTS reperages (
  auteur INTEGER NOT NULL REFERENCES comptes(id),
  cible INTEGER NOT NULL REFERENCES comptes(id),
  jusqu_a REAL NOT NULL,
  PRIMARY KEY (auteur, cible));
CREATE TABLE IF NOT EXISTS treves (
  compte INTEGER PRIMARY KEY REFERENCES comptes(id),
  depuis REAL NOT NULL,
  jusqu_a REAL NOT NULL);
)";
// Version 5 : les alliances, leurs membres, les invitations en attente et les messages.
const char* SCHEMA_5 = R"(
CREATE TABLE IF NOT EXISTS alliances (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nom TEXT NOT NULL,
  sigle TEXT NOT NULL,
  chef INTEGER NOT NULL REFERENCES comptes(id),
  cree_le REAL NOT NULL);
CREATE TABLE IF NOT EXISTS membres (
  alliance INTEGER NOT NULL REFERENCES alliances(id),
  compte INTEGER PRIMARY KEY REFERENCES comptes(id),
  depuis REAL NOT NULL,
  rang INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS membres_alliance ON membres(alliance, rang);
CREATE TABLE IF NOT EXISTS invitations (
  alliance INTEGER NOT NULL REFERENCES alliances(id),
  compte INTEGER NOT NULL REFERENCES comptes(id),
  par INTEGER NOT NULL REFERENCES comptes(id),
  le REAL NOT NULL,
  PRIMARY KEY (alliance, compte));
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  alliance INTEGER NOT NULL REFERENCES alliances(id),
  t REAL NOT NULL,
  auteur INTEGER REFERENCES comptes(id),
  auteur_nom TEXT NOT NULL,
  texte TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS messages_alliance ON messages(alliance, id);
)";
// Version 6 : ce que les lectures fréquentes tiennent prêt plutôt que de le recalculer à chaque requête :
// les niveaux de bâtiments de chaque copie de base (écrits avec elle, relus par les scores), la version
// écrite de la campagne (le monde gardé en mémoire ne vaut que pour elle) et l'ordre des annonces du marché.
// Les deux colonnes sont ajoutées par `completer_6` (un fichier peut déjà les tenir).
const char* SCHEMA_6 = R"(
CREATE INDEX IF NOT EXISTS offres_prix ON offres(etat, prix, mise_le, id);
CREATE INDEX IF NOT EXISTS offres_ressource_prix ON offres(etat, ressource, prix, mise_le, id);
CREATE INDEX IF NOT EXISTS offres_vendeur ON offres(vendeur, etat);
CREATE INDEX IF NOT EXISTS livraisons_acheteur ON livraisons(acheteur, arrivee);
CREATE INDEX IF NOT EXISTS compagnies_campagne ON compagnies(campagne, cycle);
CREATE INDEX IF NOT EXISTS stats_cycle ON stats(campagne, cycle);
CREATE INDEX IF NOT EXISTS blocages_fin ON blocages(jusqu_a);
)";
// Version 7 : la tête de chaque copie de base (numéro, écriture, envoi, niveaux) dans un index qui la couvre.
// Ces colonnes viennent après l'instantané dans la ligne : les lire par la table parcourt toute la chaîne de
// pages de débordement de l'instantané (des centaines de Kio par copie), les lire par l'index non.
const char* SCHEMA_7 = R"(
CREATE INDEX IF NOT EXISTS bases_tete ON bases(compte, numero, ecrit_le, id_envoi, numero_base, niveaux);
)";
// Version 8 : l'échéance de la prochaine menace de Kostrava de chaque industriel, dans sa table et par un index
// qui la range (seuls les industriels dus sont lus), reprise des clés « menace_kostrava:e17 » de `meta` ; les
// inscrits d'une campagne par numéro de compte.
const char* SCHEMA_8 = R"(
CREATE TABLE menaces_kostrava (
  compte INTEGER PRIMARY KEY,
  prochaine REAL NOT NULL);
CREATE INDEX menaces_kostrava_prochaine ON menaces_kostrava(prochaine, compte);
INSERT OR IGNORE INTO menaces_kostrava(compte, prochaine)
  SELECT CAST(substr(cle, 18) AS INTEGER), CAST(valeur AS REAL) FROM meta WHERE cle LIKE 'menace_kostrava:e%';
DELETE FROM meta WHERE cle LIKE 'menace_kostrava:%';
CREATE INDEX IF NOT EXISTS compagnies_compte ON compagnies(campagne, cycle, compte);
)";
const char* const ETAPES_SCHEMA[] = {SCHEMA_1, SCHEMA_2, SCHEMA_3, SCHEMA_4, SCHEMA_5, SCHEMA_6, SCHEMA_7, SCHEMA_8};
static_assert(std::size(ETAPES_SCHEMA) == Magasin::VERSION_SCHEMA);

// L'attente d'un verrou de SQLite par petits pas (0,2 ms), jusqu'à une durée bornée : celle de SQLite dort
// par paliers croissants (jusqu'à 100 ms d'un coup), bien plus longtemps que ne dure ce qu'elle attend (une
// lecture, la remise à zéro du journal).
constexpr int PAS_ATTENTE_US = 200;
constexpr int ATTENTE_ECRIVAIN_MS = 2000, ATTENTE_CONTROLE_MS = 200;
int attente_fine(void* pas_max, int n) {
  if (n >= *static_cast<const int*>(pas_max)) return 0;
  std::this_thread::sleep_for(std::chrono::microseconds(PAS_ATTENTE_US));
  return 1;
}
void attendre_finement(SQLite::Database& db, int ms) {
  static int pas_ecrivain = ATTENTE_ECRIVAIN_MS * 1000 / PAS_ATTENTE_US, pas_controle = ATTENTE_CONTROLE_MS * 1000 / PAS_ATTENTE_US;
  sqlite3_busy_handler(db.getHandle(), attente_fine, ms == ATTENTE_ECRIVAIN_MS ? &pas_ecrivain : &pas_controle);
}

bool a_colonne(SQLite::Database& db, const std::string& table, const std::string& colonne) {
  SQLite::Statement q(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
  q.bind(1, table);
  q.bind(2, colonne);
  return q.executeStep();
}

// Les colonnes de la version 6 ; les niveaux des copies déjà gardées sont lus une fois, ici.
void completer_6(SQLite::Database& db) {
  if (!a_colonne(db, "campagnes", "version"))
    db.exec("ALTER TABLE campagnes ADD COLUMN version INTEGER NOT NULL DEFAULT 0");
  if (a_colonne(db, "bases", "niveaux")) return;
  db.exec("ALTER TABLE bases ADD COLUMN niveaux REAL NOT NULL DEFAULT 0");
  std::vector<std::pair<std::int64_t, double>> niveaux;
  SQLite::Statement q(db, "SELECT compte, instantane FROM bases");
  while (q.executeStep())
    niveaux.emplace_back(q.getColumn(0).getInt64(),
                         niveaux_batiments(Json::parse(q.getColumn(1).getString(), nullptr, false)));
  SQLite::Statement u(db, "UPDATE bases SET niveaux = ? WHERE compte = ?");
  for (const auto& [compte, n] : niveaux) {
    u.bind(1, n);
    u.bind(2, compte);
    u.exec();
    u.reset();
  }
}

void passer_etape(SQLite::Database& db, int version) {
  db.exec(ETAPES_SCHEMA[version]);
  if (version == 5) completer_6(db);
}
}  // namespace

double niveaux_batiments(const Json& base) {
  double n = 0.0;
  if (base.is_object() && base.contains("batiments") && base["batiments"].is_object())
    for (const auto& [nom, niveau] : base["batiments"].items())
      if (niveau.is_number()) n += std::max(0.0, niveau.get<double>());
  return n;
}

Magasin::Magasin(const std::string& chemin) : _chemin(chemin) {
  // Le fichier tient des empreintes de mots de passe et de jetons : lisible par son seul
  // propriétaire dès sa création (SQLite donne les mêmes droits au journal).
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  else if (errno != EEXIST) throw ErreurMagasin(formater("base %s impossible à créer : %s", chemin, std::strerror(errno)));
  // Un seul serveur par fichier : deux serveurs sur la même base ne s'accordent ni sur l'horloge ni sur les
  // fenêtres en mémoire. Le verrou (flock, indépendant des verrous de SQLite) tient jusqu'à la fermeture ;
  // sa prise n'est refermée qu'après la connexion SQLite (fermer une prise du fichier lèverait ses verrous).
  _fd_verrou = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (_fd_verrou < 0) throw ErreurMagasin(formater("base %s impossible à ouvrir : %s", chemin, std::strerror(errno)));
  if (::flock(_fd_verrou, LOCK_EX | LOCK_NB) != 0) {
    ::close(_fd_verrou);
    _fd_verrou = -1;
    throw ErreurMagasin(formater("base %s déjà utilisée par un autre serveur : refusée", chemin));
  }
  try {
    _ouvrir(chemin);
  } catch (const SQLite::Exception& e) {
    _db.reset();
    if (_fd_journal >= 0) ::close(_fd_journal);
    ::close(_fd_verrou);
    throw ErreurMagasin(formater("base %s illisible (abîmée, ou pas une base de ce serveur) : %s", chemin, e.what()));
  } catch (...) {
    _db.reset();
    if (_fd_journal >= 0) ::close(_fd_journal);
    ::close(_fd_verrou);
    throw;
  }
}

void Magasin::_ouvrir(const std::string& chemin) {
  _db = std::make_unique<SQLite::Database>(chemin, SQLite::OPEN_READWRITE);
  _db->setBusyTimeout(2000);
  _db->exec("PRAGMA journal_mode=WAL");
  // Une validation est écrite dans le journal (le cache du système) avant que la transaction ne rende la
  // main, sans synchronisation du disque sous le verrou de l'écrivain : un serveur tué net (kill -9) la
  // retrouve. Sa réponse, elle, attend hors du verrou une synchronisation du journal commencée après elle
  // (`synchroniser`, validation groupée) : rien de confirmé n'est perdu non plus à une coupure de courant.
  _db->exec("PRAGMA synchronous=NORMAL");
  _db->exec("PRAGMA foreign_keys=ON");
  // Le journal revient à cette taille quand il repart de zéro : il ne garde pas la taille de la plus
  // forte charge jusqu'à l'arrêt.
  _db->exec("PRAGMA journal_size_limit=" + std::to_string(JOURNAL_MAX));
  // Une base abîmée est refusée au démarrage plutôt que de répondre 500 à chaque requête.
  {
    SQLite::Statement q(*_db, "PRAGMA quick_check(5)");
    std::string defauts;
    while (q.executeStep()) {
      const std::string ligne = q.getColumn(0).getString();
      if (ligne != "ok") defauts += (defauts.empty() ? "" : " ; ") + ligne;
    }
    if (!defauts.empty()) throw ErreurMagasin(formater("base %s abîmée : %s", chemin, nettoyer_texte(defauts, 400)));
  }
  const bool neuve = !_db->tableExists("meta");
  _fd_journal = ::open((chemin + "-wal").c_str(), O_RDWR | O_CLOEXEC);
  if (_fd_journal < 0) throw ErreurMagasin(formater("journal de %s impossible à ouvrir : %s", chemin, std::strerror(errno)));
  if (neuve) {
    _creer_schema();
    if (!synchroniser(noter_validation())) throw ErreurMagasin(formater("base %s impossible à écrire sur le disque", chemin));
  } else {
    const auto v = meta("version_schema");
    const int version = v ? std::atoi(v->c_str()) : 0;
    if (version > VERSION_SCHEMA)
      throw ErreurMagasin(formater("base %s au schéma %d, plus récent que ce programme (%d) : refusée", chemin,
                                   version, VERSION_SCHEMA));
    if (version < 1) throw ErreurMagasin(formater("base %s sans version de schéma : refusée", chemin));
    if (version < VERSION_SCHEMA) {
      SQLite::Transaction t(*_db);
      for (int v = version; v < VERSION_SCHEMA; ++v) passer_etape(*_db, v);
      ecrire_meta("version_schema", std::to_string(VERSION_SCHEMA));
      t.commit();
      if (!synchroniser(noter_validation())) throw ErreurMagasin(formater("base %s impossible à écrire sur le disque", chemin));
    }
    _verifier_schema(chemin);
  }
  // Les points de contrôle (recopie du journal dans la base, synchronisée par SQLite) se font sur une
  // connexion à part, quatre fois par seconde, sans bloquer une écriture : plus aucun sous le verrou. La
  // synchronisation du journal qu'une réponse attend se fait dans `synchroniser`, par la requête qui attend.
  _db->exec("PRAGMA wal_autocheckpoint=0");
  attendre_finement(*_db, ATTENTE_ECRIVAIN_MS);
  _fil_controle = std::thread([this, chemin] {
    try {
      SQLite::Database c(chemin, SQLite::OPEN_READWRITE);
      attendre_finement(c, ATTENTE_CONTROLE_MS);
      std::unique_lock<std::mutex> l(_m_controle);
      while (!_arret_controle) {
        _cv_controle.wait_for(l, std::chrono::milliseconds(250));
        if (_arret_controle) break;
        l.unlock();
        try {
          // Un point de contrôle synchronise le journal avant d'en recopier les pages, puis la base après :
          // une validation recopiée est sur le disque avant que le journal ne reparte du début et n'écrive
          // par-dessus. Une synchronisation du journal commencée après une validation la tient donc
          // toujours, dans le journal ou dans la base, même si le journal a été remis à zéro entre-temps.
          c.exec("PRAGMA wal_checkpoint(PASSIVE)");
          // Des lectures qui se chevauchent sans fin empêchent le journal de repartir du début : passé
          // JOURNAL_REMISE, il est remis à zéro. Le point de contrôle qui précède en a recopié presque tout :
          // les écritures n'attendent que la fin des lectures en cours et la recopie de ce qui reste.
          std::error_code ec;
          if (std::filesystem::file_size(chemin + "-wal", ec) > JOURNAL_REMISE && !ec) c.exec("PRAGMA wal_checkpoint(RESTART)");
        } catch (const std::exception&) {
          // Repris au tour suivant ; le journal reste valable en attendant.
        }
        l.lock();
      }
    } catch (const std::exception&) {
      // Sans seconde connexion, le point de contrôle de la fermeture recopie tout le journal.
    }
  });
}

Magasin::~Magasin() {
  _arreter_controle();
  _db.reset();
  if (_fd_journal >= 0) ::close(_fd_journal);
  if (_fd_verrou >= 0) ::close(_fd_verrou);
}

void Magasin::_verifier_schema(const std::string& chemin) {
  // Une base écrite par un programme antérieur dont le schéma a changé sans monter de version : ses tables
  // et colonnes sont comparées à celles que ce programme crée, et un manque est dit en clair plutôt qu'en
  // erreur SQLite au milieu d'une requête.
  SQLite::Database modele(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  for (int v = 0; v < VERSION_SCHEMA; ++v) passer_etape(modele, v);
  auto colonnes = [](SQLite::Database& db, const std::string& table) {
    std::vector<std::string> v;
    SQLite::Statement q(db, "SELECT name FROM pragma_table_info(?)");
    q.bind(1, table);
    while (q.executeStep()) v.push_back(q.getColumn(0).getString());
    return v;
  };
  std::string manques;
  SQLite::Statement t(modele, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  while (t.executeStep()) {
    const std::string table = t.getColumn(0).getString();
    const std::vector<std::string> presentes = colonnes(*_db, table);
    if (presentes.empty()) {
      manques += (manques.empty() ? "" : ", ") + ("table " + table);
      continue;
    }
    for (const std::string& c : colonnes(modele, table))
      if (std::find(presentes.begin(), presentes.end(), c) == presentes.end())
        manques += (manques.empty() ? "" : ", ") + (table + "." + c);
  }
  if (!manques.empty())
    throw ErreurMagasin(formater("base %s d'un schéma antérieur que ce programme ne sait pas reprendre (manquent : %s) : "
                                 "refusée ; gardez-la à part et démarrez sur une base neuve",
                                 chemin, nettoyer_texte(manques, 400)));
}

void Magasin::_arreter_controle() {
  if (!_fil_controle.joinable()) return;
  {
    std::lock_guard<std::mutex> l(_m_controle);
    _arret_controle = true;
  }
  _cv_controle.notify_all();
  _fil_controle.join();
}

bool Magasin::synchroniser(std::uint64_t validation) {
  std::unique_lock<std::mutex> l(_m_synchro);
  while (_synchronisees < validation) {
    if (_synchronisation_en_cours) {
      _cv_synchro.wait(l);
      continue;
    }
    // Tout ce qui est validé à cet instant est déjà écrit dans le journal : couvert par cette synchronisation.
    const std::uint64_t cible = _validees.load();
    _synchronisation_en_cours = true;
    l.unlock();
    const bool ok = ::fdatasync(_fd_journal) == 0;
    l.lock();
    _synchronisation_en_cours = false;
    if (ok) _synchronisees = std::max(_synchronisees, cible);
    _cv_synchro.notify_all();
    if (!ok) return false;
  }
  return true;
}

void Magasin::_creer_schema() {
  SQLite::Transaction t(*_db);
  for (int v = 0; v < VERSION_SCHEMA; ++v) passer_etape(*_db, v);
  ecrire_meta("version_schema", std::to_string(VERSION_SCHEMA));
  ecrire_meta("decalage", "0");
  t.commit();
}

std::optional<std::string> Magasin::meta(SQLite::Database& db, const std::string& cle) {
  SQLite::Statement q(db, "SELECT valeur FROM meta WHERE cle = ?");
  q.bind(1, cle);
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getString();
}

void Magasin::ecrire_meta(SQLite::Database& db, const std::string& cle, const std::string& valeur) {
  SQLite::Statement q(db, "INSERT INTO meta(cle, valeur) VALUES(?, ?) ON CONFLICT(cle) DO UPDATE SET valeur = excluded.valeur");
  q.bind(1, cle);
  q.bind(2, valeur);
  q.exec();
}

std::unique_ptr<SQLite::Database> Magasin::prendre_lecteur() {
  {
    std::lock_guard<std::mutex> l(_m_lecteurs);
    if (!_lecteurs.empty()) {
      auto c = std::move(_lecteurs.back());
      _lecteurs.pop_back();
      return c;
    }
  }
  auto c = std::make_unique<SQLite::Database>(_chemin, SQLite::OPEN_READONLY);
  c->setBusyTimeout(2000);
  return c;
}

void Magasin::rendre_lecteur(std::unique_ptr<SQLite::Database> lecteur) {
  std::lock_guard<std::mutex> l(_m_lecteurs);
  if (_db && _lecteurs.size() < LECTEURS_GARDES) _lecteurs.push_back(std::move(lecteur));
}

void Magasin::fermer() {
  _arreter_controle();
  {
    std::lock_guard<std::mutex> l(_m_lecteurs);
    _lecteurs.clear();
  }
  if (!_db) return;
  _db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  _db.reset();
}

}  // namespace serveur
