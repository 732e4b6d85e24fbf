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

// --- Copie de base (PUT /v1/base et transfert du marché) ---

// L'examen d'un envoi de base : numéro précédent, identifiants d'envoi, puis contrôle du contenu.
struct ExamenEnvoi {
  enum class Issue : std::uint8_t { accepte, deja_recu, conflit, refuse } issue = Issue::refuse;
  std::string raison;        // refus : ce qui suit « sauvegarde refusée : »
  std::int64_t numero = 0;   // déjà reçu : le numéro de la copie
  std::string id_envoi;
};
ExamenEnvoi examiner_envoi(Contexte& c, const Json& base);
// Garde `base` comme nouvelle copie (numéro + 1, écrite maintenant) ; rend son numéro.
std::int64_t garder_copie(Contexte& c, const Json& base, const std::string& id_envoi);

// --- Carrières ---

// Rien avant le premier choix ; « combattant » ou « industriel » ensuite.
std::string carriere_de(SQLite::Database& db, std::int64_t compte);
std::int64_t credits_de(SQLite::Database& db, std::int64_t compte);
std::int64_t reputation_de(SQLite::Database& db, std::int64_t compte);
// Ajoute `montant` (signé) aux Crédits ; l'appelant a vérifié qu'ils restent positifs ou nuls. Rend le solde.
std::int64_t changer_credits(SQLite::Database& db, std::int64_t compte, std::int64_t montant);
// Réputation bornée de 0 à 100 ; rend la nouvelle.
std::int64_t changer_reputation(SQLite::Database& db, std::int64_t compte, std::int64_t delta);
Json fiche_carriere(SQLite::Database& db, std::int64_t compte, double maintenant);
// Une durée pour un message : « 23 h 59 », « 5 min », « 40 s ».
std::string duree_texte(std::int64_t secondes);
// Commande d'essai : Crédits et XP d'un compte.
Reponse essai_credits(Contexte& c);

// --- Marché ---

// Le monde du marché jusqu'à l'heure du contexte : livraisons arrivées, annonces finies, commandes perdues.
void avancer_marche(Contexte& c);
// Commande d'essai : trois nouvelles commandes d'État.
Reponse essai_commandes(Contexte& c);

}  // namespace serveur
