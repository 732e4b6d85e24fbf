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

#include <SQLiteCpp/Database.h>

namespace serveur {

class ErreurMagasin : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Magasin {
 public:
  static constexpr int VERSION_SCHEMA = 5;

  // Ouvre le fichier, le crée (0600 dès sa création) avec son schéma s'il manque, et le tient pour ce
  // seul serveur. Refuse (ErreurMagasin) un fichier déjà tenu par un autre serveur, abîmé, d'un schéma
  // plus récent que ce programme, ou d'un schéma antérieur à qui manquent des tables ou des colonnes.
  explicit Magasin(const std::string& chemin);
  ~Magasin();

  SQLite::Database& db() { return *_db; }

  std::optional<std::string> meta(const std::string& cle);
  void ecrire_meta(const std::string& cle, const std::string& valeur);

  // Une transaction validée s'écrit dans le journal sans attendre le disque ; la réponse attend
  // `synchroniser` de son numéro (rendu par `noter_validation`, sous le verrou du serveur). Hors du
  // verrou, une seule synchronisation du journal sert toutes les validations faites avant elle : les
  // écritures ne se suivent plus une synchronisation après l'autre. Faux quand le disque refuse.
  std::uint64_t noter_validation() { return ++_validees; }
  bool synchroniser(std::uint64_t validation);

  // Point de contrôle du journal : au repos, la base tient dans son seul fichier.
  void fermer();

 private:
  static constexpr std::int64_t JOURNAL_MAX = 64ll << 20;
  std::unique_ptr<SQLite::Database> _db;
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
