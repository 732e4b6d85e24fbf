#pragma once
// L'état du serveur dans un seul fichier SQLite : schéma, version du schéma, table « meta ».
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <SQLiteCpp/Database.h>

namespace serveur {

class ErreurMagasin : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Magasin {
 public:
  static constexpr int VERSION_SCHEMA = 1;

  // Ouvre le fichier, le crée (0600 dès sa création) avec son schéma s'il manque. Refuse un fichier
  // d'un schéma plus récent que ce programme (ErreurMagasin).
  explicit Magasin(const std::string& chemin);
  ~Magasin();

  SQLite::Database& db() { return *_db; }

  std::optional<std::string> meta(const std::string& cle);
  void ecrire_meta(const std::string& cle, const std::string& valeur);

  // Point de contrôle du journal : au repos, la base tient dans son seul fichier.
  void fermer();

 private:
  std::unique_ptr<SQLite::Database> _db;
  void _creer_schema();
};

}  // namespace serveur
