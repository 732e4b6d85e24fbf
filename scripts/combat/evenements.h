#pragma once
// Ce que la bataille annonce à qui l'affiche. Pendant les pas, la simulation ne fait que noter des faits
// typés (un message par son code et ses valeurs, une unité perdue, la sélection changée…) dans la file
// de la bataille ; après les pas de l'image, la file est vidée une seule fois (`vider`) : les faits de
// même sorte sont fondus (une seule reconstruction de la sélection par image), les textes et leurs
// couleurs sont écrits à un seul endroit (`scripts/combat/annonces.cpp`) et remis aux abonnés. Sans
// abonné (bataille sans interface), les faits sont jetés à la fin de l'image, sans rien composer.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "moteur/base/signal.h"
#include "moteur/donnees/json.h"
#include "moteur/maths/couleur.h"
#include "scripts/commun/ticket_bataille.h"
#include "scripts/combat/annonces.h"

namespace jeu {

namespace faits {
// Un message du fil, par son code et ses valeurs : le texte et la couleur viennent de la table.
struct Message {
  Annonce code;
  std::vector<ValeurAnnonce> valeurs;
};
// Une alerte qui reste affichée dans le bandeau rouge, par son code et ses valeurs.
struct Alerte {
  Annonce code;
  std::vector<ValeurAnnonce> valeurs;
};
// Un drone pris par un brouilleur nommé : son numéro dans la bataille, son type (accordé en genre), s'il
// est à l'ennemi, et le type du brouilleur qui l'a pris (vide : sans nom). Le fil ne nomme le
// brouilleur que pour un drone ennemi, pris par le nôtre.
struct DroneBrouille {
  int numero = -1;
  std::string type;
  bool feminin = false;
  bool ennemi = false;
  std::string brouilleur;
};
// Une unité tombée ou sortie de la bataille, par son numéro et son camp ; `selectionnee` si elle
// faisait partie de la sélection du joueur (la sélection a donc changé).
struct UnitePerdue {
  int numero = -1;
  int camp = 0;
  bool selectionnee = false;
};
// La sélection du joueur a changé.
struct Selection {};
// Une consigne ou une mission a été donnée, levée ou attend son point.
struct Consignes {};
// La pause ou la vitesse du jeu a changé.
struct Commandes {};
}  // namespace faits

using Fait = std::variant<faits::Message, faits::Alerte, faits::DroneBrouille, faits::UnitePerdue,
                          faits::Selection, faits::Consignes, faits::Commandes>;

struct EvenementsBataille {
  EvenementsBataille() = default;
  EvenementsBataille(const EvenementsBataille&) = delete;
  EvenementsBataille& operator=(const EvenementsBataille&) = delete;

  // --- Ce que la simulation note ---

  // Un message du fil par son code et ses valeurs (nombres, noms).
  template <class... A>
  void annoncer(Annonce code, const A&... valeurs) {
    noter(faits::Message{code, {ValeurAnnonce(valeurs)...}});
  }
  // Une alerte du bandeau par son code et ses valeurs.
  template <class... A>
  void alerter(Annonce code, const A&... valeurs) {
    noter(faits::Alerte{code, {ValeurAnnonce(valeurs)...}});
  }
  void noter(faits::Message&& f);
  void noter(faits::Alerte&& f);
  void noter(faits::DroneBrouille&& f);
  void noter(faits::UnitePerdue f);
  void noter(faits::Selection f);
  void noter(faits::Consignes f);
  void noter(faits::Commandes f);
  // Vrai pendant un pas de la simulation : les faits attendent alors la fin de l'image. Hors d'un pas
  // (un geste, un appel direct), rien n'est à fondre : le fait part tout de suite. Sans réponse, tout
  // attend le vidage.
  std::function<bool()> dans_un_pas;
  // Les faits notés depuis le dernier vidage, dans leur ordre.
  const std::vector<Fait>& file() const { return _file; }

  // Vide la file une fois, après les pas de l'image : chaque fait va à ses abonnés, dans l'ordre où il
  // a été noté ; la sélection, les pertes, les consignes et les commandes ne sont dites qu'une fois
  // (au premier fait de leur sorte), et un message n'est composé que s'il a un abonné.
  void vider();

  // --- Ce que les abonnés reçoivent au vidage ---

  // Une ligne du fil des messages, dans sa couleur, composée au vidage par la table des annonces.
  moteur::Signal<const std::string&, const moteur::Couleur&> message;
  // Une alerte qui reste affichée dans le bandeau rouge (base perdue, retrait), aussi mise au fil dans
  // la couleur du bandeau.
  moteur::Signal<const std::string&> alerte;
  // La sélection du joueur a changé.
  moteur::Signal<> selection;
  // Une ou plusieurs unités sont tombées ou ont quitté la bataille.
  moteur::Signal<> pertes;
  // Une consigne ou une mission a été donnée, levée ou attend son point.
  moteur::Signal<> consignes;
  // La pause ou la vitesse du jeu a changé.
  moteur::Signal<> commandes;

  // --- Ce qui n'arrive qu'une fois par bataille, dit sur le moment ---

  // Fin de la bataille, une seule fois : victoire du joueur ou non, et pourquoi.
  moteur::Signal<bool, const std::string&> fin;
  // Fin par un retrait : unités abandonnées, et la raison à mettre en première ligne ("" : aucune).
  moteur::Signal<int, const std::string&> fin_retrait;
  // Le résultat d'une bataille de campagne, une seule fois, pour le client de la campagne en ligne :
  // victoire du joueur ou non, parts de pertes (joueur, ennemi), ticket pris à l'ouverture. L'abonné
  // rend la réponse du serveur par `Principal::_reponse_bataille`.
  moteur::Signal<bool, const std::array<double, 2>&, const TicketBataille&> resultat_campagne;
  // Une ligne sur le résultat envoyé à la campagne en ligne, sur l'écran de fin.
  moteur::Signal<const std::string&, const moteur::Couleur&> texte_campagne;
  // La ligne des civils (pertes, réputation, renseignement), dans sa couleur.
  moteur::Signal<const std::string&, const moteur::Couleur&> ligne_civils;

 private:
  // Après un ajout : le vidage tout de suite si le fait est noté hors d'un pas.
  void _apres_ajout();
  std::vector<Fait> _file;
};

}  // namespace jeu
