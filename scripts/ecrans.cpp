#include "scripts/ecrans.h"

#include <memory>

#include "moteur/base/arguments.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/factions.h"
#include "scripts/enligne/commandement.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecran_connexion/ecran_connexion.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "scripts/interface/interface.h"

namespace jeu {

void installer_services(moteur::Arbre& arbre) {
  moteur::Noeud& r = arbre.racine();
  if (!arbre.service<Campagne>()) r.creer<Campagne>();
  if (!arbre.service<Reseau>()) r.creer<Reseau>();
  if (!arbre.service<Theatre>()) r.creer<Theatre>();
  if (!arbre.service<Commandement>()) r.creer<Commandement>();
}

ConfigBataille configurer_bataille(moteur::Arbre& arbre) {
  ConfigBataille c;
  const auto* campagne = arbre.service<Campagne>();
  const bool expedition = campagne && campagne->mode == "expedition" && campagne->expedition_en_cours();
  // Le ticket de la campagne en ligne passe du service à la bataille : elle seule le tient désormais.
  // Une expédition n'est pas une bataille de campagne : le ticket reste où il est.
  if (auto* theatre = arbre.service<Theatre>()) {
    if (!expedition && !theatre->bataille.is_null() && !theatre->bataille.empty()) {
      c.ticket = std::move(theatre->bataille);
      theatre->bataille = moteur::Json::object();
    }
  }
  // Seule une bataille rapide peut se jouer sur la grande carte.
  c.carte = EchelleCarte::de(!expedition && !c.a_ticket() && campagne && campagne->grande_carte);
  c.fabrique_robot = FabriqueRobot::fonction_de(arbre);
  c.faction = Factions::existe(Factions::joueur) ? Factions::joueur : Factions::DEFAUT;
  // La graine d'une nouvelle bataille est tirée par le programme qui l'ouvre (du générateur commun,
  // que les essais sèment), en deux tirages nommés pour qu'elle soit la même sous tout compilateur ;
  // la simulation, elle, ne tire plus que de ses propres suites.
  const std::uint64_t haut = moteur::Aleatoire::partage().brut();
  const std::uint64_t bas = moteur::Aleatoire::partage().brut();
  c.graine = (haut << 32) | bas;
  // Les effets de progression ne valent qu'en ligne : hors ligne, la bataille n'en reçoit pas.
  const auto* reseau = arbre.service<Reseau>();
  if (const auto* cmd = arbre.service<Commandement>(); cmd && reseau && reseau->en_ligne())
    c.effets = cmd->effets;
  c.vues = moteur::Arguments::a("--vue");
  c.robot_essai = moteur::Arguments::a("--autotest") || moteur::Arguments::a("--mesure");
  c.rendu = moteur::Arguments::valeur("--rendu").value_or("");
  c.tactile = moteur::Arguments::a("--tactile");
  return c;
}

void enregistrer_ecrans(moteur::Arbre& arbre) {
  // La bataille ne connaît pas son interface : l'écran la lui donne, avec sa configuration.
  arbre.enregistrer_ecran("principal", [&arbre] {
    auto p = std::make_unique<Principal>(configurer_bataille(arbre));
    p->accrocher_interface = installer_interface;
    // Le client de la campagne en ligne n'existe pas encore : sans lui, le résultat d'une bataille de
    // campagne reçoit la réponse d'un serveur injoignable.
    p->evenements.resultat_campagne.connecter(
        [bataille = moteur::Lien<Principal>(p.get())](bool, const std::array<double, 2>& parts, const moteur::Json&) {
          Principal::_reponse_bataille(bataille, moteur::Json{{"ok", false}, {"message", "client de campagne absent"}},
                                       parts);
        });
    return p;
  });
  BaseArriere::enregistrer(arbre);
  EcranConnexion::enregistrer(arbre);
  EcranCommandement::enregistrer(arbre);
}

}  // namespace jeu
