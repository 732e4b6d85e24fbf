#pragma once
// Commandement : le service des effets de progression reçus du commandement en ligne.
// Ébauche : seuls les `effets` et leur lecture `effet`, et le relevé des `menaces`, existent ; le client du service de
// commandement (qui les remplit depuis le serveur) viendra avec la couche en ligne.
#include <string>

#include "moteur/donnees/json.h"
#include "moteur/noyau/noeud.h"

namespace jeu {

class Commandement : public moteur::Noeud {
 public:
  Commandement();

  // Effets de progression : clé -> multiplicateur ; vide tant qu'aucun n'est reçu.
  moteur::Json effets = moteur::Json::object();

  // Relevé des menaces tel que le serveur le rend (crédits, règles, complexe de l'industriel avec ses sites et ses
  // défenses, frappes en route et reçues) ; vide tant qu'aucun n'est reçu.
  moteur::Json menaces = moteur::Json::object();

  // Multiplicateur d'un effet : 1 hors ligne, sans effets ou pour une clé absente.
  double effet(const std::string& cle) const;
};

}  // namespace jeu
