#pragma once
// Reseau : le service de liaison avec le serveur du jeu.
// Ébauche : seuls `mode`, `direct_hors_ligne` et `base_modifiee` (vide) existent ; requêtes au serveur, compte et synchronisation de la base viendront avec la couche en ligne.
#include <string>

#include "moteur/base/signal.h"
#include "moteur/donnees/json.h"
#include "moteur/maths/couleur.h"
#include "moteur/noyau/noeud.h"

namespace jeu {

class Reseau : public moteur::Noeud {
 public:
  Reseau();

  // "" tant qu'aucun choix n'est fait, "en_ligne" en ligne, "hors_ligne" hors ligne.
  std::string mode;

  // Vrai quand la ligne de commande demande un démarrage hors ligne.
  static bool direct_hors_ligne();
  bool en_ligne() const { return mode == "en_ligne"; }
  // L'état de la liaison ou la session a changé.
  moteur::Signal<> liaison_change;
  // Un avis pour le joueur sur la liaison ou la base (texte, couleur).
  moteur::Signal<std::string, moteur::Couleur> annonce;

  // Reçoit chaque sauvegarde faite en ligne (la file d'envoi viendra avec la synchronisation).
  virtual void base_modifiee(const moteur::Json& instantane);
};

}  // namespace jeu
