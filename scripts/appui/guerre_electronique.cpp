/*
 * Runs radio jamming, link range, frequency hopping and direction finding for the battle. At a
 * fixed period, tic refreshes each robot's jammed and link flags, then lets jammed enemy radios
 * hop, and at a slower pace rebuilds the list of detected emitters. That order matters: hops read
 * the flags just written, and detections record the frequencies just chosen. The drawing code and
 * zone_emission read that detection list and leave it unchanged, while the player's commands
 * change frequencies and jammer modes directly.
 */
#include "scripts/appui/guerre_electronique.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "moteur/donnees/texte.h"
#include "moteur/maths/couleur.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/temps.h"
#include "moteur/scene/camera.h"
#include "moteur/ui/canevas.h"
#include "moteur/ui/theme.h"
#include "scripts/appui/contre_batterie.h"
#include "scripts/champ/echelle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

constexpr glm::vec4 ORANGE_CERCLE{1.0f, 0.62f, 0.2f, 0.85f};
constexpr glm::vec4 ORANGE_ETIQUETTE{1.0f, 0.75f, 0.4f, 1.0f};

// Toutes les distances se comptent sur le plan du sol (x, z).
double au_sol(const glm::vec3& a, const glm::vec3& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.z) - b.z);
}

// Takes null, so the role tests built on it can be called with any pointer and read u->donnees
// straight after.
bool vivante(const Unite* u) { return u && u->vivant; }

}  // namespace

GuerreElectronique::GuerreElectronique() : ComposantBataille("GuerreElectronique") {}

// ---------------------------------------------------------------- rôles

bool GuerreElectronique::est_radio(const Unite* u) {
  // Fibre excludes a unit twice over: through its data for any unit, and through its current
  // liaison for a ground robot.
  if (!vivante(u) || u->donnees->fibre) return false;
  return u->aerien || (u->robot() && u->robot()->liaison != "fibre");
}

bool GuerreElectronique::est_brouilleur(const Unite* u) { return vivante(u) && u->donnees->brouillage.has_value(); }

std::string GuerreElectronique::nom_mode(const Unite& u) {
  // A unit without the role reads as "large". Frequencies are stored from 0 and shown from 1, so
  // ge_freq 0 gives "fréquence 1".
  const RoleGuerreElectronique* r = u.guerre_electronique();
  if (!r || r->ge_mode == "large") return "large";
  return moteur::formater("fréquence %d", r->ge_freq + 1);
}

// Gives 0 for a unit with no jamming data. CIBLE_RAYON scales the radius in "cible" mode alone, so
// changing mode also changes reach.
double GuerreElectronique::rayon_brouilleur(const Unite& e) const {
  if (!e.donnees->brouillage) return 0.0;
  const RoleGuerreElectronique* r = e.guerre_electronique();
  const bool cible = r && r->ge_mode == "cible";
  return *e.donnees->brouillage * (cible ? CIBLE_RAYON : 1.0);
}

bool GuerreElectronique::relais_deploye(const Unite* u) const {
  // An empty route is not enough, as the unit may still be rolling. The absolute value also
  // catches one moving in reverse.
  return vivante(u) && u->donnees->relais_radio && u->route.empty() && std::abs(u->vitesse) < ARRET;
}

// ---------------------------------------------------------------- brouillage et liaison

const Unite* GuerreElectronique::_brouilleur(const Unite& g) const {
  if (!jeu || !est_radio(&g)) return nullptr;
  const glm::vec3 p = g.position();
  const double f_brouillage = jeu->config().carte.brouillage();
  // Un robot s'abrite derrière le relais déployé le plus proche de son camp (lui-même excepté) : seul
  // un brouilleur plus proche que ce relais le prend.
  double relais = std::numeric_limits<double>::infinity();
  // Une question qui ne change rien : la liste des unités est lue sur place, sans en copier les liens
  // (elle est posée pour chaque robot et chaque radio à chaque pas).
  if (g.donnees->robot) {
    for (const auto& l : jeu->unites()) {
      const Unite* r = l.get();
      if (r && r != &g && r->camp == g.camp && relais_deploye(r)) relais = std::min(relais, au_sol(p, r->position()));
    }
    // If the nearest relay is too far to shelter the robot, so are the others. Infinity then makes
    // the distance test below pass for any jammer in range.
    if (relais > RELAIS_RAYON * f_brouillage) relais = std::numeric_limits<double>::infinity();
  }
  for (const auto& l : jeu->unites()) {
    const Unite* e = l.get();
    if (!e || e->camp == g.camp || !est_brouilleur(e)) continue;
    const RoleGuerreElectronique* r = e->guerre_electronique();
    // A jammer without the role counts as wide band. The next line relies on this: r is read there
    // only when large is false, hence when r exists.
    const bool large = !r || r->ge_mode == "large";
    if (!large && !(r->ge_mode == "cible" && r->ge_freq == g.frequence)) continue;
    const double d = au_sol(p, e->position());
    // The comparison with the relay is strict, so a tie favours the relay. With a sheltering relay
    // at 80 m, a jammer at 100 m has no effect, while one at 60 m with enough radius takes the
    // robot.
    if (d <= rayon_brouilleur(*e) && d < relais) return e;
  }
  return nullptr;
}

bool GuerreElectronique::brouille(const Unite& g) const { return _brouilleur(g) != nullptr; }

// Tells whether a robot can be commanded at its current distance, jamming aside. Units that are
// not robots, and games with no logistics, count as in range.
bool GuerreElectronique::a_portee(const Unite& g) const {
  const RoleRobot* r = g.robot();
  if (!r) return true;
  if (!jeu) return true;
  const EchelleCarte& carte = jeu->config().carte;
  const glm::vec3 p = g.position();
  // On fibre, the distance from fibre_origine settles it: neither base nor relay can extend the
  // cable.
  if (r->liaison == "fibre") return au_sol(p, r->fibre_origine) <= CABLE_FIBRE * carte.liaison();
  // La base active du camp.
  const Logistique* l = jeu->logistique().get();
  if (!l) return true;
  if (l->active(g.camp) && au_sol(p, l->camp(g.camp).base_pos) <= LIAISON_BASE * carte.liaison()) return true;
  // Un relais déployé, un goniomètre (même en route) ; la liste est lue sur place, comme plus haut.
  for (const auto& l : jeu->unites()) {
    const Unite* u = l.get();
    if (!u || u == &g || u->camp != g.camp || !u->vivant) continue;
    const double d = au_sol(p, u->position());
    // The link reaches twice as far as the shelter radius used against jamming, so a robot can be
    // linked through a relay that does not protect it.
    if (relais_deploye(u) && d <= RELAIS_RAYON * carte.brouillage() * 2.0) return true;
    if (u->donnees->goniometre && d <= LIAISON_BASE * carte.liaison() * 0.5) return true;
  }
  return false;
}

// ---------------------------------------------------------------- cycle

void GuerreElectronique::tic(double pas) {
  if (!jeu || jeu->fini()) return;
  _t -= pas;
  // Steps add up in _t until a pass is due, which is why the calls below count PERIODE and not
  // pas.
  if (!moteur::echeance(_t, PERIODE)) return;
  _maj_robots();
  _sauts(PERIODE);
  // Toutes les douze passes : remis à 3 s sans garder le dépassement, les passes tombant juste.
  _t_ore -= PERIODE;
  // The tolerance absorbs the rounding left by repeated subtraction, which could otherwise delay
  // the sweep by one pass.
  if (_t_ore <= 1e-9) {
    _t_ore = ORE_PERIODE;
    _goniometrie();
  }
}

// Compares the new state with the stored one, so counters and messages fire on a change and not at
// every pass. The flags must therefore be written after the comparison.
void GuerreElectronique::_maj_robots() {
  if (!jeu) return;
  for (Unite* u : jeu->liste_unites()) {
    RoleRobot* r = u->robot();
    if (!u->vivant || !r) continue;
    const bool b = brouille(*u);
    // Jamming cuts the link whatever the distance. When it ends within range, liaison_ok goes from
    // false to true and the restored message follows.
    const bool lien = !b && a_portee(*u);
    const bool joueur = u->camp == jeu->joueur();
    const bool feminin = Unite::nom_feminin(u->type);
    if (b && !u->brouille) {
      ++robots_brouilles;
      if (joueur)
        _annoncer(Annonce::radio_brouillee, u->nom, feminin);
    }
    u->brouille = b;
    if (lien != r->liaison_ok) {
      r->liaison_ok = lien;
      // With b true, the loss comes from jamming, which has its own message. Testing it here
      // avoids announcing the robot as out of range too.
      if (joueur && !b) {
        if (lien)
          _annoncer(Annonce::radio_retablie, u->nom);
        else
          _annoncer(Annonce::hors_portee_radio, u->nom);
      }
    }
  }
}

void GuerreElectronique::_sauts(double pas) {
  if (!jeu) return;
  for (Unite* u : jeu->liste_unites()) {
    if (u->camp == jeu->joueur() || !est_radio(u)) continue;
    if (!u->brouille) {
      // Forgetting the timer makes the delay count unbroken jamming: one clear pass starts it
      // again from zero.
      _brouille_t.erase(u->id());
      continue;
    }
    double& t = _brouille_t[u->id()];
    t += pas;
    if (t + 1e-9 < SAUT_KOSTRAVA) continue;
    t = 0.0;
    // Chaque radio ennemie saute toujours d'autant : d'une fréquence, ou de deux, selon son numéro.
    u->frequence = static_cast<int>((static_cast<std::uint64_t>(u->frequence) + 1 + _numero(*u) % 2) % FREQUENCES);
    ++sauts_kostrava;
    // The recorded frequency is now out of date. -1 shows as "?" until the next sweep rebuilds the
    // list.
    for (DetectionGonio& d : detections)
      if (d.unite.get() == u) d.freq = -1;
  }
}

// ---------------------------------------------------------------- commandes du joueur

int GuerreElectronique::changer_frequence(const std::vector<Unite*>& liste) {
  if (!jeu) return 0;
  int n = 0;
  const Unite* premier = nullptr;
  for (Unite* u : liste) {
    if (!u || u->camp != jeu->joueur() || !est_radio(u)) continue;
    // Each unit advances from its own frequency, so a mixed group stays mixed. The message quotes
    // the first unit's new frequency with the number of units changed.
    u->frequence = (u->frequence + 1) % FREQUENCES;
    if (!premier) premier = u;
    ++n;
  }
  if (n > 0)
    _annoncer(Annonce::frequence_choisie, premier->frequence + 1, n);
  return n;
}

std::string GuerreElectronique::changer_mode(const std::vector<Unite*>& liste) {
  if (!jeu) return "";
  std::vector<Unite*> pris;
  for (Unite* u : liste)
    if (u && u->camp == jeu->joueur() && est_brouilleur(u) && u->guerre_electronique()) pris.push_back(u);
  if (pris.empty()) return "";
  // Le premier décide : large, fréquence 1, 2, 3, puis large.
  const RoleGuerreElectronique& r = *pris.front()->guerre_electronique();
  // These defaults cover leaving "large". Mode and frequency are worked out before the loop
  // because r refers to the first unit's role, which the loop overwrites.
  std::string mode = "cible";
  int freq = 0;
  if (r.ge_mode == "cible") {
    if (r.ge_freq >= FREQUENCES - 1) mode = "large";
    else freq = r.ge_freq + 1;
  }
  for (Unite* u : pris) {
    u->guerre_electronique()->ge_mode = mode;
    u->guerre_electronique()->ge_freq = freq;
  }
  const std::string nom = nom_mode(*pris.front());
  // Read after the change, so the announced radius is that of the new mode.
  const int rayon = static_cast<int>(std::lround(rayon_brouilleur(*pris.front())));
  _annoncer(Annonce::mode_brouillage, nom, rayon);
  return texte_annonce(Annonce::mode_brouillage, std::vector<ValeurAnnonce>{nom, rayon});
}

// ---------------------------------------------------------------- goniométrie

std::vector<Unite*> GuerreElectronique::emetteurs_ennemis(int camp) {
  std::vector<Unite*> v;
  if (!jeu) return v;
  const ContreBatterie* cb = jeu->contre_batterie().get();
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->camp == camp) continue;
    // Radios, jammers and deployed relays count as emitting all the time, but a radar only while
    // the counter-battery component reports it active.
    if (est_radio(u) || est_brouilleur(u) || relais_deploye(u) || (u->donnees->radar_cb && cb && cb->actif(*u)))
      v.push_back(u);
  }
  return v;
}

// Draws a random number at the first request and keeps it for the unit's id, redrawing on a
// duplicate. It must stay stable: hop size and bearing error both derive from it. Needs jeu to be
// set, which the callers check.
std::uint64_t GuerreElectronique::_numero(const Unite& u) {
  auto it = _numeros.find(u.id());
  if (it != _numeros.end()) return it->second;
  std::uint64_t n = 0;
  do n = static_cast<std::uint64_t>(jeu->alea().entier(0, 999'999'999));
  while (!_numeros_pris.insert(n).second);
  _numeros.emplace(u.id(), n);
  return n;
}

void GuerreElectronique::res_ajouter(Unite& e, glm::vec3 p, double rayon) {
  DetectionGonio d;
  d.unite = &e;
  d.pos = p;
  d.rayon = rayon;
  // The first match wins, so a flying jammer is listed as "drone".
  if (e.aerien) d.genre = "drone";
  else if (est_brouilleur(&e)) d.genre = "brouilleur";
  else if (e.donnees->relais_radio) d.genre = "relais";
  else if (e.donnees->radar_cb) d.genre = "radar";
  else d.genre = "robot";
  d.freq = est_radio(&e) || e.donnees->relais_radio ? e.frequence : -1;
  d.t = jeu ? jeu->temps() : 0.0;
  detections.push_back(std::move(d));
}

void GuerreElectronique::_goniometrie() {
  // Cleared before any early return, so losing the last halted station also removes the old
  // circles.
  detections.clear();
  if (!jeu) return;
  // Les stations : les goniomètres du joueur à l'arrêt.
  std::vector<const Unite*> stations;
  for (const Unite* u : jeu->liste_unites())
    if (u->vivant && u->camp == jeu->joueur() && u->donnees->goniometre && u->route.empty() && std::abs(u->vitesse) < ARRET)
      stations.push_back(u);
  if (stations.empty()) return;
  const double portee = ORE_PORTEE * jeu->config().carte.goniometre();
  const std::uint64_t creneau = static_cast<std::uint64_t>(std::floor(std::max(0.0, jeu->temps()) / ORE_PERIODE));
  for (Unite* e : emetteurs_ennemis(jeu->joueur())) {
    const glm::vec3 p = e->position();
    int entendu = 0;
    double plus_proche = std::numeric_limits<double>::infinity();
    for (const Unite* s : stations) {
      const double d = au_sol(p, s->position());
      if (d > portee) continue;
      ++entendu;
      plus_proche = std::min(plus_proche, d);
    }
    if (entendu == 0) continue;
    // The error grows with the distance to the nearest station, down to a floor. A second station
    // in range divides it and halves that floor; a third adds nothing more, unless it is nearer.
    double rayon = std::max(ORE_ERREUR_MIN, ORE_ERREUR * plus_proche);
    if (entendu >= 2) rayon = std::max(ORE_ERREUR_MIN / 2.0, rayon / ORE_TRIANGULATION);
    // L'estimation ne bouge qu'au changement de créneau ; le vrai point reste à 0,6 rayon du centre.
    const std::uint64_t n = _numero(*e);
    // Turns the unit's number and the time slot into a repeatable fraction from 0 to 0.999. For n
    // = 5 and slot 2, 39595 + 209458 = 249053, which leaves 53, so 0.053 of a turn, or about 19
    // degrees.
    const double h = static_cast<double>((n * 7919u + creneau * 104729u) % 1000u) / 1000.0;
    const double a = 2.0 * moteur::PI * h;
    const glm::vec3 estime = p + glm::vec3(static_cast<float>(std::cos(a)), 0.0f, static_cast<float>(std::sin(a))) *
                                     static_cast<float>(0.6 * rayon);
    res_ajouter(*e, estime, rayon);
  }
}

bool GuerreElectronique::zone_emission(int camp, const glm::vec3& p) const {
  // Detections are made for the player's camp alone, so the other camp gets false.
  if (!jeu || camp != jeu->joueur()) return false;
  for (const DetectionGonio& d : detections)
    if (au_sol(p, d.pos) <= d.rayon + 15.0) return true;
  return false;
}

// ---------------------------------------------------------------- dessin

void GuerreElectronique::dessiner(moteur::Canevas& cv, const moteur::Camera3D& cam, double echelle_ui) {
  if (!jeu || detections.empty()) return;
  const Terrain* terrain = jeu->terrain().get();
  const float e = static_cast<float>(echelle_ui > 0.0 ? echelle_ui : 1.0);
  const moteur::Police* police = moteur::Theme::defaut().police_defaut().get();
  for (const DetectionGonio& d : detections) {
    std::vector<glm::vec2> points;
    bool derriere = false;
    // Goes from 0 to 24 inclusive, so the last point repeats the first and closes the circle. One
    // point behind the camera drops the whole detection, label included.
    for (int k = 0; k <= 24 && !derriere; ++k) {
      const double a = k * 2.0 * moteur::PI / 24.0;
      glm::vec3 q = d.pos + glm::vec3(static_cast<float>(std::cos(a) * d.rayon), 0.0f, static_cast<float>(std::sin(a) * d.rayon));
      // Each point follows the ground, 1 m above it, whereas the label is set from the emitter's
      // own height. For a drone, the two can be far apart.
      q.y = (terrain ? terrain->hauteur(q.x, q.z) : 0.0f) + 1.0f;
      if (cam.derriere(q)) derriere = true;
      else points.push_back(cam.projeter(q) / e);
    }
    const glm::vec3 haut = d.pos + glm::vec3(0.0f, 2.0f, 0.0f);
    if (derriere || cam.derriere(haut)) continue;
    cv.polyligne(points, ORANGE_CERCLE, 2.0f);
    if (!police) continue;
    const std::string f = d.freq < 0 ? std::string("?") : std::to_string(d.freq + 1);
    const glm::vec2 s = cam.projeter(haut) / e;
    cv.texte(*police, {s.x - 40.0f, s.y - 6.0f}, moteur::formater("%s · fréq. %s", d.genre, f), 14, ORANGE_ETIQUETTE);
  }
}

}  // namespace jeu
