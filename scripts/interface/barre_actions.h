#pragma once
// Les contrôles de l'interface qui donnent corps aux capacités : la barre des boutons d'action du coin
// bas droit (ce que la sélection peut faire, et les boutons hébergés des robots, du drone à fibre et de
// l'appui hors carte) et la boîte de faction (texte d'état et bouton de la capacité). Les règles, leurs
// questions et leurs ordres restent aux composants (`Capacites` et les autres) : la barre les lit, arme
// les attentes de la visée et soumet ses ordres à la porte de la bataille.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "moteur/base/objet.h"
#include "moteur/maths/couleur.h"
#include "scripts/appui/attentes.h"
#include "scripts/appui/hote_barre.h"
#include "scripts/combat/annonces.h"
#include "scripts/combat/ordre.h"

namespace moteur {
class Bouton;
class ConteneurPanneau;
class Controle;
class Etiquette;
class Flux;
}  // namespace moteur

namespace jeu {

class Principal;
class Unite;
struct CibleCivile;
struct CibleCivileLue;

class BarreActions : public moteur::Objet {
 public:
  explicit BarreActions(moteur::Lien<Principal> jeu);

  moteur::Lien<Principal> jeu;

  // ===== Boîte de faction (barre_actions_boite.cpp) =====
  // La boîte de faction : texte d'état et bouton de la capacité (pour les factions qui en ont un).
  moteur::Lien<moteur::ConteneurPanneau> boite;
  moteur::Lien<moteur::Etiquette> lbl_etat;
  moteur::Lien<moteur::Bouton> btn_capacite;

  // Construit la boîte de faction dans la racine de l'interface ; appelé par l'interface.
  void construire_boite(moteur::Controle& racine);
  // Le texte d'état et le bouton suivent ce que disent les capacités (chaque image).
  void maj_boite();
  // La hauteur de la boîte montrée (unités d'interface), 0 sans elle.
  float hauteur_boite() const;

  // ===== Barre d'actions (barre_actions.cpp) =====
  // Les places gardées des boutons partis (le bouton caché, une cale vide à sa taille à sa place dans la
  // rangée), et la sélection (numéros) pour laquelle elles le sont.
  struct PlaceGardee {
    moteur::Lien<moteur::Bouton> bouton;
    moteur::Lien<moteur::Controle> cale;
  };
  std::vector<PlaceGardee> _places;
  std::vector<int> _sel_places;
  bool _garder_places = false;

  // La rangée, et ses boutons dans l'ordre où ils s'y suivent.
  moteur::Lien<moteur::Flux> rangee;
  std::map<std::string, moteur::Lien<moteur::Bouton>> btns_genie;
  moteur::Lien<moteur::Bouton> btn_artillerie, btn_contre_batterie, btn_deplacer, btn_retrancher, btn_tir,
      btn_rodeuse, btn_courir, btn_deguiser, btn_designer, btn_observer, btn_choc, btn_orbiter;
  // Les ouvrages du génie, dans l'ordre de la rangée.
  static const std::vector<std::string> OUVRAGES;

  // Construit la rangée (boutons cachés) puis laisse les composants hébergés y poser les leurs ;
  // l'interface l'appelle une fois la bataille montée. Sans interface, rien n'est construit.
  void construire_barre(AtelierBarre hud);
  // Le bas de la rangée : 8 au-dessus de la boîte de faction, dont le bas est à 88 du bord du bas.
  float _bas_barre() const;
  // La hauteur que prendrait la rangée, ses boutons montrés passés à la ligne dans cette largeur, et la
  // largeur d'une ligne qu'elle a quand elle garde la marge droite donnée.
  float hauteur_rangee(float largeur) const;
  float largeur_libre(float marge_droite) const;
  // La sélection vue par la barre : unités choisies encore là et vivantes, dans l'ordre.
  std::vector<Unite*> selection_vivante() const;
  // Visibilité et textes de chaque bouton, puis les boutons hébergés ; la rangée se replace.
  void _maj_boutons_selection();
  void _placer_barre();
  // Un bouton propre montré ou non, son texte écrit s'il change. Un bouton qui part alors que la
  // sélection (non vide) n'a pas changé laisse une place vide et inerte : les autres ne bougent pas sous
  // le doigt ; la place se libère au changement de sélection.
  void _ecrire(moteur::Bouton* b, bool visible, const std::string& texte = {});
  bool place_gardee(const moteur::Bouton* b) const;
  void _liberer_place(const moteur::Bouton* b);
  // Les composants hébergés présents, dans l'ordre de la rangée.
  std::vector<HoteBarre*> _hotes() const;

  // ===== Ce que font les boutons (barre_actions_boutons.cpp) =====
  // Les attentes d'un point (désignation, orbite, munition rôdeuse, tir explicite) sont celles de la
  // visée : lues, armées et coupées par la porte de la bataille ; ce qu'une attente armée ferme est dit
  // par la table de la visée.
  bool _attend(Attente a) const;
  void _armer(Attente a);
  void _couper(Attente a);
  // Une ligne du fil (rien si son texte est vide).
  // Un message de la barre par son code (nul : rien n'est dit) et ses valeurs.
  struct LigneBarre {
    std::optional<Annonce> code{};
    std::vector<ValeurAnnonce> valeurs{};
  };
  struct RefusBascule {
    LigneBarre annulee;    // dite quand un second appui coupe l'attente
    LigneBarre sans_unite;  // dite quand aucune unité choisie n'est apte
  };
  void _dire(const LigneBarre& l);
  // Ce que fait le bouton d'une attente : un second appui la coupe ; sinon il faut une unité choisie
  // vivante qui soit `apte` (nul : aucune n'est demandée), puis que `prete` (nul : toujours) accepte ;
  // alors l'attente s'arme et `armee` est dite.
  void _basculer(Attente a, const std::function<bool(const Unite&)>& apte, const RefusBascule& refus,
                 const LigneBarre& armee, const std::function<bool()>& prete = {});

  // Demandes des boutons : un mode de visée s'arme (ou se coupe au second appui) tout de suite ;
  // ce qui change la bataille part par la porte des ordres.
  void demander_designation();
  void demander_orbite();
  void demander_rodeuse();
  void demander_tir();
  // Le bouton de la boîte de faction : la mine et le brouillage partent par la porte des ordres,
  // l'appui de précision (arvel) ouvre ou ferme son attente, refusée pendant la recharge.
  void presser_capacite();
  void demander_appui();
  void observer_selection();
  void choc_selection();
  void deguiser_selection();
  void courir_selection();
  void basculer_contre_batterie();
  void basculer_deplacer();

  // Le point (ou rien) d'un mode en attente : le mode se coupe, puis l'action s'exécute tout de suite.
  std::string designer_sur(std::optional<glm::vec3> point);
  int orbiter_sur(std::optional<glm::vec3> point);
  Unite* rodeuse_sur(std::optional<glm::vec3> point);
  bool tir_sur(const CibleCivile& cible);

  // Soumet l'action à la porte des ordres, pour la sélection du moment (le toucher d'un mode, un bouton).
  void _soumettre(ActionBarre action, std::optional<glm::vec3> point = std::nullopt,
                  const CibleCivileLue* cible = nullptr);

 private:
  AtelierBarre _atelier;
};

// La barre de l'interface de la bataille `j` (rien sans bataille ni interface).
BarreActions* barre_actions_de(const Principal* j);

}  // namespace jeu
