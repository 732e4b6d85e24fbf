// Scénario du génie : les ouvrages de combat des sapeurs (épaulement, fossé, barbelés), puis ceux de
// construction de la Taupe (pont, rempart de gabions, poste avancé) et les durées selon la faction.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "scripts/appui/capacites.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
using moteur::PI;
// Parking spot for player units not needed at the moment: the sappers are sent back here once the
// earthwork is dug, so they do not stand where the tank must drive in.
constexpr glm::vec3 RANGEMENT{-680.0f, 0.0f, 330.0f};
// Where the Furet and the Tarkan are sent once their part is over, far from the places where the
// later works are built.
constexpr glm::vec3 LOIN_EST{690.0f, 0.0f, 640.0f};
// An empty list gives null, so each handle built from this result is tested before its first use.
const Unite* premiere(const std::vector<const Unite*>& v) { return v.empty() ? nullptr : v.front(); }
// A point counts as missing when x or z is NaN or infinite; y is not looked at. This is how the
// scenario recognises a search for a viewpoint that found nothing.
bool existe(const glm::vec3& p) { return std::isfinite(p.x) && std::isfinite(p.z); }
// The remainder brings the difference into [-PI, PI] before the absolute value, so headings on
// both sides of the wrap compare as close: 3.1 and -3.1 give about 0.08, not 6.2.
double ecart_angle(double a, double b) { return std::abs(std::remainder(a - b, 2.0 * PI)); }
// A unit without presentation or pivot reads 0.0, the same value as a tank at its normal height; a
// tank settled in an earthwork is expected to read -1.1.
double hauteur_pivot(const Unite& u) {
  const RolePresentation* pr = u.presentation();
  return pr && pr->pivot ? pr->pivot->position().y : 0.0;
}
}  // namespace

// --- Ordonner un ouvrage et l'attendre ---

moteur::Tache<> RobotEssai::_ouvrage(moteur::Lien<const Unite> u, std::string cle, glm::vec3 lieu) {
  // The battle or the unit can disappear while the coroutine is suspended, so this test is
  // repeated after the waits, before either is dereferenced again.
  if (_perdu(!jeu || !jeu->genie(), !u)) co_return;
  selectionner({u.get()});
  co_await _reel(0.3);
  if (_perdu(!jeu || !jeu->genie(), !u)) co_return;
  // Le bouton de l'ouvrage, dans la barre d'actions.
  moteur::Bouton* b = nullptr;
  // The key may be absent from the bar, or its button hidden for this unit. The click is then
  // skipped and nothing is reported here: callers learn the outcome from the state of the work
  // they wait for.
  if (BarreActions* ba = barre_actions_de(jeu.get()))
    if (auto it = ba->btns_genie.find(cle); it != ba->btns_genie.end()) b = it->second.get();
  if (b && b->visible_dans_arbre()) co_await _clic_bouton(*b);
  if (_perdu(!jeu, !u)) co_return;
  // The camera must move first, because ecran turns the ground point into a screen position that
  // depends on the current view.
  co_await vue(lieu, 220.0, -PI / 2.0 + 0.4);
  co_await _taper(ecran(_sol_vers(lieu)));
}

// Polls cond until it holds or limite is used up, and returns the game time spent, or 0 if the
// battle is gone. The result does not say which of the two ended the wait, so callers test the
// state of the work again.
moteur::Tache<double> RobotEssai::_attendre_ouvrage(std::function<bool()> cond, double limite) {
  const double t0 = jeu ? jeu->temps() : 0.0;
  // Eight times normal speed shortens the long building times. The factor is global, so both ways
  // out of the loop must reach the line that puts it back to 1.
  arbre()->regler_echelle_temps(8.0);
  // The condition is tested before the first pause, so a work that is already finished costs no
  // wait. The limit is counted in steps of 0.1: 100.0 means about a thousand polls.
  for (double t = 0.0; t < limite; t += 0.1) {
    if (!jeu || cond()) break;
    co_await moteur::attendre_jeu(0.1, moteur::EnPause::tourne);
  }
  arbre()->regler_echelle_temps(1.0);
  co_return jeu ? jeu->temps() - t0 : 0.0;
}

// Looks for a z at which to cross the river, at least 90 from every ford, so that the bridge
// really shortens the route. Candidates run from centre_z + 160 to centre_z + 440 in steps of 20
// and the first match wins. With centre 0 and a ford at 200, the values 160 to 280 are too close
// and 300 is returned. Without fords the first candidate is taken.
double RobotEssai::ligne_franchissement(double centre_z, const std::vector<double>& gues_z) {
  for (int k = 0; k <= 14; ++k) {
    const double z = centre_z + 160.0 + 20.0 * k;
    if (std::all_of(gues_z.begin(), gues_z.end(), [z](double g) { return std::abs(g - z) >= 90.0; })) return z;
  }
  // Fallback when each of the fifteen candidates is too close to a ford; this value does not
  // respect the distance of 90.
  return centre_z + 200.0;
}

// --- Le scénario ---

moteur::Tache<> RobotEssai::_genie_essai() {
  // The stages build on each other: the earthwork dug first serves the damage, visibility and exit
  // checks, the wire is placed relative to the ditch, and the construction works follow in a
  // second coroutine. A lost battle or unit ends the scenario at the next check.
  _annoncer(CONTROLES.at("_genie_essai"));
  if (!co_await _ouvrir_partie_rapide("Génie", 1.5)) co_return;
  _couper_adversaire(false);
  _propre();
  moteur::Lien<const Unite> sap = premiere(unites(Unite::ARVEL, "sapeurs"));
  moteur::Lien<const Unite> taupe = premiere(unites(Unite::ARVEL, "taupe"));
  moteur::Lien<const Unite> bastion = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> fus = premiere(unites(Unite::ARVEL, "fusiliers"));
  moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  moteur::Lien<const Unite> furet = _ennemi("furet");
  // Missing units are recorded as a failed check instead of a silent stop, in two groups so that
  // the message tells which part of the line-up is absent.
  if (!sap || !taupe) {
    _note("Génie : sapeurs et Taupe dans la partie rapide d'Arvel", false);
    co_return;
  }
  if (!bastion || !fus || !tarkan || !furet || !jeu->genie() || !jeu->logistique()) {
    _note("Génie : Bastion, Fusiliers, Tarkan et Furet dans la partie rapide", false, "(une unité manque)");
    co_return;
  }
  // From here on, enemy sensors are switched on one unit at a time, for the stage that needs them,
  // and off again afterwards. A sensor left on would disturb the visibility results that follow.
  _couper_capteurs_ennemis();
  _ranger_joueur({}, RANGEMENT, true, true);
  moteur::Lien<const Genie> G = jeu->genie().get();
  // A raw pointer, unlike the Lien handles: it is read again from jeu after the long building
  // waits instead of being trusted across them.
  const Terrain* t = jeu->terrain().get();
  auto ok = [this, &G]() { return jeu && G && jeu->terrain(); };

  // Boutons d'ouvrage selon l'unité, dans l'ordre de la rangée.
  std::vector<std::vector<std::string>> listes;
  // The order of this list fixes the meaning of listes below: index 0 is the sappers, 1 the Taupe,
  // 2 the tank.
  for (const moteur::Lien<const Unite>& u : {sap, taupe, bastion}) {
    if (_perdu(!jeu, !u)) co_return;
    selectionner({u.get()});
    co_await _reel(0.3);
    if (_perdu(!jeu)) co_return;
    std::vector<std::string> l;
    if (BarreActions* ba = barre_actions_de(jeu.get()))
      for (const std::string& cle : BarreActions::OUVRAGES)
        if (auto it = ba->btns_genie.find(cle);
            it != ba->btns_genie.end() && it->second && it->second->visible_dans_arbre())
          l.push_back(cle);
    // An empty list is stored too; skipping it would shift the indexes, and for the tank the empty
    // list is precisely the expected answer.
    listes.push_back(l);
  }
  auto joindre = [](const std::vector<std::string>& l) {
    std::string r;
    for (const std::string& k : l) r += (r.empty() ? "" : ", ") + k;
    return r.empty() ? std::string("aucun") : r;
  };
  // The comparison is exact, order included: one extra button or two swapped ones fail the check.
  _note("Génie : boutons d'ouvrage selon l'unité (sapeurs : génie de combat ; Taupe : construction ; rien pour un char)",
        listes[0] == std::vector<std::string>{"epaulement", "fosse", "barbeles", "deminage"} &&
            listes[1] == std::vector<std::string>{"pont", "rempart", "poste"} && listes[2].empty(),
        moteur::formater("(sapeurs : %s ; Taupe : %s ; char : %s)", joindre(listes[0]), joindre(listes[1]),
                         joindre(listes[2])));
  selectionner({});

  // --- Épaulement ---
  glm::vec3 lieu = _point_ouvert({-430.0f, 0.0f, 260.0f});
  // The site must offer two viewpoints, one at 320 to 450 m and one at 180 to 260 m, because the
  // visibility check later puts the Furet at both. If no candidate has them, the first site is
  // kept and the Furet is placed at a fixed offset instead.
  for (glm::vec3 c : {glm::vec3{-430, 0, 260}, glm::vec3{-250, 0, -320}, glm::vec3{-150, 0, 330},
                      glm::vec3{-280, 0, 20}, glm::vec3{-480, 0, -200}, glm::vec3{80, 0, 380}}) {
    const glm::vec3 p = _point_ouvert(c);
    if (existe(_point_vue_loin(p, 320.0, 450.0)) && existe(_point_vue_loin(p, 180.0, 260.0))) {
      lieu = p;
      break;
    }
  }
  _poser(*sap, t->libre_proche(lieu + glm::vec3(-12.0f, 0.0f, 6.0f), Terrain::PIED), -PI / 2.0);
  // Taken before the selection, the click and the walk, so the measured time covers them as well.
  // That is why the check accepts 60 to 75 s and not exactly 60.
  const double t_avant = jeu->temps();
  co_await _ouvrage(sap, "epaulement", lieu);
  if (_perdu(!ok(), !sap)) co_return;
  // The planned duration has to be read while the site is still active. If no site has started,
  // prevu stays at 0 and the check fails rather than dereferencing null.
  const bool chantier = sap->genie() && sap->genie()->chantier;
  const double prevu = chantier ? sap->genie()->chantier->total : 0.0;
  co_await _attendre_ouvrage([&G]() { return G && !G->epaulements.empty(); }, 100.0);
  if (_perdu(!ok(), !sap)) co_return;
  const double fait = jeu->temps() - t_avant;
  _note("Génie : épaulement creusé par les sapeurs en 60 s",
        chantier && std::abs(prevu - 60.0) < 0.1 && G->epaulements.size() == 1 && fait >= 60.0 && fait < 75.0,
        moteur::formater("(chantier %s, durée prévue %.0f s, fait en %.0f s de jeu, marche comprise)", chantier,
                         prevu, fait));
  if (G->epaulements.empty()) co_return;
  // The shared pointer keeps the earthwork alive through the waits below, even if the list in G
  // lets go of it meanwhile.
  std::shared_ptr<const Epaulement> ep = G->epaulements.front().partage();

  _teleporter(*sap, t->libre_proche(RANGEMENT, Terrain::PIED));
  _poser(*bastion, t->libre_proche(ep->pos + glm::vec3(-40.0f, 0.0f, 0.0f), Terrain::CHENILLES), -PI / 2.0);
  selectionner({bastion.get()});
  ordre_aller(ep->pos);
  arbre()->regler_echelle_temps(4.0);
  // Une condition attendue ne capture que des références : sous g++ 12, une copie capturée (un
  // shared_ptr) dans l'expression d'un co_await peut être détruite deux fois.
  const bool dedans = co_await attendre([&bastion, &ep]() { return bastion && bastion->epaulement == ep.get(); }, 40.0, 0.25);
  arbre()->regler_echelle_temps(1.0);
  if (_perdu(!ok(), !bastion || !tarkan)) co_return;
  // Unit vector of the heading on the ground: cap 0 gives (0, 0, -1) and cap -PI/2 gives (1, 0,
  // 0). The side vector is the same one turned by a quarter turn.
  const glm::vec3 face{static_cast<float>(-std::sin(ep->cap)), 0.0f, static_cast<float>(-std::cos(ep->cap))};
  const glm::vec3 cote{face.z, 0.0f, -face.x};
  // Being the occupant is not enough: the chassis must also have gone down by 1.1 and the tank
  // must have turned to the heading of the earthwork.
  const bool abaisse = dedans && std::abs(hauteur_pivot(*bastion) + 1.1) < 0.01 &&
                       ecart_angle(bastion->lacet, ep->cap) < 0.01;
  std::vector<double> facteurs;
  // Front, side, then rear: facteurs keeps this order and is read by index in the check. Each pass
  // takes the tank out and puts it back, so the next direction starts from the same state.
  for (glm::vec3 dir : {face, cote, -face}) {
    const glm::vec3 origine = ep->pos + dir * 200.0f;
    const double d_dedans = _degats_moyens(*bastion, origine, tarkan.get(), 50);
    // Le même coup hors de l'épaulement, puis le char rendu au premier (celui qu'il tient), par la porte.
    _scene(Scene::epaulement, {&*bastion}, 0.0, false);
    const double d_dehors = _degats_moyens(*bastion, origine, tarkan.get(), 50);
    _scene(Scene::epaulement, {&*bastion}, 0.0, true);
    // Ratio of damage inside to damage outside: 40 against 100 gives 0.40, the 60% reduction
    // expected from the front and the side. The floor of 0.01 prevents a division by zero.
    facteurs.push_back(d_dedans / std::max(d_dehors, 0.01));
  }
  co_await _jeu(2.0);
  if (_perdu(!ok(), !bastion)) co_return;
  selectionner({});
  co_await vue(ep->pos, 70.0, ep->cap + 0.5);
  _propre();
  co_await _reel(0.5);
  co_await capture("genie_epaulement_char");
  if (_perdu(!ok(), !bastion || !furet)) co_return;
  _note("Génie : char en épaulement — châssis masqué, −60 % de face et sur les côtés (pas de l'arrière)",
        abaisse && std::abs(facteurs[0] - 0.4) < 0.06 && std::abs(facteurs[1] - 0.4) < 0.06 && facteurs[2] > 0.9 &&
            bastion->couvert_vu == "épaulement",
        moteur::formater("(dedans %s, châssis abaissé %s, dégâts : face ×%.2f, côté ×%.2f, arrière ×%.2f, marque « %s »)",
                         dedans, abaisse, facteurs[0], facteurs[1], facteurs[2], bastion->couvert_vu));

  // Discrétion : invisible de loin tant qu'il ne tire pas.
  const glm::vec3 loin = _point_vue_loin(*bastion, 320.0, 450.0);
  const glm::vec3 pres = _point_vue_loin(*bastion, 180.0, 260.0);
  // The fallback offset of 380 m lies in the same 320 to 450 m band as the search, so the distance
  // under test remains beyond 300 m unless libre_proche has to shift the point a lot.
  _poser(*furet, existe(loin) ? loin : t->libre_proche(bastion->position() + glm::vec3(380, 0, 0)), 0.0);
  _scene(Scene::capteur, {&*furet}, 0.0, true);
  // The value acts as the time since the last shot: 99 stands for a tank long silent, 0 for one
  // that has just fired, and 11 for one whose shot is old enough for it to be hidden again.
  _scene(Scene::a_tire, {&*bastion}, 99.0);
  co_await _jeu(1.5);
  if (_perdu(!ok(), !bastion || !furet)) co_return;
  const bool vu_loin = bastion->visible_pour[Unite::KOSTRAVA];
  _scene(Scene::a_tire, {&*bastion}, 0.0);
  // Visibility is awaited here, not read once, because the tank is expected to become visible. The
  // two cases where it must stay hidden use a fixed pause and then a single reading.
  const bool vu_tir = co_await _vu_par_kostrava(bastion, 1.0);
  if (_perdu(!ok(), !bastion || !furet)) co_return;
  _scene(Scene::a_tire, {&*bastion}, 11.0);
  co_await _jeu(1.0);
  if (_perdu(!ok(), !bastion || !furet)) co_return;
  const bool vu_11 = bastion->visible_pour[Unite::KOSTRAVA];
  const int d_loin = static_cast<int>(_dist2(furet->position(), bastion->position()));
  _poser(*furet, existe(pres) ? pres : t->libre_proche(bastion->position() + glm::vec3(220, 0, 0)), 0.0);
  const bool vu_pres = co_await _vu_par_kostrava(bastion, 2.0);
  if (_perdu(!ok(), !bastion || !furet)) co_return;
  const int d_pres = static_cast<int>(_dist2(furet->position(), bastion->position()));
  _scene(Scene::capteur, {&*furet}, 0.0, false);
  // With its sensor off and an order to leave, the Furet no longer influences the later stages.
  _envoyer(*furet, Ordre::Genre::aller, {t->libre_proche(LOIN_EST, furet->genre_nav)});
  _note("Génie : char en épaulement invisible à plus de 300 m tant qu'il ne tire pas",
        !vu_loin && vu_tir && !vu_11 && vu_pres,
        moteur::formater("(Furet à %d m : vu %s ; après un tir : vu %s ; 11 s après : vu %s ; à %d m : vu %s)", d_loin,
                         vu_loin, vu_tir, vu_11, d_pres, vu_pres));

  // Sortir de l'épaulement.
  selectionner({bastion.get()});
  // The destination is 60 m behind the earthwork, on the side opposite its front.
  ordre_aller(t->libre_proche(ep->pos - face * 60.0f, Terrain::CHENILLES));
  co_await _jeu(1.5);
  if (_perdu(!ok(), !bastion)) co_return;
  // Both ends of the link are checked, the tank's pointer and the occupant of the earthwork. The
  // height is compared with exactly 0.0, so the pivot must be fully reset and not merely close.
  _note("Génie : le char ne bouge pas sans sortir de l'épaulement (il reprend sa hauteur)",
        bastion->epaulement != ep.get() && !ep->occupant && hauteur_pivot(*bastion) == 0.0);

  // Déminage : deux mines ennemies dans la liste des mines, les sapeurs lèvent celles à 40 m du point.
  {
    const Capacites* cap = jeu->capacites().get();
    const glm::vec3 p_mines = _point_ouvert({-470.0f, 0.0f, 120.0f});
    if (cap) {
      // Deux mines du Furet, posées par la mise en scène.
      Ordre mines = Ordre::de_scene(Scene::mine, {furet.get()});
      // Both offsets fall well inside the 40 m radius: they are 13 m and about 18 m from the
      // point.
      for (const glm::vec3 d : {glm::vec3(12.0f, 0.0f, 5.0f), glm::vec3(-15.0f, 0.0f, -10.0f)})
        mines.points.push_back(_sol_vers(p_mines + d));
      _scene(std::move(mines));
    }
    const std::size_t mines0 = cap ? cap->mines.size() : 0;
    // The counter is cumulative, so only the difference from this starting value belongs to the
    // clearance ordered here.
    const int levees0 = G->mines_levees;
    _poser(*sap, t->libre_proche(p_mines + glm::vec3(-25.0f, 0.0f, 0.0f), Terrain::PIED), -PI / 2.0);
    co_await _ouvrage(sap, "deminage", p_mines);
    co_await _attendre_ouvrage([&G, levees0]() { return G && G->mines_levees - levees0 >= 2; }, 40.0);
    if (_perdu(!ok(), !sap)) co_return;
    t = jeu->terrain().get();
    const int levees = G->mines_levees - levees0;
    const std::size_t restantes = jeu->capacites() ? jeu->capacites()->mines.size() : 0;
    // Two independent counts must agree: the counter rises by 2 and the list shrinks by 2. With 5
    // mines before, 3 must remain. Adding 2 to the remainder, rather than subtracting from mines0,
    // avoids wrapping below zero with unsigned sizes.
    _note("Génie : déminage d'une zone (mines levées dans un rayon de 40 m)",
          jeu->capacites() && levees == 2 && restantes + 2 == mines0,
          moteur::formater("(%d mine(s) levée(s), %d restante(s))", levees, static_cast<long>(restantes)));
  }

  // --- Fossé antichar et barbelés ---
  const glm::vec3 p_fosse = _point_ouvert({-460.0f, 0.0f, 380.0f});
  // Without this reading, a spot that was already impassable to tracks would pass for the effect
  // of the ditch.
  const bool libre_avant = t->point_libre(p_fosse, Terrain::CHENILLES);
  _poser(*sap, t->libre_proche(p_fosse + glm::vec3(-25.0f, 0.0f, 0.0f), Terrain::PIED), -PI / 2.0);
  co_await _ouvrage(sap, "fosse", p_fosse);
  co_await _attendre_ouvrage([&G]() { return G && !G->fosses.empty(); }, 160.0);
  if (_perdu(!ok(), !sap || !fus)) co_return;
  t = jeu->terrain().get();
  const bool chen = t->point_libre(p_fosse, Terrain::CHENILLES), roues = t->point_libre(p_fosse, Terrain::ROUES),
             pied = t->point_libre(p_fosse, Terrain::PIED);
  _note("Génie : fossé antichar — infranchissable aux chenilles et aux roues, pas à l'infanterie",
        libre_avant && !G->fosses.empty() && !chen && !roues && pied,
        moteur::formater("(libre avant %s ; après : chenilles %s, roues %s, à pied %s)", libre_avant, chen, roues, pied));

  // The wire lies 60 m from the ditch, so the two works stay separate and one camera centred
  // between them shows both.
  const glm::vec3 p_fil = _point_ouvert(p_fosse + glm::vec3(0.0f, 0.0f, -60.0f));
  co_await _ouvrage(sap, "barbeles", p_fil);
  co_await _attendre_ouvrage([&G]() { return G && !G->barbeles.empty(); }, 100.0);
  if (_perdu(!ok(), !fus)) co_return;
  _poser(*fus, p_fil, 0.0);
  // The top speed is read immediately after each placement, once in the wire and once 25 m beside
  // it, so the same unit serves as its own reference.
  const double v_dans = fus->vitesse_max();
  const glm::vec3 p_cote = t->libre_proche(p_fil + glm::vec3(0.0f, 0.0f, -25.0f), Terrain::PIED);
  _poser(*fus, p_cote, 0.0);
  const double v_cote = fus->vitesse_max();
  selectionner({});
  co_await vue((p_fosse + p_fil) * 0.5f, 110.0, -PI / 2.0 + 0.7);
  _propre();
  co_await _reel(0.4);
  co_await capture("genie_fosse_et_barbeles");
  if (_perdu(!ok())) co_return;
  // The ratio may lie between 0.22 and 0.38: for instance 1.5 m/s in the wire against 5.0 beside
  // it gives 0.30.
  _note("Génie : barbelés — l'infanterie y avance à 30 % de sa vitesse",
        G->barbeles.size() == 1 && std::abs(v_dans / std::max(v_cote, 0.01) - 0.3) < 0.08,
        moteur::formater("(vitesse dans les barbelés %.1f m/s, à côté %.1f m/s)", v_dans, v_cote));

  co_await _genie_construction();
}

// Second half of the scenario, started by the first. It looks its units up again, as it has its
// own locals, and ends without a note if one of them is gone. It builds the bridge, the rampart
// and the outpost, then questions the durations by faction.
moteur::Tache<> RobotEssai::_genie_construction() {
  if (_perdu(!jeu || !jeu->genie() || !jeu->terrain() || !jeu->logistique())) co_return;
  moteur::Lien<const Unite> sap = premiere(unites(Unite::ARVEL, "sapeurs"));
  moteur::Lien<const Unite> taupe = premiere(unites(Unite::ARVEL, "taupe"));
  moteur::Lien<const Unite> bastion = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> fus = premiere(unites(Unite::ARVEL, "fusiliers"));
  moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  if (!sap || !taupe || !bastion || !fus || !tarkan) co_return;
  moteur::Lien<const Genie> G = jeu->genie().get();
  auto ok = [this, &G]() { return jeu && G && jeu->terrain() && jeu->logistique(); };
  const Terrain* t = jeu->terrain().get();

  // --- Pont ---
  std::vector<double> gues_z;
  // The centre of a ford is a point on the ground plane, so its second coordinate, named y, is the
  // z of the world.
  for (const Gue& g : t->gues) gues_z.push_back(g.centre.y);
  const double z = ligne_franchissement(t->pont.centre.y, gues_z);
  const double rx = t->riviere_x(z);
  const float zf = static_cast<float>(z);
  // The two banks are taken 70 m on either side of the river at this z, then moved to the nearest
  // point open to tracks. The same pair is used for the path before and after the bridge,
  // otherwise the lengths could not be compared.
  const glm::vec3 ouest = t->libre_proche({static_cast<float>(rx - 70.0), 0.0f, zf}, Terrain::CHENILLES);
  const glm::vec3 est = t->libre_proche({static_cast<float>(rx + 70.0), 0.0f, zf}, Terrain::CHENILLES);
  const int avant = static_cast<int>(_longueur(ouest, t->chemin(ouest, est, Terrain::CHENILLES)));
  _poser(*taupe, t->libre_proche(ouest + glm::vec3(-10.0f, 0.0f, 0.0f), taupe->genre_nav), -PI / 2.0);
  // Another cumulative counter: the price of the bridge is the difference, compared exactly with
  // the entry in the cost table.
  const double paye0 = G->kervo_paye;
  const double t0 = jeu->temps();
  co_await _ouvrage(taupe, "pont", {static_cast<float>(rx), 0.0f, zf});
  if (_perdu(!ok(), !taupe)) co_return;
  const double prevu = taupe->genie() && taupe->genie()->chantier ? taupe->genie()->chantier->total : 0.0;
  co_await _attendre_ouvrage([&G]() { return G && !G->ponts.empty(); }, 140.0);
  if (_perdu(!ok(), !bastion)) co_return;
  t = jeu->terrain().get();
  const double fait = jeu->temps() - t0;
  const int apres = static_cast<int>(_longueur(ouest, t->chemin(ouest, est, Terrain::CHENILLES)));
  _poser(*bastion, ouest, -PI / 2.0);
  selectionner({bastion.get()});
  ordre_aller(est);
  arbre()->regler_echelle_temps(4.0);
  // The tank counts as across once it is 30 m past the river line, short of its destination at
  // about 70 m, so an imprecise stop does not matter.
  const bool passe =
      co_await attendre([&bastion, rx]() { return bastion && bastion->position().x > rx + 30.0; }, 60.0, 0.25);
  arbre()->regler_echelle_temps(1.0);
  if (_perdu(!ok())) co_return;
  selectionner({});
  const Unite* pont = G->ponts.empty() ? nullptr : G->ponts.front().get();
  co_await vue({static_cast<float>(rx), 0.0f, zf}, 130.0, pont ? pont->lacet + PI / 2.0 : -PI / 2.0);
  _propre();
  co_await _reel(0.5);
  co_await capture("genie_pont_sur_la_riviere");
  if (_perdu(!ok())) co_return;
  const double paye = G->kervo_paye - paye0;
  // The new path must be under 70% of the old one: from 600 m it has to fall below 420 m. The time
  // has a lower bound only, because the Taupe's approach is included.
  _note("Génie : pont sur la rivière en 90 s, payé en kervo (fournitures dans la partie rapide), et un char le franchit",
        G->ponts.size() == 1 && std::abs(prevu - 90.0) < 0.1 && fait >= 90.0 && paye == Genie::COUT.at("pont") &&
            apres < 0.7 * avant && passe,
        moteur::formater("(durée prévue %.0f s, faite en %.0f s, payé %d, chemin %d m → %d m, char passé %s)", prevu,
                         fait, static_cast<int>(paye), avant, apres, passe));

  // --- Rempart de gabions ---
  const glm::vec3 base = jeu->logistique()->camp(Unite::ARVEL).base_pos;
  const glm::vec3 p_mur = t->libre_proche(base + glm::vec3(70.0f, 0.0f, 30.0f), Terrain::PIED);
  glm::vec3 axe = p_mur - base;
  axe.y = 0.0f;
  // If the free point falls on the base itself, normalising a zero vector would give NaN and spoil
  // each position derived from axe; the x axis is used instead.
  axe = glm::length(axe) > 0.01f ? glm::normalize(axe) : glm::vec3(1.0f, 0.0f, 0.0f);
  auto oeil = [t](glm::vec3 p) { return glm::vec3(p.x, t->hauteur_sol(p.x, p.z) + 1.7f, p.z); };
  // Two eye points 1.7 m above the ground, 14 m on either side of the wall, so the line between
  // them goes through it. They are kept for the three readings: before the wall, with it, and
  // after its destruction.
  const glm::vec3 A = oeil(p_mur - axe * 14.0f), B = oeil(p_mur + axe * 14.0f);
  const bool vue_avant = t->ligne_de_vue(A, B);
  std::string refus_loin;
  // This order goes straight to the scene function, without the button or a click, because the
  // check needs the text of the refusal. An empty text would mean that the distant site was
  // accepted.
  if (taupe) {
    Ordre loin = Ordre::de_scene(Scene::chantier, {taupe});
    loin.nom = "rempart";
    loin.points = {{100.0f, 0.0f, 300.0f}};
    refus_loin = _scene(std::move(loin)).refus;
  }
  if (!taupe) co_return;
  _poser(*taupe, t->libre_proche(p_mur - axe * 20.0f, taupe->genre_nav), 0.0);
  co_await _ouvrage(taupe, "rempart", p_mur);
  co_await _attendre_ouvrage([&G]() { return G && !G->remparts.empty(); }, 40.0);
  if (_perdu(!ok(), !taupe)) co_return;
  t = jeu->terrain().get();
  moteur::Lien<const Unite> mur = G->remparts.empty() ? nullptr : G->remparts.front().get();
  const bool vue_apres = t->ligne_de_vue(A, B);
  selectionner({});
  _teleporter(*taupe, t->libre_proche(p_mur - axe * 30.0f, taupe->genre_nav));
  co_await vue(p_mur, 65.0, std::atan2(axe.x, axe.z) + 0.5);
  _propre();
  co_await _reel(0.5);
  co_await capture("genie_rempart_gabions");
  if (_perdu(!ok())) co_return;
  const bool bloque_pied = !t->point_libre(p_mur, Terrain::PIED);
  _note("Génie : rempart de gabions (20 s) près de la base — bloque la vue et les tirs directs ; refusé loin de la base",
        mur && vue_avant && !vue_apres && !refus_loin.empty() && bloque_pied,
        moteur::formater("(vue à travers avant %s, après %s ; refus loin : « %s »)", vue_avant, vue_apres, refus_loin));
  // The attacker stands on the outer side, 160 m away along the axis. The wall is retested after
  // the pause, since the order needs a live target.
  if (mur && tarkan) {
    _poser(*tarkan, t->libre_proche(p_mur + axe * 160.0f, Terrain::CHENILLES), 0.0);
    _scene(Scene::capteur, {&*tarkan}, 0.0, true);
    _tir(false, true);
    co_await _jeu(1.0);
    if (_perdu(!ok(), !tarkan)) co_return;
    if (mur) _pousser(Ordre::Genre::attaquer, {tarkan.get()}, {}, mur.get());
    arbre()->regler_echelle_temps(4.0);
    // Destruction is recognised in two forms, the handle gone empty or the unit still present but
    // no longer alive, so the wait does not depend on when the object is removed.
    const bool detruit = co_await attendre([&mur]() { return !mur || !mur->vivant; }, 60.0, 0.25);
    arbre()->regler_echelle_temps(1.0);
    if (_perdu(!ok())) co_return;
    _tir(false, false);
    t = jeu->terrain().get();
    const bool vue_rouverte = t->ligne_de_vue(A, B);
    const bool passage = t->point_libre(p_mur, Terrain::PIED);
    _note("Génie : le rempart est détruit par les tirs lourds (la vue et le passage sont rouverts)",
          detruit && vue_rouverte && passage, moteur::formater("(détruit %s, vue %s)", detruit, vue_rouverte));
    if (tarkan) {
      _scene(Scene::capteur, {&*tarkan}, 0.0, false);
      _envoyer(*tarkan, Ordre::Genre::aller, {t->libre_proche(LOIN_EST, Terrain::CHENILLES)});
    }
  }

  // --- Poste avancé ---
  if (!taupe || !fus || !bastion) co_return;
  const glm::vec3 p_poste = _point_ouvert(base + glm::vec3(260.0f, 0.0f, 60.0f));
  _poser(*taupe, t->libre_proche(p_poste + glm::vec3(-20.0f, 0.0f, 0.0f), taupe->genre_nav), 0.0);
  // The outpost adds its gabions to the same list as the rampart, so the count is taken first.
  // With 1 segment before and 5 after, 4 are credited to the outpost, the minimum accepted.
  const int segments0 = static_cast<int>(G->remparts.size());
  co_await _ouvrage(taupe, "poste", p_poste);
  co_await _attendre_ouvrage([&G]() { return G && !G->postes.empty(); }, 90.0);
  if (_perdu(!ok(), !fus || !bastion || !taupe)) co_return;
  t = jeu->terrain().get();
  std::string texte_poste;
  bool poste_tient = false;
  if (!G->postes.empty() && G->postes.front()) {
    const glm::vec3 pp = G->postes.front()->position();
    _poser(*fus, t->libre_proche(pp + glm::vec3(12.0f, 0.0f, 0.0f), Terrain::PIED), 0.0);
    _poser(*bastion, t->libre_proche(pp + glm::vec3(-12.0f, 0.0f, 8.0f), Terrain::CHENILLES), 0.0);
    const bool dedans = jeu->logistique()->dans_base(*fus);
    // Supply and healing can only be proved from a known shortage: ammunition drops to 3 and
    // health to half. For 100 points of health, the infantry must climb above 55 to count as
    // healed.
    _scene(Scene::munitions, {&*bastion}, 3);
    _scene(Scene::sante, {&*fus}, fus->pv_max / 2.0, false);
    Ordre fournies = Ordre::de_scene(Scene::fournitures);
    fournies.camp = Unite::ARVEL;
    // Supplies are raised to at least 60 but not reduced: 45 becomes 60 and 200 stays. The rayon
    // field carries the quantity in this order.
    fournies.rayon = std::max(jeu->logistique()->camp(Unite::ARVEL).fournitures, 60.0);
    _scene(std::move(fournies));
    co_await _jeu(6.0);
    if (_perdu(!ok(), !fus || !bastion || !taupe)) co_return;
    const bool ravitaille = bastion->munitions > 3;
    const bool soigne = fus->pv > fus->pv_max / 2.0 + 5.0;
    // Moved only after the healing result has been read, since this placement takes the infantry
    // out of the outpost's reach.
    _poser(*fus, t->libre_proche(pp + glm::vec3(110.0f, 0.0f, 0.0f), Terrain::PIED), 0.0);
    const bool dehors = !jeu->logistique()->dans_base(*fus);
    // The size is converted to int before the subtraction, so a loss of segments would give a
    // negative number rather than a huge unsigned one.
    const int ajoutes = static_cast<int>(G->remparts.size()) - segments0;
    poste_tient = dedans && dehors && ravitaille && soigne && ajoutes >= 4;
    texte_poste = moteur::formater(
        "dans la zone de retrait %s (à 110 m : dehors %s), ravitaillé %s, soigné %s, %d segments de gabions autour",
        dedans, dehors, ravitaille, soigne, ajoutes);
    selectionner({});
    for (const Unite* u : {fus.get(), bastion.get(), taupe.get()})
      _teleporter(*u, t->libre_proche(pp + glm::vec3(-90.0f, 0.0f, 40.0f), u->genre_nav));
    co_await vue(pp, 120.0, -PI / 2.0 + 0.6);
    _propre();
    co_await _reel(0.5);
    co_await capture("genie_poste_avance");
    if (_perdu(!ok())) co_return;
  }
  _note("Génie : poste avancé — entouré de remparts, ravitaillement et soins légers, il étend la zone de retrait",
        !G->postes.empty() && poste_tient, "(" + texte_poste + ")");

  // --- Facteurs de faction ---
  if (!sap || !taupe) co_return;
  // La bataille lit la faction du joueur dans ses réglages, prise au démarrage : les deux sont
  // changées pour la question, puis rendues.
  const std::string faction = Factions::joueur;
  // The static setting and the battle's own copy are saved separately, so each gets its own value
  // back even if they differed.
  const std::string faction_bataille = jeu->config().faction;
  auto faction_de_bataille = [this](const std::string& f) {
    Ordre o = Ordre::de_scene(Scene::faction);
    o.nom = f;
    _scene(std::move(o));
  };
  // The assignment yields the new name, so a single statement changes the static setting and
  // passes the same value to the battle. There is no suspension between here and the restoration:
  // a co_await in this stretch would let other tasks run under the wrong faction.
  faction_de_bataille(Factions::joueur = "zarakh");
  const double z_ep = G->duree(*sap, "epaulement");
  const double z_mur = G->duree(*sap, "rempart");
  const std::vector<std::string>& liste_z = Factions::d("zarakh").unites;
  // Three conditions: no Taupe in the list, pionniers present, and pionniers able to build
  // gabions. The count comes before at, which would throw on an unknown type.
  const bool pionniers = std::find(liste_z.begin(), liste_z.end(), "taupe") == liste_z.end() &&
                         std::find(liste_z.begin(), liste_z.end(), "pionniers") != liste_z.end() &&
                         Unite::TYPES.count("pionniers") && Unite::TYPES.at("pionniers").gabions;
  faction_de_bataille(Factions::joueur = "shenlan");
  const double s_pont = G->duree(*taupe, "pont");
  const double s_ep = G->duree(*sap, "epaulement");
  Factions::joueur = faction;
  faction_de_bataille(faction_bataille);
  // A speed factor of 1.4 turns the 90 s of the bridge into 64.3 s, shown as 64. Shenlan's
  // earthwork must stay at 60 s, which shows that the bonus does not reach digging.
  _note("Génie : par faction — le Zarakh creuse plus vite (épaulement 40 s) mais construit peu (pas d'engin, gabions "
        "40 s) ; Shenlan construit plus vite (pont 64 s)",
        std::abs(z_ep - 40.0) < 0.1 && std::abs(z_mur - 40.0) < 0.1 && pionniers &&
            std::abs(s_pont - 90.0 / 1.4) < 0.1 && std::abs(s_ep - 60.0) < 0.1,
        moteur::formater("(Zarakh : épaulement %.0f s, gabions %.0f s, pionniers sans Taupe %s ; Shenlan : pont %.0f s, "
                         "épaulement %.0f s)",
                         z_ep, z_mur, pionniers, s_pont, s_ep));
  // The frame rate is only written to the journal; it does not make the scenario pass or fail.
  const double ips = co_await mesurer("ouvrages du génie (vue du poste avancé)", 3.0);
  moteur::journal(moteur::formater("génie : %.0f i/s", ips));
}

}  // namespace jeu
