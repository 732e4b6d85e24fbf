#pragma once
// Les options de la ligne de commande que lit le programme du jeu, en un seul endroit : le
// programme avertit de toute autre, et le README les reprend une par ligne (vérifié par un essai).
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jeu {

struct OptionJeu {
  std::string_view nom;     // « --vue »
  std::string_view valeur;  // nom de la valeur qui suit (« DOSSIER »), vide sans valeur
};

class Options {
 public:
  Options() = delete;
  static std::span<const OptionJeu> liste();
  // Les arguments ni options connues ni valeur d'une option qui en prend une.
  static std::vector<std::string> inconnues(const std::vector<std::string>& arguments);
  // Un avertissement qui nomme les arguments inconnus et la liste des options lues ; faux s'il y en a.
  static bool verifier();
  // Les valeurs fautives, une phrase chacune : une option qui attend une valeur et n'en a pas (en dernier,
  // ou suivie d'une autre option connue), une valeur vide, une taille mal formée, une partie du robot
  // qui n'existe pas (« moitie_connue » dit celles qui existent). Rien n'est lu d'un affichage.
  static std::vector<std::string> valeurs_fautives(const std::vector<std::string>& arguments,
                                                   bool (*moitie_connue)(int));
};

}  // namespace jeu
