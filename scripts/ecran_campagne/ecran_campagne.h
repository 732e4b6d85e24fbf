#pragma once
// Écran de la carte de campagne (« campagne ») : la fenêtre du joueur sur la campagne en ligne que mène le
// serveur. Il ne tient aucun état de la campagne : tout ce qu'il montre vient du service `Theatre`, à qui il
// demande de relire la vue et par qui partent les ordres ; le serveur décide et répond d'une vue nouvelle,
// que l'écran redessine.
//
// Ce fichier tient le cadre : démarrage et connexion, ligne d'info, barre du bas, placement des panneaux,
// avis, mise à jour sur les annonces de `Theatre`, départs (bataille, autre campagne, scores, base arrière).
// La carte des secteurs (composant « Carte ») et le contenu des panneaux (secteur, compagnie, rejoindre,
// absence) se branchent par les routines de la section « Branchements » ; leurs corps sont dans
// ecran_campagne_branchements.cpp. Le contenu du panneau d'alliance vient de panneau_alliance.h.
//
// Les noms des composants entre guillemets sont fixes : le robot d'essai trouve les contrôles par eux.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/donnees/json.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/tache.h"
#include "moteur/ui/style_boite.h"
#include "scripts/enligne/fiches_campagne.h"
#include "scripts/enligne/fiches_commandement.h"

namespace moteur {
class Arbre;
class Bouton;
class BoiteH;
class BoiteV;
class ChampTexte;
class ConteneurPanneau;
class Controle;
class Defilement;
class Etiquette;
}  // namespace moteur

namespace jeu {

class Campagne;
class Reseau;
class Theatre;
struct ReponseServeur;

class EcranCampagne;

// Ce qu'offre un robot d'essai qui suit l'écran : pendu à la racine sous le nom « RobotEssai », il reçoit
// l'écran après la première mise à jour, avant la routine de connexion.
class SuiviCampagne {
 public:
  virtual ~SuiviCampagne() = default;
  virtual void campagne_ouverte(EcranCampagne& ecran) = 0;
};

class EcranCampagne : public moteur::Noeud {
 public:
  static constexpr int TACTILE = 56;              // hauteur au moins d'un bouton
  static constexpr float HAUT_CARTE = 46.0f;      // la carte commence à 46 px du haut
  static constexpr float HAUT_PANNEAUX = 50.0f;   // haut des panneaux de côté
  static constexpr float HAUT_AVIS = 52.0f;       // haut de la colonne des avis
  static constexpr float LARGEUR_AVIS = 480.0f;
  static constexpr int AVIS_MAX = 3;              // avis montrés au plus
  static constexpr double DUREE_AVIS = 6.0;       // s de temps réel
  static constexpr double ATTENTE_BATAILLE = 0.8; // s de temps réel avant d'ouvrir la bataille
  static constexpr double ATTENTE_BASE = 1.2;     // s après une absence acceptée

  EcranCampagne();
  static void enregistrer(moteur::Arbre& arbre);

  // L'échelle de l'interface d'après la valeur de « --rendu » (« LxH ») : H / 720, sinon 1.
  static float echelle_rendu(const std::optional<std::string>& valeur);
  // La ligne d'info pour ce relevé de campagne et ce relevé du joueur (ceux de `Theatre`).
  static std::string texte_info(const RecapCampagne& campagne, const MoiCampagne& moi);

  // --- État de l'écran (lu par le robot d'essai) ---
  int selection = -1;                 // secteur choisi, −1 : aucun
  float rayon = 60.0f;                // rayon d'un hexagone en pixels de l'interface
  std::vector<glm::vec2> centres;     // centre de chaque secteur, dans l'ordre de la carte de la vue
  std::string absent_posture = "repli";
  int absent_seuil = 40;
  float echelle_ui = 1.0f;
  bool est_pret = false;                 // vrai une fois la routine de connexion finie, quelle qu'en soit l'issue
  moteur::Lien<moteur::Noeud> robot;  // le robot d'essai, quand il en tourne un
  std::string _cle_info;              // le dernier texte mis dans la ligne d'info
  // La fiche d'alliance que le panneau montre (rien avant son premier remplissage ; une fiche vide quand le service
  // n'en avait aucune).
  std::optional<FicheAlliance> _alliance_montree;

  // --- Composants ---
  moteur::Lien<moteur::Controle> racine;             // "Racine"
  moteur::Lien<moteur::Controle> carte;              // "Carte"
  moteur::Lien<moteur::ConteneurPanneau> info;       // "Info"
  moteur::Lien<moteur::Etiquette> lbl_info;
  moteur::Lien<moteur::BoiteH> barre;                // "CommandesDuBas"
  moteur::Lien<moteur::Bouton> btn_base, btn_cie, btn_alliance, btn_absent, btn_jouer, btn_autre, btn_scores;
  moteur::Lien<moteur::ConteneurPanneau> panneau_secteur;    // "PanneauSecteur"
  moteur::Lien<moteur::ConteneurPanneau> panneau_compagnie;  // "PanneauCompagnie"
  moteur::Lien<moteur::ConteneurPanneau> panneau_alliance;   // "PanneauAlliance"
  moteur::Lien<moteur::ConteneurPanneau> panneau_absence;    // "PanneauAbsence"
  moteur::Lien<moteur::ConteneurPanneau> panneau_rejoindre;  // "PanneauRejoindre"
  moteur::Lien<moteur::ConteneurPanneau> panneau_absent;     // "PanneauAbsent"
  // Les boîtes verticales des panneaux ; celles de la compagnie et de l'alliance sont dans leur défilement.
  moteur::Lien<moteur::BoiteV> boite_secteur, boite_compagnie, boite_alliance, boite_absence, boite_rejoindre,
      boite_absent;
  moteur::Lien<moteur::Defilement> defile_compagnie, defile_alliance;
  // « Quitter l'alliance » ("BoutonQuitter"), sous le défilement du contenu de l'alliance et hors de lui : il
  // reste entier à l'écran, quel que soit le nombre des membres.
  moteur::Lien<moteur::Bouton> btn_quitter_alliance;
  // La liste des messages de l'alliance ("DefileMessages") et la ligne du message ("LigneMessage").
  moteur::Lien<moteur::Defilement> defile_messages;
  moteur::Lien<moteur::BoiteV> liste_messages;
  moteur::Lien<moteur::BoiteH> ligne_message;
  moteur::Lien<moteur::ChampTexte> champ_message;    // "ChampMessage"
  moteur::Lien<moteur::BoiteV> colonne_avis;         // les avis, le plus récent en bas

  // --- Opérations du cadre ---
  // Montre l'avis `t` en couleur `c` (le texte ordinaire sans couleur).
  void message(const std::string& t, std::optional<moteur::Couleur> c = std::nullopt);
  // Ouvre le panneau de côté `p` (compagnie ou alliance) et ferme l'autre, ou ferme `p` s'il est ouvert.
  void basculer(moteur::ConteneurPanneau* p);
  void _maj();
  void _mise_en_page();
  // Le texte du bouton d'alliance, et le contenu du panneau d'alliance quand il est ouvert.
  void _maj_alliance();
  // Lance la requête d'alliance `requete` et dit son issue : `succes` quand elle est acceptée (le panneau
  // refait d'après la réponse, la vue relue), « Refusé : … » sinon.
  // `vider` : le champ du panneau que la réussite vide (ce qui y était tapé est fait).
  void action_alliance(moteur::Tache<ReponseServeur> requete, std::string succes, std::string vider = "");
  // Envoie le texte de la ligne du message (sans ses espaces autour) ; rien quand il est vide.
  void envoyer_message();
  // Le décalage du fuseau du système sur le temps universel, en secondes.
  static int _decalage_local();

  // --- Départs ---
  void jouer();
  void autre();
  void vers_scores();
  void vers_base();

  // --- Fabriques de contrôles partagées par la carte et les panneaux ---
  std::unique_ptr<moteur::Etiquette> _lbl(const std::string& t, int taille = 16,
                                          std::optional<moteur::Couleur> c = std::nullopt, float largeur = 0.0f) const;
  std::unique_ptr<moteur::Bouton> _bouton(const std::string& t, std::function<void()> rappel,
                                          glm::vec2 taille = {0.0f, static_cast<float>(TACTILE)},
                                          const std::string& nom = "") const;
  // Un panneau caché de cette largeur au moins, qui arrête le pointeur, tenant une boîte verticale
  // (séparation 8), ajouté à la racine ; `boite` reçoit la boîte.
  moteur::ConteneurPanneau* _panneau(const std::string& nom, float largeur, moteur::BoiteV** boite = nullptr);
  // Un défilement vertical seulement, transparent au pointeur, tenant `boite` étirée à sa largeur.
  moteur::Defilement* _defile(moteur::Controle& parent, std::unique_ptr<moteur::BoiteV> boite);
  // Ajuste la hauteur du défilement `d` (une image plus tard, quand le contenu a sa taille).
  void _ajuster_defile(moteur::Defilement* d, moteur::BoiteV* boite);
  static moteur::StylePartage _style(moteur::Couleur couleur, int r = 10,
                                     std::optional<moteur::Couleur> bord = std::nullopt);
  static void _vider(moteur::Controle* n);

  // --- Branchements de la carte et des panneaux (corps : ecran_campagne_branchements.cpp) ---
  // Crée le composant "Carte" sous la racine, juste après le fond.
  void _construire_carte();
  // Les centres des secteurs (et `rayon`) pour la zone actuelle de la carte.
  void _calculer_centres();
  // Redessine la carte.
  void _dessiner_carte();
  // Le contenu fixe des panneaux (secteur, compagnie, rejoindre, absence, absent), une fois.
  void _construire_panneaux();
  // Le panneau pour rejoindre : montré tant que le joueur n'est pas inscrit, en ligne, avec une vue.
  void _maj_rejoindre();
  void _remplir_secteur();
  void _remplir_compagnie();
  // Le bilan d'absence, quand le serveur dit de le montrer.
  moteur::Tache<> montrer_absence();
  void choisir_secteur(int i);
  glm::vec2 point_ecran(int i) const;
  double part_carte() const;

  // --- Routines ---
  static moteur::Tache<> _demarrer(moteur::Lien<EcranCampagne> e);

  Theatre* theatre() const;
  Reseau* reseau() const;
  Campagne* campagne() const;

 protected:
  void pret() override;
  // Quitter l'écran, quel que soit le départ, arrête toute relecture.
  void sortie_arbre() override;
  // Seul travail par image : voir si la fenêtre a changé de taille.
  void traiter(double delta) override;

 private:
  moteur::Lien<Campagne> _campagne;
  moteur::Lien<Reseau> _reseau;
  moteur::Lien<Theatre> _theatre;
  moteur::Lien<moteur::Controle> _fond;
  bool _construit = false;
  // Une mise à jour attendue au relâchement d'un bouton tenu enfoncé.
  bool _maj_differee = false;
  bool _alliance_differee = false;
  glm::ivec2 _taille_vue{0, 0};

  void _construire();
  void _construire_barre();
  void _construire_alliance();
  void _texte_alliance();
  void _arreter_suivi();
  void _vers_ecran(std::string ecran);
  static moteur::Tache<> _jouer(moteur::Lien<EcranCampagne> e);
  static moteur::Tache<> _autre(moteur::Lien<EcranCampagne> e);
};

}  // namespace jeu
