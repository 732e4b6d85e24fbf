// Première partie rapide du robot : l'ouverture (ce qui est caché au départ), puis la logistique de la
// bataille (convoi et escorte, récolte et envoi à l'arrière, munitions et ravitaillement, patrouille,
// seuil de repli, MSR ennemie repérée, convoi ennemi intercepté) et la seconde partie (base ennemie
// détruite, retrait de notre base).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "moteur/base/arguments.h"
#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/convoi.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
using LienU = moteur::Lien<const Unite>;

glm::vec3 milieu(glm::vec3 a, glm::vec3 b) { return (a + b) * 0.5f; }
std::string pos_texte(glm::vec3 p) { return moteur::formater("(%.0f, %.0f, %.0f)", p.x, p.y, p.z); }
// A link can be empty and a unit can be present yet dead, since destroyed units stay in the list
// with vivant at false. Both halves are needed before reading a position that should count.
bool vivante(const LienU& u) { return u && u->vivant; }
// Compares addresses without reading through u, so a pointer to a unit that has left the list can
// be tested too. The retreat check uses it both ways: the base must be gone from the list, the
// abandoned tank must still be in it.
bool dans_liste(const Principal& j, const Unite* u) {
  for (const Unite* x : j.liste_unites())
    if (x == u) return true;
  return false;
}
bool evacuee(const Principal& j, const Unite* u) {
  for (const LienU& l : j.evacues())
    if (l.get() == u) return true;
  return false;
}
// A null unit or one without consignes gives an empty text, so comparisons such as consigne_de(u)
// == "escorter" simply come out false and callers need no test of their own.
std::string consigne_de(const Unite* u) {
  const RoleConsignes* c = u ? u->consignes() : nullptr;
  return c ? c->consigne : "";
}
}  // namespace

// L'adversaire, ses consignes, le tir des deux camps et les règles de victoire coupés : la bataille ne
// bouge plus que par ce que le scénario fait.
void RobotEssai::_couper_bataille() { _couper_adversaire(false); }

// Sends one order per camp on each call, so both settings are replaced together and no camp keeps
// its earlier one. _tir(true, false) lets ARVEL fire and silences KOSTRAVA; the ammunition and
// interception scenes end with _tir(false, false) to bring the calm back.
void RobotEssai::_tir(bool joueur, bool ennemi) {
  for (const int camp : {Unite::ARVEL, Unite::KOSTRAVA}) {
    Ordre o = Ordre::de_scene(Scene::tir);
    o.camp = camp;
    o.oui = camp == Unite::ARVEL ? joueur : ennemi;
    _scene(std::move(o));
  }
}

// Asks for a convoy through a scene order, then takes the last one in the camp's list, which
// relies on the order acting at once and on new convoys being added at the end. A null return
// means no battle, a refused order or an empty list; the second part uses that null as its proof
// that a camp can no longer send anything. Sharing ownership keeps the convoy readable through the
// long waits that follow.
std::shared_ptr<const Convoi> RobotEssai::_convoi(int camp, bool front) {
  if (!jeu || !jeu->logistique()) return nullptr;
  Ordre o = Ordre::de_scene(Scene::convoi);
  o.camp = camp;
  o.oui = front;
  // The battle and its logistics are tested again after the order, because the next line reads
  // through both.
  if (!_scene(std::move(o)).refus.empty() || !jeu || !jeu->logistique()) return nullptr;
  const auto& cs = jeu->logistique()->camp(camp).convois;
  return cs.empty() ? nullptr : cs.back().partage();
}

// One hit is meant to be enough to destroy: the second part reads the state of the target's camp
// right after the call. The origin is a point a few tens of metres from the target, given by the
// caller.
void RobotEssai::_coup(const Unite& u, glm::vec3 origine) {
  Ordre o = Ordre::de_scene(Scene::coup, {&u});
  o.rayon = 99999.0;
  o.points = {origine};
  o.nom = "canon";
  _scene(std::move(o));
}

// Un ordre du joueur par la porte des ordres, pour ces unités seules (sans toucher à la sélection).
void RobotEssai::_ordonner(Ordre::Genre genre, const std::vector<const Unite*>& us, std::vector<glm::vec3> points,
                           double rayon) {
  // Null entries are dropped and the camp is the player's, whatever the units are. The order goes
  // through soumettre, so unlike the scene orders its effect is not there when the call returns;
  // callers wait a moment or use attendre before judging it.
  if (!jeu) return;
  Ordre o;
  o.genre = genre;
  o.camp = jeu->joueur();
  for (const Unite* u : us)
    if (u) o.unites.emplace_back(u);
  o.points = std::move(points);
  o.rayon = rayon;
  soumettre(std::move(o));
}

// Comme un automatisme du camp de ces unités : leur mouvement seul, au pas suivant.
void RobotEssai::_pousser(Ordre::Genre genre, const std::vector<const Unite*>& us, std::vector<glm::vec3> points,
                          const Unite* cible) {
  // The camp comes from the first unit, so that one must not be null and the list must not mix
  // camps; later null entries are just skipped. An empty list sends nothing. With automatisme set,
  // the order does not pass for one given by the player, and cible stays null for a plain move.
  if (!jeu || us.empty() || !us.front()) return;
  Ordre o;
  o.genre = genre;
  o.camp = us.front()->camp;
  o.automatisme = true;
  for (const Unite* u : us)
    if (u) o.unites.emplace_back(u);
  o.points = std::move(points);
  o.cible = cible;
  soumettre(std::move(o));
}

// --- Première partie rapide ---

moteur::Tache<> RobotEssai::_anciens() {
  // Seule (« --seul-t2 »), la partie ne joue de l'ouverture que ses deux contrôles de départ.
  const bool seul_t2 = std::find(_args.begin(), _args.end(), "--seul-t2") != _args.end();
  // A copy, because the solo mode shortens it: resize(2) keeps the head of the list, so the two
  // checks on what is hidden at the start must remain its first two entries. The table is read
  // with at, which throws if the key is missing.
  std::vector<std::string> ouverture = CONTROLES.at("_anciens");
  if (seul_t2) ouverture.resize(2);
  _annoncer(ouverture);
  _annoncer(CONTROLES.at("_tranche2"));
  co_await _reel(1.5);
  // Without a battle or its logistics nothing below can run, not even the second part, so a single
  // failed note closes the whole run.
  if (!jeu || !jeu->logistique()) {
    _note("Partie rapide prête pour le robot", false, "(pas de bataille adoptée)");
    co_return;
  }
  {
    // Les renforts propres à la partie rapide ne sont pas de la composition d'essai.
    const std::vector<std::string>& en_plus = Factions::d("arvel").rapide_en_plus;
    // The units are gathered first and withdrawn in one order afterwards, so nothing is removed
    // while the list is being walked.
    std::vector<const Unite*> retirees;
    for (const Unite* u : jeu->liste_unites())
      if (u->camp == jeu->joueur() && std::find(en_plus.begin(), en_plus.end(), u->type) != en_plus.end())
        retirees.push_back(u);
    if (!retirees.empty()) _scene(Scene::retirer, retirees);
  }
  {
    // A single visible enemy is enough to turn this false. The Grive is left out of the rule and
    // may already be seen at the start. The reading has to come before any move, as the scenario
    // later brings units close enough to see each other.
    bool caches = true;
    for (const Unite* u : unites(Unite::KOSTRAVA))
      if (u->type != "grive" && u->visible_pour[Unite::ARVEL]) caches = false;
    _note("Ennemis au sol invisibles au départ (hors de nos capteurs)", caches);
    // The pair holds the pieces already spotted and the total. Asking for total > 0 stops a road
    // without pieces from passing as hidden: 0/12 succeeds, 0/0 fails.
    const auto [vus, total] = jeu->logistique()->msr_reperee(Unite::KOSTRAVA);
    _note("MSR ennemie cachée au départ (pas encore repérée)", vus == 0 && total > 0,
          moteur::formater("(%d/%d morceaux)", vus, total));
  }
  co_await capture("depart");
  co_await mesurer("vue de départ (12 unités)", 3.0);
  // Cut after the start picture and the measurement, so that both are taken with the opponent
  // still running. The scenes that follow count on enemies staying where they are put.
  _couper_bataille();

  // Kept as links and not as raw pointers, because these lists live through many waits during
  // which a unit may disappear; a link can then be tested, a bare pointer could not.
  std::vector<LienU> bastions, furets;
  for (const Unite* u : unites(Unite::ARVEL, "bastion")) bastions.emplace_back(u);
  for (const Unite* u : unites(Unite::ARVEL, "furet")) furets.emplace_back(u);
  const std::vector<const Unite*> echos = unites(Unite::ARVEL, "echo");
  const LienU echo = echos.empty() ? nullptr : echos.front();
  // The solo mode skips the gestures and the real fight, but hands the same lists to _tranche2 and
  // still plays the second part.
  if (seul_t2) {
    co_await _tranche2(bastions, furets, echo);
    co_await _seconde_partie();
    co_return;
  }
  // The opening reads bastions[0], bastions[1], furets[0] and furets[1] without testing the sizes
  // again, so the composition is settled here once. When it falls short, _tranche2 and the second
  // part are not played either.
  if (!jeu->terrain() || bastions.size() < 2 || furets.size() < 2 || !echo) {
    _note("Partie rapide : composition de la partie", false,
          moteur::formater("(%d Bastion(s), %d Furet(s), Écho %s)", static_cast<int>(bastions.size()),
                           static_cast<int>(furets.size()), static_cast<bool>(echo)));
    co_return;
  }
  moteur::Arbre& a = *arbre();
  // A second link to this battle, local to the coroutine. The member jeu can be moved to another
  // battle by _adopter, while j stays tied to this one and turns false when it goes; it is
  // therefore tested after each wait before going on.
  moteur::Lien<const Principal> j = jeu;
  const moteur::Lien<const Terrain> T = jeu->terrain();
  // A flat point: its y is the z of the world. P.y - 40 below thus means forty metres towards
  // smaller z, not a height.
  const glm::vec2 P = T->pont.centre;
  auto sol = [this](double x, double z) { return _sol_vers(v3(x, 0, z)); };
  auto choisis = [&j]() { return j ? static_cast<int>(j->selection().size()) : 0; };
  auto choisie = [&j](const LienU& u) {
    return j && u && std::any_of(j->selection().begin(), j->selection().end(), [&u](const LienU& l) { return l.get() == u.get(); });
  };
  auto ordre = [](const LienU& u) { return u ? u->ordre() : std::string("?"); };
  const LienU chef = bastions[0];

  // Sélection en entourant au doigt.
  co_await vue(milieu(bastions[0]->position(), bastions[1]->position()), 170.0, -PI / 2.0);
  co_await _reel(0.3);
  if (_perdu(!j, !bastions[0] || !bastions[1])) co_return;
  {
    // Builds on screen an ellipse around both tanks. e is the unit axis from one to the other, n
    // its perpendicular, h half their distance. With pa = (500, 400) and pb = (700, 400), h is
    // 100, so the long half-axis is 170 and the curve passes 70 pixels beyond each tank, with 55
    // pixels on either side. If both project onto the same pixel, h is 0 and the axis falls back
    // to (1, 0) instead of dividing by zero.
    const glm::vec2 pa = ecran(bastions[0]->position()), pb = ecran(bastions[1]->position());
    const glm::vec2 c = (pa + pb) * 0.5f;
    const float h = glm::length(pb - pa) * 0.5f;
    const glm::vec2 e = h > 0.0f ? (pb - pa) / (2.0f * h) : glm::vec2(1.0f, 0.0f);
    const glm::vec2 n(-e.y, e.x);
    std::vector<glm::vec2> ellipse;
    for (int i = 0; i <= 32; ++i) {
      const double al = -PI / 2.0 + 2.0 * PI * i / 32.0;
      ellipse.push_back(c + e * static_cast<float>((h + 70.0) * std::cos(al)) + n * static_cast<float>(55.0 * std::sin(al)));
    }
    // Step 32 has already come back to the starting point; repeating the second point makes the
    // stroke overlap itself, so the loop is clearly closed.
    ellipse.push_back(ellipse[1]);
    co_await trace_doigt(ellipse, true, "trace_selection_doigt");
    if (_perdu(!j)) co_return;
    _note("Sélection en entourant au doigt", choisis() == 2 && choisie(bastions[0]) && choisie(bastions[1]),
          moteur::formater("(%d sélectionnée(s))", choisis()));
    // The result is already noted. Forcing the selection lets the route, bridge and circle checks
    // still have their two tanks when the gesture alone has failed.
    if (choisis() != 2 && bastions[0] && bastions[1]) selectionner({bastions[0].get(), bastions[1].get()});
  }

  // Trajet tracé au doigt, jusqu'à l'autre rive par le pont.
  co_await vue(v3(-250, 0, P.y - 40), 820.0, -PI / 2.0);
  co_await _reel(0.4);
  if (_perdu(!j, !chef)) co_return;
  {
    // The stroke crosses the river 170 m away from the bridge, from 60 m before the bank line to
    // 90 m after it, and then comes back towards the bridge on the far side. A route that followed
    // the drawing literally would go through water, so the game has to divert it over the bridge.
    const double zn = P.y - 170.0;
    const std::vector<glm::vec3> sols = {sol(-300, zn + 40), sol(T->riviere_x(zn) - 60, zn), sol(T->riviere_x(zn) + 90, zn + 20),
                                         sol(P.x + 170, P.y - 60)};
    std::vector<glm::vec2> points = {ecran(chef->position())};
    for (const glm::vec3& q : sols) points.push_back(ecran(q));
    co_await trace_doigt(points, false, "trace_trajet_doigt");
    co_await _jeu(0.1);  // l'ordre part au pas suivant
    if (_perdu(!j)) co_return;
    // The check asks each tank for the order "trajet" and a route that is not empty; a lost tank
    // makes it fail. Whether the route uses the bridge is merely logged here, since the next block
    // judges the crossing itself.
    bool trajets = true;
    for (const LienU& b : bastions) {
      if (!b) {
        trajets = false;
        continue;
      }
      bool par_pont = false;
      for (const glm::vec3& q : b->route)
        if (T && T->sur_pont(q.x, q.z, 6.0)) par_pont = true;
      moteur::journal(moteur::formater("route %s : %d points, %.0f m, passe par le pont : %s", b->nom,
                                       static_cast<int>(b->route.size()), _longueur(b->position(), b->route), par_pont));
      trajets = trajets && b->ordre() == "trajet" && !b->route.empty();
    }
    _note("Trajet tracé au doigt", trajets);
    co_await _reel(0.4);
    co_await capture("trajet_au_sol");
  }

  // La traversée par le pont.
  {
    // pont and eau are latched from both tanks: one sampled position on the bridge is enough for
    // the first, one in the water is enough to fail the whole check. The end of the loop depends
    // on the leader alone, which must be past the river with its route used up.
    const double t0 = jeu->temps();
    bool pont = false, eau = false, image = false;
    a.regler_echelle_temps(4.0);
    double prochain_suivi = 0.0;
    for (double t = 0.0; t < 300.0 && j && T; t += 0.25) {
      for (const LienU& b : bastions) {
        if (!vivante(b)) continue;
        const glm::vec3 q = b->position();
        if (T->sur_pont(q.x, q.z)) pont = true;
        if (T->est_eau(q.x, q.z)) eau = true;
      }
      // The picture is taken once. Time goes back to normal speed for it, because at 4x the waits
      // in real time would carry the tank off the bridge before the capture.
      if (pont && !image) {
        image = true;
        a.regler_echelle_temps(1.0);
        // The leader may not be the one that set pont, so the camera goes to it if it is on the
        // bridge now and otherwise to the second tank.
        const LienU vu = vivante(chef) && T->sur_pont(chef->position().x, chef->position().z) ? chef : bastions[1];
        if (vu) co_await vue(vu->position(), 110.0, -PI / 2.0 + 0.5);
        co_await _reel(0.6);
        co_await capture("char_sur_le_pont");
        a.regler_echelle_temps(4.0);
        if (!j || !T) break;
      }
      if (!vivante(chef)) break;
      if (chef->position().x > T->riviere_x(chef->position().z) + 30.0 && chef->route.empty()) break;
      // t counts the steps of this loop and ignores the time spent on the picture, so this writes
      // one line per ten seconds of followed movement.
      if (t >= prochain_suivi) {
        prochain_suivi += 10.0;
        moteur::journal(moteur::formater("suivi t=%.0f pos=%s étape=%d/%d v=%.1f ordre=%s", t, pos_texte(chef->position()),
                                         chef->etape, static_cast<int>(chef->route.size()), chef->vitesse, chef->ordre()));
      }
      co_await _jeu(0.25);
    }
    a.regler_echelle_temps(1.0);
    if (_perdu(!j || !T)) co_return;
    // The loop stops beyond 30 m after the river and the verdict asks for 25 m, so a stop for
    // arrival meets it for certain: with the river at x = 100, the loop ends past 130 and the
    // check needs more than 125. A loop that ran out of time is judged on the same line.
    const bool est = vivante(chef) && chef->position().x > T->riviere_x(chef->position().z) + 25.0;
    _note("Le char traverse par le pont", pont && est && !eau,
          moteur::formater("(pont %s, rive est %s, eau %s, %.0f s de jeu)", pont, est, eau, jeu->temps() - t0));
  }

  // Cercle tracé au doigt : tenir la zone.
  {
    const glm::vec3 zone = sol(P.x + 70, P.y - 30);
    co_await vue(zone, 260.0, -PI / 2.0);
    co_await _reel(0.3);
    if (_perdu(!j)) co_return;
    co_await trace_doigt(cercle_ecran(ecran(zone), 90.0, 70.0, 28), true);
    co_await _jeu(0.1);
    if (_perdu(!j)) co_return;
    // The circle lies on the far bank, where the tanks have just arrived. A dead tank is passed
    // over here, so this verdict is about the gesture and not about survival.
    bool tenir = true;
    for (const LienU& b : bastions)
      if (vivante(b) && b->ordre() != "tenir") tenir = false;
    _note("Cercle tracé au doigt = tenir la zone", tenir);
  }

  // Sélection à la souris : clic, Maj+clic, clic dans le vide, rectangle.
  if (!furets[0] || !furets[1]) co_return;
  co_await vue(milieu(furets[0]->position(), furets[1]->position()), 200.0, -PI / 2.0);
  co_await _reel(0.3);
  if (_perdu(!j, !furets[0] || !furets[1])) co_return;
  {
    // Each result is stored at once, because the next click changes the selection it was read
    // from. The screen position is computed anew for each click, and links are tested between
    // clicks since each one suspends the scenario.
    co_await clic(moteur::BOUTON_GAUCHE, ecran(furets[0]->position()));
    const bool un = choisis() == 1 && choisie(furets[0]);
    if (_perdu(!j, !furets[1])) co_return;
    co_await clic(moteur::BOUTON_GAUCHE, ecran(furets[1]->position()), true);
    const bool deux = choisis() == 2;
    if (_perdu(!j, !furets[0])) co_return;
    // Aims 230 pixels above the first Furet, a spot expected to hold no unit at this zoom. The
    // count must fall from two to zero, which also shows that a click without Maj replaces the
    // selection.
    co_await clic(moteur::BOUTON_GAUCHE, ecran(furets[0]->position()) + glm::vec2(0.0f, -230.0f));
    const bool vide = choisis() == 0;
    if (_perdu(!j, !furets[0] || !furets[1])) co_return;
    // The corners are taken from the smaller and larger coordinates, so the order of the two units
    // on screen does not matter. With (400, 500) and (700, 450), the 40-pixel margin gives a drag
    // from (360, 410) to (740, 540), passing through (550, 449) so that the movement is not a
    // single jump.
    const glm::vec2 p0 = ecran(furets[0]->position()), p1 = ecran(furets[1]->position());
    const glm::vec2 coin = glm::min(p0, p1) - glm::vec2(40.0f), fin = glm::max(p0, p1) + glm::vec2(40.0f);
    const glm::vec2 taille = fin - coin;
    const std::vector<glm::vec2> rectangle = {coin, coin + glm::vec2(taille.x * 0.5f, taille.y * 0.3f), fin};
    co_await glisser_souris(moteur::BOUTON_GAUCHE, rectangle, "rectangle_souris");
    if (_perdu(!j)) co_return;
    const bool rect = choisis() == 2 && choisie(furets[0]) && choisie(furets[1]);
    _note("Souris : clic, Maj+clic, clic vide, rectangle", un && deux && vide && rect,
          moteur::formater("(%s %s %s %s)", un, deux, vide, rect));
  }

  // Groupe au clavier.
  co_await touche(moteur::touche::N2, true);
  if (_perdu(!j)) co_return;
  // Group 2 was recorded from the two Furets left selected by the rectangle. Emptying the
  // selection in between is what gives the check its meaning: otherwise two units would still be
  // selected even if the key did nothing.
  selectionner({});
  co_await touche(moteur::touche::N2);
  if (_perdu(!j)) co_return;
  _note("Clavier : groupe Ctrl+2 puis 2", choisis() == 2);

  // Clic droit maintenu avec Alt : tenir la zone.
  if (!furets[0] || !furets[1]) co_return;
  {
    // Works on one Furet, so the order read afterwards can be tied to this gesture. Alt is pressed
    // by hand and an image goes by before the drag, so the key is already held when the mouse
    // button goes down. It must be released afterwards, or the next right-button drag would be
    // taken for a zone to hold instead of a route.
    selectionner({furets[1].get()});
    const glm::vec2 z = ecran(_sol_vers(furets[1]->position() + v3(40, 0, 30)));
    _injecter(moteur::Evenement::clavier(moteur::touche::ALT_G, true, moteur::physique::ALT_G));
    co_await _image();
    const std::vector<glm::vec2> arc = {z + glm::vec2(-60.0f, 0.0f), z + glm::vec2(0.0f, -50.0f), z + glm::vec2(60.0f, 0.0f)};
    co_await glisser_souris(moteur::BOUTON_DROIT, arc);
    _injecter(moteur::Evenement::clavier(moteur::touche::ALT_G, false, moteur::physique::ALT_G));
    co_await _image();
    co_await _jeu(0.1);  // l'ordre part au pas suivant
    if (_perdu(!j)) co_return;
    _note("Souris : clic droit + Alt = tenir la zone", ordre(furets[1]) == "tenir");
  }

  // Trajet tracé au clic droit maintenu, vers un point d'où voir la menace la plus proche.
  const std::vector<LienU> ennemis = [this]() {
    std::vector<LienU> v;
    for (const Unite* u : unites(Unite::KOSTRAVA)) v.emplace_back(u);
    return v;
  }();
  if (_perdu(!T, !furets[0])) co_return;
  {
    const LienU f = furets[0];
    selectionner({f.get()});
    // The destination kept when no ground threat exists, or when none of the points tried around
    // it suits.
    glm::vec3 cible = sol(T->village_centre.x - 230.0, T->village_centre.y - 330.0);
    const Unite* menace = nullptr;
    double dmin = 1e18;
    for (const Unite* u : unites(Unite::KOSTRAVA)) {
      // The nearest enemy that can be approached and seen plainly: the dead, the aerial, the
      // disguised and the fixed are left out.
      if (!u->vivant || u->aerien || u->deguise() || u->est_fixe()) continue;
      const double d = _dist2(u->position(), f->position());
      if (d < dmin) {
        dmin = d;
        menace = u;
      }
    }
    if (menace) {
      glm::vec3 v = f->position() - menace->position();
      v.y = 0.0f;
      v = glm::length(v) > 0.0f ? glm::normalize(v) : glm::vec3(1.0f, 0.0f, 0.0f);
      // A threat in the woods is approached closer, 130 to 180 m instead of 220 to 300. The order
      // inside each list is a preference, as the first distance that suits is taken.
      const bool bois = T->dans_bois(menace->position().x, menace->position().z);
      const std::vector<double> distances = bois ? std::vector<double>{150, 130, 180} : std::vector<double>{260, 220, 300};
      bool trouve = false;
      // Fans out from the straight line between the threat and the Furet, in steps of PI / 18, or
      // 10 degrees, with integer k / 2 and alternating sign: k = 0 and 1 both give 0, then 2 gives
      // +10, 3 gives -10, 4 gives +20, up to +60 at k = 12. The first point found is thus the one
      // closest to the direct line.
      for (int k = 0; k <= 12 && !trouve; ++k) {
        const double ang = (k / 2) * PI / 18.0 * (k % 2 == 0 ? 1.0 : -1.0);
        const glm::vec3 w(static_cast<float>(v.x * std::cos(ang) - v.z * std::sin(ang)), 0.0f,
                          static_cast<float>(v.x * std::sin(ang) + v.z * std::cos(ang)));
        for (double d : distances) {
          const glm::vec3 q = _sol_vers(menace->position() + w * static_cast<float>(d));
          // Three conditions together: a wheeled vehicle can stand there, the point itself is
          // outside the woods, and the threat can be seen from 3 m above the ground. Without the
          // last one the Furet could arrive and still see nothing, and the wait for an appearing
          // enemy would run to its limit.
          if (T->roulable(q, Terrain::ROUES) && !T->dans_bois(q.x, q.z) &&
              T->ligne_de_vue(q + v3(0, 3, 0), Terrain::point_vise(*menace))) {
            cible = q;
            trouve = true;
            break;
          }
        }
      }
    }
    cible = _sol_vers(T->libre_proche(cible, Terrain::ROUES));
    co_await vue(milieu(f->position(), cible), 900.0, -PI / 2.0);
    co_await _reel(0.3);
    if (_perdu(!j, !f)) co_return;
    const glm::vec3 mi = _sol_vers(milieu(f->position(), cible) + v3(0, 0, -120));
    const std::vector<glm::vec2> trajet = {ecran(f->position()) + glm::vec2(20.0f, 0.0f), ecran(mi), ecran(cible)};
    co_await glisser_souris(moteur::BOUTON_DROIT, trajet, "trace_trajet_souris");
    co_await _jeu(0.1);
    if (_perdu(!j)) co_return;
    _note("Souris : trajet tracé au clic droit maintenu", f && f->ordre() == "trajet" && !f->route.empty());
  }

  // Un ennemi repéré par le seul Furet, puis perdu : son fantôme reste.
  {
    const LienU f = furets[0];
    // Tells whether no other living ARVEL unit has this enemy inside its detection radius. It does
    // not say that the Furet sees it; callers add visible_pour for that. Visible and out of
    // everybody else's reach leaves the Furet as the one who sees it, so its withdrawal alone
    // should make the enemy vanish.
    auto vu_du_seul_furet = [this, &f](const Unite& e) {
      if (!jeu || !jeu->vision() || !f) return false;
      for (const Unite* o : unites(Unite::ARVEL)) {
        if (!o->vivant || o == f.get()) continue;
        if (_dist2(o->position(), e.position()) <= jeu->vision()->rayon_detection(*o, e)) return false;
      }
      return true;
    };
    auto candidat = [&](const LienU& e) {
      return e && e->vivant && e->visible_pour[Unite::ARVEL] && e->type != "grive" && vu_du_seul_furet(*e);
    };
    LienU repere;
    a.regler_echelle_temps(4.0);
    // The condition also records which enemy matched. If the limit is reached first, repere stays
    // empty, the check fails and the whole withdrawal scene is skipped.
    co_await attendre([&]() {
      for (const LienU& e : ennemis)
        if (candidat(e)) {
          repere = e;
          return true;
        }
      return false;
    }, 160.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!j)) co_return;
    _note("Un ennemi apparaît dans le rayon de vision", static_cast<bool>(repere),
          moteur::formater("(%s)", repere ? repere->nom : std::string("aucun")));
    if (repere && f) {
      co_await vue(milieu(f->position(), repere->position()), 420.0, -PI / 2.0);
      co_await _reel(0.5);
      co_await capture("ennemi_repere");
      if (_perdu(!j || !T, !f || !repere)) co_return;
      // Withdraws 420 m straight away from the enemy. When both stand on the same spot there is no
      // direction to normalize, so the x axis is used. The point is then brought back inside the
      // map and moved to a place wheels can reach.
      glm::vec3 loin = f->position() - repere->position();
      loin.y = 0.0f;
      loin = glm::length(loin) > 0.0f ? glm::normalize(loin) : glm::vec3(1.0f, 0.0f, 0.0f);
      glm::vec3 retraite = T->dans_carte(f->position() + loin * 420.0f, 40.0);
      retraite = _sol_vers(T->libre_proche(retraite, Terrain::ROUES));
      selectionner({f.get()});
      co_await vue(f->position() + v3(-150, 0, 0), 700.0, -PI / 2.0);
      co_await clic(moteur::BOUTON_DROIT, ecran(retraite));
      if (_perdu(!j)) co_return;
      if (f && repere)
        moteur::journal(moteur::formater("repli du Furet : de %s vers %s (écran %.0f, %.0f), ennemi %s vu %s, ordre %s, route %d",
                                         pos_texte(f->position()), pos_texte(retraite), ecran(retraite).x, ecran(retraite).y,
                                         pos_texte(repere->position()), static_cast<bool>(repere->visible_pour[Unite::ARVEL]),
                                         f->ordre(), static_cast<int>(f->route.size())));
      a.regler_echelle_temps(4.0);
      std::vector<LienU> surveilles;
      for (const LienU& e : ennemis)
        if (e && e->vivant && e->visible_pour[Unite::ARVEL] && !e->aerien && vu_du_seul_furet(*e)) surveilles.push_back(e);
      // L'ennemi repéré, déjà perdu de vue pendant l'image et l'ordre de repli : c'est lui qui a disparu
      // (sans lui, l'attente durerait plus que son fantôme).
      if (repere && repere->vivant && !repere->visible_pour[Unite::ARVEL] && !repere->aerien) surveilles.push_back(repere);
      if (surveilles.empty()) moteur::journal("aucun ennemi vu par le seul Furet");
      // One enemy lost from the list is enough. Which one it was is found again just below, since
      // the condition returns nothing but true or false.
      const bool perdu = co_await attendre([&surveilles]() {
        for (const LienU& e : surveilles)
          if (e && !e->visible_pour[Unite::ARVEL]) return true;
        return false;
      }, 90.0);
      co_await _jeu(0.3);
      a.regler_echelle_temps(1.0);
      if (_perdu(!j)) co_return;
      LienU juge = repere;
      for (const LienU& e : surveilles)
        if (e && !e->visible_pour[Unite::ARVEL]) {
          juge = e;
          break;
        }
      // On failure alone, logs for each living unit its distance to the enemy and its detection
      // radius, which shows who was still seeing it.
      if (!perdu)
        for (const Unite* o : unites(Unite::ARVEL))
          if (o->vivant && juge && jeu->vision())
            moteur::journal(moteur::formater("observateur %s à %.0f m (rayon %.0f)", o->nom, _dist2(o->position(), juge->position()),
                                             jeu->vision()->rayon_detection(*o, *juge)));
      // Three facts must agree: sight was lost, the ghost is shown, and the real unit is no longer
      // drawn. A ghost beside a unit still on display would be a failure.
      const bool fantome = juge && jeu->vision() && jeu->vision()->fantome_visible(*juge);
      const bool cache = juge && !juge->visible();
      _note("L'ennemi disparaît hors vision et laisse un fantôme", perdu && fantome && cache,
            moteur::formater("(%s : disparu %s, fantôme %s)", juge ? juge->nom : std::string("?"), perdu, fantome));
      // The camera goes to the ghost's own position and not to the unit's, because the enemy may
      // have moved on since it was last seen.
      if (juge && juge->fantome)
        if (auto* n3 = dynamic_cast<const moteur::Noeud3D*>(juge->fantome.get())) {
          co_await vue(n3->position(), 300.0, -PI / 2.0);
          co_await _reel(0.5);
          co_await capture("fantome_derniere_position");
        }
    }
  }
  if (_perdu(!j || !T)) co_return;

  // L'Écho brouille la Grive ennemie.
  if (echo) {
    _pousser(Ordre::Genre::aller, {echo.get()}, {T->libre_proche(v3(P.x - 70, 0, P.y - 30))});
    const LienU grive = _ennemi("grive");
    a.regler_echelle_temps(4.0);
    // The wait also ends if the Grive is dead or gone, as it could then no longer be jammed. The
    // state is therefore read again afterwards rather than trusting the end of the wait.
    co_await attendre([&grive]() { return !grive || !grive->vivant || grive->brouille; }, 120.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!j)) co_return;
    const bool brouillee = grive && grive->vivant && grive->brouille;
    _note("L'Écho brouille la Grive ennemie", brouillee, brouillee ? "(brouillée)" : "(non)");
    if (brouillee && echo) {
      co_await vue(v3(echo->position().x + 120, 0, echo->position().z), 520.0, -PI / 2.0 + 0.3);
      co_await _reel(0.4);
      co_await capture("brouillage_grive");
    }
  }
  if (_perdu(!j)) co_return;

  co_await _tranche2(bastions, furets, echo);
  if (_perdu(!j || !jeu->logistique() || !T)) co_return;

  // Le vrai combat, jusqu'à la fin de la partie.
  _scene(Scene::adversaire, {}, 0.0, true);
  {
    // With the lines around it, this puts back what _couper_bataille had switched off: the
    // opponent, its consignes, the fire of both camps and the victory rules. The loop below waits
    // for fini(), so a missing one could keep it going to its limit.
    Ordre c = Ordre::de_scene(Scene::consignes);
    c.camp = Unite::KOSTRAVA;
    _scene(std::move(c));
  }
  _tir(true, true);
  _scene(Scene::regles, {}, 0.0, true);
  for (const int camp : {Unite::ARVEL, Unite::KOSTRAVA}) {
    Ordre r = Ordre::de_scene(Scene::arrivees);
    r.camp = camp;
    r.rayon = 0.0;
    _scene(std::move(r));
  }
  co_await touche(moteur::touche::A, true);
  if (_perdu(!j)) co_return;
  std::vector<LienU> tous(jeu->selection().begin(), jeu->selection().end());
  {
    // The expected number is counted from the list of units itself, dead and non-commandable ones
    // left out, and compared with what the keyboard selected.
    int commandables = 0;
    for (const Unite* u : unites(Unite::ARVEL))
      if (u->vivant && u->commandable()) ++commandables;
    _note("Clavier : Ctrl+A sélectionne tout", static_cast<int>(tous.size()) == commandables);
  }
  const glm::vec3 dest = sol(T->village_centre.x, T->village_centre.y);
  {
    // The middle of the stroke lies between the group's average position and the village. Empty
    // links are skipped and n > 0 avoids a division by zero. The stroke must start on a ground
    // unit; with none, no drag is made and the periodic orders below do the work.
    glm::vec3 moy(0.0f);
    int n = 0;
    LienU premier_sol;
    for (const LienU& u : tous)
      if (u) {
        moy += u->position();
        ++n;
        if (!premier_sol && !u->aerien) premier_sol = u;
      }
    if (n > 0) moy /= static_cast<float>(n);
    const glm::vec3 mi = milieu(moy, dest);
    co_await vue(mi, 950.0, -PI / 2.0);
    co_await _reel(0.3);
    if (_perdu(!j)) co_return;
    if (premier_sol) {
      const std::vector<glm::vec2> assaut = {ecran(premier_sol->position()), ecran(_sol_vers(mi + v3(0, 0, 30))), ecran(dest)};
      co_await glisser_souris(moteur::BOUTON_DROIT, assaut, "assaut_trace");
    }
    if (_perdu(!j)) co_return;
  }
  {
    // Counts the dead still present in the list. Earlier scenes have already left some, hence
    // morts0: the fight is credited with the difference. With 3 dead before and 8 after, it counts
    // 5.
    auto morts = [this]() {
      int n = 0;
      for (const Unite* u : jeu ? jeu->liste_unites() : std::vector<const Unite*>{}) n += !u->vivant;
      return n;
    };
    const int morts0 = morts();
    const double t0 = jeu->temps();
    a.regler_echelle_temps(6.0);
    bool images = false;
    // Measured on the battle clock and not on t, because the pictures let game time pass that t
    // does not count. The first round of orders comes 20.5 s after the start, the following ones
    // at least 20 s after the previous round.
    double relance = 20.5;
    for (double t = 0.0; t < 480.0 && j && !jeu->fini(); t += 0.5) {
      if (!images) {
        const Unite* tireur = nullptr;
        for (const Unite* u : unites(Unite::ARVEL))
          if (u->vivant && u->a_tire_depuis < 0.3 && u->cible_tir && u->donnees && u->donnees->arme == "canon") {
            tireur = u;
            break;
          }
        if (tireur) {
          images = true;
          a.regler_echelle_temps(1.0);
          // The raw pointer is turned into links before the first wait, as the shooter or its
          // target may be gone by the time the camera is in place.
          const LienU ti = tireur;
          const LienU ci = tireur->cible_tir;
          glm::vec3 d = ci->position() - ti->position();
          const double s = std::hypot(d.x, d.z);
          // The height follows the length of the shot within bounds: 100 m gives 180, 400 m gives
          // 460, 700 m gives 650. The angle looks across the line of fire, so both units are in
          // view: a shot along +x gives a yaw of 0, whereas the later view along the shot gives
          // -PI / 2.
          co_await vue(milieu(ti->position(), ci->position()), std::clamp(s * 1.15, 180.0, 650.0), std::atan2(-d.z, d.x));
          co_await _reel(0.4);
          co_await capture("combat_large");
          co_await mesurer("combat en cours", 3.0);
          if (_perdu(!j)) co_return;
          if (ti) {
            const glm::vec3 u = s > 0.0 ? glm::vec3(d.x, 0.0f, d.z) / static_cast<float>(s) : glm::vec3(1.0f, 0.0f, 0.0f);
            const double lacet = std::atan2(-u.x, -u.z);
            co_await vue(ti->position() + u * 55.0f, 120.0, lacet);
            // Waits for the next shot so that the picture catches it, for at most 9 s of real
            // time. Each image counts for at least 1/60 s, so the loop ends even if the clock
            // shows no progress.
            double attente = 0.0;
            while (ti && ti->vivant && ti->a_tire_depuis > 0.05 && attente < 9.0) {
              const std::int64_t t_img = moteur::Horloges::monotone_us();
              co_await _image();
              attente += std::max(1.0 / 60.0, (moteur::Horloges::monotone_us() - t_img) / 1e6);
            }
            co_await capture("combat_tir");
            if (ci) {
              co_await vue(ci->position(), 110.0, lacet);
              co_await _reel(0.35);
              co_await capture("combat_impact");
            }
          }
          a.regler_echelle_temps(4.0);
          if (_perdu(!j)) co_return;
        }
      }
      if (jeu->temps() - t0 >= relance) {
        relance = jeu->temps() - t0 + 20.0;
        // Combat units with no route left that are not attacking are sent on again, so the battle
        // cannot settle into two camps out of sight of each other. They attack the last visible
        // ground enemy of the list if there is one; otherwise they go to the village, and after
        // 160 s to the enemy base.
        std::vector<const Unite*> oisives;
        for (const Unite* u : unites(Unite::ARVEL))
          if (u->vivant && u->est_combattante() && u->route.empty() && u->ordre() != "attaquer") oisives.push_back(u);
        if (!oisives.empty()) {
          const Unite* cible = nullptr;
          for (const Unite* e : unites(Unite::KOSTRAVA))
            if (e->vivant && e->visible_pour[Unite::ARVEL] && !e->aerien) cible = e;
          if (cible)
            _pousser(Ordre::Genre::attaquer, oisives, {}, cible);
          else
            _pousser(Ordre::Genre::aller, oisives,
                     {jeu->temps() - t0 > 160.0 ? jeu->logistique()->camp(Unite::KOSTRAVA).base_pos : dest});
        }
      }
      co_await _jeu(0.5);
    }
    a.regler_echelle_temps(1.0);
    if (_perdu(!j)) co_return;
    const int detruites = morts() - morts0;
    _note("Un combat a lieu et la partie se termine", detruites >= 1 && jeu->fini(),
          moteur::formater("(%d unité(s) détruite(s), fin %s, vainqueur %d, %.0f s de jeu)", detruites, jeu->fini(),
                           jeu->vainqueur(), jeu->temps() - t0));
  }
  co_await _reel(0.5);
  co_await capture("ecran_de_fin");
  if (_perdu(!j)) co_return;
  // Shows one dead ground unit that is still displayed. The loop is left right after the waits, so
  // neither the list nor the raw pointer is used again once time has passed.
  for (const Unite* u : jeu->liste_unites())
    if (!u->vivant && !u->aerien && u->visible()) {
      co_await vue(u->position(), 120.0, -PI / 2.0 + 0.7);
      co_await _reel(2.0);
      co_await capture("carcasse");
      break;
    }
  if (_perdu(!j)) co_return;
  co_await vue(v3(80, 0, -40), 950.0, -PI / 2.0);
  co_await _reel(1.0);
  co_await mesurer("vue d'ensemble dézoomée", 3.0);
  co_await capture("vue_ensemble");
  co_await _seconde_partie();
}

// --- Ravitaillement, récolte, patrouille, repli, MSR ennemie, interception ---

moteur::Tache<> RobotEssai::_tranche2(std::vector<LienU> bastions, std::vector<LienU> furets, LienU echo) {
  // The unit lists are received by value, because the coroutine is suspended many times and must
  // own what it reads. The scenes are chained: each leaves the battle calm and at normal speed for
  // the next.
  moteur::Arbre& a = *arbre();
  moteur::Lien<const Logistique> L = jeu ? jeu->logistique() : nullptr;
  if (!jeu || !L || !jeu->interface() || bastions.size() < 2 || furets.size() < 2 || !echo) {
    _note("Ravitaillement et récolte : composition de la partie", false,
          moteur::formater("(%d Bastion(s), %d Furet(s), Écho %s)", static_cast<int>(bastions.size()),
                           static_cast<int>(furets.size()), static_cast<bool>(echo)));
    co_return;
  }
  moteur::Lien<const Principal> j = jeu;
  const std::vector<const Unite*> castors = unites(Unite::ARVEL, "castor");
  const LienU castor = castors.empty() ? nullptr : castors.front();
  // The two Furets keep separate roles: one escorts and later takes part in the withdrawal, the
  // other patrols, so the escort consigne does not weigh on the patrol check.
  const LienU escorte = furets[1], patrouilleur = furets[0];
  // These two read through L without testing it, so each use has to come after a check that the
  // logistics still exist.
  auto A = [&L]() -> const CampLogistique& { return L->camp(Unite::ARVEL); };
  auto K = [&L]() -> const CampLogistique& { return L->camp(Unite::KOSTRAVA); };
  auto interface = [&j]() { return j ? j->interface().get() : nullptr; };

  // Convoi et escorte.
  bool escorte_ok = false;
  if (escorte) {
    selectionner({escorte.get()});
    co_await _image();
    if (const Interface* I = interface(); I && I->btn_escorter) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_escorter));
    escorte_ok = consigne_de(escorte.get()) == "escorter";
  }
  std::shared_ptr<const Convoi> cv = _convoi(Unite::ARVEL, true);
  a.regler_echelle_temps(8.0);
  // The convoy first spends time off the map with no truck to follow, so the scene waits for the
  // first one to appear. Its position then is the origin from which the distance covered is
  // measured.
  co_await attendre([&cv]() { return cv && !cv->camions.empty() && cv->camions.front(); }, 60.0);
  LienU tete = cv && !cv->camions.empty() ? cv->camions.front() : nullptr;
  const glm::vec3 entree = tete ? tete->position() : glm::vec3(0.0f);
  const double t_entree = j ? j->temps() : 0.0;
  // The starting values make the checks fail when nothing could be measured: an escort that never
  // meets a truck stays at 1e9, far above the 70 m allowed. roule is the greatest straight
  // distance from the entry point, not the length of the path driven.
  double au_plus_pres = 1e9, roule = 0.0;
  bool vue_prise = false;
  for (double t = 0.0; cv && cv->etat != "fini" && t < 260.0 && j && L; t += 0.25) {
    for (const LienU c : cv->camions)
      if (vivante(c) && escorte) au_plus_pres = std::min(au_plus_pres, _dist2(escorte->position(), c->position()));
    if (vivante(tete)) roule = std::max(roule, _dist2(tete->position(), entree));
    if (!vue_prise && vivante(tete) && roule > 0.45 * A().longueur) {
      vue_prise = true;
      a.regler_echelle_temps(1.0);
      co_await vue(tete->position() - tete->avant() * 30.0f, 230.0, tete->lacet + 0.15 * PI);
      co_await _reel(0.6);
      co_await capture("t2_convoi_sur_msr");
      co_await mesurer("convois en circulation (MSR, 1920x1080)", 3.0);
      if (tete) co_await vue(tete->position(), 520.0, -PI / 2.0 + 0.4);
      co_await _reel(0.4);
      co_await capture("t2_convoi_vue_large");
      a.regler_echelle_temps(8.0);
    }
    co_await _jeu(0.25);
  }
  a.regler_echelle_temps(1.0);
  if (_perdu(!j || !L)) co_return;
  {
    const double duree = cv && cv->fin > 0.0 ? cv->fin - cv->debut : -1.0;
    const TypeUnite& mulet = Unite::TYPES.at("mulet");
    // The shortest believable duration: the delay off the map, plus 80 % of the road at the
    // Mulet's speed. For a road of 1000 m at 10 m/s, that is 80 s on top of the delay. A convoy
    // that jumped to its destination would be faster and fail. The 0.01 floor avoids dividing by
    // zero.
    const double minimum = Logistique::DELAI_ARRIERE + 0.8 * (A().longueur / std::max(0.01, mulet.vitesse));
    // tete can be set only if cv was, so cv is read after it without another test. The other
    // conditions require all the trucks planned, most of the road covered and a delivery that is
    // not empty.
    const bool ok = tete && cv->etat == "fini" && static_cast<int>(cv->camions.size()) == cv->nb &&
                    roule > 0.8 * A().longueur && cv->livre.fournitures > 0.0 && duree >= minimum;
    _note("Un convoi part, roule sur la MSR et arrive après son délai", ok,
          moteur::formater("(%.0f s dont %.0f s hors carte, minimum %.0f s ; %d camions ; %.0f m roulés ; +%d fournitures)",
                           duree, cv ? t_entree - cv->debut : 0.0, minimum, cv ? static_cast<int>(cv->camions.size()) : 0,
                           roule, cv ? static_cast<int>(cv->livre.fournitures) : 0));
    _note("Consigne Escorter : le Furet accompagne le convoi", escorte_ok && au_plus_pres < 70.0,
          moteur::formater("(au plus près : %.0f m)", au_plus_pres));
  }

  // Récolte et envoi à l'arrière.
  if (!L->gisements.empty() && echo) {
    const Gisement g = L->gisements.front();
    // Lifts any standing consigne first, so that nothing competes with the move to the deposit.
    _scene(Scene::sans_consigne, {echo.get()});
    _ordonner(Ordre::Genre::aller, {echo.get()}, {g.pos});
    a.regler_echelle_temps(8.0);
    // Returning true when the logistics vanish ends the wait at once, and the final && L turns
    // that case back into a failure.
    const bool commence = co_await attendre([&]() { return !L || A().recolte_totale > 0.0; }, 150.0) && L;
    // Lets some stock build up so the next block has something to send. Reaching 6 is not required
    // for the check, which asks merely for more than nothing at the base.
    if (commence) co_await attendre([&]() { return L && A().res_sur_place >= 6.0; }, 60.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!j || !L)) co_return;
    _note("Une unité près d'un gisement récolte (ressources à la base)", commence && A().res_sur_place > 0.0,
          moteur::formater("(%s : %.0f récoltées)", g.nom, A().recolte_totale));
    co_await vue(g.pos + v3(0, 0, 30), 210.0, -PI / 2.0 + 0.5);
    co_await _reel(0.6);
    co_await capture("t2_recolte_gisement");
  } else {
    _note("Une unité près d'un gisement récolte (ressources à la base)", false, "(aucun gisement sur la carte)");
  }
  {
    const double arrivees0 = A().res_arrivees;
    if (const Interface* I = interface(); I && I->btn_expedier) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_expedier));
    if (_perdu(!j || !L)) co_return;
    std::shared_ptr<const Convoi> envoi;
    // Without a break, this keeps the last convoy bound for the rear, which is the one the button
    // has just created. The amount on the road is read straight after, before any arrival can
    // bring it down.
    for (const auto& c : A().convois)
      if (c && c->sens == "arriere") envoi = c.partage();
    const bool en_route = A().res_en_route > 0.0;
    a.regler_echelle_temps(12.0);
    co_await attendre([&envoi]() { return envoi && envoi->etat == "fini"; }, 260.0, 0.5);
    a.regler_echelle_temps(1.0);
    if (_perdu(!j || !L)) co_return;
    // The delivery is seen from both ends: the convoy says it has delivered, and the rear total
    // has grown compared with its value before the click.
    const bool ok = envoi && en_route && envoi->livre.ressources > 0.0 && A().res_arrivees > arrivees0;
    _note("Les ressources partent par convoi et arrivent à la base arrière", ok,
          moteur::formater("(%d en route au départ, %d arrivées, %.0f s)",
                           envoi ? static_cast<int>(envoi->cargaison.ressources) : 0, static_cast<int>(A().res_arrivees),
                           envoi ? envoi->fin - envoi->debut : 0.0));
  }

  // Munitions : le char sans munitions ne tire plus ; le Castor le ravitaille.
  {
    const LienU chef = bastions[0];
    const std::vector<const Unite*> tarkans = unites(Unite::KOSTRAVA, "tarkan");
    const LienU cible = tarkans.size() >= 3 ? tarkans[2] : nullptr;
    if (!vivante(chef) || !vivante(cible) || !castor) {
      _note("Sans munitions, l'unité ne tire plus (cible vue et à portée)", false,
            moteur::formater("(char %s, cible %s, Castor %s)", vivante(chef), vivante(cible), static_cast<bool>(castor)));
    } else {
      // Remembered so that the target can be put back where it stood at the end of the scene.
      const glm::vec3 cible_pos0 = cible->position();
      _scene(Scene::sans_consigne, {bastions[0].get(), bastions[1].get()});
      _scene(Scene::arreter, {chef.get()});
      _teleporter(*cible, _point_en_vue(*chef, 170.0, v3(170, 0, 40)));
      // The target gets far more health than normal, as it must outlast the second half, when the
      // resupplied tank fires at it again.
      _scene(Scene::sante, {cible.get()}, 99999.0, false);
      // The ammunition is emptied before fire is allowed; the other way round, the tank could
      // shoot once and spoil the reading. The opposing camp stays silent, so the tank is in no
      // danger while it waits.
      _scene(Scene::munitions, {chef.get()}, 0.0);
      _tir(true, false);
      co_await _jeu(1.0);
      if (_perdu(!j, !chef || !cible)) co_return;
      selectionner({chef.get()});
      const glm::vec3 pc = chef->position(), pt = cible->position();
      co_await vue(milieu(pc, pt), 260.0, std::atan2(-(pt.x - pc.x), -(pt.z - pc.z)) + PI / 2.0);
      a.regler_echelle_temps(4.0);
      co_await _jeu(8.0);
      a.regler_echelle_temps(1.0);
      co_await capture("t2_sans_munitions");
      if (_perdu(!j, !chef || !cible)) co_return;
      // Silence proves something only if the tank could have fired, hence a target seen and within
      // range. At least 9 s of game go by after the ammunition is emptied, so a last shot older
      // than 8 s means that none was fired in the meantime.
      const bool vue_portee =
          cible->visible_pour[Unite::ARVEL] && _dist2(chef->position(), cible->position()) < chef->donnees->portee;
      _note("Sans munitions, l'unité ne tire plus (cible vue et à portée)",
            vue_portee && chef->munitions == 0 && chef->a_tire_depuis > 8.0,
            moteur::formater("(dernier tir il y a %.0f s, cible vue %s)", chef->a_tire_depuis, vue_portee));

      if (castor) _scene(Scene::sans_consigne, {castor.get()});
      // The truck is sent to a free place about 22 m behind the tank, and the resupply itself is
      // left to the game: the scenario waits for the ammunition to rise without setting it.
      if (castor && jeu->terrain())
        _ordonner(Ordre::Genre::aller, {castor.get()},
                  {jeu->terrain()->libre_proche(chef->position() - chef->avant() * 22.0f)});
      a.regler_echelle_temps(8.0);
      const bool revenues = co_await attendre([&chef]() { return chef && chef->munitions > 0; }, 200.0);
      a.regler_echelle_temps(1.0);
      if (chef) co_await vue(chef->position(), 150.0, -PI / 2.0 + 0.6);
      co_await _reel(0.5);
      co_await capture("t2_ravitaillement_castor");
      a.regler_echelle_temps(4.0);
      bool tire = false;
      // Waiting for a shot makes sense only once the ammunition is back; otherwise the 40 s would
      // be spent for nothing.
      if (revenues) tire = co_await attendre([&chef]() { return chef && chef->a_tire_depuis < 1.0; }, 40.0);
      a.regler_echelle_temps(1.0);
      if (_perdu(!j, !chef)) co_return;
      _note("Ravitaillée par le camion Castor, elle tire à nouveau", revenues && tire,
            moteur::formater("(munitions %d / %d, Castor à %.0f m)", chef->munitions, chef->munitions_max,
                             castor ? _dist2(castor->position(), chef->position()) : -1.0));
      _tir(false, false);
      if (cible) {
        // Restores the target's normal health and its former place, then stops it, so that the
        // extra health and the move do not disturb the scenes that follow.
        _scene(Scene::sante, {cible.get()}, cible->pv_max, false);
        _teleporter(*cible, cible_pos0);
        _scene(Scene::arreter, {cible.get()}, 0.0, false);
      }
    }
  }

  // Patrouille entre deux points tracés.
  if (patrouilleur && jeu->terrain()) {
    const moteur::Lien<const Terrain> T = jeu->terrain();
    _teleporter(*patrouilleur, T->libre_proche(v3(-470, 0, T->route_z(-470.0) + 40.0), Terrain::ROUES));
    selectionner({patrouilleur.get()});
    const glm::vec3 pa = patrouilleur->position();
    const glm::vec3 pb = _sol_vers(T->libre_proche(pa + v3(260, 0, -80)));
    co_await vue(milieu(pa, pb), 520.0, -PI / 2.0);
    co_await _reel(0.3);
    if (const Interface* I = interface(); I && I->btn_patrouiller)
      co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_patrouiller));
    if (_perdu(!j)) co_return;
    // Read between the button and the stroke, while the interface is waiting for the drawing. It
    // says "patrouille", whereas the consigne given to the unit afterwards is "patrouiller"; the
    // two texts are distinct.
    const bool mode = jeu->mode_consigne() == "patrouille";
    const std::vector<glm::vec2> trace = {ecran(pa) + glm::vec2(16.0f, 0.0f),
                                          ecran(_sol_vers(milieu(pa, pb) + v3(0, 0, -25))), ecran(pb)};
    co_await glisser_souris(moteur::BOUTON_DROIT, trace, "t2_trace_patrouille");
    co_await _jeu(0.1);  // l'ordre part au pas suivant
    if (_perdu(!j, !patrouilleur)) co_return;
    const bool consigne = consigne_de(patrouilleur.get()) == "patrouiller";
    bool en_b = false, en_a = false;
    a.regler_echelle_temps(8.0);
    for (double t = 0.0; t < 220.0 && patrouilleur; t += 0.25) {
      // The role is fetched again on each turn, since waits separate them and the unit may have
      // lost its consigne. The ends compared are those stored in the consigne, not the points
      // drawn. A is counted only after B, so the starting place cannot pass for a return.
      const RoleConsignes* c = patrouilleur->consignes();
      if (!c) break;
      if (!en_b && _dist2(patrouilleur->position(), c->cons_b) < 40.0) {
        en_b = true;
        a.regler_echelle_temps(1.0);
        co_await vue(patrouilleur->position() + v3(-80, 0, 20), 300.0, -PI / 2.0 + 0.3);
        co_await _reel(0.4);
        co_await capture("t2_patrouille_icone");
        a.regler_echelle_temps(8.0);
      } else if (en_b && !en_a && _dist2(patrouilleur->position(), c->cons_a) < 40.0) {
        en_a = true;
      }
      // Two legs at least, B and then A, are needed to show that the unit turns round by itself
      // without a new order.
      if (en_a && c->cons_allers >= 2) break;
      co_await _jeu(0.25);
    }
    a.regler_echelle_temps(1.0);
    if (_perdu(!j || !T, !patrouilleur)) co_return;
    const RoleConsignes* c = patrouilleur->consignes();
    if (!en_b)
      moteur::journal(moteur::formater("patrouille : Furet en %s, route %d points (fin %s), B %s, vitesse %.1f, bloqué ici %s",
                                       pos_texte(patrouilleur->position()), static_cast<int>(patrouilleur->route.size()),
                                       pos_texte(patrouilleur->destination()), pos_texte(c ? c->cons_b : glm::vec3(0.0f)),
                                       patrouilleur->vitesse,
                                       T->est_bloque(T->monde_vers_cellule(patrouilleur->position()), patrouilleur->genre_nav)));
    const int allers = c ? c->cons_allers : 0;
    _note("Consigne Patrouiller : allers-retours seule entre deux points tracés", mode && consigne && en_b && en_a && allers >= 2,
          moteur::formater("(mode %s, consigne %s, arrivé en B %s puis en A %s, %d trajets)", mode, consigne, en_b, en_a, allers));
  }

  // Seuil de repli : deux appuis sur R, 60 % de pertes, retour seul à la base.
  if (echo && escorte) {
    const std::vector<const Unite*> groupe = {echo.get(), escorte.get()};
    selectionner(groupe);
    // The second press is what brings the threshold to 0.5, as the test below expects. Comparing
    // with == is exact here because 0.5 has an exact binary form.
    co_await touche(moteur::touche::R);
    co_await touche(moteur::touche::R);
    co_await _jeu(0.1);
    if (_perdu(!j, !echo || !escorte)) co_return;
    // A unit without consignes gives -1, which can never equal the expected threshold.
    auto seuil = [](const LienU& u) { return u && u->consignes() ? u->consignes()->seuil_repli : -1.0; };
    const bool seuil_ok = seuil(echo) == 0.5 && seuil(escorte) == 0.5;
    // Keeps 40 % of the present health: 100 becomes 40, a loss of 60 % that goes past the 50 %
    // threshold. One order per unit, because the value depends on its own health.
    for (const Unite* u : groupe) _scene(Scene::sante, {u}, u->pv * 0.4, false);
    co_await _jeu(1.5);
    if (_perdu(!j, !echo || !escorte)) co_return;
    const bool repli = consigne_de(echo.get()) == "repli" && consigne_de(escorte.get()) == "repli";
    a.regler_echelle_temps(8.0);
    // Both must be within 110 m of the base at the same moment. No movement order is given here,
    // so the arrival can come only from the withdrawal consigne.
    const bool arrives = co_await attendre(
        [&]() {
          return L && echo && escorte && _dist2(echo->position(), A().base_pos) < 110.0 &&
                 _dist2(escorte->position(), A().base_pos) < 110.0;
        },
        200.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!j || !L)) co_return;
    const std::vector<LienU> repliees = {echo, escorte};
    for (const LienU& u : repliees)
      if (u)
        moteur::journal(moteur::formater("repli : %s en %s, route %d (fin %s), base %s, vitesse %.1f, ordre %s", u->nom,
                                         pos_texte(u->position()), static_cast<int>(u->route.size()),
                                         pos_texte(u->destination()), pos_texte(A().base_pos), u->vitesse, u->ordre()));
    _note("Seuil de repli (50 % de pertes) : retour seul à la base", seuil_ok && repli && arrives,
          moteur::formater("(seuil %s, repli déclenché %s, arrivés %s)", seuil_ok, repli, arrives));
    co_await vue(A().base_pos + v3(60, 0, 20), 240.0, -PI / 2.0 + 0.8);
    std::vector<const Unite*> encore;
    for (const LienU& u : repliees)
      if (u) encore.push_back(u.get());
    selectionner(encore);
    co_await _reel(0.5);
    co_await capture("t2_repli_base");
  }

  // MSR ennemie repérée morceau par morceau.
  if (_perdu(!j || !L || !jeu->terrain())) co_return;
  // A point at 0.4 of the enemy road, shifted 70 m to one side, so the tanks sit beside the road.
  // The same place serves for the spotting and then for the interception.
  const glm::vec3 embuscade = jeu->terrain()->libre_proche(L->point_msr(Unite::KOSTRAVA, 0.4) + v3(-70, 0, 0));
  {
    // The earlier scenes may already have revealed some pieces, so progress is judged against this
    // value and not against zero.
    const std::pair<int, int> avant = L->msr_reperee(Unite::KOSTRAVA);
    std::vector<const Unite*> vivants;
    for (const LienU& b : bastions)
      if (vivante(b)) vivants.push_back(b.get());
    _scene(Scene::sans_consigne, vivants);
    _ordonner(Ordre::Genre::tenir, vivants, {embuscade}, 40.0);
    a.regler_echelle_temps(8.0);
    bool partiel = false;
    co_await attendre(
        [&]() {
          if (!L) return true;
          const auto [vus, total] = L->msr_reperee(Unite::KOSTRAVA);
          // Latched while the tanks are on the move: seeing more than before but less than the
          // whole, for instance 5 of 12 after starting at 2, shows that the road is revealed bit
          // by bit and not in one go.
          if (vus > avant.first && vus < total) partiel = true;
          // Each living tank must come within 60 m of the ambush; a dead one does not hold up the
          // wait.
          for (const LienU& b : bastions)
            if (vivante(b) && _dist2(b->position(), embuscade) > 60.0) return false;
          return true;
        },
        240.0);
    co_await _jeu(1.0);
    if (_perdu(!j || !L)) co_return;
    const std::pair<int, int> apres = L->msr_reperee(Unite::KOSTRAVA);
    // Ties the discovery to the place: at least one spotted piece must have a point less than 160
    // m from the ambush, so pieces revealed elsewhere are not enough.
    bool proche = false;
    for (const MorceauMsr& m : K().morceaux)
      if (m.repere)
        for (const glm::vec3& p : m.points)
          if (_dist2(p, embuscade) < 160.0) proche = true;
    _note("Nos unités près de la MSR ennemie la repèrent (morceau par morceau)",
          apres.first > avant.first && partiel && proche,
          moteur::formater("(avant %d, après %d/%d morceaux, repérage partiel observé en route %s, proche %s)", avant.first,
                           apres.first, apres.second, partiel, proche));
  }

  // Un convoi ennemi intercepté.
  {
    {
      Ordre o = Ordre::de_scene(Scene::sur_place);
      o.camp = Unite::KOSTRAVA;
      // The field serves here as an amount: the enemy base gets 30 more resources than it has, so
      // the convoy leaving next carries a cargo that can be lost.
      o.rayon = K().res_sur_place + 30.0;
      _scene(std::move(o));
    }
    std::shared_ptr<const Convoi> ennemi = _convoi(Unite::KOSTRAVA, false);
    _tir(true, false);
    a.regler_echelle_temps(4.0);
    bool vu = false;
    for (double t = 0.0; ennemi && ennemi->etat != "fini" && t < 200.0 && j; t += 0.25) {
      if (!vu)
        for (const LienU c : ennemi->camions) {
          // Waits for a truck that is alive, seen by our side and less than 300 m from the ambush,
          // so that the picture shows the interception and not a distant convoy.
          if (!vivante(c) || !c->visible_pour[Unite::ARVEL] || _dist2(c->position(), embuscade) > 300.0) continue;
          vu = true;
          a.regler_echelle_temps(1.0);
          co_await vue(milieu(c->position(), embuscade), 300.0, -PI / 2.0 + 0.2);
          // At normal speed, waits up to 12 s of real time (12,000,000 microseconds) for a tank to
          // have fired within the last 0.2 s, then takes the picture in any case. The loop over
          // the trucks is left straight afterwards, so it does not resume over a list that may
          // have changed.
          const std::int64_t t0 = moteur::Horloges::monotone_us();
          while (moteur::Horloges::monotone_us() - t0 < 12000000) {
            bool tir = false;
            for (const LienU& b : bastions)
              if (vivante(b) && b->a_tire_depuis < 0.2) tir = true;
            if (tir) break;
            co_await _image();
          }
          co_await _reel(0.5);
          co_await capture("t2_convoi_ennemi_intercepte");
          a.regler_echelle_temps(4.0);
          break;
        }
      // Once the cargo is lost and no truck is left alive there is nothing more to watch, so the
      // loop need not wait for the convoy's state to change.
      if (ennemi->perdu.ressources > 0.0 &&
          std::none_of(ennemi->camions.begin(), ennemi->camions.end(), [](const LienU& c) { return vivante(c); }))
        break;
      co_await _jeu(0.25);
    }
    a.regler_echelle_temps(1.0);
    if (_perdu(!j)) co_return;
    _tir(false, false);
    std::vector<LienU> detruits;
    // A truck that is no longer alive may also have been withdrawn; retiree tells the two apart,
    // so that only trucks really destroyed are counted.
    if (ennemi)
      for (const LienU c : ennemi->camions)
        if (c && !c->vivant && !c->retiree) detruits.push_back(c);
    _note("Un convoi ennemi est intercepté et détruit (cargaison perdue)",
          ennemi && !detruits.empty() && ennemi->perdu.ressources > 0.0,
          moteur::formater("(%d camion(s) détruit(s) sur %d, %d ressources perdues)", static_cast<int>(detruits.size()),
                           ennemi ? ennemi->nb : 0, ennemi ? static_cast<int>(ennemi->perdu.ressources) : 0));
    co_await _reel(1.0);
    if (!detruits.empty() && detruits.front()) {
      co_await vue(detruits.front()->position(), 130.0, -PI / 2.0 + 0.7);
      co_await _reel(0.8);
      co_await capture("t2_camion_detruit");
    }
  }
}

// --- Seconde partie : base ennemie détruite, retrait de la nôtre ---

moteur::Tache<> RobotEssai::_seconde_partie() {
  moteur::Arbre& a = *arbre();
  // The screen is recognised by its identifier and not by its address, as a new battle may be
  // built at the address of the old one.
  const std::uint64_t ancien = a.id_ecran_courant();
  if (jeu) rejouer();
  bool trouvee = false;
  for (int i = 0; i < 600 && !trouvee; ++i) {
    const auto* p = dynamic_cast<const Principal*>(a.ecran_courant());
    // Up to 600 images are allowed for a new battle screen with its logistics and interface in
    // place. Adopting it earlier would give the scenario a battle it could not yet question.
    if (p && a.id_ecran_courant() != ancien && p->logistique() && p->interface()) {
      _adopter(*p);
      trouvee = true;
    } else {
      co_await _image();
    }
  }
  if (!trouvee) {
    // La bataille d'avant est libérée : le robot ne la tient plus ; il prend l'écran de bataille qui
    // est là, s'il y en a un, pour que la suite puisse encore en sortir par son bouton.
    jeu = dynamic_cast<const Principal*>(a.ecran_courant());
    _note("Seconde partie relancée", false);
    co_return;
  }
  // Taken after the adoption, so this link follows the new battle and not the one just left.
  moteur::Lien<const Principal> j = jeu;
  co_await _reel(1.5);
  if (_perdu(!j || !j->logistique())) co_return;
  _couper_bataille();
  moteur::journal("AUTOTEST seconde partie démarrée");
  moteur::Lien<const Logistique> L = jeu->logistique();
  auto A = [&L]() -> const CampLogistique& { return L->camp(Unite::ARVEL); };
  auto K = [&L]() -> const CampLogistique& { return L->camp(Unite::KOSTRAVA); };
  co_await vue(A().base_pos + v3(40, 0, 70), 330.0, -PI / 2.0 + 0.9);
  co_await _reel(0.8);
  co_await capture("t2_base_et_msr");
  if (_perdu(!j || !L)) co_return;

  // La base déployable ennemie détruite coupe ses renforts.
  {
    // From here to the refused convoy there is no wait, so each state is read before the game has
    // moved on. Losing its Furet makes the enemy ask for one replacement, which gives the
    // destruction of the base something to cancel.
    const Unite* furet = _ennemi("furet");
    if (furet) _coup(*furet, furet->position() + v3(-30, 0, 0));
    const bool demande = K().remplacements.size() == 1;
    std::shared_ptr<const Convoi> cv = _convoi(Unite::KOSTRAVA, true);
    // Saved before the hit, because the base may no longer be there afterwards and the camera
    // still has to go to the spot.
    const glm::vec3 base_k = K().base ? K().base->position() : K().base_pos;
    if (const Unite* b = K().base.get()) _coup(*b, b->position() + v3(-60, 0, 0));
    // The hit must take effect at once: the state changes, the pending replacement is dropped and
    // the convoy already asked for is ended.
    const bool coupe = K().etat == "detruite" && K().remplacements.empty() && cv && cv->etat == "fini";
    const bool refuse = !_convoi(Unite::KOSTRAVA, true);
    a.regler_echelle_temps(8.0);
    // Leaves 45 s of game for a reinforcement to turn up if the cut were not real. The convoy must
    // still have no truck and no enemy Furet may be present.
    co_await _jeu(45.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!j || !L)) co_return;
    const bool aucun = !_ennemi("furet") && cv && cv->camions.empty();
    _note("La destruction de la base déployable coupe les renforts", demande && coupe && refuse && aucun,
          moteur::formater("(remplacement demandé %s, base %s, convoi annulé %s, envoi refusé %s, aucun renfort arrivé %s)",
                           demande, K().etat, coupe, refuse, aucun));
    co_await vue(base_k + v3(-30, 0, 20), 170.0, PI / 2.0 - 0.5);
    co_await _reel(1.0);
    co_await capture("t2_base_ennemie_detruite");
  }

  // Le retrait : dans la base on rentre, dehors on est abandonné.
  if (_perdu(!j || !L || !jeu->terrain() || !jeu->interface())) co_return;
  {
    const moteur::Lien<const Terrain> T = jeu->terrain();
    const glm::vec3 P = A().base_pos;
    const std::vector<const Unite*> bs = unites(Unite::ARVEL, "bastion"), cs = unites(Unite::ARVEL, "castor"),
                              fs = unites(Unite::ARVEL, "furet");
    const LienU bastion = bs.empty() ? nullptr : bs.front();
    const LienU castor = cs.empty() ? nullptr : cs.front();
    const LienU furet = fs.empty() ? nullptr : fs.front();
    if (!bastion || !castor || !furet) {
      _note("Le retrait démonte la base ; dans la base on rentre, dehors on est abandonné (sans renforts ni ravitaillement)",
            false, "(il manque le Bastion, le Castor ou le Furet)");
      co_return;
    }
    // Places the units on either side of the rule: the tank about 170 m from the base and the
    // truck some 17 m from the tank, both outside; the Furet about 33 m from the base, inside.
    const glm::vec3 O = T->libre_proche(P + v3(170, 0, 30));
    _teleporter(*bastion, O);
    _teleporter(*castor, T->libre_proche(O + v3(14, 0, 10)));
    _teleporter(*furet, T->libre_proche(P + v3(28, 0, -18)));
    co_await _jeu(0.6);
    if (_perdu(!j || !L)) co_return;
    // Counted separately from the interface, before the button is pressed, leaving out the dead,
    // the logistics units and those inside the base. The confirmation panel must announce this
    // very number.
    int dehors = 0;
    for (const Unite* u : jeu->liste_unites())
      if (u->camp == Unite::ARVEL && u->vivant && !u->est_logistique() && !L->dans_base(*u)) ++dehors;
    co_await vue(P + v3(60, 0, 40), 300.0, -PI / 2.0 + 0.7);
    co_await _reel(0.4);
    const Interface* I = jeu->interface().get();
    if (I && I->btn_retirer) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*I->btn_retirer));
    if (_perdu(!j || !L)) co_return;
    // The interface pointer is fetched again after each wait instead of being kept, since a bare
    // pointer says nothing about whether its object is still there.
    I = jeu->interface().get();
    const bool confirmation = I && I->panneau_confirmer && I->panneau_confirmer->visible() && I->lbl_confirmer &&
                              I->lbl_confirmer->texte().find(moteur::formater("%d unité(s) hors de la base seront abandonnées",
                                                                              dehors)) != std::string::npos;
    co_await capture("t2_retrait_confirmation");
    if (I && I->panneau_confirmer)
      if (auto* oui = dynamic_cast<moteur::Controle*>(I->panneau_confirmer->trouver_descendant("Oui")))
        co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*oui));
    if (_perdu(!j || !L, !bastion || !castor || !furet)) co_return;
    const Unite* base_unite = A().base.get();
    const bool base_partie = A().etat == "retiree" && !(base_unite && dans_liste(*jeu, base_unite));
    // Abandoned does not mean destroyed: the tank must still be alive and in the list, but no
    // longer obey the player.
    const bool abandonnees = bastion->abandonnee && castor->abandonnee && !bastion->commandable() && bastion->vivant &&
                             dans_liste(*jeu, bastion.get());
    const bool evacue = !furet->abandonnee && furet->ordre() == "rapatrier" && evacuee(*jeu, furet.get());
    const bool renfort_refuse = !_convoi(Unite::ARVEL, true);
    // The tank is emptied and the truck filled, so that a missing resupply can come only from the
    // abandonment and not from a truck with nothing to give.
    _scene(Scene::munitions, {bastion.get()}, 0.0);
    _scene(Scene::stock, {castor.get()}, Unite::STOCK_CASTOR);
    a.regler_echelle_temps(8.0);
    co_await _jeu(30.0);
    a.regler_echelle_temps(1.0);
    if (_perdu(!j, !bastion || !castor)) co_return;
    // The distance is part of the proof: after 30 s the truck must still be about within resupply
    // reach, otherwise the empty tank would be explained by mere distance.
    const bool sans_ravitaillement =
        bastion->munitions == 0 && _dist2(castor->position(), bastion->position()) <= Logistique::RAYON_CASTOR + 30.0;
    co_await vue(bastion->position() + v3(20, 0, 20), 220.0, -PI / 2.0 + 0.7);
    co_await _reel(0.6);
    co_await capture("t2_retrait_unites_seules");
    if (_perdu(!j)) co_return;
    I = jeu->interface().get();
    const bool bandeau = I && I->bandeau && I->bandeau->visible();
    _note("Le retrait démonte la base ; dans la base on rentre, dehors on est abandonné (sans renforts ni ravitaillement)",
          confirmation && base_partie && abandonnees && evacue && renfort_refuse && sans_ravitaillement && bandeau,
          moteur::formater("(confirmation avec %d hors de la base %s, base retirée %s, abandonnées %s, Furet de la base évacué %s, "
                           "renfort refusé %s, pas de ravitaillement %s)",
                           dehors, confirmation, base_partie, abandonnees, evacue, renfort_refuse, sans_ravitaillement));
  }
}

}  // namespace jeu
