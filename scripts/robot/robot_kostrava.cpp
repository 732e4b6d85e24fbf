// Scénario de l'adversaire : Kostrava prépare seul son terrain (section retranchée, épaulement de son
// char de garde, barbelés et fossé, obusier à l'abri des vues), puis en bataille son obusier frappe
// une position retranchée repérée et riposte à notre obusier, ses sapeurs déminent et son dépanneur
// remorque une épave. L'adversaire joue et tire ; seul le joueur ne tire pas.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "scripts/appui/artillerie.h"
#include "scripts/appui/capacites.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
// Parking corner for the player's units. The whole force is sent near it at the start, and the
// fusiliers, Hulotte and Grive are sent back to it once their check is done, so they do not weigh
// on the next one.
constexpr glm::vec3 RANGEMENT{-680.0f, 0.0f, 330.0f};
// Looks at x alone: a point whose x is NaN or infinite counts as "no point". It guards search
// results and the positions chosen by the adversary before they are used.
bool fini(glm::vec3 p) { return std::isfinite(p.x); }
// Returns a reference, so the empty case needs a string that outlives the call, hence the static
// one. The dash equals none of the kinds the checks compare with. The reference into the list
// holds only until the list changes, so callers that wait afterwards copy it.
const std::string& dernier_genre(const IAKostrava& ia) {
  static const std::string aucun = "—";
  return ia.cibles_arti.empty() ? aucun : ia.cibles_arti.back().genre;
}
}  // namespace

// Plays nine checks in a row on one battle, each starting from the state the previous one left.
// After the waits, _perdu tells whether the battle, the adversary or the terrain is gone, and the
// routine then ends without noting the remaining checks.
moteur::Tache<> RobotEssai::_kostrava_essai() {
  _annoncer(CONTROLES.at("_kostrava_essai"));
  if (!co_await _ouvrir_partie_rapide("Kostrava", 1.0)) co_return;
  moteur::Arbre& a = *arbre();
  _scene(Scene::regles, {}, 0.0, false);
  _tir(false, true);
  _propre();
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<const IAKostrava> ia = jeu->ia();
  moteur::Lien<const Artillerie> arti = jeu->artillerie();
  moteur::Lien<const Genie> genie = jeu->genie();
  // The artillery and the engineers are not required here: the steps that use them test their
  // links and record a failed check when they are missing.
  if (!T || !ia) {
    _note("Kostrava : partie rapide", false, "(la bataille n'a pas d'adversaire)");
    co_return;
  }

  // Le joueur s'écarte : chacun près du coin de rangement, à ±30 m, selon sa mobilité.
  _ranger_joueur({}, RANGEMENT, true, true);

  // K1 : composition.
  {
    // Both counts must be 3: the section's own units here and the adversary's infantry list below.
    // Infantry outside the section would make the second count differ.
    const bool section = ia->section_inf && ia->section_inf->unites.size() == 3;
    const bool sapeurs = IAKostrava::_vivant(ia->sapeurs.get());
    const bool piece = IAKostrava::_vivant(ia->piece.get());
    const bool dep = IAKostrava::_vivant(ia->depanneur.get()) && ia->depanneur->est_depanneur();
    const int n_inf = static_cast<int>(ia->infanterie.size());
    _note("Kostrava : une section d'infanterie (3), des sapeurs, un obusier Varak et un dépanneur",
          n_inf == 3 && section && sapeurs && piece && dep,
          moteur::formater("(infanterie %d, section %s, sapeurs %s, Varak %s, dépanneur %s)", n_inf, section,
                           sapeurs, piece, dep));
  }

  // K2 : l'infanterie retranchée sur une position choisie selon le terrain.
  a.regler_echelle_temps(8.0);
  // True only when each infantry unit is alive and dug in to level 1 or more. The empty list is
  // refused first, since the loop would otherwise accept it without having tested anything. A dead
  // unit still in the list keeps this false until the wait runs out.
  auto retranches = [&ia]() {
    if (!ia || ia->infanterie.empty()) return false;
    for (const moteur::Lien<const Unite> l : ia->infanterie) {
      const Unite* u = l.get();
      if (!u || !u->vivant || !u->fortif() || u->fortif()->palier < 1) return false;
    }
    return true;
  };
  // A wait that runs out does not end the scenario: its result is kept and becomes part of the
  // verdict below.
  const bool retranchee = co_await attendre(retranches, 160.0);
  std::vector<std::string> couverts;
  int n_couverts = 0;
  if (ia && T)
    for (const moteur::Lien<const Unite> l : ia->infanterie) {
      const Unite* u = l.get();
      if (!u) continue;
      std::string c = T->nom_couvert(*u);
      // A unit without named cover still counts if it stands on high ground. With one unit under
      // named cover, one on a height and one in the open, n_couverts is 2; the verdict asks for at
      // least 1.
      if (c.empty()) c = T->en_hauteur(u->position().x, u->position().z) ? "hauteur" : "—";
      if (c != "—") ++n_couverts;
      couverts.push_back(c);
    }
  // The guard tank must be alive and hold an emplacement. This wait starts after the infantry one,
  // so the two limits add up when both run out.
  auto char_en_place = [&ia]() {
    const Unite* c = ia ? ia->char_rempart.get() : nullptr;
    return c && c->vivant && c->epaulement;
  };
  const bool char_place = co_await attendre(char_en_place, 160.0);
  // Normal speed comes back before the exit test, so an early return does not leave the game
  // accelerated.
  a.regler_echelle_temps(1.0);
  // The lines that follow dereference the adversary and the terrain without testing them again, so
  // this exit has to come first.
  if (_perdu(!jeu || !ia || !T)) co_return;
  {
    std::string liste;
    for (const std::string& c : couverts) liste += (liste.empty() ? "" : ", ") + c;
    // Printed for information and absent from the verdict; -1 means that no defence point has been
    // chosen.
    const int d = fini(ia->point_defense) ? static_cast<int>(std::lround(_dist2(ia->point_defense, ia->_carriere))) : -1;
    _note("Kostrava : sa section tient une position choisie selon le terrain et s'y retranche",
          retranchee && n_couverts >= 1,
          moteur::formater("(retranchés %s ; couverts : %s ; point choisi à %d m de la carrière)", retranchee,
                           liste, d));
  }

  // K3 : l'épaulement voit loin vers la menace et le char de garde s'y installe.
  const std::shared_ptr<const Epaulement> ep = ia->_epaulement_kostrava();
  // Counts the clear sight lines out of three. It stays 0 without an emplacement, which fails the
  // check.
  int vus = 0;
  bool ep_haut = false;
  if (ep) {
    const glm::vec3 dir = ia->_dir_menace(ep->pos);
    // The eye is set 3 m above the emplacement and the aimed points 2 m above the ground, so that
    // small folds at ground level do not cut the line.
    const glm::vec3 oeil = ep->pos + glm::vec3(0.0f, 3.0f, 0.0f);
    // Samples at 220, 340 and 450 m towards the threat. The height of each point is taken from the
    // terrain, because moving along the direction does not follow the relief. Two clear lines out
    // of three are enough.
    for (double d : {220.0, 340.0, 450.0}) {
      glm::vec3 q = ep->pos + dir * static_cast<float>(d);
      q.y = static_cast<float>(T->hauteur(q.x, q.z)) + 2.0f;
      if (T->ligne_de_vue(oeil, q)) ++vus;
    }
    // Only shown in the detail: an emplacement that sees far without being on a height passes too.
    ep_haut = T->en_hauteur(ep->pos.x, ep->pos.z);
  }
  _note("Kostrava : ses sapeurs creusent un épaulement là où l'on voit loin, son char de garde s'y installe",
        char_place && ep && vus >= 2,
        moteur::formater("(char en épaulement %s ; vue vers la menace %d/3 ; en hauteur %s)", char_place, vus,
                         ep_haut));

  // K4 : barbelés et fossé antichar.
  a.regler_echelle_temps(8.0);
  // Wire and ditch must both exist, in whichever order they are built.
  auto ouvrages = [&genie]() { return genie && !genie->barbeles.empty() && !genie->fosses.empty(); };
  // The result of the wait is not kept, because the counts read just after decide: one wire and no
  // ditch gives 1 and 0, so a failure.
  co_await attendre(ouvrages, 160.0);
  a.regler_echelle_temps(1.0);
  if (_perdu(!jeu || !ia || !T)) co_return;
  {
    const int nb = genie ? static_cast<int>(genie->barbeles.size()) : 0;
    const int nf = genie ? static_cast<int>(genie->fosses.size()) : 0;
    _note("Kostrava : ses sapeurs posent des barbelés devant l'infanterie et un fossé antichar sur l'approche",
          nb >= 1 && nf >= 1, moteur::formater("(barbelés %d, fossés %d)", nb, nf));
  }

  // K5 : l'obusier à l'abri des vues.
  {
    // The reverse of the emplacement test: here the blocked sight lines are counted. Two out of
    // three, or a position in a wood, make a pass. Without a gun the three starting values stay
    // and the check fails.
    int masques = 0;
    bool bois = false;
    int d_batterie = -1;
    if (const Unite* p = ia->piece.get()) {
      const glm::vec3 pp = p->position();
      const glm::vec3 dir = ia->_dir_menace(pp);
      // The target of the sight line is 2.5 m above the gun's position, so a slope that hides just
      // its base does not count as a mask.
      const glm::vec3 haut = pp + glm::vec3(0.0f, 2.5f, 0.0f);
      for (double d : {250.0, 400.0, 550.0}) {
        glm::vec3 q = pp + dir * static_cast<float>(d);
        q.y = static_cast<float>(T->hauteur(q.x, q.z)) + 3.0f;
        if (!T->ligne_de_vue(q, haut)) ++masques;
      }
      bois = T->dans_bois(pp.x, pp.z);
      if (fini(ia->point_batterie)) d_batterie = static_cast<int>(std::lround(_dist2(pp, ia->point_batterie)));
    }
    _note("Kostrava : son obusier se poste à l'abri des vues (contre-pente ou bois)", masques >= 2 || bois,
          moteur::formater("(masqué %d/3 depuis l'ouest ; dans un bois %s ; à %d m du point choisi)", masques,
                           bois, d_batterie));
  }

  // Images de la défense.
  if (jeu->vision()) _scene(Scene::vision_active, {}, 0.0, false);
  {
    const glm::vec3 pd = ia->point_defense;
    // With an emplacement the view is centred halfway between it and the defence point, to get
    // both in the picture; otherwise on the defence point alone.
    const glm::vec3 milieu = ep ? (pd + ep->pos) * 0.5f : pd;
    co_await vue(milieu + glm::vec3(-20.0f, 0.0f, 10.0f), 190.0, -PI / 2.0 - 0.5);
    _propre();
    co_await _reel(0.6);
    co_await capture("kostrava_retranche_epaulement");
    co_await mesurer("défense de Kostrava (vue rapprochée)", 2.0);
    if (ep) {
      co_await vue(ep->pos + glm::vec3(4.0f, 0.0f, 4.0f), 55.0, ep->cap + PI + 0.6);
      co_await _reel(0.4);
      co_await capture("kostrava_char_en_epaulement");
    }
  }
  if (_perdu(!jeu || !ia || !T)) co_return;
  // Vision was switched off for the pictures. It must be back before the next steps, which are
  // about who has been spotted.
  if (jeu->vision()) _scene(Scene::vision_active, {}, 0.0, true);

  // K6 : l'obusier frappe une position retranchée repérée.
  const std::vector<const Unite*> fus = unites(Unite::ARVEL, "fusiliers");
  // Kept as a link rather than the raw pointer of the list: the unit can disappear during the
  // waits, and the link can then be tested.
  moteur::Lien<const Unite> fusiliers = fus.empty() ? nullptr : fus.front();
  moteur::Lien<const Unite> guetteur = ia->infanterie.empty() ? moteur::Lien<const Unite>() : moteur::Lien<const Unite>(ia->infanterie.front());
  if (fusiliers && guetteur && jeu->fortifs()) {
    // Le point de tir est cherché en partant de la menace : en partant de l'axe des x, il tombait derrière
    // la ligne de Kostrava, trop près de son obusier pour sa fenêtre de tir.
    const glm::vec3 menace = ia->_dir_menace(guetteur->position());
    // Looks for a firing point 105 to 145 m from the lookout, the search angle starting towards
    // the threat. For a threat along negative x, the direction (-1, 0) gives atan2(0, -1) = π.
    glm::vec3 tir = _point_vue_loin_de(guetteur->position(), Terrain::point_vise(*guetteur), 105.0, 145.0,
                                       std::atan2(menace.z, menace.x));
    // When the search finds nothing, falls back on a free point for infantry about 130 m away on
    // the negative x side, with no promise of a sight line.
    if (!fini(tir)) tir = T->libre_proche(guetteur->position() + glm::vec3(-130.0f, 0.0f, 0.0f), Terrain::PIED);
    _poser(*fusiliers, tir, PI / 2.0);
    // Huge health, so that the fusiliers live through the salvo and their loss can be measured.
    // pv0 is read after this change; read before, it would make the loss negative.
    _scene(Scene::sante, {&*fusiliers}, 99999.0, true);
    _scene(Scene::renforcee, {&*fusiliers}, -PI / 2.0);
    // The shot and impact counters run over the whole battle and the gun may already have fired,
    // so only the increase from here on counts.
    const int tirs0 = ia->tirs_arti;
    const int impacts0 = arti ? arti->impacts[Unite::KOSTRAVA] : 0;
    const double pv0 = fusiliers->pv;
    a.regler_echelle_temps(4.0);
    auto salve_partie = [&ia, tirs0]() { return ia && ia->tirs_arti > tirs0; };
    const bool salve = co_await attendre(salve_partie, 40.0, 0.1);
    // Asks for three new impacts: from 4 at the start, the wait ends at 7.
    auto trois_impacts = [&arti, impacts0]() { return arti && arti->impacts[Unite::KOSTRAVA] >= impacts0 + 3; };
    const bool impacts = co_await attendre(trois_impacts, 40.0, 0.1);
    a.regler_echelle_temps(1.0);
    if (_perdu(!jeu || !ia || !T)) co_return;
    // Kind of the latest target, not of the one that ended the first wait. If the gun has moved on
    // to another kind meanwhile, the check fails.
    const std::string genre = dernier_genre(*ia);
    const int d = ia->piece && fusiliers ? static_cast<int>(std::lround(_dist2(ia->piece->position(), fusiliers->position()))) : -1;
    // Fusiliers that have disappeared give 0 damage, hence a failure, since there is nothing left
    // to measure.
    const int perdus = fusiliers ? static_cast<int>(std::lround(pv0 - fusiliers->pv)) : 0;
    _note("Kostrava : son obusier frappe une position retranchée repérée du joueur",
          salve && impacts && genre == "position retranchée" && perdus > 0,
          moteur::formater("(salve %s, impacts %s, cible « %s » à %d m, %d dégâts sur les fusiliers retranchés)",
                           salve, impacts, genre, d, perdus));
    if (fusiliers) {
      co_await vue(fusiliers->position() + glm::vec3(-15.0f, 0.0f, 10.0f), 150.0, -PI / 2.0 + 0.6);
      if (_perdu(!jeu || !T)) co_return;
      // The link is tested again because the camera move above suspends the routine.
      if (fusiliers && jeu->fortifs()) {
        _scene(Scene::retranchement, {&*fusiliers}, -1.0);
        _teleporter(*fusiliers, T->libre_proche(RANGEMENT, Terrain::PIED));
      }
    }
  } else {
    // Recorded under the same name as the normal case, so the check appears as failed instead of
    // missing from the results.
    _note("Kostrava : son obusier frappe une position retranchée repérée du joueur", false,
          "(pas de fusiliers, pas d'infanterie ennemie ou pas de retranchement)");
  }
  if (_perdu(!jeu || !ia || !T)) co_return;

  // K7 : contre-batterie.
  {
    const std::vector<const Unite*> hul = unites(Unite::ARVEL, "hulotte");
    const std::vector<const Unite*> grv = unites(Unite::ARVEL, "grive");
    const std::vector<const Unite*> fur = unites(Unite::ARVEL, "furet");
    moteur::Lien<const Unite> hulotte = hul.empty() ? nullptr : hul.front();
    moteur::Lien<const Unite> grive = grv.empty() ? nullptr : grv.front();
    moteur::Lien<const Unite> furet = fur.empty() ? nullptr : fur.front();
    moteur::Lien<const Unite> piece = ia->piece;
    // Taken again from the list, as the first infantry unit may no longer be the one used for the
    // previous check.
    guetteur = ia->infanterie.empty() ? moteur::Lien<const Unite>() : moteur::Lien<const Unite>(ia->infanterie.front());
    // Grive and Furet are not demanded here: they help to observe, and their steps are skipped
    // when they are absent.
    if (hulotte && piece && guetteur && arti) {
      const glm::vec3 pp = piece->position();
      _poser(*hulotte, T->libre_proche(pp + ia->_dir_menace(pp) * 900.0f, Terrain::CHENILLES), -PI / 2.0);
      _scene(Scene::sante, {&*hulotte}, 99999.0, true);
      // Ends the fire mission left from the previous check and clears the reload. Otherwise the
      // time spent finishing them would be taken from the wait for the riposte.
      _scene(Scene::annuler_tir, {&*piece});
      _scene(Scene::recharge, {&*piece}, 0.0);
      // The Grive starts 30 m from the lookout and flies to it, to have it seen by the player's
      // side before the fire mission. The wait's result is not judged.
      if (grive) {
        _teleporter(*grive, guetteur->position() + glm::vec3(-30.0f, 0.0f, 0.0f));
        _router(*grive, guetteur->position());
        auto guetteur_vu = [&guetteur]() { return guetteur && guetteur->visible_pour[Unite::ARVEL]; };
        co_await attendre(guetteur_vu, 5.0, 0.1);
        if (_perdu(!jeu || !ia || !T, !hulotte || !guetteur)) co_return;
      }
      // Must be false for the check to pass: if the Hulotte was already in view before firing, the
      // riposte would not prove that its shot gave it away.
      const bool vu_avant = hulotte->visible_pour[Unite::KOSTRAVA];
      const int tirs0 = ia->tirs_arti;
      const glm::vec3 gp = guetteur->position();
      // The fire mission aims 80 m in front of the lookout, on the side of the threat.
      const glm::vec3 zone = T->libre_proche(gp + ia->_dir_menace(gp) * 80.0f, Terrain::PIED);
      if (furet) {
        // The Furet gets a place 120 to 220 m from the zone, or a free point about 150 m away if
        // the search fails, with enough health to stay there.
        glm::vec3 q = _point_vue_loin(zone, 120.0, 220.0);
        if (!fini(q)) q = T->libre_proche(zone + glm::vec3(-150.0f, 0.0f, 0.0f), Terrain::ROUES);
        _poser(*furet, q, PI / 2.0);
        _scene(Scene::sante, {&*furet}, 99999.0, true);
      }
      co_await _jeu(1.0);
      if (_perdu(!jeu || !ia || !T || !arti, !hulotte)) co_return;
      // An empty answer means the order was accepted; the verdict requires it, and a text is shown
      // in the detail.
      const std::string ordre = _mission_tir(*hulotte, zone);
      a.regler_echelle_temps(4.0);
      // Both conditions are needed: the kind alone could date from an earlier target, and a new
      // shot alone could be aimed at something else.
      auto riposte = [&ia, tirs0]() { return ia && ia->tirs_arti > tirs0 && dernier_genre(*ia) == "contre-batterie"; };
      const bool repondu = co_await attendre(riposte, 60.0, 0.1);
      a.regler_echelle_temps(1.0);
      if (_perdu(!jeu || !ia || !T)) co_return;
      const std::string genre = dernier_genre(*ia);
      const int d = ia->piece && hulotte ? static_cast<int>(std::lround(_dist2(ia->piece->position(), hulotte->position()))) : -1;
      _note("Kostrava : contre-batterie — notre obusier qui tire est repéré et pris pour cible par l'obusier de Kostrava",
            ordre.empty() && !vu_avant && repondu && genre == "contre-batterie",
            moteur::formater("(ordre « %s » ; vu avant le tir %s ; riposte %s, cible « %s » à %d m)", ordre,
                             vu_avant, repondu, genre, d));
      // L'obusier de Kostrava qui tire.
      if (jeu->vision()) _scene(Scene::vision_active, {}, 0.0, false);
      if (ia->piece) {
        moteur::Lien<const Unite> p2 = ia->piece;
        co_await vue(p2->position() + glm::vec3(8.0f, 0.0f, 6.0f), 70.0, PI / 2.0 + 0.6);
        // True when the gun has a shot under way or when any shell is in flight, whichever side
        // fired it. It serves to time the picture, which is taken even if the wait runs out.
        auto tire = [&p2, &arti]() {
          const RoleArtillerie* r = p2 ? p2->artillerie() : nullptr;
          return (r && r->tir_arti) || (arti && !arti->obus_en_vol.empty());
        };
        co_await attendre(tire, 6.0, 0.05);
        co_await capture("kostrava_artillerie_tire");
      }
      if (_perdu(!jeu || !T)) co_return;
      if (jeu->vision()) _scene(Scene::vision_active, {}, 0.0, true);
      if (hulotte) _teleporter(*hulotte, T->libre_proche(RANGEMENT, Terrain::CHENILLES));
      if (grive) {
        _teleporter(*grive, T->libre_proche(RANGEMENT, grive->genre_nav));
        // Routing the Grive to its own position replaces the route towards the lookout, which
        // would otherwise take it back there.
        _router(*grive, grive->position());
      }
    } else {
      _note("Kostrava : contre-batterie — notre obusier qui tire est repéré et pris pour cible par l'obusier de Kostrava",
            false, "(pas de Hulotte, pas d'obusier ennemi ou pas d'infanterie ennemie)");
    }
  }
  if (_perdu(!jeu || !ia || !T)) co_return;

  // K8 : trois mines du joueur sans poseur ; une unité de l'adversaire en fait sauter une, ses sapeurs
  // déminent.
  if (moteur::Lien<const Capacites> cap = jeu->capacites()) {
    const glm::vec3 pm = _point_ouvert(ia->point_defense + glm::vec3(-60.0f, 0.0f, 40.0f), 60.0);
    {
      Ordre mines = Ordre::de_scene(Scene::mine);
      // The second and third mines lie about 17 m and 20 m from the first, spreading them so that
      // one unit placed on the first point can set off a single mine.
      for (const glm::vec3 d : {glm::vec3(0.0f), glm::vec3(14.0f, 0.0f, 10.0f), glm::vec3(-12.0f, 0.0f, 16.0f)})
        mines.points.push_back(pm + d);
      _scene(std::move(mines));
    }
    // Counted once the three mines are laid and before a unit is moved onto them, as the reference
    // for the explosion.
    const std::size_t avant = cap->mines.size();
    moteur::Lien<const Unite> premier;
    if (!ia->groupes.empty())
      for (const moteur::Lien<const Unite> l : ia->groupes.front().unites)
        if (l && l->vivant) {
          premier = l;
          break;
        }
    // Moves the first living unit of the first group straight onto the first mine. With no such
    // unit nothing is moved.
    if (premier) _teleporter(*premier, pm);
    co_await _jeu(0.5);
    if (_perdu(!jeu || !ia || !T, !cap)) co_return;
    // Two proofs of the report are accepted: an entry in the list of reported mines, or sappers
    // who already have a clearing job.
    bool signale = !ia->mines_signalees.empty();
    if (const Unite* s = ia->sapeurs.get())
      if (const RoleGenie* g = s->genie(); g && g->chantier && g->chantier->ouvrage == "deminage") signale = true;
    // Exactly one mine must be gone: 3 before and 2 after gives 2 + 1 == 3. Adding on the left
    // avoids subtracting from an unsigned count that could be 0.
    const bool sautee = cap->mines.size() + 1 == avant && signale;
    a.regler_echelle_temps(8.0);
    // Waits for the battle's whole mine list to be empty, not just for the three laid here.
    auto plus_de_mines = [&cap]() { return cap && cap->mines.empty(); };
    const bool levees = co_await attendre(plus_de_mines, 120.0, 0.25);
    a.regler_echelle_temps(1.0);
    if (_perdu(!jeu || !ia || !T, !cap)) co_return;
    _note("Kostrava : une mine saute sous une de ses unités, ses sapeurs déminent la zone", sautee && levees,
          moteur::formater("(mine sautée et signalée %s ; mines restantes %d ; mines levées %d)", sautee,
                           static_cast<int>(cap->mines.size()), genie ? genie->mines_levees : 0));
  } else {
    _note("Kostrava : une mine saute sous une de ses unités, ses sapeurs déminent la zone", false,
          "(la bataille n'a pas de capacités de faction)");
  }

  // K9 : le dépanneur remorque une épave.
  {
    moteur::Lien<const Unite> epave;
    // The guard tank is left out, since it holds the emplacement checked earlier; the first other
    // living Tarkan becomes the wreck.
    for (const Unite* u : unites(Unite::KOSTRAVA, "tarkan"))
      if (u->vivant && u != ia->char_rempart.get()) {
        epave = u;
        break;
      }
    moteur::Lien<const Unite> dep = ia->depanneur;
    bool remorque = false;
    if (epave && dep) {
      // Set down first, about 146 m from the recovery vehicle, and turned into a wreck afterwards,
      // so the vehicle has a real trip to make.
      _poser(*epave, T->libre_proche(dep->position() + glm::vec3(-140.0f, 0.0f, 40.0f), Terrain::CHENILLES), PI / 2.0);
      _scene(Scene::epave, {&*epave}, 0.0, false);
      a.regler_echelle_temps(4.0);
      // The target must be this very wreck and the state must be towing: a vehicle still on its
      // way, or busy with another wreck, does not end the wait.
      auto en_remorque = [&dep, &epave]() {
        const RoleDepannage* r = dep ? dep->depannage() : nullptr;
        return r && epave && r->cible_epave.get() == epave.get() && r->depannage == "remorque";
      };
      remorque = co_await attendre(en_remorque, 60.0, 0.25);
      a.regler_echelle_temps(1.0);
      if (_perdu(!jeu)) co_return;
    }
    // Shown when the vehicle is dead, gone or without its recovery role; otherwise its current
    // state replaces the word.
    std::string etat = "détruit";
    if (dep && dep->vivant && dep->depannage()) etat = dep->depannage()->depannage;
    _note("Kostrava : son dépanneur va chercher une épave et la remorque", remorque,
          moteur::formater("(épave %s, dépanneur : %s)", epave ? epave->nom : std::string("—"), etat));
  }
}

}  // namespace jeu
