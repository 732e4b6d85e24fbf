#pragma once
// Le contenu du panneau d'alliance de l'écran de campagne ("PanneauAlliance"). Hors d'une alliance : les
// invitations reçues (accepter, refuser), puis le formulaire de création, ou l'avis d'un compte invité qui ne
// peut pas en créer. Dans une alliance : les membres (le chef les nomme chef ou les exclut), le champ pour
// inviter, le départ, et la liste des messages à l'heure locale. Tout est lu de la fiche d'alliance typée de
// `Theatre`. Le contenu est refait entier quand elle change, en gardant ce qui est tapé dans ses champs et
// l'endroit où le joueur lit ; la liste des messages et la ligne du message sont au cadre (elles gardent leur
// place et le texte en cours).
//
// Les noms des joueurs, des alliances et les messages viennent d'autres joueurs : ils passent en texte
// simple (texte_affichable de la carte), qu'aucune étiquette n'interprète.
#include <cstdint>
#include <map>
#include <string>

#include "moteur/base/objet.h"
#include "moteur/donnees/json.h"
#include "moteur/noyau/tache.h"
#include "scripts/enligne/fiches_commandement.h"
#include "scripts/enligne/reseau.h"

namespace jeu {

class EcranCampagne;

class PanneauAlliance {
 public:
  PanneauAlliance() = delete;

  static constexpr float LARGEUR = 386.0f;          // largeur du texte dans le panneau
  static constexpr float LARGEUR_MESSAGE = 366.0f;  // dans la liste des messages, moins sa barre
  static constexpr float LARGEUR_MEMBRE = 190.0f;   // nom d'un membre, coupé au-delà
  static constexpr int NOM_MAX = 24;
  static constexpr int SIGLE_MAX = 4;
  static constexpr int IDENTIFIANT_MAX = 20;
  static constexpr int MESSAGE_MAX = 200;

  // --- Textes (d'après la fiche d'alliance, sans rien construire) ---
  // « Invitation : [%s] %s (chef %s, %d membre%s) ».
  static std::string ligne_invitation(const InvitationAlliance& invitation);
  // « ★ » pour le chef, « • » sinon, le nom, « (vous) » pour le joueur.
  static std::string ligne_membre(const MembreAlliance& membre);
  // L'auteur montré d'un avis du serveur qui n'en nomme aucun.
  static constexpr const char* AUTEUR_AVIS = "Serveur";
  // « %02d:%02d %s : %s » : l'heure de "t" décalée de `decalage` secondes (l'heure locale), l'auteur (AUTEUR_AVIS
  // pour un avis sans nom), le texte.
  static std::string ligne_message(const MessageAlliance& message, std::int64_t decalage);
  // Un avis du serveur (sans compte d'auteur) : montré dans la couleur secondaire.
  static bool est_avis(const MessageAlliance& message);
  // Le message d'un refus de message, moins le « message refusé : » que le serveur met devant.
  static std::string raison_message(const std::string& message);

  // --- Remplissage (branché par l'écran, panneau ouvert) ---
  // Refait le contenu ; ce que le joueur a tapé dans les champs, le champ où il tape et où il lisait restent.
  static void remplir(EcranCampagne& e);

  // --- Routines, lancées sur le service (elles survivent à l'écran) ---
  static moteur::Tache<> action(moteur::Lien<EcranCampagne> e, moteur::Tache<ReponseServeur> requete,
                                std::string succes, std::string vider = "");
  static moteur::Tache<> envoyer(moteur::Lien<EcranCampagne> e, std::string texte);

 private:
  static void _rendre(EcranCampagne& e, const std::map<std::string, std::string>& tapes, const std::string& focus,
                      float lu);
};

}  // namespace jeu
