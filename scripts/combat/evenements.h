#pragma once
// Ce que la bataille annonce à qui l'affiche : la simulation émet, l'interface s'abonne en se
// construisant. Sans abonné (bataille sans interface), rien n'est montré et rien d'autre ne change.
#include <array>
#include <string>

#include "moteur/base/signal.h"
#include "moteur/donnees/json.h"
#include "moteur/maths/couleur.h"

namespace jeu {

struct EvenementsBataille {
  // Une ligne du fil des messages, dans sa couleur.
  moteur::Signal<const std::string&, const moteur::Couleur&> message;
  // Une alerte qui reste affichée dans le bandeau rouge (base perdue, retrait), aussi notée au fil.
  moteur::Signal<const std::string&> alerte;
  // La sélection du joueur a changé.
  moteur::Signal<> selection;
  // Une unité est tombée ou a quitté la bataille.
  moteur::Signal<> pertes;
  // Une consigne ou une mission a été donnée, levée ou attend son point.
  moteur::Signal<> consignes;
  // La pause ou la vitesse du jeu a changé.
  moteur::Signal<> commandes;
  // Fin de la bataille, une seule fois : victoire du joueur ou non, et pourquoi.
  moteur::Signal<bool, const std::string&> fin;
  // Fin par un retrait : unités abandonnées, et la raison à mettre en première ligne ("" : aucune).
  moteur::Signal<int, const std::string&> fin_retrait;
  // Le résultat d'une bataille de campagne, une seule fois, pour le client de la campagne en ligne :
  // victoire du joueur ou non, parts de pertes (joueur, ennemi), ticket pris à l'ouverture. L'abonné
  // rend la réponse du serveur par `Principal::_reponse_bataille`.
  moteur::Signal<bool, const std::array<double, 2>&, const moteur::Json&> resultat_campagne;
  // Une ligne sur le résultat envoyé à la campagne en ligne, sur l'écran de fin.
  moteur::Signal<const std::string&, const moteur::Couleur&> texte_campagne;
  // La ligne des civils (pertes, réputation, renseignement), dans sa couleur.
  moteur::Signal<const std::string&, const moteur::Couleur&> ligne_civils;
};

}  // namespace jeu
