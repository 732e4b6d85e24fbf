// Le vol de l'Aiguille : entrées de pilotage (clavier par position, souris, manette, manches
// virtuels), pas de vol, aides, contact du sol, batterie, pose et redécollage.
#include <algorithm>
#include <cmath>

#include "moteur/entree/entree.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "scripts/appui/aiguille.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/pilotage.h"

namespace jeu {

namespace {

// Boutons et axes de l'interface de manette de SDL (SDL_GameControllerButton, SDL_GameControllerAxis).
constexpr int MANETTE_A = 0, MANETTE_B = 1, MANETTE_X = 2;
constexpr int AXE_GAUCHE_X = 0, AXE_GAUCHE_Y = 1, AXE_DROIT_X = 2, AXE_GACHETTE_G = 4, AXE_GACHETTE_D = 5;

double borne1(double v) { return std::clamp(v, -1.0, 1.0); }

// Brings an angle into -π to π, so a change across the wrap is measured the short way.
double angle_court(double a) { return std::remainder(a, 2.0 * moteur::PI); }

// Limits to a circle, not a square: (3, 4) becomes (0.6, 0.8). Shorter vectors, zero included,
// pass unchanged.
glm::vec2 limiter(glm::vec2 v) {
  const float l = glm::length(v);
  return l > 1.0f ? v / l : v;
}

}  // namespace

// --- Entrées ---

Aiguille::Axes Aiguille::lire_axes() {
  // Keyboard, gamepad, virtual sticks and wheel are summed, then clamped. Reading also wears down
  // the wheel impulse, so this should run once per step.
  Axes a;
  moteur::Arbre* ar = arbre();
  if (ar) {
    const moteur::Entree& en = ar->entree();
    namespace ph = moteur::physique;
    // Opposite keys held together cancel out.
    auto tenu = [&](std::int32_t p) { return en.physique_enfoncee(p) ? 1.0 : 0.0; };
    a.avant += tenu(ph::W) - tenu(ph::S);
    a.cote += tenu(ph::D) - tenu(ph::A);
    a.rotation += tenu(ph::Q) - tenu(ph::E);
    const bool maj = en.physique_enfoncee(ph::MAJ_G) || en.physique_enfoncee(ph::MAJ_D) ||
                     en.touche_enfoncee(moteur::touche::MAJ_G) || en.touche_enfoncee(moteur::touche::MAJ_D);
    const bool ctrl = en.physique_enfoncee(ph::CTRL_G) || en.physique_enfoncee(ph::CTRL_D) ||
                      en.touche_enfoncee(moteur::touche::CTRL_G) || en.touche_enfoncee(moteur::touche::CTRL_D);
    a.altitude += (maj ? 1.0 : 0.0) - (ctrl ? 1.0 : 0.0);
    // La première manette, seulement quand une est branchée ; zone morte de 0,15.
    if (PortePilotage* porte = PortePilotage::de(*ar))
      if (std::optional<int> m = porte->premiere_manette()) {
        auto axe = [&](int k) {
          // Comparée en simple précision, comme la valeur lue : 0,15 pile est dans la zone morte.
          const float v = en.axe_manette(*m, k);
          // Values past the dead zone are passed as they are, not rescaled: 0.16 gives 0.16.
          return std::abs(v) <= static_cast<float>(ZONE_MORTE) ? 0.0 : static_cast<double>(v);
        };
        // SDL reports a stick pushed forward as negative, hence the sign. The right stick is
        // negated below because the yaw grows to the left.
        a.avant += -axe(AXE_GAUCHE_Y);
        a.cote += axe(AXE_GAUCHE_X);
        a.rotation += -axe(AXE_DROIT_X);
        a.altitude += axe(AXE_GACHETTE_D) - axe(AXE_GACHETTE_G);
      }
  }
  // Screen coordinates grow downwards, so a stick pushed up is negative and is turned around for
  // altitude and forward.
  a.rotation += -entrees.manches[0].x;
  a.altitude += -entrees.manches[0].y;
  a.cote += entrees.manches[1].x;
  a.avant += -entrees.manches[1].y;
  a.altitude += entrees.molette;
  // Clamped after the sum: a key held along with a full stick gives 1, not 2.
  a.avant = borne1(a.avant);
  a.cote = borne1(a.cote);
  a.altitude = borne1(a.altitude);
  a.rotation = borne1(a.rotation);
  // Un cran de molette dure cinq pas.
  if (entrees.molette > 0.0)
    entrees.molette = std::max(0.0, entrees.molette - 0.2);
  else if (entrees.molette < 0.0)
    entrees.molette = std::min(0.0, entrees.molette + 0.2);
  return a;
}

void Aiguille::relever() {
  if (!jeu || jeu->fini() || coupure > 0.0) return;
  // Le drone volera à ce pas : en vue et en l'air avec ses pilotes, ou lancé au début du pas même.
  Unite* d = drone.get();
  Unite* eq = equipe.get();
  // Both the drone and its pilots must be alive. Otherwise axes are read only if a take-off or a
  // resume is waiting to be played.
  const bool en_vol = actif && d && d->vivant && eq && eq->vivant;
  if (!en_vol && !_vol_demande) return;
  if (!en_vol) eq = _vol_demande.get();
  // The request serves a single reading, whether or not the drone was already flying.
  _vol_demande = nullptr;
  // Read after the early returns, so a wheel impulse is not used up while no drone flies.
  Axes a = lire_axes();
  a.souris = entrees.souris;
  // The gathered motion now belongs to the order; clearing it keeps the same pixels from being
  // sent twice.
  entrees.souris = glm::vec2(0.0f);
  // Les mêmes axes tenus et pas de souris : le dernier ordre le dit déjà.
  Axes tenus = a;
  tenus.souris = glm::vec2(0.0f);
  // Skipping the order is possible because executer keeps the last axes until new ones arrive.
  // Mouse motion is an amount to consume, so any motion forces an order.
  if (tenus == _axes_remis && a.souris == glm::vec2(0.0f)) return;
  _axes_remis = tenus;
  Ordre o;
  o.genre = Ordre::Genre::axes_aiguille;
  o.camp = jeu->joueur();
  if (eq) o.unites.emplace_back(eq);
  o.axes = a;
  jeu->soumettre(std::move(o));
}

void Aiguille::_commander(CommandeAiguille c, std::optional<glm::vec2> ecran) {
  if (!jeu) return;
  Ordre o;
  o.genre = Ordre::Genre::commande_aiguille;
  o.camp = jeu->joueur();
  if (Unite* eq = equipe.get()) o.unites.emplace_back(eq);
  o.commande = c;
  o.ecran = ecran;
  // Reprise : le pas qui la joue fait voler le drone, son relevé d'avant le pas part pour lui.
  if (c == CommandeAiguille::reprendre) _vol_demande = equipe;
  jeu->soumettre(std::move(o));
}

// Held axes and mouse motion are kept apart: new axes replace the old ones, while motion adds up
// until _vol consumes it. Two orders of 10 and 5 pixels before a flight step turn the drone by 15.
void Aiguille::executer(const Ordre& o) {
  if (o.genre == Ordre::Genre::axes_aiguille) {
    _axes = o.axes;
    _axes.souris = glm::vec2(0.0f);
    _souris_due += o.axes.souris;
    return;
  }
  if (o.genre != Ordre::Genre::commande_aiguille) return;
  using C = CommandeAiguille;
  switch (o.commande) {
    case C::sortir: sortir(); break;
    case C::reprendre: reprendre(); break;
    case C::poser: basculer_pose(); break;
    case C::aide: aide_suivante(); break;
    case C::plonger: plonger(); break;
    case C::verrouiller: verrouiller(o.ecran); break;
    // Le clic de la vue : sur un drone déjà verrouillé, il plonge.
    case C::plonger_ou_verrouiller:
      // The lock is judged when the order is played, not when the click was made.
      if (Unite* v = verrou.get(); v && v->vivant)
        plonger();
      else
        verrouiller();
      break;
  }
}

// Steering and commands are only gathered or submitted here; the drone's state changes later, in
// executer and _vol. During the countdown of a lost link most events are still taken but have no
// effect.
bool Aiguille::recevoir(moteur::Evenement& e) {
  using T = moteur::TypeEvenement;
  if (!actif) return false;
  const bool coupee = coupure > 0.0;
  switch (e.type) {
    case T::touche:
      // Releases and repeats are not taken. Held steering keys do not go through this function:
      // lire_axes reads their state directly.
      if (!e.enfonce || e.echo) return false;
      if (!coupee) {
        if (e.touche == moteur::touche::ECHAP || e.touche_physique == moteur::physique::ECHAP)
          _commander(CommandeAiguille::sortir);
        else if (e.touche == moteur::touche::ESPACE || e.touche_physique == moteur::physique::ESPACE)
          _commander(CommandeAiguille::poser);
        else if (e.touche == moteur::touche::TAB || e.touche_physique == moteur::physique::TAB)
          _commander(CommandeAiguille::aide);
      }
      return true;  // aucun raccourci de la bataille pendant le vol
    case T::molette:
      if (e.emule || coupee) return true;
      // The impulse is set, not added: several notches before a step still give 1.
      if (e.molette.y > 0.0f) entrees.molette = 1.0;
      if (e.molette.y < 0.0f) entrees.molette = -1.0;
      return true;
    case T::mouvement_souris: {
      if (e.emule || coupee) return false;
      moteur::Arbre* ar = arbre();
      PortePilotage* porte = ar ? PortePilotage::de(*ar) : nullptr;
      // Motion steers only with the pointer captured or the right button held. It piles up in
      // pixels until relever sends it.
      if ((porte && porte->pointeur_capture()) || (e.masque & moteur::MASQUE_DROIT)) entrees.souris += e.relatif;
      return true;
    }
    case T::bouton_souris:
      if (e.emule) return false;
      if (!e.enfonce) return false;
      // The button test comes last in the condition because it submits the command itself; it must
      // not run for other mouse buttons or once the link is lost.
      if (!coupee && e.bouton == moteur::BOUTON_GAUCHE && !_clic_bouton_hud(e.position)) {
        _commander(CommandeAiguille::plonger_ou_verrouiller);
      }
      return true;
    case T::bouton_manette:
      if (coupee || !e.enfonce) return false;
      if (e.bouton_manette == MANETTE_A) _commander(CommandeAiguille::plonger);
      if (e.bouton_manette == MANETTE_X) _commander(CommandeAiguille::verrouiller);
      if (e.bouton_manette == MANETTE_B) _commander(CommandeAiguille::sortir);
      return false;  // les boutons de la manette ne sont pas pris
    case T::toucher:
      if (coupee) return true;
      if (e.enfonce)
        doigt_pose(e.doigt, e.position);
      else
        doigt_leve(e.doigt);
      return true;
    case T::glisser:
      if (coupee) return true;
      doigt_glisse(e.doigt, e.position);
      return true;
    default:
      return false;
  }
}

void Aiguille::entree_non_traitee(moteur::Evenement& e) {
  if (recevoir(e)) e.traite = true;
}

std::array<glm::vec2, 2> Aiguille::centres_manches() const {
  const glm::vec2 t = taille_hud();
  return {glm::vec2(150.0f, t.y - 150.0f), glm::vec2(t.x - 150.0f, t.y - 150.0f)};
}

void Aiguille::doigt_pose(int doigt, glm::vec2 ecran) {
  if (!actif || coupure > 0.0) return;
  // Set before the button test, so the very first touch already uses the touch layout.
  entrees.tactile = true;
  // Buttons go first because "plonger" overlaps the area of the right stick: its lower right
  // corner is about 90 units from the stick's centre, within the 130 accepted below.
  if (_clic_bouton_hud(ecran)) return;
  const glm::vec2 p = ecran / static_cast<float>(echelle_ui());
  const auto centres = centres_manches();
  const int k = p.x < taille_hud().x * 0.5f ? 0 : 1;
  // A press is accepted up to 130 units from the centre but the deflection is full at 90: 45 units
  // to the right gives 0.5, and 120 gives 1.
  if (glm::distance(p, centres[static_cast<std::size_t>(k)]) <= 130.0f) {
    entrees.manches[static_cast<std::size_t>(k)] = limiter((p - centres[static_cast<std::size_t>(k)]) / 90.0f);
    entrees.doigts[doigt] = k;
    return;
  }
  // A touch that hits neither a button nor a stick locks the enemy nearest to that point.
  _commander(CommandeAiguille::verrouiller, ecran);
}

// The finger keeps the stick it was bound to on press, even when it slides into the other half of
// the view.
void Aiguille::doigt_glisse(int doigt, glm::vec2 ecran) {
  if (!actif || coupure > 0.0) return;
  auto it = entrees.doigts.find(doigt);
  if (it == entrees.doigts.end()) return;
  const glm::vec2 p = ecran / static_cast<float>(echelle_ui());
  const auto k = static_cast<std::size_t>(it->second);
  entrees.manches[k] = limiter((p - centres_manches()[k]) / 90.0f);
}

// Lifting the finger recentres its stick. Fingers that never took one, such as those that pressed
// a button, are ignored.
void Aiguille::doigt_leve(int doigt) {
  auto it = entrees.doigts.find(doigt);
  if (it == entrees.doigts.end()) return;
  entrees.manches[static_cast<std::size_t>(it->second)] = glm::vec2(0.0f);
  entrees.doigts.erase(it);
}

// --- Pose ---

void Aiguille::basculer_pose() {
  if (!drone) return;
  if (pose) {
    _repartir();
  } else {
    _poser();
    _annoncer(Annonce::aiguille_posee);
  }
}

// Ends a dive but keeps the lock, so plonger can start again from the ground on the same target.
// The flags are set even if there is no terrain to settle on.
void Aiguille::_poser() {
  Unite* d = drone.get();
  pose = true;
  vel = glm::vec3(0.0f);
  plongee = false;
  if (!d || !jeu || !jeu->terrain()) return;
  glm::vec3 p = d->position();
  p.y = jeu->terrain()->hauteur_sol(p.x, p.z) + 0.3f;
  d->regler_position(p);
  d->vitesse = 0.0;
}

void Aiguille::_repartir() {
  pose = false;
  // The 2 m hop lifts the drone clear of the 0.3 m ground contact. The velocity is still zero from
  // _poser, so it starts from rest.
  if (Unite* d = drone.get()) d->regler_position(d->position() + glm::vec3(0.0f, 2.0f, 0.0f));
}

// --- Pas de vol ---

void Aiguille::_vol(double dt) {
  Unite* d = drone.get();
  if (!d || !jeu || !jeu->terrain()) return;
  const Terrain& t = *jeu->terrain();
  // Les axes du dernier ordre reçu ; la souris qu'il a amenée ne joue qu'une fois.
  const Axes ax = _axes;
  const double avant_lacet = lacet;
  // Rotation is a rate and is multiplied by dt; mouse motion is already a displacement and is not.
  // 100 pixels to the right turn the view by 0.35 rad, whatever the step.
  lacet += ax.rotation * LACET_MAX * dt - _souris_due.x * SOURIS;
  tangage = std::clamp(tangage - _souris_due.y * SOURIS, -1.2, 0.5);
  _souris_due = glm::vec2(0.0f);
  // Turn rate in radians per second, used by _fil for the strain of tight turns. The lower bound
  // on dt avoids a division by zero.
  taux_lacet = std::abs(angle_court(lacet - avant_lacet)) / std::max(dt, 0.001);
  // Written here as well as at the end because the posed branch returns early, and a posed drone
  // can still turn on the spot.
  d->lacet = lacet;

  if (pose) {
    // At 0.4 per second a full battery of 720 lasts 1800 s on the ground, against 720 s in the
    // air.
    batterie -= EMBUSCADE_USURE * dt;
    // Rotation and mouse are left out, so the pilot can look around without taking off. The
    // threshold on the sum keeps a slight push from ending the ambush.
    if (std::abs(ax.avant) + std::abs(ax.altitude) + std::abs(ax.cote) > 0.3) _repartir();
    if (batterie <= 0.0) {
      _couper("Batterie vide");
      _perdre();
    } else if (_controle_vehicules(dt)) {
      _couper("Fil cassé : un véhicule a roulé dessus");
      _perdre();
    }
    return;
  }

  batterie -= dt;
  if (batterie <= 0.0) {
    _couper("Batterie vide : le drone tombe");
    _perdre();
    return;
  }

  Unite* v = verrou.get();
  if (plongee && v && v->vivant) {
    bool fini = false;
    _guider(dt, fini);
    // The impact has already ended the flight, so the drone must not be moved any further.
    if (fini) return;
  } else {
    // The target died or vanished during the dive: the dive is dropped and the pilot's axes apply
    // within this same step.
    if (plongee) {
      plongee = false;
      verrou = nullptr;
    }
    // At zero yaw, forward is (0, 0, -1) and right is (1, 0, 0). Pitch plays no part: looking down
    // does not make the drone descend.
    const glm::vec3 avant(static_cast<float>(-std::sin(lacet)), 0.0f, static_cast<float>(-std::cos(lacet)));
    const glm::vec3 droite(static_cast<float>(std::cos(lacet)), 0.0f, static_cast<float>(-std::sin(lacet)));
    glm::vec3 h = avant * static_cast<float>(ax.avant) + droite * static_cast<float>(ax.cote);
    // Forward and sideways together have length 1.41; normalising keeps the diagonal at 25 m/s
    // instead of 35.
    if (glm::length(h) > 1.0f) h = glm::normalize(h);
    const glm::vec3 voulue = h * static_cast<float>(VITESSE) + glm::vec3(0.0f, static_cast<float>(ax.altitude * MONTEE), 0.0f);
    // The drone drifts towards the wanted velocity, covering about 63% of the gap in 0.45 s, so it
    // skids in turns and coasts when the axes are released.
    const float k = static_cast<float>(1.0 - std::exp(-2.2 * dt));
    vel += (voulue - vel) * k;
  }

  const glm::vec3 avant_pos = d->position();
  glm::vec3 p = avant_pos + vel * static_cast<float>(dt);
  p = jeu->config().carte.dans_carte(p, 10.0);
  // Ground and woods are read after the position is brought back inside the map, so they match the
  // place where the drone ends up.
  const double sol = t.hauteur_sol(p.x, p.z);
  const bool bois = t.dans_bois(p.x, p.z);
  // A dive ignores this floor, otherwise the drone would be held above its target. Elsewhere the
  // floor cancels the descent but keeps any climb.
  if (!plongee) {
    const double plancher_ici = sol + plancher(aide, bois);
    if (p.y < plancher_ici) {
      p.y = static_cast<float>(plancher_ici);
      vel.y = std::max(0.0f, vel.y);
    }
  }
  if (p.y < sol + 0.3) {
    // Only at help level 2 does contact above 8 m/s destroy the drone, dives included. In other
    // cases it is held 0.3 m above the ground and flies on.
    if (aide == 2 && glm::length(vel) > 8.0f) {
      _couper("Le drone a touché le sol");
      _perdre();
      return;
    }
    p.y = static_cast<float>(sol + 0.3);
  }
  p.y = std::min(p.y, static_cast<float>(sol + 400.0));
  // Measured after the floor, ceiling and map limits, so the spool pays out the real displacement,
  // including a lift forced by the relief.
  const double longueur = glm::distance(avant_pos, p);
  d->regler_position(p);
  d->lacet = lacet;
  d->vitesse = glm::length(vel);
  // Kept last because it may call _perdre, after which nothing in this step should touch the
  // drone.
  _fil(longueur, p, sol, bois, dt);
}

}  // namespace jeu
