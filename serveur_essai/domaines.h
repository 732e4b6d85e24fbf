#pragma once
// Ce que les domaines du serveur partagent : la fiche d'un compte, le solde de Lingots et son grand livre.
#include <cstdint>
#include <string>

#include "serveur_essai/serveur.h"

namespace serveur {

// « e17 » : des ids qui nomment des fichiers sur l'appareil, jamais ceux d'un vrai serveur.
std::string id_compte(std::int64_t compte);
// La fiche « compte » : "id", "identifiant", "invite", "lingots", "cree_le".
Json fiche_compte(SQLite::Database& db, std::int64_t compte);

std::int64_t solde_lingots(SQLite::Database& db, std::int64_t compte);
// Ajoute `montant` (signé) au solde et l'écrit au grand livre ; rend le solde d'après. L'appelant a
// vérifié que le solde reste positif ou nul (la table le refuse sinon).
std::int64_t mouvement_lingots(SQLite::Database& db, std::int64_t compte, double t, std::int64_t montant,
                               const std::string& motif);

// Joue les pas de la campagne dus jusqu'à l'heure du serveur (après une avance de l'horloge d'essai).
void avancer_campagne(Contexte& c);

}  // namespace serveur
