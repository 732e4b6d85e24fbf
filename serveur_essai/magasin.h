#pragma once
// L'état du serveur dans un seul fichier SQLite : schéma, version du schéma, table « meta ».
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "serveur_essai/outils.h"

namespace serveur {

class ErreurMagasin : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// La somme des niveaux des bâtiments d'une base (0 sans « batiments ») : ce que les scores en lisent.
double niveaux_batiments(const Json& base);

class Magasin {
 public:
  static constexpr int VERSION_SCHEMA = 8;
  static constexpr std::size_t LECTEURS_GARDES = 64;  // connexions lectrices gardées ouvertes
  static constexpr std::uintmax_t JOURNAL_MAX = 64u << 20;     // taille où le journal WAL revient à sa remise à zéro
  static constexpr std::uintmax_t JOURNAL_REMISE = 16u << 20;  // taille du journal qui le fait remettre à zéro

  // Ouvre le fichier, le crée (0600 dès sa création) avec son schéma s'il manque, et le tient pour ce
  // seul serveur. Refuse (ErreurMagasin) un fichier déjà tenu par un autre serveur, abîmé, d'un schéma
  // plus récent que ce programme, ou d'un schéma antérieur à qui manquent des tables ou des colonnes.
  explicit Magasin(const std::string& chemin);
  ~Magasin();

  SQLite::Database& db() { return *_db; }

  std::optional<std::string> meta(const std::string& cle) { return meta(*_db, cle); }
  void ecrire_meta(const std::string& cle, const std::string& valeur) { ecrire_meta(*_db, cle, valeur); }
  // Les mêmes sur une connexion donnée (celle de la requête, lectrice ou non).
  static std::optional<std::string> meta(SQLite::Database& db, const std::string& cle);
  static void ecrire_meta(SQLite::Database& db, const std::string& cle, const std::string& valeur);

  // Une connexion en lecture seule, à rendre par `rendre_lecteur` : les lectures tournent à côté de
  // l'écrivain (journal WAL), chacune dans son instantané. Toute écriture y échoue (SQLITE_READONLY).
  std::unique_ptr<SQLite::Database> prendre_lecteur();
  void rendre_lecteur(std::unique_ptr<SQLite::Database> lecteur);

  // Validation groupée. Une transaction validée s'écrit dans le journal (`synchronous=NORMAL`) sans attendre
  // le disque sous le verrou de l'écrivain ; `noter_validation` (sous ce verrou, juste après la validation)
  // lui donne son numéro. Une fois le verrou rendu, la réponse attend `synchroniser(numéro)` : une
  // synchronisation du journal (fdatasync) commencée après la validation, donc qui la contient. Une seule
  // synchronisation sert toutes les validations faites avant son début ; tant que des réponses attendent,
  // elles s'enchaînent. `validees` : le numéro de la dernière validation notée (ce qu'une requête qui a lu
  // sous le verrou a pu voir). Faux quand le disque refuse.
  std::uint64_t noter_validation() { return ++_validees; }
  std::uint64_t validees() const { return _validees.load(); }
  bool synchroniser(std::uint64_t validation);

  // Point de contrôle du journal : au repos, la base tient dans son seul fichier.
  void fermer();

 private:
  std::unique_ptr<SQLite::Database> _db;
  std::string _chemin;
  std::mutex _m_lecteurs;
  std::vector<std::unique_ptr<SQLite::Database>> _lecteurs;
  int _fd_journal = -1;
  int _fd_verrou = -1;
  std::atomic<std::uint64_t> _validees{0};
  std::uint64_t _synchronisees = 0;
  bool _synchronisation_en_cours = false;
  std::mutex _m_synchro;
  std::condition_variable _cv_synchro;
  std::thread _fil_controle;
  bool _arret_controle = false;
  std::mutex _m_controle;
  std::condition_variable _cv_controle;
  void _arreter_controle();
  void _creer_schema();
  void _ouvrir(const std::string& chemin);
  void _verifier_schema(const std::string& chemin);
};

}  // namespace serveur
