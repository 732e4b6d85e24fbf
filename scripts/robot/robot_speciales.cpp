// Robot d'essai : forces spéciales sur la carte. Les Ombres ennemies déguisées parmi les villageois et
// ce qui les démasque, le tir sur de faux civils sans pénalité, le déguisement des nôtres au bouton et
// ses limites, leur furtivité, leur vue lointaine et le marquage, leur renseignement sur la logistique
// ennemie (MSR et postes de collecte).
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "moteur/donnees/texte.h"
#include "moteur/entree/evenements.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/bouton.h"
#include "scripts/appui/capacites.h"
#include "scripts/appui/speciales.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/factions.h"
#include "scripts/interface/barre_actions.h"
#include "scripts/logistique/civils.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/modeles.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
using moteur::formater;

// Distance on the map plane: y is ignored, so a difference in height adds nothing. Between (0, 50,
// 0) and (3, 0, 4) it gives 5.
double sol(glm::vec3 a, glm::vec3 b) { return std::hypot(double(a.x) - b.x, double(a.z) - b.z); }

bool contient(const std::string& texte, const char* mot) { return texte.find(mot) != std::string::npos; }

// Un facteur tel qu'on l'écrit : « 1,25 », sans zéro inutile.
std::string facteur_txt(double v) {
  // Two decimals are written first, then trailing zeros go, then a dot left bare: 1.25 stays, 1.50
  // becomes 1.5, 2.00 becomes 2. The dot stops the stripping, so 100.00 gives 100 and not 1.
  std::string s = formater("%.2f", v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // The comma is put in last because the stripping above looks for a dot.
  return moteur::remplacer_tout(s, ".", ",");
}

// Les deux parties du modèle : les silhouettes de civils montrées, les soldats cachés.
bool en_civils(const Unite& u) {
  // A unit without a presentation or without a model counts as not shown in civilian dress, so a
  // check that relies on this fails instead of reading a null pointer.
  const RolePresentation* pr = u.presentation();
  const ModeleUnite* m = pr ? pr->modele.get() : nullptr;
  if (!m) return false;
  const auto* c = m->civils.get();
  const auto* s = m->soldats.get();
  // Both halves matter: civilian figures drawn on top of visible soldiers would not be a disguise.
  // A model that has no soldier part is accepted.
  return c && c->visible() && (!s || !s->visible());
}
}  // namespace

// Plays the stages in order on one running battle. Each stage places units through the staging
// calls, lets game time pass, copies flags into locals and notes a result. Later stages reuse the
// positions left by earlier ones, so moving a stage means checking where the units stand when it
// begins. After a wait, tenu() is tested before the links are dereferenced again.
moteur::Tache<> RobotEssai::_speciales_carte() {
  // The title is a constant because two paths need it: the normal note at the end of the stage and
  // perdu() when the battle ends early. Both must record the same text.
  static const char* const FAUX_CIVILS =
      "Forces spéciales ennemies déguisées : prises pour des civils, démasquées par une unité immobile à moins de 60 m";
  static const char* const SANS_PENALITE =
      "Forces spéciales : tirer sur des « civils » qui n'en étaient pas ne donne pas de pénalité";
  static const char* const CAUSES =
      "Forces spéciales : démasquées aussitôt par les chiens et capteurs de la base ennemie, en tirant, en courant ; "
      "déguisées, elles ne tirent pas seules et vont au pas";
  static const char* const RENSEIGNEMENT =
      "Forces spéciales : elles repèrent la MSR ennemie (convois suivis) et les postes de collecte ennemis (unités qui "
      "les tiennent visibles)";
  const auto& S = Factions::SPECIALES;
  // La bataille et ses composants sont tenus par des liens à travers les attentes.
  const moteur::Lien<const Principal> j = jeu;
  const moteur::Lien<const Speciales> sp = j ? j->speciales() : nullptr;
  const moteur::Lien<const Terrain> t = j ? j->terrain() : nullptr;
  const moteur::Lien<const Civils> cv = j ? j->civils() : nullptr;
  const moteur::Lien<const Vision> vi = j ? j->vision() : nullptr;
  const moteur::Lien<const Logistique> lo = j ? j->logistique() : nullptr;
  // True while the battle and the components used below still exist. The links can empty
  // themselves during a wait, so the answer holds only until the next co_await.
  auto partie = [&] { return j && sp && t && cv && vi && lo && j->capacites(); };
  moteur::Arbre* a = arbre();
  auto echelle = [a](double e) {
    if (a) a->regler_echelle_temps(e);
  };
  // Gives an empty link when the side has no unit of that type; the test further down turns this
  // into a failed note.
  auto premier = [this](int camp, const std::string& type) -> moteur::Lien<const Unite> {
    const auto v = unites(camp, type);
    return v.empty() ? nullptr : v.front();
  };
  const moteur::Lien<const Unite> furet = premier(Unite::ARVEL, "furet");
  const moteur::Lien<const Unite> ombres = premier(Unite::ARVEL, "ombres");
  const moteur::Lien<const Unite> o_ennemies = premier(Unite::KOSTRAVA, "ombres");
  const moteur::Lien<const Unite> tarkan = _ennemi("tarkan");
  const moteur::Lien<const Unite> e_furet = _ennemi("furet");
  const moteur::Lien<const Unite> e_castor = _ennemi("castor");
  // With a unit missing nothing can be staged, so one failure is noted under the first title and
  // the scenario ends.
  if (!partie() || !furet || !ombres || !o_ennemies || !tarkan || !e_furet || !e_castor) {
    _note(FAUX_CIVILS, false, "(une unité de l'essai manque)");
    co_return;
  }
  // Une force spéciale perdue en route : les contrôles qui restent sont notés en échec.
  auto tenu = [&] { return partie() && furet && ombres && o_ennemies && tarkan && e_furet && e_castor; };
  // Notes a failure for the titles still to come. It returns nothing, which lets callers write
  // co_return perdu({...}) and so note and leave in one statement. The list passed must shrink as
  // stages finish, otherwise a check already noted would be noted again as failed.
  auto perdu = [this](std::vector<const char*> restants) {
    for (const char* n : restants) _note(n, false, "(la bataille ou une unité de l'essai a disparu)");
  };
  // The village centre is a 2D point whose y is the world z.
  const glm::vec3 vc(t->village_centre.x, 0.0f, t->village_centre.y);
  // La cause du dernier démasquage noté depuis `n0`, vide sans démasquage.
  auto cause_depuis = [&sp](std::size_t n0) {
    // The length of the list serves as a bookmark: callers store it in n0 before the action and
    // ask here afterwards. With n0 = 3 and a list of 4, the fourth entry supplies the cause. An
    // empty answer contains none of the expected words, so the check fails.
    return sp && sp->demasquages.size() > n0 ? sp->demasquages.back().cause : std::string();
  };
  // Déguisée par la mise en scène, qu'on la voie ou non.
  auto deguiser_direct = [this](const Unite& u) { _scene(Scene::deguise, {&u}, 0.0, true); };
  // Le déguisement demandé : refusé sous les yeux de l'ennemi (la question ne change rien), sinon fait
  // par la mise en scène.
  auto deguiser = [&sp, &deguiser_direct](const Unite& u) {
    // An empty text means the disguise was allowed; otherwise it is the reason for the refusal and
    // the unit is left as it was. A unit already disguised is not disguised a second time.
    const std::string r = sp ? sp->refus_deguisement(&u) : std::string("pas de forces spéciales");
    if (r.empty() && !u.deguise()) deguiser_direct(u);
    return r;
  };

  // --- Les Ombres ennemies prises pour des civils ---
  deguiser_direct(*o_ennemies);
  // Fallback position, kept if none of the points tried below has both lines of sight.
  glm::vec3 coin = _libre_pres(vc + glm::vec3(20.0f, 0.0f, -20.0f));
  // Tries 40 points on a spiral around the village, from 15 m out to 15 + 3 × 39 = 132 m. A turn
  // of 2.4 radians, about 137 degrees, between two tries spreads them in all directions instead of
  // lining them up.
  for (int k = 0; k < 40; ++k) {
    const float r = static_cast<float>(15 + 3 * k);
    const glm::vec3 q = _libre_pres(vc + glm::vec3(std::cos(2.4f * k), 0.0f, std::sin(2.4f * k)) * r);
    const glm::vec3 vise = q + glm::vec3(0.0f, 1.0f, 0.0f);
    // The two eye points match the places the Furet will take, 110 m and then 40 m to the west.
    // Both must see the spot: otherwise "not spotted" at 110 m could be due to the relief, and the
    // unmasking at 40 m might not happen.
    const glm::vec3 oeil1 = _libre_pres(q + glm::vec3(-40.0f, 0.0f, 0.0f)) + glm::vec3(0.0f, 3.0f, 0.0f);
    const glm::vec3 oeil2 = _libre_pres(q + glm::vec3(-110.0f, 0.0f, 0.0f)) + glm::vec3(0.0f, 3.0f, 0.0f);
    if (t->ligne_de_vue(oeil1, vise) && t->ligne_de_vue(oeil2, vise)) {
      coin = q;
      break;
    }
  }
  _teleporter(*o_ennemies, coin);
  // At 110 m the Furet is well outside the 60 m named in the title, so its presence should not
  // unmask them yet.
  _teleporter(*furet, _libre_pres(coin + glm::vec3(-110.0f, 0.0f, 0.0f)));
  co_await _jeu(0.6);
  if (!tenu()) co_return perdu({FAUX_CIVILS, SANS_PENALITE, CAUSES, RENSEIGNEMENT});
  // visible() says the unit is drawn, visible_pour says the side has spotted it. Taken for
  // civilians means drawn, not spotted and still disguised, all three together.
  const bool pris = o_ennemies->visible() && !o_ennemies->visible_pour[Unite::ARVEL] && o_ennemies->deguise();
  co_await vue(coin + glm::vec3(-30.0f, 0.0f, 0.0f), 120.0, -moteur::PI / 2.0 + 0.4);
  _propre();
  co_await _reel(0.3);
  co_await capture("forces_speciales_ennemies_prises_pour_des_civils");
  if (!tenu()) co_return perdu({FAUX_CIVILS, SANS_PENALITE, CAUSES, RENSEIGNEMENT});
  // Le Furet s'arrête à 40 m : tôt ou tard, il les démasque.
  _teleporter(*furet, _libre_pres(coin + glm::vec3(-40.0f, 0.0f, 0.0f)));
  // The bookmark is taken before time runs again, so the unmasking that follows falls after it.
  std::size_t n0 = sp->demasquages.size();
  echelle(4.0);
  // Game speed is raised to shorten the wait and set back to 1 before tenu() is tested, so an
  // early exit does not leave the battle accelerated. The limit of 90 turns an unmasking that does
  // not come into a failed check.
  const bool demasquees = co_await attendre([&o_ennemies] { return o_ennemies && !o_ennemies->deguise(); }, 90.0, 0.1);
  echelle(1.0);
  if (!tenu()) co_return perdu({FAUX_CIVILS, SANS_PENALITE, CAUSES, RENSEIGNEMENT});
  std::string cause = cause_depuis(n0);
  co_await _jeu(0.3);
  if (!tenu()) co_return perdu({FAUX_CIVILS, SANS_PENALITE, CAUSES, RENSEIGNEMENT});
  const bool vues_apres = o_ennemies->visible_pour[Unite::ARVEL];
  // The cause must mention "immobile": an unmasking for another reason, such as a shot, would not
  // prove the rule being tested.
  _note(FAUX_CIVILS, pris && demasquees && contient(cause, "immobile") && vues_apres,
        formater("(vues comme des civils %s, démasquées %s : « %s », repérées ensuite %s)", pris, demasquees, cause,
                 vues_apres));

  // --- Tirer sur de faux civils ---
  deguiser_direct(*o_ennemies);
  _scene(Scene::arreter, {&*o_ennemies}, 0.0, false);
  // Back to 150 m, beyond the 60 m rule, so that the disguise is lifted by the attack and not by
  // the Furet standing close.
  _teleporter(*furet, _libre_pres(coin + glm::vec3(-150.0f, 0.0f, 0.0f)));
  co_await _jeu(0.5);
  if (!tenu()) co_return perdu({SANS_PENALITE, CAUSES, RENSEIGNEMENT});
  // Reputation and losses are read before the attack; the penalty is judged by comparing with
  // these two values.
  const double rep0 = cv->reputation();
  const int pertes0 = cv->tues[0] + cv->blesses[0];
  selectionner({furet.get()});
  co_await vue(coin + glm::vec3(-50.0f, 0.0f, 0.0f), 150.0, -moteur::PI / 2.0 + 0.4);
  _propre();
  co_await _reel(0.4);
  if (!tenu()) co_return perdu({SANS_PENALITE, CAUSES, RENSEIGNEMENT});
  if (moteur::Bouton* b = barre_actions_de(j.get())->btn_tir.get()) co_await _clic_bouton(*b);
  // The click aims 2 m above the ground position, converted to screen coordinates. The link is
  // tested again because the click on the button was itself a wait.
  if (o_ennemies) co_await clic(moteur::BOUTON_GAUCHE, ecran(o_ennemies->position() + glm::vec3(0.0f, 2.0f, 0.0f)));
  co_await _jeu(0.3);
  if (!tenu()) co_return perdu({SANS_PENALITE, CAUSES, RENSEIGNEMENT});
  // Three facts are needed: the disguise fell, the Furet's ordered target is this very unit, and
  // the shot is flagged as explicit. An ordinary engagement would lack the last one.
  const bool attaquees =
      !o_ennemies->deguise() && furet->cible_ordre.get() == o_ennemies.get() && furet->tir_explicite;
  co_await _reel(0.3);
  co_await capture("forces_speciales_ennemies_demasquees_tir_explicite");
  if (!tenu()) co_return perdu({SANS_PENALITE, CAUSES, RENSEIGNEMENT});
  const double rep1 = cv->reputation();
  // A change in reputation under 0.01 counts as rounding; a change in the sum of killed and
  // wounded counts even if reputation stayed put.
  const bool penalite = std::abs(rep1 - rep0) >= 0.01 || cv->tues[0] + cv->blesses[0] != pertes0;
  _scene(Scene::arreter, {&*furet}, 0.0, true);
  _teleporter(*o_ennemies, _libre_pres({700.0f, 0.0f, 320.0f}));
  _scene(Scene::arreter, {&*o_ennemies}, 0.0, false);
  _note(SANS_PENALITE, attaquees && !penalite,
        formater("(démasquées et attaquées %s, réputation %d → %d, pénalité %s)", attaquees,
                 static_cast<long>(std::lround(rep0)), static_cast<long>(std::lround(rep1)), penalite));

  // --- Le déguisement au bouton ---
  const glm::vec3 zone = _libre_pres({-200.0f, 0.0f, 250.0f});
  // The Ombres go to zone, which later stages use as their base, and the Tarkan is kept 300 m off
  // because a disguise is refused under enemy eyes.
  _teleporter(*ombres, zone);
  _teleporter(*tarkan, _libre_pres(zone + glm::vec3(300.0f, 0.0f, 0.0f)));
  co_await _jeu(0.5);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  selectionner({ombres.get()});
  co_await _reel(0.2);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  moteur::Bouton* b_deg = barre_actions_de(j.get())->btn_deguiser.get();
  const bool bouton = b_deg && b_deg->visible_dans_arbre();
  if (bouton) co_await _clic_bouton(*b_deg);
  // Le bouton passe par la porte des ordres : au pas suivant.
  co_await _jeu(0.1);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  // The flag and the model are both checked: the rule could be applied while the soldiers are
  // still drawn.
  const bool deguisees = ombres->deguise() && en_civils(*ombres);
  // Le Tarkan passe tout près sans s'arrêter.
  _teleporter(*tarkan, _libre_pres(ombres->position() + glm::vec3(70.0f, 0.0f, 35.0f)));
  {
    // The Tarkan starts 70 m east and ends 90 m west, both 35 m to the south, so it passes at
    // roughly 35 m without stopping. The path finder may bend this, hence the measured minimum
    // below.
    Ordre route = Ordre::de_scene(Scene::route, {&*tarkan});
    route.points =
        t->chemin(tarkan->position(), _libre_pres(ombres->position() + glm::vec3(-90.0f, 0.0f, 35.0f)), tarkan->genre_nav);
    _scene(std::move(route));
  }
  double plus_pres = 999.0;
  bool jamais_vues = true;
  // Twenty samples 0.25 s apart cover 5 s of the drive. One sample where they are spotted or have
  // lost the disguise is enough to clear jamais_vues for good.
  for (int k = 0; k < 20; ++k) {
    co_await _jeu(0.25);
    if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
    plus_pres = std::min(plus_pres, sol(ombres->position(), tarkan->position()));
    if (ombres->visible_pour[Unite::KOSTRAVA] || !ombres->deguise()) jamais_vues = false;
  }
  co_await vue(ombres->position() + glm::vec3(0.0f, 0.0f, 15.0f), 110.0, -moteur::PI / 2.0 + 0.5);
  _propre();
  co_await _reel(0.2);
  co_await capture("forces_speciales_deguisees_char_ennemi_passe");
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  // Le Tarkan s'arrête à 40 m ; le drapeau seul, sans le modèle, suffit à la règle.
  _scene(Scene::arreter, {&*tarkan}, 0.0, false);
  // Offsets of 40 and 10 m put the tank about 41 m away, inside the 60 m rule, and it has just
  // been told to stop.
  _teleporter(*tarkan, _libre_pres(ombres->position() + glm::vec3(40.0f, 0.0f, 10.0f)));
  deguiser_direct(*ombres);
  n0 = sp->demasquages.size();
  echelle(4.0);
  const bool perdues = co_await attendre([&ombres] { return ombres && !ombres->deguise(); }, 100.0, 0.1);
  echelle(1.0);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  cause = cause_depuis(n0);
  co_await _jeu(0.3);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  // Here a refusal is the expected result. If the request were accepted, deguiser() would disguise
  // them and both halves of the next test would be false.
  const std::string refus_vu = deguiser(*ombres);
  const bool refuse = !refus_vu.empty() && !ombres->deguise();
  _note(formater("Forces spéciales : déguisement au bouton (silhouettes de civils), ignorées par un char ennemi qui "
                 "passe à %d m, démasquées par un ennemi immobile ; pas de déguisement sous ses yeux",
                 static_cast<int>(plus_pres)),
        bouton && deguisees && jamais_vues && perdues && contient(cause, "immobile") && refuse,
        formater("(bouton %s, déguisées %s, jamais repérées en passant %s, démasquées %s : « %s », redéguisement "
                 "refusé %s)",
                 bouton, deguisees, jamais_vues, perdues, cause, refuse));

  // --- Ce qui les démasque ; pas de tir seules ; au pas ---
  _teleporter(*tarkan, _libre_pres({650.0f, 0.0f, 300.0f}));
  const glm::vec3 base_ennemie = lo->camp(Unite::KOSTRAVA).base_pos;
  // The disguise is put on about 209 m from the base and the unit is then moved to about 73 m.
  // Doing it in this order shows that the base removes a disguise already in place.
  _teleporter(*ombres, _libre_pres(base_ennemie + glm::vec3(-200.0f, 0.0f, 60.0f)));
  co_await _jeu(0.5);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  deguiser_direct(*ombres);
  const bool pu_deguiser = ombres->deguise();
  _teleporter(*ombres, _libre_pres(base_ennemie + glm::vec3(-70.0f, 0.0f, 20.0f)));
  n0 = sp->demasquages.size();
  co_await _jeu(0.3);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  const bool chiens = !ombres->deguise() && contient(cause_depuis(n0), "chiens");
  // Déguisées, à 200 m d'un ennemi, le tir permis : elles ne tirent pas d'elles-mêmes.
  _teleporter(*ombres, zone);
  co_await _jeu(0.6);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  // A refusal here makes pas_de_tir fail, since that test needs the disguise. The text is kept so
  // that the final message can show why.
  const std::string refus1 = deguiser(*ombres);
  // À 200 m vers l'est, sinon à 200 m dans la première direction d'où les Ombres le voient : le relief
  // de la carte peut cacher le point de l'est, et un ennemi hors de vue ne prouve rien sur le tir.
  _teleporter(*e_furet, _point_en_vue(*ombres, 200.0, {200.0f, 0.0f, 0.0f}));
  _tir(true, false);
  co_await _jeu(0.4);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  // No target chosen and the disguise intact: a shot would have lifted it.
  const bool pas_de_tir = !ombres->cible_tir.valide() && ombres->deguise();
  // Sur ordre, elles tirent et se démasquent.
  selectionner({ombres.get()});
  _scene(Scene::vision, {});
  // Recorded as a condition of its own, so that an attack order given against an unseen enemy does
  // not pass for a valid trial.
  const bool ennemi_vu = e_furet->visible_pour[Unite::ARVEL];
  n0 = sp->demasquages.size();
  ordre_attaquer(e_furet.get());
  const bool tire = co_await attendre([&ombres] { return ombres && !ombres->deguise(); }, 6.0, 0.05);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  const std::string cause_tir = cause_depuis(n0);
  _tir(false, false);
  _scene(Scene::arreter, {&*ombres}, 0.0, true);
  // The enemy leaves before the next request for a disguise, which would be refused in its sight.
  _teleporter(*e_furet, _libre_pres({650.0f, 0.0f, 340.0f}));
  _scene(Scene::a_tire, {&*ombres}, 99.0);
  co_await _jeu(0.6);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  const std::string refus2 = deguiser(*ombres);
  // Au pas, puis « Courir ».
  selectionner({ombres.get()});
  ordre_aller(_libre_pres(ombres->position() + glm::vec3(0.0f, 0.0f, 60.0f)));
  co_await _jeu(2.5);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  const double v_pas = ombres->vitesse;
  // The lower bound of 0.5 rules out a unit that has not set off; the upper one is the walking
  // speed with 0.05 of tolerance.
  const bool au_pas = ombres->deguise() && v_pas > 0.5 && v_pas <= S.marche + 0.05;
  co_await _reel(0.3);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  n0 = sp->demasquages.size();
  if (moteur::Bouton* b = barre_actions_de(j.get())->btn_courir.get()) co_await _clic_bouton(*b);
  // The move order of 60 m is still running when the button is pressed, so the change to running
  // has a journey to act on.
  const bool couru = co_await attendre([&ombres] { return ombres && !ombres->deguise(); }, 4.0, 0.05);
  if (!tenu()) co_return perdu({CAUSES, RENSEIGNEMENT});
  const std::string cause_course = cause_depuis(n0);
  _scene(Scene::arreter, {&*ombres}, 0.0, false);
  // Stays empty when both requests were accepted, so the message shows refusals only when there
  // was one.
  const std::string refus =
      refus1.empty() && refus2.empty() ? std::string() : formater(" ; refus : %s / %s", refus1, refus2);
  _note(CAUSES,
        pu_deguiser && chiens && pas_de_tir && ennemi_vu && tire && contient(cause_tir, "tiré") && au_pas && couru &&
            contient(cause_course, "couru"),
        formater("(chiens %s ; pas de tir sans ordre %s, tir sur ordre → démasquées %s « %s » ; au pas %.1f m/s %s, "
                 "« Courir » → démasquées %s « %s »%s)",
                 chiens, pas_de_tir, tire, cause_tir, v_pas, au_pas, couru, cause_course, refus));

  // --- Furtivité, vue lointaine, marquage ---
  _teleporter(*tarkan, _libre_pres(zone + glm::vec3(180.0f, 0.0f, 0.0f)));
  _scene(Scene::capteur, {&*tarkan}, 0.0, true);
  co_await _jeu(0.5);
  if (!tenu()) co_return perdu({RENSEIGNEMENT});
  // Both radii are computed for the same Tarkan as observer, and the Furet serves as the ordinary
  // target. Their ratio therefore isolates the stealth factor, checked to within 1 m.
  const double r_ombres = vi->rayon_detection(*tarkan, *ombres);
  const double r_furet = vi->rayon_detection(*tarkan, *furet);
  const bool furtives = !ombres->visible_pour[Unite::KOSTRAVA] && std::abs(r_ombres - r_furet * S.furtivite) < 1.0;
  _teleporter(*tarkan, _libre_pres({650.0f, 0.0f, 300.0f}));
  // The Castor stands about 472 m away, and the Furet is sent to the far west so that it does not
  // do the spotting in place of the Ombres.
  _teleporter(*e_castor, _libre_pres(ombres->position() + glm::vec3(470.0f, 0.0f, 40.0f)));
  _teleporter(*furet, _libre_pres({-650.0f, 0.0f, 300.0f}));
  co_await _jeu(1.2);
  if (!tenu()) co_return perdu({RENSEIGNEMENT});
  const double d_castor = sol(ombres->position(), e_castor->position());
  // Seen, marked with a value still above zero, and the multiplier really equal to the bonus: the
  // mark must exist and have its effect.
  const bool marque = e_castor->visible_pour[Unite::ARVEL] && e_castor->marquee[Unite::ARVEL] > 0.0 &&
                      std::abs(Speciales::mult_marque(*e_castor, Unite::ARVEL) - S.marque_bonus) < 0.001;
  co_await vue(ombres->position() + (e_castor->position() - ombres->position()) * 0.6f, 420.0,
               -moteur::PI / 2.0 + 0.35);
  _propre();
  co_await _reel(0.3);
  co_await capture("forces_speciales_vision_lointaine_marquage");
  _note(formater("Forces spéciales : très furtives (repérées à %d m au lieu de %d m), vision lointaine, cible marquée à "
                 "%d m (frappes ×%s)",
                 static_cast<int>(r_ombres), static_cast<int>(r_furet), static_cast<int>(d_castor),
                 facteur_txt(S.marque_bonus)),
        furtives && marque, formater("(furtives %s, Castor ennemi vu et marqué %s)", furtives, marque));
  if (!tenu()) co_return perdu({RENSEIGNEMENT});
  _teleporter(*e_castor, _libre_pres({680.0f, 0.0f, 340.0f}));

  // --- Renseignement : la MSR ennemie, un poste de collecte ennemi ---
  const std::vector<glm::vec3> msr = lo->camp(Unite::KOSTRAVA).msr;
  // Three points are the minimum because msr[2] is read further down for the truck.
  if (msr.size() < 3) {
    _note(RENSEIGNEMENT, false, formater("(MSR ennemie de %d point(s))", static_cast<long>(msr.size())));
    co_return;
  }
  _teleporter(*ombres, _libre_pres(msr[msr.size() / 2] + glm::vec3(-380.0f, 0.0f, 0.0f)));
  co_await _jeu(1.2);
  if (!tenu()) co_return perdu({RENSEIGNEMENT});
  const bool msr_vue = sp->msr_suivie[Unite::ARVEL];
  // The Ombres leave before the truck is created, so that it cannot be seen by them directly.
  _teleporter(*ombres, zone);
  const moteur::Lien<const Unite> camion = co_await _faire_au_pas("mulet", Unite::KOSTRAVA, msr[2], 0.0);
  if (!tenu()) co_return perdu({RENSEIGNEMENT});
  // The size of the list stands for "not found". The loop does not stop at the first match, so
  // with several quarries the last one is kept.
  std::size_t ig = lo->gisements.size();
  for (std::size_t i = 0; i < lo->gisements.size(); ++i)
    if (lo->gisements[i].genre == "carriere") ig = i;
  if (ig == lo->gisements.size() || !camion) {
    _note(RENSEIGNEMENT, false, formater("(carrière %s, camion ennemi %s)", ig != lo->gisements.size(), camion.valide()));
    if (camion) _scene(Scene::retirer, {camion.get()});
    co_return;
  }
  const glm::vec3 poste = lo->gisements[ig].pos;
  const std::string nom_poste = lo->gisements[ig].nom.empty() ? std::string("?") : lo->gisements[ig].nom;
  _teleporter(*tarkan, _libre_pres(poste + glm::vec3(10.0f, 0.0f, 0.0f)));
  // The result of the wait is not tested: if the post is not occupied in time, the flags read
  // later decide the check.
  co_await attendre([&lo, ig] { return lo && ig < lo->gisements.size() && lo->gisements[ig].occupant == 1; }, 4.0, 0.1);
  if (!tenu()) co_return perdu({RENSEIGNEMENT});
  _teleporter(*ombres, _libre_pres(poste + glm::vec3(-430.0f, 0.0f, 0.0f)));
  co_await _jeu(1.2);
  if (!tenu()) co_return perdu({RENSEIGNEMENT});
  // A reference into a live component, so it is read at once, with no wait between this line and
  // the search.
  const auto& reperes = sp->postes_reperes[Unite::ARVEL];
  const bool poste_vu = std::find(reperes.begin(), reperes.end(), ig) != reperes.end();
  _teleporter(*ombres, zone);
  co_await _jeu(0.8);
  if (!tenu()) co_return perdu({RENSEIGNEMENT});
  const bool camion_vu = camion && camion->visible_pour[Unite::ARVEL];
  const bool tarkan_vu = tarkan->visible_pour[Unite::ARVEL];
  // Aucun de nos capteurs ne les atteint : ils ne sont vus que par le renseignement.
  bool personne = true;
  // Looks for one of our living units with an active sensor whose range covers the Tarkan or the
  // truck. Only distance is compared, not line of sight, so a unit masked by relief still cancels
  // the proof. That is the strict side for this test.
  for (const Unite* u : unites(Unite::ARVEL)) {
    if (!u->vivant || !u->capteur_actif) continue;
    const double r = vi->portee_capteurs(*u);
    if (sol(u->position(), tarkan->position()) <= r || (camion && sol(u->position(), camion->position()) <= r))
      personne = false;
  }
  // The truck was made for this trial and is removed here; its visibility has already been copied
  // into camion_vu.
  if (camion) _scene(Scene::retirer, {camion.get()});
  _note(RENSEIGNEMENT, msr_vue && poste_vu && camion_vu && tarkan_vu && personne,
        formater("(MSR repérée %s, camion ennemi suivi %s ; poste « %s » repéré %s, son Tarkan suivi %s ; aucun de nos "
                 "capteurs à portée %s)",
                 msr_vue, camion_vu, nom_poste, poste_vu, tarkan_vu, personne));
  _teleporter(*tarkan, _libre_pres({650.0f, 0.0f, 300.0f}));
}

}  // namespace jeu
