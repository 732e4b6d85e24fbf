#pragma once
// Modèles des systèmes sans équipage et de leurs équipes : robots à chenilles, veilleur humanoïde,
// véhicule goniométrique, relais radio, équipe de pilotes et drone à fibre en vue subjective.
#include <memory>
#include <vector>

#include "scripts/modeles/modeles.h"

namespace jeu {

class ModelesRobots {
 public:
  ModelesRobots() = delete;

  static ModeleUnite fourmi(int camp);
  static ModeleUnite saint_bernard(int camp);
  static ModeleUnite semeur(int camp);
  static ModeleUnite dogue(int camp);
  static ModeleUnite veilleur(int camp);
  static ModeleUnite oreille(int camp);
  static ModeleUnite relais_radio(int camp);
  static ModeleUnite pilotes(int camp);
  static ModeleUnite aiguille(int camp);

  // Complète une fiche : pivot de tourelle (fourni ou vide à l'origine), canon vide, bouche 0,8 devant.
  static ModeleUnite _vide(std::unique_ptr<moteur::Noeud3D> racine,
                           std::vector<moteur::Lien<moteur::InstanceMaillage>> chenilles,
                           std::vector<moteur::Lien<moteur::InstanceMaillage>> roues,
                           moteur::Noeud3D* tourelle = nullptr);
  // Corps d'un petit robot (longueur 2,2 et largeur 1,3 par défaut) ajouté au constructeur.
  static void _chassis(moteur::ConstructeurMaillage& st, const PaletteCamp& p, float longueur = 2.2f,
                       float largeur = 1.3f);
};

}  // namespace jeu
