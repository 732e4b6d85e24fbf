// Trois contrôles courts de l'expédition : la visite de la base arrière pendant la bataille (suspendue,
// un renfort poussé depuis la base, puis la même bataille reprise), le drone d'attaque (une frappe, le
// retour seul à la base déployable, la recharge) et la tourelle soufflée d'un char à carrousel.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/contient.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/noeud3d.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/modeles.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

using moteur::contient;

namespace {
using moteur::PI;
using LienU = moteur::Lien<const Unite>;

}  // namespace

// The battle is held through the link j from before the visit, so what is read after the return
// concerns the same object. The flags gathered during the visit (suspendu, choisi, file) are
// judged at the very end, together with those read once the fight is back on screen.
moteur::Tache<> RobotEssai::_bascule(moteur::Lien<const Logistique> L) {
  const char* const NOM =
      "Expédition : passer du champ de bataille à la base arrière et revenir sans l'arrêter, renfort poussé depuis la base";
  moteur::Arbre& a = *arbre();
  _annoncer({NOM});
  if (!jeu || !L || !C) {
    _non_joue(NOM, "pas de bataille d'expédition");
    co_return;
  }
  const moteur::Lien<const Principal> j = jeu;
  // La bataille libérée pendant la visite : le contrôle est noté, non joué.
  auto perdue = [&]() {
    // A link tests false once its target is gone, so this is asked again after waits, before j or
    // L is dereferenced. It writes the note itself, and the caller just has to leave.
    if (j && L) return false;
    _non_joue(NOM, "la bataille n'est plus là");
    return true;
  };
  const double t0 = j->temps();
  const std::uint64_t id_ecran = a.id_ecran_courant();
  if (const Interface* I = j->interface().get(); I && I->btn_visite)
    co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_visite));
  if (!co_await _attendre_base(id_ecran)) {
    _note("Expédition : passer à la base arrière et revenir", false, "(la base ne s'est pas ouverte)");
    _non_joue(NOM, "la base ne s'est pas ouverte");
    co_return;
  }
  co_await _reel(1.0);
  moteur::Lien<BaseArriere> B = ecran_base();
  // The battle must still hang in the tree with its processing disabled. Its clock may have gained
  // less than 0.6 s since t0, although a full real second was waited: from 50.0, a reading of 50.2
  // passes, while a battle left running at normal speed would be near 51 and fail.
  const bool suspendu = j && j->dans_arbre() && j->mode() == moteur::ModeTraitement::desactive &&
                        std::abs(j->temps() - t0) < 0.6 && B && B->en_visite() && B->btn_retour_combat() && C &&
                        C->expedition.active;

  // Un renfort poussé depuis la réserve.
  std::string type;
  int id = 0;
  bool choisi = false;
  if (const std::vector<FicheUnite*> reserve = C->reserve(); !reserve.empty()) {
    id = reserve.front()->id;
    type = reserve.front()->type;
    const auto v = Campagne::VEHICULES.find(type);
    // A type missing from the table counts as a crew of 0. One man more than the crew is asked
    // for, so a crew of 3 asks for 4, before the reinforcement button is pressed.
    const int equipage = v == Campagne::VEHICULES.end() ? 0 : v->second.equipage;
    _hommes_au_moins(equipage + 1);
    if (B && B->btn_renforts()) co_await _clic_bouton(*B->btn_renforts());
    co_await _reel(0.4);
    if (B)
      if (auto it = B->renfort_boutons().find(id); it != B->renfort_boutons().end() && it->second)
        co_await _clic_bouton(*it->second);
    // The sheet is looked up again by id, since the waits above may have outlived the earlier
    // pointer. Three records must then agree: the sheet's state, the side's list of replacements
    // (by type) and the expedition's list of pushed units (by id).
    const FicheUnite* f = C ? C->unite(id) : nullptr;
    choisi = f && f->etat == "engagee" && L && contient(L->camp(Unite::ARVEL).remplacements, type) &&
             contient(C->expedition.pousses, id);
  }
  co_await _reel(0.3);
  // The convoy text is searched for the vehicle's display name, not its type key. The question
  // mark stays when the type is not in the table.
  std::string nom_vehicule = "?";
  if (auto v = Campagne::VEHICULES.find(type); v != Campagne::VEHICULES.end()) nom_vehicule = v->second.nom;
  const std::string convois = B ? B->texte_convois() : "";
  const bool file = convois.find("En attente du prochain convoi") != std::string::npos &&
                    convois.find(nom_vehicule) != std::string::npos;
  co_await capture("retours_bascule_base_renforts");
  if (B && B->panneau_renforts())
    if (auto* f = dynamic_cast<moteur::Controle*>(B->panneau_renforts()->trouver_descendant("FermerRenforts")))
      co_await _clic_bouton(*f);
  if (B && B->btn_retour_combat()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_retour_combat()));
  co_await _image();
  co_await _image();
  // This test has to come before the adoption, which dereferences j.
  if (perdue()) co_return;
  _adopter(*j);
  base = nullptr;

  // Comparing addresses proves the return: a battle rebuilt on the same map would be another
  // object and fail here. The inherited mode shows that the suspension was lifted.
  const bool meme_carte =
      a.ecran_courant() == j.get() && j->mode() == moteur::ModeTraitement::herite && j->visible();
  const double t1 = j->temps();
  co_await _reel(0.8);
  if (perdue()) co_return;
  // The clock must gain more than 0.3 s over 0.8 s of real waiting, which leaves room for slow
  // frames: from 50.0 it has to pass 50.3.
  const bool reprend = j->temps() > t1 + 0.3;
  bool convoi_parti = false;
  // The cargo lists types, so the reinforcement is recognised by its type, in a convoy heading for
  // the front and not yet finished.
  for (const auto& cv : L->camp(Unite::ARVEL).convois)
    if (cv && cv->sens == "front" && cv->etat != "fini" && contient(cv->cargaison.remplacements, type))
      convoi_parti = true;
  co_await vue(L->camp(Unite::ARVEL).base_pos + v3(80, 0, 10), 260.0, -PI / 2.0 + 0.5);
  co_await _reel(0.4);
  co_await capture("retours_retour_au_combat");
  _note(NOM, suspendu && choisi && file && meme_carte && reprend && convoi_parti,
        moteur::formater("(combat suspendu pendant la visite %s, renfort %s choisi %s, file des convois %s, même carte "
                         "reprise %s, le temps reprend %s, convoi parti avec le renfort %s)",
                         suspendu, type, choisi, file, meme_carte, reprend, convoi_parti));
}

// One strike cycle is followed stage by stage, each starting from the state the previous one left:
// order, strike, empty return, refused order, recharge, new strike. Time is sped up during the
// long waits and set back to 1.0 before each loss test, so an early exit leaves the clock at
// normal speed.
moteur::Tache<> RobotEssai::_drone_attaque(moteur::Lien<const Logistique> L) {
  const char* const NOM =
      "Drone d'attaque (Frelon) : frappe, retourne seul à la base déployable, se recharge avant de frapper de nouveau";
  moteur::Arbre& a = *arbre();
  _annoncer({NOM});
  if (!jeu || !L || !jeu->terrain()) {
    _non_joue(NOM, "pas de bataille d'expédition");
    co_return;
  }
  const moteur::Lien<const Principal> j = jeu;
  LienU drone, cible;
  for (const Unite* u : jeu->liste_unites()) {
    if (!u->vivant) continue;
    // The loop runs to the end of the list: the last matching drone is kept, but the first
    // matching target.
    if (u->camp == Unite::ARVEL && u->type == "frelon" && u->drone()) drone = u;
    if (!cible && u->camp == Unite::KOSTRAVA && u->type == "furet") cible = u;
  }
  if (!drone || !cible) {
    _note(NOM, false, "(pas de Frelon ou de cible)");
    co_return;
  }
  // La bataille libérée ou le Frelon perdu en route : le contrôle est noté, non joué.
  auto perdu = [&]() {
    if (j && drone && L) return false;
    _non_joue(NOM, !j || !L ? "la bataille n'est plus là" : "le Frelon est perdu");
    return true;
  };
  const glm::vec3 bp = L->camp(Unite::ARVEL).base_pos;
  _teleporter(*cible, jeu->terrain()->libre_proche(bp + v3(190, 0, 40)));
  // The raised health lets the target take a strike and still show a measurable loss. pv0 is read
  // after this order, so damage counts from the raised value: falling from 5000 to 4600 gives 400,
  // above the 250 required at the end.
  _scene(Scene::sante, {&*cible}, 5000.0, false);
  const double pv0 = cible->pv;
  co_await vue(cible->position() + v3(-60, 0, 0), 300.0, -PI / 2.0 + 0.4);
  co_await _reel(0.2);
  if (perdu()) co_return;
  if (!cible) {
    _non_joue(NOM, "la cible est perdue avant l'ordre");
    co_return;
  }
  selectionner({drone.get()});
  co_await clic(moteur::BOUTON_DROIT, ecran(cible->position() + v3(0, 1, 0)));
  co_await _jeu(0.1);  // l'ordre part au pas suivant
  if (perdu()) co_return;
  // The order's name is not enough: the drone must also aim at this very target, so a click that
  // landed on another unit fails.
  const bool ordre_clic = drone->ordre() == "attaquer" && cible && drone->cible_ordre.get() == cible.get();

  a.regler_echelle_temps(4.0);
  const bool frappe = co_await attendre([&drone]() { return drone && drone->drone()->frappes >= 1; }, 60.0);
  a.regler_echelle_temps(1.0);
  if (perdu()) co_return;
  // A target destroyed or gone counts for its whole starting health, since there is no remaining
  // value to subtract.
  const double degats = cible && cible->vivant ? pv0 - cible->pv : pv0;
  // A missing presentation, model or charge gives false, so the stage fails rather than passing
  // for want of anything to look at.
  auto charge_cachee = [&drone]() {
    const RolePresentation* pr = drone->presentation();
    const auto* c = pr && pr->modele ? pr->modele->charge.get() : nullptr;
    return c && !c->visible();
  };
  const bool vide_retour = !drone->drone()->charge && drone->drone()->drone_etat() == "retour" && charge_cachee();
  // A coroutine lambda keeps its captures in the closure object, not in its own frame, so the
  // closure must outlive the suspended call. Here it is a local of this method, and each call is
  // awaited on the spot.
  auto vue_drone = [this, &drone](moteur::FermetureTenue) -> moteur::Tache<> {
    if (!drone) co_return;
    co_await vue(_sol_vers(drone->position()) + v3(0, 0, 90), 330.0, -PI / 2.0 + 0.5);
    co_await _reel(0.3);
  };
  co_await vue_drone(moteur::tenue(vue_drone));
  co_await capture("retours_drone_frappe_puis_retour");
  if (perdu()) co_return;

  selectionner({drone.get()});
  if (cible) ordre_attaquer(cible.get());
  co_await _jeu(0.1);
  if (perdu()) co_return;
  const bool refusee = drone->drone()->drone_etat() == "retour" && drone->ordre() != "attaquer";

  a.regler_echelle_temps(6.0);
  const bool recharge = co_await attendre([&drone]() { return drone && drone->drone()->drone_etat() == "recharge"; }, 80.0);
  a.regler_echelle_temps(1.0);
  if (perdu()) co_return;
  const bool pres_base = _dist2(drone->position(), L->camp(Unite::ARVEL).base_pos) < 140.0;
  co_await vue_drone(moteur::tenue(vue_drone));
  co_await capture("retours_drone_recharge_a_la_base");
  a.regler_echelle_temps(6.0);
  const bool recharge_faite = co_await attendre(
      [&drone]() { return drone && drone->drone()->drone_etat() == "pret" && drone->drone()->charge; }, 45.0);
  a.regler_echelle_temps(1.0);
  if (perdu()) co_return;
  // La nouvelle frappe demandée et le drone rendu à son attente, par la porte.
  bool refrappe = drone->drone()->charge;
  if (cible && cible->vivant) {
    // Inside this block the name hides the boolean of the same name; the final note still reads
    // the boolean. An empty refusal means the order was accepted.
    Ordre frappe = Ordre::de_scene(Scene::frappe_drone, {drone});
    frappe.cible = cible;
    refrappe = _scene(std::move(frappe)).refus.empty();
  }
  _scene(Scene::drone_pret, {&*drone});
  if (cible && jeu->terrain()) {
    _scene(Scene::sante, {&*cible}, cible->pv_max, false);
    _teleporter(*cible, jeu->terrain()->libre_proche(v3(600, 0, -300)));
  }
  _note(NOM,
        ordre_clic && frappe && degats > 250.0 && vide_retour && refusee && recharge && pres_base && recharge_faite &&
            refrappe,
        moteur::formater("(ordre au clic droit %s, frappe %s : %d dégâts, vide et en retour %s, nouvelle frappe refusée %s, "
                         "recharge à la base %s, rechargé %s, peut refrapper %s)",
                         ordre_clic, frappe, static_cast<int>(degats), vide_retour, refusee, recharge && pres_base,
                         recharge_faite, refrappe));
}

// The irreparable rule is first measured by repeated draws on the living tank, then the tank is
// destroyed and the turret's flight is read from its presentation.
moteur::Tache<> RobotEssai::_tourelle_ejectee(moteur::Lien<const Logistique> L) {
  const char* const NOM =
      "Blindé lourd à carrousel détruit : tourelle éjectée très loin en tournoyant, gerbe de feu, +30 % d'irréparable";
  _annoncer({NOM});
  if (!jeu || !L || !jeu->terrain()) {
    _non_joue(NOM, "pas de bataille d'expédition");
    co_return;
  }
  const moteur::Lien<const Principal> j = jeu;
  std::vector<const Unite*> tarkans;
  // This raw pointer is last used in the draws below, before the first wait. The tank, needed
  // across waits, is held by a link instead.
  const Unite* reference = nullptr;
  for (const Unite* u : jeu->liste_unites()) {
    if (!u->vivant) continue;
    if (u->camp == Unite::KOSTRAVA && u->type == "tarkan") tarkans.push_back(u);
    if (!reference && u->type == "bastion") reference = u;
  }
  if (tarkans.empty()) {
    _note("Tourelle éjectée (blindé lourd à carrousel)", false, "(plus de Tarkan)");
    co_return;
  }
  const LienU tank = tarkans.back();
  // La bataille libérée ou le Tarkan parti de la liste : le contrôle est noté, non joué.
  auto perdu = [&]() {
    if (j && tank && j->terrain()) return false;
    _non_joue(NOM, !j || !j->terrain() ? "la bataille n'est plus là" : "le Tarkan n'est plus là");
    return true;
  };
  constexpr int TIRAGES = 4000;
  int n_tk = 0, n_bs = 0;
  for (int i = 0; i < TIRAGES; ++i) {
    if (tank->est_irreparable(0.0, hasard())) ++n_tk;
    if (reference && reference->est_irreparable(0.0, hasard())) ++n_bs;
  }
  const double part = static_cast<double>(n_tk) / TIRAGES;
  // With 4000 draws the standard error stays under 0.008, so a gap of 0.03 is very unlikely by
  // chance: 1160 positive draws give 0.29. One positive draw for the reference is enough to fail.
  // Past the threshold a single draw is made, so the answer there must not depend on luck.
  const bool regle = std::abs(part - Unite::CHANCE_CARROUSEL) < 0.03 && n_bs == 0 &&
                     tank->est_irreparable(Unite::PALIER_IRREPARABLE * tank->pv_max + 1.0, hasard());

  _teleporter(*tank, jeu->terrain()->libre_proche(L->camp(Unite::ARVEL).base_pos + v3(170, 0, -70)));
  co_await vue(tank->position() + v3(0, 0, 35), 120.0, -PI / 2.0 + 0.6);
  co_await _reel(0.3);
  if (perdu()) co_return;
  _frapper(*tank, 99999.0, tank->position() + v3(-30, 0, 0), nullptr);
  const RolePresentation* pr = tank->presentation();
  // The flame jet is read right after the blow, before any wait.
  const bool gerbe = pr && pr->jet_feu.valide();
  co_await _reel(0.75);
  co_await capture("retours_tourelle_ejectee");
  co_await _jeu(3.5);
  if (perdu()) co_return;
  // The presentation is fetched again because the tank may have changed during the waits.
  pr = tank->presentation();
  double distance = 0.0, sommet = pr ? pr->tourelle_sommet : 0.0;
  bool presente = false, au_sol = false;
  if (auto* t = pr ? dynamic_cast<const moteur::Noeud3D*>(pr->tourelle_ejectee.get()) : nullptr) {
    presente = true;
    const glm::vec3 p = t->position_globale();
    // Distance is measured on the ground plane: offsets of 12 and 16 m give 20 m, inside the
    // accepted range of 14.5 to 41. Height is compared with the terrain under the turret, so a
    // slope does not distort the result.
    distance = glm::length(glm::vec2(p.x, p.z) - tank->pos2d());
    au_sol = std::abs(p.y - jeu->terrain()->hauteur(p.x, p.z)) < 2.5;
  }
  const bool caisse = tank->irreparable && pr && pr->pivot && pr->pivot->visible() && pr->debris &&
                      pr->debris->nombre_enfants() > 15;
  co_await vue(tank->position() + v3(0, 0, 40), 140.0, -PI / 2.0 + 0.6);
  co_await _reel(0.3);
  co_await capture("retours_tourelle_au_sol");
  _note(NOM,
        regle && gerbe && presente && sommet >= 15.0 && distance >= 14.5 && distance <= 41.0 && au_sol && caisse,
        moteur::formater("(irréparable au coup juste mortel : Tarkan %d %% pour %d %% prévus, Bastion %d ; gerbe de feu %s ; "
                         "tourelle montée à %.0f m, retombée à %.0f m, au sol %s ; caisse calcinée et débris %s)",
                         static_cast<int>(std::lround(part * 100.0)),
                         static_cast<int>(std::lround(Unite::CHANCE_CARROUSEL * 100.0)), n_bs, gerbe, sommet, distance,
                         au_sol, caisse));
}

}  // namespace jeu
