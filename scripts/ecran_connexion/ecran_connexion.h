#pragma once
// Écran de connexion (« connexion ») : le premier écran du jeu. Se connecter à un compte, en créer un,
// jouer en invité (compte lié à l'appareil) ou hors ligne, et régler l'adresse du serveur. Une fois la
// session ouverte, il met en place la base du compte (copie du serveur, sauvegarde locale pas encore
// acceptée, base hors ligne de l'appareil ou base neuve), puis passe à l'écran de la base arrière.
// Il ne parle au serveur que par `Reseau` ; ses routines tournent sur le service, qui survit à l'écran.
#include <memory>
#include <string>
#include <vector>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud.h"
#include "moteur/noyau/tache.h"

namespace moteur {
class Arbre;
class Bouton;
class BoiteV;
class ChampTexte;
class ConteneurPanneau;
class Controle;
class Etiquette;
}  // namespace moteur

namespace jeu {

class Campagne;
class Reseau;
struct ReponseServeur;

class EcranConnexion : public moteur::Noeud {
 public:
  static constexpr int TACTILE = 56;      // hauteur des boutons (les champs font 50)
  static constexpr float LARGEUR = 500.0f;  // largeur du panneau, au plus
  static constexpr float HAUTEUR_LOGO = 76.0f;  // hauteur du logo, en unités d'interface

  EcranConnexion();
  static void enregistrer(moteur::Arbre& arbre);

  // Le texte d'une réponse en échec : serveur injoignable (avec l'adresse), sinon le message du
  // serveur en phrase ("Erreur du serveur." quand il est vide).
  static std::string texte_erreur(const ReponseServeur& r, const std::string& adresse);

  // --- État (lu par le robot d'essai) ---
  bool occupe = false;
  std::vector<moteur::Lien<moteur::Bouton>> boutons;  // désactivés pendant un appel
  moteur::Lien<moteur::ChampTexte> champ_id, champ_mdp, champ_adresse;
  moteur::Lien<moteur::Etiquette> lbl_etat, lbl_pied;
  moteur::Lien<moteur::Controle> titre;  // le logo, ou le nom en capitales
  moteur::Lien<moteur::BoiteV> boite_principale, boite_choix, boite_reglages;
  moteur::Lien<moteur::ConteneurPanneau> panneau;
  float echelle_ui = 1.0f;

  // --- Actions (les boutons et le robot) ---
  void se_connecter();
  void creer();
  void jouer_invite();
  void hors_ligne();
  void tester_liaison();
  void enregistrer_adresse();
  void basculer_reglages();
  void importer();
  void nouvelle();

  // La ligne d'état, aussi écrite à la console.
  void etat(const std::string& texte, moteur::Couleur couleur);

 protected:
  void pret() override;

 private:
  moteur::Lien<Reseau> _reseau;
  moteur::Lien<Campagne> _campagne;
  moteur::Lien<moteur::Controle> _racine;
  moteur::Lien<moteur::BoiteV> _bloc_titre;

  void _construire();
  void _regler_occupe(bool o);
  void _recentrer();
  void _vers_base();
  // Le compte du fichier de base de la session.
  std::string _cle() const;

  // Routines : lancées sur le service Reseau, elles relisent l'écran après chaque attente.
  enum class Genre { connexion, creation, invite };
  static moteur::Tache<> _ouvrir(moteur::Lien<EcranConnexion> e, Genre g, std::string id, std::string mdp);
  static moteur::Tache<> _reprendre(moteur::Lien<EcranConnexion> e);
  static moteur::Tache<> _entrer(moteur::Lien<EcranConnexion> e);
  static moteur::Tache<> _importer(moteur::Lien<EcranConnexion> e);
  static moteur::Tache<> _tester(moteur::Lien<EcranConnexion> e);
  // En ligne : le mode, et la fermeture de la fenêtre laissée au service (il enregistre et envoie d'abord).
  void _passer_en_ligne();
};

}  // namespace jeu
