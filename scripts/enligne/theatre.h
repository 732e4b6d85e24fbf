#pragma once
// Theatre : le service de la campagne en ligne.
// Ébauche : seule la bataille de campagne en cours (`bataille`) existe ; le client de la campagne en ligne et l'envoi des résultats viendront avec la couche en ligne.
#include "moteur/donnees/json.h"
#include "moteur/noyau/noeud.h"

namespace jeu {

class Theatre : public moteur::Noeud {
 public:
  Theatre();

  // Ticket de la prochaine bataille de campagne ("secteur_nom", "rapport"…) ; vide hors campagne. L'écran
  // qui ouvre la bataille le lui prend : la bataille le garde dans sa configuration.
  moteur::Json bataille = moteur::Json::object();
};

}  // namespace jeu
