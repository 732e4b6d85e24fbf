#pragma once
// Le contrôle d'une base envoyée, par les règles de la base arrière elle-même : structure, version,
// taille, stocks, temps de base, niveaux des bâtiments, capacité de l'entrepôt, production. Le
// serveur lit l'instantané avec son propre lecteur ; il ne partage avec le jeu que ses tables.
#include <cstddef>
#include <optional>
#include <string>

#include "serveur_essai/outils.h"

namespace serveur {

// La copie gardée sur le serveur et le temps du serveur écoulé depuis son écriture.
struct Reference {
  const Json& base;
  double ecoule_s = 0.0;
};

// Rien quand la base passe ; sinon la raison du refus, à placer après « sauvegarde refusée : ».
std::optional<std::string> controler_base(const Json& corps_base, std::size_t taille_corps,
                                          const std::optional<Reference>& stockee);

// Ce que l'entrepôt d'une base contrôlée tient d'une ressource (× 0,5 au niveau 0) ; 0 pour une inconnue.
double capacite_stock(const Json& base, const std::string& ressource);

}  // namespace serveur
