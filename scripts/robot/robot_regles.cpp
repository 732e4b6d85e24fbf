// Règles de la bataille d'une expédition : épaves par paliers (épave, débris, fantassins, drone), le
// dépanneur seul ou sur ordre et la réparation sur place, les convois d'épaves de la MSR, le périmètre
// de la base déployable et ses améliorations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/fichiers.h"
#include "moteur/donnees/json.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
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

// Rounds a share to the nearest whole percentage for the messages: 0.496 gives 50. The checks
// themselves use the unrounded values.
int pour_cent(double part) { return static_cast<int>(std::lround(part * 100.0)); }
// True when both lists hold the same units, in whatever order. Equal sizes plus every unit of `b`
// found in `a` is enough only if `b` names no unit twice.
template <class Liens>
bool memes(const Liens& a, const std::vector<const Unite*>& b) {
  if (a.size() != b.size()) return false;
  for (const Unite* u : b)
    if (std::none_of(a.begin(), a.end(), [u](const auto& l) { return l.get() == u; })) return false;
  return true;
}
}  // namespace

// Plays rules 1, 5 and 2 in one expedition, then hands over to _regles3b_suite. The blocks depend
// on each other: the wreck made for rule 1 is the one the Bison is sent to in rule 5, and the
// perimeter raised in rule 2 is checked again in the next expedition.
moteur::Tache<> RobotEssai::_regles3b() {
  _annoncer(CONTROLES.at("_regles3b"));
  moteur::Arbre& a = *arbre();
  // Mise en place à la base arrière : un dépanneur et un Furet de plus dans la grille, de quoi payer.
  {
    BaseArriere* B = ecran_base();
    if (!B || !C) {
      _note("Règles 3b : expédition envoyée", false, "(pas d'écran de la base arrière)");
      co_return;
    }
    B->choisir("");
    if (B->panneau_bilan()) B->panneau_bilan()->cacher();
    // Both units must be in the grid before departure: rule 5 looks for a living Bison, and rule 2
    // needs a second Furet that has a campaign id.
    C->placer(C->_nouvelle_unite("bison").id);
    C->placer(C->_nouvelle_unite("furet").id);
    // These stocks are set, not added to. They cover the three perimeter improvements of rule 2,
    // which cost 240 kervo and 60 composants in total.
    C->ressources["kervo"] = 500.0;
    C->ressources["composants"] = 100.0;
    _hommes_au_moins(C->equipage_grille() + 10);
  }
  const bool envoyee = co_await _envoyer_expedition_essai();
  if (!envoyee || !jeu || !jeu->logistique() || !jeu->terrain()) {
    _note("Règles 3b : expédition envoyée", false);
    co_return;
  }
  // These links can empty whenever the routine is suspended, so each wait is followed by a _perdu
  // test before they are used again.
  moteur::Lien<const Principal> j = jeu;
  moteur::Lien<const Logistique> L = jeu->logistique();
  moteur::Lien<const Terrain> T = jeu->terrain();
  // The camp is fetched again through L at each call instead of keeping a reference across waits;
  // the base position, by contrast, is copied once.
  auto A = [&L]() -> const CampLogistique& { return L->camp(Unite::ARVEL); };
  const glm::vec3 bp = A().base_pos;
  // Le point libre le plus proche (le point même si la bataille est partie entre-temps).
  auto pres = [&T](glm::vec3 p) { return T ? T->libre_proche(p) : p; };
  // The blow comes from a point 20 m away along x.
  auto toucher = [this](const Unite& u, double degats) { _frapper(u, degats, u.position() + v3(20, 0, 0), nullptr); };
  auto premier = [this](const std::string& type) -> const Unite* {
    for (const Unite* u : unites(Unite::ARVEL, type))
      if (u->vivant) return u;
    return nullptr;
  };

  // Règle 1 : irréparable par paliers.
  const LienU furet = premier("furet");
  LienU epave;
  {
    const Unite* tarkan = _ennemi("tarkan");
    // Estimates a probability from 3000 draws. With a true chance of one half, the standard
    // deviation is about 0.009, so the 0.04 tolerance used below spans more than four of them. A
    // missing unit gives -1, which fails the comparisons.
    auto part = [this](const Unite* u, double exces) {
      if (!u) return -1.0;
      int n = 0;
      for (int i = 0; i < 3000; ++i)
        if (u->est_irreparable(exces * u->pv_max, hasard())) ++n;
      return n / 3000.0;
    };
    // One sample per tier: an excess of 20 % of the hit points must leave a wreck each time, 35 %
    // half the time, 60 % never. The Tarkan adds 0.3 to the odds, hence 0.3 and 0.8 at the first
    // two.
    const double f20 = part(furet.get(), 0.2), f35 = part(furet.get(), 0.35), f60 = part(furet.get(), 0.6);
    const double t20 = part(tarkan, 0.2), t35 = part(tarkan, 0.35);
    const bool paliers = f20 == 0.0 && std::abs(f35 - 0.5) <= 0.04 && f60 == 1.0 && std::abs(t20 - 0.3) <= 0.04 &&
                         std::abs(t35 - 0.8) <= 0.04;
    // The scene is set about 570 m from the base on purpose: the wreck left here must lie beyond
    // the 450 m within which the Bison acts alone in rule 5.
    const glm::vec3 zone = pres(bp + v3(570, 0, 70));
    epave = co_await _faire_au_pas("furet", Unite::ARVEL, pres(zone + v3(-18, 0, -10)), -PI / 2.0);
    const LienU debris = co_await _faire_au_pas("furet", Unite::ARVEL, pres(zone + v3(18, 0, -10)), -PI / 2.0);
    const LienU fantassins = co_await _faire_au_pas("combattants", Unite::ARVEL, pres(zone + v3(0, 0, 22)), -PI / 2.0);
    const LienU drone = co_await _faire_au_pas("grive", Unite::ARVEL, pres(zone + v3(0, 0, -30)), -PI / 2.0);
    co_await _jeu(0.3);
    if (_perdu(!j || !L)) co_return;
    if (epave) {
      // Five points left and a blow of 40 overshoot by 35 if the damage lands whole. That stays
      // under the quarter that leaves a certain wreck as long as pv_max is above 140.
      _scene(Scene::sante, {&*epave}, 5.0, false);
      toucher(*epave, 40.0);
    }
    // Such a blow exceeds half of the hit points by far, so the Furet becomes debris without
    // depending on a draw.
    for (const LienU& u : {debris, fantassins})
      if (u) toucher(*u, 99999.0);
    // Le drone abattu tombe dès le pas de sa mort : le coup part par la porte au pas suivant, comme au
    // rejeu (frappé entre deux pas, sa chute ferait déjà ce pas-là).
    if (drone) {
      Ordre coup = Ordre::de_scene(Scene::coup, {drone.get()});
      // The 99999 that `toucher` passes as damage travels here in `rayon`, and the origin of the
      // blow in `points`.
      coup.rayon = 99999.0;
      coup.points = {drone->position() + v3(20, 0, 0)};
      coup.nom = "canon";
      soumettre(std::move(coup));
      co_await _jeu(0.05);
      if (_perdu(!j || !L)) co_return;
    }
    // Four distinct outcomes: the wreck is on the map (« carte ») and repairable, the debris and
    // the drone are irreparable with no wreck state, and the infantry leave nothing that logistics
    // could offer to its own camp.
    const bool ok_epave = epave && !epave->vivant && !epave->irreparable && epave->epave_etat == "carte";
    const bool ok_debris = debris && !debris->vivant && debris->irreparable && debris->epave_etat.empty();
    const bool ok_fantassins =
        fantassins && !fantassins->vivant && fantassins->epave_etat.empty() && !L->epave_libre(fantassins.get(), Unite::ARVEL);
    const bool ok_drone = drone && !drone->vivant && drone->irreparable && drone->epave_etat.empty();
    co_await vue(zone + v3(0, 0, 10), 95.0, -PI / 2.0 + 0.6);
    co_await _reel(2.5);
    _propre();
    co_await _reel(0.2);
    co_await capture("regles3b_paliers_epave_debris_fantassins");
    _note("Règle 1 : irréparable par paliers (< 1/4 épave, 1/4 à 1/2 une chance sur deux, > 1/2 débris), carrousel +30 %, "
          "drone perdu, fantassins sans épave",
          paliers && ok_epave && ok_debris && ok_fantassins && ok_drone,
          moteur::formater("(Furet : excès 20 %% → %d %%, 35 %% → %d %%, 60 %% → %d %% ; Tarkan : 20 %% → %d %%, 35 %% → %d %% ; "
                           "sur la carte : épave %s, débris %s, fantassins sans épave %s, drone perdu %s)",
                           pour_cent(f20), pour_cent(f35), pour_cent(f60), pour_cent(t20), pour_cent(t35), ok_epave,
                           ok_debris, ok_fantassins, ok_drone));
  }
  if (_perdu(!j || !L)) co_return;

  // Règle 5 : le dépanneur, seul jusqu'à 450 m, sans limite sur ordre, et la réparation sur place.
  {
    const LienU bison = premier("bison"), bastion = premier("bastion");
    // A missing unit notes the failure but does not end the scenario: the convoys and the
    // perimeter are still tested afterwards.
    if (!bison || !bastion || !bison->depannage() || !epave) {
      _note("Règle 5 : Bison — seul jusqu'à 450 m, sans limite sur ordre, réparation sur place en 30 s d'une unité immobilisée",
            false, moteur::formater("(Bison %s, Bastion %s, épave %s)", static_cast<bool>(bison), static_cast<bool>(bastion),
                                    static_cast<bool>(epave)));
    } else {
      // From here the wreck is roughly 520 m away, outside the Bison's own 450 m reach.
      _teleporter(*bison, pres(bp + v3(30, 0, 30)));
      _teleporter(*bastion, pres(bp + v3(110, 0, 70)));
      co_await _jeu(4.0);
      if (_perdu(!j, !bison || !bastion || !epave)) co_return;
      // After four seconds without an order the Bison must be idle and must not have taken this
      // wreck as its target.
      const bool seul = bison->depannage()->cible_epave.get() != epave.get() && bison->depannage()->depannage.empty();
      co_await vue(bison->position() + v3(0, 0, 10), 160.0, -PI / 2.0 + 0.5);
      selectionner({bison.get()});
      bool accepte = ordre_depanner(epave.get());
      co_await _jeu(0.1);  // l'ordre part au pas suivant
      if (_perdu(!j, !bison || !bastion || !epave)) co_return;
      // Acceptance alone is not enough: one step later the Bison must really be on its way to this
      // very wreck, in spite of the distance.
      accepte = accepte && bison->depannage()->depannage == "aller" && bison->depannage()->cible_epave.get() == epave.get();
      const double distance = _dist2(bison->position(), epave->position());
      // The wreck order just accepted is dropped here so that it does not run on into the repair
      // test.
      _scene(Scene::lacher, {&*bison});
      _scene(Scene::arreter, {&*bison}, 0.0, true);

      // At a tenth of its hit points the Bastion must be immobilised. The state is read first,
      // then proved by behaviour: ordered 120 m away, it must have moved less than 1 m after three
      // seconds.
      _scene(Scene::sante, {&*bastion}, 0.1 * bastion->pv_max, false);
      const bool immobilisee = bastion->immobilisee();
      const glm::vec3 p0 = bastion->position();
      _ordonner(Ordre::Genre::aller, {bastion.get()}, {pres(p0 + v3(120, 0, 0))});
      co_await _jeu(3.0);
      if (_perdu(!j, !bison || !bastion)) co_return;
      const bool immobile = _dist2(bastion->position(), p0) < 1.0;

      // The camera is centred between the two units before the click, because `ecran` turns the
      // Bastion's position into a point on the screen and the click must land on it.
      co_await vue((bison->position() + bastion->position()) * 0.5f, 170.0, -PI / 2.0 + 0.5);
      co_await _reel(0.3);
      selectionner({bison.get()});
      co_await clic(moteur::BOUTON_DROIT, ecran(bastion->position() + v3(0, 1, 0)));
      if (_perdu(!j, !bison || !bastion)) co_return;
      // No repair order is sent by code here: the right click alone must have given the Bison this
      // job and this target.
      const bool ordre_clic =
          bison->depannage()->depannage == "reparer" && bison->depannage()->cible_reparation.get() == bastion.get();

      // Time runs four times faster to shorten the wait. The duration is not distorted, since its
      // start and end are both read from the battle clock, jeu->temps().
      a.regler_echelle_temps(4.0);
      double debut = -1.0, fin = -1.0;
      bool capturee = false;
      for (double t = 0.0; t < 150.0 && j && bison && bastion; t += 0.25) {
        // The start is the first sample where the repair has progressed. As the loop samples about
        // every 0.25 s, the measured duration is only that precise.
        if (debut < 0.0 && bison->reparation_t > 0.0) debut = jeu->temps();
        // The picture is taken once, after 12 s of repair. Normal speed comes back for it, because
        // _reel waits in real time and four times as much battle would pass meanwhile.
        if (!capturee && bison->reparation_t > 12.0) {
          a.regler_echelle_temps(1.0);
          co_await vue(bastion->position() + v3(0, 0, 8), 70.0, -PI / 2.0 + 0.7);
          _propre();
          co_await _reel(0.4);
          co_await capture("regles3b_bison_reparation_sur_place");
          capturee = true;
          a.regler_echelle_temps(4.0);
          if (!j || !bison || !bastion) break;
        }
        // The repair counts as finished at half of the hit points, with a margin of 0.1 for
        // rounding.
        if (debut >= 0.0 && bastion->pv >= 0.5 * bastion->pv_max - 0.1) {
          fin = jeu->temps();
          break;
        }
        co_await _jeu(0.25);
      }
      // Normal speed is restored after the loop, whichever way it ended: repair done, time out or
      // a unit lost.
      a.regler_echelle_temps(1.0);
      if (_perdu(!j, !bastion)) co_return;
      // A repair from 100.0 to 130.25 gives 30.25 s, inside the 27 to 33.5 accepted. Without an
      // end the value is -1, which fails the test.
      const double duree = fin >= 0.0 ? fin - debut : -1.0;
      const glm::vec3 p1 = bastion->position();
      // The goal is straight ahead of the Bastion, so that no turn is needed; more than 3 m
      // covered shows that it can drive again.
      _ordonner(Ordre::Genre::aller, {bastion.get()}, {pres(p1 + bastion->avant() * 45.0f)});
      co_await _jeu(7.0);
      if (_perdu(!j, !bastion)) co_return;
      const bool roule = _dist2(bastion->position(), p1) > 3.0 && !bastion->immobilisee();
      _note("Règle 5 : Bison — seul jusqu'à 450 m, sans limite sur ordre, réparation sur place en 30 s d'une unité immobilisée",
            seul && accepte && immobilisee && immobile && ordre_clic && duree > 27.0 && duree < 33.5 && capturee && roule,
            moteur::formater("(épave à %.0f m ignorée seul %s, acceptée sur ordre %s ; Bastion à 10 %% immobilisé %s (ne roule "
                             "plus %s), ordre au clic droit %s, réparé en %.1f s à %d %% des PV, roule de nouveau %s)",
                             distance, seul, accepte, immobilisee, immobile, ordre_clic, duree,
                             pour_cent(bastion->pv / std::max(1.0, bastion->pv_max)), roule));
    }
  }
  if (_perdu(!j || !L)) co_return;

  // Règle 5 : les convois d'épaves de la MSR.
  {
    const LienU lourde = co_await _faire_au_pas("bastion", Unite::ARVEL, pres(bp + v3(30, 0, -30)), -PI / 2.0);
    const LienU legere1 = co_await _faire_au_pas("furet", Unite::ARVEL, pres(bp + v3(40, 0, -10)), -PI / 2.0);
    const LienU legere2 = co_await _faire_au_pas("furet", Unite::ARVEL, pres(bp + v3(45, 0, 8)), -PI / 2.0);
    co_await _jeu(0.2);
    if (_perdu(!j || !L)) co_return;
    // Each unit is left with 5 points and hit for 10, a small excess meant to leave a wreck and
    // not debris. The wreck is then placed at the base, where the convoys load.
    for (const LienU& e : {lourde, legere1, legere2}) {
      if (!e) continue;
      _scene(Scene::sante, {&*e}, 5.0, false);
      toucher(*e, 10.0);
      _scene(Scene::epave_base, {e.get()});
    }
    // The shared pointer keeps the convoy's data readable during the waits below, even if
    // logistics lets go of it.
    std::shared_ptr<const Convoi> cv = _convoi(Unite::ARVEL, false);
    std::vector<std::string> tailles;
    bool chargements = false;
    if (cv) {
      const auto& ch = cv->cargaison.charges;
      for (const auto& c : ch) tailles.push_back(std::to_string(c.size()));
      // Exactly two loads are expected, in this order: the heavy wreck alone, then the two light
      // ones together. The sizes shown are then « [1, 2] ».
      chargements = ch.size() == 2 && memes(ch[0], {lourde.get()}) && memes(ch[1], {legere1.get(), legere2.get()});
    }
    a.regler_echelle_temps(4.0);
    // The trucks do not all exist at once: wait for the second, 30 s at most. If it never comes,
    // the truck links below stay empty and the rule fails.
    co_await attendre([&cv]() { return cv && cv->camions.size() >= 2; }, 30.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!j || !L)) co_return;
    LienU camion_lourd, camion_deux;
    if (cv)
      for (std::size_t k = 0; k < cv->camions.size() && k < cv->parts.size(); ++k) {
        const auto& ep = cv->parts[k].epaves;
        if (memes(ep, {lourde.get()})) camion_lourd = cv->camions[k];
        if (ep.size() == 2) camion_deux = cv->camions[k];
      }
    if (camion_deux) {
      co_await _jeu(2.0);
      if (_perdu(!j)) co_return;
      if (camion_deux) {
        co_await vue(camion_deux->position() + v3(0, 0, 6), 80.0, camion_deux->lacet + 0.4 * PI);
        _propre();
        co_await _reel(0.4);
        co_await capture("regles3b_camion_deux_epaves_legeres");
        // Only the truck with two wrecks is destroyed. The heavy one, on the other truck, must
        // remain « convoi » and serves as the control.
        if (camion_deux) toucher(*camion_deux, 99999.0);
      }
    }
    co_await _jeu(0.3);
    if (_perdu(!j || !L)) co_return;
    // A link that has emptied gives « ? », which matches none of the expected states.
    auto etat = [](const LienU& u) { return u ? u->epave_etat : std::string("?"); };
    const bool perdues = etat(legere1) == "perdue" && etat(legere2) == "perdue" && etat(lourde) == "convoi";
    _note("Règle 5 : un camion de la MSR emporte une épave lourde ou deux légères ; camion détruit = épaves perdues",
          chargements && camion_lourd && camion_deux && perdues,
          moteur::formater("(chargements %s, camion lourd %s, camion à deux épaves %s, détruit → légères « %s »/« %s », lourde « %s »)",
                           liste_texte(tailles), static_cast<bool>(camion_lourd), static_cast<bool>(camion_deux),
                           etat(legere1), etat(legere2), etat(lourde)));
  }
  if (_perdu(!j || !L || !jeu->interface())) co_return;

  // Règle 2 : le périmètre de la base, 80 m puis +20 m par amélioration, 140 m au plus ; drones 170 m.
  {
    // The same radii are kept twice: as text for the message and as numbers for the exact
    // comparison with 80, 100, 120 and 140.
    std::vector<std::string> rayons = {moteur::formater("%.0f", L->rayon_perimetre(Unite::ARVEL))};
    std::vector<double> valeurs = {L->rayon_perimetre(Unite::ARVEL)};
    LienU second;
    int vus = 0;
    // The counter moves only for living Furets with a campaign id, so units without one, such as
    // those created for a scene, are not mistaken for the second of the grid.
    for (const Unite* u : unites(Unite::ARVEL, "furet"))
      if (u->vivant && u->id_campagne > 0 && ++vus == 2) second = u;
    if (!second || !C) {
      _note("Règle 2 : périmètre de la base 80 m, +20 m par amélioration (bouton, payé en matières, gardé), 140 m au plus ; "
            "drones 170 m",
            false, "(pas de second Furet de la grille)");
      co_return;
    }
    // At 95 m the Furet is outside the starting 80 m but inside the final 140 m. It does not need
    // to move for the larger perimeter to take it in.
    _teleporter(*second, pres(bp + v3(0, 0, 95)));
    co_await _jeu(0.2);
    if (_perdu(!j || !L, !second)) co_return;
    const double distance = _dist2(second->position(), bp);
    const bool dehors = !L->dans_base(*second);
    // The cadence of the base is set to 0 while the stocks are compared and back to 1 afterwards,
    // so that the difference comes down to the price paid.
    _scene(Scene::cadence_base, {}, 0.0);
    const double kervo0 = C->ressources["kervo"], composants0 = C->ressources["composants"];
    // Three real clicks, each followed by an image so that the button's effect is in place before
    // the radius is read: 80, then 100, 120 and 140.
    for (int i = 0; i < 3; ++i) {
      if (const Interface* I = jeu->interface().get(); I && I->btn_ameliorer)
        co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_ameliorer));
      co_await _image();
      if (_perdu(!j || !L)) co_return;
      valeurs.push_back(L->rayon_perimetre(Unite::ARVEL));
      rayons.push_back(moteur::formater("%.0f", valeurs.back()));
    }
    const bool paye = std::abs(kervo0 - C->ressources["kervo"] - 240.0) <= 0.5 &&
                      std::abs(composants0 - C->ressources["composants"] - 60.0) <= 0.5;
    _scene(Scene::cadence_base, {}, 1.0);
    // A fourth click, at the maximum, must change nothing: the radius stays at 140 and the button
    // is greyed with its final text.
    if (const Interface* I = jeu->interface().get(); I && I->btn_ameliorer)
      co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_ameliorer));
    co_await _image();
    co_await _image();
    if (_perdu(!j || !L, !second)) co_return;
    const Interface* I = jeu->interface().get();
    const std::string texte = I && I->btn_ameliorer ? I->btn_ameliorer->texte() : "";
    const bool grise = I && I->btn_ameliorer && I->btn_ameliorer->desactive();
    const bool au_max = L->rayon_perimetre(Unite::ARVEL) == 140.0 && grise && texte == "Base au maximum";
    const bool dedans = L->dans_base(*second);

    bool drones = false;
    if (const Unite* grive = premier("grive"); grive && furet) {
      // The drone at 160 m lies between the two limits, 140 m and 170 m. The Furet, at about 155
      // m, lies there too and must be refused, which shows that the longer reach is for drones.
      _teleporter(*grive, bp + v3(160, 0, 0));
      _teleporter(*furet, pres(bp + v3(40, 0, -150)));
      co_await _jeu(0.2);
      if (_perdu(!j || !L)) co_return;
      // The distance is measured again because libre_proche may have moved the Furet closer than
      // the point asked for.
      drones = grive && furet && L->dans_base(*grive) && !L->dans_base(*furet) && _dist2(furet->position(), bp) > 140.0;
    }
    bool garde = false;
    // Three improvements make level 3. The saved file is then searched as text, so the check
    // depends on the exact key and spacing written there.
    if (C && C->niveau_base_dep == 3) {
      const auto t = moteur::Fichiers::lire(moteur::Fichiers::chemin_utilisateur(C->fichier));
      garde = t && t->find("\"niveau_base_dep\": 3") != std::string::npos;
    }
    const bool liste = valeurs == std::vector<double>{80.0, 100.0, 120.0, 140.0};
    co_await vue(bp + v3(60, 0, 20), 430.0, -PI / 2.0 + 0.5);
    _propre();
    // The interface is fetched again after the waits. The withdrawal is only opened for the
    // picture; « Non » below closes it so that the expedition goes on.
    if (I = jeu ? jeu->interface().get() : nullptr; I && I->btn_retirer)
      co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_retirer));
    co_await _reel(0.4);
    co_await capture("regles3b_perimetre_140m_confirmation_retrait");
    if (I = jeu ? jeu->interface().get() : nullptr; I && I->panneau_confirmer)
      if (auto* non = dynamic_cast<moteur::Controle*>(I->panneau_confirmer->trouver_descendant("Non")))
        co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*non));
    _note("Règle 2 : périmètre de la base 80 m, +20 m par amélioration (bouton, payé en matières, gardé), 140 m au plus ; "
          "drones 170 m",
          valeurs.front() == 80.0 && liste && dehors && dedans && paye && au_max && drones && garde,
          moteur::formater("(rayons %s, Furet à %.0f m dehors puis dedans %s/%s, payé 240 kervo + 60 composants %s, bouton « %s » "
                           "grisé %s, drone à 160 m dedans et Furet à 150 m dehors %s, sauvegardé %s)",
                           liste_texte(rayons), distance, dehors, dedans, paye, texte, grise, drones, garde));
  }
  if (_perdu(!j || !L || !T)) co_return;
  co_await _regles3b_suite(furet);
}

// Plays rules 3 and 4 over three battles: quitting leaves two units outside, the next expedition
// recovers one of them, an absence past its limit abandons it again, and a victory in the third
// brings it home. The Furet is followed by its campaign id, since the unit object belongs to one
// battle while its sheet lasts.
moteur::Tache<> RobotEssai::_regles3b_suite(moteur::Lien<const Unite> furet) {
  moteur::Arbre& a = *arbre();
  if (_perdu(!jeu || !jeu->logistique() || !jeu->terrain())) co_return;
  moteur::Lien<const Principal> j = jeu;
  moteur::Lien<const Logistique> L = jeu->logistique();
  moteur::Lien<const Terrain> T = jeu->terrain();
  glm::vec3 bp = L->camp(Unite::ARVEL).base_pos;
  auto pres = [&T](glm::vec3 p) { return T ? T->libre_proche(p) : p; };
  auto premier = [this](const std::string& type) -> const Unite* {
    for (const Unite* u : unites(Unite::ARVEL, type))
      if (u->vivant) return u;
    return nullptr;
  };
  // An id of 0 stands for a unit without a campaign sheet, so it gives null without asking the
  // campaign.
  auto fiche = [this](int id) -> const FicheUnite* { return C && id > 0 ? C->unite(id) : nullptr; };
  auto etat_fiche = [&fiche](int id) -> std::string {
    const FicheUnite* f = fiche(id);
    return f ? f->etat : std::string("?");
  };
  auto dans_liste = [this](const Unite* u) {
    return jeu && std::any_of(jeu->unites().begin(), jeu->unites().end(), [u](const LienU& l) { return l.get() == u; });
  };
  auto rapport = [this]() -> std::string { return jeu ? moteur::json_texte(jeu->bilan_expedition(), "raison") : ""; };
  // A lambda coroutine reads its captures through its closure, which must outlive each suspension;
  // the caller therefore passes `tenue` of that closure as an argument.
  auto ok_bilan = [this](moteur::FermetureTenue) -> moteur::Tache<> {
    if (BaseArriere* B = ecran_base(); B && B->btn_bilan_ok() && B->btn_bilan_ok()->visible())
      co_await _clic_bouton(*B->btn_bilan_ok());
  };
  // True only if the new battle also has its logistics, terrain and interface, so the callers can
  // use them straight away.
  auto envoyer = [this](moteur::FermetureTenue) -> moteur::Tache<bool> {
    if (!C || !ecran_base()) co_return false;
    _hommes_au_moins(C->equipage_grille() + 10);
    const bool envoyee = co_await _envoyer_expedition_essai();
    co_return envoyee && jeu && jeu->logistique() && jeu->terrain() && jeu->interface();
  };

  // Règle 4 : « Quitter » par le menu.
  const int id_furet = furet ? furet->id_campagne : 0;
  LienU castor = premier("castor");
  const int id_castor = castor ? castor->id_campagne : 0;
  glm::vec3 p_furet{0.0f};
  std::vector<int> dedans;
  {
    // Everything goes back to the base except these two, placed some 300 m away, well beyond the
    // 140 m perimeter.
    std::vector<const Unite*> sauf;
    for (const LienU& u : {furet, castor})
      if (u) sauf.push_back(u.get());
    _tous_dans_base(bp, sauf);
    if (furet) _teleporter(*furet, pres(bp + v3(300, 0, -60)));
    if (castor) _teleporter(*castor, pres(bp + v3(310, 0, -20)));
    co_await _jeu(0.5);
    if (_perdu(!j || !L)) co_return;
    // The position is read after the units have settled. It is compared with the one written in
    // the sheet, then with the place where the Furet reappears in the second expedition.
    if (furet) p_furet = furet->position();
    // Ids are kept and not pointers, because the return is checked in the campaign sheets once the
    // battle is over.
    for (const Unite* u : jeu->unites_dans_base())
      if (u->id_campagne > 0) dedans.push_back(u->id_campagne);
    const Interface* I = jeu->interface().get();
    const bool bouton = I && I->btn_quitter && I->btn_quitter->visible();
    _propre();
    if (bouton) co_await _clic_bouton(*I->btn_quitter);
    co_await _reel(0.4);
    if (_perdu(!j)) co_return;
    I = jeu->interface().get();
    const std::string texte = I && I->lbl_quitter ? I->lbl_quitter->texte() : "";
    const bool confirmation = I && I->panneau_quitter && I->panneau_quitter->visible() &&
                              texte.find("RETRAIT IMMÉDIAT") != std::string::npos &&
                              texte.find("hors de la base sont abandonnées") != std::string::npos;
    co_await capture("regles3b_quitter_confirmation");
    if (_perdu(!j)) co_return;
    if (I = jeu->interface().get(); I && I->panneau_quitter)
      if (auto* oui = dynamic_cast<moteur::Controle*>(I->panneau_quitter->trouver_descendant("Oui")))
        co_await _clic_bouton(*oui);
    co_await _image();
    if (_perdu(!j)) co_return;
    const bool quitte = jeu->fini() && jeu->resultat_expedition() == "retrait" && rapport().find("Quitter") != std::string::npos;
    const FicheUnite* ff = fiche(id_furet);
    // The sheet must hold the place to within 3 m and a deadline equal to now plus DUREE_ABANDON,
    // give or take 30 s for the time spent between the two readings.
    const bool note = ff && ff->etat == "abandonnee" && ff->abandon &&
                      std::hypot(ff->abandon->x - p_furet.x, ff->abandon->z - p_furet.z) <= 3.0 &&
                      std::abs(ff->abandon->jusqu - (Campagne::maintenant() + Campagne::DUREE_ABANDON)) < 30.0;
    // The minimum of four matters: all_of is true for an empty list, so without it a base with
    // nobody inside would pass.
    const bool rentrees = dedans.size() >= 4 &&
                          std::all_of(dedans.begin(), dedans.end(), [&](int id) { return etat_fiche(id) == "pret"; });
    moteur::Json enregistrement = moteur::Json::object();
    if (ff && ff->abandon)
      enregistrement = {{"x", ff->abandon->x}, {"z", ff->abandon->z}, {"jusqu", ff->abandon->jusqu}, {"carte", ff->abandon->carte}};
    const std::string abandon = moteur::json_compact(enregistrement);
    const std::string resultat = jeu->resultat_expedition();
    co_await _reel(0.6);
    co_await capture("regles3b_quitter_retrait_immediat");
    _note("Règle 4 : « Quitter » (menu) = retrait immédiat : la base rentre, dehors abandonnées (position notée, ~10 min)",
          bouton && confirmation && quitte && note && rentrees,
          moteur::formater("(bouton %s, confirmation %s, fin « %s » %s, %d unité(s) de la base rentrées %s, abandonnée notée %s : %s)",
                           bouton, confirmation, resultat, quitte, static_cast<int>(dedans.size()), rentrees, note, abandon));
  }
  if (!co_await _retour_base_essai()) {
    _note("Règles 3b : retour à la base arrière", false);
    co_return;
  }
  std::string ligne_bilan;
  if (C)
    for (const LigneBilan& l : C->dernier_bilan.unites)
      if (l.id == id_furet) ligne_bilan = l.etat;
  co_await capture("regles3b_bilan_abandonnee_recuperable");
  co_await ok_bilan(moteur::tenue(ok_bilan));

  // Règle 3 : les unités abandonnées.
  bool expiree = false, bouton_grille = false;
  if (C) {
    // Only the castor's deadline is pushed one second into the past. The check must then lose
    // exactly one unit and leave the Furet, whose time still runs, abandoned.
    if (FicheUnite* fc = C->unite(id_castor); fc && fc->abandon) fc->abandon->jusqu = Campagne::maintenant() - 1.0;
    const int n = C->verifier_abandonnees();
    expiree = n == 1 && etat_fiche(id_castor) == "perdue" && etat_fiche(id_furet) == "abandonnee";
  }
  if (BaseArriere* B = ecran_base(); B && B->btn_grille()) {
    co_await _clic_bouton(*B->btn_grille());
    co_await _reel(0.5);
    B = ecran_base();
    // La boîte des cases est dans le panneau de la grille (l'écran ne la montre pas à part).
    bouton_grille = B && B->panneau_grille() &&
                    B->panneau_grille()->trouver_descendant(moteur::formater("Abandonnee%d", id_furet)) != nullptr;
    co_await capture("regles3b_grille_abandonnee_a_recuperer");
    B = ecran_base();
    // Le « Fermer » de la grille est dans son en-tête, au-dessus de la boîte des cases.
    if (B && B->panneau_grille())
      if (moteur::Bouton* fermer = bouton_texte(*B->panneau_grille(), "Fermer")) co_await _clic_bouton(*fermer);
  }
  if (!co_await envoyer(moteur::tenue(envoyer))) {
    _note("Règles 3b : seconde expédition envoyée", false);
    co_return;
  }
  // A new battle has started: the links and the base position of the first one are replaced before
  // they are used again.
  j = jeu;
  L = jeu->logistique();
  T = jeu->terrain();
  bp = L->camp(Unite::ARVEL).base_pos;
  bool replacee = false, perimetre = false, recuperee = false, tombee = false;
  {
    LienU f = _unite_id(id_furet);
    // The Furet must be back within 6 m of where it was left, marked as abandoned and to be
    // recovered, and not take orders yet.
    replacee = f && f->abandonnee && f->a_recuperer && _dist2(f->position(), p_furet) <= 6.0 && !f->commandable();
    // The improvements were bought in the previous expedition: finding 140 m here shows that the
    // level is carried over.
    perimetre = L->rayon_perimetre(Unite::ARVEL) == 140.0;
    if (f) {
      selectionner({f.get()});
      // The selection must come back empty: an abandoned unit cannot be chosen.
      const bool refusee = jeu->selection().empty();
      co_await _jeu(2.0);
      if (_perdu(!j, !f)) co_return;
      // After two seconds with no friend brought near, it must still be abandoned. Its later
      // recovery can then be put down to the Bastion's approach.
      const bool reste = f->abandonnee;
      co_await vue(f->position() + v3(-20, 0, 15), 150.0, -PI / 2.0 + 0.6);
      co_await _reel(0.3);
      co_await capture("regles3b_abandonnee_attend_sur_la_carte");
      _propre();
      if (_perdu(!j, !f)) co_return;
      if (LienU bastion = premier("bastion")) {
        // The Bastion starts about 70 m away and is sent to about 30 m, so that it is the approach
        // that triggers the recovery, awaited for 30 s at most.
        _teleporter(*bastion, pres(f->position() + v3(-70, 0, 0)));
        selectionner({bastion.get()});
        _ordonner(Ordre::Genre::aller, {bastion.get()}, {pres(f->position() + v3(-30, 0, 0))});
        co_await attendre([&f]() { return !f || !f->abandonnee; }, 30.0);
        if (_perdu(!j, !f)) co_return;
      }
      selectionner({f.get()});
      const bool choisie = std::any_of(jeu->selection().begin(), jeu->selection().end(),
                                       [&f](const LienU& l) { return l.get() == f.get(); });
      // Recovery is the whole change: refused and waiting before, then no longer abandoned, open
      // to orders and accepted in the selection.
      recuperee = refusee && reste && !f->abandonnee && f->commandable() && choisie;
      co_await _reel(0.4);
      co_await capture("regles3b_abandonnee_recuperee");
      if (_perdu(!j || !L)) co_return;
    }
    const LienU seule = co_await _faire_au_pas("furet", Unite::ARVEL, pres(L->camp(Unite::ARVEL).base_pos + v3(380, 0, 150)), -PI / 2.0);
    co_await _image();
    if (_perdu(!j)) co_return;
    if (seule) {
      // The deadline is set one second before the current hour, so the unit is already out of time
      // and must fall without waiting about ten minutes.
      _scene(Scene::abandon, {seule.get()}, jeu->heure_murale() - 1.0);
    }
    co_await _jeu(1.6);
    if (_perdu(!j)) co_return;
    // The fallen unit must have left the battle's list; the link kept here still serves to read
    // its `tombee` flag.
    tombee = seule && seule->tombee && !dans_liste(seule.get());
  }
  _note("Règle 3 : abandonnées survivantes ~10 min, récupérées par une nouvelle expédition (unité amie à côté), sinon perdues",
        ligne_bilan.find("récupérer") != std::string::npos && expiree && bouton_grille && replacee && perimetre && recuperee &&
            tombee,
        moteur::formater("(bilan « %s », délai dépassé → perdue %s, bouton dans la grille %s, replacée à sa position et "
                         "abandonnée %s, récupérée par un Bastion %s, périmètre gardé %s, délai passé sur la carte → tombée %s)",
                         ligne_bilan, expiree, bouton_grille, replacee, recuperee, perimetre, tombee));

  // Règle 4 : l'absence et son délai de grâce.
  {
    const LienU defenseur = premier("bastion");
    const LienU tarkan = _ennemi("tarkan");
    {
      Ordre absence = Ordre::de_scene(Scene::absence);
      absence.nom = "essai : appli en arrière-plan";
      _scene(std::move(absence));
    }
    // A start of zero or more means that the grace period is running; it is negative when there is
    // none, as the check on the return expects.
    const bool grace = jeu->grace_debut() >= 0.0;
    bool riposte = false, bandeau = false;
    if (defenseur && tarkan) {
      _teleporter(*defenseur, pres(bp + v3(150, 0, 0)));
      _teleporter(*tarkan, _point_en_vue(*defenseur, 220.0, v3(220, 0, 10)));
      // With this many hit points the Tarkan outlasts the answering fire, so there is a target
      // throughout the wait.
      _scene(Scene::sante, {&*tarkan}, 99999.0, false);
      _tir(true, false);
      co_await vue(defenseur->position() + v3(60, 0, 20), 260.0, -PI / 2.0 + 0.5);
      _propre();
      co_await _reel(1.0);
      co_await capture("regles3b_grace_absence_bandeau");
      if (_perdu(!j)) co_return;
      a.regler_echelle_temps(4.0);
      // No attack order is given: a shot less than a second old shows that the Bastion defends
      // itself during the absence.
      riposte = co_await attendre([&defenseur]() { return defenseur && defenseur->a_tire_depuis < 1.0; }, 25.0);
      a.regler_echelle_temps(1.0);
      if (_perdu(!j)) co_return;
      _tir(false, false);
      // The Tarkan is sent far away so that this fight does not weigh on the steps that follow.
      if (tarkan) _teleporter(*tarkan, pres(v3(600, 0, 300)));
    }
    const Interface* I = jeu->interface().get();
    bandeau = I && I->bandeau_grace && I->bandeau_grace->visible() && I->lbl_grace &&
              I->lbl_grace->texte().find("se défendent seules") != std::string::npos;
    // Grace is moved to 60 s, half of the two minutes, before the absence ends: the battle must
    // resume, with the banner hidden and the expedition still active.
    _scene(Scene::grace, {}, 60.0);
    _scene(Scene::absence, {}, 0.0, false);
    for (int i = 0; i < 3; ++i) co_await _image();
    if (_perdu(!j)) co_return;
    I = jeu->interface().get();
    const bool cache = !(I && I->bandeau_grace && I->bandeau_grace->visible());
    const bool active = C && C->expedition.active;
    const bool reprise = !jeu->fini() && jeu->grace_debut() < 0.0 && cache && active;
    moteur::journal(moteur::formater("reprise : fini %s, grace %s, bandeau %s, expédition %s", static_cast<bool>(jeu->fini()),
                                     jeu->grace_debut() >= 0.0, !cache, active));

    LienU f = _unite_id(id_furet);
    // For the second absence the Furet alone is put outside, 280 m away, so it is the one to be
    // abandoned when time runs out.
    _tous_dans_base(bp, f ? std::vector<const Unite*>{f.get()} : std::vector<const Unite*>{});
    if (f) _teleporter(*f, pres(bp + v3(280, 0, 40)));
    co_await _jeu(0.3);
    if (_perdu(!j)) co_return;
    {
      Ordre absence = Ordre::de_scene(Scene::absence);
      absence.nom = "essai : fenêtre quittée";
      _scene(std::move(absence));
    }
    // Five seconds past the limit, 125 s for a grace of 120: the withdrawal must follow within the
    // next images, without waiting for real.
    _scene(Scene::grace, {}, Principal::GRACE + 5.0);
    co_await _image();
    co_await _image();
    if (_perdu(!j)) co_return;
    const std::string raison = rapport();
    const bool retrait = jeu->fini() && jeu->resultat_expedition() == "retrait" && raison.find("délai de grâce") != std::string::npos;
    const bool de_nouveau = etat_fiche(id_furet) == "abandonnee";
    co_await _reel(0.6);
    co_await capture("regles3b_grace_ecoulee_retrait");
    _note("Règle 4 : absence = délai de grâce de 2 min (unités qui se défendent seules) ; retour avant = reprise ; après = retrait",
          grace && bandeau && riposte && reprise && retrait && de_nouveau,
          moteur::formater("(bandeau %s, riposte pendant l'absence %s, retour à 60 s → reprise %s, à 125 s → retrait %s (« %s »), "
                           "unité dehors de nouveau abandonnée %s)",
                           bandeau, riposte, reprise, retrait, raison, de_nouveau));
  }
  if (!co_await _retour_base_essai()) {
    _note("Règles 3b : retour à la base arrière (2)", false);
    co_return;
  }
  co_await ok_bilan(moteur::tenue(ok_bilan));

  // Règle 3 : une victoire après un retrait.
  if (!co_await envoyer(moteur::tenue(envoyer))) {
    _note("Règles 3b : troisième expédition envoyée", false);
    co_return;
  }
  // Only `j` is renewed for the third battle; the old `L`, `T` and `bp` are no longer used, and
  // the base is read through `jeu` below.
  j = jeu;
  {
    LienU f = _unite_id(id_furet);
    _tous_dans_base(jeu->logistique()->camp(Unite::ARVEL).base_pos, f ? std::vector<const Unite*>{f.get()} : std::vector<const Unite*>{});
    // Le retrait par la porte des ordres : au pas suivant.
    _ordonner(Ordre::Genre::se_retirer, {}, {});
    co_await _jeu(0.05);
    if (_perdu(!j)) co_return;
    // This is read after the withdrawal order has gone through, so the Furet is known to be
    // abandoned before the victory that must bring it back.
    const bool abandonnee = f && f->abandonnee;
    _scene(Scene::regles, {}, 0.0, true);
    // Only living enemies able to fight are struck, each from 30 m away: the victory must come
    // without destroying the others.
    for (const Unite* e : jeu->liste_unites())
      if (e->vivant && e->camp == Unite::KOSTRAVA && e->est_combattante()) {
        Ordre coup = Ordre::de_scene(Scene::coup, {e});
        coup.rayon = 99999.0;
        coup.points = {e->position() + v3(-30, 0, 0)};
        coup.nom = "canon";
        _scene(std::move(coup));
      }
    // The condition also holds if the battle disappears, so the wait does not run on for nothing;
    // _perdu then settles that case.
    co_await attendre([this]() { return !jeu || jeu->fini(); }, 10.0);
    if (_perdu(!j)) co_return;
    const bool victoire = jeu->fini() && jeu->resultat_expedition() == "victoire";
    const FicheUnite* ff = fiche(id_furet);
    // The sheet must be ready again and its abandonment record erased, not just the state changed.
    const bool rentree = ff && ff->etat == "pret" && !ff->abandon;
    co_await _reel(0.6);
    co_await capture("regles3b_victoire_abandonnee_rentre");
    _note("Règle 3 : fins — victoire après un retrait : la victoire est gardée et les abandonnées survivantes rentrent",
          abandonnee && victoire && rentree,
          moteur::formater("(abandonnée replacée puis abandonnée au retrait %s, victoire %s, rentrée à la base arrière %s)",
                           abandonnee, victoire, rentree));
  }
  // The scenario ends with a return to the rear base, and no longer in a finished battle.
  co_await _retour_base_essai();
}

}  // namespace jeu
