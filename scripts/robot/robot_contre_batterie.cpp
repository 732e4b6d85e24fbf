// Scénario de la contre-batterie : le radar à l'arrêt localise une salve ennemie, l'Écho ennemi le
// repère et une Sirène l'aveugle, une pièce en posture riposte seule sur le départ localisé (pas hors de
// portée), l'adversaire riposte puis déplace son obusier, et « Bouger après la salve » fait échapper
// le mortier à la riposte.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/interface/interface.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
// A null pointer or a unit without artillery reads as no mission, so a wait for the end of a
// mission also ends when the unit is gone.
bool en_mission(const Unite* u) { return u && u->artillerie() && u->artillerie()->tir_arti; }
// La riposte de l'adversaire coupée à la sortie du scénario, quelle qu'en soit l'issue (par la mise en
// scène, tant que la bataille est là).
struct RiposteCoupeeALaFin {
  moteur::Lien<RobotEssai> r;
  moteur::Lien<const ContreBatterie> cb;
  // This runs at whichever co_return ends the scenario, even when the battle has closed meanwhile,
  // so both links are tested before the order goes out. Without it, an exit after step 6 or 8
  // would leave the adversary's counter-fire switched on.
  ~RiposteCoupeeALaFin() {
    if (r && cb) r->_scene(Scene::contre_batterie, {}, 0.0, false);
  }
};
}  // namespace

// The camp is the side that holds the locations, not the side of the gun located: ARVEL clears
// what Arvel knows of Kostrava's pieces. Without a battle the call does nothing, so callers need
// no test of their own.
void RobotEssai::_vider_localisations(int camp) {
  if (!jeu || !jeu->contre_batterie()) return;
  // Les départs repérés du camp aussi : un départ d'une étape d'avant, encore en mémoire (40 s), ferait
  // riposter une pièce en posture sur un lieu que la pièce ennemie a quitté.
  Ordre o = Ordre::de_scene(Scene::localisations);
  o.camp = camp;
  _scene(std::move(o));
}

// Looks through the locations held by camp for the one attached to this piece. The result points
// at the battle's own entry and is not a copy; null covers no battle, no piece and a piece not
// located.
const Localisation* RobotEssai::_loc(int camp, const Unite* piece) const {
  if (!jeu || !jeu->contre_batterie() || !piece) return nullptr;
  for (const Localisation& l : jeu->contre_batterie()->localisations[static_cast<std::size_t>(camp)])
    if (l.piece.get() == piece) return &l;
  return nullptr;
}

// Here camp is the side that fired. Both limits are inclusive: with r = 60, an impact at exactly
// 60 m and at exactly t0 counts. The count covers just the impacts still held in derniers_impacts.
int RobotEssai::_impacts_pres(int camp, double t0, glm::vec3 p, double r) const {
  if (!jeu || !jeu->artillerie()) return 0;
  int n = 0;
  for (const ImpactNote& i : jeu->artillerie()->derniers_impacts)
    if (i.camp == camp && i.t >= t0 && _dist2(i.p, p) <= r) ++n;
  return n;
}

// Prepares and orders one salvo. The piece is stopped and reloaded first, so a mission or an empty
// magazine left by an earlier step does not distort the new one. The returned text is empty when
// the mission is accepted, otherwise it gives the reason; the notes test it with empty().
std::string RobotEssai::_salve(const Unite& u, glm::vec3 cible) {
  if (!jeu || !jeu->artillerie()) return "pas d'artillerie";
  _scene(Scene::arreter, {&u}, 0.0, false);
  _scene(Scene::recharge, {&u}, 0.0);
  Ordre zone = Ordre::de_scene(Scene::designation);
  zone.camp = u.camp;
  zone.points = {cible};
  _scene(std::move(zone));
  return _mission_tir(u, cible);
}

// The link is taken by value, so it lives in the coroutine frame and the lambda can refer to it
// across suspensions. The wait lasts at most 25 s; callers here ignore the result and test
// afterwards whether the battle is still there.
moteur::Tache<bool> RobotEssai::_piece_finie(moteur::Lien<const Unite> u) {
  auto finie = [this, &u]() {
    // The end of the mission is not enough: shells still in the air could land during the next
    // step and change its counts. Shells of both sides are included, and a vanished battle counts
    // as finished so that the wait stops.
    return !en_mission(u.get()) && (!jeu || !jeu->artillerie() || jeu->artillerie()->obus_en_vol.empty());
  };
  co_return co_await attendre(finie, 25.0, 0.2);
}

// The steps share the same units and the same counter-battery state, so their order matters.
// Before a measurement, old locations are cleared where they would interfere, pieces are placed
// again, and running counters are read so that later tests use differences. After waits,
// _perdu(!tout_la()) ends the scenario before lost links are followed.
moteur::Tache<> RobotEssai::_contre_batterie_essai() {
  _annoncer(CONTROLES.at("_contre_batterie_essai"));
  if (!co_await _ouvrir_partie_rapide("Contre-batterie", 1.5)) co_return;
  _couper_adversaire(false);
  {
    Ordre consignes = Ordre::de_scene(Scene::consignes);
    consignes.camp = Unite::ARVEL;
    consignes.oui = false;
    _scene(std::move(consignes));
  }
  _propre();
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<const Artillerie> arti = jeu->artillerie();
  moteur::Lien<const ContreBatterie> cb = jeu->contre_batterie();
  moteur::Lien<BarreActions> cap(barre_actions_de(jeu.get()));
  auto premier = [this](int camp, const char* type) -> const Unite* {
    for (const Unite* u : unites(camp, type))
      if (u->vivant) return u;
    return nullptr;
  };
  moteur::Lien<const Unite> radar = premier(Unite::ARVEL, "effraie"), obusier = premier(Unite::ARVEL, "hulotte"),
                      mortier = premier(Unite::ARVEL, "grele"), varak = premier(Unite::KOSTRAVA, "varak"),
                      zorkan = premier(Unite::KOSTRAVA, "zorkan"), echo = premier(Unite::KOSTRAVA, "echo");
  // The Echo is left out on purpose of this condition: step 3 tests it separately. Without an Echo
  // the scenario still runs, but repere stays false and the note of step 3 fails.
  const bool tous = radar && obusier && mortier && varak && zorkan && cb && arti && T;
  _note("Contre-batterie : un radar Effraie dans la partie rapide d'Arvel, un radar Zorkan et l'obusier Varak chez Kostrava",
        tous,
        moteur::formater("(Effraie %s, Hulotte %s, Grêle %s, Varak %s, Zorkan %s)", static_cast<bool>(radar),
                         static_cast<bool>(obusier), static_cast<bool>(mortier), static_cast<bool>(varak), static_cast<bool>(zorkan)));
  if (!tous) co_return;

  _scene(Scene::contre_batterie, {}, 0.0, false);
  // Declared before the adversary's counter-fire is first switched on, so every later exit passes
  // through its destructor.
  const RiposteCoupeeALaFin remise{this, cb};
  _ranger_ennemi({varak.get(), zorkan.get()}, {690.0f, 0.0f, 600.0f});
  _ranger_joueur({radar.get(), obusier.get(), mortier.get()}, {-680.0f, 0.0f, 330.0f}, true, true);
  // These three pieces are fired at during the scenario and are needed again in later steps, so
  // they must outlast the impacts.
  _scene(Scene::sante, {obusier.get(), mortier.get(), varak.get()}, 99999.0, true);
  // Une unité posée puis arrêtée ; les obusiers au point libre pour les chenilles.
  auto placer = [this, &T](const Unite& u, glm::vec3 p, double cap_, bool chenilles) {
    // The point asked for is just a wish: libre_proche may move it to free ground. That is why
    // later code reads position() again instead of reusing the coordinates given here.
    _poser(u, T->libre_proche(p, chenilles ? Terrain::CHENILLES : u.genre_nav), cap_);
    _scene(Scene::arreter, {&u}, 0.0, false);
  };
  // Arvel stands at negative x and Kostrava at positive x, with opposite headings so that they
  // face each other. Radar and Varak are about 901 m apart (900 m in x, 50 m in z), roughly 3
  // degrees off the x axis, well within a 90 degree sector pointed along it.
  placer(*radar, {-450.0f, 0.0f, -150.0f}, -PI / 2.0, false);
  placer(*obusier, {-350.0f, 0.0f, -215.0f}, -PI / 2.0, true);
  placer(*mortier, {-600.0f, 0.0f, 120.0f}, -PI / 2.0, false);
  placer(*varak, {450.0f, 0.0f, -200.0f}, PI / 2.0, true);
  placer(*zorkan, {640.0f, 0.0f, 420.0f}, PI / 2.0, false);
  // Lambdas polled during a wait call this first, because units or the battle can disappear
  // between two polls. The Echo is absent, as its loss must not stop the scenario.
  auto tout_la = [&]() { return jeu && radar && obusier && mortier && varak && zorkan && cb && arti && T; };

  // 2 : le radar localise la salve.
  auto radar_en_marche = [&cb, &radar]() { return cb && radar && cb->actif(*radar); };
  const bool en_marche = co_await attendre(radar_en_marche, 6.0, 0.1);
  if (_perdu(!tout_la())) co_return;
  const std::string texte_radar = cb->texte(*radar);
  // The same target serves the first three salvos, so the jammed one differs from the others by
  // the jamming and not by the shot.
  const glm::vec3 premiere_cible = T->libre_proche({-150.0f, 0.0f, 150.0f}, Terrain::CHENILLES);
  const int vus0 = cb->obus_vus[Unite::ARVEL];
  const std::string r1 = _salve(*varak, premiere_cible);
  auto vue_radar = [this, &varak]() {
    const Localisation* l = _loc(Unite::ARVEL, varak.get());
    // Waiting for any location would not do: a departure can also be placed by listening alone,
    // with source "ecoute". At least one shell must have been seen by the radar.
    return l && l->n_radar >= 1;
  };
  // Stays at -1 when the radar sees nothing in time; the test erreur1 >= 0.0 then fails the note.
  double erreur1 = -1.0;
  // The short 0.05 s interval is there to read the error after the first shell. A slower poll
  // could read it after several shells, when it has already shrunk, and the comparison with the
  // final error would lose its meaning.
  if (co_await attendre(vue_radar, 15.0, 0.05))
    if (const Localisation* l = _loc(Unite::ARVEL, varak.get())) erreur1 = l->erreur;
  co_await _piece_finie(varak);
  if (_perdu(!tout_la())) co_return;
  {
    const Localisation* l = _loc(Unite::ARVEL, varak.get());
    const bool pret = l && cb->pret(*l);
    const double erreur = l ? l->erreur : -1.0;
    // The estimate must lie within its own stated error, plus 1 m of slack: with an error of 40 m,
    // a gap of 41 m passes and one of 42 m fails.
    const double ecart = l ? _dist2(l->pos, varak->position()) : -1.0;
    const bool marque = l && l->noeud;
    bool croix = false;
    if (jeu->interface())
      for (const PointRadar& p : jeu->interface()->radar_points()) croix = croix || p.forme == "croix";
    const int vus = cb->obus_vus[Unite::ARVEL] - vus0;
    const int n = l ? l->n_radar : 0;
    co_await vue(varak->position(), 300.0, -PI / 2.0 + 0.3);
    co_await _reel(0.6);
    co_await capture("contre_batterie_depart_localise");
    _note("Contre-batterie : le radar (à l'arrêt, secteur de 90°) voit la salve ennemie et localise le départ, l'erreur "
          "diminue avec les coups vus",
          en_marche && r1.empty() && erreur1 >= 0.0 && pret && l->source == "radar" && n >= 2 && erreur < erreur1 &&
              ecart <= erreur + 1.0 && marque && croix,
          moteur::formater("(en marche %s « %s » ; salve %s ; obus vus %d ; erreur %d m au premier coup → %d m après %d "
                           "coups ; point estimé à %d m du vrai départ ; symbole sur la carte %s, croix sur le radar %s)",
                           en_marche, texte_radar, r1.empty() ? "OK" : r1, vus,
                           static_cast<int>(std::lround(erreur1)), static_cast<int>(std::lround(erreur)), n,
                           static_cast<int>(std::lround(ecart)), marque, croix));
  }
  if (_perdu(!tout_la())) co_return;

  // 3 : émission repérée, puis brouillage.
  bool repere = false;
  if (echo) {
    const glm::vec3 avant = echo->position();
    // An offset of 800 m and 120 m puts the Echo about 809 m from the radar, inside the 1 km named
    // in the note, with room left for libre_proche to shift the point.
    _teleporter(*echo, T->libre_proche(radar->position() + glm::vec3(800.0f, 0.0f, 120.0f), echo->genre_nav));
    _scene(Scene::arreter, {echo.get()}, 0.0, false);
    auto vu = [&radar]() { return radar && radar->visible_pour[Unite::KOSTRAVA]; };
    repere = co_await attendre(vu, 4.0, 0.1);
    if (_perdu(!tout_la())) co_return;
    // Back to its former place, so that it does not spot units during later steps. The link is
    // tested again because the Echo may have been lost during the wait.
    if (echo) _teleporter(*echo, avant);
  }
  moteur::Lien<const Unite> sirene;
  {
    Ordre faite = Ordre::de_scene(Scene::nouvelle);
    faite.nom = "sirene";
    faite.camp = Unite::KOSTRAVA;
    faite.points = {radar->position() + glm::vec3(220.0f, 0.0f, 60.0f)};
    faite.rayon = PI / 2.0;
    sirene = jeu->unite(_scene(std::move(faite)).nouvelle);
  }
  if (sirene) _scene(Scene::capteur, {sirene.get()}, 0.0, false);
  co_await _reel(0.3);
  if (_perdu(!tout_la())) co_return;
  // The state and the text shown to the player are both checked, so a display that no longer
  // follows the state is caught.
  const bool brouille = cb->brouille(*radar) && cb->texte(*radar) == "brouillé";
  // The first salvo left a location with source "radar". If it stayed in memory, _loc would find
  // it again and ecoute_seule would be false even with working jamming.
  _vider_localisations(Unite::ARVEL);
  const int vus_b0 = cb->obus_vus[Unite::ARVEL];
  const std::string r2 = _salve(*varak, premiere_cible);
  co_await _piece_finie(varak);
  if (_perdu(!tout_la())) co_return;
  {
    const int vus_b = cb->obus_vus[Unite::ARVEL] - vus_b0;
    const Localisation* l = _loc(Unite::ARVEL, varak.get());
    // No location at all is also accepted: what must not happen under jamming is a location
    // credited to the radar.
    const bool ecoute_seule = !l || l->source == "ecoute";
    const int pres = l ? static_cast<int>(std::lround(l->erreur)) : 0;
    if (sirene) _scene(Scene::retirer, {sirene.get()});
    _note("Contre-batterie : le radar émet (repéré par l'Écho ennemi à moins de 1 km) et une Sirène ennemie le brouille",
          repere && brouille && r2.empty() && vus_b == 0 && ecoute_seule,
          moteur::formater("(repéré par l'Écho %s ; brouillé %s ; obus vus pendant le brouillage %d ; seule l'écoute "
                           "situe le départ : %s, à %d m près)",
                           repere, brouille, vus_b, ecoute_seule, pres));
  }

  // 4 et 5 : la posture et la riposte automatique.
  _vider_localisations(Unite::ARVEL);
  // With the Sirène removed, the radar needs its start-up time again before it can see the third
  // salvo. Using the battle's constant keeps this wait right if that duration changes.
  co_await _reel(ContreBatterie::MISE_EN_MARCHE);
  if (_perdu(!tout_la())) co_return;
  const std::string r3 = _salve(*varak, premiere_cible);
  co_await _piece_finie(varak);
  // Firing reveals the Varak for a while. The wait runs until 0.5 s past that moment and until
  // Arvel no longer sees it, so the reply that follows rests on the located departure and not on
  // sight of the target.
  auto varak_perdue = [this, &varak]() {
    return jeu && varak && jeu->temps() > varak->revele_jusqu[Unite::ARVEL] + 0.5 && !varak->visible_pour[Unite::ARVEL];
  };
  co_await attendre(varak_perdue, 15.0, 0.2);
  if (_perdu(!tout_la())) co_return;
  bool par_radar = false;
  // The location must be ready before the posture is switched on, since the piece is expected to
  // answer a departure already in memory.
  if (const Localisation* l = _loc(Unite::ARVEL, varak.get())) par_radar = cb->pret(*l) && l->source == "radar";
  selectionner({});
  co_await _reel(0.3);
  if (_perdu(!tout_la())) co_return;
  // A missing button counts as hidden. cache_repos therefore also demands the action bar itself,
  // otherwise an absent bar would pass the test.
  auto cache = [&cap](const moteur::Lien<moteur::Bouton>& b) { return !cap || !b || !b->visible_dans_arbre(); };
  const bool cache_repos = cap && cache(cap->btn_contre_batterie) && cache(cap->btn_deplacer);
  selectionner({obusier.get()});
  co_await _reel(0.4);
  if (_perdu(!tout_la())) co_return;
  const bool montre = cap && cap->btn_contre_batterie && cap->btn_contre_batterie->visible_dans_arbre() &&
                      cap->btn_contre_batterie->texte() == "Contre-batterie : non";
  // Read before the click, because the piece may fire as soon as the posture changes and that shot
  // must count as new.
  const int coups0 = arti->coups_tires[Unite::ARVEL];
  if (cap && cap->btn_contre_batterie) co_await _clic_bouton(*cap->btn_contre_batterie);
  if (_perdu(!tout_la())) co_return;
  // Taken after the click, so the time spent clicking is not charged to the piece; the 0.3 s wait
  // below does fall inside the measured delay, which must stay under 1 s.
  const double t0 = jeu->temps();
  co_await _reel(0.3);
  if (_perdu(!tout_la())) co_return;
  const bool oui = obusier->artillerie() && obusier->artillerie()->contre_batterie && cap && cap->btn_contre_batterie &&
                   cap->btn_contre_batterie->texte() == "Contre-batterie : oui";
  selectionner({});
  _note("Contre-batterie : bouton « Contre-batterie : oui / non » sur la pièce choisie, caché au repos (rien ne masque la "
        "carte)",
        cache_repos && montre && oui,
        moteur::formater("(caché sans sélection %s ; visible sur la Hulotte %s ; oui après un toucher %s)",
                         cache_repos, montre, oui));
  // Either sign is enough: a mission under way, or a shot already gone in case the mission came
  // and went between two polls.
  auto en_batterie = [&]() { return tout_la() && (en_mission(obusier.get()) || arti->coups_tires[Unite::ARVEL] > coups0); };
  const bool installe = co_await attendre(en_batterie, 3.0, 0.05);
  if (_perdu(!tout_la())) co_return;
  const double delai = jeu->temps() - t0;
  auto tire = [&]() { return tout_la() && arti->coups_tires[Unite::ARVEL] > coups0; };
  const bool riposte = co_await attendre(tire, 15.0, 0.1);
  auto touche_varak = [&]() { return tout_la() && _impacts_pres(Unite::ARVEL, t0, varak->position(), 60.0) >= 1; };
  const bool pres_varak = co_await attendre(touche_varak, 20.0, 0.2);
  if (_perdu(!tout_la())) co_return;
  // The adversary's counter-fire is off in this step, so the last entry is the Hulotte's. The
  // empty case is handled first, as back() on an empty container is undefined.
  const std::string source = cb->dernieres_ripostes.empty() ? "" : cb->dernieres_ripostes.back().source;
  co_await capture("contre_batterie_riposte_automatique");
  _note("Contre-batterie : une pièce en posture riposte seule et tout de suite sur le départ localisé par le radar ami",
        r3.empty() && par_radar && installe && riposte && pres_varak && source == "radar" && delai < 1.0,
        moteur::formater("(départ localisé par le radar %s, Varak plus vue ; Hulotte en batterie %.2f s après la mise en "
                         "posture, sans ordre de tir ; impacts près de la Varak %s ; source « %s »)",
                         par_radar, delai, pres_varak, source));
  co_await _piece_finie(obusier);
  if (_perdu(!tout_la())) co_return;

  // 6 : la riposte de Kostrava, puis le déplacement de sa Varak.
  _vider_localisations(Unite::ARVEL);
  _vider_localisations(Unite::KOSTRAVA);
  // The posture goes off before Kostrava's counter-fire goes on. Otherwise the howitzer would
  // answer the Varak by itself, and its extra shots would mix with the ordered salvo.
  _scene(Scene::posture_riposte, {obusier.get()}, 0.0, false);
  _scene(Scene::contre_batterie, {}, 0.0, true);
  placer(*zorkan, {560.0f, 0.0f, -120.0f}, PI / 2.0, false);
  auto zorkan_en_marche = [&cb, &zorkan]() { return cb && zorkan && cb->actif(*zorkan); };
  const bool z_marche = co_await attendre(zorkan_en_marche, 6.0, 0.1);
  if (_perdu(!tout_la())) co_return;
  {
    // _salve reloads just the piece that fires, here the howitzer. The Varak has spent shells in
    // the earlier steps and must be able to answer.
    _scene(Scene::recharge, {varak.get()}, 0.0);
    const glm::vec3 place_varak = varak->position();
    const int coups_e = arti->coups_tires[Unite::KOSTRAVA];
    const int depl_e = cb->deplacements[Unite::KOSTRAVA];
    const int rip_e = cb->ripostes[Unite::KOSTRAVA];
    const double t1 = jeu->temps();
    const std::string r4 = _salve(*obusier, varak->position());
    auto kostrava_riposte = [&]() {
      // Both counters must rise: one shows that a reply was decided, the other that a shell really
      // left.
      return tout_la() && cb->ripostes[Unite::KOSTRAVA] > rip_e && arti->coups_tires[Unite::KOSTRAVA] > coups_e;
    };
    const bool riposte_e = co_await attendre(kostrava_riposte, 25.0, 0.1);
    if (_perdu(!tout_la())) co_return;
    const double delai_e = jeu->temps() - t1;
    auto touche_hulotte = [&]() { return tout_la() && _impacts_pres(Unite::KOSTRAVA, t1, obusier->position(), 60.0) >= 1; };
    const bool pres_hulotte = co_await attendre(touche_hulotte, 25.0, 0.2);
    auto deplacee = [&]() {
      // The counter shows that the move was ordered by the counter-battery logic, the distance
      // that it was carried out.
      return tout_la() && cb->deplacements[Unite::KOSTRAVA] > depl_e && _dist2(varak->position(), place_varak) > 100.0;
    };
    const bool bougee = co_await attendre(deplacee, 30.0, 0.25);
    auto arrivee = [&varak]() { return !varak || varak->route.empty(); };
    // The distance is measured once the route is empty; read earlier, it would give a point on the
    // way.
    co_await attendre(arrivee, 30.0, 0.25);
    if (_perdu(!tout_la())) co_return;
    const int dist = static_cast<int>(std::lround(_dist2(varak->position(), place_varak)));
    co_await vue(obusier->position(), 260.0, -PI / 2.0 + 0.3);
    co_await capture("contre_batterie_kostrava_riposte");
    if (_perdu(!tout_la())) co_return;
    _note("Contre-batterie : Kostrava (radar Zorkan) riposte sur notre pièce, puis sa Varak change de position",
          z_marche && r4.empty() && riposte_e && pres_hulotte && bougee,
          moteur::formater("(Zorkan en marche %s ; riposte %.1f s après notre ordre %s ; impacts près de la Hulotte %s ; "
                           "Varak déplacée de %d m %s)",
                           z_marche, delai_e, riposte_e, pres_hulotte, dist, bougee));
    // Step 7 moves both howitzers, so missions and shells of the exchange must be over first. A
    // lost battle also ends the wait.
    auto calme = [&]() {
      return !tout_la() || (!en_mission(obusier.get()) && !en_mission(varak.get()) && arti->obus_en_vol.empty());
    };
    co_await attendre(calme, 25.0, 0.2);
    if (_perdu(!tout_la())) co_return;
  }

  // 7 : hors de portée, la pièce en posture ne riposte pas.
  _scene(Scene::contre_batterie, {}, 0.0, false);
  _vider_localisations(Unite::ARVEL);
  _vider_localisations(Unite::KOSTRAVA);
  // With the Varak at x = 660, the gap is about 1384 m (1380 m in x, 100 m in z), beyond the 1,300
  // m range given in the note.
  placer(*obusier, {-720.0f, 0.0f, -250.0f}, -PI / 2.0, true);
  _scene(Scene::posture_riposte, {obusier.get()}, 0.0, true);
  placer(*varak, {660.0f, 0.0f, -150.0f}, PI / 2.0, true);
  {
    const int d = static_cast<int>(std::lround(_dist2(obusier->position(), varak->position())));
    const int coups_h = arti->coups_tires[Unite::ARVEL];
    const std::string r5 = _salve(*varak, T->libre_proche({-60.0f, 0.0f, 150.0f}, Terrain::CHENILLES));
    auto localisee = [&]() {
      const Localisation* l = tout_la() ? _loc(Unite::ARVEL, varak.get()) : nullptr;
      return l && cb->pret(*l);
    };
    const bool loc = co_await attendre(localisee, 15.0, 0.1);
    // Silence proves something just if the piece had time to answer. In step 4 it had to react in
    // under 1 s, so 8 s of game time leaves ample room.
    co_await _jeu(8.0);
    if (_perdu(!tout_la())) co_return;
    const Localisation* l = _loc(Unite::ARVEL, varak.get());
    // The refusal is asked for at the estimated point, the one a reply would aim at, not at the
    // Varak's true position. Without a location the text stays empty and the note fails.
    const std::string refus = l ? arti->_refus(*obusier, l->pos) : "";
    const int tires = arti->coups_tires[Unite::ARVEL] - coups_h;
    const bool tenu = tires == 0 && !en_mission(obusier.get());
    _note("Contre-batterie : hors de portée, la pièce en posture ne riposte pas",
          r5.empty() && loc && tenu && moteur::commence_par(refus, "hors de portée"),
          moteur::formater("(Hulotte à %d m de la Varak, portée 1 300 m ; départ localisé %s ; coups tirés %d ; « %s »)", d,
                           loc, tires, refus));
    co_await _piece_finie(varak);
    if (_perdu(!tout_la())) co_return;
  }

  // 8 : « Bouger après la salve ».
  _scene(Scene::posture_riposte, {obusier.get()}, 0.0, false);
  placer(*obusier, {-700.0f, 0.0f, 330.0f}, -PI / 2.0, true);
  _vider_localisations(Unite::ARVEL);
  _vider_localisations(Unite::KOSTRAVA);
  placer(*varak, {350.0f, 0.0f, -200.0f}, PI / 2.0, true);
  _scene(Scene::recharge, {varak.get()}, 0.0);
  placer(*zorkan, {520.0f, 0.0f, -160.0f}, PI / 2.0, false);
  // The mortar now stands about 450 m from the Varak. The howitzer was sent far back with its
  // posture off, so the exchange stays between these two.
  placer(*mortier, {-100.0f, 0.0f, -200.0f}, -PI / 2.0, false);
  _scene(Scene::contre_batterie, {}, 0.0, true);
  co_await attendre(zorkan_en_marche, 6.0, 0.1);
  if (_perdu(!tout_la())) co_return;
  selectionner({mortier.get()});
  co_await _reel(0.4);
  if (_perdu(!tout_la())) co_return;
  const bool bouton_montre = cap && cap->btn_deplacer && cap->btn_deplacer->visible_dans_arbre();
  if (cap && cap->btn_deplacer) co_await _clic_bouton(*cap->btn_deplacer);
  co_await _reel(0.3);
  if (_perdu(!tout_la())) co_return;
  const bool bouge_oui = mortier->artillerie() && mortier->artillerie()->tirer_deplacer && cap && cap->btn_deplacer &&
                         cap->btn_deplacer->texte() == "Bouger après la salve : oui";
  selectionner({});
  {
    const double pv0 = mortier->pv;
    const int coups_j = arti->coups_tires[Unite::ARVEL];
    const int depl_j = cb->deplacements[Unite::ARVEL];
    const double t2 = jeu->temps();
    const std::string r6 = _salve(*mortier, varak->position());
    auto parti = [&]() { return tout_la() && arti->coups_tires[Unite::ARVEL] > coups_j; };
    co_await attendre(parti, 10.0, 0.05);
    if (_perdu(!tout_la())) co_return;
    // Read once the first shell has left, before the move is awaited. This spot is the reference
    // for the reply's impacts, for the distance covered and for the picture.
    const glm::vec3 lieu_tir = mortier->position();
    auto quitte = [&]() { return tout_la() && cb->deplacements[Unite::ARVEL] > depl_j; };
    const bool quitte_ok = co_await attendre(quitte, 15.0, 0.1);
    // The reply has to land on the abandoned spot. If Kostrava had not fired, unchanged health
    // would say nothing about the escape.
    auto repondu = [&]() { return tout_la() && _impacts_pres(Unite::KOSTRAVA, t2, lieu_tir, 70.0) >= 1; };
    const bool reponse = co_await attendre(repondu, 30.0, 0.2);
    auto varak_finie = [&]() { return !tout_la() || !en_mission(varak.get()); };
    co_await attendre(varak_finie, 20.0, 0.2);
    auto arrive = [&mortier]() { return !mortier || mortier->route.empty(); };
    co_await attendre(arrive, 30.0, 0.25);
    if (_perdu(!tout_la())) co_return;
    const double dist = _dist2(mortier->position(), lieu_tir);
    co_await vue(lieu_tir, 300.0, -PI / 2.0 + 0.3);
    co_await capture("contre_batterie_tirer_puis_deplacer");
    if (_perdu(!tout_la())) co_return;
    // The mortar must not have lost a single point. The distance limit sits 10 m under the
    // announced 150 m: 145 m passes, 130 m fails.
    _note("Contre-batterie : « Bouger après la salve » : le mortier change seul de position (150 à 300 m) et échappe à la "
          "riposte",
          bouton_montre && bouge_oui && r6.empty() && quitte_ok && reponse && mortier->pv >= pv0 && dist >= 140.0,
          moteur::formater("(bouton %s → oui %s ; parti après la salve %s, à %d m du lieu du tir ; riposte de Kostrava sur "
                           "l'ancien lieu %s ; PV du Grêle %d → %d)",
                           bouton_montre, bouge_oui, quitte_ok,
                           static_cast<int>(std::lround(dist)), reponse, static_cast<int>(std::lround(pv0)),
                           static_cast<int>(std::lround(mortier->pv))));
  }
}

}  // namespace jeu
