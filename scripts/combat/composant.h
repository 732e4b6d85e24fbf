#pragma once
// Composant de bataille : un noeud sous la racine de la bataille qui la connaît par `jeu`. De la racine
// il lit l'état et atteint ses pairs par des accesseurs en lecture ; il ne change la bataille que par la
// porte des ordres, par ses propres pas, par le générateur de la simulation et par les événements
// (voir principal.h, « État de la bataille, en lecture » et les demandes nommées).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/noyau/noeud.h"
#include "moteur/base/objet.h"
#include "scripts/combat/evenements.h"
#include "scripts/combat/ordre.h"

namespace jeu {

class Principal;

class ComposantBataille : public moteur::Noeud {
 public:
  explicit ComposantBataille(std::string nom) : Noeud(std::move(nom)) {}
  // La racine de la bataille ; un lien, car le robot d'essai, lui, survit à la bataille. Tenu : un
  // composant lu (par une bataille constante) ne mène qu'à la bataille en lecture.
  moteur::LienTenu<Principal> jeu;
  // La faction du joueur de cette bataille ; hors bataille, celle de l'exécution.
  const std::string& faction_joueur() const;

 protected:
  // Un message du fil par son code et ses valeurs, noté dans la file de la bataille (rien sans elle).
  template <class... A>
  void _annoncer(Annonce code, const A&... valeurs) {
    _noter(faits::Message{code, {ValeurAnnonce(valeurs)...}});
  }
  void _noter(faits::Message&& m);
};

// Robot d'essai tel que la bataille le voit : il survit aux changements d'écran, la bataille se donne
// à lui (`rejoindre`) et lui annonce chaque nouvelle bataille ; entre deux batailles `jeu` se lit vide.
// Il ne lit la bataille qu'en lecture seule ; tout ce qu'il y change passe par sa porte, comme un joueur
// (ses ordres, son choix d'unités) ou comme une mise en scène notée au journal.
class RobotBataille : public moteur::Noeud {
 public:
  RobotBataille() : Noeud("RobotEssai") {}
  // La bataille rejointe, en lecture seule ; un lien, car le robot survit à la bataille.
  moteur::Lien<const Principal> jeu;
  // La faction du joueur de cette bataille ; hors bataille, celle de l'exécution.
  const std::string& faction_joueur() const;
  // Une nouvelle bataille vient de démarrer alors que le robot tournait déjà.
  virtual void combat_revenu(const Principal& p) {}
  // L'écran de la base arrière vient de s'ouvrir alors que le robot tournait déjà.
  virtual void base_revenue(moteur::Noeud& base) {}
  // L'écran du commandement vient de s'ouvrir alors que le robot tournait déjà.
  virtual void commandement_ouvert(moteur::Noeud& ecran) {}

  // --- La porte : ce que le robot change à la bataille lue par `jeu` (rien quand elle ne s'est pas
  // donnée à lui) ---
  // Une mise en scène, jouée sur-le-champ et notée au journal (Principal::mettre_en_scene).
  ReponseScene mettre_en_scene(Ordre o) const;
  // Un ordre reçu comme ceux d'un joueur, joué au pas suivant (ou à celui qu'il demande).
  void soumettre(Ordre o) const;
  // Les gestes du joueur : le choix des unités, les ordres donnés à la sélection, « Rejouer ».
  // Les unités lues y sont nommées par leur numéro : la bataille les retrouve elle-même.
  void selectionner(const std::vector<const Unite*>& liste) const;
  void ordre_aller(glm::vec3 p) const;
  void ordre_attaquer(const Unite* cible) const;
  bool ordre_depanner(const Unite* e) const;
  void rejouer() const;
  // Un fait pour l'interface (le bouton de vitesse à redire) : rien de la bataille ne change.
  void annoncer_commandes() const;

 private:
  friend class Principal;
  friend struct AccesEssai;
  // La bataille se donne au robot : elle devient celle qu'il lit et celle que sa porte atteint.
  void rejoindre(Principal& p);
  // La bataille de la porte, quand c'est celle que le robot lit.
  Principal* _porte() const;
  moteur::Lien<Principal> _bataille;
};

}  // namespace jeu
