// Tranche de la base arrière, troisième temps : le dépanneur Bison (sur ordre, puis seul), les épaves
// rentrées par un convoi de la MSR jusqu'à l'atelier, la confirmation du retrait, les unités abandonnées
// (marquées, non commandables, qui se défendent sans ravitaillement), le rapatriement, le bilan du retour
// et les réparations à moitié prix.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
using LienU = moteur::Lien<const Unite>;

std::string pos_texte(glm::vec3 p) { return moteur::formater("(%.0f, %.0f, %.0f)", p.x, p.y, p.z); }
// Returns the amount of the first "kervo" entry. A list without one counts as 0, so the cost
// comparison of step 9 needs no special case.
double kervo_de(const Quantites& q) {
  for (const auto& [r, n] : q)
    if (r == "kervo") return n;
  return 0.0;
}
bool dans(const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); }
// Les sauts de ligne d'un texte écrits comme des blancs.
std::string sur_une_ligne(std::string t) {
  std::replace(t.begin(), t.end(), '\n', ' ');
  return t;
}
}  // namespace

// Coroutine that plays the nine steps in order on the running battle, then on the rear base
// screen. Each step leaves results for later ones: the wreck ids go to steps 3 and 9, the unit
// left outside to steps 5, 6 and 8, the count of units inside to step 8. Units can vanish during a
// co_await, hence the links tested again with _perdu or vivant() after waits. When _perdu answers
// true the coroutine ends there, and the remaining steps leave no note.
moteur::Tache<> RobotEssai::_recuperation_retour(int id_detruit) {
  moteur::Arbre& a = *arbre();
  if (_perdu(!jeu || !jeu->logistique() || !jeu->terrain() || !jeu->interface() || !C)) co_return;
  const moteur::Lien<const Principal> j = jeu;
  const moteur::Lien<const Logistique> L = jeu->logistique();
  const moteur::Lien<const Terrain> T = jeu->terrain();
  // A() looks the camp up again at each call instead of holding a reference across the waits. It
  // dereferences L, so a call after a wait must come behind a vivant() check, as in the loop of
  // step 3.
  auto A = [&L]() -> const CampLogistique& { return L->camp(Unite::ARVEL); };
  auto vivant = [&j, &L, &T]() { return j && L && T; };
  auto pres = [&T](glm::vec3 p) { return T ? T->libre_proche(p) : p; };
  // Gives the first living unit of the type, or a null link when there is none. The steps below
  // test that null before using the unit.
  auto premier = [this](const std::string& type) -> LienU {
    for (const Unite* u : unites(Unite::ARVEL, type))
      if (u->vivant) return u;
    return nullptr;
  };
  // Reads the state from the campaign record, which can be consulted even when the unit is no
  // longer on the map. It gives "?" for id 0, an unknown id or a missing campaign, so comparing
  // with a real state simply fails.
  auto etat_fiche = [this](int id) -> std::string {
    const FicheUnite* f = C && id > 0 ? C->unite(id) : nullptr;
    return f ? f->etat : std::string("?");
  };
  // Une épave faite sur place : 5 PV, puis 40 de dégâts venus de 10 m sur son flanc +x.
  auto en_epave = [this](const Unite& u) {
    _scene(Scene::sante, {&u}, 5.0, false);
    _frapper(u, 40.0, u.position() + v3(10, 0, 0), nullptr);
  };
  const glm::vec3 bp = A().base_pos;

  // 1. Le dépanneur sur ordre.
  const LienU bison = premier("bison"), echo = premier("echo"), castor = premier("castor");
  std::vector<LienU> furets;
  for (const Unite* u : unites(Unite::ARVEL, "furet"))
    if (u->vivant) furets.emplace_back(u);
  // The second wreck is taken from the Furets only when at least two are alive, because step 4
  // needs a living one to leave outside. With a single Furet, seconde stays null and that Furet is
  // kept for step 4.
  const LienU seconde = furets.size() >= 2 ? furets.front() : nullptr;
  // The ids are noted while the units are still on the map. Steps 3 and 9 follow the wrecks by id
  // alone, through the campaign. 0 means that the unit was absent.
  const int id_echo = echo ? echo->id_campagne : 0, id_seconde = seconde ? seconde->id_campagne : 0;
  // Declared outside the block so that the note after step 2 can still report them. They stay
  // false if the block is skipped.
  bool reparable = false, ordre_clic = false, remorque_vue = false, deposee = false;
  double duree = 0.0;
  if (bison && echo && bison->depannage()) {
    _teleporter(*bison, pres(bp + v3(50, 0, 40)));
    _ordonner(Ordre::Genre::aller, {bison.get()}, {pres(bp + v3(70, 0, 80))});
    _teleporter(*echo, pres(bp + v3(150, 0, 60)));
    en_epave(*echo);
    const RolePresentation* pr = echo->presentation();
    // A repairable wreck is dead without being marked irreparable, still lies on the map
    // ("carte"), and its model is still shown.
    reparable = !echo->vivant && !echo->irreparable && echo->epave_etat == "carte" && pr && pr->pivot &&
                pr->pivot->visible();
    // The camera aims at the midpoint between the Bison and the wreck. The wreck has to be in
    // view, since the right click below is sent to its projected screen position.
    co_await vue((bison->position() + echo->position()) * 0.5f, 230.0, -PI / 2.0 + 0.5);
    co_await _reel(0.3);
    if (_perdu(!vivant(), !bison || !echo)) co_return;
    selectionner({bison.get()});
    co_await clic(moteur::BOUTON_DROIT, ecran(echo->position() + v3(0, 1, 0)));
    co_await _jeu(0.1);  // l'ordre part au pas suivant
    if (_perdu(!vivant(), !bison || !echo)) co_return;
    // The click is accepted only if the Bison is on its way ("aller") and its target is this very
    // wreck, not just any wreck.
    ordre_clic = bison->depannage()->depannage == "aller" && bison->depannage()->cible_epave.get() == echo.get();
    // The second wreck is created after the direct order has been checked, so at that moment it
    // could not be mistaken for the target. It then waits for step 2, where nobody orders the
    // Bison to fetch it.
    if (seconde) {
      _teleporter(*seconde, pres(bp + v3(-20, 0, 190)));
      en_epave(*seconde);
    }
    const double t0 = jeu->temps();
    a.regler_echelle_temps(6.0);
    // At most 200 waits of 0.25, so 50 s of game waiting, apart from the pause for the picture.
    // The loop also stops if a link is lost.
    for (int k = 0; k < 200 && vivant() && bison && echo; ++k) {
      // "convoi" counts as delivered too: the state is sampled at intervals, and a convoy may have
      // loaded the wreck between two looks.
      if (echo->epave_etat == "base" || echo->epave_etat == "convoi") break;
      // The towing picture is taken once, after 4 s, with the Bison in the "remorque" state and
      // close to the wreck. Time returns to normal speed for the shot, then to 6. This sighting is
      // also a condition of the final note, so a delivery without it does not pass.
      if (!remorque_vue && jeu->temps() - t0 > 4.0 && bison->depannage()->depannage == "remorque" &&
          _dist2(bison->position(), echo->position()) < 20.0) {
        a.regler_echelle_temps(1.0);
        co_await vue(bison->position() + bison->avant() * 6.0f, 70.0, bison->lacet + 0.35 * PI);
        co_await _reel(0.5);
        co_await capture("t3b_depanneur_remorque_epave");
        remorque_vue = true;
        a.regler_echelle_temps(6.0);
        if (!vivant() || !bison || !echo) break;
      }
      co_await _jeu(0.25);
    }
    a.regler_echelle_temps(1.0);
    if (_perdu(!vivant())) co_return;
    deposee = echo && (echo->epave_etat == "base" || echo->epave_etat == "convoi");
    duree = jeu->temps() - t0;
  }

  // 2. Le dépanneur sans ordre.
  bool part_seul = false, ramenee = false;
  if (bison && seconde) {
    a.regler_echelle_temps(6.0);
    // No order is given here: the Bison must choose the second wreck by itself within 20 s. The
    // condition tests both links first, because it is evaluated again during the wait.
    part_seul = co_await attendre(
        [&]() { return bison && seconde && bison->depannage()->cible_epave.get() == seconde.get(); }, 20.0);
    // The later stages of the journey are accepted as well, since a convoy can carry the wreck on
    // before this wait looks at it. A lost link gives an empty state, which matches none of them.
    ramenee = co_await attendre([&seconde]() {
      const std::string e = seconde ? seconde->epave_etat : "";
      return e == "base" || e == "convoi" || e == "hors_carte" || e == "arrivee";
    }, 200.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!vivant())) co_return;
    // Written on failure only, to show where the Bison stopped: its position, its state, what
    // remains of its route and the wreck it should have fetched.
    if (!ramenee && bison && seconde)
      moteur::journal(moteur::formater("dépanneur : Bison en %s, état %s, route %d (fin %s), épave %s (%s), vitesse %.1f",
                                       pos_texte(bison->position()), bison->depannage()->depannage,
                                       static_cast<int>(bison->route.size()), pos_texte(bison->destination()),
                                       pos_texte(seconde->position()), seconde->epave_etat, bison->vitesse));
  }
  if (bison && echo)
    _note("Dépanneur Bison : ordre direct, il remorque l'épave jusqu'à la base déployable",
          reparable && ordre_clic && remorque_vue && deposee,
          moteur::formater("(épave réparable %s, ordre au clic droit %s, remorquage vu %s, déposée à la base %s en %.0f s)",
                           reparable, ordre_clic, remorque_vue, deposee, duree));
  else
    _note("Dépanneur Bison : ordre direct, il remorque l'épave jusqu'à la base déployable", false,
          "(pas de Bison ou d'Écho sur la carte)");
  if (seconde)
    _note("Dépanneur sans ordre : il va seul chercher une épave proche", part_seul && ramenee,
          moteur::formater("(le Bison libre part seul vers l'épave %s, épave ramenée %s)", part_seul, ramenee));
  else
    _note("Dépanneur sans ordre : il va seul chercher une épave proche", false, "(pas de second Furet)");

  // 3. Les épaves rentrent par la MSR.
  bool convoi_vu = false;
  const double t_epaves = jeu->temps();
  // Both records must read "epave". If one of the wrecks was never made, its id is 0, its state is
  // "?" and the wait runs to its limit.
  auto rentrees = [&]() { return etat_fiche(id_echo) == "epave" && etat_fiche(id_seconde) == "epave"; };
  a.regler_echelle_temps(14.0);
  // Up to 300 waits of 0.5, or 150 s of game time, at speed 14. The convoy has to be caught during
  // the journey: it counts only while it heads to the rear, is not finished and has wrecks aboard.
  for (int k = 0; k < 300 && vivant() && !rentrees(); ++k) {
    for (const auto& cv : A().convois)
      if (cv && cv->sens == "arriere" && cv->etat != "fini" && !cv->cargaison.epaves.empty()) convoi_vu = true;
    co_await _jeu(0.5);
  }
  a.regler_echelle_temps(1.0);
  if (_perdu(!vivant() || !C)) co_return;
  // The arrival is checked in two places that must agree: the state of each record and the
  // expedition's list of arrived wrecks.
  const bool arrivees = rentrees() && dans(C->expedition.epaves_arrivees, id_echo) &&
                        dans(C->expedition.epaves_arrivees, id_seconde);
  const bool epaves_ok = arrivees && convoi_vu;
  // The parenthesis is left open on purpose: step 9 appends the workshop results, closes it and
  // writes the note for the whole chain.
  const std::string texte_epaves = moteur::formater("(convoi vers l'arrière avec épaves %s, arrivées à l'atelier %s, %.0f s",
                                                    convoi_vu, arrivees, jeu->temps() - t_epaves);

  // 4. La confirmation du retrait.
  LienU laissee;
  // Picks the Furet to leave behind: alive, and not the one turned into a wreck.
  for (const LienU& f : furets)
    if (f && f->vivant && f.get() != seconde.get()) {
      laissee = f;
      break;
    }
  const glm::vec3 dehors = pres(bp + v3(260, 0, -40));
  {
    int k = 0;
    // Sorts Arvel's living units, logistics excluded, into two groups. The chosen Furet and the
    // Castor go outside, about 20 m apart (offset 16, 12). The others go on a circle of 38 m
    // around the base, one every 60 degrees: k = 0 gives (38, 0), k = 3 gives (-38, 0). From k = 6
    // the angles repeat, and pres looks for a free place nearby.
    for (const Unite* u : jeu->liste_unites()) {
      if (!u->vivant || u->camp != Unite::ARVEL || u->est_logistique()) continue;
      if (u == laissee.get()) {
        _teleporter(*u, dehors);
      } else if (u == castor.get()) {
        _teleporter(*u, pres(dehors + v3(16, 0, 12)));
      } else {
        const double an = 2.0 * PI * k / 6.0;
        ++k;
        _teleporter(*u, pres(bp + v3(std::cos(an) * 38.0, 0, std::sin(an) * 38.0)));
      }
    }
  }
  co_await _jeu(0.5);
  if (_perdu(!vivant())) co_return;
  // The list is taken before the withdrawal is confirmed. Step 5 checks the orders of these units,
  // and step 8 expects exactly this number of returns.
  std::vector<LienU> dedans;
  for (const Unite* u : jeu->unites_dans_base()) dedans.emplace_back(u);
  const int n_dedans = static_cast<int>(dedans.size());
  const int n_dehors = static_cast<int>(jeu->unites_hors_base().size());
  co_await vue(bp + v3(110, 0, 10), 420.0, -PI / 2.0 + 0.5);
  if (const Interface* I = jeu->interface().get(); I && I->btn_retirer) co_await _clic_bouton(*I->btn_retirer);
  if (_perdu(!vivant())) co_return;
  // The interface pointer is raw, so it is fetched again after the waits, here and in the
  // following steps, rather than kept.
  const Interface* I = jeu->interface().get();
  const std::string texte = I && I->lbl_confirmer ? I->lbl_confirmer->texte() : "";
  // The panel must be visible and quote the number the game itself counts, and that number must be
  // 2, the Furet and the Castor. A matching text with another count does not pass.
  const bool confirmation =
      I && I->panneau_confirmer && I->panneau_confirmer->visible() &&
      texte.find(moteur::formater("%d unité(s) hors de la base seront abandonnées", n_dehors)) != std::string::npos &&
      n_dehors == 2;
  co_await _reel(0.3);
  co_await capture("t3b_confirmation_retrait_avertissement");
  _note("Confirmation du retrait : « N unité(s) hors de la base seront abandonnées »", confirmation,
        moteur::formater("(%d dans la base, %d dehors, texte : %s)", n_dedans, n_dehors, sur_une_ligne(texte)));
  if (_perdu(!vivant())) co_return;

  // 5. Les unités abandonnées.
  if (I = jeu->interface().get(); I && I->panneau_confirmer)
    if (auto* oui = dynamic_cast<moteur::Controle*>(I->panneau_confirmer->trouver_descendant("Oui")))
      co_await _clic_bouton(*oui);
  // One frame goes by so that the click on "Oui" has taken effect before the evacuation is read.
  co_await _image();
  if (_perdu(!vivant())) co_return;
  bool evacuation = jeu->rapatriement();
  std::vector<int> ids_dedans;
  // One unit without the "rapatrier" order, or marked as abandoned, is enough to make evacuation
  // false. Units that have disappeared since the list was made are skipped.
  for (const LienU& u : dedans) {
    if (!u) continue;
    evacuation = evacuation && u->ordre() == "rapatrier" && !u->abandonnee;
    ids_dedans.push_back(u->id_campagne);
  }
  const bool abandonnees = laissee && castor && laissee->abandonnee && castor->abandonnee && !laissee->commandable();
  bool clic_refuse = false, message = false, selection_refusee = false;
  if (laissee) {
    co_await vue(laissee->position() + v3(-15, 0, 25), 140.0, -PI / 2.0 + 0.6);
    co_await _reel(0.3);
    if (_perdu(!vivant(), !laissee)) co_return;
    // The selection is emptied first, so that finding it empty after the click shows that the
    // click selected nothing. The refusal is then tried a second way, by selecting the Furet and
    // the Castor directly from code.
    selectionner({});
    co_await clic(moteur::BOUTON_GAUCHE, ecran(laissee->position()));
    co_await _jeu(0.1);
    if (_perdu(!vivant(), !laissee)) co_return;
    clic_refuse = jeu->selection().empty();
    message = _message_carte({"abandonnée", "aucun ordre"});
    std::vector<const Unite*> deux = {laissee.get()};
    if (castor) deux.push_back(castor.get());
    selectionner(deux);
    selection_refusee = jeu->selection().empty();
  }
  _note("Unité abandonnée : marquée, non commandable (ordre refusé avec un message)",
        evacuation && abandonnees && clic_refuse && message && selection_refusee,
        moteur::formater("(abandonnées %s, clic refusé %s, message %s, sélection refusée %s)", abandonnees, clic_refuse,
                         message, selection_refusee));

  // 6. Elle se défend seule, sans ravitaillement.
  {
    std::vector<const Unite*> tarkans;
    for (const Unite* u : jeu->liste_unites())
      if (u->vivant && u->camp == Unite::KOSTRAVA && u->type == "tarkan") tarkans.push_back(u);
    // Takes the second Tarkan when there are at least two, otherwise the only one. With none the
    // link is null and the whole trial is skipped, leaving munitions at -1 in the note.
    const LienU tarkan = tarkans.size() >= 2 ? tarkans[1] : tarkans.empty() ? nullptr : tarkans[0];
    bool riposte = false, sans_ravitaillement = false;
    int munitions = -1;
    std::string consigne;
    if (laissee && castor && tarkan) {
      _teleporter(*tarkan, pres(laissee->position() + v3(210, 0, 20)));
      // The huge health value keeps the target alive under fire while the riposte is awaited, for
      // up to 25 s.
      _scene(Scene::sante, {&*tarkan}, 99999.0, false);
      _tir(true, false);
      a.regler_echelle_temps(4.0);
      riposte = co_await attendre([&laissee]() { return laissee && laissee->a_tire_depuis < 1.0; }, 25.0);
      a.regler_echelle_temps(1.0);
      if (_perdu(!vivant(), !laissee || !castor)) co_return;
      // Firing is switched off and the Tarkan sent far away before supply is tested. The two units
      // are put back side by side, about 17 m apart before pres adjusts them (offset 14, 10).
      _tir(false, false);
      if (tarkan) _teleporter(*tarkan, pres(v3(600, 0, 300)));
      _teleporter(*laissee, dehors);
      _teleporter(*castor, pres(dehors + v3(14, 0, 10)));
      // An empty Furet beside a full Castor is the case where supply would show. After 10 s, any
      // ammunition above 0 or any drop in the Castor's stock beyond the 0.01 tolerance reveals a
      // transfer.
      _scene(Scene::munitions, {&*laissee}, 0);
      _scene(Scene::stock, {&*castor}, Unite::STOCK_CASTOR);
      a.regler_echelle_temps(6.0);
      co_await _jeu(10.0);
      a.regler_echelle_temps(1.0);
      if (_perdu(!vivant(), !laissee || !castor)) co_return;
      munitions = laissee->munitions;
      // Un convoi demandé vers le front, par la mise en scène : il doit être refusé.
      Ordre renfort = Ordre::de_scene(Scene::convoi);
      renfort.camp = Unite::ARVEL;
      renfort.oui = true;
      // The distance check matters: out of the Castor's radius, the lack of supply would prove
      // nothing. The convoy request comes last in the chain, so it is sent only if the three other
      // conditions hold, and it must come back with a reason for refusal.
      sans_ravitaillement = munitions == 0 && castor->stock >= Unite::STOCK_CASTOR - 0.01 &&
                            _dist2(laissee->position(), castor->position()) < Logistique::RAYON_CASTOR &&
                            !_scene(renfort).refus.empty();
      if (const RoleConsignes* rc = laissee->consignes()) consigne = rc->consigne;
      co_await vue((laissee->position() + castor->position()) * 0.5f, 110.0, -PI / 2.0 + 0.6);
      co_await _reel(5.0);
      co_await capture("t3b_unite_abandonnee_marquee");
      if (_perdu(!vivant())) co_return;
    }
    _note("Unité abandonnée : elle se défend seule (riposte), sans aucun ravitaillement ni renfort",
          riposte && sans_ravitaillement && consigne == "tenir",
          moteur::formater("(riposte %s, consigne %s, munitions %d à côté d'un Castor plein %s)", riposte, consigne, munitions,
                           sans_ravitaillement));
  }

  // 7. Le rapatriement et la fin.
  {
    const double t0 = jeu->temps();
    bool vue_prise = false;
    a.regler_echelle_temps(10.0);
    // Waits until no evacuee is left, for at most 400 waits of 0.5, or 200 s of game time.
    // vivant() stands before evacues() because the battle may have ended during the wait.
    for (int k = 0; k < 400 && vivant() && !jeu->evacues().empty(); ++k) {
      if (!vue_prise && jeu->temps() - t0 > 20.0) {
        LienU u;
        // The picture needs a living ground unit, as aircraft would not show the road. If none is
        // found, vue_prise stays false and the next turn tries again.
        for (const LienU& e : jeu->evacues())
          if (e && e->vivant && !e->aerien) {
            u = e;
            break;
          }
        if (u) {
          vue_prise = true;
          a.regler_echelle_temps(1.0);
          co_await vue(u->position(), 200.0, -PI / 2.0 + 0.8);
          co_await _reel(0.4);
          co_await capture("t3_rapatriement_par_la_msr");
          a.regler_echelle_temps(10.0);
          if (!vivant()) break;
        }
      }
      co_await _jeu(0.5);
    }
    a.regler_echelle_temps(1.0);
    co_await _image();
    co_await _image();
    if (_perdu(!vivant())) co_return;
  }
  I = jeu->interface().get();
  // The button has to be really on screen, parents included, while the expedition is still open.
  // This shows that the battle waits for the click instead of closing by itself.
  const bool bouton = I && I->btn_retour_abandon && I->btn_retour_abandon->visible_dans_arbre() && !jeu->fini();
  if (I && I->btn_retour_abandon) co_await _clic_bouton(*I->btn_retour_abandon);
  co_await _image();
  if (_perdu(!vivant())) co_return;
  const bool fin = jeu->fini() && jeu->resultat_expedition() == "retrait";
  co_await _reel(0.6);
  co_await capture("t3_fin_expedition_retrait");
  // The ids are read before leaving the battle: after the return, the units are known only through
  // their campaign records.
  const int id_laissee = laissee ? laissee->id_campagne : 0, id_castor = castor ? castor->id_campagne : 0;
  // Without the rear base screen, the report and the workshop cannot be checked. The failure is
  // noted and the coroutine stops, so _defaite_sauvegarde is not run either.
  if (!co_await _retour_base_essai()) {
    _note("Retour à la base arrière après l'expédition", false);
    co_return;
  }
  moteur::Lien<BaseArriere> B = ecran_base();
  if (_perdu(!C, !B)) co_return;

  // 8. Le bilan.
  {
    const Bilan& b = C->dernier_bilan;
    int rentrees_n = 0;
    bool xp_ok = true;
    // The fate of the destroyed unit comes from its record if there is one, otherwise from its
    // line in the report. Either way it must read "perdue".
    std::string victime = etat_fiche(id_detruit);
    for (const LigneBilan& l : b.unites) {
      if (l.id == id_detruit && victime == "?") victime = l.etat;
      if (l.etat != "rentrée") continue;
      ++rentrees_n;
      // A returned unit must have gained at least the survival experience, within 0.01, and be
      // "pret" again. One exception makes the whole check fail.
      if (l.xp_apres < l.xp_avant + Campagne::XP_SURVIE - 0.01 || etat_fiche(l.id) != "pret") xp_ok = false;
    }
    const bool rentrees_ok = xp_ok && rentrees_n == n_dedans;
    // An absent unit has id 0 and reads "?", so this check needs both units to have really been
    // left behind, and the report to count two.
    const bool attente = etat_fiche(id_laissee) == "abandonnee" && etat_fiche(id_castor) == "abandonnee" &&
                         b.abandonnees == 2;
    const bool affiche = B->panneau_bilan() && B->panneau_bilan()->visible();
    // The conversion drops the decimals: 40.7 is compared as 40, but 39.9 as 39.
    const int rapporte = static_cast<int>(b.rapporte);
    _note("Retour à la base arrière : unités de la base rentrées, détruites perdues, abandonnées en attente (~10 min) au bilan",
          evacuation && bouton && fin && affiche && rentrees_ok && attente && b.resultat == "retrait" && rapporte == 40 &&
              victime == "perdue" && b.emplacement_perdu.empty() && !C->expedition.active,
          moteur::formater("(évacuation %s, bouton %s, fin %s, bilan affiché %s, %d rentrée(s) sur %d, abandonnées perdues %s, "
                           "victime « %s », rapporté %d, emplacement perdu « %s »)",
                           evacuation, bouton, fin, affiche, rentrees_n, n_dedans, attente, victime, rapporte,
                           b.emplacement_perdu));
    co_await _reel(0.5);
    co_await capture("t3_bilan_retour_expedition");
    if (B && B->btn_bilan_ok()) co_await _clic_bouton(*B->btn_bilan_ok());
  }
  if (_perdu(!C, !B)) co_return;

  // 9. Les réparations.
  {
    B->choisir("atelier");
    co_await _reel(0.3);
    if (_perdu(!C, !B)) co_return;
    const bool boutons = B->boutons_reparation().count(id_echo) && B->boutons_reparation().count(id_seconde);
    bool moitie = false;
    // Compares the kervo part of the repair with half the purchase price, within 1 to allow for
    // rounding. For a price of 75, half is 37.5, so 37 and 38 pass while 36 does not. Without a
    // record or a known vehicle type, moitie stays false.
    if (const FicheUnite* f = C->unite(id_echo))
      if (auto v = Campagne::VEHICULES.find(f->type); v != Campagne::VEHICULES.end())
        moitie = std::abs(kervo_de(C->cout_reparation(f->type)) - kervo_de(v->second.cout) / 2.0) <= 1.0;
    co_await capture("t3b_atelier_epaves_rapatriees");
    // Closes the chain opened in step 3: the convoy seen and both arrivals, then a repair button
    // for each wreck and the halved cost.
    _note("Épaves remorquées → convoi de la MSR vers l'arrière → à réparer à l'atelier (moitié du coût)",
          epaves_ok && boutons && moitie,
          texte_epaves + moteur::formater(", boutons de réparation %s, moitié du coût %s)", boutons, moitie));
    if (B) B->choisir("");
  }
  co_await _defaite_sauvegarde();
}

}  // namespace jeu
