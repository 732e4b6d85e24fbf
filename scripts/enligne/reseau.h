#pragma once
// Reseau : le service de liaison avec le serveur du jeu.
// Ébauche : seuls `mode`, la réception des sauvegardes (`base_modifiee`) et la dernière gardée pour l'envoi
// (`base_en_attente`) existent ; requêtes au serveur, compte et envoi de la base viendront avec la couche en ligne.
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

  bool en_ligne() const { return mode == "en_ligne"; }
  // L'état de la liaison ou la session a changé.
  moteur::Signal<> liaison_change;
  // Un avis pour le joueur sur la liaison ou la base (texte, couleur).
  moteur::Signal<std::string, moteur::Couleur> annonce;

  // Dernier instantané de la base gardé pour l'envoi ; nul tant qu'aucun n'attend.
  moteur::Json base_en_attente;

  // Reçoit chaque sauvegarde annoncée par la campagne de son arbre, en ligne : la garde pour l'envoi.
  virtual void base_modifiee(const moteur::Json& instantane);
};

}  // namespace jeu
