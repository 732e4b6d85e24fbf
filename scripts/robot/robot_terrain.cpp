// Scénario du terrain tactique : crêtes et talus, bois et maisons, vitesses et gués, hauteurs et le
// calque « terrain » du HUD, puis l'ordinateur qui tient une position à couvert.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "moteur/base/horloges.h"
#include "moteur/base/journal.h"
#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/noyau/image.h"
#include "moteur/ui/bouton.h"
#include "moteur/ui/controle.h"
#include "scripts/ecran_base/base_arriere.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/champ_vue.h"
#include "scripts/combat/consignes.h"
#include "scripts/combat/ia_kostrava.h"
#include "scripts/combat/ordre.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/interface/interface.h"
#include "scripts/robot/robot.h"
#include "scripts/robot/robot_outils.h"

namespace jeu {

namespace {
using moteur::PI;
// Reference ground for the trials: damage, speed and detection measured here are the "no cover"
// values that the others are divided by. The y of 0 is a placeholder, since callers pass the point
// through libre_proche first.
constexpr glm::vec3 CHAMP_OUVERT{-560.0f, 0.0f, 260.0f};
constexpr glm::vec3 CHAMP_OUVERT_PIED{-560.0f, 0.0f, 290.0f};
constexpr glm::vec3 RANGEMENT{-680.0f, 0.0f, 300.0f};
// The infantry variants lie 30 m and 20 m from the vehicle points, which keeps a squad from being
// placed on top of a tank.
constexpr glm::vec3 RANGEMENT_PIED{-680.0f, 0.0f, 320.0f};

glm::vec3 plus_haut(glm::vec3 p, double h) { return p + glm::vec3(0.0f, static_cast<float>(h), 0.0f); }
std::string pos_texte(glm::vec3 p) { return moteur::formater("(%.0f, %.0f, %.0f)", p.x, p.y, p.z); }
// Null for an empty list; stored in a link by the trials, it becomes an empty link that their
// first test catches.
const Unite* premiere(const std::vector<const Unite*>& v) { return v.empty() ? nullptr : v.front(); }
}  // namespace

// --- Petits outils du scénario ---

std::string RobotEssai::_couvert_en(glm::vec3 p) const {
  // Names the cover at a point from the terrain grid alone, without consulting a unit. An empty
  // text means open ground, and also a terrain that is not ready.
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!t || t->occ.empty()) return "";
  const int i = t->_idx(p.x, p.z);
  const std::uint8_t f = t->occ[i];
  // talus_pres shares the index of occ, and a value of 0 or more means a bank is near. The cell on
  // the bank itself is excluded, since standing on top gives no shelter. The bank is tested before
  // the wood, so a cell with both is reported as "talus".
  if (!t->talus_pres.empty() && t->talus_pres[i] >= 0 && !(f & Terrain::F_TALUS)) return "talus";
  if (f & Terrain::F_BOIS) return "bois";
  return "";
}

double RobotEssai::_cap_a_plat(glm::vec3 p) const {
  const Terrain* t = jeu ? jeu->terrain().get() : nullptr;
  if (!t) return 0.0;
  // Height differences taken over 6 m on each axis give the direction of the slope. Turning that
  // vector a quarter turn gives a heading along the contour line, neither up nor down. With ground
  // rising towards +x, the result points along +z, a heading of pi.
  const double gx = t->hauteur(p.x + 3.0, p.z) - t->hauteur(p.x - 3.0, p.z);
  const double gz = t->hauteur(p.x, p.z + 3.0) - t->hauteur(p.x, p.z - 3.0);
  double dx = -gz, dz = gx;
  const double l = std::hypot(dx, dz);
  // On flat ground the vector is too short to be normalised, so the unit simply faces +x.
  if (l < 0.001) {
    dx = 1.0;
    dz = 0.0;
  } else {
    dx /= l;
    dz /= l;
  }
  // Heading 0 looks towards -z, hence the two minus signs: facing +x comes out as -pi/2, the value
  // used by the trials for a unit looking east.
  return std::atan2(-dx, -dz);
}

// Places the unit at the point and returns its top speed there divided by the speed in its data:
// 12 against 8 gives 1.5. The unit stays where it was put, so two calls for one unit must follow
// each other. Without a heading it is turned along the contour, which keeps slope out of the
// result.
double RobotEssai::_facteur_vitesse(const Unite& u, glm::vec3 p, std::optional<double> cap) {
  _poser(u, p, cap ? *cap : _cap_a_plat(p));
  // En avant, pour la pente : par la mise en scène, que le rejeu refait.
  _scene(Scene::allure, {&u}, 1.0);
  const double base = u.donnees ? u.donnees->vitesse : 0.0;
  // The floor of 0.01 avoids a division by zero for a unit without data; the factor is then far
  // out of range and the check fails.
  return u.vitesse_max() / std::max(0.01, base);
}

// Sends an order for one unit through the same entry as other orders, with the side taken from the
// unit, so it serves for either camp. Nothing happens on the spot: the order takes effect when the
// simulation next advances.
void RobotEssai::_envoyer(const Unite& u, Ordre::Genre genre, std::vector<glm::vec3> points) {
  if (!jeu) return;
  Ordre o;
  o.genre = genre;
  o.camp = u.camp;
  o.unites = {moteur::Lien<const Unite>(&u)};
  o.points = std::move(points);
  soumettre(std::move(o));
}

void RobotEssai::_garer_drone(const Unite& g, glm::vec3 p) {
  if (!jeu || !jeu->terrain()) return;
  _teleporter(g, jeu->terrain()->libre_proche(p));
  // The order to go to its own new position replaces the earlier one, which would send the drone
  // back over the Tarkan. It is read after the teleport for that reason.
  _envoyer(g, Ordre::Genre::aller, {g.position()});
}

// --- Cadre ---

moteur::Tache<> RobotEssai::_terrain_tactique() {
  // Starts a quick battle from the base screen, reads what must be seen before the adversary is
  // stopped, then runs the trials one after another. They share the same Bastion, Ombres, Furet
  // and Tarkan, and each one places again what it needs. Enemy sensors stay off between trials; a
  // trial that needs an enemy observer switches it on and off itself.
  _annoncer(CONTROLES.at("_terrain_tactique"));
  moteur::Arbre& a = *arbre();
  {
    // The screen identifier is taken before the click, so that the wait can tell the battle screen
    // from the one being left.
    const std::uint64_t id = a.id_ecran_courant();
    BaseArriere* B = ecran_base();
    if (B && B->btn_rapide()) co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*B->btn_rapide()));
    if (!co_await _attendre_combat(id)) {
      _note("Terrain : partie rapide", false, "(la carte ne s'est pas chargée)");
      co_return;
    }
  }
  co_await _reel(1.0);
  if (!jeu || !jeu->terrain()) {
    _note("Terrain : partie rapide", false, "(la carte ne s'est pas chargée)");
    co_return;
  }
  // Ceux qui tiennent une position, avant que rien ne bouge.
  std::vector<std::string> a_couvert;
  int gardes = 0;
  // Counts living enemy units ordered to hold, and looks up cover at their assigned post, not at
  // their present position. This must come before the adversary is cut and units are moved. The
  // note is written only at the end, from the texts kept here.
  for (const Unite* u : jeu->liste_unites()) {
    const RoleConsignes* c = u->consignes();
    if (u->camp != Unite::KOSTRAVA || !u->vivant || !c || c->consigne != "tenir") continue;
    ++gardes;
    const std::string n = _couvert_en(u->poste);
    if (!n.empty()) a_couvert.push_back(moteur::formater("%s (%s)", u->nom, n));
  }
  _couper_adversaire(false);
  _propre();

  {
    // The button must be visible while the layer is inactive and its legend hidden: folded, but
    // still within reach.
    const bool calque = jeu->champ_vue() && jeu->champ_vue()->calque_actif;
    const Interface* I = jeu->interface().get();
    const bool legende = I && I->lbl_terrain && I->lbl_terrain->visible();
    const bool bouton = I && I->btn_terrain && I->btn_terrain->visible();
    _note("Terrain : calque « terrain » replié par défaut (bouton discret, rien n'est dessiné)",
          !calque && !legende && bouton, moteur::formater("(calque %s, légende %s)", calque, legende));
  }

  // Vision is suspended for the three wide views and restored straight after them, before the
  // trials, which depend on it.
  if (jeu->vision()) _scene(Scene::vision_active, {}, 0.0, false);
  co_await vue({0.0f, 0.0f, 0.0f}, 1250.0, -PI / 2.0);
  co_await _reel(1.2);
  co_await capture("terrain_vue_ensemble");
  co_await vue({-235.0f, 0.0f, -230.0f}, 520.0, -PI / 2.0 + 0.6);
  co_await _reel(0.8);
  co_await capture("terrain_crete_de_varenne");
  co_await vue({470.0f, 0.0f, 300.0f}, 420.0, -PI / 2.0 - 0.5);
  co_await _reel(0.8);
  co_await capture("terrain_mont_sarrat");
  if (jeu && jeu->vision()) _scene(Scene::vision_active, {}, 0.0, true);

  // Enemy units whose sensor is switched off, kept as links because some may be gone when the
  // sensors are restored at the end. With every enemy blind, a trial knows which observer caused a
  // detection.
  std::vector<moteur::Lien<const Unite>> coupes;
  if (jeu && jeu->terrain()) {
    const glm::vec3 loin = jeu->terrain()->libre_proche({700.0f, 0.0f, -650.0f});
    for (const Unite* u : jeu->liste_unites()) {
      if (u->camp != Unite::KOSTRAVA || !u->vivant) continue;
      _scene(Scene::capteur, {&*u}, 0.0, false);
      coupes.emplace_back(u);
      // Enemy drones are also sent to a far corner of the map.
      if (u->type == "grive") _teleporter(*u, loin);
    }
  }

  co_await _crete_essai();
  co_await _talus_essai();
  co_await _bois_essai();
  co_await _maison_essai();
  co_await _vitesses_essai();
  co_await _gue_essai();
  co_await _hauteur_essai();
  co_await _calque_essai();

  std::string liste;
  for (const std::string& s : a_couvert) liste += (liste.empty() ? "" : ", ") + s;
  // One sheltered unit is enough, but there must be at least one unit holding a position; an empty
  // list does not pass.
  _note("Terrain : l'ordinateur se poste à couvert (talus, lisière) quand il tient une position",
        gardes > 0 && !a_couvert.empty(),
        moteur::formater("(%d unités tiennent la carrière, %d sur un couvert : %s)", gardes,
                         static_cast<int>(a_couvert.size()), liste));
  // The sensors cut at the start come back on for the units that still exist.
  for (const moteur::Lien<const Unite>& l : coupes)
    if (const Unite* u = l.get()) _scene(Scene::capteur, {&*u}, 0.0, true);
}

// --- Crêtes ---

moteur::Tache<> RobotEssai::_crete_essai() {
  if (_perdu(!jeu || !jeu->terrain())) co_return;
  moteur::Lien<const Unite> b = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> g = premiere(unites(Unite::ARVEL, "grive"));
  moteur::Lien<const Unite> k = _ennemi("tarkan");
  moteur::Lien<const Unite> f = _ennemi("furet");
  // The Furet is not required: it is used here only to switch its sensor off at the end, behind a
  // test.
  if (!b || !k || !g) {
    _note("Terrain : crête", false, "(Bastion, Grive ou Tarkan manquant)");
    co_return;
  }
  const Terrain& t = *jeu->terrain();
  // The two places lie on either side of the crest, 217 m apart along x and 10 m along z before
  // adjustment to free ground.
  const glm::vec3 pa = t.libre_proche({-345.0f, 0.0f, -215.0f});
  const glm::vec3 pc = t.libre_proche({-128.0f, 0.0f, -205.0f});
  const glm::vec3 rang = t.libre_proche(RANGEMENT);
  // Our other mobile units are parked far away so that the Bastion is the one whose view is
  // tested. Aircraft also receive an order to their new position, otherwise they would go on with
  // the old one.
  for (const Unite* u : jeu->liste_unites()) {
    if (u->camp != Unite::ARVEL || !u->vivant || u == b.get() || u->est_fixe()) continue;
    _teleporter(*u, rang);
    if (u->aerien) _envoyer(*u, Ordre::Genre::aller, {u->position()});
  }
  // Facing each other: -pi/2 looks east and pi/2 looks west. Neither can be missing the other
  // because it has its back turned.
  _poser(*b, pa, -PI / 2.0);
  _poser(*k, pc, PI / 2.0);
  // Enemy sensors were all cut earlier. Without this one, "the Bastion is not seen" would be true
  // whatever the relief.
  _scene(Scene::capteur, {&*k}, 0.0, true);
  _tir(true, false);
  co_await _jeu(1.5);
  if (_perdu(!jeu, !b || !k)) co_return;

  const double d = _dist2(b->position(), k->position());
  const bool ldv = t.ligne_de_vue(Terrain::oeil(*b), Terrain::point_vise(*k));
  const bool k_vu = k->visible_pour[Unite::ARVEL];
  const bool b_vu = b->visible_pour[Unite::KOSTRAVA];
  const ChampVue* cv = jeu->champ_vue().get();
  // The fog map is computed over several steps, and cells read too early would describe the old
  // position. The pointer is fetched again after the wait, because the battle may have changed
  // meanwhile.
  co_await attendre([this]() { return jeu && jeu->champ_vue() && jeu->champ_vue()->a_jour(); }, 5.0, 0.1);
  if (_perdu(!jeu, !b || !k)) co_return;
  cv = jeu->champ_vue().get();
  const bool derriere = cv && cv->case_vue(k->position());
  glm::vec3 devant = b->position() + glm::vec3(60.0f, 0.0f, 0.0f);
  // Looks every 30 degrees, starting from the east, for a point 60 m away that is outside woods
  // and in plain sight of the Bastion. It is the control: if this cell were dark too, the dark
  // cell behind the crest would prove nothing.
  for (int i = 0; i < 12; ++i) {
    const double an = 2.0 * PI * i / 12.0;
    glm::vec3 q = b->position() + v3(std::cos(an) * 60.0, 0.0, std::sin(an) * 60.0);
    q.y = t.hauteur_sol(q.x, q.z);
    if (t.dans_bois(q.x, q.z) || !t.ligne_de_vue(Terrain::oeil(*b), plus_haut(q, 2.0))) continue;
    devant = q;
    break;
  }
  const bool vu_devant = cv && cv->case_vue(devant);
  // Diagnostic trace only; nothing in the checks depends on it.
  if (cv) {
    auto it = cv->_vues.find(b->id());
    const std::string vue_b = it == cv->_vues.end() ? "aucune" : pos_texte(it->second.pos);
    moteur::journal(moteur::formater(
        "champ de vue : prêt %s, file %d, tâche %s, vues %d, balayages %d échantillons %d, bs %s / %s, case bs %s",
        cv->relief_pret, static_cast<int>(cv->_file.size()), cv->balayage_en_cours(),
        static_cast<int>(cv->_vues.size()), cv->mesures.balayages, cv->mesures.echantillons,
        pos_texte(b->position()), vue_b, cv->case_vue(b->position())));
  }
  // Shows that the Tarkan's cell lies within sensor range, so that darkness there comes from the
  // relief and not from distance.
  const bool dans_cercle = jeu->vision() && d <= jeu->vision()->portee_capteurs(*b);
  selectionner({b.get()});
  co_await vue((b->position() + k->position()) * 0.5f + glm::vec3(0.0f, 0.0f, 40.0f), 330.0, -PI / 2.0 + 0.75);
  _propre();
  co_await _reel(0.5);
  co_await capture("terrain_crete_masque");
  if (_perdu(!jeu, !b || !k || !g)) co_return;
  // Being closer than the firing range is part of the condition: it rules out distance as the
  // reason for not seeing.
  _note(moteur::formater("Terrain : une crête bloque la vue (ni l'un ni l'autre ne se voient à %d m, portée %d m)", d,
                         b->portee_tir()),
        !ldv && !k_vu && !b_vu && d < b->portee_tir(),
        moteur::formater("(ligne de vue %s, Tarkan vu %s, Bastion vu %s)", ldv, k_vu, b_vu));
  _note("Terrain : brouillard par le relief — le sol derrière la crête reste sombre dans le cercle des capteurs",
        dans_cercle && !derriere && vu_devant,
        moteur::formater("(dans le cercle %s, derrière la crête vu %s, devant vu %s)", dans_cercle, derriere,
                         vu_devant));

  // The drone is dropped 40 m west of the Tarkan and ordered above it, so the target becomes known
  // while the crest still hides it from the Bastion.
  _teleporter(*g, k->position() + glm::vec3(-40.0f, 0.0f, 0.0f));
  _envoyer(*g, Ordre::Genre::aller, {k->position()});
  const auto tarkan_vu = [k]() { return k && k->visible_pour[Unite::ARVEL]; };
  const bool par_drone = co_await attendre(tarkan_vu, 4.0, 0.1);
  if (_perdu(!jeu, !b || !k || !g)) co_return;
  const double t0 = b->a_tire_depuis;
  co_await _jeu(6.0);
  if (_perdu(!jeu, !b || !k || !g)) co_return;
  // a_tire_depuis grows with time and falls back when the unit fires. From 10, six quiet seconds
  // lead to 16, a gain of 6; a shot after two seconds would leave it near 4, a negative gain. The
  // threshold of 5.9 absorbs the step length, and there must be no target either.
  const bool retenu = b->a_tire_depuis - t0 >= 5.9 && !b->cible_tir;
  co_await capture("terrain_crete_drone_voit_tir_impossible");
  _note("Terrain : repéré par un drone, le Tarkan derrière la crête ne peut pas être pris au tir direct",
        par_drone && retenu,
        moteur::formater("(vu grâce au drone %s, le Bastion n'a pas tiré en 6 s %s)", par_drone, retenu));
  _garer_drone(*g, RANGEMENT);

  // Une position dégagée pour le Tarkan, la plus proche de la sienne.
  glm::vec3 trouve = Terrain::AUCUN_POINT;
  double meilleure = 1e18;
  // Tests 72 directions, 5 degrees apart, at three distances, so 216 points. It keeps the valid
  // one nearest to the Tarkan's present position.
  for (int i = 0; i < 72; ++i) {
    const double an = 2.0 * PI * i / 72.0;
    for (double r : {200.0, 250.0, 300.0}) {
      glm::vec3 q = b->position() + v3(std::cos(an) * r, 0.0, std::sin(an) * r);
      // Woods and the surroundings of a bank are rejected because they give cover, and this trial
      // wants a plain exposed target.
      if (!t.roulable(q, Terrain::CHENILLES) || t.dans_bois(q.x, q.z)) continue;
      if (!t.talus_pres.empty() && t.talus_pres[t._idx(q.x, q.z)] >= 0) continue;
      q.y = t.hauteur(q.x, q.z);
      // Sight is needed both ways, with 2.2 m as the height of the target and 3 m as that of the
      // eye. One direction alone could pass over a fold in the ground that blocks the other.
      if (!t.ligne_de_vue(Terrain::oeil(*b), plus_haut(q, 2.2)) ||
          !t.ligne_de_vue(plus_haut(q, 3.0), Terrain::point_vise(*b)))
        continue;
      const double dq = _dist2(q, k->position());
      if (dq < meilleure) {
        meilleure = dq;
        trouve = q;
      }
    }
  }
  // trouve keeps its "no point" value when the search fails; the check then fails without the
  // Tarkan being moved.
  const bool degage = !Terrain::est_aucun_point(trouve);
  bool tir = false;
  if (degage) {
    _poser(*k, trouve, PI / 2.0);
    const double pv0 = k->pv;
    // Either sign will do: the Bastion fired within the last 0.5 s, or the Tarkan has lost health
    // since it was placed. Health covers a shot that falls between two polls.
    const auto tire = [b, k, pv0]() { return b && k && (b->a_tire_depuis <= 0.5 || k->pv < pv0); };
    tir = co_await attendre(tire, 15.0, 0.1);
  }
  _note("Terrain : sans crête entre eux, le Tarkan est vu et pris pour cible", degage && tir,
        moteur::formater("(position dégagée trouvée %s, tir %s)", degage, tir));
  if (_perdu(!jeu)) co_return;
  _tir(false, false);
  // The duel may have hurt both, and the next trials use them again, so health is put back to its
  // maximum and the enemy sensors go off.
  for (const Unite* u : {b.get(), k.get()})
    if (u) _scene(Scene::sante, {&*u}, u->pv_max, false);
  if (k) _scene(Scene::capteur, {&*k}, 0.0, false);
  if (f) _scene(Scene::capteur, {&*f}, 0.0, false);
}

// --- Talus ---

moteur::Tache<> RobotEssai::_talus_essai() {
  if (_perdu(!jeu || !jeu->terrain())) co_return;
  moteur::Lien<const Unite> b = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> o = premiere(unites(Unite::ARVEL, "ombres"));
  moteur::Lien<const Unite> k = _ennemi("tarkan");
  const Terrain& t = *jeu->terrain();
  bool choisi = false;
  glm::vec2 m{0.0f}, n{0.0f};
  // Looks for a bank that suits the measurement: at least 50 m long, open ground on both sides,
  // and a clear line between the firing point and the shelter. m is its middle and n the unit
  // normal pointing to the sheltered side.
  for (const Talus& s : t.talus) {
    const glm::vec2 ab = s.b - s.a;
    const float l = glm::length(ab);
    if (l < 50.0f) continue;
    const glm::vec2 dir = ab / l;
    const glm::vec2 mm = (s.a + s.b) * 0.5f, nn{dir.y, -dir.x};
    bool rate = false;
    for (float sg : {-1.0f, 1.0f})
      for (float dd : {6.0f, 40.0f, 100.0f, 160.0f}) {
        const glm::vec2 q = mm + nn * (sg * dd);
        if (t.dans_bois(q.x, q.y) || t.est_eau(q.x, q.y) || std::abs(q.x) > 700.0f || std::abs(q.y) > 700.0f)
          rate = true;
      }
    if (rate) continue;
    const glm::vec2 tir = mm - nn * 160.0f, der = mm + nn * 6.0f;
    // With the line of sight blocked by relief, the loss of damage could not be put down to the
    // bank alone.
    if (!t.ligne_de_vue(v3(tir.x, t.hauteur_sol(tir.x, tir.y) + 3.0, tir.y),
                        v3(der.x, t.hauteur_sol(der.x, der.y) + 2.2, der.y)))
      continue;
    m = mm;
    n = nn;
    choisi = true;
    break;
  }
  if (!choisi || !b || !o || !k) {
    _note("Terrain : talus", false, choisi ? "(Bastion, Ombres ou Tarkan manquant)" : "(aucun talus d'essai trouvé)");
    co_return;
  }
  const glm::vec3 n3{n.x, 0.0f, n.y};
  const glm::vec3 m3 = _sol_vers({m.x, 0.0f, m.y});
  const glm::vec3 derriere = _sol_vers(m3 + n3 * 6.0f);
  const glm::vec3 tireur = _sol_vers(m3 - n3 * 160.0f);
  // Gives a heading towards -n, where the shooter stands. Adding pi turns the Tarkan towards the
  // Bastion.
  const double cap_tireur = std::atan2(n.x, n.y);
  _poser(*b, derriere, cap_tireur);
  _poser(*k, tireur, cap_tireur + PI);
  const double abri = _degats_moyens(*b, k->position(), k.get());
  // Copied at once, because the next damage measurement on the same unit replaces the recorded
  // cover.
  const auto couv_abri = b->dernier_couvert;
  const glm::vec3 ouvert = t.libre_proche(CHAMP_OUVERT);
  _poser(*b, ouvert, cap_tireur);
  // Same shooter, same heading and nearly the same distance, 160 m against 166 m, so that cover is
  // the main difference between the two figures.
  const double decouvert = _degats_moyens(*b, ouvert - n3 * 160.0f, k.get());
  const auto couv_ouvert = b->dernier_couvert;
  _poser(*b, derriere, cap_tireur + PI);
  // The shot now comes from the sheltered side and the Bastion is turned to face it. The bank is
  // no longer between them, so the ratio should return to 1.
  const double meme_cote = _degats_moyens(*b, derriere + n3 * 160.0f, k.get());
  // Damage under cover divided by damage in the open: 20 against 40 gives 0.5, a reduction of
  // half. The floor of 0.01 avoids dividing by zero.
  const double r_vehicule = abri / std::max(0.01, decouvert);
  const double r_meme = meme_cote / std::max(0.01, decouvert);
  // The offset of 8 m runs along the bank, at right angles to n, so the squad stays behind it
  // without overlapping the tank.
  _poser(*o, derriere + glm::vec3(-n.y, 0.0f, n.x) * 8.0f, cap_tireur);
  const double pied_abri = _degats_moyens(*o, k->position(), k.get());
  _poser(*o, ouvert + glm::vec3(0.0f, 0.0f, 30.0f), cap_tireur);
  const double pied_ouvert = _degats_moyens(*o, o->position() + n3 * 160.0f, k.get());
  const double r_pied = pied_abri / std::max(0.01, pied_ouvert);
  // The measurements moved both units; they are put back for the picture, the tank behind the bank
  // and the squad away from it.
  _poser(*b, derriere, cap_tireur);
  _poser(*o, t.libre_proche(RANGEMENT_PIED), 0.0);
  selectionner({b.get()});
  co_await vue(derriere - n3 * 4.0f, 95.0, std::atan2(-n.x, -n.y) + 0.35);
  _propre();
  co_await _reel(3.0);
  co_await capture("terrain_char_derriere_talus");
  // The ratios alone could come from another effect, so the recorded cover must also read "talus"
  // behind the bank and be empty in the open.
  _note("Terrain : talus — véhicule derrière −50 %, infanterie −40 %, rien si le tireur est du même côté",
        std::abs(r_vehicule - 0.5) < 0.06 && std::abs(r_pied - 0.6) < 0.07 && std::abs(r_meme - 1.0) < 0.1 &&
            couv_abri.second == "talus" && couv_ouvert.second.empty(),
        moteur::formater("(Bastion : %.0f derrière contre %.0f à découvert = ×%.2f ; même côté ×%.2f ; Ombres ×%.2f)",
                         abri, decouvert, r_vehicule, r_meme, r_pied));

  if (_perdu(!jeu || !jeu->terrain())) co_return;
  const Terrain& t2 = *jeu->terrain();
  // Start and goal face each other across the bank, 40 m on each side, so the straight way crosses
  // it after 40 m.
  const glm::vec3 depart = _sol_vers(m3 + n3 * 40.0f), arrivee = _sol_vers(m3 - n3 * 40.0f);
  const std::vector<glm::vec3> roues = t2.chemin(depart, arrivee, Terrain::ROUES);
  const std::vector<glm::vec3> chenilles = t2.chemin(depart, arrivee, Terrain::CHENILLES);
  const double l_roues = _longueur(depart, roues), l_chenilles = _longueur(depart, chenilles);
  bool traverse = false;
  glm::vec3 p0 = depart;
  for (const glm::vec3& p : roues) {
    // Each leg of the wheeled route is sampled at 20 points, both ends included since i runs from
    // 0 to 19 over 19: a leg of 38 m is looked at every 2 m. Path points alone would miss a
    // crossing between two of them.
    for (int i = 0; i < 20 && !traverse; ++i) {
      const glm::vec3 q = p0 + (p - p0) * (i / 19.0f);
      if (t2.drapeaux(q.x, q.z) & Terrain::F_TALUS) traverse = true;
    }
    p0 = p;
  }
  // The tracked route must consist of one point, the goal itself, which means a straight line over
  // the bank. The wheeled one must be more than 10 m longer and not touch the bank.
  _note("Terrain : talus infranchissable aux roues sauf par les brèches (les chenilles passent)",
        !roues.empty() && !traverse && l_roues > l_chenilles + 10.0 && chenilles.size() == 1,
        moteur::formater("(roues : %d m par une brèche, chenilles : %d m tout droit)", l_roues, l_chenilles));
}

// --- Bois ---

moteur::Tache<> RobotEssai::_bois_essai() {
  if (_perdu(!jeu || !jeu->terrain())) co_return;
  moteur::Lien<const Unite> b = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> k = _ennemi("tarkan");
  moteur::Lien<const Unite> f = _ennemi("furet");
  const Terrain& t = *jeu->terrain();
  bool choisi = false;
  glm::vec3 cible{0.0f}, o150{0.0f}, o300{0.0f}, loin{0.0f}, dir{0.0f};
  // A wood is stored as centre x, centre z and radius, in the x, y and z of the vector.
  for (const glm::vec3& w : t.bois) {
    const glm::vec3 c{w.x, 0.0f, w.y};
    // The edge is taken at 92 % of the radius. For a radius of 100 m it lies at 92 m, the
    // sheltered point at 78 m from the centre and the point on the far side at 117 m.
    const double re = 0.92 * w.z;
    for (int i = 0; i < 24 && !choisi; ++i) {
      const double an = 2.0 * PI * i / 24.0;
      const glm::vec3 d = v3(std::cos(an), 0.0, std::sin(an));
      const glm::vec3 p = _sol_vers(c + d * static_cast<float>(re - 14.0));
      // The observer's two places, 150 m and 300 m outwards from the sheltered point. Both must
      // see it, so that the difference between them comes from the detection radius and not from
      // the relief.
      const glm::vec3 q1 = _sol_vers(p + d * 150.0f), q2 = _sol_vers(p + d * 300.0f);
      bool rate = false;
      for (const glm::vec3& q : {q1, q2}) {
        if (!t.roulable(q, Terrain::ROUES) || t.dans_bois(q.x, q.z) || std::abs(q.x) > 720.0f ||
            std::abs(q.z) > 720.0f ||
            !t.ligne_de_vue(v3(q.x, t.hauteur_sol(q.x, q.z) + 3.0, q.z), v3(p.x, t.hauteur_sol(p.x, p.z) + 2.2, p.z)))
          rate = true;
      }
      const glm::vec3 l = _sol_vers(c - d * static_cast<float>(re + 25.0));
      if (rate || !t.dans_bois(p.x, p.z) || !t.roulable(l, Terrain::ROUES) || t.dans_bois(l.x, l.z)) continue;
      cible = p;
      o150 = q1;
      o300 = q2;
      loin = l;
      dir = d;
      choisi = true;
    }
    if (choisi) break;
  }
  if (!choisi || !b || !k || !f) {
    _note("Terrain : bois", false, choisi ? "(Bastion, Tarkan ou Furet manquant)" : "(aucun bois d'essai trouvé)");
    co_return;
  }
  // Heading from the sheltered point towards the shooter; it is kept for the reference shot.
  const double cap = std::atan2(-(o150.x - cible.x), -(o150.z - cible.z));
  _poser(*b, cible, cap);
  _poser(*k, o150, 0.0);
  const double dans = _degats_moyens(*b, k->position(), k.get());
  const auto couv = b->dernier_couvert;
  const glm::vec3 ouvert = t.libre_proche(CHAMP_OUVERT);
  _poser(*b, ouvert, cap);
  // The shooter is given the same offset from the target as in the wood, so distance and angle of
  // attack are identical and the ratio measures the trees.
  const double dehors = _degats_moyens(*b, ouvert + (o150 - cible), k.get());
  const double r = dans / std::max(0.01, dehors);
  _note("Terrain : bois — −30 % de dégâts (troncs)", std::abs(r - 0.7) < 0.07 && couv.second == "bois",
        moteur::formater("(%.0f dans le bois contre %.0f à découvert = ×%.2f)", dans, dehors, r));

  _poser(*b, cible, 0.0);
  // The Tarkan leaves and the Furet's sensor comes on: it is now the one enemy observer meant to
  // see the Bastion.
  _poser(*k, t.libre_proche({700.0f, 0.0f, 650.0f}), 0.0);
  _scene(Scene::capteur, {&*f}, 0.0, true);
  _poser(*f, o300, 0.0);
  co_await _jeu(1.0);
  if (_perdu(!jeu, !b || !f)) co_return;
  const bool vu300 = b->visible_pour[Unite::KOSTRAVA];
  const double rayon = jeu->vision() ? jeu->vision()->rayon_detection(*f, *b) : 0.0;
  _poser(*f, o150, 0.0);
  co_await _jeu(1.0);
  if (_perdu(!jeu, !b || !f)) co_return;
  const bool vu150 = b->visible_pour[Unite::KOSTRAVA];
  // Moving 30 m outwards takes the Bastion from 14 m inside the edge to 16 m outside it. The Furet
  // returns to the far point, about 270 m away now. Being seen there shows that the wood, and not
  // the range, hid it the first time.
  _poser(*b, cible + dir * 30.0f, 0.0);
  _poser(*f, o300, 0.0);
  co_await _jeu(1.0);
  if (_perdu(!jeu, !b || !f)) co_return;
  const bool vu_hors = b->visible_pour[Unite::KOSTRAVA];
  const double vision_f = f->donnees ? f->donnees->vision : 0.0;
  // Three sightings and the computed radius must agree: hidden at 300 m, seen at 150 m, seen again
  // once outside. The radius must equal the Furet's vision times the wood factor, within 1 m.
  _note(moteur::formater("Terrain : dans un bois, repéré à 40 %% de la distance normale (Furet : %d m au lieu de %d)",
                         rayon, vision_f),
        !vu300 && vu150 && vu_hors && std::abs(rayon - vision_f * Terrain::BOIS_REPERAGE) < 1.0,
        moteur::formater("(lisière : vu à 300 m %s, à 150 m %s ; hors du bois vu à 300 m %s)", vu300, vu150, vu_hors));

  _poser(*b, cible, 0.0);
  co_await vue(cible + dir * 60.0f, 180.0, std::atan2(dir.x, dir.z));
  _propre();
  co_await _reel(0.4);
  co_await capture("terrain_bois_lisiere");
  if (_perdu(!jeu || !jeu->terrain(), !b || !f)) co_return;

  // The Bastion goes to the opposite side, so the line to the Furet crosses the whole wood. For a
  // radius of 100 m the distance is about 150 + 78 + 117 = 345 m.
  _poser(*b, loin, 0.0);
  _poser(*f, o150, 0.0);
  co_await _jeu(1.0);
  if (_perdu(!jeu || !jeu->terrain(), !b || !f)) co_return;
  const double d = _dist2(b->position(), f->position());
  const bool vu = b->visible_pour[Unite::KOSTRAVA];
  // Lists the enemies whose sensor is on, with their distance and radius, so that an unexpected
  // sighting can be traced to its observer.
  for (const Unite* u : jeu->liste_unites()) {
    if (u->camp != Unite::KOSTRAVA || !u->vivant || !u->capteur_actif) continue;
    moteur::journal(moteur::formater("observateur %s à %.0f m, rayon %.0f, ldv %s", u->nom,
                                     _dist2(u->position(), b->position()),
                                     jeu->vision() ? jeu->vision()->rayon_detection(*u, *b) : 0.0,
                                     jeu->terrain()->voit(Terrain::profil(*u), Terrain::profil(*b))));
  }
  const bool ldv = jeu->terrain()->ligne_de_vue(Terrain::oeil(*f), Terrain::point_vise(*b));
  // The distance must stay under the Furet's vision, otherwise not being seen would prove nothing
  // about the trees.
  _note(moteur::formater("Terrain : on ne voit pas à travers plus de 40 m de bois (%d m, dans le rayon du Furet)", d),
        !vu && !ldv && d < vision_f, moteur::formater("(vu %s, ligne de vue %s)", vu, ldv));
  _scene(Scene::capteur, {&*f}, 0.0, false);

  _poser(*b, cible, 0.0);
  // Returns an empty text once the unit is gone, so the loop below can go on polling during its
  // waits without testing the link.
  auto lire = [b]() { return b ? Interface::etiquette_couvert(*b) : std::string(); };
  const bool marque = co_await attendre([&lire]() { return lire() == "bois"; }, 4.0, 0.1);
  // Starts from marque, so a label that did not appear cannot be called stable. Twenty readings at
  // 0.25 s cover 5 s, and a single different one is enough to fail.
  bool stable = marque;
  for (int i = 0; i < 20; ++i) {
    co_await _jeu(0.25);
    if (lire() != "bois") stable = false;
  }
  _note("Terrain : petite marque « bois » sur l'unité à couvert, stable (sans clignoter)", marque && stable,
        moteur::formater("(marque %s, stable 5 s %s)", marque, stable));
}

// --- Maisons ---

moteur::Tache<> RobotEssai::_maison_essai() {
  if (_perdu(!jeu || !jeu->terrain())) co_return;
  moteur::Lien<const Unite> o = premiere(unites(Unite::ARVEL, "ombres"));
  moteur::Lien<const Unite> k = _ennemi("tarkan");
  const Terrain& t = *jeu->terrain();
  bool choisi = false;
  glm::vec3 mur{0.0f}, tireur{0.0f};
  for (const Maison& m : t.maisons) {
    // Bell towers are left out; the trial looks for an ordinary house.
    if (m.clocher) continue;
    // Tries both long sides of the house. The wall point lies 3 m outside the wall, so 8 m from
    // the centre for a depth of 10 m. The shooter is 140 m away on the other side, which puts the
    // house between them.
    for (float s : {-1.0f, 1.0f}) {
      const glm::vec2 nn = glm::vec2(-std::sin(m.angle), std::cos(m.angle)) * s;
      const glm::vec2 pm = m.centre + nn * (m.taille.y * 0.5f + 3.0f), pt = m.centre - nn * 140.0f;
      const glm::vec3 qm = _sol_vers({pm.x, 0.0f, pm.y}), qt = _sol_vers({pt.x, 0.0f, pt.y});
      // The ground must be free for infantry at the wall and for the shooter opposite, and the
      // wall point must count as near a house, or no cover would apply.
      if (!t.point_libre(qm, Terrain::PIED) || !t.point_libre(qt) || !t.pres_maison(qm.x, qm.z)) continue;
      mur = qm;
      tireur = qt;
      choisi = true;
      break;
    }
    if (choisi) break;
  }
  if (!choisi || !o || !k) {
    _note("Terrain : maisons", false, choisi ? "(Ombres ou Tarkan manquant)" : "(aucune maison d'essai trouvée)");
    co_return;
  }
  _poser(*o, mur, 0.0);
  _poser(*k, tireur, 0.0);
  const bool cache = !t.ligne_de_vue(Terrain::oeil(*k), Terrain::point_vise(*o));
  // The damage is computed for a shot from that point even though the view is cut, so the
  // protection of the wall is measured apart from the line of sight.
  const double contre = _degats_moyens(*o, tireur, k.get());
  const auto couv = o->dernier_couvert;
  _poser(*o, t.libre_proche(CHAMP_OUVERT_PIED), 0.0);
  const double ouvert = _degats_moyens(*o, o->position() + glm::vec3(140.0f, 0.0f, 0.0f), k.get());
  const double r = contre / std::max(0.01, ouvert);
  // The cover recorded must be "maison": a bank or a wood next to the house could give a similar
  // ratio.
  _note("Terrain : une maison bloque la vue ; l'infanterie contre ses murs −50 %",
        cache && std::abs(r - 0.5) < 0.06 && couv.second == "maison",
        moteur::formater("(vue coupée par la maison %s ; %.0f contre %.0f = ×%.2f)", cache, contre, ouvert, r));
  _envoyer(*o, Ordre::Genre::aller, {t.libre_proche(RANGEMENT_PIED)});
}

// --- Vitesses ---

moteur::Tache<> RobotEssai::_vitesses_essai() {
  if (_perdu(!jeu || !jeu->terrain())) co_return;
  moteur::Lien<const Unite> fu = premiere(unites(Unite::ARVEL, "furet"));
  moteur::Lien<const Unite> b = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> o = premiere(unites(Unite::ARVEL, "ombres"));
  if (!fu || !b || !o) {
    _note("Terrain : vitesses", false, "(Furet, Bastion ou Ombres manquant)");
    co_return;
  }
  const Terrain& t = *jeu->terrain();
  const glm::vec3 route = _sol_vers(v3(-470.0, 0.0, t.route_z(-470.0)));
  const glm::vec3 champ = t.libre_proche(CHAMP_OUVERT);
  std::optional<glm::vec3> bois;
  // Looks for a wood whose centre is nearly flat and off the paths. A slope or a path has its own
  // effect on speed and would mix with that of the trees.
  for (const glm::vec3& w : t.bois) {
    const glm::vec3 c = _sol_vers({w.x, 0.0f, w.y});
    if (t.dans_bois(c.x, c.z) && t.point_libre(c, Terrain::ROUES) && t.pente(c.x, c.z) < 0.03 &&
        !t.sur_sentier(c.x, c.z)) {
      bois = c;
      break;
    }
  }
  const double f_route = _facteur_vitesse(*fu, route);
  const double b_route = _facteur_vitesse(*b, route);
  const double f_champ = _facteur_vitesse(*fu, champ);
  // Without a suitable wood the defaults are the opposite of what is expected, 1.0 where 0.5 is
  // wanted and 0.0 where 1.0 is wanted, so the check fails instead of passing by default.
  const double f_bois = bois ? _facteur_vitesse(*fu, *bois) : 1.0;
  const double o_bois = bois ? _facteur_vitesse(*o, *bois) : 0.0;

  const glm::vec2 h{-470.0f, -405.0f};
  std::optional<glm::vec3> flanc;
  // Walks round the hill centred on h, at 95 m, in steps of 10 degrees, until it finds a
  // tracked-vehicle spot on a slope above 0.15 that is free of wood, road, path and bank.
  for (int i = 0; i < 36; ++i) {
    const double an = 2.0 * PI * i / 36.0;
    const glm::vec3 q = _sol_vers(v3(h.x + std::cos(an) * 95.0, 0.0, h.y + std::sin(an) * 95.0));
    const std::uint8_t fl = t.drapeaux(q.x, q.z);
    if (fl & (Terrain::F_BOIS | Terrain::F_ROUTE | Terrain::F_SENTIER | Terrain::F_TALUS)) continue;
    if (t.pente(q.x, q.z) <= 0.15 || !t.point_libre(q, Terrain::CHENILLES)) continue;
    flanc = q;
    break;
  }
  double montee = 0.0, descente = 0.0, pente = 0.0;
  if (flanc) {
    // Heading from the flank to the centre of the hill, so uphill; adding pi at the same spot
    // gives the descent. The same ground serves both ways and only the direction changes.
    const double cap_montee = std::atan2(-(h.x - flanc->x), -(h.y - flanc->z));
    montee = _facteur_vitesse(*b, *flanc, cap_montee);
    descente = _facteur_vitesse(*b, *flanc, cap_montee + PI);
    pente = t.pente(flanc->x, flanc->z);
  }
  double o_sentier = 0.0;
  bool sentier_trouve = false;
  // Takes the first point that is really a path and neither road nor ford, since those surfaces
  // carry their own speed factors.
  for (const auto& s : t.sentiers) {
    for (const glm::vec2& p : s) {
      const glm::vec3 q = _sol_vers({p.x, 0.0f, p.y});
      const std::uint8_t fl = t.drapeaux(q.x, q.z);
      if ((fl & (Terrain::F_ROUTE | Terrain::F_GUE)) || !(fl & Terrain::F_SENTIER) || !t.point_libre(q, Terrain::PIED))
        continue;
      o_sentier = _facteur_vitesse(*o, q);
      sentier_trouve = true;
      break;
    }
    if (sentier_trouve) break;
  }
  auto pres = [](double v, double c, double e) { return std::abs(v - c) < e; };
  // The descent only has to lose nothing, hence a lower bound of 0.99. The climb has a wider
  // tolerance, 0.03, than the factors on level ground.
  _note("Terrain : vitesses — route +50 % roues / +20 % chenilles, bois −50 % véhicules (infanterie normale), montée "
        "−30 %, sentier +20 % à pied",
        pres(f_route, 1.5, 0.01) && pres(b_route, 1.2, 0.01) && pres(f_champ, 1.0, 0.01) && pres(f_bois, 0.5, 0.01) &&
            pres(o_bois, 1.0, 0.01) && pres(o_sentier, 1.2, 0.01) && pres(montee, 0.7, 0.03) && descente > 0.99,
        moteur::formater("(Furet : route ×%.2f, champ ×%.2f, bois ×%.2f ; Bastion : route ×%.2f, montée ×%.2f (pente "
                         "%.2f), descente ×%.2f ; Ombres : bois ×%.2f, sentier ×%.2f)",
                         f_route, f_champ, f_bois, b_route, montee, pente, descente, o_bois, o_sentier));

  double decalage = 0.0;
  // Looks for a line parallel to the road, at 45, 60 or 75 m on either side, free over 16 points
  // from x = -480 to -180. If none is found the offset stays at 0: the second run then repeats the
  // first and the comparison fails.
  for (double dz : {45.0, -45.0, 60.0, -60.0, 75.0, -75.0}) {
    bool ok = true;
    for (int i = 0; i < 16 && ok; ++i) {
      const double x = -480.0 + 20.0 * i;
      const glm::vec3 q = _sol_vers(v3(x, 0.0, t.route_z(x) + dz));
      if (!t.point_libre(q, Terrain::ROUES) ||
          (t.drapeaux(q.x, q.z) & (Terrain::F_BOIS | Terrain::F_ROUTE | Terrain::F_SENTIER | Terrain::F_TALUS)))
        ok = false;
    }
    if (ok) {
      decalage = dz;
      break;
    }
  }
  // Drives the Furet along the road shifted by dz and returns its mean speed. A coroutine lambda
  // keeps its captures in the closure, not in its own frame, so the closure must outlive the
  // waits; the first parameter is there to hold it. A unit or battle lost on the way gives 0.
  auto conduite = [this, fu](moteur::FermetureTenue, double dz) -> moteur::Tache<double> {
    if (!fu || !jeu || !jeu->terrain()) co_return 0.0;
    const Terrain& tt = *jeu->terrain();
    const double s = tt.route_dz(-480.0);
    // The direction of travel is (1, s), where s is the slope of the road's curve at that point,
    // so the Furet starts aligned with the road instead of losing time turning.
    _poser(*fu, _sol_vers(v3(-480.0, 0.0, tt.route_z(-480.0) + dz)), std::atan2(-1.0, -s));
    std::vector<glm::vec3> pts;
    for (int i = 1; i <= 20; ++i) {
      const double x = -480.0 + 20.0 * i;
      pts.push_back(_sol_vers(v3(x, 0.0, tt.route_z(x) + dz)));
    }
    _envoyer(*fu, Ordre::Genre::trajet, pts);
    // Four seconds to get up to speed are left out of the measurement. The mean is then taken over
    // 8 s in a straight line: 120 m gives 15 m/s.
    co_await _jeu(4.0);
    if (!fu) co_return 0.0;
    const glm::vec3 p0 = fu->position();
    co_await _jeu(8.0);
    if (!fu) co_return 0.0;
    const double v = _dist2(p0, fu->position()) / 8.0;
    moteur::journal(moteur::formater("conduite : décalage %.0f m, vitesse max %.1f, %.1f m/s", dz, fu->vitesse_max(), v));
    _scene(Scene::arreter, {&*fu}, 0.0, false);
    co_return v;
  };
  // Doubling the scale shortens the run for the player of the test but not the measurement, since
  // _jeu counts game time.
  arbre()->regler_echelle_temps(2.0);
  const double v_route = co_await conduite(moteur::tenue(conduite), 0.0);
  const double v_champ = co_await conduite(moteur::tenue(conduite), decalage);
  arbre()->regler_echelle_temps(1.0);
  // The margin of 25 % sits below the 50 % bonus of the road, which leaves room for bends and
  // uneven ground.
  _note("Terrain : en conduite réelle, le Furet roule nettement plus vite sur la route qu'à travers champs",
        v_route > 1.25 * v_champ, moteur::formater("(%.1f m/s sur la route, %.1f m/s dans les champs)", v_route, v_champ));
}

// --- Gués ---

moteur::Tache<> RobotEssai::_gue_essai() {
  if (_perdu(!jeu || !jeu->terrain())) co_return;
  moteur::Lien<const Unite> b = premiere(unites(Unite::ARVEL, "bastion"));
  if (!b || jeu->terrain()->gues.empty()) {
    _note("Terrain : gué", false, b ? "(aucun gué sur la carte)" : "(Bastion manquant)");
    co_return;
  }
  // A copy, because its name and centre are still read after the long crossing, when the battle
  // may be gone.
  const Gue gue = jeu->terrain()->gues.front();
  const glm::vec3 c{gue.centre.x, 0.0f, gue.centre.y};
  // Start and goal are 70 m on each side of the ford along x, adjusted to ground free for tracks.
  const glm::vec3 depart = jeu->terrain()->libre_proche(c - glm::vec3(70.0f, 0.0f, 0.0f), Terrain::CHENILLES);
  const glm::vec3 but = jeu->terrain()->libre_proche(c + glm::vec3(70.0f, 0.0f, 0.0f), Terrain::CHENILLES);
  _poser(*b, depart, -PI / 2.0);
  selectionner({b.get()});
  ordre_aller(but);
  // L'ordre s'exécute au pas suivant : la route est là après lui.
  co_await _jeu(0.1);
  if (_perdu(!jeu || !jeu->terrain(), !b)) co_return;
  // The computed route is examined before the drive. One point within 6 m of the bridge means that
  // the detour was preferred to the ford.
  bool par_pont = false;
  for (const glm::vec3& p : b->route)
    if (jeu->terrain()->sur_pont(p.x, p.z, 6.0)) par_pont = true;
  arbre()->regler_echelle_temps(3.0);
  // f_min starts well above a possible result, so a tank that does not enter the water fails the
  // test on 0.3.
  double f_min = 9.0, t_passe = 0.0;
  bool photo = false;
  // Follows the crossing every 0.25 s of game time, for at most 90 s. A loss of the unit or battle
  // leaves the loop, and the note after it still works because it relies on locals and a tested
  // link.
  for (; t_passe < 90.0; t_passe += 0.25) {
    co_await _jeu(0.25);
    if (!b || !jeu || !jeu->terrain()) break;
    const glm::vec3 p = b->position();
    if (jeu->terrain()->dans_eau_gue(p.x, p.z)) {
      f_min = std::min(f_min, b->vitesse_max() / std::max(0.01, b->donnees->vitesse));
      // One picture, taken once the tank is really moving in the water. Speed returns to normal
      // for the shot and then to 3; the pause is in real time and does not count in t_passe.
      if (!photo && b->vitesse > 0.5) {
        photo = true;
        arbre()->regler_echelle_temps(1.0);
        co_await vue(p + glm::vec3(0.0f, 0.0f, 30.0f), 90.0, PI);
        _propre();
        co_await _reel(0.3);
        co_await capture("terrain_gue");
        arbre()->regler_echelle_temps(3.0);
        if (!b) break;
      }
    }
    // The crossing is over when the tank is 40 m past the centre and its route is empty, so a halt
    // in mid-river is not taken for an arrival.
    if (b->position().x > c.x + 40.0f && b->route.empty()) break;
  }
  arbre()->regler_echelle_temps(1.0);
  const bool passe = b && b->position().x > c.x + 40.0f;
  _note("Terrain : gué — la rivière se passe loin du pont, à −70 %", passe && !par_pont && std::abs(f_min - 0.3) < 0.01,
        moteur::formater("(%s, rive est atteinte %s en %.0f s, vitesse dans le gué ×%.2f, par le pont %s)", gue.nom,
                         passe, t_passe, f_min, par_pont));
}

// --- Hauteurs ---

moteur::Tache<> RobotEssai::_hauteur_essai() {
  if (_perdu(!jeu || !jeu->terrain() || !jeu->vision())) co_return;
  moteur::Lien<const Unite> o = premiere(unites(Unite::ARVEL, "ombres"));
  moteur::Lien<const Unite> b = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> f = _ennemi("furet");
  if (!o || !b || !f) {
    _note("Terrain : hauteurs", false, "(Ombres, Bastion ou Furet manquant)");
    co_return;
  }
  const Terrain& t = *jeu->terrain();
  const glm::vec3 sommet = _sol_vers({470.0f, 0.0f, 330.0f});
  _scene(Scene::capteur, {&*f}, 0.0, true);
  // Sight, firing range and the distance at which it is spotted are read on open ground, then
  // again at the summit. No wait separates the two series, so position is the one thing that
  // changes for the Ombres.
  _poser(*o, t.libre_proche(CHAMP_OUVERT), 0.0);
  const double vue_bas = jeu->vision()->portee_capteurs(*o), tir_bas = o->portee_tir();
  const double rep_bas = jeu->vision()->rayon_detection(*f, *o);
  _poser(*o, sommet, 0.0);
  const double vue_haut = jeu->vision()->portee_capteurs(*o), tir_haut = o->portee_tir();
  const double rep_haut = jeu->vision()->rayon_detection(*f, *o);
  _scene(Scene::capteur, {&*f}, 0.0, false);
  auto rapport = [](double a, double b) { return a / std::max(0.01, b); };
  // Ratios are compared, not distances, so the check does not depend on the unit's own values: 400
  // m becoming 500 m gives 1.25. Being spotted from further away is the price of height and is
  // tested with the gains.
  _note(moteur::formater("Terrain : en hauteur (mont Sarrat, %d m au-dessus du relief) +25 %% de vue, +10 %% de portée, "
                         "repéré 25 %% plus loin",
                         t.relief_relatif(sommet.x, sommet.z)),
        std::abs(rapport(vue_haut, vue_bas) - 1.25) < 0.01 && std::abs(rapport(tir_haut, tir_bas) - 1.1) < 0.01 &&
            std::abs(rapport(rep_haut, rep_bas) - 1.25) < 0.01,
        moteur::formater("(vue %d → %d m, portée %d → %d m, repéré à %d → %d m)", vue_bas, vue_haut, tir_bas, tir_haut,
                         rep_bas, rep_haut));
  co_await vue(sommet + glm::vec3(0.0f, 0.0f, 60.0f), 230.0, 0.8 * PI);
  if (_perdu(!jeu || !jeu->terrain(), !o || !b)) co_return;
  selectionner({o.get()});
  _propre();
  co_await _reel(0.5);
  co_await capture("terrain_hauteur_mont_sarrat");
  if (_perdu(!jeu || !jeu->terrain(), !o || !b)) co_return;

  // The foot of the hill, 140 m south of the summit before adjustment to free ground.
  const glm::vec3 pied = jeu->terrain()->libre_proche({470.0f, 0.0f, 470.0f});
  _poser(*b, pied, 0.0);
  _poser(*o, pied + glm::vec3(20.0f, 0.0f, 0.0f), 0.0);
  // A move order goes to the current selection, so each unit is selected and ordered in turn
  // towards the same summit.
  selectionner({b.get()});
  ordre_aller(sommet);
  selectionner({o.get()});
  ordre_aller(sommet);
  arbre()->regler_echelle_temps(4.0);
  const auto au_sommet = [o, sommet]() { return o && _dist2(o->position(), sommet) < 15.0; };
  co_await attendre(au_sommet, 90.0, 0.5);
  // The wait above ends when the infantry arrives; six more seconds give the tank time to come as
  // near as it can.
  co_await _jeu(6.0);
  arbre()->regler_echelle_temps(1.0);
  if (_perdu(!jeu || !jeu->terrain(), !o || !b)) co_return;
  const double db = _dist2(b->position(), sommet), dobj = _dist2(o->position(), sommet);
  const bool raide = jeu->terrain()->drapeaux(b->position().x, b->position().z) & Terrain::F_RAIDE;
  // The tank must be stopped more than 45 m from the summit and not stand on a cell marked as too
  // steep. The infantry arriving within 15 m shows that the summit can be reached on foot.
  _note("Terrain : pentes très raides interdites aux chars (le Bastion reste au pied du mont Sarrat, le fantassin monte)",
        db > 45.0 && dobj < 15.0 && !raide, moteur::formater("(Bastion à %d m du sommet, Ombres à %d m)", db, dobj));
  _scene(Scene::arreter, {&*b}, 0.0, false);
  _scene(Scene::arreter, {&*o}, 0.0, false);
}

// --- Calque « terrain » ---

moteur::Tache<> RobotEssai::_calque_essai() {
  if (_perdu(!jeu || !jeu->terrain() || !jeu->champ_vue() || !jeu->interface())) co_return;
  moteur::Lien<const Unite> b = premiere(unites(Unite::ARVEL, "bastion"));
  moteur::Lien<const Unite> g = premiere(unites(Unite::ARVEL, "grive"));
  moteur::Lien<const Unite> k = _ennemi("tarkan");
  if (!b || !g || !k || !jeu->interface()->btn_terrain) {
    _note("Terrain : calque", false, "(Bastion, Grive, Tarkan ou bouton « Terrain » manquant)");
    co_return;
  }
  const Terrain& t = *jeu->terrain();
  _poser(*b, t.libre_proche({-330.0f, 0.0f, -170.0f}, Terrain::CHENILLES), -PI / 2.0);
  _poser(*k, t.libre_proche({-60.0f, 0.0f, -120.0f}, Terrain::CHENILLES), PI / 2.0);
  // The drone is placed over the Tarkan so that our side sees it: the layer needs a known enemy to
  // mark ground as exposed.
  _teleporter(*g, k->position());
  _envoyer(*g, Ordre::Genre::aller, {k->position()});
  const auto tarkan_vu = [k]() { return k && k->visible_pour[Unite::ARVEL]; };
  co_await attendre(tarkan_vu, 4.0, 0.1);
  if (_perdu(!jeu || !jeu->terrain(), !b || !g || !k)) co_return;
  const glm::vec3 loin = jeu->terrain()->libre_proche({690.0f, 0.0f, 640.0f});
  // The other mobile ground enemies are moved to a corner, which leaves the Tarkan as the threat
  // to compare with in the colour test below.
  for (const Unite* u : jeu->liste_unites())
    if (u->camp == Unite::KOSTRAVA && u->vivant && u != k.get() && !u->est_fixe() && !u->aerien) _teleporter(*u, loin);
  co_await _jeu(0.5);
  if (_perdu(!jeu || !jeu->vision() || !jeu->champ_vue() || !jeu->interface(), !b || !g || !k)) co_return;
  _scene(Scene::souvenirs, {&*k});
  selectionner({b.get()});
  co_await vue(b->position() + glm::vec3(90.0f, 0.0f, 10.0f), 640.0, -PI / 2.0 + 0.5);
  _propre();
  if (_perdu(!jeu || !jeu->champ_vue() || !jeu->interface() || !jeu->interface()->btn_terrain, !b)) co_return;

  // The update counter is read before the click, so a redraw that finishes during the click is not
  // missed.
  const int maj0 = jeu->champ_vue()->calque_maj;
  co_await _clic_bouton(*jeu->interface()->btn_terrain);
  const std::int64_t t0 = moteur::Horloges::monotone_us();
  const bool montre = co_await attendre(
      [this, maj0]() { return jeu && jeu->champ_vue() && jeu->champ_vue()->calque_maj > maj0; }, 8.0, 0.05);
  // Microseconds from a monotonic clock, brought to seconds; a change of the system time cannot
  // distort it. It starts after the click, so the gesture itself is not counted.
  const double duree = (moteur::Horloges::monotone_us() - t0) / 1e6;
  if (_perdu(!jeu || !jeu->champ_vue() || !jeu->interface() || !jeu->terrain(), !b || !k)) co_return;
  const StatsCalque st = jeu->champ_vue()->calque_stats;
  co_await _reel(0.5);
  co_await capture("terrain_calque_vert_rouge");
  const double ips = co_await mesurer("calque « terrain » ouvert", 3.0);
  if (_perdu(!jeu || !jeu->champ_vue() || !jeu->interface() || !jeu->terrain(), !b || !k)) co_return;
  bool bois_vert = false, champ_rouge = false;
  const Terrain& tt = *jeu->terrain();
  // Samples 400 points around the Bastion on nine rings, from 40 m to 40 + 40 × 8 = 360 m, turning
  // by 0.9 degrees each time. One green point in a wood and one confirmed red point are enough.
  for (int i = 0; i < 400; ++i) {
    const double an = 2.0 * PI * i / 400.0, r = 40.0 + 40.0 * (i % 9);
    const glm::vec3 q = _sol_vers(b->position() + v3(std::cos(an) * r, 0.0, std::sin(an) * r));
    const std::string c = jeu->champ_vue()->couleur_calque(q);
    if (tt.dans_bois(q.x, q.z)) {
      // A test on the beginning of the text, so the shades of green whose name starts the same way
      // are accepted too.
      if (c.rfind("vert", 0) == 0) bois_vert = true;
    } else if (c == "rouge" && _couvert_en(q).empty() &&
               tt.ligne_de_vue(Terrain::oeil(*k), v3(q.x, tt.hauteur_sol(q.x, q.z) + 2.2, q.z))) {
      // Red is confirmed independently: no cover at this point, and the Tarkan's eye really sees
      // 2.2 m above the ground.
      champ_rouge = true;
    }
  }
  const bool legende = jeu->interface()->lbl_terrain && jeu->interface()->lbl_terrain->visible();
  // At least 51 cells of each colour are required, so a layer painted in one colour, or almost
  // empty, does not pass.
  _note("Terrain : calque « terrain » — vert à couvert ou masqué, rouge à découvert, autour de l'unité choisie",
        montre && st.vert > 50 && st.rouge > 50 && bois_vert && champ_rouge && legende,
        moteur::formater("(affiché en %.1f s ; %d cases vertes, %d vert clair (bois), %d rouges ; bois en vert %s, champ "
                         "exposé en rouge %s ; %s ; %.0f i/s)",
                         duree, st.vert, st.vert_clair, st.rouge, bois_vert, champ_rouge, jeu->champ_vue()->calque_texte,
                         ips));

  const int maj1 = jeu->champ_vue()->calque_maj;
  // A copy of the pixels and not a pointer to the live image, which may be redrawn during the 8 s
  // and would then be compared with itself.
  const moteur::ImagePartagee avant = jeu->champ_vue()->_cq_img ? jeu->champ_vue()->_cq_img->copie() : nullptr;
  co_await _jeu(8.0);
  if (_perdu(!jeu || !jeu->champ_vue() || !jeu->interface(), !b)) co_return;
  const int maj2 = jeu->champ_vue()->calque_maj;
  // Counter and pixels are both compared: an unchanged counter says no redraw was reported, and
  // equal pixels say that what is shown is really the same.
  const bool pareil = maj2 == maj1 && avant && jeu->champ_vue()->_cq_img && avant->memes_pixels(*jeu->champ_vue()->_cq_img);
  _note("Terrain : le calque ne change pas tant que rien ne bouge (rien ne clignote)", pareil,
        moteur::formater("(mises à jour en 8 s : %d)", maj2 - maj1));

  co_await vue(b->position() + glm::vec3(40.0f, 0.0f, 0.0f), 300.0, -PI / 2.0 + 0.9);
  _propre();
  co_await _reel(0.4);
  co_await capture("terrain_calque_rapproche");
  if (_perdu(!jeu || !jeu->champ_vue() || !jeu->interface() || !jeu->interface()->btn_terrain)) co_return;
  co_await _clic_bouton(*jeu->interface()->btn_terrain);
  if (_perdu(!jeu || !jeu->champ_vue() || !jeu->interface())) co_return;
  // The layer must be inactive and the legend hidden; a legend that does not exist counts as
  // hidden.
  const bool replie = !jeu->champ_vue()->calque_actif &&
                      !(jeu->interface()->lbl_terrain && jeu->interface()->lbl_terrain->visible());
  _note("Terrain : un second toucher replie le calque", replie);
  // The drone is parked again, which also replaces its order to stay over the Tarkan.
  if (g) _garer_drone(*g, RANGEMENT);
}

}  // namespace jeu
