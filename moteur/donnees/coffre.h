#pragma once
// Coffre des secrets : le Service des secrets du bureau (libsecret) quand il répond, sinon rien — à
// l'appelant alors de garder ses secrets dans un fichier lisible par l'utilisateur seul. Chaque secret
// est rangé sous un nom et le serveur auquel il est lié.
#include <optional>
#include <string>

namespace moteur {

class Coffre {
 public:
  // Le service répond-il (sondé une fois par exécution) ?
  static bool disponible();
  // Le secret rangé sous ce nom pour ce serveur ; vide s'il manque ou que le service ne répond pas.
  static std::optional<std::string> lire(const std::string& nom, const std::string& serveur);
  // Range (ou remplace) le secret ; faux si le service ne l'a pas pris.
  static bool ecrire(const std::string& nom, const std::string& serveur, const std::string& valeur);
  static bool effacer(const std::string& nom, const std::string& serveur);
  // Essais : oublier la sonde (un service démarré ou arrêté depuis).
  static void oublier_sonde();
};

}  // namespace moteur
