#pragma once
// Theatre : le service de la campagne en ligne et des alliances. Il vit toute la partie, hors de tout écran,
// et tourne aussi pendant la pause. Il tient la liste des campagnes, la campagne suivie et sa dernière vue,
// les données d'alliance du joueur et le ticket de la bataille de campagne à jouer ; il relit la vue toutes
// les 10 s et l'alliance toutes les 15 s tant que l'écran de la carte le demande, envoie les ordres, postures,
// absences et délégations du joueur et le résultat d'une bataille de campagne jouée dans le jeu. Chaque
// appel passe par l'enveloppe de `Reseau` ; seul le résultat d'une bataille est renvoyé (une fois).
//
// Une vue reçue n'est prise que bien formée (`verifier_vue`, puis `lire_vue`) : chaque champ que les écrans
// lisent a son type et sa plage, chaque numéro de secteur désigne un secteur de la carte ; elle est alors tenue
// en fiche typée (`FicheVue`), que les écrans, le robot et la bataille lisent seule. Sinon elle est refusée
// avec sa raison et la précédente reste. La liste des campagnes et le ticket d'une bataille sont lus de même.
// Un identifiant de campagne ne va dans un chemin de requête qu'une fois vérifié.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "moteur/base/objet.h"
#include "moteur/base/signal.h"
#include "moteur/donnees/json.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/tache.h"
#include "scripts/enligne/fiches_campagne.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

class Theatre : public moteur::Noeud {
 public:
  static constexpr double DELAI_CARTE = 10.0;     // s entre deux relectures de la vue
  static constexpr double DELAI_ALLIANCE = 15.0;  // s entre deux relectures de l'alliance
  static constexpr double ATTENTE_RENVOI = 2.0;   // s (temps réel) avant le renvoi unique d'un résultat
  static constexpr std::size_t ID_MAX = 64;        // longueur au plus d'un identifiant de campagne

  Theatre();

  // --- État ---
  bool disponible = false;                             // le serveur offre la campagne
  std::vector<EntreeCampagne> liste;                   // les campagnes du serveur (entrées à "id" valide)
  std::string id;                                      // la campagne suivie ; "" : aucune
  // La campagne où le joueur s'est déclaré absent pendant cette exécution ("" : aucune) : tant que le serveur
  // tient cette absence, elle est en cours, et son bilan ne se montre qu'à un vrai retour (une autre exécution).
  std::string absence_ici;
  FicheVue vue;                                        // la dernière vue bien formée de la campagne suivie
  // Les données d'alliance du joueur : chaque réponse lue une fois, ici, en sa fiche typée et bornée (aucune avant
  // la première réponse bonne). Les écrans et le robot ne lisent qu'elle.
  std::optional<FicheAlliance> fiche_alliance;
  std::optional<FicheAbsence> fiche_absence;            // le dernier bilan d'absence bien formé
  bool suivi = false;                                  // relecture de la vue (mise par l'écran de la carte)
  bool suivi_alliance = false;                         // relecture de l'alliance (panneau d'alliance ouvert)
  // Ticket de la prochaine bataille de campagne (le corps de la réponse, plus "campagne" et "debut_ms") ;
  // aucun hors campagne ; un ticket mal formé n'est pas pris (`jouer_bataille` rend le refus et sa raison).
  // L'écran qui ouvre la bataille le lui prend : la bataille le garde dans sa configuration, et le rend pour
  // l'envoi du résultat.
  std::optional<TicketBataille> bataille;
  double _t = 0.0;     // s jusqu'à la prochaine relecture de la vue
  double _t_al = 0.0;  // s jusqu'à la prochaine relecture de l'alliance
  // La raison du dernier refus d'une vue mal formée ("" : la dernière vue reçue était bonne).
  std::string vue_refusee;

  // La vue a été remplacée ; les données d'alliance ont changé.
  moteur::Signal<> vue_change;
  moteur::Signal<> alliance_change;

  // --- Requêtes (chacune attend la réponse et la rend) ---
  // Vrai, et `disponible`, quand l'état du serveur est bon et que ses "fonctions" tiennent "campagne" ;
  // hors ligne : faux sans requête.
  moteur::Tache<bool> verifier();
  moteur::Tache<ReponseServeur> charger_liste();
  moteur::Tache<ReponseServeur> rafraichir();
  moteur::Tache<ReponseServeur> rejoindre(std::string coalition);
  moteur::Tache<ReponseServeur> ordre(int destination, std::string compagnie = "");
  moteur::Tache<ReponseServeur> regler(std::string posture, int seuil = 0);
  // Coupe la relecture de la vue avant la requête ; la vue n'est pas prise.
  moteur::Tache<ReponseServeur> absent(std::string posture, int seuil);
  moteur::Tache<ReponseServeur> deleguer(std::string identifiant);
  moteur::Tache<ReponseServeur> absence();
  moteur::Tache<ReponseServeur> absence_vue();
  moteur::Tache<ReponseServeur> jouer_bataille();
  // Envoie le résultat de la bataille du ticket `bataille` (pertes tenues entre 0 et 1, durée monotone
  // depuis l'arrivée du ticket), le renvoie une fois 2 s plus tard s'il reste sans réponse, prend la vue et
  // vide le ticket dans tous les cas. `ticket` : celui que la bataille a pris à l'ouverture, à la place de
  // `bataille` ; `bataille` n'est alors vidé que s'il tient encore ce même ticket.
  moteur::Tache<ReponseServeur> envoyer_resultat(bool victoire, double pertes_amies, double pertes_ennemies,
                                                 std::optional<TicketBataille> ticket = std::nullopt);
  moteur::Tache<ReponseServeur> charger_alliance();
  moteur::Tache<ReponseServeur> creer_alliance(std::string nom, std::string sigle);
  moteur::Tache<ReponseServeur> inviter(std::string identifiant);
  moteur::Tache<ReponseServeur> accepter(std::string id_alliance);
  moteur::Tache<ReponseServeur> refuser(std::string id_alliance);
  moteur::Tache<ReponseServeur> quitter_alliance();
  moteur::Tache<ReponseServeur> exclure(std::string compte);
  moteur::Tache<ReponseServeur> nommer_chef(std::string compte);
  moteur::Tache<ReponseServeur> message(std::string texte);
  // Suit la campagne suivante de la liste (après la dernière, la première), vide la vue et la relit.
  moteur::Tache<> autre_campagne();

  // --- Prise des réponses ---
  // Une réponse bonne dont le corps tient "carte", passe `verifier_vue` et se lit par `lire_vue` devient la vue
  // (`vue_change`) ; vrai alors. Toute autre réponse laisse la vue ; une vue mal formée est dite à la console.
  bool _prendre_vue(const ReponseServeur& r);
  // Chaque requête de la vue part avec son numéro d'envoi (`_partir`) ; sa réponse n'est prise (`_prendre_vue`)
  // que si elle est plus récente que la vue tenue. Les requêtes vont en parallèle et leurs réponses arrivent
  // dans n'importe quel ordre : une relecture partie avant la réponse d'une action du joueur (posture, ordre,
  // seuil), ou pendant qu'une action attend la sienne, peut montrer l'état d'avant l'action et ne l'efface
  // pas (la relecture suivante passera). `action` : la requête change l'état de la campagne.
  std::uint64_t _partir(bool action);
  bool _prendre_vue_de(const ReponseServeur& r, std::uint64_t numero, bool action);
  // Une réponse bonne, lue d'abord en `FicheAlliance` : mal formée, elle est refusée avec sa raison et rien ne
  // change ; sinon elle remplace la fiche d'alliance (`entiere`, ou sans fiche encore) ou seulement ses
  // invitations et son alliance (chacune quand la réponse en porte la clé), puis `alliance_change`.
  ReponseServeur _prendre_alliance(ReponseServeur r, bool entiere = false);
  // Une réponse bonne de la liste, lue par `lire_liste_campagnes`, devient `liste` (ses entrées à
  // l'identifiant sûr) ; mal formée, elle est refusée avec sa raison (la réponse rendue le dit) et la liste
  // d'avant reste. La campagne est choisie de nouveau quand aucune n'est suivie ou que la suivie n'y est plus.
  ReponseServeur _prendre_liste(ReponseServeur r);

  // --- Choix de la campagne ---
  // La première entrée où le joueur est inscrit ; sinon "essai" s'il est listé ; sinon la première ; "".
  static std::string choisir(const std::vector<EntreeCampagne>& liste);

  // --- Questions sur la vue (sans requête) ---
  // Les entrées rendues sont des copies : une vue qui arrive ensuite ne les touche pas.
  const RecapCampagne& campagne() const { return vue.campagne; }
  const MoiCampagne& moi() const { return vue.moi; }
  bool inscrit() const;
  std::optional<CompagnieCampagne> ma_compagnie() const;
  std::optional<SecteurCampagne> secteur_carte(std::int64_t n) const;
  std::optional<EtatSecteurCampagne> etat_secteur(std::int64_t n) const;
  std::optional<BatailleCampagne> bataille_en(std::int64_t n) const;
  bool dans_alliance() const;
  // L'alliance du joueur dans la fiche ; rien hors d'une alliance ou sans fiche.
  const AllianceJoueur* mon_alliance() const;
  // "%d min" sous l'heure, "%d h" pour des heures rondes, sinon "%d h %02d" (à la minute la plus proche).
  static std::string duree_texte(double secondes);

  // --- Formes sûres ---
  // Un identifiant de campagne qui peut aller dans un chemin : 1 à 64 caractères parmi A-Z a-z 0-9 _ -.
  static bool id_valide(std::string_view id);
  // "" quand la vue est bien formée, sinon la raison du refus (clé manquante, type faux, secteur hors carte).
  static std::string verifier_vue(const moteur::Json& v);
  // Un texte venu du serveur (nom, ligne du journal) prêt pour l'écran : la règle unique
  // (moteur::texte_ecran), au plus `max` caractères.
  static std::string texte_brut(std::string_view t, std::size_t max = 120);
  // Le corps du résultat envoyé pour ce ticket : pertes tenues entre 0 et 1, durée depuis "debut_ms" jusqu'à
  // `maintenant_ms` (horloge monotone), au moins 0.
  static moteur::Json corps_resultat(const TicketBataille& ticket, bool victoire, double pertes_amies,
                                     double pertes_ennemies, std::int64_t maintenant_ms);

 protected:
  void traiter(double delta) override;

 private:
  Reseau* _reseau() const;
  // La requête au chemin de la campagne suivie (`id` vérifié) ; sinon la réponse « aucune campagne » ou
  // « campagne invalide » sans requête.
  moteur::Tache<ReponseServeur> _requete_campagne(std::string methode, std::string suite, moteur::Json corps);
  moteur::Tache<ReponseServeur> _requete(std::string methode, std::string chemin, moteur::Json corps);
  // Une écriture de l'alliance : sa réponse, qui porte la fiche de l'alliance, est prise aussitôt.
  moteur::Tache<ReponseServeur> _ecrire_alliance(std::string chemin, moteur::Json corps);
  static ReponseServeur _refus(std::string message);
  // Une requête de la vue (relecture ou action), sa réponse prise selon son numéro d'envoi.
  moteur::Tache<ReponseServeur> _requete_vue(std::string methode, std::string suite, moteur::Json corps, bool action);
  std::uint64_t _envois = 0;       // numéro de la dernière requête de la vue partie
  std::uint64_t _vue_numero = 0;   // celui de la requête dont la vue est tenue
  std::uint64_t _fin_action = 0;   // `_envois` quand la dernière vue d'une action a été prise
  int _actions_en_vol = 0;
};

}  // namespace jeu
