#pragma once
// Arguments utilisateur de la ligne de commande et environnement (seul HOME est lu).
#include <optional>
#include <string>
#include <vector>

namespace moteur {

class Arguments {
 public:
  // Arguments après le nom du programme (et après un éventuel « -- »).
  static void definir(int argc, char** argv);
  static void definir(std::vector<std::string> args);
  static const std::vector<std::string>& liste();
  static bool a(const std::string& option);
  // La valeur qui suit l'option, si elle existe.
  static std::optional<std::string> valeur(const std::string& option);
};

// La valeur de HOME ("" si absente) : la seule variable d'environnement que lit le jeu.
std::string dossier_home();

}  // namespace moteur
