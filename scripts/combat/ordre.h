#pragma once
// Un ordre donné à la bataille, comme une valeur : qui le donne, à quelles unités, où, sur quoi.
// Les gestes, les boutons, l'adversaire, le robot d'essai et les essais le soumettent par la même porte
// (Principal::soumettre) ; il s'exécute au début du pas suivant (ou du pas demandé), dans l'ordre
// d'arrivée, avec le même préambule quelle que soit son origine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"

namespace jeu {

class Unite;

}  // namespace jeu

namespace moteur {
class Noeud;
}  // namespace moteur

namespace jeu {

struct Ordre {
  enum class Genre {
    trajet,               // points : la trace au sol
    aller,                // points[0]
    tenir,                // points[0], rayon
    attaquer,             // cible
    retrancher,
    depanner,             // cible : l'épave ; unites : le dépanneur retenu
    reparer,              // cible : l'unité immobilisée ; unites : le dépanneur retenu
    patrouiller,          // points[0] et points[1]
    mission,              // nom : escorter, replier (sans point)
    mission_sur,          // nom ; points[0] ou cible
    consigne_tenir,
    consigne_escorter,
    consigne_repli,
    expedier,             // le camion de ressources vers l'arrière
    survol,               // oui : le pointeur survole le drone (il ralentit pour qu'on le prenne)
    se_retirer,           // démonter la base : dedans rentrent par la MSR, dehors abandonnées
    rentrer,              // finir l'expédition en laissant les abandonnées sur la carte
    retrait,              // nom : la raison du retrait immédiat
    quitter,              // oui : fermer le programme après le retrait et la sauvegarde
    renforts,             // un convoi vers le front part tout de suite (retour d'une visite de la base)
    ameliorer_base,       // le périmètre de la base déployable du camp, un niveau de plus
    ouvrage,              // nom : la clé de l'ouvrage ; points[0] ; unites : l'unité du génie retenue
    frequence,            // unites : les engins radio passent sur la fréquence suivante
    mode_brouillage,      // unites : les brouilleurs passent au mode suivant
    tir_artillerie,       // points[0] : la zone touchée en mode de tir, pour les pièces choisies
    appui_voisin,         // points[0] : la zone touchée pour les obusiers du secteur voisin
    capacite,             // nom : « mine » (unites), « appui » (cible), « brouillage » : capacité de faction
    barre,                // nom : l'action de la barre d'actions ; points[0], cible ou civil selon elle
    dogue_tenir,          // unites : les Dogues basculent leur posture de garde
    evacuer,              // unites : les Saint-Bernard vont chercher les blessés
    suivre_section,       // unites : les Veilleurs rejoignent la section la plus proche
    champ_mines,          // unites[0] : le Semeur ; points[0] : la zone touchée
    decoller_aiguille,    // unites[0] : l'équipe de pilotes ; les choix du panneau de l'Aiguille
  };
  Genre genre = Genre::aller;
  int camp = 0;
  std::vector<moteur::Lien<Unite>> unites;
  std::vector<glm::vec3> points;
  double rayon = 0.0;
  moteur::Lien<Unite> cible;
  // Un civil visé (tir explicite).
  moteur::Lien<moteur::Noeud> civil;
  std::string nom;
  bool oui = true;
  // Pas où l'exécuter (les ordres d'un script tombent au même pas à toute cadence) ; 0 : le prochain.
  std::uint64_t pas = 0;
};

}  // namespace jeu
