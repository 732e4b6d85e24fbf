#pragma once
// Les contrôles de l'interface qui donnent corps aux capacités de la faction : la boîte de faction du
// coin bas droit (texte d'état et bouton de la capacité). Les règles, leurs questions et leurs ordres
// restent à `Capacites` : la boîte ne fait que les lire et presser son bouton.
#include "moteur/base/objet.h"

namespace moteur {
class Bouton;
class ConteneurPanneau;
class Controle;
class Etiquette;
}  // namespace moteur

namespace jeu {

class Principal;

class BarreActions : public moteur::Objet {
 public:
  explicit BarreActions(moteur::Lien<Principal> jeu);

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

 private:
  moteur::Lien<Principal> _jeu;
};

}  // namespace jeu
