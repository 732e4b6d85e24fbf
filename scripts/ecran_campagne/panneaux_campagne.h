#pragma once
// Les panneaux de l'écran de campagne qui mettent la vue en mots et portent les ordres du joueur au
// serveur : rejoindre une coalition, le secteur choisi (« Envoyer ma compagnie ici », « Jouer la
// bataille »), la compagnie (posture, seuil de repli, délégation, derniers événements), le formulaire
// d'absence et le bilan au retour. Chaque ordre part par `Theatre` ; l'issue est dite dans un avis et
// la vue de la réponse redessine l'écran. Les panneaux ne gardent rien que les deux choix du formulaire
// d'absence (membres de l'écran).
//
// Les textes se font à part, d'après le service (ses questions sur la vue), pour être lus par les essais.
// Les noms des joueurs et des compagnies passent en texte simple (texte_affichable de la carte).
#include <string>
#include <string_view>
#include <vector>

#include "moteur/base/objet.h"
#include "moteur/donnees/json.h"
#include "moteur/noyau/tache.h"
#include "scripts/enligne/fiches_commandement.h"

namespace jeu {

class EcranCampagne;
class Theatre;

// Nom de terrain montré, protection de qui tient le secteur (le serveur l'applique), explication d'une
// posture et son nom dans le formulaire d'absence.
struct TerrainCampagne {
  static std::string nom(std::string_view terrain);
  static double protection(std::string_view terrain);
};
struct PostureCampagne {
  static std::string explication(std::string_view posture);
  static std::string nom_absence(std::string_view posture);
};

class PanneauxCampagne {
 public:
  PanneauxCampagne() = delete;

  // --- Textes (vue du service, sans rien construire) ---
  // Titre et corps du panneau du secteur i ; titre vide quand i ne désigne aucun secteur de la vue.
  static std::string titre_secteur(const Theatre& t, int i);
  static std::string corps_secteur(const Theatre& t, int i);
  // Les boutons du secteur i : « Envoyer ma compagnie ici », « Jouer la bataille ».
  static bool offre_envoyer(const Theatre& t, int i);
  static bool offre_jouer(const Theatre& t, int i);
  // L'avis d'un ordre accepté, d'après la compagnie de la nouvelle vue.
  static std::string avis_ordre(const Theatre& t, int destination);
  // L'état de la compagnie propre (lignes jointes), vide sans compagnie.
  static std::string etat_compagnie(const Theatre& t);
  // Les six premiers événements du journal, « H%d · %s ».
  static std::vector<std::string> evenements(const Theatre& t);
  // Les cinq premières lignes d'un bilan d'absence, « • %s ».
  static std::vector<std::string> lignes_absence(const FicheAbsence& bilan);

  // --- Remplissage (branchés par l'écran) ---
  static void remplir_secteur(EcranCampagne& e);
  static void maj_rejoindre(EcranCampagne& e);
  static void remplir_compagnie(EcranCampagne& e);
  static void ouvrir_absent(EcranCampagne& e);
  static void remplir_absent(EcranCampagne& e);
  // Le bilan d'absence (réponse du serveur) mis dans son panneau, montré et centré.
  static void remplir_bilan(EcranCampagne& e, const FicheAbsence& bilan);
  static constexpr const char* TEXTE_ABSENCE_EN_COURS =
      "Absence en cours : le serveur mène votre compagnie selon la posture choisie ; un ordre donné sur la carte la "
      "finit, et le bilan vient à votre retour";

  // --- Ordres : chacun attend la réponse du serveur, lancé sur le service (il survit à l'écran) ---
  static void lancer(EcranCampagne& e, moteur::Tache<> tache);
  static moteur::Tache<> rejoindre(moteur::Lien<EcranCampagne> e, std::string coalition);
  static moteur::Tache<> envoyer_ici(moteur::Lien<EcranCampagne> e, int secteur);
  static moteur::Tache<> regler(moteur::Lien<EcranCampagne> e, std::string posture, int seuil);
  static moteur::Tache<> deleguer(moteur::Lien<EcranCampagne> e, std::string nom);
  static moteur::Tache<> confirmer_absent(moteur::Lien<EcranCampagne> e);
  static moteur::Tache<> montrer_absence(moteur::Lien<EcranCampagne> e);
  static moteur::Tache<> fermer_absence(moteur::Lien<EcranCampagne> e);
};

}  // namespace jeu
