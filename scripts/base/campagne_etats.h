#pragma once
// Les parties de l'état de la base arrière, chacune avec ses règles propres, et leur réunion `EtatBase` :
// toute la base en une valeur, qui se copie, se compare et se remet d'un coup. `Campagne` en hérite (les
// membres gardent leurs noms, c.ressources, c.moissonneuses…) et garde les règles qui en touchent plusieurs
// (avancer, produire, envoyer une expédition…). Une partie ne voit pas les autres ; elle lit seulement les
// tables de l'économie (Campagne::RESSOURCES…) dans ses définitions.
// Inclus par campagne.h, après les enregistrements.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jeu {

// Stocks et flux : les ressources et la population, ce qui a été confisqué, les totaux de l'économie
// depuis le chargement, la dernière arrivée et les fenêtres de rythme.
class StocksEtFlux {
 public:
  static constexpr int HOMMES_DEPART = 40;

  Stock ressources;
  double hommes = HOMMES_DEPART;
  Stock confisque;
  Flux flux;
  Arrivage dernier_arrivage;

  void remettre_flux();
  void _compter(const std::string& colonne, const std::string& res, double q);
  void _compter_b(const std::string& usine, const std::string& sens, const std::string& res, double q);
  bool peut_payer(const Quantites& cout) const;
  void payer(const Quantites& cout);
  std::string manque_txt(const Quantites& cout) const;
  // Variation par seconde de chaque ressource (et des hommes) sur la fenêtre de rythme.
  Stock rythmes() const;
  void remettre_rythmes();
  bool operator==(const StocksEtFlux&) const = default;

 protected:
  // Ajoute au seau ouvert ce que le pas a changé, la récolte livrée remplacée par son débit lissé
  // (`lisse`) ; un seau plein rejoint la fenêtre, qui garde FENETRE_RYTHME secondes.
  void _remplir_seau(double dt, const Stock& avant, double hommes_avant, const Stock& livre, const Stock& lisse);

 private:
  std::vector<Seau> _seaux;
  std::optional<Seau> _seau_ouvert;
};

// Récoltes et récolteurs : les moissonneuses, ce qui reste dans chaque champ, la récolte livrée.
class Recoltes {
 public:
  std::vector<Moissonneuse> moissonneuses;
  std::map<std::string, double> champs;
  int prochain_moiss = 6;
  bool recolte_pause = false;
  Stock recolte_livree;

  Moissonneuse* moiss(int id);
  int nb_moiss(const std::string& type = "") const;
  bool operator==(const Recoltes&) const = default;
};

// Usines et chaînes : les usines arrêtées, ce que fait chaque bâtiment (marche, message, attentes,
// secours pris), la disette, et l'affichage de ces états, qui ne change qu'une fois stable.
class EtatsUsines {
 public:
  std::vector<std::string> arretees;
  std::map<std::string, EtatBatiment> etats, etats_vus;
  std::map<std::string, bool> attente, veille, secours_pris;
  std::map<std::string, double> marche_lisse;
  bool disette_vue = false;
  bool disette = false;

  // L'usine est-elle arrêtée par le joueur ?
  bool arretee(const std::string& usine) const;
  EtatBatiment etat(const std::string& cle) const;
  EtatBatiment etat_vu(const std::string& cle) const;
  // Temps d'affichage : secondes réelles, pas de base.
  double t_affichage() const { return _t_affichage; }
  static std::string cle_etat(const std::string& texte);
  void _maj_etats_vus(double delta);
  void stabiliser_affichage();
  // États d'affichage et de famine qui ne se sauvegardent pas : remis à zéro à chaque nouvelle base
  // et à chaque chargement.
  void _effacer_etats_passagers();
  bool operator==(const EtatsUsines&) const = default;

 private:
  std::map<std::string, std::pair<std::string, double>> _candidats;
  std::optional<std::pair<bool, double>> _candidat_disette;
  double _t_affichage = 0.0;
};

// Files d'ordres : le chantier, l'atelier, la recherche en cours et les technologies acquises, la prospection.
class FilesOrdres {
 public:
  std::vector<OrdreChantier> chantier;
  std::vector<OrdreAtelier> production;
  std::optional<OrdreRecherche> recherche;
  std::vector<std::string> technologies;
  std::optional<OrdreProspection> prospection;

  bool a_techno(const std::string& id) const;
  bool operator==(const FilesOrdres&) const = default;
};

// Grille de la compagnie : les fiches d'unités (et celles de type inconnu, gardées telles quelles), les
// cases de chaque catégorie, les emplacements perdus, l'id de la prochaine unité.
class GrilleCompagnie {
 public:
  std::vector<FicheUnite> unites;
  // Fiches lues d'une sauvegarde que le jeu ne sait pas jouer (type inconnu) : hors du jeu, resauvées telles quelles.
  std::vector<Json> unites_inconnues;
  std::map<std::string, std::vector<int>> grille;
  std::map<std::string, std::vector<double>> perdus;
  int prochain_id = 1;

  FicheUnite* unite(int id);
  const FicheUnite* unite(int id) const;
  static std::string nom_unite(const FicheUnite& u);
  static const FicheCategorie* categorie(const std::string& id);
  static int niveau_xp(double xp);
  static std::string nom_niveau(double xp);
  int niveau_unite(int id) const;
  bool dans_grille(int id) const;
  std::vector<int> ids_grille() const;
  // Les hommes d'équipage des unités de la grille, ou de ces unités.
  int equipage_grille() const;
  int equipage_grille_ids(const std::vector<int>& ids) const;
  // Retire l'unité de la grille, même pendant une expédition.
  void retirer_de_grille_force(int id);
  // Les unités prêtes hors de la grille (d'un type, ou toutes).
  std::vector<FicheUnite*> reserve(const std::string& type = "");
  int nb_perdus() const;
  bool operator==(const GrilleCompagnie&) const = default;
};

// L'expédition et ses relevés : l'expédition en cours et le bilan de la dernière.
class ExpeditionEtReleves {
 public:
  Expedition expedition;
  Bilan dernier_bilan;

  bool expedition_en_cours() const { return expedition.active; }
  // L'expédition cite-t-elle cette unité (engagée, en renfort, en route, perdue en route, épave) ?
  bool cite(int id) const;
  bool operator==(const ExpeditionEtReleves&) const = default;
};

// Le rapport de la base : son journal, les JOURNAL_MAX dernières lignes.
class Rapport {
 public:
  std::vector<std::string> journal;

  // Ajoute une ligne au journal (la plus ancienne part au-delà de la borne) et la dit à la console.
  void noter(const std::string& texte);
  bool operator==(const Rapport&) const = default;
};

// Toute la base arrière en une valeur : les sept parties et ce qui n'est qu'à la base elle-même (faction,
// temps de base, bâtiments, Lingots de test, vitesse, sites découverts, base déployable, réputation).
// Ce que la sauvegarde écrit en vient tout entier ; le reste de `Campagne` (fichier, mode, accélération,
// minuteries, graphe des routes) est le service, pas la base.
struct EtatBase : StocksEtFlux,
                  Recoltes,
                  EtatsUsines,
                  FilesOrdres,
                  GrilleCompagnie,
                  ExpeditionEtReleves,
                  Rapport {
  static constexpr int LINGOTS_TEST_DEPART = 500;
  static constexpr double VITESSE_BASE_DEFAUT = 2.0;
  static constexpr double REPUTATION_MAX = 100.0;

  std::string faction = "arvel";
  bool faction_a_choisir = false;
  double temps_base = 0.0;
  std::map<std::string, int> batiments;
  int lingots_test = LINGOTS_TEST_DEPART;
  double vitesse = VITESSE_BASE_DEFAUT;
  std::vector<std::string> decouverts;
  int niveau_base_dep = 0;
  double reputation = REPUTATION_MAX;

  bool operator==(const EtatBase&) const = default;
};

}  // namespace jeu
