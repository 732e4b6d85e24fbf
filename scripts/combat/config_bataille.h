#pragma once
// Configuration d'une bataille : ce qui vaut pour toute la bataille et que la racine fixe à son
// démarrage (échelle de la carte, fabrique du robot d'essai). Les composants la lisent par la racine,
// ou par le terrain qu'ils tiennent déjà ; il n'y en a pas de copie globale.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "moteur/noyau/arbre.h"
#include "scripts/champ/echelle.h"

namespace jeu {

class RobotBataille;

// Le robot d'essai à créer sous « --autotest » ou « --mesure ». Le programme la branche sur son arbre :
// un arbre d'essai n'hérite jamais de celle d'un autre.
class FabriqueRobot : public moteur::ExtensionArbre {
 public:
  using Fonction = std::function<std::unique_ptr<RobotBataille>()>;
  explicit FabriqueRobot(Fonction f) : creer(std::move(f)) {}
  Fonction creer;

  static FabriqueRobot* de(const moteur::Arbre& a) { return a.extension<FabriqueRobot>(); }
  static Fonction fonction_de(const moteur::Arbre& a) {
    const FabriqueRobot* f = de(a);
    return f ? f->creer : Fonction{};
  }
};

struct ConfigBataille {
  // Taille de la carte, pas de ses grilles, drapeau de la grande carte, recul de la caméra.
  EchelleCarte carte;
  // Rien quand le programme n'a pas de robot d'essai.
  FabriqueRobot::Fonction fabrique_robot;
  // La faction du joueur, prise au démarrage de celle que la base arrière a chargée ou créée : les
  // règles de la bataille (modificateurs, déploiement, moral) ne lisent qu'elle.
  std::string faction = "arvel";
};

}  // namespace jeu
