#pragma once
// Theatre : le service de la campagne en ligne. Pour l'instant il ne porte que le ticket de la
// bataille de campagne en cours ; l'envoi des résultats viendra avec la campagne en ligne.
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
