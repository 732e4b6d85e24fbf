#pragma once
// Fiches de la campagne en ligne : la vue d'une campagne et la liste des campagnes, chacune lue une seule fois
// à son arrivée en une valeur typée dont chaque champ est borné (le ticket d'une bataille se lit de même,
// scripts/commun/ticket_bataille.h). Les écrans de la carte et le robot ne lisent que ces fiches. Comme pour
// les fiches du commandement, une réponse dont un champ a le mauvais genre, sort de sa plage ou dont une liste
// dépasse sa borne est refusée entière, avec sa raison ; les noms et les lignes du journal sont nettoyés et
// bornés dès la lecture.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "moteur/donnees/json.h"
#include "scripts/commun/ticket_bataille.h"

namespace jeu {

namespace bornes_campagne {
inline constexpr std::size_t SECTEURS_MAX = 1024;       // secteurs d'une carte (le serveur d'essai en a 35)
inline constexpr std::size_t VOISINS_MAX = 16;          // voisins d'un secteur (six pour un hexagone)
inline constexpr std::int64_t GRILLE_MAX = 1023;        // colonne et ligne d'un secteur
inline constexpr std::int64_t VALEUR_MAX = 1000;        // points par heure d'un secteur
inline constexpr std::size_t COMPAGNIES_MAX = 4096;
inline constexpr std::size_t BATAILLES_MAX = 4096;
inline constexpr std::size_t JOURNAL_MAX = 200;         // lignes du journal (le serveur en rend 30)
inline constexpr std::size_t ALLIES_MAX = 50;
inline constexpr std::size_t COALITIONS_MAX = 16;
inline constexpr std::int64_t FORCE_MAX = 1'000'000;    // effectifs d'une compagnie
inline constexpr std::int64_t CYCLE_MAX = 1'000'000'000;
inline constexpr double HEURE_MAX = 72.0;               // une campagne dure 72 heures de campagne
inline constexpr std::int64_t PHASE_MAX = 16;
inline constexpr double DUREE_MAX_S = 1.0e9;            // secondes d'un compte à rebours
inline constexpr double POINTS_MAX = 1.0e9;
inline constexpr std::int64_t JOUEURS_MAX = 1'000'000;
inline constexpr std::size_t CLE_MAX = 8;               // une clé de coalition ("N", "S", "K", "")
inline constexpr std::size_t NOM_MAX = 64;
inline constexpr std::size_t TEXTE_MAX = 300;           // une ligne du journal
inline constexpr std::size_t CAMPAGNES_MAX = 64;        // entrées gardées de la liste des campagnes
inline constexpr std::size_t ID_MAX = 64;               // caractères d'un identifiant de campagne
}  // namespace bornes_campagne

// Une entrée de la carte : sa place dans la liste est son numéro.
struct SecteurCampagne {
  bool operator==(const SecteurCampagne&) const = default;
  int id = 0, col = 0, lig = 0;
  std::string nom, terrain;
  int valeur = 0;
  bool majeur = false;
  std::vector<int> voisins;  // numéros de secteurs de la carte
};

// L'état d'un secteur, à la même place que son entrée de la carte.
struct EtatSecteurCampagne {
  bool operator==(const EtatSecteurCampagne&) const = default;
  std::string proprio;          // clé de coalition, "" neutre
  bool vu = false;
  std::optional<double> prise;  // de 0 à 1, seulement pendant une prise
  std::string prise_par;
  bool bataille = false;
};

// Une compagnie que le joueur voit. `secteur` et chaque pas de `chemin` sont des secteurs de la carte.
struct CompagnieCampagne {
  bool operator==(const CompagnieCampagne&) const = default;
  std::string id, nom, coalition, joueur;
  int secteur = 0;
  bool moi = false, alliance = false, delegue_a_moi = false, kostrava = false, dispersee = false,
       en_bataille = false, desorganisee = false, absent = false;
  std::optional<std::int64_t> force, force_approx, force_max, seuil;
  std::vector<int> chemin;                         // vide : à l'arrêt (null ou [])
  bool chemin_liste = false;                       // "chemin" venu en liste (le serveur l'écrit toujours ainsi)
  double progres = 0.0;                            // de 0 à 1 vers le prochain secteur
  std::optional<double> ravit;                     // en %, de 0 à 100
  std::int64_t retranchement = 0;                  // de 0 à 3
  std::string retranchement_nom;
  std::optional<std::string> posture;              // "tenir", "repli" ou "harceler" ; absente hors des siennes
  std::optional<std::string> delegue;              // l'allié à qui elle est confiée
  std::optional<double> arrivee_s, retour_dans_s;  // de 0 à DUREE_MAX_S
};

struct BatailleCampagne {
  bool operator==(const BatailleCampagne&) const = default;
  int secteur = 0;
  bool jouable = false, jouee = false;
  double depuis_s = 0.0;
};

// L'enregistrement « campagne » de la vue.
struct RecapCampagne {
  bool operator==(const RecapCampagne&) const = default;
  bool present = false;  // la vue en porte un
  std::string id, nom, phase_nom;
  std::int64_t cycle = 0, phase = 0;
  double heure = 0.0;    // de 0 à 72
  double reste_s = 0.0;  // de 0 à DUREE_MAX_S
  std::map<std::string, double> points;         // clé de coalition → points
  std::map<std::string, std::int64_t> joueurs;  // clé de coalition → joueurs inscrits
  bool deploiement_ouvert = true;
};

struct AllieCampagne {
  bool operator==(const AllieCampagne&) const = default;
  std::string nom;
  bool absent = false;
};

// L'enregistrement « moi » de la vue.
struct MoiCampagne {
  bool operator==(const MoiCampagne&) const = default;
  bool inscrit = false, retour = false, absent = false;
  std::string coalition, coalition_nom;
  double points = 0.0;
  std::vector<AllieCampagne> allies;
};

struct LigneJournalCampagne {
  bool operator==(const LigneJournalCampagne&) const = default;
  double h = 0.0;  // heure de campagne
  std::string texte;
};

// La vue d'une campagne ; vide (`carte` vide) avant la première.
struct FicheVue {
  bool operator==(const FicheVue&) const = default;
  std::vector<SecteurCampagne> carte;
  std::vector<EtatSecteurCampagne> secteurs;  // autant que de secteurs de la carte
  std::vector<CompagnieCampagne> compagnies;
  std::vector<BatailleCampagne> batailles;
  RecapCampagne campagne;
  MoiCampagne moi;
  std::map<std::string, std::string> coalitions;  // clé → nom montré
  std::vector<LigneJournalCampagne> journal;      // le plus récent d'abord

  bool vide() const { return carte.empty(); }
  // Le nom montré d'une coalition ; "" quand la vue ne la nomme pas.
  std::string nom_coalition(const std::string& cle) const;
};

// Une entrée de la liste des campagnes ; son identifiant est sûr pour un chemin de requête.
struct EntreeCampagne {
  bool operator==(const EntreeCampagne&) const = default;
  std::string id{}, nom{}, phase_nom{};
  std::int64_t cycle = 0;
  double heure = 0.0;
  bool inscrit = false, retour = false;
};

// Les lecteurs : la fiche, ou rien avec la raison (en français, le champ fautif nommé).
std::optional<FicheVue> lire_vue(const moteur::Json& d, std::string& raison);
// Les entrées à l'identifiant douteux sont écartées (chacune comptée dans `ecartees`) et la liste coupée à
// CAMPAGNES_MAX entrées (`coupee`) ; une entrée dont un champ a le mauvais genre refuse la liste entière.
std::optional<std::vector<EntreeCampagne>> lire_liste_campagnes(const moteur::Json& d, std::string& raison,
                                                                 int* ecartees = nullptr, bool* coupee = nullptr);

}  // namespace jeu
