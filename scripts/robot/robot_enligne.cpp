// Boîte à outils des scénarios en ligne qui passent par la carte de la campagne et l'écran du
// commandement : préparation du serveur d'essai, horloge avancée à vue, ouverture des deux écrans par
// leurs boutons de la base arrière, onglets et boutons de l'écran du commandement.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "moteur/base/arguments.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/texte.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "scripts/commun/captures.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/ecran_campagne/ecran_campagne.h"
#include "scripts/ecran_commandement/ecran_commandement.h"
#include "scripts/enligne/theatre.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

using moteur::formater;
using moteur::Json;

// _ouvrir_campagne empties ecran_cp before its click, so the screen stored here is the one its
// wait is looking for.
void RobotEssai::campagne_ouverte(EcranCampagne& ecran) { ecran_cp = &ecran; }

void RobotEssai::commandement_ouvert(moteur::Noeud& ecran) {
  // A node of another class leaves ecran_cm as it was, and _ouvrir_commandement then keeps waiting
  // until its time runs out.
  if (auto* e = dynamic_cast<EcranCommandement*>(&ecran)) ecran_cm = e;
}

// Moves the clock forward in slices and refreshes the theatre after each one, so intermediate
// states are fetched too. With total 150 and pas 60 the slices are 60, 60 and 30.
moteur::Tache<> RobotEssai::_horloge_present(int total, int pas) {
  // A step of zero would leave n unchanged and the loop would not end, so zero and negative steps
  // become 60.
  if (pas <= 0) pas = 60;
  for (int n = 0; n < total; n += pas) {
    co_await _horloge(std::min(pas, total - n));
    // The link is taken again after the wait because the theatre may have gone in the meantime.
    if (moteur::Lien<Theatre> t = TH) (void)co_await t->rafraichir();
  }
}

moteur::Tache<bool> RobotEssai::_prep_serveur_campagne() {
  moteur::Arbre* a = arbre();
  RS = a ? a->service<Reseau>() : nullptr;
  TH = a ? a->service<Theatre>() : nullptr;
  if (!RS || !TH) {
    _note("Serveur d'essai local joint (commandes d'essai actives)", false, "(services en ligne absents)");
    co_return false;
  }
  if (const auto adresse = moteur::Arguments::valeur("--serveur")) RS->adresse = *adresse;
  // The wait below suspends this method, so the service is held by a link that can be tested
  // afterwards.
  moteur::Lien<Reseau> r = RS;
  const ReponseServeur etat = co_await r->etat_serveur();
  // The link is tested first, before r is read again. A server that answers but has no trial mode
  // is refused as well.
  if (!r || !etat.ok || !r->etat_lu().essai) {
    _note("Serveur d'essai local joint (commandes d'essai actives)", false,
          formater("(%s)", etat.ok ? std::string() : etat.message));
    co_return false;
  }
  Json sans_raids = Json::object();
  sans_raids["actifs"] = false;
  (void)co_await _essai_serveur("/v1/essai/campagne/essai/redemarrer", Json::object());
  (void)co_await _essai_serveur("/v1/essai/campagne/essai/raids", std::move(sans_raids));
  // The theatre still holds the list, id and view read before the restart request. They are
  // emptied so that later steps don't work on them.
  if (Theatre* t = TH.get()) {
    t->liste.clear();
    t->id.clear();
    t->vue = FicheVue{};
  }
  co_return true;
}

bool RobotEssai::pixels_lisibles() const {
  return affichage && arbre() && arbre()->affichage() && PorteCaptures::de(*arbre()) != nullptr;
}

// Without readable pixels, a failure in the rest is still noted as a failure. The skip applies
// when the rest passed and the image alone could not be judged.
void RobotEssai::_note_pixels(const std::string& nom, bool ok_reste, bool ok_pixels, const std::string& detail) {
  if (pixels_lisibles() || !ok_reste) {
    _note(nom, ok_reste && ok_pixels, detail);
    return;
  }
  // Sauté, avec ce qui a été vu du reste.
  const std::string raison = "pixels non mesurés : pas d'affichage";
  _sauter(nom, raison);
  // The detail goes to the last result in the list, so this must directly follow _sauter.
  resultats.back().detail += " " + detail;
  moteur::journal("AUTOTEST " + nom + " : SAUTÉ (" + raison + ") " + detail);
}

// Does nothing unless the environment variable holds exactly this step's name. Otherwise it writes
// a marker file and takes its removal as the sign that the server has stopped.
moteur::Tache<> RobotEssai::_etape(std::string nom) {
  const char* arret = std::getenv("KERVO_ROBOT_ARRET_SERVEUR");
  if (!arret || nom != arret) co_return;
  const std::string marque = dossier + "/arreter_serveur";
  // The empty folder is tested first, so the marker is not written at the root of the disk.
  if (dossier.empty() || !moteur::Fichiers::ecrire(marque, nom + "\n")) {
    moteur::avertir("étape " + nom + " : la demande d'arrêt du serveur n'a pas pu s'écrire");
    co_return;
  }
  moteur::journal("AUTOTEST étape " + nom + " : arrêt du serveur demandé");
  // La condition nommée hors du co_await : GCC y détruit deux fois un temporaire qui tient un texte.
  const std::function<bool()> retire = [marque] {
    std::error_code e;
    return !std::filesystem::exists(marque, e);
  };
  // The result changes the journal line and nothing else: after 120 s the scenario goes on either
  // way.
  const bool arrete = co_await _attendre_vrai(retire, 120.0);
  moteur::journal(formater("AUTOTEST étape %s : serveur %s", nom, arrete ? "arrêté" : "toujours là"));
}

namespace {

// Le bouton de la base arrière : attendu visible 10 s au plus ; nul sinon.
moteur::Bouton* bouton_visible(const moteur::Lien<moteur::Bouton>& b) {
  return b && b->visible_dans_arbre() ? b.get() : nullptr;
}

}  // namespace

moteur::Tache<bool> RobotEssai::_ouvrir_campagne() {
  // Emptied before the click, otherwise a screen left from an earlier opening could satisfy the
  // last wait at once.
  ecran_cp = nullptr;
  const bool vu = co_await _attendre_vrai(
      [this] { return ecran_base() && bouton_visible(ecran_base()->btn_campagne()); }, 10.0);
  // The button is looked up again after the wait rather than kept from the condition, which
  // returns no more than a yes or no.
  moteur::Bouton* b = vu && ecran_base() ? bouton_visible(ecran_base()->btn_campagne()) : nullptr;
  if (!b) co_return false;
  co_await _clic_bouton(*b);
  // Being registered is not enough: the screen must also report est_pret within 20 s.
  co_return co_await _attendre_vrai([this] { return ecran_cp && ecran_cp->est_pret; }, 20.0);
}

moteur::Tache<bool> RobotEssai::_ouvrir_commandement() {
  // Same order as for the campaign: empty the link, click, then wait for a new screen that is
  // ready.
  ecran_cm = nullptr;
  const bool vu = co_await _attendre_vrai(
      [this] { return ecran_base() && bouton_visible(ecran_base()->btn_commandement()); }, 10.0);
  moteur::Bouton* b = vu && ecran_base() ? bouton_visible(ecran_base()->btn_commandement()) : nullptr;
  if (!b) co_return false;
  co_await _clic_bouton(*b);
  co_return co_await _attendre_vrai([this] { return ecran_cm && ecran_cm->pret; }, 20.0);
}

moteur::Tache<> RobotEssai::_onglet_cm(std::string onglet) {
  EcranCommandement* e = ecran_cm.get();
  if (!e) co_return;
  // find is used because operator[] would add an empty entry for an unknown tab.
  const auto it = e->boutons_onglets.find(onglet);
  if (it == e->boutons_onglets.end() || !it->second) co_return;
  co_await _clic_bouton(*it->second);
  (void)co_await _attendre_vrai([this] { return !ecran_cm || !ecran_cm->occupe; }, 10.0);
  co_await _reel(0.4);
}

// The search starts at contenu, so a control of that name elsewhere in the screen is not found.
// The result is null without a screen, without a content box, or if the node found is not a
// control.
moteur::Controle* RobotEssai::_bouton_cm(const std::string& nom) {
  EcranCommandement* e = ecran_cm.get();
  moteur::BoiteV* contenu = e ? e->contenu.get() : nullptr;
  return contenu ? dynamic_cast<moteur::Controle*>(contenu->trouver_descendant(nom)) : nullptr;
}

moteur::Tache<bool> RobotEssai::_cliquer_cm(std::string nom) {
  co_await _image();
  co_await _image();
  // Looked up after the two frames, so that no raw pointer is held while the content may be
  // rebuilt.
  moteur::Controle* c = _bouton_cm(nom);
  if (!c) co_return false;
  co_await _clic_bouton(*c);
  // Without this pause, the wait below could read occupe before the click has had time to set it,
  // and end at once.
  co_await _reel(0.3);
  (void)co_await _attendre_vrai([this] { return !ecran_cm || !ecran_cm->occupe; }, 10.0);
  co_await _reel(0.3);
  // True means that the button was found and clicked. The end of the work is not guaranteed, as
  // the result of the 10 s wait is dropped.
  co_return true;
}

}  // namespace jeu
