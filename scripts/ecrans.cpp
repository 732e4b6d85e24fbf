#include "scripts/ecrans.h"

#include <cstdlib>
#include <memory>

#include "moteur/base/horloges.h"
#include "moteur/base/arguments.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/noyau/arbre.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/principal.h"
#include "scripts/commun/factions.h"
#include "scripts/enligne/commandement.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/ecran_connexion/ecran_connexion.h"
#include "scripts/enligne/reseau.h"
#include "scripts/enligne/theatre.h"
#include "scripts/interface/interface.h"

namespace jeu {

namespace {

// Envoie le résultat par le service (qui vide le ticket) et rend sa réponse à la bataille.
moteur::Tache<> envoyer_resultat_bataille(Theatre& t, moteur::Lien<Principal> bataille, bool victoire,
                                          std::array<double, 2> parts, TicketBataille ticket) {
  const ReponseServeur r = co_await t.envoyer_resultat(victoire, parts[0], parts[1], std::move(ticket));
  moteur::Json reponse = r.d.is_object() ? r.d : moteur::Json::object();
  reponse["ok"] = r.ok;
  if (!r.ok) reponse["message"] = r.message;
  Principal::_reponse_bataille(bataille, reponse, parts);
}

}  // namespace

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
    if (!expedition && theatre->bataille) {
      c.ticket = std::move(theatre->bataille);
      theatre->bataille.reset();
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
    for (const auto& [cle, x] : cmd->effets) c.effets[cle] = x;
  c.vues = moteur::Arguments::a("--vue");
  c.robot_essai = moteur::Arguments::a("--autotest") || moteur::Arguments::a("--mesure");
  c.rendu = moteur::Arguments::valeur("--rendu").value_or("");
  c.tactile = moteur::Arguments::a("--tactile");
  if (const char* d = std::getenv("KERVO_JOURNAL_BATAILLES")) c.dossier_rejeu = d;
  c.heure = moteur::Horloges::unix();
  return c;
}

void enregistrer_ecrans(moteur::Arbre& arbre) {
  // La bataille ne connaît pas son interface : l'écran la lui donne, avec sa configuration.
  arbre.enregistrer_ecran("principal", [&arbre] {
    auto p = std::make_unique<Principal>(configurer_bataille(arbre));
    p->accrocher_interface = installer_interface;
    // Le résultat d'une bataille de campagne part par le service de la campagne en ligne, qui le renvoie
    // une fois sans réponse ; la bataille lit sa réponse si elle est encore là.
    p->evenements.resultat_campagne.connecter(
        [&arbre, bataille = moteur::Lien<Principal>(p.get())](bool victoire, const std::array<double, 2>& parts,
                                                               const TicketBataille& ticket) {
          Theatre* t = arbre.service<Theatre>();
          if (!t) {
            Principal::_reponse_bataille(bataille, moteur::Json{{"ok", false}, {"message", "client de campagne absent"}},
                                         parts);
            return;
          }
          // La bataille a pris le ticket à l'ouverture : elle le donne pour l'envoi.
          t->lancer(envoyer_resultat_bataille(*t, bataille, victoire, parts, ticket));
        });
    return p;
  });
  BaseArriere::enregistrer(arbre);
  EcranConnexion::enregistrer(arbre);
  EcranCampagne::enregistrer(arbre);
  EcranCommandement::enregistrer(arbre);
}

}  // namespace jeu
