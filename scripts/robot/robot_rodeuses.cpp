// Robot d'essai : munitions rôdeuses sur la carte. Lancée d'un Furet au bouton puis d'un toucher sur la
// zone, elle choisit seule sa cible (le blindé avant le camion, jamais un véhicule de reconnaissance),
// ne sert qu'une fois, épargne une cible qui a un civil à côté, tombe quand l'Écho ennemi coupe sa
// liaison, se fait abattre, s'autodétruit au bout de son autonomie et, en expédition, coûte des matières.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/speciales.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/logistique/civils.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
using moteur::formater;

// Distance on the ground: the height y is left out, so a munition in flight can be compared with a
// target or a zone below it. From (0, 50, 0) to (3, 0, 4) it gives 5.
double sol(glm::vec3 a, glm::vec3 b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

std::string nom_ou(const Unite* u, const char* sinon) { return u ? u->nom : std::string(sinon); }
}  // namespace

// Plays the sections in order on one battle, with a single `_note` per label. Each co_await lets
// the game run, so the links are tested again with `tenu()` before units are used further; on
// failure the labels not yet noted are passed to `perdu`. Sections share the launcher, the Tarkan,
// the zones and the cumulative lists in `sp`, so their order matters.
moteur::Tache<> RobotEssai::_rodeuses_carte() {
  static const char* const CHOIX =
      "Rôdeuses : lancée par un Furet (bouton puis zone), elle choisit SEULE sa cible — le blindé avant le camion et "
      "le Furet ; usage unique";
  static const char* const CIVIL = "Rôdeuses : elles évitent les civils (le char a un civil à côté : elle frappe le camion)";
  static const char* const BROUILLEE =
      "Rôdeuses : brouillées par l'Écho ennemi, elles perdent la liaison et s'écrasent sans frapper";
  static const char* const ABATTUE =
      "Rôdeuses : abattues par la défense antiaérienne (mitrailleuse du Furet ennemi) ; elle ignore le Furet (ni "
      "blindé, ni artillerie, ni camion)";
  const auto& R = Factions::RODEUSE;
  Quantites prix_txt;
  for (const auto& [r, n] : Factions::cout_rodeuse(faction_joueur())) prix_txt.emplace_back(r, n);
  const std::string AUTONOMIE =
      formater("Rôdeuses : %d s d'autonomie puis autodestruction ; en expédition chaque lancement coûte %s (refusé "
               "sans les matières)",
               static_cast<int>(R.duree), Campagne::cout_txt(prix_txt));
  const moteur::Lien<const Principal> j = jeu;
  const moteur::Lien<const Speciales> sp = j ? j->speciales() : nullptr;
  const moteur::Lien<const Terrain> t = j ? j->terrain() : nullptr;
  const moteur::Lien<const Civils> cv = j ? j->civils() : nullptr;
  // A lambda rather than a stored bool: it reads the links afresh at each call, since the battle
  // can end during a wait.
  auto partie = [&] { return j && sp && t && cv && j->capacites(); };
  moteur::Arbre* a = arbre();
  auto echelle = [a](double e) {
    if (a) a->regler_echelle_temps(e);
  };
  const std::vector<const Unite*> furets = unites(Unite::ARVEL, "furet");
  // With no Furet on the Arvel side the link stays empty, `tenu()` fails and the five labels are
  // noted as failed at once.
  const moteur::Lien<const Unite> lanceur = furets.empty() ? nullptr : furets.front();
  const moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  const moteur::Lien<const Unite> castor = _ennemi("castor");
  const moteur::Lien<const Unite> e_furet = _ennemi("furet");
  const moteur::Lien<const Unite> echo = _ennemi("echo");
  // Tests the links, not `vivant`: a unit that is dead but still linked does not stop the robot.
  auto tenu = [&] { return partie() && lanceur && tarkan && castor && e_furet && echo; };
  // The caller gives only the labels that have no note yet. The list therefore shrinks by one
  // after each section, from five labels down to AUTONOMIE alone.
  auto perdu = [this](std::vector<std::string> restants) {
    for (const std::string& n : restants) _note(n, false, "(la bataille ou une unité de l'essai a disparu)");
  };
  if (!tenu()) {
    perdu({CHOIX, CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
    co_return;
  }

  // --- La scène ---
  _teleporter(*echo, _libre_pres({680.0f, 0.0f, -300.0f}));
  int k = 0;
  // Sends the other mobile ground enemies far from the zones, so that the target choice is between
  // the units placed by hand. k advances only for a unit really moved, which lines them up at z =
  // 150, 175, 200 and so on.
  for (const Unite* u : j->liste_unites()) {
    if (u->camp != Unite::KOSTRAVA || !u->vivant || u->aerien || u->est_fixe()) continue;
    if (u == tarkan.get() || u == castor.get() || u == e_furet.get() || u == echo.get()) continue;
    _teleporter(*u, _libre_pres({660.0f, 0.0f, 150.0f + 25.0f * static_cast<float>(k++)}));
  }
  for (const Unite* o : unites(Unite::ARVEL, "ombres")) _teleporter(*o, _libre_pres({-700.0f, 0.0f, 650.0f}));
  {
    const UnitesLues l = j->liste_unites();
    _scene(Scene::marques, std::vector<const Unite*>(l.begin(), l.end()));
  }
  for (const Unite* u : {tarkan.get(), castor.get(), e_furet.get()}) {
    _scene(Scene::sante, {&*u}, u->pv_max, false);
    _scene(Scene::capteur, {&*u}, 0.0, true);
  }
  // Reference point of the first two sections. The Tarkan, the castor and the enemy Furet are
  // placed about 30, 32 and 34 units from it, before `_libre_pres` adjusts them, so distance to
  // the centre hardly separates the candidates.
  const glm::vec3 zone1 = _libre_pres({-150.0f, 0.0f, -330.0f});
  _teleporter(*tarkan, _libre_pres(zone1 + glm::vec3(30.0f, 0.0f, 0.0f)));
  _teleporter(*castor, _libre_pres(zone1 + glm::vec3(-20.0f, 0.0f, 25.0f)));
  _teleporter(*e_furet, _libre_pres(zone1 + glm::vec3(-15.0f, 0.0f, -30.0f)));
  _teleporter(*lanceur, _libre_pres(zone1 + glm::vec3(-380.0f, 0.0f, 40.0f)));
  co_await _jeu(0.5);
  if (!tenu()) co_return perdu({CHOIX, CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  selectionner({lanceur.get()});
  // This view must come before the touch on the zone, because `ecran(zone1)` turns a ground point
  // into a screen point.
  co_await vue(zone1 + glm::vec3(-200.0f, 0.0f, 0.0f), 420.0, -moteur::PI / 2.0 + 0.3);
  _propre();
  co_await _reel(0.4);
  if (!tenu()) co_return perdu({CHOIX, CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});

  // --- Au bouton puis sur la zone ; elle choisit sa cible ; une seule munition ---
  const int avant = lanceur->rodeuses;
  moteur::Bouton* b_rod = barre_actions_de(j.get())->btn_rodeuse.get();
  // A button that is missing or hidden is not clicked. The run goes on and the CHOIX note fails
  // through this flag.
  const bool bouton = b_rod && b_rod->visible_dans_arbre();
  if (bouton) co_await _clic_bouton(*b_rod);
  // Read between the two clicks, while the zone is still awaited. `j` is tested again because the
  // click on the button has suspended the task.
  const bool mode_zone = j && j->capacites() && j->attend(Attente::rodeuse);
  co_await clic(moteur::BOUTON_GAUCHE, ecran(zone1));
  // Le lancement part par la porte des ordres : au pas suivant.
  co_await _jeu(0.1);
  if (!tenu()) co_return perdu({CHOIX, CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  // La dernière de ce Furet qui vise près de la zone.
  moteur::Lien<const Unite> m1;
  // There is no break, so the last match in the list wins. The 60-unit radius serves only to find
  // the munition; the verdict below asks for 30. One aimed 45 units away is thus found, then makes
  // `lancee` false.
  for (const Unite* u : j->liste_unites()) {
    const RoleRodeuse* ro = u->rodeuse();
    if (u->type == "rodeuse" && u->vivant && ro && ro->rod_lanceur == lanceur->nom && sol(ro->rod_zone, zone1) <= 60.0)
      m1 = u;
  }
  // The stock must drop by exactly one, for instance from 1 to 0: a launch that costs nothing or
  // takes two munitions fails.
  const bool lancee =
      m1 && avant - lanceur->rodeuses == 1 && m1->rodeuse() && sol(m1->rodeuse()->rod_zone, zone1) <= 30.0;
  co_await _reel(0.2);
  if (!tenu()) co_return perdu({CHOIX, CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  // The button is fetched again from the bar, as the pointer read before the waits may no longer
  // be current. Absent or hidden both count as no button.
  const bool plus_de_bouton = !(b_rod = barre_actions_de(j.get())->btn_rodeuse.get()) || !b_rod->visible_dans_arbre();
  // Taken before the dive, as the starting point for the damage computed after the impact.
  const double pv_tarkan = tarkan->pv;
  // Also guards the calls to `rodeuse()` that follow it: a link that is empty, dead, withdrawn or
  // without the role gives false.
  auto en_vol = [](const moteur::Lien<const Unite>& m) { return m && m->vivant && !m->retiree && m->rodeuse(); };
  echelle(3.0);
  // Time runs three times faster for the approach and returns to normal before the `tenu()` test,
  // so leaving early does not keep the game accelerated. Stopping within 90 units of the target
  // leaves time to take the picture before the hit.
  const bool plonge = co_await attendre(
      [&m1, &en_vol] {
        if (!en_vol(m1)) return false;
        const RoleRodeuse& ro = *m1->rodeuse();
        const Unite* c = ro.rod_cible.get();
        return ro.rod_etat == "plongee" && c && sol(m1->position(), c->position()) <= 90.0;
      },
      60.0, 0.05);
  echelle(1.0);
  if (!tenu()) co_return perdu({CHOIX, CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  // The target is copied into its own link while the munition still exists; after the impact it
  // might no longer be readable through `m1`.
  const moteur::Lien<const Unite> choix = m1 && m1->rodeuse() ? m1->rodeuse()->rod_cible.get() : nullptr;
  co_await vue(zone1, 150.0, -moteur::PI / 2.0 + 0.5);
  co_await capture("rodeuses_plongee_cible_choisie");
  echelle(2.0);
  // Relies on `impacts` being empty when the robot starts, as does the `front()` below. Later
  // sections compare with a saved size instead.
  co_await attendre([&sp] { return sp && !sp->impacts.empty(); }, 20.0, 0.02);
  echelle(1.0);
  co_await _reel(0.25);
  co_await capture("rodeuses_impact_blinde");
  if (!tenu()) co_return perdu({CHOIX, CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  const bool impact_tarkan = !sp->impacts.empty() && sp->impacts.front().type == "tarkan";
  const double degats = pv_tarkan - tarkan->pv;
  // An empty link from `_lancer_rodeuse` means that nothing was launched. The stock has not been
  // refilled since the first launch, which is what makes the refusal expected.
  const bool relance_refusee = !co_await _lancer_rodeuse(lanceur, zone1);
  if (!tenu()) co_return perdu({CHOIX, CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  _note(CHOIX,
        bouton && mode_zone && lancee && plus_de_bouton && plonge && choix.get() == tarkan.get() && impact_tarkan &&
            degats > 150.0 && relance_refusee,
        formater("(bouton %s, mode zone %s, lancée %s, plus de munition %s, cible choisie %s, impact %s : %d dégâts, "
                 "relance sans munition refusée %s)",
                 bouton, mode_zone, lancee, plus_de_bouton, nom_ou(choix.get(), "aucune"), impact_tarkan,
                 static_cast<int>(degats), relance_refusee));

  // --- Un civil à côté du char ---
  _scene(Scene::sante, {&*tarkan}, tarkan->pv_max, false);
  _teleporter(*tarkan, _libre_pres(zone1 + glm::vec3(30.0f, 0.0f, 0.0f)));
  _scene(Scene::feu_libre, {&*tarkan}, -1.0);
  // If no living pedestrian is found the link stays empty, `indemne` ends up false and the CIVIL
  // note fails instead of passing without a witness.
  moteur::Lien<const Civil> temoin;
  for (const Civil* c : cv->liste())
    if (c->pieton() && c->etat != "mort") {
      temoin = c;
      break;
    }
  if (temoin) _civil(*temoin, true, "marche", _libre_pres(tarkan->position() + glm::vec3(0.0f, 0.0f, 6.0f)));
  _scene(Scene::sante, {&*castor}, castor->pv_max, false);
  // Puts the truck some 117 units from the Tarkan, so that the civilian standing 6 units from the
  // tank is not beside the truck too.
  _teleporter(*castor, _libre_pres(zone1 + glm::vec3(-70.0f, 0.0f, 60.0f)));
  _scene(Scene::rodeuses, {&*lanceur}, 1.0);
  // `evitees` and `impacts` keep what the first section recorded. Only the growth from these
  // values belongs to this launch: with one impact already listed, the wait ends at two.
  const int evitees0 = sp->evitees;
  const std::size_t impacts0 = sp->impacts.size();
  auto etat_civil = [&temoin] { return temoin ? temoin->etat : std::string("absent"); };
  auto d_civil = [&temoin, &tarkan] { return temoin && tarkan ? sol(temoin->position(), tarkan->position()) : -1.0; };
  moteur::journal(formater("essai rôdeuse/civil : civil %s à %.1f m du Tarkan, proche %s", etat_civil(), d_civil(),
                           cv->proche(tarkan->position(), R.civils)));
  const moteur::Lien<const Unite> m2 = co_await _lancer_rodeuse(lanceur, zone1);
  if (!tenu()) co_return perdu({CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  echelle(3.0);
  co_await attendre([&sp, impacts0] { return sp && sp->impacts.size() > impacts0; }, 70.0, 0.05);
  echelle(1.0);
  if (!tenu()) co_return perdu({CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  // Points into the live list, so it is used only up to the next co_await. The type is copied into
  // a string because the note needs it after the capture.
  const ImpactRodeuse* nouvel = sp->impacts.size() > impacts0 ? &sp->impacts.back() : nullptr;
  const std::string type_impact = nouvel ? nouvel->type : std::string("aucun");
  moteur::journal(formater("essai rôdeuse/civil après : civil %s à %.1f m du Tarkan, cible %s", etat_civil(), d_civil(),
                           nouvel ? nom_ou(nouvel->cible.get(), "aucune") : std::string("aucune")));
  co_await vue(zone1 + glm::vec3(-30.0f, 0.0f, 30.0f), 170.0, -moteur::PI / 2.0 + 0.5);
  _propre();
  co_await _reel(0.2);
  co_await capture("rodeuses_evite_civil_frappe_camion");
  if (!tenu()) co_return perdu({CIVIL, BROUILLEE, ABATTUE, AUTONOMIE});
  if (temoin) _civil(*temoin, false);
  const bool indemne = temoin && temoin->etat != "mort";
  _note(CIVIL, m2.valide() && type_impact == "castor" && sp->evitees > evitees0 && indemne,
        formater("(impact sur %s, cibles écartées pour un civil %d, civil indemne %s)", type_impact,
                 sp->evitees - evitees0, indemne));

  // --- Brouillée par l'Écho ---
  const glm::vec3 zone3 = _libre_pres({-100.0f, 0.0f, 300.0f});
  // The Tarkan is also put 40 units from the zone: a valid target is within reach, so the absence
  // of impact says something about the jamming.
  _teleporter(*echo, _libre_pres(zone3 + glm::vec3(40.0f, 0.0f, 0.0f)));
  _scene(Scene::sante, {&*tarkan}, tarkan->pv_max, false);
  _teleporter(*tarkan, _libre_pres(zone3 + glm::vec3(0.0f, 0.0f, 40.0f)));
  _teleporter(*lanceur, _libre_pres(zone3 + glm::vec3(-420.0f, 0.0f, 0.0f)));
  _scene(Scene::rodeuses, {&*lanceur}, 1.0);
  std::size_t pertes0 = sp->perdues.size();
  const std::size_t impacts3 = sp->impacts.size();
  const moteur::Lien<const Unite> m3 = co_await _lancer_rodeuse(lanceur, zone3);
  if (!tenu()) co_return perdu({BROUILLEE, ABATTUE, AUTONOMIE});
  echelle(3.0);
  const bool brouillee = co_await attendre([&m3, &en_vol] { return en_vol(m3) && m3->brouille; }, 40.0, 0.05);
  echelle(1.0);
  if (!tenu()) co_return perdu({BROUILLEE, ABATTUE, AUTONOMIE});
  // The munition may already have fallen by now, in which case the camera looks at the zone.
  co_await vue(en_vol(m3) ? m3->position() : zone3, 260.0, -moteur::PI / 2.0 + 0.4);
  _propre();
  co_await _reel(0.3);
  co_await capture("rodeuses_brouillee_par_echo");
  echelle(3.0);
  const bool perdue =
      co_await attendre([&sp, pertes0] { return sp && sp->perdues.size() > pertes0; }, 20.0, 0.05);
  echelle(1.0);
  if (!tenu()) co_return perdu({BROUILLEE, ABATTUE, AUTONOMIE});
  // `back()` is read only when a new loss has been seen, which guarantees that the list has an
  // entry.
  const std::string cause = perdue ? sp->perdues.back().cause : std::string();
  // Sends the Écho away again, otherwise it could jam the launches of the next sections.
  _teleporter(*echo, _libre_pres({680.0f, 0.0f, -300.0f}));
  const bool sans_impact = sp->impacts.size() == impacts3;
  _note(BROUILLEE, brouillee && perdue && cause == "brouillee" && sans_impact,
        formater("(brouillée %s, perdue %s « %s », aucun impact %s)", brouillee, perdue, cause, sans_impact));

  // --- Abattue par la mitrailleuse du Furet ennemi ---
  const glm::vec3 zone4 = _libre_pres({-250.0f, 0.0f, -150.0f});
  _scene(Scene::sante, {&*e_furet}, e_furet->pv_max, false);
  // The enemy Furet needs ammunition to shoot. It stands on the zone itself, with the Tarkan and
  // the castor about 1000 units away.
  _scene(Scene::munitions, {&*e_furet}, e_furet->munitions_max);
  _teleporter(*e_furet, zone4);
  _teleporter(*tarkan, _libre_pres({650.0f, 0.0f, 300.0f}));
  _teleporter(*castor, _libre_pres({680.0f, 0.0f, 340.0f}));
  _teleporter(*lanceur, _libre_pres(zone4 + glm::vec3(-400.0f, 0.0f, 0.0f)));
  _scene(Scene::rodeuses, {&*lanceur}, 1.0);
  const moteur::Lien<const Unite> m4 = co_await _lancer_rodeuse(lanceur, zone4);
  if (!tenu()) co_return perdu({ABATTUE, AUTONOMIE});
  _tir(false, true);
  echelle(3.0);
  // Dead but not yet withdrawn is the state looked for. A munition that is withdrawn, or whose
  // link empties first, does not count as shot down.
  const bool abattue = co_await attendre([&m4] { return m4 && !m4->vivant && !m4->retiree; }, 60.0, 0.05);
  echelle(1.0);
  if (!tenu()) co_return perdu({ABATTUE, AUTONOMIE});
  _tir(false, false);
  const Unite* choix4 = m4 && m4->rodeuse() ? m4->rodeuse()->rod_cible.get() : nullptr;
  // Both the firing target and the role's own target must be empty. If `m4` has disappeared, this
  // is false, not true by default.
  const bool ignore = m4 && !m4->cible_tir.valide() && !choix4;
  _note(ABATTUE, abattue && ignore, formater("(abattue %s, cible choisie %s)", abattue, nom_ou(choix4, "aucune")));

  // --- Autonomie, puis le coût en expédition ---
  _scene(Scene::rodeuses, {&*lanceur}, 2.0);
  const glm::vec3 loin = _libre_pres({-400.0f, 0.0f, 400.0f});
  pertes0 = sp->perdues.size();
  // Passing the full duration less one second brings the end close enough for the wait of 4 below.
  // If the launch fails, no order is sent and the wait normally expires.
  if (const moteur::Lien<const Unite> m5 = co_await _lancer_rodeuse(lanceur, loin))
    _scene(Scene::autonomie, {m5.get()}, R.duree - 1.0);
  if (!tenu()) co_return perdu({AUTONOMIE});
  const bool finie = co_await attendre([&sp, pertes0] { return sp && sp->perdues.size() > pertes0; }, 4.0, 0.05);
  if (!tenu()) co_return perdu({AUTONOMIE});
  const std::string cause_fin = finie ? sp->perdues.back().cause : std::string();
  const bool autodetruite = finie && cause_fin == "autonomie";
  // Both stay false when the battle has no campaign, and the AUTONOMIE note then fails.
  bool payee = false, refusee = false;
  const Campagne* C = j->campagne().get();
  if (C) {
    const CoutRessources cout = Factions::cout_rodeuse(faction_joueur());
    auto prix = [&cout](const char* r) {
      const auto it = cout.find(r);
      return it == cout.end() ? 0.0 : it->second;
    };
    // La base que la bataille lit, et la bataille tenue pour une expédition, par la mise en scène.
    auto base = [this](const char* r, double q) {
      // The order has no field of its own here for a quantity: `nom` carries the resource and
      // `rayon` the amount.
      Ordre o = Ordre::de_scene(Scene::base_ressource);
      o.nom = r;
      o.rayon = q;
      _scene(std::move(o));
    };
    base("composants", 50.0);
    base("terres_rares", 20.0);
    _scene(Scene::expedition, {}, 0.0, true);
    const moteur::Lien<const Unite> m6 = co_await _lancer_rodeuse(lanceur, loin);
    if (!tenu()) co_return perdu({AUTONOMIE});
    auto en_base = [C](const char* r) {
      const auto i = C->ressources.find(r);
      return i == C->ressources.end() ? 0.0 : i->second;
    };
    // Checks that the base lost exactly the price. If the price were 5 composants, 45 would remain
    // and 50 - 45 - 5 gives 0; the 0.01 margin absorbs rounding.
    payee = m6 && std::abs(50.0 - en_base("composants") - prix("composants")) < 0.01 &&
            std::abs(20.0 - en_base("terres_rares") - prix("terres_rares")) < 0.01;
    base("terres_rares", 0.0);
    // One munition is put back so that the refusal can come from the missing material and not from
    // an empty stock.
    _scene(Scene::rodeuses, {&*lanceur}, 1.0);
    refusee = !co_await _lancer_rodeuse(lanceur, zone4);
    if (!tenu()) co_return perdu({AUTONOMIE});
    // A refused launch must also leave the munition with the launcher.
    refusee = refusee && lanceur->rodeuses == 1;
    _scene(Scene::expedition, {}, 0.0, false);
    if (m6) _scene(Scene::retirer, {m6.get()});
  }
  _note(AUTONOMIE, autodetruite && payee && refusee,
        formater("(autodestruction %s « %s », payée %s, refusée sans terres rares %s)", autodetruite, cause_fin, payee,
                 refusee));
}

}  // namespace jeu
