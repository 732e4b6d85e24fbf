#pragma once
// Ce que les domaines du serveur partagent : la fiche d'un compte, le solde de Lingots et son grand livre.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
  std::int64_t numero = 0;   // déjà reçu ou accepté : le numéro de la copie en place
  std::string id_envoi;
};
ExamenEnvoi examiner_envoi(Contexte& c, const Json& base);
// Garde `base` comme nouvelle copie (numéro + 1, écrite maintenant) ; rend son numéro. Avec `telle_qu_envoyee`,
// `base` est celle du corps : quand le corps a donné son texte brut (Contexte::base_brute), c'est ce texte
// qui est gardé, seul « lingots_test » remplacé.
// `examen` : celui qui l'a acceptée, dans la même requête (la copie en place n'est pas relue).
std::int64_t garder_copie(Contexte& c, const Json& base, const ExamenEnvoi& examen, bool telle_qu_envoyee = false);

// Le texte d'une base objet, membres de premier niveau donnés, où chaque « lingots_test » vaut `solde`
// (ajouté en dernier quand il manque) : le texte qu'aurait écrit la base lue puis complétée du solde.
std::string texte_avec_lingots(std::string_view base, const std::vector<MembreBrut>& membres, std::int64_t solde);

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
// Un compte invité qui reçoit un identifiant touche la dotation de sa carrière déjà choisie (un invité ne la
// touche pas à son choix : des invités jetables ne nourrissent pas un autre compte par le marché).
void doter_au_rattachement(SQLite::Database& db, std::int64_t compte);
// Une durée pour un message : « 23 h 59 », « 5 min », « 40 s ».
std::string duree_texte(std::int64_t secondes);
// Commande d'essai : Crédits et XP d'un compte.
Reponse essai_credits(Contexte& c);
// Les grades dans l'ordre : nom et expérience qui l'ouvre.
const std::vector<std::pair<std::string, std::int64_t>>& echelle_grades();

// --- Marché ---

// Le monde du marché jusqu'à l'heure du contexte : livraisons arrivées, annonces finies, commandes perdues,
// et les frappes arrivées (leurs remboursements sont des Crédits).
void avancer_marche(Contexte& c);
// Commande d'essai : trois nouvelles commandes d'État.
Reponse essai_commandes(Contexte& c);
// Le nom d'un joueur tel que les autres le voient : son identifiant, « Invité-e17 » sans.
std::string nom_joueur(SQLite::Database& db, std::int64_t compte);
// Le dépôt du marché : unités d'une marchandise, retrait (les unités bloquées d'abord) et la fiche
// {marchandise: {"unites", "bloque"}} des dix marchandises.
std::int64_t unites_depot(SQLite::Database& db, std::int64_t compte, const std::string& ressource);
void retirer_du_depot(SQLite::Database& db, std::int64_t compte, const std::string& ressource, std::int64_t n,
                      double maintenant);
Json fiche_depot(SQLite::Database& db, std::int64_t compte, double maintenant);
// Le nom d'affichage d'une marchandise (la clé quand elle est inconnue).
std::string nom_marchandise(const std::string& ressource);

// --- Campagne (par les crochets du serveur) ---

// La campagne en cours où le compte est inscrit, et son inscription ; rien quand il ne l'est nulle part.
struct Engagement {
  CampagneEnCours campagne;
  Inscrit inscrit;
};
std::optional<Engagement> engagement_de(Contexte& c, std::int64_t compte);
std::vector<CampagneEnCours> campagnes_en_cours(Contexte& c);
std::vector<Inscrit> inscrits_de(Contexte& c, const CampagneEnCours& k);

// --- Progression ---

// Capacité du dépôt du marché par marchandise (« Dépôt agrandi » : +100).
std::int64_t capacite_depot(SQLite::Database& db, std::int64_t compte);
// Part du coût des réparations qui reste à payer (« Comptoir fortifié » : 0,75).
double facteur_reparation(SQLite::Database& db, std::int64_t compte);
// Reprend les déblocages des paliers IV-V d'un cycle de campagne (fin ou redémarrage) et retire les
// doctrines reprises.
void reprendre_paliers(SQLite::Database& db, const std::string& campagne, std::int64_t cycle);

// --- Scores ---

// Ajoute `delta` à un compte derrière une ligne de score : "secteurs_pris", "marches", "batailles_gagnees",
// "pertes_infligees".
void noter_stat(SQLite::Database& db, std::int64_t compte, const CampagneEnCours& k, const std::string& cle,
                double delta);
// Fin d'un cycle, dans le pas du monde qui l'atteint : récompenses (une fois par compte et par cycle),
// classement gardé comme « précédente », paliers IV-V repris. `inscrits` : ceux du cycle qui finit.
void finir_cycle(SQLite::Database& db, const CampagneEnCours& k, const std::vector<Inscrit>& inscrits,
                 const std::string& vainqueur, double t);

// --- Menaces ---

// Les frappes arrivées jusqu'à l'heure du contexte.
void avancer_menaces(Contexte& c);
// Commande d'essai : une menace de Kostrava contre le complexe du compte.
Reponse essai_menace_ia(Contexte& c);

// --- Alliances ---

// L'alliance du compte (0 : aucune) et ses membres, les plus anciens d'abord.
std::int64_t alliance_de(SQLite::Database& db, std::int64_t compte);
std::vector<std::int64_t> membres_de(SQLite::Database& db, std::int64_t alliance);

// --- Campagne ---

// Joue les pas de la campagne dus jusqu'à l'heure du serveur (après une avance de l'horloge d'essai).
void avancer_campagne(Contexte& c);

}  // namespace serveur
