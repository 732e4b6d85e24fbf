#pragma once
// Porte des essais sur l'état de la bataille : ils montent leurs situations à la main (horloge,
// sélection, liste des unités, réglages) sans passer par les pas ni les ordres. Le jeu ne l'emploie pas.
#include "scripts/combat/composant.h"
#include "scripts/combat/principal.h"
#include "scripts/interface/selection.h"

namespace jeu {

struct AccesEssai {
  Principal& p;
  explicit AccesEssai(Principal& q) : p(q) {}
  explicit AccesEssai(Principal* q) : p(*q) {}
  explicit AccesEssai(const moteur::Lien<Principal>& q) : p(*q) {}
  // Un robot fait à part dans un essai : la bataille se donne à lui comme à son démarrage.
  static void rejoindre(RobotBataille& r, Principal& q) { r.rejoindre(q); }
  // L'expérience d'une unité, posée à la main.
  static double& xp_gagne(Unite& u) { return u._xp_gagne; }
  // Le niveau, l'ordre suivi et le déguisement d'une unité, posés à la main (le modèle montré n'est pas
  // mis à jour).
  static int& niveau(Unite& u) { return u._niveau; }
  static std::string& ordre(Unite& u) { return u._ordre; }
  static bool& deguise(Unite& u) { return u._deguise; }
  // L'état du cycle d'un drone d'attaque, posé à la main.
  static std::string& drone_etat(RoleDrone& d) { return d._drone_etat; }
  ConfigBataille& config() { return p._config; }
  int& joueur() { return p._joueur; }
  std::vector<moteur::Lien<Unite>>& unites() { return p._unites; }
  // La liste des unités choisies, tenue par la sélection de l'interface branchée sur la bataille.
  std::vector<moteur::Lien<Unite>>& selection() { return dynamic_cast<Selection&>(*p._porte_selection).liste(); }
  double& temps() { return p._temps; }
  std::uint64_t& tics() { return p._tics; }
  std::uint64_t& pas_empreinte() { return p._pas_empreinte; }
  std::vector<std::uint64_t>& empreintes() { return p._empreintes; }
  bool& fini() { return p._fini; }
  int& vainqueur() { return p._vainqueur; }
  double& vitesse_jeu() { return p._vitesse_jeu; }
  double& echelle_ui() { return p._echelle_ui; }
  bool& regles_actives() { return p._regles_actives; }
  std::array<bool, 2>& tir_autorise() { return p._tir_autorise; }
  bool& expedition() { return p._expedition; }
  bool& bataille_campagne() { return p._bataille_campagne; }
  std::array<double, 2>& pv_depart() { return p._pv_depart; }
  bool& rapatriement() { return p._rapatriement; }
  std::vector<moteur::Lien<Unite>>& evacues() { return p._evacues; }
  bool& evacuation_finie() { return p._evacuation_finie; }
  std::vector<moteur::Lien<Unite>>& rentrees() { return p._rentrees; }
  std::vector<moteur::Lien<Unite>>& tombees() { return p._tombees; }
  std::string& resultat_expedition() { return p._resultat_expedition; }
  moteur::Json& bilan_expedition() { return p._bilan_expedition; }
  double& grace_debut() { return p._grace_debut; }
  std::string& grace_cause() { return p._grace_cause; }
  bool& grace_auto() { return p._grace_auto; }
  std::uint64_t& graine() { return p._config.graine; }
  moteur::Aleatoire& alea() { return p._alea; }
  std::shared_ptr<moteur::Aleatoire>& alea_presentation() { return p._alea_presentation; }
  double& _t_regles() { return p._t_regles; }
};

}  // namespace jeu
