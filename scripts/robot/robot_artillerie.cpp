// Scénario de l'artillerie : le bouton de tir seulement pour une pièce, un obusier qui frappe une zone
// cachée derrière la crête une fois repérée par un drone (durée de vol, dispersion, munitions,
// recharge), la pièce révélée à l'ennemi par son tir, les quatre refus d'un ordre, la protection d'une
// position retranchée contre les obus, et une salve commune du lance-roquettes et du mortier.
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
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/logistique/fortifications.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
}  // namespace

// Orders a fire mission on p and returns the reason for refusal; an empty string means the order
// was accepted. The checks below compare the start of this text, so rewording a refusal in the
// game breaks them.
std::string RobotEssai::_mission_tir(const Unite& piece, glm::vec3 p) {
  Ordre o = Ordre::de_scene(Scene::mission_tir, {&piece});
  o.points = {p};
  return _scene(std::move(o)).refus;
}

void RobotEssai::_router(const Unite& u, glm::vec3 p) {
  Ordre o = Ordre::de_scene(Scene::route, {&u});
  o.points = {p};
  _scene(std::move(o));
}

// Average health lost by u over n shells dropped exactly on its position, fired in the enemy's
// name. With 40 shells costing 12 each, the sum is 480 and the result 12. An n of 0 gives 0 rather
// than a division by zero.
double RobotEssai::_degats_obus(const Unite& u, int n) {
  if (!jeu || !jeu->artillerie()) return 0.0;
  double somme = 0.0;
  for (int k = 0; k < n; ++k) {
    // Health is read afresh before each shell and restored after it, so one hit does not weaken
    // the unit for the next. There is no co_await in the loop: it counts on the scene order having
    // taken effect when _scene returns.
    const double avant = u.pv;
    Ordre coup = Ordre::de_scene(Scene::impact);
    coup.points = {u.position()};
    coup.nom = "varak";
    coup.camp = Unite::KOSTRAVA;
    _scene(std::move(coup));
    somme += avant - u.pv;
    _scene(Scene::sante, {&u}, u.pv_max, false);
  }
  return n > 0 ? somme / n : 0.0;
}

// The stages run on the same howitzer and the same Tarkan, and leave them ready for the next:
// ammunition is put back, the reload cleared, the drone returned over the target. Moving a stage
// means checking what it inherits. After suspensions the links are tested again through _perdu, as
// a unit may have gone.
moteur::Tache<> RobotEssai::_artillerie_essai() {
  _annoncer(CONTROLES.at("_artillerie_essai"));
  if (!co_await _ouvrir_partie_rapide("Artillerie", 1.5)) co_return;
  moteur::Arbre& a = *arbre();
  _couper_adversaire(false);
  _propre();
  const std::vector<const Unite*> hul = unites(Unite::ARVEL, "hulotte");
  moteur::Lien<const Artillerie> arti = jeu->artillerie();
  moteur::Lien<BarreActions> cap(barre_actions_de(jeu.get()));
  if (hul.empty() || !arti) {
    _note("Artillerie : un obusier Hulotte dans la partie rapide d'Arvel", false);
    co_return;
  }
  moteur::Lien<const Terrain> T = jeu->terrain();
  moteur::Lien<const Unite> obusier = hul.front();
  const std::vector<const Unite*> bas = unites(Unite::ARVEL, "bastion");
  const std::vector<const Unite*> grv = unites(Unite::ARVEL, "grive");
  const std::vector<const Unite*> fus = unites(Unite::ARVEL, "fusiliers");
  // The Bastion, the Grive and the fusiliers may be missing without ending the run; the steps that
  // use them are guarded one by one. The howitzer and the Tarkan are indispensable.
  moteur::Lien<const Unite> bastion = bas.empty() ? nullptr : bas.front();
  moteur::Lien<const Unite> grive = grv.empty() ? nullptr : grv.front();
  moteur::Lien<const Unite> fusiliers = fus.empty() ? nullptr : fus.front();
  moteur::Lien<const Unite> tarkan = _ennemi("tarkan");

  // L'ennemi aveugle et rangé dans son coin, sauf le Tarkan ; le joueur rangé dans le sien, sauf l'obusier.
  _ranger_ennemi({tarkan.get()}, {690.0f, 0.0f, 600.0f});
  _ranger_joueur({obusier.get()}, {-680.0f, 0.0f, 330.0f}, true, true);

  // 1 : le bouton de tir.
  auto bouton_visible = [&cap]() { return cap && cap->btn_artillerie && cap->btn_artillerie->visible(); };
  bool avec_char = false;
  if (bastion) {
    selectionner({bastion.get()});
    co_await _reel(0.4);
    avec_char = bouton_visible();
  }
  if (_perdu(!jeu || !T, !obusier)) co_return;
  // The howitzer is set on ground that tracked vehicles can use, and stays there for the stages
  // that follow: the candidate targets and the distant point below are chosen relative to this
  // place.
  _poser(*obusier, T->libre_proche({-350.0f, 0.0f, -215.0f}, Terrain::CHENILLES), -PI / 2.0);
  selectionner({obusier.get()});
  co_await _reel(0.4);
  if (_perdu(!jeu || !T || !arti, !obusier)) co_return;
  // The button's own flag is not enough for the positive case: visible_dans_arbre() also requires
  // its parents to be shown, so that a player could really see it.
  const bool avec_piece = bouton_visible() && cap->btn_artillerie->visible_dans_arbre();
  _note("Artillerie : bouton « Tir d'artillerie » seulement avec une pièce choisie (pas avec un char)",
        avec_piece && !avec_char, moteur::formater("(Hulotte : %s ; Bastion : %s)", avec_piece, avec_char));

  // 2 et 3 : la cible derrière la crête.
  glm::vec3 cible = Terrain::AUCUN_POINT;
  // The points are tried in order and the first one hidden from the howitzer wins. Before
  // _point_ouvert adjusts them they lie about 290 to 510 m from the gun's requested place, so
  // between its 200 m minimum and its 1,300 m maximum.
  for (const glm::vec3 c : {glm::vec3(120, 0, -205), glm::vec3(60, 0, -260), glm::vec3(0, 0, -150),
                            glm::vec3(150, 0, -320), glm::vec3(-60, 0, -230)}) {
    const glm::vec3 q = _point_ouvert(c, 80.0);
    // The sight line ends 2.2 m above the ground, not on it, so that the crest must hide something
    // with height and not just the soil.
    if (!T->ligne_de_vue(Terrain::oeil(*obusier), q + glm::vec3(0.0f, 2.2f, 0.0f))) {
      cible = q;
      break;
    }
  }
  // AUCUN_POINT serves as the "nothing found" mark and is recognised by an x that is not finite.
  if (!std::isfinite(cible.x) || !tarkan) {
    _note("Artillerie : cible masquée par la crête trouvée", false);
    co_return;
  }
  _poser(*tarkan, cible, PI / 2.0);
  // With this much health the Tarkan can take the salvo and remain the target of the later stages;
  // the damage is measured as a difference in any case.
  _scene(Scene::sante, {tarkan.get()}, 99999.0);
  const double d = _dist2(obusier->position(), tarkan->position());
  // Both values must be taken before the drone arrives: they show that the target was hidden and
  // that fire on it was refused for lack of spotting.
  const bool cache = !tarkan->visible_pour[Unite::ARVEL];
  const std::string refus_avant = arti->_refus(*obusier, tarkan->position());
  bool repere = false;
  if (grive) {
    _teleporter(*grive, tarkan->position() + glm::vec3(-40.0f, 0.0f, 0.0f));
    // The drone starts 40 m to one side and is sent over the target, then has five seconds to make
    // it visible to Arvel.
    _router(*grive, tarkan->position());
    auto vu = [&tarkan]() { return tarkan && tarkan->visible_pour[Unite::ARVEL]; };
    repere = co_await attendre(vu, 5.0, 0.1);
  }
  if (_perdu(!jeu || !T || !arti, !obusier || !tarkan)) co_return;
  // Checked again now that the target is spotted: the gun itself must still see nothing, otherwise
  // the shot would not prove indirect fire.
  const bool vue_piece = T->ligne_de_vue(Terrain::oeil(*obusier), Terrain::point_vise(*tarkan));
  if (cap && cap->btn_artillerie) co_await _clic_bouton(*cap->btn_artillerie);
  if (_perdu(!jeu || !T || !arti, !obusier || !tarkan)) co_return;
  const bool mode = jeu->attend(Attente::artillerie) && cap && cap->btn_artillerie && cap->btn_artillerie->texte() == "Touchez la zone…";
  // The camera is brought over the target first, because the tap below is given in screen
  // coordinates computed from a point on the ground.
  co_await vue(tarkan->position(), 260.0, -PI / 2.0 + 0.4);
  if (_perdu(!jeu || !T || !arti, !obusier || !tarkan)) co_return;
  // The counters run for the whole game and per side, so the stage keeps their starting values and
  // works on differences.
  const int coups0 = arti->coups_tires[Unite::ARVEL];
  const int impacts0 = arti->impacts[Unite::ARVEL];
  const int munitions0 = obusier->munitions;
  const double pv0 = tarkan->pv;
  // The tap lands 6 m and 4 m off, about 7 m from the tank: it is a zone that is designated, not
  // the unit.
  co_await _taper(ecran(_sol_vers(tarkan->position() + glm::vec3(6.0f, 0.0f, 4.0f))));
  if (_perdu(!jeu || !T || !arti, !obusier || !tarkan)) co_return;
  // Read straight after the tap, while the mission is still pending; once the salvo is over
  // tir_arti no longer tells whether the order was taken.
  const bool ordre = obusier->artillerie() && obusier->artillerie()->tir_arti;
  co_await _image();
  co_await _image();
  int cercles = 0;
  if (jeu && jeu->vision()) {
    const ParametresSol s = jeu->vision()->parametres_sol();
    // The marks sent to the ground drawing hold their kind in w, a float, hence the rounding
    // before the comparison. Exactly two marks of this kind are expected while the gun has its
    // mission.
    for (int k = 0; k < s.nb_marques; ++k)
      if (std::lround(s.marques[static_cast<std::size_t>(k)].w) == 6) ++cercles;
  }
  // A negative time means "not seen yet", since the instants recorded are game times.
  double t_depart = -1.0, t_impact = -1.0;
  bool photo_vol = false, photo_impacts = false;
  // The loop looks at the game every 0.1 s, for at most 40 s of such steps. The recorded instants
  // are therefore late by about a step, which the 0.6 s tolerance on the flight time absorbs.
  for (double t = 0.0; t < 40.0; t += 0.1) {
    if (_perdu(!jeu || !arti, !tarkan)) co_return;
    if (arti->impacts[Unite::ARVEL] >= impacts0 + 3) break;
    if (t_depart < 0.0 && arti->coups_tires[Unite::ARVEL] > coups0) {
      t_depart = jeu->temps();
      co_await vue(tarkan->position() + glm::vec3(-30.0f, 0.0f, 20.0f), 300.0, -PI / 2.0 + 0.5);
      if (_perdu(!jeu || !arti, !tarkan)) co_return;
    }
    if (t_impact < 0.0 && arti->impacts[Unite::ARVEL] > impacts0) t_impact = jeu->temps();
    if (!photo_vol && t_depart >= 0.0 && !arti->obus_en_vol.empty() && jeu->temps() - t_depart > 1.0) {
      photo_vol = true;
      co_await capture("artillerie_obus_en_vol");
    }
    // The picture is taken at exactly two impacts out of three, while the last shell is still to
    // fall, and only if the one in flight was taken before it.
    if (!photo_impacts && photo_vol && t_impact >= 0.0 && arti && arti->impacts[Unite::ARVEL] == impacts0 + 2) {
      photo_impacts = true;
      co_await capture("artillerie_impacts_sur_la_zone");
      co_await mesurer("tir d'artillerie (impacts)", 2.0);
    }
    if (_perdu(!jeu || !arti)) co_return;
    co_await _jeu(0.1);
  }
  if (_perdu(!jeu || !T || !arti, !obusier || !tarkan)) co_return;
  // The loop leaves at the third impact before noting a time, so impacts that all came since the
  // previous look are dated here.
  if (t_impact < 0.0 && arti->impacts[Unite::ARVEL] > impacts0) t_impact = jeu->temps();
  // Two seconds plus one second per 300 m: at 470 m that is about 3.6 s. If nothing was fired,
  // both instants are still -1 and vol is 0, at least 2 s away from the forecast, so the check
  // fails.
  const double vol_prevu = 2.0 + d / 300.0;
  const double vol = t_impact - t_depart;
  const int degats = static_cast<int>(std::lround(pv0 - tarkan->pv));
  const int coups = arti->coups_tires[Unite::ARVEL] - coups0;
  _note("Artillerie : tir indirect sans ligne de vue — zone derrière la crête, repérée par la Grive, touchée au doigt",
        cache && moteur::commence_par(refus_avant, "zone non repérée") && repere && !vue_piece && mode && ordre &&
            coups == 3 &&
            degats > 0 && cercles == 2,
        moteur::formater("(à %d m ; refus avant repérage « %s » ; repérée %s ; ligne de vue de la pièce %s ; mode %s ; "
                         "ordre %s ; %d coups, %d dégâts ; cercles de portée %d)",
                         static_cast<int>(std::lround(d)), refus_avant, repere, vue_piece,
                         mode, ordre, coups, degats, cercles));
  {
    std::vector<double> ecarts;
    const auto& di = arti->derniers_impacts;
    // Takes the last three impacts, or all of them when there are fewer; the size test below then
    // rejects a short list.
    for (std::size_t k = di.size() >= 3 ? di.size() - 3 : 0; k < di.size(); ++k) ecarts.push_back(_dist2(di[k].p, di[k].vise));
    // The expected spread grows with distance: at 470 m, sigma is 6 + 7.05, about 13 m, and the
    // limit of four sigma about 52 m. One shell more than 0.5 m off shows that there is
    // dispersion, and all three under the limit show that it stays bounded.
    const double sigma = 6.0 + 0.015 * d;
    const bool disperse = ecarts.size() == 3 &&
                          std::any_of(ecarts.begin(), ecarts.end(), [](double e) { return e > 0.5; }) &&
                          std::all_of(ecarts.begin(), ecarts.end(), [sigma](double e) { return e < 4.0 * sigma; });
    std::vector<std::string> textes;
    for (double e : ecarts) textes.push_back(std::to_string(static_cast<int>(std::lround(e))));
    const RoleArtillerie* ra = obusier->artillerie();
    const double recharge = ra ? ra->arti_recharge : 0.0;
    const std::string bouton = cap && cap->btn_artillerie ? cap->btn_artillerie->texte() : "";
    _note("Artillerie : délai de vol, dispersion, munitions consommées, recharge",
          std::abs(vol - vol_prevu) < 0.6 && disperse && obusier->munitions == munitions0 - 3 && recharge > 0.0 &&
              moteur::commence_par(bouton, "Recharge"),
          moteur::formater("(vol %.1f s pour %.1f prévu ; écarts %s m, écart type prévu %.0f m ; munitions %d → %d ; "
                           "recharge %d s ; bouton « %s »)",
                           vol, vol_prevu, liste_texte(textes), sigma, munitions0, obusier->munitions,
                           static_cast<int>(std::ceil(recharge)), bouton));
  }

  // 4 : le tir révèle la pièce.
  const bool revele = obusier->visible_pour[Unite::KOSTRAVA] || jeu->temps() < obusier->revele_jusqu[Unite::KOSTRAVA];
  // One second more than the reveal period, so that it has certainly ended when the gun is looked
  // at again.
  co_await _jeu(Artillerie::REVELE + 1.0);
  if (_perdu(!jeu || !T || !arti, !obusier || !tarkan)) co_return;
  const bool cachee_apres = !obusier->visible_pour[Unite::KOSTRAVA];
  _note(moteur::formater("Artillerie : contre-batterie — un tir révèle la pièce à l'ennemi %d s, puis elle redevient invisible",
                         static_cast<int>(Artillerie::REVELE)),
        revele && cachee_apres,
        moteur::formater("(repérée après le tir %s ; cachée %d s après %s)", revele,
                         static_cast<int>(Artillerie::REVELE + 1.0), cachee_apres));

  // 5 : les refus.
  _scene(Scene::recharge, {obusier.get()}, 0.0);
  const glm::vec3 loin = T->libre_proche({700.0f, 0.0f, 650.0f});
  if (grive) {
    // The drone goes to the distant point too, so that range is refused there rather than a zone
    // nobody has spotted.
    _teleporter(*grive, loin);
    _router(*grive, loin);
  }
  co_await _jeu(0.5);
  if (_perdu(!jeu || !T || !arti, !obusier || !tarkan)) co_return;
  // From the howitzer's requested place, the distant point is about 1,360 m away, just past 1,300.
  // If the ground moved it closer, the text put here instead fails the comparison, and no real
  // order is sent.
  const std::string r_loin =
      _dist2(loin, obusier->position()) > 1300.0 ? _mission_tir(*obusier, loin) : "(point pas assez loin)";
  const std::string r_pres = _mission_tir(*obusier, T->libre_proche(obusier->position() + glm::vec3(90.0f, 0.0f, 0.0f)));
  std::string r_recharge, r_munitions;
  if (obusier->artillerie()) {
    // The reload is imposed for one order, then set back to zero so that it does not mix with the
    // ammunition test.
    _scene(Scene::recharge, {obusier.get()}, 10.0);
    r_recharge = _mission_tir(*obusier, tarkan->position());
    _scene(Scene::recharge, {obusier.get()}, 0.0);
  }
  {
    // The real count is kept and put back, as the howitzer fires again at the end of the scenario.
    const int m = obusier->munitions;
    _scene(Scene::munitions, {obusier.get()}, 0.0);
    r_munitions = _mission_tir(*obusier, tarkan->position());
    _scene(Scene::munitions, {obusier.get()}, m);
  }
  // A refusal must leave nothing behind: after the four orders the gun has no mission waiting.
  const bool sans_mission = !(obusier->artillerie() && obusier->artillerie()->tir_arti);
  _note("Artillerie : refuse hors de portée (> 1 300 m), trop près (< 200 m), en recharge, sans munitions",
        moteur::commence_par(r_loin, "hors de portée") && moteur::commence_par(r_pres, "trop près") &&
            moteur::commence_par(r_recharge, "en recharge") &&
            r_munitions == "plus de munitions" && sans_mission,
        moteur::formater("(« %s » ; « %s » ; « %s » ; « %s »)", r_loin, r_pres, r_recharge, r_munitions));
  if (grive) {
    // The target must be spotted again for the Averse, the Pilon and the closing shots to be
    // accepted.
    _teleporter(*grive, tarkan->position() + glm::vec3(-40.0f, 0.0f, 0.0f));
    _router(*grive, tarkan->position());
  }

  // 6 : la position retranchée contre les obus.
  if (fusiliers && jeu->fortifs()) {
    _poser(*fusiliers, _point_ouvert({-470.0f, 0.0f, 120.0f}, 200.0), -PI / 2.0);
    _scene(Scene::sante, {fusiliers.get()}, 99999.0);
    // The three series use the same unit, the same place and the same 40 shells; the entrenchment
    // level alone changes, so the ratios below measure its effect and not that of the ground.
    const double ouvert = _degats_obus(*fusiliers, 40);
    _scene(Scene::retranchement, {fusiliers.get()}, 2.0);
    const double tranchee = _degats_obus(*fusiliers, 40);
    _scene(Scene::retranchement, {fusiliers.get()}, 3.0);
    const double renforcee = _degats_obus(*fusiliers, 40);
    _scene(Scene::retranchement, {fusiliers.get()}, -1.0);
    // If 30 points are lost in the open and 15 in the reinforced position, kr is 0.5. The check
    // accepts roughly 0.43 to 0.57 for it, and 0.9 to 1.1 for the trench. When no damage was
    // measured in the open, both ratios are 0 and the check fails.
    const double kt = ouvert > 0.0 ? tranchee / ouvert : 0.0, kr = ouvert > 0.0 ? renforcee / ouvert : 0.0;
    _note("Artillerie : la position renforcée réduit de moitié les dégâts des obus (tranchée : rien, comme validé)",
          std::abs(kr - 0.5) < 0.07 && std::abs(kt - 1.0) < 0.1,
          moteur::formater("(à découvert %.0f ; tranchée ×%.2f ; renforcée ×%.2f)", ouvert, kt, kr));
  } else {
    _note("Artillerie : la position renforcée réduit de moitié les dégâts des obus (tranchée : rien, comme validé)",
          false, "(pas de fusiliers ou pas de retranchements)");
  }
  selectionner({});

  // 7 : l'Averse et le Pilon sur la même zone.
  {
    // Creates a unit for Arvel and returns a link to it, or null if the game has gone. The order
    // has no field of its own in use here for the heading, so rayon carries it, with the same -PI
    // / 2 given to _poser elsewhere.
    auto nouvelle = [this](const char* type, glm::vec3 p) -> moteur::Lien<const Unite> {
      Ordre o = Ordre::de_scene(Scene::nouvelle);
      o.nom = type;
      o.camp = Unite::ARVEL;
      o.points = {p};
      o.rayon = -PI / 2.0;
      const RefUnite r = _scene(std::move(o)).nouvelle;
      return jeu ? jeu->unite(r) : nullptr;
    };
    moteur::Lien<const Unite> averse = nouvelle("averse", T->libre_proche({-330.0f, 0.0f, -120.0f}, Terrain::ROUES));
    moteur::Lien<const Unite> pilon = nouvelle("pilon", T->libre_proche({-300.0f, 0.0f, -300.0f}, Terrain::ROUES));
    co_await _jeu(0.5);
    if (_perdu(!jeu || !T || !arti, !tarkan)) co_return;
    // The starting texts make a missing unit fail the check: "absente" and "absent" are not empty,
    // and an empty r_pres_av does not begin with "trop près".
    std::string r_pres_av, r_av = "absente", r_pi = "absent";
    const int coups0b = arti->coups_tires[Unite::ARVEL];
    if (averse) {
      // At 250 m the howitzer's 200 m minimum would be met, but not the Averse's 350 m: the
      // refusal shows that the limit belongs to the weapon.
      r_pres_av = _mission_tir(*averse, T->libre_proche(averse->position() + glm::vec3(250.0f, 0.0f, 0.0f)));
      r_av = _mission_tir(*averse, tarkan->position());
    }
    if (pilon) r_pi = _mission_tir(*pilon, tarkan->position());
    if (averse) co_await vue(averse->position() + glm::vec3(20.0f, 0.0f, 0.0f), 120.0, -PI / 2.0 + 0.7);
    a.regler_echelle_temps(2.0);
    auto finies = [&averse, &pilon]() {
      const auto en_mission = [](const moteur::Lien<const Unite>& u) {
        // A unit that is absent or destroyed counts as having finished, so the wait cannot hang on
        // it.
        return u && u->artillerie() && u->artillerie()->tir_arti;
      };
      return !en_mission(averse) && !en_mission(pilon);
    };
    co_await attendre(finies, 30.0, 0.1);
    // Normal speed comes back before the test that may leave the scenario, so that an early return
    // does not leave the game running at double speed.
    a.regler_echelle_temps(1.0);
    if (_perdu(!jeu || !T || !arti, !obusier || !tarkan)) co_return;
    // Twelve rockets and four mortar shells make 16; the exact total shows that both salvoes were
    // fired to the last round.
    const int coups_b = arti->coups_tires[Unite::ARVEL] - coups0b;
    _note("Artillerie : Averse (12 roquettes, refuse à moins de 350 m) et Pilon (4 obus de mortier) tirent sur la même zone",
          moteur::commence_par(r_pres_av, "trop près") && r_av.empty() && r_pi.empty() && coups_b == 16,
          moteur::formater("(« %s » ; Averse %s ; Pilon %s ; %d coups partis)", r_pres_av, r_av.empty() ? "OK" : r_av,
                           r_pi.empty() ? "OK" : r_pi, coups_b));
  }

  // Images de fin : l'obusier en batterie, puis le départ du coup.
  co_await vue(obusier->position() + glm::vec3(10.0f, 0.0f, 8.0f), 60.0, -PI / 2.0 + 2.4);
  if (_perdu(!jeu || !arti, !obusier || !tarkan)) co_return;
  _scene(Scene::recharge, {obusier.get()}, 0.0);
  // The answer is ignored: from here on nothing is checked, the shot serves the pictures, and the
  // waits below run out on their own if it was refused.
  _mission_tir(*obusier, tarkan->position());
  auto en_batterie = [&obusier]() {
    // The picture waits for the barrel to be raised to within 0.05 of 0.75, that is between 0.70
    // and 0.80, with the mission still on.
    return obusier && obusier->artillerie() && obusier->artillerie()->tir_arti &&
           std::abs(obusier->canon_angle - 0.75) <= 0.05;
  };
  co_await attendre(en_batterie, 15.0, 0.1);
  if (_perdu(!jeu || !arti, !obusier)) co_return;
  selectionner({obusier.get()});
  co_await _reel(0.3);
  _propre();
  co_await capture("artillerie_hulotte_en_batterie");
  if (_perdu(!jeu || !arti, !obusier)) co_return;
  // Counted after the previous capture, so the wait below catches the next round to leave, even if
  // one has already gone.
  const int coups_c = arti->coups_tires[Unite::ARVEL];
  auto parti = [&arti, coups_c]() { return arti && arti->coups_tires[Unite::ARVEL] > coups_c; };
  // The game is looked at every 0.02 s here instead of 0.1, because the picture must catch the
  // moment the round leaves.
  co_await attendre(parti, 10.0, 0.02);
  co_await capture("artillerie_depart_du_coup");
  // A gun that has disappeared also ends this wait. Letting the mission finish keeps shells from
  // still being fired when the scenario returns.
  auto mission_finie = [&obusier]() { return !obusier || !obusier->artillerie() || !obusier->artillerie()->tir_arti; };
  co_await attendre(mission_finie, 20.0, 0.1);
  if (jeu) selectionner({});
}

}  // namespace jeu
