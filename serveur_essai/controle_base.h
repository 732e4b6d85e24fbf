#pragma once
// Le contrôle d'une base envoyée, par les règles de la base arrière elle-même : structure, version,
// taille, stocks, temps de base, niveaux des bâtiments, capacité de l'entrepôt, production. Le
// serveur lit l'instantané avec son propre lecteur ; il ne partage avec le jeu que ses tables.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "serveur_essai/outils.h"

namespace serveur {

// La copie gardée sur le serveur et le temps du serveur écoulé depuis son écriture.
struct Reference {
  const Json& base;
  double ecoule_s = 0.0;
};

// Les seules clés de premier niveau d'une base (et de sa référence) que le contrôle lit : une base réduite
// à ces clés reçoit le même verdict que la base entière. Toute clé nouvelle lue par le contrôle s'ajoute ici.
inline constexpr std::array<std::string_view, 9> CLES_CONTROLEES = {
    "batiments", "chantier", "dernier_bilan", "expedition", "faction", "moissonneuses", "ressources", "temps_base", "version"};

// Rien quand la base passe ; sinon la raison du refus, à placer après « sauvegarde refusée : ».
std::optional<std::string> controler_base(const Json& corps_base, std::size_t taille_corps,
                                          const std::optional<Reference>& stockee);

// Ce que l'entrepôt d'une base contrôlée tient d'une ressource (× 0,5 au niveau 0) ; 0 pour une inconnue.
double capacite_stock(const Json& base, const std::string& ressource);

}  // namespace serveur
