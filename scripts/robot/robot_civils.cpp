// Robot d'essai : civils et forces spéciales. La répartition des capacités entre factions, la
// réputation à la base arrière, puis sur la carte : habitants et voitures, tir retenu près d'un
// civil, pénalités, renseignement des habitants, fuite, tir explicite sur un civil ; ensuite les forces
// spéciales (robot_speciales.cpp) et les munitions rôdeuses (robot_rodeuses.cpp).
#include <algorithm>
#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/appui/capacites.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::formater;

// Horizontal distance: the height y is ignored, so a point on a slope and one at its foot can
// count as close. The subtraction is done in double.
double sol(glm::vec3 a, glm::vec3 b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

// Copies the costs in the sorted key order of std::map, which makes the cost text in the report
// stable from one run to the next.
Quantites en_ordre(const std::map<std::string, double>& m) { return Quantites(m.begin(), m.end()); }
}  // namespace

// Runs in a fixed order: faction tables, then the rear base, then the quick game and its three map
// scenarios. The base part needs C, the campaign; without it those checks are noted as failed and
// the run still goes on to the map.
moteur::Tache<> RobotEssai::_civils_speciales() {
  _annoncer(CONTROLES.at("_civils_speciales"));
  // Qui a quoi.
  std::vector<std::string> sf, rod;
  // Walking Factions::ORDRE fixes the order in which sf and rod are filled. The comparison with
  // literal lists further down depends on it: the same factions in another order would fail.
  for (const std::string& f : Factions::ORDRE) {
    const Faction& d = Factions::d(f);
    // Having the capability is not enough: the faction must also list "ombres" among its units.
    // Rodeuses follow the same idea with a launcher list that is not empty.
    if (Factions::a_capacite("speciales", f) && std::count(d.unites.begin(), d.unites.end(), "ombres") > 0)
      sf.push_back(f);
    if (Factions::a_capacite("rodeuses", f) && !d.lanceurs.empty()) rod.push_back(f);
  }
  const CoutRessources c_shenlan = Factions::cout_rodeuse("shenlan"), c_arvel = Factions::cout_rodeuse("arvel");
  // A resource absent from the cost counts as 0, and find avoids adding an entry to the map that
  // is being read.
  auto compo = [](const CoutRessources& c) {
    const auto it = c.find("composants");
    return it == c.end() ? 0.0 : it->second;
  };
  // Stays false when there is no campaign, which makes the whole distribution check fail.
  bool atelier = false;
  if (C) {
    const auto v = C->vehicules_faction();
    atelier = std::find(v.begin(), v.end(), "ombres") != v.end();
  }
  // Both lists must match exactly, so one faction too many fails as surely as one missing. The
  // cost of Shenlan must be strictly below that of Arvel in "composants".
  const bool repartition = sf == std::vector<std::string>{"zarakh", "arvel", "vargen"} &&
                           rod == std::vector<std::string>{"arvel", "vargen", "shenlan"} &&
                           compo(c_shenlan) < compo(c_arvel) && atelier;
  _note("Répartition : forces spéciales (Zarakh, Arvel, Vargen), munitions rôdeuses (Arvel, Vargen, Shenlan ; moins "
        "chères pour Shenlan)",
        repartition,
        formater("(forces spéciales %s, rôdeuses %s, coût Arvel %s / Shenlan %s, Ombres à l'atelier d'Arvel %s)",
                 liste_texte(sf), liste_texte(rod), Campagne::cout_txt(en_ordre(c_arvel)),
                 Campagne::cout_txt(en_ordre(c_shenlan)), atelier));
  // Recrutement et pénalité à la base arrière.
  if (C) {
    // Two recruiting runs of 60 s, one at reputation 100 and one at 50. Both start from 5 men, so
    // the gain is the final number minus 5 and the two gains can be compared.
    C->ressources["rations"] = 300.0;
    C->hommes = 5.0;
    C->reputation = 100.0;
    _avancer_base(60.0);
    const double g100 = C->hommes - 5.0;
    C->hommes = 5.0;
    C->reputation = 50.0;
    _avancer_base(60.0);
    const double g50 = C->hommes - 5.0;
    C->reputation = 100.0;
    // Stocks are read just before the penalty and reputation is back at 100. One dead and one
    // wounded must then leave 100 − 5 − 2 = 93, with 30 kervo and 15 carburant taken.
    const double k0 = C->ressources["kervo"], c0 = C->ressources["carburant"];
    const Stock pris = C->penalite_civils(1, 1);
    const bool penalite = std::abs(k0 - C->ressources["kervo"] - 30.0) < 0.01 &&
                          std::abs(c0 - C->ressources["carburant"] - 15.0) < 0.01 &&
                          std::abs(C->reputation - 93.0) < 0.01;
    // The floor of 0.001 avoids a division by zero when nobody was recruited at reputation 100.
    // The expected ratio is 0.75: for example 4 recruits at 100 against 3 at 50.
    const double ratio = g50 / std::max(g100, 0.001);
    // Keeps the order of CONFISCATION_TUE and skips the resources that penalite_civils did not
    // return; an empty list is printed as "rien".
    Quantites q;
    for (const auto& [r, taux] : Campagne::CONFISCATION_TUE)
      if (auto it = pris.find(r); it != pris.end()) q.emplace_back(r, it->second);
    _note("Civils, base arrière : réputation (−5 par tué, −2 par blessé), matières confisquées, recrutement ralenti",
          penalite && std::abs(ratio - 0.75) < 0.03,
          formater("(1 tué + 1 blessé : réputation 100 → %d, confisqué %s ; recrues en 60 s : %s à 100, %s à 50 de "
                   "réputation, ×%.2f)",
                   static_cast<long>(std::lround(C->reputation)), q.empty() ? std::string("rien") : Campagne::cout_txt(q),
                   Campagne::nombre(g100), Campagne::nombre(g50), ratio));
  } else {
    _note("Civils, base arrière : réputation (−5 par tué, −2 par blessé), matières confisquées, recrutement ralenti",
          false, "(pas de base arrière)");
  }
  // L'image, puis la réputation remise et la base sauvée.
  co_await _reel(0.3);
  // Taken before reputation is put back to 100, so that the picture shows the lowered value.
  co_await capture("civils_base_reputation");
  if (C) {
    C->reputation = 100.0;
    C->sauvegarder();
  }
  // La partie rapide.
  moteur::Arbre* a = arbre();
  // The screen id has to be read before the click, because _attendre_combat is given the id of the
  // screen being left. If the button is missing no click is made, and a failed wait ends the
  // scenario with a failed note.
  const std::uint64_t id = a ? a->id_ecran_courant() : 0;
  if (BaseArriere* B = ecran_base(); B && B->btn_rapide()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_rapide()));
  if (!co_await _attendre_combat(id)) {
    _note("Civils : partie rapide", false, "(la carte ne s'est pas chargée)");
    co_return;
  }
  // The base screen has given way to the battle, so the pointer kept to it is dropped before the
  // map scenarios.
  base = nullptr;
  // Adversaire, consignes ennemies, tirs et règles éteints ; l'aide cachée.
  _couper_bataille();
  _propre();
  co_await _reel(0.8);
  // Les trois scénarios de la carte.
  co_await _civils_carte();
  co_await _speciales_carte();
  co_await _rodeuses_carte();
}

moteur::Tache<> RobotEssai::_civils_carte() {
  // Les quatre contrôles de la carte, dans l'ordre où ils sont notés.
  static const char* const CONTROLES[4] = {
      "Civils : habitants au village et au bord de la route, voitures sur la route ; ils circulent ; vus seulement "
      "par nos capteurs",
      "Civils : pas de tir de soi-même près d'un civil, tir sur ordre explicite ; pénalités (réputation, fournitures "
      "confisquées) ; les habitants renseignent l'ennemi",
      "Civils : ils fuient les combats (piétons à l'abri dans les maisons, voitures en demi-tour)",
      "Civils : se tromper (tir explicite sur un vrai civil) donne une pénalité"};
  // La bataille, ses civils et son terrain sont tenus par des liens à travers les attentes : partis
  // entre-temps, les contrôles qui restent sont notés en échec.
  const moteur::Lien<const Principal> j = jeu;
  const moteur::Lien<const Civils> cv = j ? j->civils() : nullptr;
  const moteur::Lien<const Terrain> t = j ? j->terrain() : nullptr;
  // To be asked again after a wait, before j, cv or t is used: the links become null when the
  // battle goes away.
  auto partie = [&j, &cv, &t] { return j && cv && t; };
  // Notes as failed the checks from index premier to 3. With the direct notes further down, every
  // way out of this method leaves each of the four checks noted once.
  auto perdue = [this](int premier, const char* pourquoi) {
    for (int k = premier; k < 4; ++k) _note(CONTROLES[k], false, pourquoi);
  };
  if (!partie()) {
    perdue(0, "(pas de civils dans cette bataille)");
    co_return;
  }
  moteur::Arbre* a = arbre();
  const glm::vec3 vc(t->village_centre.x, 0.0f, t->village_centre.y);
  // Snaps a wanted point to the nearest free place and sets its height on the ground. Without
  // terrain the point comes back unchanged.
  auto libre = [&t](glm::vec3 p) {
    if (!t) return p;
    glm::vec3 q = t->libre_proche(p);
    q.y = t->hauteur(q.x, q.z);
    return q;
  };
  // Returns an empty link when the camp has no unit of that type; the tests on furet, bastion and
  // castor rely on this.
  auto premier = [this](int camp, const std::string& type) -> moteur::Lien<const Unite> {
    const auto v = unites(camp, type);
    return v.empty() ? nullptr : v.front();
  };
  const moteur::Lien<const Unite> furet = premier(Unite::ARVEL, "furet");
  const moteur::Lien<const Unite> bastion = premier(Unite::ARVEL, "bastion");
  const moteur::Lien<const Unite> castor = premier(Unite::ARVEL, "castor");

  // Présence. Les civils vivent autant que leur composant (la liste ne raccourcit jamais).
  std::vector<const Civil*> pietons, voitures;
  for (const Civil* c : cv->liste()) (c->pieton() ? pietons : voitures).push_back(c);
  int au_village = 0, sur_route = 0;
  bool caches = true;
  // The two limits differ. A walker up to 20 m outside the village radius still counts as being at
  // the village, but only one strictly inside the radius can spoil "caches", which must hold
  // before any unit of ours comes near.
  for (const Civil* c : pietons) {
    const double d = sol(c->position(), vc);
    au_village += d < Terrain::VILLAGE_RAYON + 20.0;
    if (d < Terrain::VILLAGE_RAYON && c->visible()) caches = false;
  }
  for (const Civil* c : voitures) sur_route += t->dist_route(c->position().x, c->position().z) < 6.0;
  // Ils circulent.
  std::vector<glm::vec3> avant;
  // Positions are stored in list order, so index k designates the same civilian before and after
  // the wait.
  for (const Civil* c : cv->liste()) avant.push_back(c->position());
  // A wait of 4 at scale 3 gives the 12 s quoted in the message. The scale goes back to 1 before
  // the loss test, so an early exit does not leave the battle running fast.
  if (a) a->regler_echelle_temps(3.0);
  co_await _jeu(4.0);
  if (a) a->regler_echelle_temps(1.0);
  if (!partie()) {
    perdue(0, "(la bataille a disparu)");
    co_return;
  }
  int bouge = 0;
  {
    const auto l = cv->liste();
    for (std::size_t k = 0; k < l.size() && k < avant.size(); ++k) bouge += sol(l[k]->position(), avant[k]) > 1.5;
  }
  // Vus par le Furet.
  if (furet) _teleporter(*furet, libre(vc + glm::vec3(-140.0f, 0.0f, 30.0f)));
  co_await _jeu(0.6);
  if (!partie()) {
    perdue(0, "(la bataille a disparu)");
    co_return;
  }
  // Counted once the Furet has had 0.6 s near the village. As "caches" was read before it came,
  // the two values together show that our sensors make the civilians visible.
  int vus = 0;
  for (const Civil* c : cv->liste()) vus += c->visible();
  co_await vue(vc + glm::vec3(-10.0f, 0.0f, 0.0f), 170.0, -moteur::PI / 2.0 + 0.45);
  _propre();
  co_await _reel(0.4);
  co_await capture("civils_village_et_route");
  _note(CONTROLES[0], au_village >= 10 && sur_route >= 3 && bouge >= 12 && caches && vus >= 8,
        formater("(%d piétons dont %d au village, %d voitures dont %d sur la route, %d civils ont bougé en 12 s, cachés "
                 "au départ %s, %d vus par le Furet)",
                 static_cast<long>(pietons.size()), au_village, static_cast<long>(voitures.size()), sur_route, bouge,
                 caches, vus));
  if (!partie()) {
    perdue(1, "(la bataille a disparu)");
    co_return;
  }

  // Les forces spéciales et les drones ennemis écartés.
  if (const Unite* o = premier(Unite::KOSTRAVA, "ombres").get()) _teleporter(*o, libre({700.0f, 0.0f, 320.0f}));
  // Each drone gets a route to the place where it now is; moving it alone would leave it the
  // destination it had before.
  for (const Unite* g : unites(Unite::KOSTRAVA, "grive")) {
    _teleporter(*g, libre({700.0f, 0.0f, -650.0f}));
    _router(*g, g->position());
  }
  // La cible et le tireur.
  const moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  // Layout of the held-fire test: the target beside the village, the Bastion 200 m from it, and
  // the witness 5 m from the target, close enough for a shot to endanger him.
  const glm::vec3 cible_pt = libre(vc + glm::vec3(-60.0f, 0.0f, 75.0f));
  if (tarkan) _teleporter(*tarkan, cible_pt);
  if (bastion) _poser(*bastion, libre(cible_pt + glm::vec3(-200.0f, 0.0f, 0.0f)), -moteur::PI / 2.0);
  // Un civil à 5 m de la cible.
  const Civil* temoin = pietons.empty() ? nullptr : pietons.front();
  if (temoin) _civil(*temoin, true, "marche", libre(cible_pt + glm::vec3(0.0f, 0.0f, 5.0f)), true);
  // Le tir retenu.
  _tir(true, false);
  co_await vue(cible_pt + glm::vec3(-90.0f, 0.0f, 0.0f), 210.0, -moteur::PI / 2.0 + 0.35);
  _propre();
  // a_tire_depuis counts the time since the last shot. Keeping its value here lets the test tell
  // that no shot reset it during the wait.
  const double depuis = bastion ? bastion->a_tire_depuis : 0.0;
  co_await _jeu(5.0);
  if (!partie()) {
    perdue(1, "(la bataille a disparu)");
    co_return;
  }
  // Over the 5 s wait the counter must grow by at least 4.9, the 0.1 being a margin. The target
  // must also be visible to our side, otherwise silence would prove nothing about civilians.
  const bool retenu = bastion && tarkan && bastion->a_tire_depuis - depuis >= 4.9 && !bastion->cible_tir.valide() &&
                      tarkan->visible_pour[Unite::ARVEL];
  co_await capture("civils_tir_retenu_civil_pres_de_la_cible");
  if (!partie()) {
    perdue(1, "(la bataille a disparu)");
    co_return;
  }
  // L'ordre explicite.
  const double rep0 = cv->reputation();
  // Without logistics both readings are 0, so "f1 < f0" is false and the penalty check fails.
  const double f0 = j->logistique() ? j->logistique()->camp(Unite::ARVEL).fournitures : 0.0;
  if (bastion) selectionner({bastion.get()});
  if (tarkan) co_await clic(moteur::BOUTON_DROIT, ecran(tarkan->position() + glm::vec3(0.0f, 1.0f, 0.0f)));
  co_await _jeu(0.1);
  // The right click must set both the explicit flag and the ordered target; hitting another unit
  // would leave cible_ordre different from the Tarkan.
  const bool explicite = bastion && tarkan && bastion->tir_explicite && bastion->cible_ordre.get() == tarkan.get();
  // Le tir et le civil touché.
  if (a) a->regler_echelle_temps(2.0);
  // A counter below 1 s means that a shot has just gone. The lambda takes the link by reference
  // and tests it, since the unit may disappear during the wait.
  const auto a_tire = [&bastion] { return bastion && bastion->a_tire_depuis < 1.0; };
  const auto civil_touche = [&cv] { return cv && cv->tues[0] + cv->blesses[0] > 0; };
  const bool tire = co_await attendre(a_tire, 10.0, 0.1);
  const bool touche = co_await attendre(civil_touche, 30.0, 0.1);
  if (a) a->regler_echelle_temps(1.0);
  if (!partie()) {
    perdue(1, "(la bataille a disparu)");
    co_return;
  }
  _tir(false, false);
  if (bastion) {
    _scene(Scene::arreter, {&*bastion}, 0.0, true);
  }
  if (temoin) _civil(*temoin, false);
  co_await _reel(0.3);
  co_await capture("civils_penalite_tir_explicite");
  if (!partie()) {
    perdue(1, "(la bataille a disparu)");
    co_return;
  }
  // Les pénalités.
  const double rep1 = cv->reputation();
  const double f1 = j->logistique() ? j->logistique()->camp(Unite::ARVEL).fournitures : 0.0;
  // The counts are totals since the start of the battle, so this equals the reputation lost since
  // rep0 only if no civilian had been hit before. At 5 per dead and 2 per wounded, 1 dead and 2
  // wounded would give 9.
  const double attendu = Civils::REP_TUE * cv->tues[0] + Civils::REP_BLESSE * cv->blesses[0];
  const bool penalite = touche && std::abs((rep0 - rep1) - attendu) < 0.01 && f1 < f0 && !cv->secteurs.empty();
  // Le renseignement : le Furet près de l'incident, la cible partie.
  if (tarkan) _teleporter(*tarkan, libre({650.0f, 0.0f, 300.0f}));
  // The latest incident gives the place to test; the target point replaces it when none was
  // recorded.
  const glm::vec3 lieu = cv->incidents.empty() ? cible_pt : cv->incidents.back().pos;
  // About 134 m from the incident before the snap to free ground (120 and 60 m on the two axes).
  if (furet) _teleporter(*furet, libre(lieu + glm::vec3(-120.0f, 0.0f, -60.0f)));
  // Capteurs ennemis éteints : ce que l'ennemi voit, il le doit aux habitants.
  std::vector<moteur::Lien<const Unite>> eteints;
  // Only the sensors that were on are switched off and remembered, so that restoring them does not
  // turn on any that were already off. An empty list makes the intelligence check fail.
  for (const Unite* u : unites(Unite::KOSTRAVA))
    if (u->capteur_actif) {
      _scene(Scene::capteur, {&*u}, 0.0, false);
      eteints.emplace_back(u);
    }
  co_await _jeu(0.6);
  // The Castor serves as a control: the Furet must be seen near the incident while the Castor
  // stays hidden, which shows that the knowledge is tied to the place.
  const bool furet_vu = furet && furet->visible_pour[Unite::KOSTRAVA];
  const bool castor_cache = castor && !castor->visible_pour[Unite::KOSTRAVA];
  // Sensors come back on before the loss test. The links skip units that died during the wait.
  for (const moteur::Lien<const Unite>& u : eteints)
    if (u) _scene(Scene::capteur, {&*u}, 0.0, true);
  if (!partie()) {
    perdue(1, "(la bataille a disparu)");
    co_return;
  }
  const bool renseigne = !eteints.empty() && furet_vu && castor_cache;
  // Details go to the journal only when this part fails; a distance of −1 means that there is no
  // Furet.
  if (!renseigne) {
    std::string s;
    for (const SecteurRenseignement& x : cv->secteurs)
      s += formater("%s(camp %d, %d, %d)", s.empty() ? "" : ", ", x.camp, static_cast<long>(std::lround(x.pos.x)),
                    static_cast<long>(std::lround(x.pos.z)));
    moteur::journal(formater("renseignement : Furet vu %s, ennemi proche %s, secteurs %s, Furet à %d m de l'incident",
                             furet_vu, eteints.empty(), "[" + s + "]",
                             static_cast<long>(furet ? std::lround(sol(furet->position(), lieu)) : -1)));
  }
  // La fuite.
  int fuyards = 0;
  for (const Civil* c : cv->liste()) fuyards += c->etat == "fuite" || c->etat == "abrite";
  _note(CONTROLES[1], retenu && explicite && tire && penalite && renseigne,
        formater("(Bastion retenu 5 s %s ; ordre explicite %s, tir %s ; %d tué(s) %d blessé(s), réputation %d → %d (−%s "
                 "attendu), fournitures %d → %d ; Furet du secteur vu par l'ennemi sans capteur ennemi proche %s, Castor "
                 "hors secteur caché %s)",
                 retenu, explicite, tire, cv->tues[0], cv->blesses[0], static_cast<long>(std::lround(rep0)),
                 static_cast<long>(std::lround(rep1)), Campagne::nombre(attendu), static_cast<long>(std::lround(f0)),
                 static_cast<long>(std::lround(f1)), renseigne, castor_cache));
  _note(CONTROLES[2], fuyards >= 3, formater("(%d civils en fuite ou à l'abri après les tirs)", fuyards));

  // Un tir explicite sur un vrai civil, par le bouton de la barre d'actions : le premier piéton qui
  // marche ou s'arrête, sinon le second, remis en marche et montré.
  _scene(Scene::renseignement, {});
  const Civil* vise = nullptr;
  for (const Civil* c : pietons)
    if (Civils::vivant(c) && (c->etat == "marche" || c->etat == "pause")) {
      vise = c;
      break;
    }
  // Index 1, because pietons[0] was the witness placed beside the target in the earlier test.
  if (!vise && pietons.size() > 1) {
    vise = pietons[1];
    _civil(*vise, false, "marche", std::nullopt, true);
  }
  if (!vise || !furet) {
    _note(CONTROLES[3], false, "(aucun piéton ou pas de Furet)");
    co_return;
  }
  // From here the civilian is held by a link instead of a bare pointer, because waits follow and
  // he may be gone after them.
  const moteur::Lien<const Civil> civil = vise;
  _civil(*civil, true);
  _poser(*furet, libre(civil->position() + glm::vec3(-90.0f, 0.0f, 0.0f)), -moteur::PI / 2.0);
  co_await _jeu(0.4);
  if (!partie() || !civil || !furet) {
    _note(CONTROLES[3], false, "(la bataille a disparu)");
    co_return;
  }
  co_await vue(civil->position() + glm::vec3(-40.0f, 0.0f, 0.0f), 140.0, -moteur::PI / 2.0 + 0.3);
  _propre();
  selectionner({furet.get()});
  _tir(true, false);
  // Earlier casualties are already in these totals, so the coming shot is recognised by an
  // increase over pertes0.
  const int pertes0 = cv->tues[0] + cv->blesses[0];
  co_await _reel(0.4);
  // This local C hides the campaign member of the same name until the end of the method.
  BarreActions* C = barre_actions_de(j.get());
  if (!partie() || !civil || !C || !C->btn_tir) {
    _note(CONTROLES[3], false, "(pas de bouton de tir explicite)");
    co_return;
  }
  co_await _clic_bouton(*C->btn_tir);
  // Read between the two clicks: the bar must already be waiting for a shot target when the
  // civilian is clicked, otherwise the click would be an ordinary selection.
  const bool mode = j && j->capacites() && j->attend(Attente::tir);
  if (civil) co_await clic(moteur::BOUTON_GAUCHE, ecran(civil->position() + glm::vec3(0.0f, 2.0f, 0.0f)));
  // Le tir part par la porte des ordres : au pas suivant.
  co_await _jeu(0.1);
  if (!partie() || !j->capacites()) {
    _note(CONTROLES[3], false, "(la bataille a disparu)");
    co_return;
  }
  // The latest explicit shot must be of kind "civil", which shows that the click was taken as
  // aimed at the civilian and not at a unit or the ground.
  const auto& tirs = j->capacites()->tirs_explicites;
  const bool vise_civil = !tirs.empty() && tirs.back().genre == "civil";
  const auto frappe = [&cv, pertes0] { return cv && cv->tues[0] + cv->blesses[0] > pertes0; };
  const bool touche_civil = co_await attendre(frappe, 10.0, 0.05);
  if (!partie()) {
    _note(CONTROLES[3], false, "(la bataille a disparu)");
    co_return;
  }
  _tir(false, false);
  // Clean-up for the scenarios that follow in the same battle: the Furet drops its target and the
  // civilian is released.
  if (furet) _scene(Scene::sans_cible, {furet.get()});
  if (civil) _civil(*civil, false);
  _note(CONTROLES[3], mode && vise_civil && touche_civil,
        formater("(mode tir explicite %s, civil visé %s, touché %s : %d tué(s) %d blessé(s) au total)", mode,
                 vise_civil, touche_civil, cv->tues[0], cv->blesses[0]));
}

}  // namespace jeu
