#pragma once
// Commandement : le service qui parle pour le jeu à la couche de commandement du serveur — la carrière du
// joueur, le marché (annonces entre joueurs, marché d'État, commandes d'État, dépôt du marché et ses
// transferts avec la base), les arbres de progression et les doctrines, les scores et les menaces à longue
// portée. Il vit toute la partie, hors de tout écran, et tourne aussi pendant la pause. Il garde le dernier
// jeu de données de chaque sorte que le serveur a rendu, annonce chaque remplacement (`change`), tire de la
// progression les effets que les composants de la bataille appliquent, et ouvre l'écran du commandement.
// Chaque appel passe par `Reseau::requete`.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "moteur/base/signal.h"
#include "moteur/donnees/json.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/tache.h"
#include "scripts/enligne/fiches_commandement.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

class Commandement : public moteur::Noeud {
 public:
  // Les clés des effets de progression (multiplicateurs, sauf « veilleur »), lues par la bataille
  // pour le camp du joueur seulement.
  static constexpr const char* VITESSE_BLINDES = "vitesse_blindes";        // vitesse des unités lourdes
  static constexpr const char* SUBI_BLINDES = "subi_blindes";              // dégâts subis par les lourdes
  static constexpr const char* SUBI_DRONE_BLINDES = "subi_drone_blindes";  // en plus, venus d'une unité aérienne
  static constexpr const char* SUBI_DIRECT_BLINDES = "subi_direct_blindes";  // en plus, canon ou missile au sol
  static constexpr const char* DEGATS_DRONES = "degats_drones";            // dégâts des unités aériennes
  static constexpr const char* DEGATS_INF_BLINDES = "degats_inf_blindes";  // dégâts de l'infanterie aux lourdes
  static constexpr const char* REPERAGE_VEHICULES = "reperage_vehicules";  // distance où l'on voit nos véhicules
  static constexpr const char* VUE_VEHICULES = "vue_vehicules";            // portée de vue de nos véhicules
  static constexpr const char* DISPERSION = "dispersion";                  // dispersion de notre artillerie
  static constexpr const char* DISPERSION_MORTIER = "dispersion_mortier";  // en plus, celle des mortiers
  static constexpr const char* DEGATS_OBUS = "degats_obus";                // dégâts de nos obus
  static constexpr const char* VEILLEUR = "veilleur";  // hors expédition : le veilleur n'est placé que si > 1
  static constexpr const char* CLES_EFFETS[] = {VITESSE_BLINDES, SUBI_BLINDES,       SUBI_DRONE_BLINDES,
                                                SUBI_DIRECT_BLINDES, DEGATS_DRONES,  DEGATS_INF_BLINDES,
                                                REPERAGE_VEHICULES,  VUE_VEHICULES,  DISPERSION,
                                                DISPERSION_MORTIER,  DEGATS_OBUS,    VEILLEUR};

  // L'onglet que l'écran du commandement ouvre la première fois.
  static constexpr const char* ONGLET_DEPART = "carriere";
  // L'écran vers lequel l'écran du commandement revient quand rien n'est noté.
  static constexpr const char* RETOUR_DEFAUT = "base_arriere";
  // Le nom de l'écran du commandement.
  static constexpr const char* ECRAN = "commandement";

  static constexpr double ATTENTE_RENVOI = Reseau::ATTENTE_RENVOI;  // s avant le renvoi unique d'une écriture
  static constexpr double ATTENTE_ENVOI_BASE = 5.0;  // s au plus à attendre la fin d'un envoi de la base

  // Textes d'une écriture restée deux fois sans réponse. « Rien n'a été fait » seulement quand aucune des
  // deux requêtes n'a pu atteindre le serveur ; sinon l'issue est inconnue, et le jeu de données est relu.
  static constexpr const char* RIEN_FAIT = "serveur injoignable : rien n'a été fait";
  static constexpr const char* RIEN_TRANSFERE = "serveur injoignable : rien n'a été transféré";
  static constexpr const char* ISSUE_INCONNUE =
      "serveur injoignable : l'opération a peut-être été faite (jamais deux fois) ; les données sont relues";
  static constexpr const char* TRANSFERT_INCONNU =
      "serveur injoignable : le transfert a peut-être été fait (jamais deux fois) ; la base est relue du serveur";

  Commandement();

  // Lit la réponse bonne d'une écriture et la range ; faux, avec la raison, quand elle est mal formée.
  using LectureEcriture = std::function<bool(const moteur::Json&, std::string&)>;

  // --- Jeux de données : la dernière fiche acceptée de chaque sorte ; aucune au départ, jamais vidées (ni au
  // changement d'écran, ni à la fin de la session). Chaque réponse est lue une fois, ici, en sa fiche typée et
  // bornée ; une réponse refusée laisse la précédente en place. Les écrans et la bataille ne lisent que les
  // fiches. ---
  bool disponible = false;                            // le serveur offre la couche (« marche »)
  std::optional<FicheCarriere> fiche_carriere;
  std::optional<FicheMarche> fiche_marche;
  std::optional<FicheProgression> fiche_progression;
  std::optional<FicheScores> fiche_scores;
  // Relevé des menaces (crédits, règles, complexe de l'industriel avec ses sites et ses défenses, frappes en
  // route et reçues, cibles, genres de frappe).
  std::optional<FicheMenaces> fiche_menaces;
  // La révision de chaque fiche : elle avance seulement quand une réponse acceptée rend une fiche différente de
  // la précédente (une réponse égale, clés dans un autre ordre ou horloge du serveur changée, la laisse). L'écran
  // en tire l'empreinte qui décide quand refaire un onglet.
  struct Revisions {
    std::uint64_t carriere = 0, marche = 0, progression = 0, scores = 0, menaces = 0;
  } revisions;
  // La révision de la fiche d'un onglet (« carriere », « marche », « progression », « scores », « menaces ») ;
  // 0 pour un autre nom.
  std::uint64_t revision(const std::string& onglet) const;
  // La dernière réponse bonne de chaque écriture courte du marché et du transfert, lue une fois en sa valeur
  // typée. Une réponse mal formée est refusée (la valeur d'avant reste) et le marché est relu, car le serveur a pu
  // faire l'écriture ; pour un transfert, la base du serveur aussi.
  struct Ecritures {
    std::optional<ReponseVente> vente;
    std::optional<ReponseAchat> achat;  // aux annonces ou à l'État
    std::optional<ReponseRetrait> retrait;
    std::optional<ReponseCommandeAcceptee> commande_acceptee;
    std::optional<ReponseCommandeLivree> commande_livree;
    std::optional<ReponseTransfert> transfert;
  } ecritures;
  // Effets de progression : clé -> multiplicateur (de EFFET_MIN à EFFET_MAX) ; vides sans progression.
  std::map<std::string, double> effets;
  // Le solde de Crédits du compte : le dernier qu'une réponse bonne a porté (« credits »), quelle que soit sa
  // sorte ; -1 tant qu'aucune ne l'a dit. Tous les onglets montrent celui-ci.
  std::int64_t credits = -1;
  // L'écran auquel l'écran du commandement revient, et l'onglet qu'il ouvre.
  std::string retour = RETOUR_DEFAUT;
  std::string dernier_onglet = ONGLET_DEPART;

  // Un jeu de données a été remplacé.
  moteur::Signal<> change;

  // Un multiplicateur d'effet hors de cette plage est écarté (l'effet reste neutre) et la console le dit.
  static constexpr double EFFET_MIN = FicheProgression::EFFET_MIN, EFFET_MAX = FicheProgression::EFFET_MAX;

  // Prennent une réponse de leur sorte : la fiche lue remplace la précédente (sa révision avance si elle diffère), vrai ; refusée,
  // rien ne change, faux, et `raison` dit pourquoi. Aucune n'annonce `change`.
  bool prendre_carriere(const moteur::Json& d, std::string& raison);
  bool prendre_marche(const moteur::Json& d, std::string& raison);
  bool prendre_progression(const moteur::Json& d, std::string& raison);
  bool prendre_scores(const moteur::Json& d, std::string& raison);
  bool prendre_menaces(const moteur::Json& d, std::string& raison);

  // Multiplicateur d'un effet : 1 hors ligne, sans effets ou pour une clé absente.
  double effet(const std::string& cle) const;

  // Hors ligne : faux, sans requête ; en ligne : l'état du serveur, vrai seulement quand il est bon et que
  // ses « fonctions » listent « marche ». Règle `disponible`.
  moteur::Tache<bool> verifier();
  // En ligne et disponible : relit la progression, pour que les effets suivent le serveur.
  moteur::Tache<> rafraichir_effets();
  // Une nouvelle référence d'écriture : 12 octets d'un tirage sûr, en 24 chiffres hexadécimaux minuscules.
  static std::string nouvelle_ref();

  // --- Lectures et écritures : chacune rend la réponse du serveur, après son effet sur les données.
  // Une réponse qui n'est pas bonne ne change aucun jeu de données. ---
  moteur::Tache<ReponseServeur> charger_carriere();
  moteur::Tache<ReponseServeur> choisir_carriere(std::string id);
  // `filtre` : une clé de ressource, ou "" pour toutes les annonces.
  moteur::Tache<ReponseServeur> charger_marche(std::string filtre = "");
  // `prix` par lot ; `duree_h` 6, 12 ou 24. La réponse porte « offre », l'identifiant de l'annonce.
  moteur::Tache<ReponseServeur> vendre(std::string ressource, int lots, int prix, int duree_h);
  moteur::Tache<ReponseServeur> acheter(std::string offre, int lots);
  moteur::Tache<ReponseServeur> retirer_offre(std::string offre);
  moteur::Tache<ReponseServeur> acheter_etat(std::string ressource, int lots);
  moteur::Tache<ReponseServeur> accepter_commande(std::string commande);
  moteur::Tache<ReponseServeur> livrer_commande(std::string commande);
  // `sens` : "deposer" (base → dépôt) ou "retirer" (dépôt → base) ; des lots de 10. Porte toute la base.
  moteur::Tache<ReponseServeur> transfert(std::string sens, std::string ressource, int lots);
  moteur::Tache<ReponseServeur> charger_progression();
  moteur::Tache<ReponseServeur> debloquer(std::string noeud);
  // La liste entière des doctrines portées ; sans référence et jamais renvoyée.
  moteur::Tache<ReponseServeur> choisir_doctrines(std::vector<std::string> doctrines);
  moteur::Tache<ReponseServeur> charger_scores();
  moteur::Tache<ReponseServeur> charger_menaces();
  moteur::Tache<ReponseServeur> construire_defense(std::string defense);
  moteur::Tache<ReponseServeur> reparer_site(std::string site);
  moteur::Tache<ReponseServeur> reperer(std::string cible);
  moteur::Tache<ReponseServeur> frapper(std::string cible, std::string genre);

  // Ouvre l'écran du commandement après l'image : `retour` devient `ecran_retour` ; un onglet donné
  // devient `dernier_onglet`.
  void ouvrir_ecran(const std::string& ecran_retour, const std::string& onglet = "");

 protected:
  // Une écriture renvoyée une fois, du même corps et de la même référence, 2 s après une absence de réponse.
  moteur::Tache<ReponseServeur> _ecrire(std::string chemin, moteur::Json corps);

 private:
  Reseau* _reseau() const;
  using Prise = bool (Commandement::*)(const moteur::Json&, std::string&);
  // Une lecture : la réponse bonne, lue en sa fiche, remplace le jeu de données et l'annonce ; refusée, elle
  // devient une réponse mal formée et rien ne change.
  moteur::Tache<ReponseServeur> _charger(std::string chemin, Prise prendre);
  // Une écriture qui rend le jeu de données entier (menaces, carrière, progression).
  moteur::Tache<ReponseServeur> _ecrire_jeu(std::string chemin, moteur::Json corps, Prise prendre);
  // La réponse bonne prise par `prendre` (et annoncée), ou refusée avec sa raison.
  ReponseServeur _prendre(ReponseServeur rep, Prise prendre);
  // Une écriture courte : sa réponse bonne lue par `lire` (qui la range), ou refusée avec sa raison, le jeu de
  // données qu'elle touche relu.
  moteur::Tache<ReponseServeur> _ecrire_court(std::string chemin, moteur::Json corps, LectureEcriture lire);
  // Après une écriture à l'issue inconnue : relit le jeu de données que son chemin touche.
  moteur::Tache<> _relire(std::string chemin);
  // Une réponse bonne qui porte « credits » (un entier de 0 à MONTANT_MAX, lu par la règle des fiches) règle le
  // solde.
  void _prendre_credits(const ReponseServeur& rep);
};

}  // namespace jeu
