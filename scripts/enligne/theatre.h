#pragma once
// Theatre : le service de la campagne en ligne.
// Ébauche : seule la bataille de campagne en cours (`bataille`) existe ; le client de la campagne en ligne et l'envoi des résultats viendront avec la couche en ligne.
#include "moteur/donnees/json.h"
#include "moteur/noyau/noeud.h"

namespace jeu {

class Theatre : public moteur::Noeud {
 public:
  Theatre();

  // Ticket de la bataille de campagne ("secteur_nom", "rapport"…) ; vide hors campagne.
  moteur::Json bataille = moteur::Json::object();
};

}  // namespace jeu
