// Tranche de la base arrière, derniers temps : la seconde expédition perdue (drone sans base, base
// déployable détruite, défaite), l'emplacement perdu et la doctrine de reconstitution (refus sans fonds,
// payée en matières ou en Lingots de test), la sauvegarde et la relecture de la base ; puis le jeu fermé
// pendant une expédition (un retrait relu au démarrage suivant).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/noeud.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
using LienU = moteur::Lien<const Unite>;

// A resource absent from the price list costs nothing, hence 0 and not an error.
double de(const Quantites& q, const std::string& k) {
  for (const auto& [r, n] : q)
    if (r == k) return n;
  return 0.0;
}
// The sum over all categories drops by one whichever category loses the slot, so the test need not
// know which one was hit.
int emplacements(const Campagne& c) {
  int n = 0;
  for (const FicheCategorie& cat : Campagne::CATEGORIES) n += c.places(cat.id);
  return n;
}
}  // namespace

// Reduces the base to one string, so that two states can be compared with == and written to the
// journal when they differ. Lost slots are represented by their number per category and not by
// their remaining time, which changes as the campaign runs.
std::string RobotEssai::_empreinte(const Campagne& c) {
  // The cast cuts off decimals: 12.97 and 12.10 both give 12, so a small difference in writing or
  // reading decimals does not count as a loss.
  auto entier = [](double v) { return static_cast<std::int64_t>(v); };
  moteur::Json stocks = moteur::Json::object(), batiments = moteur::Json::object(), grille = moteur::Json::object(),
               perdus = moteur::Json::object();
  for (const auto& [r, q] : c.ressources) stocks[r] = entier(q);
  for (const auto& [b, n] : c.batiments) batiments[b] = n;
  moteur::Json unites = moteur::Json::array();
  // Units go into an array in campaign order, so a reload that shuffled them would also change the
  // fingerprint.
  for (const FicheUnite& u : c.unites)
    unites.push_back(moteur::formater("%d:%s:%d:%s", u.id, u.type, entier(u.xp), u.etat));
  for (const auto& [cat, ids] : c.grille) grille[cat] = ids;
  for (const auto& [cat, l] : c.perdus) perdus[cat] = static_cast<int>(l.size());
  return moteur::json_compact(moteur::Json::array(
      {stocks, batiments, unites, grille, perdus, moteur::Json(c.technologies), entier(c.hommes)}));
}

// Emptying comes before reading, so stocks, buildings and units found afterwards come from the
// file and not from what was still in memory. False means the read failed and the former base is
// back in place.
bool RobotEssai::_vider_et_recharger(Campagne& c) {
  // La base d'avant, gardée : sans elle, une lecture ratée laisserait en mémoire une base vide que la
  // sauvegarde suivante écrirait sur le fichier.
  const EtatBase avant = c.etat_base();
  for (const std::string& r : Campagne::RESSOURCES) c.ressources[r] = 0.0;
  c.batiments.clear();
  c.unites.clear();
  if (c.charger()) return true;
  moteur::avertir("robot : la base n'a pas pu être relue, la base d'avant est remise");
  c.remettre_base(avant);
  return false;
}

// Each stage feeds the next: the defeat costs a slot, the doctrine stages buy it back, and the
// resulting base is then saved and read again. B is fetched anew after a change of screen, because
// the former screen no longer exists.
moteur::Tache<> RobotEssai::_defaite_sauvegarde() {
  moteur::Arbre& a = *arbre();
  moteur::Lien<BaseArriere> B = ecran_base();
  if (_perdu(!C, !B)) co_return;
  Campagne& c = *C;

  // 1. La seconde expédition.
  const int places0 = emplacements(c);
  {
    // Read before the click: afterwards the current screen could already be the battle, and the
    // wait could not tell the new screen from the old one.
    const std::uint64_t id = a.id_ecran_courant();
    if (B->btn_envoyer()) co_await _clic_bouton(*B->btn_envoyer());
    const bool venu = co_await _attendre_combat(id);
    if (!venu || !jeu || !jeu->logistique() || !jeu->interface()) {
      _note("Seconde expédition envoyée", false);
      co_return;
    }
  }
  base = nullptr;
  const moteur::Lien<const Principal> j = jeu;
  const moteur::Lien<const Logistique> L = jeu->logistique();
  _scene(Scene::adversaire, {}, 0.0, false);
  {
    Ordre consignes = Ordre::de_scene(Scene::consignes);
    consignes.camp = Unite::KOSTRAVA;
    consignes.oui = false;
    _scene(std::move(consignes));
  }
  _tir(false, false);
  auto vivant = [&j, &L]() { return j && L; };
  // Links rather than bare pointers, since these units can disappear during the waits below.
  // Logistic units are left out because the deployable base is destroyed separately.
  std::vector<LienU> miennes;
  for (const Unite* u : unites(Unite::ARVEL))
    if (u->vivant && !u->est_logistique()) miennes.emplace_back(u);

  // 2. Le drone sans base, la base déployable détruite.
  {
    LienU frelon;
    for (const LienU& u : miennes)
      if (u && u->type == "frelon" && u->drone()) {
        frelon = u;
        _scene(Scene::drone_recharge, {u.get()}, 10.0);
      }
    if (LienU bd = L->camp(Unite::ARVEL).base) _frapper(*bd, 99999.0, bd->position() + v3(-60, 0, 0), nullptr);
    // A few frames let the battle draw the consequences of the destroyed base before the units are
    // examined.
    for (int i = 0; i < 3; ++i) co_await _image();
    if (_perdu(!vivant())) co_return;
    int n = 0;
    bool toutes = true;
    std::vector<const Unite*> liste;
    for (const LienU& u : miennes) {
      if (!u || !u->vivant) continue;
      ++n;
      liste.push_back(u.get());
      // Both sides are required: the unit is marked as abandoned and it refuses commands.
      if (!u->abandonnee || u->commandable()) toutes = false;
    }
    const std::string etat_base = L->camp(Unite::ARVEL).etat;
    // toutes starts as true, so without n > 0 an empty list would pass.
    toutes = toutes && n > 0 && etat_base == "detruite";
    selectionner(liste);
    // The whole list was just offered to the selection; it must remain empty because abandoned
    // units cannot be chosen.
    const bool refusee = jeu->selection().empty();
    const Interface* I = jeu->interface().get();
    const bool bouton = I && I->btn_retour_abandon && I->btn_retour_abandon->visible_dans_arbre();
    // At six times normal speed, the 12 game seconds take about 2 real ones. The scale is put back
    // before the test that may leave the function, so an early exit does not leave the game
    // accelerated.
    a.regler_echelle_temps(6.0);
    // Longer than the 10.0 set on the drone before the base fell: a recharge that had kept running
    // would be over by now and would show as charged.
    co_await _jeu(12.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!vivant())) co_return;
    const std::string etat = frelon && frelon->drone() ? frelon->drone()->drone_etat() : "(pas de Frelon)";
    const bool charge = frelon && frelon->drone() && frelon->drone()->charge;
    const std::string texte = frelon ? frelon->etat_drone() : "";
    _note("Drone d'attaque sans base déployable : il ne peut plus être rechargé",
          frelon && etat == "sans_base" && !charge && texte == "vide, sans base",
          moteur::formater("(Frelon %s, chargé %s, état « %s »)", etat, charge, texte));
    co_await vue(L->camp(Unite::ARVEL).base_pos + v3(110, 0, 20), 300.0, -PI / 2.0 + 0.5);
    co_await _reel(0.5);
    co_await capture("t3b_base_detruite_unites_abandonnees");
    _note("Base déployable détruite : toutes les unités sur la carte sont abandonnées (autonomes, non commandables)",
          toutes && refusee && bouton,
          moteur::formater("(base %s, %d unités abandonnées %s, sélection refusée %s, bouton « Retour à la base arrière » %s)",
                           etat_base, n, toutes, refusee, bouton));
    if (_perdu(!vivant())) co_return;
  }

  // 3. La défaite.
  bool defaite = false;
  {
    // A copy, because the blows below can change the battle's own list while it is being walked.
    const std::vector<const Unite*> copie = jeu->liste_unites();
    for (const Unite* u : copie)
      if (u->vivant && u->camp == Unite::ARVEL && u->est_combattante())
        _frapper(*u, 99999.0, u->position() + v3(30, 0, 0), nullptr);
    co_await attendre([&j]() { return !j || j->fini(); }, 10.0);
    if (_perdu(!vivant())) co_return;
    // The result has to be read here, as the battle is gone once the return to the base is done.
    defaite = j->fini() && j->resultat_expedition() == "defaite";
    co_await _reel(0.5);
    co_await capture("t3_defaite_expedition");
    if (!co_await _retour_base_essai()) {
      _note("Retour à la base arrière après la défaite", false);
      co_return;
    }
  }
  B = ecran_base();
  if (_perdu(!C, !B)) co_return;

  // 4. L'emplacement perdu.
  const int places1 = emplacements(c);
  // Copied because it is used again further on, while the campaign stays free to change its own
  // record.
  const Bilan bilan = c.dernier_bilan;
  {
    const int perdus = c.nb_perdus();
    if (B->btn_bilan_ok()) co_await _clic_bouton(*B->btn_bilan_ok());
    if (B && B->btn_grille()) co_await _clic_bouton(*B->btn_grille());
    co_await _reel(0.5);
    co_await capture("t3_grille_emplacement_perdu");
    _note("Défaite de l'expédition : un emplacement en moins (récupérable)",
          defaite && bilan.resultat == "defaite" && places1 == places0 - 1 && perdus == 1 && !bilan.emplacement_perdu.empty(),
          moteur::formater("(défaite %s, emplacements %d → %d, perdu dans « %s », revient dans %s)",
                           defaite, places0, places1, bilan.emplacement_perdu,
                           Campagne::duree_txt(bilan.recup.value_or(0.0))));
  }
  if (_perdu(!C, !B)) co_return;

  // 5. La doctrine refusée sans fonds.
  const FicheConfort& prix = Campagne::CONFORT.at("reconstitution");
  const double pk = de(prix.prix_matieres, "kervo"), pc = de(prix.prix_matieres, "carburant");
  // Searches the grid panel afresh at each call, so no pointer is kept across a click that may
  // rebuild the panel. The result is null when the screen or the panel is gone, or when the node
  // is not a control.
  auto bouton_nomme = [&B](const char* nom) -> moteur::Controle* {
    return B && B->panneau_grille() ? dynamic_cast<moteur::Controle*>(B->panneau_grille()->trouver_descendant(nom)) : nullptr;
  };
  const bool deux = bouton_nomme("BoutonReconstitutionLingots") && bouton_nomme("BoutonReconstitutionMatieres");
  // The report must carry the full recovery time, to within 0.01 s, and the constant itself must
  // be 360 s, the 6 minutes announced in the note (360 / 60).
  const bool delai = bilan.recup && std::abs(*bilan.recup - Campagne::RECUP_EMPLACEMENT) <= 0.01 &&
                     Campagne::RECUP_EMPLACEMENT == 360.0;
  co_await capture("t3b_doctrine_deux_paiements");
  if (_perdu(!C, !B)) co_return;
  {
    // The real stocks are kept aside: the refusal test lowers them, and the paid test below starts
    // by putting them back.
    const Stock copie = c.ressources;
    // Campaign time is held still during the refusals. Otherwise production could lift the kervo
    // stock above the price, or the lost slot could come back, and the comparison to 0.01 would
    // fail.
    c.accel = 0.0;
    // Funds sit exactly one unit under the price, the tightest case that must be refused: for a
    // price of 200, the test holds 199. Kervo gets the same treatment below, and one missing
    // material is enough to refuse.
    c.lingots_test = prix.prix_lingots - 1;
    c.ressources["kervo"] = pk - 1.0;
    bool refus_l = false, refus_m = false;
    if (deux) {
      if (auto* b = bouton_nomme("BoutonReconstitutionLingots")) co_await _clic_bouton(*b);
      co_await _reel(0.2);
      // A proper refusal leaves two things untouched: the slot is still lost and nothing was
      // debited.
      refus_l = c.nb_perdus() == 1 && c.lingots_test == prix.prix_lingots - 1;
      if (auto* b = bouton_nomme("BoutonReconstitutionMatieres")) co_await _clic_bouton(*b);
      co_await _reel(0.2);
      refus_m = c.nb_perdus() == 1 && std::abs(val(c.ressources, "kervo") - (pk - 1.0)) <= 0.01;
    }
    bool message = false;
    if (B) {
      for (const auto& [t, couleur] : B->messages()) message = message || t.find("impossible") != std::string::npos;
      std::vector<std::string> textes;
      textes_sous(B->messages_boite().get(), textes);
      // The word is looked for both in the screen's message list and in the labels actually
      // displayed; either place is enough.
      for (const std::string& t : textes) message = message || t.find("impossible") != std::string::npos;
    }
    _note("Doctrine de reconstitution : refus propre si les fonds manquent (Lingots de test, matières)",
          deux && refus_l && refus_m && message,
          moteur::formater("(boutons %s, refus Lingots %s, refus matières %s, message %s)", deux, refus_l, refus_m, message));
    c.accel = 1.0;

    // 6. Payée en matières.
    c.lingots_test = Campagne::LINGOTS_TEST_DEPART;
    _stocks(copie);
    // Raises the stock to the price plus a margin of 150, stays 50 under the storage limit, and
    // does not lower a stock already higher. With a price of 300, a limit of 1000 and 200 in
    // store, the result is 450; with a limit of 400 it is 350. Fuel follows the same rule.
    c.ressources["kervo"] = std::max(val(c.ressources, "kervo"), std::min(pk + 150.0, c.stock_max("kervo") - 50.0));
    c.ressources["carburant"] =
        std::max(val(c.ressources, "carburant"), std::min(pc + 150.0, c.stock_max("carburant") - 50.0));
    const double k0 = val(c.ressources, "kervo"), c0 = val(c.ressources, "carburant");
    const int l0 = c.lingots_test;
    if (auto* b = bouton_nomme("BoutonReconstitutionMatieres")) co_await _clic_bouton(*b);
    co_await _reel(0.3);
    if (_perdu(!C, !B)) co_return;
    // Campaign time is running again, so stocks may drift a little: hence the tolerance of 1. The
    // Lingots must not move at all, or the player would have paid twice.
    const bool paye = std::abs(k0 - val(c.ressources, "kervo") - pk) <= 1.0 &&
                      std::abs(c0 - val(c.ressources, "carburant") - pc) <= 1.0 && c.lingots_test == l0;
    const int places2 = emplacements(c);
    // The doctrine must also be absent from the research list: it is bought here and not studied.
    _note("Emplacement perdu : 6 min, ou tout de suite par la Doctrine de reconstitution, payée en matières",
          delai && deux && paye && c.nb_perdus() == 0 && places2 == places0 && !Campagne::RECHERCHES.count("reconstitution"),
          moteur::formater("(délai %s, deux boutons de paiement %s, matières payées %s, emplacements %d → %d)",
                           Campagne::duree_txt(Campagne::RECUP_EMPLACEMENT), deux, paye, places1, places2));
  }

  // 7. Payée en Lingots de test.
  {
    // A slot is declared lost by hand, which spares a third battle. The campaign's grid is
    // adjusted first and the screen filled afterwards, so that the panel shows the new loss and
    // its payment buttons.
    c.perdus["appui"].push_back(Campagne::RECUP_EMPLACEMENT);
    c._ajuster_grille();
    B->_remplir_grille();
    co_await _reel(0.4);
    if (_perdu(!C, !B)) co_return;
    const double k0 = val(c.ressources, "kervo");
    const int l0 = c.lingots_test;
    if (auto* b = bouton_nomme("BoutonReconstitutionLingots")) co_await _clic_bouton(*b);
    co_await _reel(0.3);
    co_await capture("t3b_doctrine_payee_en_lingots");
    if (_perdu(!C, !B)) co_return;
    // Stays at -1 when the file is absent, unreadable or not an object, which cannot match the
    // expected count. This test does not save anything itself, so a right value in the file shows
    // that the payment was written by the game.
    int lu = -1;
    if (auto t = moteur::Fichiers::lire(c.chemin_fichier())) {
      const moteur::Json s = moteur::json_lire(*t);
      if (!s.is_discarded() && s.is_object()) lu = static_cast<int>(moteur::json_entier(s, "lingots_test", -1));
    }
    const int attendu = Campagne::LINGOTS_TEST_DEPART - prix.prix_lingots;
    _note("Doctrine de reconstitution payée en Lingots de test (débités, sauvegardés, aucune matière prise)",
          c.nb_perdus() == 0 && c.lingots_test == attendu && lu == c.lingots_test &&
              std::abs(val(c.ressources, "kervo") - k0) < 1.0,
          moteur::formater("(Lingots %d → %d, relu dans la sauvegarde %d, emplacements perdus %d)", l0, c.lingots_test, lu,
                           c.nb_perdus()));
    if (B->panneau_grille())
      if (moteur::Bouton* fermer = bouton_texte(*B->panneau_grille(), "Fermer")) co_await _clic_bouton(*fermer);
  }
  if (_perdu(!C, !B)) co_return;

  // 8. Sauvegarder, vider, relire.
  {
    const std::string chemin = c.chemin_fichier();
    // From this save to the second fingerprint there is no wait, so the campaign cannot advance in
    // between and a difference can come just from writing or reading.
    c.sauvegarder();
    const std::string avant = _empreinte(c);
    const bool present = moteur::Fichiers::existe(chemin);
    const bool relu = _vider_et_recharger(c);
    const std::string apres = _empreinte(c);
    const std::uint64_t id = a.id_ecran_courant();
    a.recharger_ecran();
    const bool ecran = co_await _attendre_base(id);
    B = ecran_base();
    // The reloaded screen must have a live node for each slot it claims to display; a single gap
    // makes the test fail.
    bool carte = B != nullptr;
    if (B)
      for (const std::string& e : B->emplacements_affiches())
        if (!B->noeuds().count(e) || !B->noeuds().at(e)) carte = false;
    if (avant != apres) {
      moteur::journal("empreinte avant : " + avant);
      moteur::journal("empreinte après : " + apres);
    }
    _note("Sauvegarde locale (" + moteur::Fichiers::dossier_utilisateur() + ") et rechargement de la base arrière",
          present && relu && avant == apres && ecran && carte,
          moteur::formater("(fichier %s %s, relu %s, identique %s, écran rechargé %s)", chemin, present, relu,
                           avant == apres, ecran && carte));
    if (_perdu_base(!B)) co_return;
    B->choisir("atelier");
    co_await _reel(0.6);
    co_await capture("t3_base_apres_campagne");
    if (B) B->choisir("");
  }
  // Kept for last because it may add units to the campaign and leaves some of them abandoned,
  // which would disturb the stages above.
  co_await _fermer_en_expedition();
}

// The closing is simulated by a notification while the process keeps running. The outcome is then
// checked in three places: the fates written in the file, the campaign after reading it again, and
// the report shown by the base screen.
moteur::Tache<> RobotEssai::_fermer_en_expedition() {
  const char* const NOM =
      "Fermer le jeu pendant une expédition = retrait (dans la base : rentre ; dehors : abandonnée, tient ~10 min)";
  moteur::Arbre& a = *arbre();
  moteur::Lien<BaseArriere> B = ecran_base();
  if (_perdu(!C, !B)) co_return;
  Campagne& c = *C;

  // 1. Une grille qui peut partir.
  {
    // The ids are collected before any placement, since placing a unit changes the reserve being
    // listed.
    std::vector<int> ids;
    for (const FicheUnite* u : c.reserve()) ids.push_back(u->id);
    for (int id : ids) c.placer(id);
    bool blinde = false;
    for (int id : c.ids_grille())
      if (const FicheUnite* f = c.unite(id); f && (f->type == "bastion" || f->type == "furet")) blinde = true;
    if (!blinde) c.placer(c._nouvelle_unite("furet").id);
    // Two units are the minimum here: one will stay in the base and at least one must be outside,
    // otherwise the abandoned case would have nothing to check.
    if (c.ids_grille().size() < 2) c.placer(c._nouvelle_unite("bastion").id);
    _hommes_au_moins(c.equipage_grille() + 4);
  }
  // An empty text means that the expedition may leave; otherwise it holds the reason, which the
  // failed note repeats.
  const std::string refus = c.refus_expedition();

  // 2. Le départ.
  const std::uint64_t id = a.id_ecran_courant();
  if (refus.empty()) B->envoyer();
  const bool venu = refus.empty() && co_await _attendre_combat(id);
  if (!venu || !jeu || !jeu->logistique() || !jeu->terrain()) {
    _note(NOM, false, moteur::formater("(expédition impossible : %s)", refus));
    co_return;
  }

  // 3. Une unité dans la base, les autres dehors.
  base = nullptr;
  _couper_bataille();
  const moteur::Lien<const Principal> j = jeu;
  const glm::vec3 bp = jeu->logistique()->camp(Unite::ARVEL).base_pos;
  std::vector<LienU> miennes;
  for (const Unite* u : unites(Unite::ARVEL))
    if (u->vivant && !u->est_logistique()) miennes.emplace_back(u);
  for (std::size_t i = 0; i < miennes.size(); ++i) {
    // The first unit lands about 29 m from the base (25 and 15). The others are spread well
    // outside: the second at 235 and -40, about 238 m away, the third at 250 and -20, about 251 m.
    const glm::vec3 p = i == 0 ? bp + v3(25, 0, 15) : bp + v3(220.0 + 15.0 * i, 0, -60.0 + 20.0 * i);
    _teleporter(*miennes[i], jeu->terrain()->libre_proche(p));
  }
  co_await _jeu(1.5);
  if (_perdu(!j || !C)) co_return;
  // Zero stands for a unit that is gone; the id_dedans > 0 test further down then fails the
  // scenario.
  const int id_dedans = !miennes.empty() && miennes[0] ? miennes[0]->id_campagne : 0;
  // Campaign ids are kept instead of links, because the fates are looked up in the file and in the
  // campaign, where the battle's units do not exist.
  std::vector<int> dehors;
  for (std::size_t i = 1; i < miennes.size(); ++i)
    if (miennes[i]) dehors.push_back(miennes[i]->id_campagne);

  // 4. La fenêtre fermée : la bataille relève les sorts, la base est sauvée. L'expédition s'écrit
  // toujours avec sa clé « sur_carte » : c'est le sort de chaque unité qui doit y être.
  a.notifier(moteur::Notification::fermeture_demandee);
  bool releve = false;
  // The file may be absent or lack the key, in which case releve stays false without any parsing.
  if (const std::optional<std::string> texte = moteur::Fichiers::lire(c.chemin_fichier());
      texte && texte->find("sur_carte") != std::string::npos) {
    const moteur::Json s = moteur::json_lire(*texte);
    const moteur::Json* sorts = nullptr;
    // Each level is checked with contains before it is read: s is const, so a missing key cannot
    // be created on the way. An unreadable text fails the first is_object.
    if (s.is_object() && s.contains("expedition") && s["expedition"].is_object() &&
        s["expedition"].contains("sur_carte") && s["expedition"]["sur_carte"].is_object())
      sorts = &s["expedition"]["sur_carte"];
    releve = sorts && id_dedans > 0 && sorts->contains(std::to_string(id_dedans));
    // Every unit outside needs its own entry, under its id written as text; one missing fate is
    // enough to fail.
    for (int i : dehors) releve = releve && sorts->contains(std::to_string(i));
  }

  // 5. Relue comme au démarrage suivant.
  a.regler_pause(true);
  // Unlike at a real start, the battle still exists in memory. It is paused and frozen so that it
  // does not act on the campaign while this is being read again.
  mettre_en_scene(Ordre::de_scene(Scene::figer));
  const bool relu = c.charger();
  const Bilan& b = c.dernier_bilan;
  // The number of abandoned units must equal the number placed outside. With two units in the
  // battle that gives exactly 1, the one inside being counted as returned.
  const bool retrait = b.resultat == "retrait" && b.raison.find("fermé") != std::string::npos &&
                       b.abandonnees == static_cast<int>(dehors.size()) && !c.expedition.active;
  const FicheUnite* fd = c.unite(id_dedans);
  const bool rentree = fd && fd->etat == "pret";
  // Starts as false when nobody was outside, so an empty list does not pass as a success.
  bool perdues = !dehors.empty();
  for (int i : dehors) {
    const FicheUnite* f = c.unite(i);
    // The state alone is not enough: abandon must also be filled in, since an abandoned unit holds
    // out for a limited time.
    if (!f || f->etat != "abandonnee" || !f->abandon) perdues = false;
  }
  // Pause and time scale are set on the tree and not on the battle, so they would carry over to
  // the base screen if they were not reset here.
  a.regler_pause(false);
  a.regler_echelle_temps(1.0);

  // 6. De retour à la base.
  const std::uint64_t id2 = a.id_ecran_courant();
  a.changer_ecran("base_arriere");
  // Stays false if the base screen does not appear, so the final note is still written, as a
  // failure.
  bool affiche = false;
  if (co_await _attendre_base(id2)) {
    co_await _reel(0.5);
    B = ecran_base();
    affiche = B && B->panneau_bilan() && B->panneau_bilan()->visible();
    co_await capture("t3b_bilan_apres_fermeture");
  }
  _note(NOM, releve && relu && rentree && perdues && retrait && affiche,
        moteur::formater("(relevé sauvegardé %s, relu %s, unité de la base rentrée %s, %d dehors perdues %s, bilan « retrait » "
                         "%s, affiché %s)",
                         releve, relu, rentree, static_cast<int>(dehors.size()), perdues, retrait, affiche));
}

}  // namespace jeu
