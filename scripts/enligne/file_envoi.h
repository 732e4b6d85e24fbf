#pragma once
// FileEnvoi : la machine d'envoi de la base, sans arbre ni réseau — la file d'un seul instantané, son
// cadencement (2 s après la première sauvegarde, puis 15 s après chaque envoi), l'état de la liaison et
// l'échelle des nouveaux essais quand elle est coupée, et ce que chaque réponse du serveur en fait.
// `Reseau` la fait avancer à chaque image et mène les requêtes qu'elle demande ; les essais la font avancer
// avec une horloge à eux.
#include <array>
#include <memory>
#include <string>

#include "moteur/donnees/json.h"

namespace jeu {

class FileEnvoi {
 public:
  static constexpr double PREMIER_DELAI = 2.0;  // s, de la première sauvegarde à son envoi
  static constexpr double DELAI_ENVOI = 15.0;   // s, après chaque envoi
  static constexpr std::array<double, 4> DELAIS_ESSAI = {3.0, 6.0, 12.0, 20.0};

  // "ok", "coupee" (liaison coupée) ou "session" (session expirée).
  std::string liaison = "ok";
  int essais = 0;  // nouveaux essais manqués depuis la coupure
  bool envoi_en_cours = false;
  bool envoi_auto = true;
  double t_envoi = 0.0;
  double t_essai = 0.0;

  // Ce que la machine demande à l'image.
  enum class Geste { rien, envoyer, reessayer };

  // Ce que `Reseau` doit faire après un changement d'état : une annonce au joueur, une ligne du journal,
  // la relecture de la base du serveur, le signal `liaison_change`.
  struct Suite {
    std::string annonce;
    bool vert = false;
    std::string journal;
    bool recharger = false;
    bool liaison_changee = false;
    // L'instantané abandonné (conflit) : `Reseau` le garde dans une copie avant de relire le serveur.
    std::shared_ptr<const moteur::Json> a_garder;
  };

  bool file_vide() const { return !_en_attente; }
  const moteur::Json* en_attente() const { return _en_attente.get(); }

  // Une sauvegarde : l'instantané remplace celui de la file ; un compte à rebours éteint repart à 2 s.
  void mettre_en_file(std::shared_ptr<const moteur::Json> instantane);
  // Envoyer dès la prochaine image (pause de l'application, « Envoyer la base maintenant »).
  void pousser_maintenant() { t_envoi = 0.0; }

  // Une image de `delta` secondes (en ligne seulement) ; un geste rendu marque l'envoi en cours.
  Geste avancer(double delta);

  // Début d'un envoi : l'instantané sort de la file.
  std::shared_ptr<const moteur::Json> prendre();
  // Fin d'un envoi. `reseau` : aucune réponse ; sinon le statut HTTP et le message du serveur.
  Suite envoi_fini(std::shared_ptr<const moteur::Json> pris, bool reseau, int code, const std::string& message);
  // Fin du contrôle de l'état du serveur d'un nouvel essai, quand il n'y a rien à envoyer ou qu'il échoue.
  Suite essai_fini(bool ok, const std::string& message);

  Suite couper(const std::string& raison);
  // La liaison revient ; `base_envoyee` : par un envoi accepté (sinon l'annonce ne le prétend pas).
  Suite retablir(bool base_envoyee);
  // La file vidée sans envoi : le serveur tient déjà la base (un transfert du marché l'a portée).
  void vider() { _en_attente.reset(); }
  // Fin de la session : file vide, liaison "ok" ; le compte des essais et les comptes à rebours restent.
  void vider_session();

 private:
  std::shared_ptr<const moteur::Json> _en_attente;
  void _remettre(std::shared_ptr<const moteur::Json> pris);
};

}  // namespace jeu
