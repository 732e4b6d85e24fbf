#pragma once
// Un convoi de camions sur la MSR d'un camp, sa cargaison et la part de chaque camion.
#include <map>
#include <string>
#include <vector>

#include "moteur/base/objet.h"

namespace jeu {

class Unite;

// Ce qu'un convoi a livré ou perdu, ou ce que porte un camion.
struct ChargeConvoi {
  double fournitures = 0.0;
  double ressources = 0.0;
  double rations = 0.0;
  std::vector<std::string> remplacements;
  std::vector<moteur::LienTenu<Unite>> epaves;
  std::map<std::string, double> detail;
};
using PartCamion = ChargeConvoi;

struct Cargaison : ChargeConvoi {
  std::vector<std::vector<moteur::LienTenu<Unite>>> charges;  // chargements d'épaves, un par camion
};

struct Convoi {
  int id = 0;
  int camp = 0;
  std::string sens;  // "front" ou "arriere"
  std::string etat;  // "prepa", "route", "hors_carte", "fini"
  double t = 0.0;
  double t_lance = 0.0;
  int a_lancer = 0;
  int nb = 0;
  std::vector<moteur::LienTenu<Unite>> camions;
  std::vector<PartCamion> parts;  // même ordre que `camions`
  std::vector<bool> arrives;      // camion déchargé ou livré (sorti de la carte)
  Cargaison cargaison;
  ChargeConvoi livre;
  ChargeConvoi perdu;
  double debut = 0.0;
  double fin = -1.0;
  double duree_prevue = 0.0;
  bool averti = false;
};

// Le détail d'une charge écrit pour le journal.
std::string texte_charge(const ChargeConvoi& c);

}  // namespace jeu
