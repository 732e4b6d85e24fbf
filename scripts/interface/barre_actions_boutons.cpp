// Ce que font les boutons de la barre d'actions : les modes de visée (désignation, orbite, munition
// rôdeuse, tir explicite) s'arment et se coupent dans la visée ; le reste, et le point d'un mode, part
// par la porte des ordres, exécuté au pas par les capacités.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/speciales.h"
#include "scripts/base/campagne.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/logistique/civils.h"

namespace jeu {

namespace {

// Rounds up, so 2.1 seconds left is announced as 3. Taking off 1e-9 first keeps floating-point
// residue from adding a second: 3.0000000001 gives 3, not 4.
int secondes(double s) { return static_cast<int>(std::ceil(s - 1e-9)); }

}  // namespace

// --- Les attentes de la barre ---

bool BarreActions::_attend(Attente a) const { return jeu && jeu->attend(a); }

// Does nothing when there is no battle or when the battle returns no gate for the waits.
void BarreActions::_armer(Attente a) {
  if (PorteAttentes* p = jeu ? jeu->attentes() : nullptr) p->armer(a);
}

void BarreActions::_couper(Attente a) {
  if (jeu) jeu->couper_attente(a);
}

// An empty code means silence. With a code set, jeu is dereferenced unchecked, so callers must
// have tested it first, as _basculer does.
void BarreActions::_dire(const LigneBarre& l) {
  if (l.code) jeu->evenements.noter(faits::Message{*l.code, l.valeurs});
}

// The order of the tests matters. Cancelling comes first, so an armed wait can still be switched
// off after the selection has emptied or a recharge has begun. Unit fitness comes next and
// readiness last, so a recharge message is given only once a suitable unit is selected.
void BarreActions::_basculer(Attente a, const std::function<bool(const Unite&)>& apte, const RefusBascule& refus,
                             const LigneBarre& armee, const std::function<bool()>& prete) {
  if (!jeu) return;
  if (_attend(a)) {
    _couper(a);
    _dire(refus.annulee);
    return;
  }
  if (apte) {
    const std::vector<Unite*> sel = selection_vivante();
    // One fit unit is enough. none_of is true on an empty list, so an empty selection is refused
    // here as well.
    if (std::none_of(sel.begin(), sel.end(), [&apte](const Unite* u) { return apte(*u); })) {
      _dire(refus.sans_unite);
      return;
    }
  }
  // No message is given here: prete announces its own reason before returning false.
  if (prete && !prete()) return;
  _armer(a);
  _dire(armee);
}

// Units are gathered at the moment of the call, and the order is submitted even if that list is
// empty. Point and target are filled in only when supplied.
void BarreActions::_soumettre(ActionBarre action, std::optional<glm::vec3> point, const CibleCivileLue* cible) {
  if (!jeu) return;
  Ordre o = Ordre::de_barre(action, jeu->joueur());
  for (Unite* u : selection_vivante()) o.unites.emplace_back(u);
  if (point) o.points = {*point};
  if (cible) {
    o.cible = cible->unite;
    // Le civil par son rang dans la liste des civils.
    if (const Civil* c = cible->civil.get(); c && jeu->civils()) {
      // The order carries an index instead of a pointer: the third civilian in the list gives 2.
      // If no entry matches, o.civil keeps its initial value.
      const auto& liste = jeu->civils()->civils;
      for (std::size_t i = 0; i < liste.size(); ++i)
        if (liste[i].get() == c) o.civil = static_cast<int>(i);
    }
  }
  jeu->soumettre(std::move(o));
}

void BarreActions::demander_designation() {
  // The empty refusal pair makes both cancelling and the lack of an eclaireurs unit silent. With
  // 12.3 seconds of recharge left, the last test announces 13 and leaves the wait unarmed.
  _basculer(Attente::designation, [](const Unite& u) { return u.type == "eclaireurs"; }, {},
            {Annonce::designation_zone_a_toucher}, [this] {
              const double recharge = jeu->capacites() ? jeu->capacites()->designation_recharge : 0.0;
              if (recharge <= 0.0) return true;
              jeu->evenements.annoncer(Annonce::designation_en_recharge, secondes(recharge));
              return false;
            });
}

std::string BarreActions::designer_sur(std::optional<glm::vec3> point) {
  // The wait is cut before the point is looked at, so a touch that yields no point still ends the
  // mode.
  _couper(Attente::designation);
  Capacites* c = jeu ? jeu->capacites().get() : nullptr;
  return c ? c->designer(selection_vivante(), point) : "aucun point";
}

void BarreActions::observer_selection() { _soumettre(ActionBarre::observer); }

void BarreActions::choc_selection() { _soumettre(ActionBarre::choc); }

void BarreActions::demander_orbite() {
  // A single flying unit is enough to arm, but orbiter_sur later passes on the whole living
  // selection, ground units included.
  _basculer(Attente::orbite, [](const Unite& u) { return u.aerien; }, {}, {Annonce::orbite_point_a_toucher});
}

int BarreActions::orbiter_sur(std::optional<glm::vec3> point) {
  _couper(Attente::orbite);
  Capacites* c = jeu ? jeu->capacites().get() : nullptr;
  return c ? c->orbiter(selection_vivante(), point) : 0;
}

void BarreActions::deguiser_selection() { _soumettre(ActionBarre::deguiser); }

void BarreActions::courir_selection() { _soumettre(ActionBarre::courir); }

void BarreActions::demander_rodeuse() {
  if (!jeu) return;
  std::string cout;
  // Outside an expedition the cost text stays empty; the flag sent with it in the message tells
  // the two cases apart.
  if (jeu->expedition()) {
    Quantites q;
    for (const auto& [cle, n] : Factions::cout_rodeuse(jeu->config().faction)) q.emplace_back(cle, n);
    cout = Campagne::cout_txt(q);
  }
  _basculer(Attente::rodeuse, [](const Unite& u) { return u.rodeuses > 0; },
            {{Annonce::rodeuse_annulee}, {Annonce::rodeuse_a_choisir}},
            {Annonce::rodeuse_zone_a_toucher, {jeu->expedition(), cout}});
}

Unite* BarreActions::rodeuse_sur(std::optional<glm::vec3> point) {
  _couper(Attente::rodeuse);
  Capacites* c = jeu ? jeu->capacites().get() : nullptr;
  return c ? c->lancer_rodeuse(selection_vivante(), point) : nullptr;
}

void BarreActions::demander_tir() {
  // With no fitness test, this wait arms even with nothing selected, so the second refusal is left
  // empty.
  _basculer(Attente::tir, {}, {{Annonce::tir_explicite_annule}, {}}, {Annonce::tir_explicite_a_toucher});
}

void BarreActions::demander_appui() {
  // This lambda can use jeu unchecked because _basculer returns before calling it when there is no
  // battle.
  _basculer(Attente::appui, {}, {{Annonce::appui_annule}, {}}, {Annonce::appui_cible_a_toucher}, [this] {
    const double recharge = jeu->capacites() ? jeu->capacites()->appui_recharge : 0.0;
    if (recharge <= 0.0) return true;
    jeu->evenements.annoncer(Annonce::appui_en_recharge, secondes(recharge));
    return false;
  });
}

void BarreActions::presser_capacite() {
  Capacites* c = jeu ? jeu->capacites().get() : nullptr;
  if (!c) return;
  const std::string& f = c->faction();
  // L'attente de l'appui n'est qu'un état de l'interface : elle s'ouvre et se ferme sur-le-champ.
  if (f == "arvel") {
    demander_appui();
    return;
  }
  Ordre o;
  o.genre = Ordre::Genre::capacite;
  o.camp = jeu->joueur();
  if (f == "zarakh") {
    o.capacite = CapaciteFaction::mine;
    // Takes the battle's selection as it stands, without the filtering done by selection_vivante.
    for (const auto& l : jeu->selection()) o.unites.emplace_back(l);
  } else if (f == "shenlan") {
    o.capacite = CapaciteFaction::brouillage;
  } else {
    // Other factions have no order to send, so the half-filled one is dropped.
    return;
  }
  jeu->soumettre(std::move(o));
}

bool BarreActions::tir_sur(const CibleCivile& cible) {
  _couper(Attente::tir);
  Capacites* c = jeu ? jeu->capacites().get() : nullptr;
  return c ? c->tirer_explicite(selection_vivante(), cible) : false;
}

void BarreActions::basculer_contre_batterie() {
  if (!jeu || !jeu->contre_batterie()) return;
  _soumettre(ActionBarre::contre_batterie);
  _maj_boutons_selection();
}

void BarreActions::basculer_deplacer() {
  if (!jeu || !jeu->contre_batterie()) return;
  _soumettre(ActionBarre::deplacer);
  _maj_boutons_selection();
}
}  // namespace jeu
