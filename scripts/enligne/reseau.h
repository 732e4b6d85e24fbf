#pragma once
// Reseau : le service de liaison avec le serveur du jeu.
// Ébauche : seuls `mode`, `direct_hors_ligne` et `base_modifiee` (vide) existent ; requêtes au serveur, compte et synchronisation de la base viendront avec la couche en ligne (sans ticket ouvert).
#include <string>

#include "moteur/donnees/json.h"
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
  // Reçoit chaque sauvegarde faite en ligne (la file d'envoi viendra avec la synchronisation).
  virtual void base_modifiee(const moteur::Json& instantane);
};

}  // namespace jeu
