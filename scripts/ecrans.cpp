#include "scripts/ecrans.h"

#include <memory>

#include "moteur/noyau/arbre.h"
#include "scripts/base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "scripts/interface/interface.h"

namespace jeu {

void installer_services(moteur::Arbre& arbre) {
  moteur::Noeud& r = arbre.racine();
  if (!r.trouver("Campagne")) r.creer<Campagne>();
  if (!r.trouver("Reseau")) r.creer<Reseau>();
  if (!r.trouver("Theatre")) r.creer<Theatre>();
  if (!r.trouver("Commandement")) r.creer<Commandement>();
}

void enregistrer_ecrans(moteur::Arbre& arbre) {
  // La bataille ne connaît pas son interface : l'écran la lui donne.
  arbre.enregistrer_ecran("principal", [] {
    auto p = std::make_unique<Principal>();
    p->accrocher_interface = installer_interface;
    return p;
  });
  BaseArriere::enregistrer(arbre);
}

}  // namespace jeu
