#pragma once
// La base d'un joueur qui commence : les stocks de départ, chaque bâtiment au niveau 1 sauf l'entraînement et
// la recherche, au temps de base donné ; le point de départ des envois des essais du serveur.
#include <string>

#include "scripts/base/campagne.h"
#include "serveur_essai/outils.h"

namespace essai_serveur {

inline serveur::Json base_de_depart(double temps_base, const std::string& faction = "arvel") {
  serveur::Json b = serveur::Json::object();
  b["version"] = 3;
  b["faction"] = faction;
  b["temps_base"] = temps_base;
  for (const auto& r : jeu::Campagne::RESSOURCES) b["ressources"][r] = jeu::Campagne::STOCKS_DEPART.at(r);
  for (const auto& n : jeu::Campagne::ORDRE_BATIMENTS) b["batiments"][n] = 1;
  b["batiments"]["entrainement"] = 0;
  b["batiments"]["recherche"] = 0;
  return b;
}

}  // namespace essai_serveur
