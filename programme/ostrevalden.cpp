// Ostrevalden : programme principal. Tant que les écrans de connexion et de la base arrière
// n'existent pas, le programme ouvre directement une bataille rapide hors ligne
// (« --grande-carte » : sur la grande carte).
#include <csignal>

#include "moteur/noyau/arbre.h"
#include "moteur/noyau/arguments.h"
#include "moteur/noyau/journal.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/identite.h"
#include "scripts/enligne/reseau.h"

namespace {
volatile std::sig_atomic_t interruption = 0;
void sur_interruption(int) { interruption = 1; }

// Traduit Ctrl-C en demande de fermeture, comme la croix de la fenêtre.
class GardeInterruption : public moteur::Noeud {
 public:
  GardeInterruption() : Noeud("GardeInterruption") { regler_mode(moteur::ModeTraitement::toujours); }
  void traiter(double) override {
    if (interruption) {
      interruption = 0;
      arbre()->demander_fermeture();
    }
  }
};
}  // namespace

int main(int argc, char** argv) {
  moteur::Arguments::definir(argc, argv);
  std::signal(SIGINT, sur_interruption);
  std::signal(SIGTERM, sur_interruption);
  moteur::Arbre arbre;
  arbre.racine().creer<GardeInterruption>();

  moteur::Fenetre fenetre;
  if (moteur::Fenetre::affichage_disponible()) {
    if (fenetre.ouvrir()) {
      arbre.regler_affichage(&fenetre);
      jeu::Identite::appliquer_titre(&fenetre);
    } else {
      moteur::avertir("fenêtre impossible : " + fenetre.erreur() + " ; exécution sans fenêtre");
    }
  }
  if (!arbre.affichage()) moteur::journal("aucun affichage : exécution sans fenêtre (Ctrl-C pour quitter)");

  jeu::installer_services(arbre);
  jeu::enregistrer_ecrans(arbre);
  // Démarrage hors ligne sur une bataille rapide, petite ou grande carte.
  auto* reseau = arbre.racine().trouver_type<jeu::Reseau>("Reseau");
  if (reseau->mode.empty()) reseau->mode = "hors_ligne";
  arbre.racine().trouver_type<jeu::Campagne>("Campagne")->grande_carte = moteur::Arguments::a("--grande-carte");
  arbre.changer_ecran("principal");
  return arbre.executer();
}
