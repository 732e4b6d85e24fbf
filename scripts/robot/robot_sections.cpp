// Scénario des sections : formation, choix au toucher, missions (tenir, attaquer, reconnaître,
// embusquer, se replier, escorter), chef tué, bonds du peloton ennemi, grille de la base arrière et
// arrivée par une expédition ; puis la course filmée de la section qui attaque par bonds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "moteur/ui/etiquette.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/base/campagne.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/sections.h"
#include "scripts/combat/unite.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
using moteur::PI;
// Parking spot for the units that take no part in the test, and for the drone between two
// missions. libre_proche then looks for a free place near it, so units don't land exactly on this
// point.
constexpr glm::vec3 RANGEMENT{-680.0f, 0.0f, 330.0f};
// Where the enemy Tarkan and Furet are sent once their part is done or while another mission is
// tested, so that they don't disturb the scene being judged.
constexpr glm::vec3 LOIN_EST{690.0f, 0.0f, 640.0f};
// An empty list gives a null pointer. Callers put the result in a Lien and test it before use,
// which is how a missing drone or tank merely skips its part of the staging.
const Unite* premiere(const std::vector<const Unite*>& v) { return v.empty() ? nullptr : v.front(); }
glm::vec3 plus_haut(glm::vec3 p, double h) { return p + glm::vec3(0.0f, static_cast<float>(h), 0.0f); }
// Pour cent coupé, pas arrondi.
int pour_cent(double f) { return static_cast<int>(std::floor(f * 100.0 + 1e-9)); }
// Takes a vector of Lien as well as one of LienTenu, because it needs just get(). Links that have
// become null and dead units are both dropped. The raw pointers returned are a snapshot: ask for a
// new list after a co_await instead of keeping this one.
template <class Liens>
std::vector<const Unite*> vivants_de(const Liens& v) {
  std::vector<const Unite*> r;
  for (const auto& l : v)
    if (const Unite* u = l.get(); u && u->vivant) r.push_back(u);
  return r;
}
}  // namespace

// --- Outils des sections ---

void RobotEssai::_poser_section(const Section& s, glm::vec3 centre, double cap) {
  if (!jeu || !jeu->terrain()) return;
  const std::vector<const Unite*> v = UnitesLues(Sections::vivants(s));
  // Kept as a double so that the centring below also works for an even count, where (n - 1) / 2 is
  // not a whole number.
  const double n = static_cast<double>(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Unite* u = v[i];
    // A dug-in unit first has its entrenchment state changed by the staging, before it is moved,
    // so that the next mission doesn't begin with the state of the previous one.
    if (u->fortif()) _scene(Scene::retranchement, {u}, -1.0);
    // The units form a row along z, 16 m apart and centred on the given point. With three units
    // the offsets are -16, 0 and +16; with two they are -8 and +8.
    const glm::vec3 q = centre + glm::vec3(0.0f, 0.0f, static_cast<float>((static_cast<double>(i) - (n - 1.0) / 2.0) * 16.0));
    // The spot in the row is just a wish: libre_proche adapts it to the way this unit moves, so
    // the final spacing can differ from 16 m.
    _poser(*u, jeu->terrain()->libre_proche(q, u->genre_nav), cap);
  }
}

// Follows one section's mission at four times normal speed, sampling it every half second of game
// time until `fin` holds or `limite` game seconds have passed. The section, the predicate and the
// capture name are taken by value, so they stay alive in the coroutine while it is suspended. What
// a predicate captures by reference must still outlive the call, which holds for callers that
// await it directly.
moteur::Tache<RobotEssai::RapportBonds> RobotEssai::_suivre_bonds(std::shared_ptr<const Section> s, std::function<bool()> fin,
                                                                  double limite, std::string nom_capture) {
  RapportBonds r;
  if (!s || !jeu || !jeu->sections()) co_return r;
  moteur::Lien<const Sections> S = jeu->sections().get();
  // Tells the cover query below whether to judge cover for infantry or for vehicles. A "section"
  // is on foot, a "peloton" is not.
  const bool a_pied = s->genre == "section";
  // The baseline subtracts the bonds already made in this mission, so those made between the order
  // and this call still count. If bonds_faits is 7 and pas_bonds is 1, the baseline is 6; when
  // bonds_faits reaches 10 the report says 4 bonds.
  const int base_bonds = S->bonds_faits - s->pas_bonds;
  // An empty name means no picture is wanted, so the capture counts as already taken.
  bool pris = nom_capture.empty();
  int echantillons = 0, alternes = 0, a_couvert = 0;
  std::string avant = s->etat;
  int groupe_avant = s->bond;
  // A group moves as soon as one of its living units exceeds 0.8 in speed, in either direction.
  // The threshold keeps slow drift from counting as a bond, and abs() makes reversing count too.
  auto bouge = [](const std::vector<moteur::LienTenu<Unite>>& g) {
    return std::any_of(g.begin(), g.end(), [](const moteur::LienTenu<Unite>& l) {
      const Unite* u = l.get();
      return u && u->vivant && std::abs(u->vitesse) > 0.8;
    });
  };
  arbre()->regler_echelle_temps(4.0);
  double t = 0.0;
  // `fin` is tested before the first wait, so a mission that is already over gives a report with
  // no samples and a time of 0.
  while (t < limite && !fin()) {
    co_await moteur::attendre_jeu(0.5, moteur::EnPause::tourne);
    t += 0.5;
    // The battle may have gone during the wait. The loop is left with break, not co_return, so
    // that the time scale is still put back to 1 and the report is still filled in.
    if (!jeu || !S) break;
    if (s->etat == "bond") {
      const bool m0 = bouge(s->groupes[0]), m1 = bouge(s->groupes[1]);
      ++echantillons;
      // A sample counts as alternating unless both halves move at once, so moments when neither
      // moves count as well. With 40 samples, 4 of them with both halves moving, `alterne` is 36 /
      // 40 = 0.9, above the 0.85 the missions require.
      if (!(m0 && m1)) ++alternes;
      // The picture waits for two finished bonds and a half that is moving, so that it shows the
      // manoeuvre under way. Time returns to normal speed for the shot and goes back to 4
      // afterwards.
      if (!pris && S->bonds_faits - base_bonds >= 2 && (m0 || m1)) {
        arbre()->regler_echelle_temps(1.0);
        co_await vue(S->centre(*s) + glm::vec3(0.0f, 0.0f, 30.0f), 230.0, -PI / 2.0 + 0.6);
        _propre();
        co_await _reel(0.3);
        co_await capture(nom_capture);
        pris = true;
        arbre()->regler_echelle_temps(4.0);
        if (!jeu || !S) break;
      }
    }
    // Going from "bond" to "pause" marks the end of a bond. The group that has just moved is the
    // one remembered from the previous sample, since s->bond may already point to the other half.
    // The clamp keeps the index within the two groups.
    if (avant == "bond" && s->etat == "pause") {
      const auto& g = s->groupes[static_cast<std::size_t>(std::clamp(groupe_avant, 0, 1))];
      for (const Unite* u : vivants_de(g)) {
        ++r.fins;
        bool couvert = jeu->terrain() && !jeu->terrain()->couvert_en(u->position(), a_pied).empty();
        // Where the terrain offers no cover, a free engineer-built position within the given
        // distance of 6 also counts as cover.
        if (!couvert && jeu->genie_present() && jeu->genie() && jeu->genie()->epaulement_libre(u->position(), 6.0))
          couvert = true;
        if (couvert) ++a_couvert;
      }
    }
    // Remembered last, after the comparison above, so that the next turn compares with this
    // sample. Sampling every 0.5 s means that a state lasting less than that can pass unseen.
    avant = s->etat;
    groupe_avant = s->bond;
  }
  arbre()->regler_echelle_temps(1.0);
  r.bonds = S ? S->bonds_faits - base_bonds : 0;
  // The max(1, ...) here and on the next line avoids a division by zero. A section that made no
  // bond gets 0 for both ratios, which fails the missions' thresholds instead of passing them by
  // default.
  r.alterne = static_cast<double>(alternes) / std::max(1, echantillons);
  r.couvert = static_cast<double>(a_couvert) / std::max(1, r.fins);
  r.temps = t;
  // Asked again after the loop, so that the report tells a mission that reached its end from one
  // stopped by the time limit.
  r.fini = fin();
  co_return r;
}

// Presses the mission button stored under this key. A missing or null button ends the call
// silently, so the callers judge success by what follows: the mission mode, the section's mission
// or the units' orders.
moteur::Tache<> RobotEssai::_cliquer_mission(std::string cle) {
  if (_perdu(!jeu || !jeu->interface())) co_return;
  auto it = jeu->interface()->btns_mission.find(cle);
  if (it == jeu->interface()->btns_mission.end() || !it->second) co_return;
  co_await _clic_bouton(*it->second);
}

// --- Le scénario ---

moteur::Tache<> RobotEssai::_sections_essai() {
  // Runs the section missions one after the other in the same battle, then hands over to
  // _sections_suite. Each block places its own units, gives the order through the interface as a
  // player would, waits for the outcome and writes a note. After a wait, _perdu is asked whether
  // what the next lines need is still there, and the scenario stops if it isn't.
  _annoncer(CONTROLES.at("_sections_essai"));
  if (!co_await _ouvrir_partie_rapide("Sections", 1.5)) co_return;
  _couper_adversaire(false);
  _propre();
  if (_perdu(!jeu->sections())) co_return;
  moteur::Lien<const Sections> S = jeu->sections().get();
  std::vector<std::shared_ptr<const Section>> sec0, pel0, ennemies;
  for (const auto& s : S->liste) {
    if (s->camp == Unite::ARVEL && s->genre == "section") sec0.push_back(s);
    if (s->camp == Unite::ARVEL && s->genre == "peloton") pel0.push_back(s);
    if (s->camp == Unite::KOSTRAVA) ennemies.push_back(s);
  }
  {
    // The size must match exactly, each link must be alive and of the expected type, and the chief
    // must carry a pennant. One lost unit is enough to fail the check.
    auto tous = [](const Section& s, const char* type, std::size_t n) {
      if (s.unites.size() != n) return false;
      for (const auto& l : s.unites)
        if (!l || l->type != type) return false;
      return s.chef && Sections::a_fanion(*s.chef);
    };
    // The size tests come first in the condition, so sec0[0] and pel0[0] are read only when those
    // lists hold exactly one element.
    _note("Sections : une section (3 groupes de fusiliers) et un peloton (2 chars), chaque chef marqué d'un fanion ; "
          "Kostrava a un peloton",
          sec0.size() == 1 && pel0.size() == 1 && tous(*sec0[0], "fusiliers", 3) && tous(*pel0[0], "bastion", 2) &&
              ennemies.size() == 1,
          moteur::formater("(%d section(s), %d peloton(s), %d peloton(s) ennemi(s))", static_cast<int>(sec0.size()),
                           static_cast<int>(pel0.size()), static_cast<int>(ennemies.size())));
  }
  if (sec0.empty()) co_return;
  std::shared_ptr<const Section> sec = sec0.front();
  // The riflemen are kept as links, not raw pointers, because they must last across many waits
  // during which units can disappear. The lambda below filters this fixed list again at each call,
  // so later steps work with the survivors.
  std::vector<moteur::Lien<const Unite>> fus;
  for (const Unite* u : Sections::vivants(*sec)) fus.emplace_back(u);
  auto liste_fus = [&fus]() { return vivants_de(fus); };
  _couper_capteurs_ennemis();
  // The player's other units are cleared away around RANGEMENT, leaving the section in place, so
  // that what the missions show comes from the section.
  _ranger_joueur(liste_fus(), RANGEMENT, true, true);
  moteur::Lien<const Unite> drone = premiere(unites(Unite::ARVEL, "grive"));
  const Terrain* t = jeu->terrain().get();
  const Interface* I = jeu->interface().get();
  // The touch test aims at fus[1], so at least two riflemen are needed.
  if (!I || fus.size() < 2) co_return;

  // --- Choix au toucher ---
  {
    const glm::vec3 p = _point_ouvert({-470.0f, 0.0f, 200.0f});
    _poser_section(*sec, p, -PI / 2.0);
    selectionner({});
    co_await vue(p, 140.0, -PI / 2.0 + 0.5);
    co_await _reel(0.3);
    if (_perdu(!jeu, !fus[1])) co_return;
    // The aim is 1.5 m above the unit's position, on its body and not at its feet. The same screen
    // point serves for both taps, so the camera must not move between them.
    const glm::vec2 e = ecran(plus_haut(fus[1]->position(), 1.5));
    co_await _taper(e);
    if (_perdu(!jeu || !jeu->interface())) co_return;
    I = jeu->interface().get();
    const int n1 = static_cast<int>(jeu->selection().size());
    const bool missions = I->boite_missions && I->boite_missions->visible();
    const bool consignes_cachees = !I->boite_consignes || !I->boite_consignes->visible();
    const std::string etiquette = I->lbl_sel ? I->lbl_sel->texte() : "";
    co_await capture("sections_selection_et_missions");
    // The minimum heights of the two boxes are compared further down: the mission buttons may be
    // at most 40 taller than the orders box they replace. A missing box counts as 0.
    const int h_missions = I->boite_missions ? static_cast<int>(I->boite_missions->taille_min_combinee().y) : 0;
    const int h_consignes = I->boite_consignes ? static_cast<int>(I->boite_consignes->taille_min_combinee().y) : 0;
    co_await _reel(0.3);
    co_await _taper(e);
    if (_perdu(!jeu || !jeu->interface())) co_return;
    const int n2 = static_cast<int>(jeu->selection().size());
    // The size is tested first, so front() isn't called on an empty selection. The unit left must
    // be the very one that was tapped, not just one of the three.
    const bool seul = n2 == 1 && jeu->selection().front().get() == fus[1].get();
    const bool cachee = !I->boite_missions || !I->boite_missions->visible();
    _note("Sections : un toucher choisit toute la section, un second toucher l'unité seule ; boutons de mission "
          "compacts à la place des consignes",
          n1 == 3 && seul && missions && consignes_cachees && etiquette.find("1re section") != std::string::npos &&
              cachee && h_missions <= h_consignes + 40,
          moteur::formater("(1er toucher %d, 2e toucher %d, missions montrées %s, « %s », hauteur missions %d / "
                           "consignes %d)",
                           n1, n2, missions && consignes_cachees, etiquette, h_missions, h_consignes));
  }

  // --- Tenir ---
  {
    glm::vec3 point{-330.0f, 0.0f, 150.0f};
    // Covers are ranked against a threat direction: the enemy base when logistics exist, otherwise
    // a fixed point on the east side.
    const glm::vec3 menace = jeu->logistique() ? jeu->logistique()->camp(Unite::KOSTRAVA).base_pos : glm::vec3(600, 0, 0);
    int meilleur = 0;
    // Looks for a spot where the section can find real cover. Banks shorter than 40 m or outside
    // the x range -560 to -150 are skipped. The candidate lies 20 m toward negative x from the
    // middle of the bank, and its score is how many of the three best positions have a named
    // cover. A tie keeps the earlier bank, a score of 3 ends the search, and the default point
    // stays if nothing scores.
    for (const Talus& ta : t->talus) {
      const glm::vec2 m = (ta.a + ta.b) * 0.5f;
      if (m.x < -560.0f || m.x > -150.0f || glm::length(ta.b - ta.a) < 40.0f) continue;
      const glm::vec3 c{m.x - 20.0f, 0.0f, m.y};
      int n = 0;
      for (const glm::vec3& q : t->meilleurs_couverts(c, Sections::RAYON_TENIR, Terrain::PIED, menace, 3, 16.0, 0.3))
        if (!t->couvert_en(q, true).empty()) ++n;
      if (n > meilleur) {
        meilleur = n;
        point = c;
      }
      if (n >= 3) break;
    }
    // The section starts about 110 m away from the point, so it has to walk there and choose its
    // covers. With the default point (-330, 150), the start is near (-440, 180).
    _poser_section(*sec, t->libre_proche(point + glm::vec3(-110.0f, 0.0f, 30.0f), Terrain::PIED), -PI / 2.0);
    selectionner(liste_fus());
    co_await vue(point, 260.0, -PI / 2.0 + 0.4);
    co_await _reel(0.3);
    co_await _cliquer_mission("tenir");
    if (_perdu(!jeu || !jeu->interface())) co_return;
    I = jeu->interface().get();
    // Between the button and the tap on the map, the game must be waiting for a point and the
    // button must say so. count() comes before at(), which would throw on a missing key.
    const bool attente = jeu->mode_mission() == "tenir" && I->btns_mission.count("tenir") &&
                         I->btns_mission.at("tenir") && I->btns_mission.at("tenir")->texte() == "Touchez…";
    co_await vue(point, 260.0, -PI / 2.0 + 0.4);
    co_await _taper(ecran(_sol_vers(point)));
    if (_perdu(!jeu)) co_return;
    const bool ordonnee = sec->mission == "tenir";
    arbre()->regler_echelle_temps(4.0);
    // Two waits in this order: first for the routes to run out, up to 60 s, then for entrenching,
    // up to 10 s. Checked together, the time to dig in would be eaten by the walk. Both predicates
    // also hold when nobody is left, but the count of three entrenched units then fails the note.
    co_await attendre([&liste_fus]() {
      for (const Unite* u : liste_fus())
        if (!u->route.empty()) return false;
      return true;
    }, 60.0, 0.25);
    co_await attendre([&liste_fus]() {
      for (const Unite* u : liste_fus())
        if (!u->fortif()) return false;
      return true;
    }, 10.0, 0.25);
    arbre()->regler_echelle_temps(1.0);
    if (_perdu(!jeu || !jeu->terrain())) co_return;
    std::vector<std::string> couverts;
    int nommes = 0, retranches = 0;
    for (const Unite* u : liste_fus()) {
      const std::string c = jeu->terrain()->couvert_en(u->position(), true);
      couverts.push_back(c.empty() ? "à découvert" : c);
      if (!c.empty()) ++nommes;
      if (u->fortif()) ++retranches;
    }
    co_await _jeu(2.0);
    if (_perdu(!jeu, !S)) co_return;
    co_await vue(S->centre(*sec) + glm::vec3(0.0f, 0.0f, 25.0f), 170.0, -PI / 2.0 + 0.6);
    _propre();
    co_await _reel(0.4);
    co_await capture("sections_tenir_couverts");
    _note("Sections : mission Tenir — le chef choisit les couverts (talus, bois, maisons) autour du point et la section "
          "se retranche",
          attente && ordonnee && nommes >= 2 && retranches == 3,
          moteur::formater("(attente du point %s, mission %s, couverts : %s, retranchés %d/3)", attente, ordonnee,
                           joindre(couverts, ", "), retranches));
  }
  if (_perdu(!jeu, !S)) co_return;
  // The terrain pointer is read again because it was taken before many waits.
  t = jeu->terrain().get();

  // --- Attaquer ---
  moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  if (tarkan) {
    const glm::vec3 depart = _point_ouvert({-420.0f, 0.0f, -280.0f});
    _poser_section(*sec, depart, -PI / 2.0);
    // The target stands about 430 m toward positive x from the start, far enough for several bonds
    // before the assault. From (-420, -280) this asks for a place near (10, -280).
    const glm::vec3 pc = _point_ouvert(depart + glm::vec3(430.0f, 0.0f, 0.0f), 120.0);
    _poser(*tarkan, pc, PI / 2.0);
    if (drone) {
      // The drone is put over the target and then routed to its own position, so that it stays
      // there and keeps the target in view. The same pair of calls is used wherever a drone is
      // placed.
      _teleporter(*drone, tarkan->position());
      _router(*drone, drone->position());
    }
    // The target has to be seen by ARVEL before it can be picked on screen, so the order waits up
    // to 4 s for the drone's sighting.
    co_await attendre([&tarkan]() { return tarkan && tarkan->visible_pour[Unite::ARVEL]; }, 4.0, 0.1);
    if (_perdu(!jeu, !tarkan)) co_return;
    selectionner(liste_fus());
    co_await vue((depart + pc) * 0.5f, 520.0, -PI / 2.0 + 0.3);
    co_await _reel(0.3);
    co_await _cliquer_mission("attaquer");
    if (_perdu(!jeu, !tarkan)) co_return;
    co_await _taper(ecran(plus_haut(tarkan->position(), 1.5)));
    if (_perdu(!jeu, !tarkan)) co_return;
    const bool lancee = sec->mission == "attaquer" && sec->cible.get() == tarkan.get();
    // The watch ends when the assault begins or when the mission is no longer "attaquer". The
    // state is then read again below, since only the first outcome is a success.
    const RapportBonds r = co_await _suivre_bonds(
        sec, [&sec]() { return sec->etat == "assaut" || sec->mission != "attaquer"; }, 160.0, "sections_attaque_bonds");
    if (_perdu(!jeu, !S)) co_return;
    bool assaut = sec->etat == "assaut";
    // The section's state alone isn't enough: each surviving rifleman must also hold an attack
    // order on this same Tarkan.
    for (const Unite* u : liste_fus())
      if (u->ordre() != "attaquer" || u->cible_ordre.get() != tarkan.get()) assaut = false;
    _note("Sections : mission Attaquer — appui par le feu et bonds de couvert en couvert, puis assaut à portée",
          lancee && r.bonds >= 3 && r.alterne >= 0.85 && r.couvert >= 0.5 && assaut,
          moteur::formater("(%d bonds, une seule moitié en mouvement %d %% du temps, fins de bond à couvert %d %% (%d), "
                           "assaut final %s, %.0f s de jeu)",
                           r.bonds, pour_cent(r.alterne), pour_cent(r.couvert), r.fins, assaut, r.temps));
    if (drone) {
      _teleporter(*drone, t->libre_proche(RANGEMENT));
      _router(*drone, drone->position());
    }
    _scene(Scene::fin_mission, liste_fus());
  } else {
    // A missing Tarkan is noted as a failure, whereas a missing Furet further down is merely
    // reported as not played.
    _note("Sections : mission Attaquer — appui par le feu et bonds de couvert en couvert, puis assaut à portée", false,
          "(pas de Tarkan ennemi)");
  }

  // --- Reconnaître ---
  moteur::Lien<const Unite> furet = _ennemi("furet");
  if (furet) {
    const glm::vec3 depart = _point_ouvert({-430.0f, 0.0f, 60.0f});
    _poser_section(*sec, depart, -PI / 2.0);
    // The Tarkan is sent far away so that the first contact can come from the Furet alone.
    if (tarkan) _poser(*tarkan, t->libre_proche(LOIN_EST, Terrain::CHENILLES), PI / 2.0);
    const glm::vec3 po = _point_ouvert(depart + glm::vec3(560.0f, 0.0f, 0.0f), 100.0);
    _poser(*furet, po, PI / 2.0);
    co_await _jeu(1.0);
    if (_perdu(!jeu, !furet)) co_return;
    // The Furet must still be unseen before the order is given; otherwise the contact would prove
    // nothing about the reconnaissance.
    const bool cache = !furet->visible_pour[Unite::ARVEL];
    selectionner(liste_fus());
    co_await vue((depart + po) * 0.5f, 520.0, -PI / 2.0 + 0.3);
    co_await _cliquer_mission("reconnaitre");
    // The destination is about 560 m from the start, so the view moves onto it before its ground
    // point is turned into a screen position and tapped.
    co_await vue(po, 300.0, -PI / 2.0 + 0.3);
    co_await _taper(ecran(_sol_vers(po)));
    if (_perdu(!jeu, !furet)) co_return;
    double vmax = 0.0;
    arbre()->regler_echelle_temps(4.0);
    // Runs until the section reports a contact or 150 s of game time have passed. Speed is sampled
    // only while the mission is still "reconnaitre", because on contact the section changes to
    // "tenir" and its move to cover must not count.
    for (double w = 0.0; w < 150.0 && sec->contact.empty(); w += 0.25) {
      if (sec->mission == "reconnaitre")
        for (const Unite* u : liste_fus()) vmax = std::max(vmax, std::abs(u->vitesse));
      co_await _jeu(0.25);
      if (_perdu(!jeu, !furet)) co_return;
    }
    arbre()->regler_echelle_temps(1.0);
    // Measured as soon as contact is reported, before the 3 s wait lets the section move again.
    const double d_contact = glm::length(S->centre(*sec) - furet->position());
    co_await _jeu(3.0);
    if (_perdu(!jeu, !S)) co_return;
    bool arretee = true;
    // A unit counts as stopped if it is slower than 1.5 m/s or has at most one point left on its
    // route, which allows for the last steps toward cover.
    for (const Unite* u : liste_fus())
      if (!(std::abs(u->vitesse) < 1.5 || u->route.size() <= 1)) arretee = false;
    co_await vue(S->centre(*sec) + glm::vec3(60.0f, 0.0f, 20.0f), 300.0, -PI / 2.0 + 0.4);
    _propre();
    co_await _reel(0.3);
    co_await capture("sections_reconnaissance_contact");
    // The speed limit works out to 5.5 × 0.6 × 1.25 = 4.125 m/s. Contact must also come from more
    // than 150 m, and the section must have gone over to holding its ground by itself.
    _note("Sections : mission Reconnaître — progression prudente, arrêt à couvert et compte rendu au premier contact",
          cache && !sec->contact.empty() && sec->etat == "contact" && sec->mission == "tenir" &&
              vmax <= 5.5 * 0.6 * 1.25 && d_contact > 150.0 && arretee,
          moteur::formater("(contact : « %s », à %d m, vitesse max %.1f m/s, section arrêtée %s)", sec->contact,
                           static_cast<int>(d_contact), vmax, arretee));
    _scene(Scene::fin_mission, liste_fus());
    if (furet) _teleporter(*furet, t->libre_proche(LOIN_EST));
  } else {
    _non_joue("Sections : mission Reconnaître — progression prudente, arrêt à couvert et compte rendu au premier contact",
              "Kostrava n'a plus de Furet à observer");
  }
  co_await _sections_suite(sec, fus);
}

// The section and the links are received by value, so this coroutine owns them across its waits;
// liste_fus refers to that copy. The drone and the Furet are looked up again because they may have
// been lost during the earlier missions.
moteur::Tache<> RobotEssai::_sections_suite(std::shared_ptr<const Section> sec, std::vector<moteur::Lien<const Unite>> fus) {
  if (_perdu(!jeu || !jeu->sections() || !jeu->terrain())) co_return;
  moteur::Lien<const Sections> S = jeu->sections().get();
  const Terrain* t = jeu->terrain().get();
  auto liste_fus = [&fus]() { return vivants_de(fus); };
  moteur::Lien<const Unite> drone = premiere(unites(Unite::ARVEL, "grive"));
  moteur::Lien<const Unite> furet = _ennemi("furet");

  // --- Embusquer ---
  if (furet && !fus.empty()) {
    const glm::vec3 p = _point_ouvert({-440.0f, 0.0f, 300.0f});
    _poser_section(*sec, p, -PI / 2.0);
    selectionner(liste_fus());
    co_await vue(p, 240.0, -PI / 2.0 + 0.4);
    co_await _cliquer_mission("embusquer");
    co_await _taper(ecran(_sol_vers(p)));
    arbre()->regler_echelle_temps(3.0);
    co_await attendre([&liste_fus]() {
      for (const Unite* u : liste_fus())
        if (!u->route.empty()) return false;
      return true;
    }, 30.0, 0.25);
    arbre()->regler_echelle_temps(1.0);
    if (_perdu(!jeu, !furet || !S)) co_return;
    // Starts false when nobody is left, because the loop below would otherwise accept an empty
    // section.
    bool retenu = !liste_fus().empty();
    for (const Unite* u : liste_fus())
      if (u->tir_retenu() <= 0.0) retenu = false;
    // Seule la section doit tirer : les unités rangées à l'écart (à portée de canon de l'observateur
    // sur cette carte) retiennent leur feu le temps de l'embuscade.
    std::vector<std::pair<moteur::Lien<const Unite>, double>> retenues;
    // Each unit's previous fire restraint is saved before it is set to 1, and the loop after the
    // ambush gives back exactly that value. Without this, the other units would stay restrained in
    // the tests that follow.
    for (const Unite* u : unites(Unite::ARVEL))
      if (u->vivant && std::find(fus.begin(), fus.end(), moteur::Lien<const Unite>(u)) == fus.end()) {
        retenues.emplace_back(u, u->tir_retenu());
        _scene(Scene::tir_retenu, {u}, 1.0);
      }
    _tir(true, false);
    const Unite* premier = liste_fus().empty() ? nullptr : liste_fus().front();
    if (!premier) co_return;
    // First placement, 230 m from the leading rifleman and in his line of sight: visible, but too
    // far for an ambush to open fire.
    _poser(*furet, _point_en_vue(*premier, 230.0, {1.0f, 0.0f, 0.0f}), PI / 2.0);
    if (drone) {
      _teleporter(*drone, furet->position());
      _router(*drone, drone->position());
    }
    co_await attendre([&furet]() { return furet && furet->visible_pour[Unite::ARVEL]; }, 4.0, 0.1);
    if (_perdu(!jeu, !furet)) co_return;
    // Setting the time since the last shot to 99 erases earlier fire. After 4 s without a shot it
    // is well above 3.9; a unit that fired 2 s into the wait shows about 2 and breaks the silence
    // test. The 0.1 s margin absorbs the step of the simulation.
    _scene(Scene::a_tire, liste_fus(), 99.0);
    co_await _jeu(4.0);
    if (_perdu(!jeu, !furet)) co_return;
    bool silence = true;
    for (const Unite* u : liste_fus())
      if (u->a_tire_depuis <= 3.9) silence = false;
    // Read again after the wait, since the rifleman chosen earlier may have fallen.
    premier = liste_fus().empty() ? nullptr : liste_fus().front();
    if (!premier) co_return;
    _poser(*furet, _point_en_vue(*premier, 80.0, {1.0f, 0.0f, 0.0f}), PI / 2.0);
    // Second placement at 80 m: one rifleman firing within the last second is enough, and it must
    // happen within 6 s.
    const bool feu = co_await attendre([&liste_fus]() {
      for (const Unite* u : liste_fus())
        if (u->a_tire_depuis < 1.0) return true;
      return false;
    }, 6.0, 0.1);
    co_await _jeu(0.6);
    if (_perdu(!jeu, !furet)) co_return;
    const bool declenchee = sec->declenche >= 0.0;
    _tir(false, false);
    for (auto& [l, r] : retenues)
      if (const Unite* u = l.get()) _scene(Scene::tir_retenu, {u}, r);
    // The Furet gets its full health back after the exchange, so it is restored for what follows
    // while the section goes on to its withdrawal.
    _scene(Scene::sante, {&*furet}, furet->pv_max, false);
    arbre()->regler_echelle_temps(4.0);
    co_await attendre([&sec]() { return sec->mission == "replier"; }, 30.0, 0.25);
    arbre()->regler_echelle_temps(1.0);
    if (_perdu(!jeu, !S)) co_return;
    _note("Sections : mission Embusquer — pas un tir tant que l'ennemi est loin, feu à courte portée, puis repli",
          retenu && silence && feu && declenchee && sec->mission == "replier",
          moteur::formater("(tir retenu %s, silence à %d m %s, feu à courte portée %s, déclenchée %s, puis « %s »)",
                           retenu, 230, silence, feu, declenchee, sec->mission));
    if (furet) _teleporter(*furet, t->libre_proche(LOIN_EST));
    if (drone) {
      _teleporter(*drone, t->libre_proche(RANGEMENT));
      _router(*drone, drone->position());
    }
    _scene(Scene::fin_mission, liste_fus());
  } else {
    _non_joue("Sections : mission Embusquer — pas un tir tant que l'ennemi est loin, feu à courte portée, puis repli",
              fus.empty() ? "plus de fusiliers dans la section" : "Kostrava n'a plus de Furet à surprendre");
  }

  // --- Se replier ---
  if (jeu->logistique()) {
    const glm::vec3 repli = jeu->logistique()->point_repli(Unite::ARVEL);
    // The section starts about 300 m from the withdrawal point, which leaves room for the three
    // bonds the note requires.
    _poser_section(*sec, t->libre_proche(repli + glm::vec3(300.0f, 0.0f, 40.0f), Terrain::PIED), -PI / 2.0);
    selectionner(liste_fus());
    co_await vue(repli + glm::vec3(150.0f, 0.0f, 20.0f), 450.0, -PI / 2.0 + 0.3);
    co_await _cliquer_mission("replier");
    // The watch ends when the mission is no longer "replier". The note then requires "tenir" and a
    // centre within 80 m of the point, which tells an arrival from a mission ended for another
    // reason.
    const RapportBonds r =
        co_await _suivre_bonds(sec, [&sec]() { return sec->mission != "replier"; }, 200.0, "sections_repli_en_ordre");
    if (_perdu(!jeu, !S)) co_return;
    const double arrivee = _dist2(S->centre(*sec), repli);
    _note("Sections : mission Se replier — en ordre (une moitié couvre l'autre) jusqu'au point de repli",
          r.bonds >= 3 && r.alterne >= 0.85 && sec->mission == "tenir" && arrivee < 80.0,
          moteur::formater("(%d bonds, une seule moitié en mouvement %d %% du temps, arrivée à %d m du point, %.0f s de jeu)",
                           r.bonds, pour_cent(r.alterne), static_cast<int>(arrivee), r.temps));
  }

  // --- Escorter ---
  {
    selectionner(liste_fus());
    // Unlike the previous missions, no tap on the map follows: the button alone must give the
    // order, and each unit must have received it as its own standing instruction.
    co_await _cliquer_mission("escorter");
    co_await _jeu(0.1);
    if (_perdu(!jeu, !S)) co_return;
    bool escorte = sec->mission == "escorter";
    for (const Unite* u : liste_fus())
      if (!u->consignes() || u->consignes()->consigne != "escorter") escorte = false;
    _note("Sections : mission Escorter — la section suit les convois de la MSR", escorte);
    _scene(Scene::fin_mission, liste_fus());
    // Ending the mission isn't enough here, because the escort instruction is also held by each
    // unit and must be removed before the next test.
    _scene(Scene::sans_consigne, liste_fus());
  }

  // --- Chef tué ---
  {
    selectionner(liste_fus());
    moteur::Lien<const Unite> ancien = sec->chef;
    // The damage is far beyond what a unit can take, so the chief dies at once. The old link is
    // kept so that the successor can be compared with it.
    if (ancien) _frapper(*ancien, 99999.0, ancien->position() + glm::vec3(10.0f, 0.0f, 0.0f), nullptr);
    co_await _jeu(0.5);
    if (_perdu(!jeu, !S)) co_return;
    moteur::Lien<const Unite> nouveau = sec->chef;
    // The reduction is checked twice: the section's flag, and the new chief's accuracy multiplier
    // of 0.8, compared with a small tolerance because it is a floating-point value.
    const bool reduite = S->coordination_reduite(*sec) && nouveau &&
                         std::abs(S->mult_precision(*nouveau) - 0.8) < 0.001;
    const bool fanion = nouveau && nouveau.get() != ancien.get() && nouveau->vivant && Sections::a_fanion(*nouveau);
    const std::string nom = nouveau ? nouveau->nom : "—";
    if (nouveau) co_await vue(nouveau->position() + glm::vec3(0.0f, 0.0f, 15.0f), 110.0, -PI / 2.0 + 0.6);
    _propre();
    co_await _reel(0.3);
    co_await capture("sections_chef_tue_nouveau_chef");
    arbre()->regler_echelle_temps(4.0);
    // Together with the 0.5 s already spent, this makes 21 s of game time since the chief's death,
    // just past the 20 s penalty. At four times normal speed it takes about 5 s of real time.
    co_await _jeu(20.5);
    arbre()->regler_echelle_temps(1.0);
    if (_perdu(!jeu, !S)) co_return;
    const bool revenue = !S->coordination_reduite(*sec) && sec->chef && S->mult_precision(*sec->chef) == 1.0;
    _note("Sections : chef tué — un nouveau chef (fanion), coordination réduite 20 s (précision −20 %), puis normale",
          fanion && reduite && revenue,
          moteur::formater("(nouveau chef %s, fanion %s, réduite %s, revenue après 20 s %s)", nom, fanion, reduite,
                           revenue));
  }

  // --- Le peloton ennemi par bonds ---
  std::shared_ptr<const Section> ennemie;
  for (const auto& s : S->liste)
    if (s->camp == Unite::KOSTRAVA) {
      ennemie = s;
      break;
    }
  if (ennemie && jeu->ia()) {
    // Raw pointers are enough here, because the list is used up before the next wait.
    const std::vector<const Unite*> choc = UnitesLues(Sections::vivants(*ennemie));
    const glm::vec3 depart = t->libre_proche({150.0f, 0.0f, -330.0f}, Terrain::CHENILLES);
    for (std::size_t i = 0; i < choc.size(); ++i)
      _poser(*choc[i], t->libre_proche(depart + glm::vec3(0.0f, 0.0f, 18.0f * static_cast<float>(i)), Terrain::CHENILLES),
             PI / 2.0);
    moteur::Lien<const Unite> char_j = premiere(unites(Unite::ARVEL, "bastion"));
    // The player's tank stands about 560 m toward negative x from the enemy platoon and faces it,
    // giving the platoon a distant target to approach by bonds.
    if (char_j) _poser(*char_j, t->libre_proche(depart + glm::vec3(-560.0f, 0.0f, 40.0f), Terrain::CHENILLES), -PI / 2.0);
    moteur::Lien<const Unite> grive_e = _ennemi("grive");
    if (grive_e && char_j) {
      // The enemy sensors were cut at the start of the scenario, so this drone's sensor is turned
      // back on to let Kostrava see the tank. It is turned off again after the test.
      _scene(Scene::capteur, {&*grive_e}, 0.0, true);
      _teleporter(*grive_e, char_j->position());
      _router(*grive_e, grive_e->position());
    }
    co_await attendre([&char_j]() { return char_j && char_j->visible_pour[Unite::KOSTRAVA]; }, 5.0, 0.1);
    if (_perdu(!jeu || !jeu->ia(), !S)) co_return;
    // Le premier groupe de l'adversaire remis à ses consignes, qui repense, par la mise en scène.
    if (!jeu->ia()->groupes.empty()) _scene(Scene::reflexion, {}, 0.0);
    // Read right after the adversary has been made to think, with no wait in between: the decision
    // must already have given the platoon an attack on this very tank.
    const bool lancee = ennemie->mission == "attaquer" && char_j && ennemie->cible.get() == char_j.get();
    // Four bonds are enough to judge the manoeuvre, so the watch doesn't wait for the assault. The
    // note itself asks for three.
    const RapportBonds r = co_await _suivre_bonds(
        ennemie, [&ennemie]() { return ennemie->pas_bonds >= 4 || ennemie->mission != "attaquer"; }, 120.0,
        "sections_kostrava_bonds");
    if (_perdu(!jeu, !S)) co_return;
    _note("Sections : le peloton de Kostrava progresse aussi par bonds de couvert en couvert",
          lancee && r.bonds >= 3 && r.alterne >= 0.85,
          moteur::formater("(mission %s, %d bonds, une seule moitié en mouvement %d %%, fins à couvert %d %%)", lancee,
                           r.bonds, pour_cent(r.alterne), pour_cent(r.couvert)));
    _scene(Scene::fin_mission, UnitesLues(Sections::vivants(*ennemie)));
    if (grive_e) _scene(Scene::capteur, {&*grive_e}, 0.0, false);
  }

  const double ips = co_await mesurer("sections (vue de la section)", 3.0);
  moteur::journal(moteur::formater("sections : %.0f i/s", ips));

  // --- Grille de la base arrière ---
  co_await _reel(0.5);
  {
    // The identifier of the current screen is taken before the click, so that _attendre_base can
    // tell when another screen has replaced it.
    const std::uint64_t id = arbre()->id_ecran_courant();
    if (jeu && jeu->interface() && jeu->interface()->btn_base) co_await _clic_bouton(*jeu->interface()->btn_base);
    if (!co_await _attendre_base(id)) {
      _note("Sections : retour à la base arrière", false);
      co_return;
    }
  }
  BaseArriere* B = ecran_base();
  if (_perdu(!C, !B)) co_return;
  // The loop runs over a copy, since removing a unit changes the grid being read. An id of 0 is an
  // empty slot.
  for (int id : std::vector<int>(C->grille["infanterie"]))
    if (id != 0) C->retirer_de_grille(id);
  int places = 0;
  for (FicheUnite* f : C->reserve("fusiliers"))
    if (C->placer(f->id)) ++places;
  B->ouvrir_grille();
  co_await _reel(0.8);
  // The screen is fetched again after the wait, because the earlier pointer may no longer be
  // valid.
  B = ecran_base();
  if (_perdu(!C, !B)) co_return;
  std::vector<std::string> inf, lourdes;
  auto textes = [B](const std::string& cat) {
    std::vector<std::string> v;
    // find() is used so that an unknown category gives an empty list instead of adding an entry.
    auto it = B->grille_boutons().find(cat);
    if (it == B->grille_boutons().end()) return v;
    for (const auto& b : it->second) {
      if (!b) continue;
      // Un bouton à plusieurs lignes porte son texte dans son étiquette « Texte ».
      std::string s = b->texte();
      if (s.empty())
        if (const auto* l = b->trouver_type<moteur::Etiquette>("Texte")) s = l->texte();
      // Line breaks become spaces, so that text split over two lines can be searched and printed
      // on one line in the note.
      std::replace(s.begin(), s.end(), '\n', ' ');
      v.push_back(s);
    }
    return v;
  };
  // rfind with position 0 tests the beginning of the text: slots starting with "+ libre" are empty
  // and are left out, so that `inf` describes just the occupied ones.
  for (const std::string& s : textes("infanterie"))
    if (s.rfind("+ libre", 0) != 0) inf.push_back(s);
  lourdes = textes("lourdes");
  co_await capture("sections_grille_base_arriere");
  {
    bool tous = !inf.empty();
    for (const std::string& s : inf)
      if (s.find("1re section") == std::string::npos) tous = false;
    // The platoon has two tanks, so its name must appear on exactly two heavy slots.
    const int pelotons = static_cast<int>(std::count_if(lourdes.begin(), lourdes.end(), [](const std::string& s) {
      return s.find("1er peloton") != std::string::npos;
    }));
    _note("Sections : grille de la base arrière — la section occupe plusieurs emplacements, le premier est le chef (⚑)",
          places == 3 && !inf.empty() && inf.front().find("⚑ chef") != std::string::npos && tous && pelotons == 2,
          moteur::formater("(légères : %s ; lourdes : %s)", joindre(inf, " | "), joindre(lourdes, " | ")));
  }
  if (BaseArriere* B2 = ecran_base()) B2->fermer_grille();

  // --- Expédition ---
  if (_perdu(!C)) co_return;
  for (int id : std::vector<int>(C->grille["legeres"]))
    if (id != 0) C->retirer_de_grille(id);
  // The expedition needs enough men, so the reserve is raised to at least 80 before it is sent.
  _hommes_au_moins(80.0);
  const std::vector<int>& g_inf = C->grille["infanterie"];
  // The id in the first infantry slot is copied now, before the wait, because that slot designates
  // the chief. It is compared with the campaign id of the chief who arrives on the new map.
  const int chef_attendu = g_inf.empty() ? 0 : g_inf.front();
  if (!co_await _envoyer_expedition_essai()) {
    _note("Sections : expédition envoyée", false);
    co_return;
  }
  co_await _reel(1.0);
  if (_perdu(!jeu || !jeu->sections())) co_return;
  std::vector<std::shared_ptr<const Section>> arrivees;
  for (const auto& s : jeu->sections()->liste)
    if (s->camp == Unite::ARVEL && s->genre == "section") arrivees.push_back(s);
  const Section* a = arrivees.empty() ? nullptr : arrivees.front().get();
  // The size test comes first and protects the reads through `a`, which is null when no section
  // has arrived.
  const bool ok = arrivees.size() == 1 && a->unites.size() == 3 && a->chef && a->chef->id_campagne == chef_attendu;
  _note("Sections : corps expéditionnaire — la section de la grille arrive formée sur la carte, avec le même chef", ok,
        moteur::formater("(%d section(s), chef n°%d attendu, %s)", static_cast<int>(arrivees.size()), chef_attendu,
                         a && a->chef ? a->chef->nom : std::string("—")));
}

// --- Course filmée ---

moteur::Tache<bool> RobotEssai::_video_sections() {
  // Films the attack by bonds in a fresh battle. It returns true if the section made at least one
  // bond, and false if the battle, the section or a needed object is missing.
  moteur::Arbre& a = *arbre();
  {
    const std::uint64_t id = a.id_ecran_courant();
    BaseArriere* B = ecran_base();
    if (B && B->btn_rapide()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_rapide()));
    if (!co_await _attendre_combat(id)) co_return false;
  }
  co_await _reel(1.0);
  if (!jeu || !jeu->sections() || !jeu->terrain()) co_return false;
  _couper_adversaire(true);
  if (jeu->interface() && jeu->interface()->aide) jeu->interface()->aide->regler_visible(false);
  std::shared_ptr<const Section> sec;
  for (const auto& s : jeu->sections()->liste)
    if (s->camp == Unite::ARVEL && s->genre == "section") {
      sec = s;
      break;
    }
  // Sans section du joueur, rien à filmer.
  if (!sec) {
    moteur::journal("AUTOTEST vidéo sections : 0 bonds");
    co_return false;
  }
  // Raw pointers, used by the calls just below before the next wait. The list is built again
  // later, when the units are selected.
  const std::vector<const Unite*> fus = UnitesLues(Sections::vivants(*sec));
  _couper_capteurs_ennemis();
  _ranger_joueur(fus, RANGEMENT, false, false);
  const glm::vec3 depart = _point_ouvert({-420.0f, 0.0f, -280.0f});
  _poser_section(*sec, depart, -PI / 2.0);
  moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  if (tarkan) {
    _poser(*tarkan, _point_ouvert(depart + glm::vec3(430.0f, 0.0f, 0.0f), 120.0), PI / 2.0);
    // With 99999 health points the target withstands the supporting fire, so the attack can go on
    // until the assault.
    _scene(Scene::sante, {&*tarkan}, 99999.0, true);
  }
  moteur::Lien<const Unite> grive = premiere(unites(Unite::ARVEL, "grive"));
  if (grive && tarkan) {
    _teleporter(*grive, tarkan->position());
    _router(*grive, grive->position());
  }
  co_await attendre([&tarkan]() { return tarkan && tarkan->visible_pour[Unite::ARVEL]; }, 4.0, 0.1);
  if (!jeu || !jeu->sections()) co_return false;
  selectionner(UnitesLues(Sections::vivants(*sec)));
  {
    // Here the order is built and submitted directly, without the button and the tap. The mission
    // goes by name, with the section's living units and the Tarkan as target; `o` is moved away
    // and must not be used afterwards.
    Ordre o;
    o.genre = Ordre::Genre::mission_sur;
    o.camp = jeu->joueur();
    o.nom = "attaquer";
    for (const Unite* u : Sections::vivants(*sec)) o.unites.emplace_back(u);
    o.cible = tarkan.get();
    soumettre(std::move(o));
  }
  _scene(Scene::vitesse, {}, 2.0);
  a.regler_echelle_temps(2.0);
  // The 60 s limit is real time, not game time: at double speed the attack can last about two
  // minutes of battle.
  const std::int64_t t0 = moteur::Horloges::monotone_ms();
  while (moteur::Horloges::monotone_ms() - t0 < 60000 && sec->etat != "assaut") {
    // The battle is checked on each turn, because the section is kept alive by its shared pointer
    // even if the battle has ended.
    if (!jeu || !jeu->sections()) co_return false;
    if (cam) {
      cam->distance_voulue = 260.0;
      cam->lacet_voulu = -PI / 2.0 + 0.55;
      // The camera is aimed again every quarter of a second, so it follows the section's centre,
      // shifted 60 m ahead in the direction of the attack.
      cam->centrer_sur(jeu->sections()->centre(*sec) + glm::vec3(60.0f, 0.0f, 25.0f));
    }
    co_await _reel(0.25);
  }
  // Four more seconds are filmed after the assault begins or the time runs out.
  co_await _reel(4.0);
  moteur::journal(moteur::formater("AUTOTEST vidéo sections : %d bonds", sec->pas_bonds));
  co_return sec->pas_bonds > 0;
}

}  // namespace jeu
