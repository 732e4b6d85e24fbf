#include "scripts/ecrans.h"

#include <memory>

#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "scripts/base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/enligne/commandement.h"
#include "scripts/enligne/ecran_connexion.h"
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
    // La graine d'une nouvelle bataille est tirée par le programme qui l'ouvre (du générateur commun,
    // que les essais sèment), en deux tirages nommés pour qu'elle soit la même sous tout compilateur ;
    // la simulation, elle, ne tire plus que de ses propres suites.
    const std::uint64_t haut = moteur::Aleatoire::partage().brut();
    const std::uint64_t bas = moteur::Aleatoire::partage().brut();
    p->semer((haut << 32) | bas);
    p->accrocher_interface = installer_interface;
    return p;
  });
  BaseArriere::enregistrer(arbre);
  EcranConnexion::enregistrer(arbre);
}

}  // namespace jeu
