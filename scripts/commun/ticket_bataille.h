#pragma once
// Le ticket d'une bataille de campagne : le corps que le serveur rend quand le joueur prend une bataille à
// jouer, plus la campagne où il l'a prise et l'instant de son arrivée. Le service de la campagne le lit une
// fois à son arrivée ; la bataille le garde dans sa configuration (écrite pour le rejeu, relue de même) et le
// rend pour l'envoi du résultat. Chaque champ est borné à la lecture ; un ticket mal formé est refusé avec sa
// raison.
#include <cstdint>
#include <optional>
#include <string>

#include "moteur/donnees/json.h"

namespace jeu {

struct TicketBataille {
  static constexpr std::size_t ID_MAX = 64;         // caractères du ticket et de l'identifiant de campagne
  static constexpr std::size_t NOM_MAX = 64;        // caractères du nom du secteur
  static constexpr std::int64_t SECTEUR_MAX = 1023;
  static constexpr double DUREE_MAX_S = 1.0e9;
  static constexpr double RAPPORT_MAX = 1.0e6;      // rapport de forces
  static constexpr std::int64_t DEBUT_MAX_MS = std::int64_t{1} << 62;

  bool operator==(const TicketBataille&) const = default;
  std::string ticket{};  // renvoyé tel quel avec le résultat
  std::optional<std::int64_t> secteur{};
  std::string secteur_nom{};
  double expire_dans_s = 0.0;
  std::optional<double> rapport{};
  std::string campagne{};      // la campagne où il a été pris
  std::int64_t debut_ms = 0;   // horloge monotone à son arrivée
  // La forme écrite (les mêmes clés que la réponse, plus "campagne" et "debut_ms").
  moteur::Json en_json() const;
};

// Un ticket tel que le serveur le rend, ou tel que la configuration de la bataille le garde ; rien avec la
// raison (le champ fautif nommé) quand il est mal formé.
std::optional<TicketBataille> lire_ticket(const moteur::Json& d, std::string& raison);

}  // namespace jeu
