/*
 * Sweeps rays over the terrain grid to find which cells the player's ground observers see, and to
 * colour the cover around a selected unit. Each frame, traiter queues observers whose view is out
 * of date, advances the field sweeps, then advances the cover overlay. Both jobs go through
 * _commencer and _avancer, and they stop when a sample budget counted in mesures is used up,
 * resuming on a later frame. The field shares one array of stamps, while each overlay sweep owns
 * its stamps because they are read again at the end. Results reach the ground materials as images.
 */
#include "scripts/combat/champ_vue.h"

#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/maths.h"
#include "moteur/scene/materiau.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/liste_unites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/logistique/logistique.h"

namespace jeu {

namespace {

constexpr double PERIODE_ENVOI = 0.15;
// Metres by which a sensor range must change before an observer that stands still is swept again.
constexpr double ECART_PORTEE = 8.0;
constexpr double HAUTEUR_CIBLE = 2.0;
constexpr double PORTEE_MENACES = 1600.0;
constexpr double PERIODE_VERIF = 0.5;

double distance_sol(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Clamping comes before the conversion so that an out-of-range channel cannot wrap round. For
// example 0.36 gives 91.8, stored as 92.
std::uint8_t octet(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Moyenne de chaque bloc de 2×2 cellules (indices hors du champ ramenés au bord), rangée au coin commun.
void moyenner_coins(const std::vector<std::uint8_t>& champ, int n, moteur::Image& coins) {
  // There is one more corner than cells on each side. With one seen cell out of four, a corner
  // gets (255 + 2) / 4 = 64, the + 2 rounding to nearest. At a corner of the map the four reads
  // fall on the same cell, so its value is kept unchanged.
  const int m = n + 1;
  auto lire = [&](int i, int j) {
    return static_cast<int>(champ[static_cast<std::size_t>(std::clamp(j, 0, n - 1)) * n + std::clamp(i, 0, n - 1)]);
  };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      coins.pixels()[static_cast<std::size_t>(j) * m + i] =
          static_cast<std::uint8_t>((lire(i - 1, j - 1) + lire(i, j - 1) + lire(i - 1, j) + lire(i, j) + 2) / 4);
}

}  // namespace

ChampVue::ChampVue() : ComposantBataille("ChampVue") {
  // Les balayages et le calque continuent pendant la pause et après la fin.
  regler_mode(moteur::ModeTraitement::toujours);
}


void ChampVue::pret() {
  if (jeu) carte = jeu->config().carte;
  // The arrays and images are sized before the test on the terrain, so case_vue and couleur_calque
  // have something to read even without one. Stamps start at 0 and sweep numbers at 1, so a fresh
  // stamp matches no sweep.
  const std::size_t n = static_cast<std::size_t>(carte.G_N) * carte.G_N;
  _cnt.assign(n, 0);
  _octets.assign(n, 0);
  _stamp.assign(n, 0);
  vue_relief = std::make_shared<moteur::Image>(carte.G_N, carte.G_N, 1);
  vue_relief->filtre = true;
  vue_lisse = std::make_shared<moteur::Image>(carte.G_N + 1, carte.G_N + 1, 1);
  vue_lisse->filtre = true;
  _cq_img = std::make_shared<moteur::Image>(carte.G_N, carte.G_N, 4);
  _cq_img->filtre = true;
  if (!jeu || !jeu->terrain()) return;
  Terrain& t = *jeu->terrain();
  _donner_texture();
  if (t.mat_terrain) {
    t.mat_terrain->regler("calque", _cq_img);
    // The overlay image is still blank here; _finir_calque turns the layer on once there is
    // something to show.
    t.mat_terrain->regler("calque_actif", false);
  }
}

// Chaque matériau du champ reçoit la texture des cellules vues, y compris ceux que d'autres composants
// ajoutent plus tard (dessins de la logistique).
void ChampVue::_donner_texture() {
  const auto& mats = jeu->terrain()->materiaux;
  // Starts at the count already served, so only materials added since the last call are given the
  // images.
  for (std::size_t k = _nb_materiaux; k < mats.size(); ++k) {
    mats[k]->regler("vue_relief", vue_relief);
    mats[k]->regler("vue_lisse", vue_lisse);
  }
  _nb_materiaux = mats.size();
}

void ChampVue::traiter(double delta) {
  if (!jeu || !jeu->terrain() || _cnt.empty()) return;
  if (jeu->terrain()->materiaux.size() != _nb_materiaux) {
    // A shorter list means the remembered index no longer points at the first new material, so
    // every material is bound again.
    if (jeu->terrain()->materiaux.size() < _nb_materiaux) _nb_materiaux = 0;
    _donner_texture();
  }
  _suivre();
  _etape_champ(delta);
  _etape_calque(delta);
}

// Row-major index, j along z and i along x, with the map centred on the origin. A point off the
// map falls back to a border cell, so the result can index the grids directly.
int ChampVue::cellule(double x, double z) const {
  const int i = Terrain::_borne((x + carte.DEMI) / carte.G_PAS, carte.G_N);
  const int j = Terrain::_borne((z + carte.DEMI) / carte.G_PAS, carte.G_N);
  return j * carte.G_N + i;
}

bool ChampVue::case_vue(const glm::vec3& p) const {
  if (_cnt.empty()) return false;
  return _cnt[cellule(p.x, p.z)] > 0;
}

bool ChampVue::a_jour() const { return relief_pret && _file.empty() && !_tache; }

bool ChampVue::observe(const Unite& u) const {
  return u.vivant && jeu && u.camp == jeu->joueur() && !u.aerien && u.capteur_actif && !u.retiree;
}

// ---------------------------------------------------------------- champ

void ChampVue::_suivre() {
  // Identifiers are gathered first because _retirer_vue erases from _vues, which would invalidate
  // the iterator of a loop running over it.
  std::vector<std::uint64_t> perdues;
  for (const auto& [id, v] : _vues)
    if (!v.u || !observe(*v.u)) perdues.push_back(id);
  for (std::uint64_t id : perdues) _retirer_vue(id);
  const Vision* vision = jeu->vision().get();
  for (Unite* u : unites_de(jeu->unites())) {
    if (!u || !observe(*u)) continue;
    // An observer being swept or already waiting is not queued again, so it appears at most once
    // in the work to do.
    if (_tache && _tache->u.get() == u) continue;
    if (std::any_of(_file.begin(), _file.end(), [u](const moteur::Lien<Unite>& l) { return l.get() == u; })) continue;
    const auto it = _vues.find(u->id());
    const double portee = vision ? vision->portee_capteurs(*u) : u->donnees->vision;
    // The old view stays in the field until the new sweep is recorded, so the cells do not go dark
    // while the observer waits its turn.
    if (it == _vues.end() || glm::distance(u->position(), it->second.pos) > BOUGE ||
        std::abs(portee - it->second.rayon) > ECART_PORTEE)
      _file.emplace_back(u);
  }
}

void ChampVue::_etape_champ(double delta) {
  const Terrain& t = *jeu->terrain();
  const Vision* vision = jeu->vision().get();
  // mesures.echantillons is a running total, so the limit is set relative to it. With the default
  // budgets a frame may take 40,120,000 samples until the first field is complete, then 120,000.
  const std::int64_t limite = mesures.echantillons + budget + (relief_pret ? 0 : supplement_depart);
  while (mesures.echantillons < limite) {
    if (!_tache) {
      while (!_file.empty() && !(_file.front() && observe(*_file.front()))) _file.pop_front();
      if (_file.empty()) break;
      Unite* u = _file.front().get();
      _file.pop_front();
      const double portee = vision ? vision->portee_capteurs(*u) : u->donnees->vision;
      _tache = _commencer(t.oeil(*u), portee, HAUTEUR_CIBLE, 0.0, 2.0 * moteur::PI, false);
      _tache->u = u;
    }
    // On false the sweep stays in _tache with its next ray, and the following frame carries on
    // from there.
    if (!_avancer(*_tache, limite)) break;
    _enregistrer(*_tache);
    _tache.reset();
  }
  // Happens once, when the queue first runs dry. Marking the field dirty sends the images even if
  // no observer added a cell.
  if (_file.empty() && !_tache && !relief_pret) {
    relief_pret = true;
    _sale = true;
  }
  _t_envoi -= delta;
  // _sale stays set while the delay runs, so changes made in between are grouped into one later
  // update instead of being lost.
  if (_sale && _t_envoi <= 0.0) {
    std::copy(_octets.begin(), _octets.end(), vue_relief->pixels().begin());
    vue_relief->modifiee();
    moyenner_coins(_octets, carte.G_N, *vue_lisse);
    vue_lisse->modifiee();
    _sale = false;
    _t_envoi = PERIODE_ENVOI;
  }
}

BalayageVue ChampVue::_commencer(glm::vec3 o, double rayon, double hc, double a0, double a1, bool stamp_propre) {
  BalayageVue b;
  b.o = o;
  b.rayon = rayon;
  b.hc = hc;
  b.a0 = a0;
  b.a1 = a1;
  // A new number for each sweep makes all older stamps stale at once, without clearing the shared
  // array.
  b.passe = ++_passe;
  // Des rayons voisins à environ un pas d'échantillon l'un de l'autre à pleine portée.
  b.n = std::max(8, static_cast<int>(std::ceil((a1 - a0) * rayon / (0.85 * carte.G_PAS))));
  if (stamp_propre) b.stamp.assign(static_cast<std::size_t>(carte.G_N) * carte.G_N, 0);
  return b;
}

bool ChampVue::_avancer(BalayageVue& b, std::int64_t limite) {
  const Terrain& t = *jeu->terrain();
  // Field sweeps share _stamp, which works because _etape_champ finishes one before starting the
  // next. Overlay sweeps bring their own array.
  std::vector<std::uint32_t>& stamp = b.stamp.empty() ? _stamp : b.stamp;
  const int N = carte.G_N;
  const double demi = carte.DEMI, gp = carte.G_PAS, pas = 0.85 * gp;
  if (b.k == 0) {
    const double fi = (b.o.x + demi) / gp, fj = (b.o.z + demi) / gp;
    // The bounds are tested before the cast, which truncates towards zero and would turn -0.5 into
    // cell 0.
    if (fi >= 0.0 && fj >= 0.0 && fi < N && fj < N) {
      const int c = static_cast<int>(fj) * N + static_cast<int>(fi);
      if (stamp[c] != b.passe) {
        stamp[c] = b.passe;
        b.res.push_back(c);  // un observateur voit toujours sa propre cellule
      }
    }
  }
  // The small term keeps the last sample when the range is an exact multiple of the step but the
  // division lands just below the whole number.
  const int etapes = static_cast<int>(std::floor(b.rayon / pas + 1e-9));
  // Chaque rayon en deux temps : d'abord, pour chaque échantillon jusqu'au bord de la carte, la cellule,
  // la pente du point regardé et celle du masque qu'elle ajoute ; puis la marche qui compare ces pentes
  // au masque le plus haut déjà vu. Les divisions vont par paires (les deux coordonnées de grille, puis
  // les deux pentes), chacune en une instruction : mêmes quotients. La marche, dont le test alterne sans
  // motif sur un relief vallonné, n'attend ainsi plus la longue chaîne des calculs à chaque erreur de
  // prédiction.
  using Paire = double __attribute__((vector_size(16)));
  const Paire origine{b.o.x, b.o.z}, vers_grille{gp, gp};
  const double oy = b.o.y, hc = b.hc;
  const float* const g_h = t.g_h.data();
  const float* const g_obst = t.g_obst.data();
  const std::uint8_t* const g_bois = t.g_bois.data();
  std::uint32_t* const tampons = stamp.data();
  const std::uint32_t passe = b.passe;
  const std::size_t place = static_cast<std::size_t>(std::max(etapes, 0));
  std::vector<int> cellules(place);
  std::vector<Paire> pentes(place);
  while (b.k < b.n) {
    // Each ray runs through the middle of its sector: with 8 rays over a full circle, the first is
    // at 22.5 degrees. The angle depends only on k, so a resumed sweep follows the same rays as an
    // uninterrupted one.
    const double a = b.a0 + (b.a1 - b.a0) / b.n * (b.k + 0.5);
    const Paire direction{std::cos(a), std::sin(a)};
    double bois = 0.0;
    int n = 0;
    for (int s = 1; s <= etapes; ++s) {
      const double d = s * pas;
      const Paire f = (origine + direction * d + demi) / vers_grille;
      const double fi = f[0], fj = f[1];
      if (!(fi >= 0.0 && fj >= 0.0 && fi < N && fj < N)) break;
      const int c = static_cast<int>(fj) * N + static_cast<int>(fi);
      const double h = g_h[c];
      double haut = h + g_obst[c];
      if (g_bois[c]) {
        // Les bois ne cachent qu'une fois assez traversés, le long de tout le rayon.
        bois += pas;
        if (bois > Terrain::BOIS_OPAQUE) haut = std::max(haut, h + Terrain::HAUT_ARBRES);
      }
      cellules[n] = c;
      // First the slope from the eye to the watched point, then the slope to the top of what the
      // cell puts in the way. Comparing slopes orders the elevation angles without any arctangent.
      pentes[n] = Paire{h + hc - oy, haut - oy} / d;
      ++n;
    }
    // Les cellules vues sont tassées au début de la liste des cellules du rayon (jamais après celle
    // qu'on lit), puis ajoutées d'un coup.
    int n_vues = 0;
    // Take an eye at height 10 and hc = 2. At 100 m, bare ground at 20 gives a target slope of
    // 0.12, seen, and raises the mask to 0.10. At 200 m, ground at 15 gives 0.035, below the mask,
    // so that cell is hidden.
    double pente_max = -1e9;
    for (int e = 0; e < n; ++e) {
      const int c = cellules[e];
      // Neighbouring rays cross the same cells near the origin. The stamp lets a cell into res
      // only once, so _cnt counts observers and not rays.
      if (pentes[e][0] >= pente_max && tampons[c] != passe) {
        tampons[c] = passe;
        cellules[n_vues++] = c;
      }
      // The mask is raised after the test, so a cell's own obstacle hides what lies behind it and
      // not the cell itself.
      pente_max = std::max(pente_max, pentes[e][1]);
    }
    b.res.insert(b.res.end(), cellules.begin(), cellules.begin() + n_vues);
    const std::int64_t n_ech = n;
    mesures.echantillons += n_ech;
    ++b.k;
    // The budget is checked only between groups of 8 rays, so a call can overshoot the limit by
    // that much, and it makes progress even when the limit is already reached. After the last ray
    // the sweep ends as finished whatever the budget.
    if (b.k % 8 == 0 && b.k < b.n && mesures.echantillons >= limite) return false;
  }
  ++mesures.balayages;
  return true;
}

void ChampVue::_retirer_vue(std::uint64_t id) {
  const auto it = _vues.find(id);
  if (it == _vues.end()) return;
  // A cell goes dark only when its last observer leaves: at a count of 2 it drops to 1 and its
  // byte stays 255. The test above zero keeps the unsigned counter from wrapping.
  for (int c : it->second.cellules)
    if (_cnt[c] > 0 && --_cnt[c] == 0) _octets[c] = 0;
  _vues.erase(it);
  _sale = true;
}

void ChampVue::_enregistrer(BalayageVue& b) {
  Unite* u = b.u.get();
  if (!u || !observe(*u)) return;  // l'observateur est parti pendant le balayage
  // The previous view is taken out before the new one is added, otherwise its cells would stay
  // counted with no entry left to release them.
  _retirer_vue(u->id());
  for (int c : b.res) {
    ++_cnt[c];
    _octets[c] = 255;
  }
  // The cell list is moved out of the sweep, so b.res must not be read after this. The caller
  // discards the sweep straight away.
  _vues[u->id()] = VueObservateur{u, u->position(), b.rayon, std::move(b.res)};
  _sale = true;
}

// ---------------------------------------------------------------- calque

Unite* ChampVue::unite_calque() {
  if (!jeu) return nullptr;
  for (Unite* u : unites_de(jeu->selection()))
    if (u && u->vivant && !u->aerien && !u->est_fixe()) return u;
  return nullptr;
}

std::vector<MenaceCalque> ChampVue::menaces(const Unite& u) const {
  const Vision* vision = jeu->vision().get();
  struct Candidat {
    double d;
    MenaceCalque m;
  };
  std::vector<Candidat> c;
  for (const Unite* e : unites_de(jeu->unites())) {
    if (!e || !e->vivant || e->camp == jeu->joueur() || e->aerien || e->deguise() || e->est_logistique()) continue;
    glm::vec3 p;
    // An enemy in sight counts at its real position. One out of sight counts at its last known
    // position, as long as that memory is younger than DUREE_FANTOME.
    if (e->visible_pour[jeu->joueur()]) {
      p = e->position();
    } else {
      if (!vision) continue;
      const auto it = vision->derniere_pos.find(e->id());
      if (it == vision->derniere_pos.end() || jeu->temps() - it->second.temps >= Vision::DUREE_FANTOME) continue;
      p = it->second.pos;
    }
    const double d = distance_sol(p, u.position());
    if (d > PORTEE_MENACES) continue;
    // Only the eye's offset from the unit is taken from its present state. Added to p, it puts the
    // viewpoint above the remembered place and does not give away where a hidden enemy now stands.
    c.push_back({d, {p + (Terrain::oeil(*e) - e->position()), e->nom}});
  }
  // The stable sort keeps enemies at equal distance in list order, so the nearest ones retained do
  // not vary from one check to the next.
  std::stable_sort(c.begin(), c.end(), [](const Candidat& a, const Candidat& b) { return a.d < b.d; });
  std::vector<MenaceCalque> m;
  for (std::size_t k = 0; k < c.size() && static_cast<int>(k) < MENACES_MAX; ++k) m.push_back(c[k].m);
  if (!m.empty()) return m;
  // Aucun ennemi connu : trois directions vers la base ennemie.
  const glm::vec3 base = jeu->logistique() ? jeu->logistique()->camp(1 - jeu->joueur()).base_pos : glm::vec3(700.0f, 0.0f, 0.0f);
  glm::vec2 dir(base.x - u.position().x, base.z - u.position().z);
  // Normalising a near-zero vector would give unusable values, so a unit standing on the base
  // looks along +x.
  dir = glm::length(dir) < 1.0f ? glm::vec2(1.0f, 0.0f) : glm::normalize(dir);
  const double lim = carte.DEMI - 10.0;
  // The side directions are about 26 degrees off the axis, which at 650 m puts them some 283 m to
  // each side. Points are held 10 m inside the map and raised 3 m above the ground, and their
  // empty name marks them as fallbacks.
  for (double da : {-0.45, 0.0, 0.45}) {
    const double a = std::atan2(dir.y, dir.x) + da;
    const double x = std::clamp(u.position().x + 650.0 * std::cos(a), -lim, lim);
    const double z = std::clamp(u.position().z + 650.0 * std::sin(a), -lim, lim);
    m.push_back({{static_cast<float>(x), jeu->terrain()->hauteur_sol(x, z) + 3.0f, static_cast<float>(z)}, ""});
  }
  return m;
}

// Rounded positions let small moves go unnoticed: with the 30 m step, x = 44 gives 1 and x = 46
// gives 2. Threats enter in order of distance, so a change in their ranking also changes the
// signature.
std::vector<glm::ivec2> ChampVue::signature(const Unite& u, const std::vector<MenaceCalque>& m) const {
  auto arrondi = [](const glm::vec3& p, double pas) {
    return glm::ivec2(static_cast<int>(std::lround(p.x / pas)), static_cast<int>(std::lround(p.z / pas)));
  };
  std::vector<glm::ivec2> s;
  const std::uint64_t id = u.id();
  // The 64-bit identifier is split over two ints, the low 31 bits first.
  s.emplace_back(static_cast<int>(id & 0x7fffffff), static_cast<int>(id >> 31));
  s.push_back(arrondi(u.position(), 30.0));
  for (const MenaceCalque& q : m) s.push_back(arrondi(q.o, 40.0));
  return s;
}

void ChampVue::_sol_calque(bool actif) {
  if (jeu && jeu->terrain() && jeu->terrain()->mat_terrain) jeu->terrain()->mat_terrain->regler("calque_actif", actif);
}

void ChampVue::basculer_calque() {
  calque_actif = !calque_actif;
  // An empty signature equals no computed one, and 99 exceeds CALQUE_PERIODE, so switching the
  // overlay back on leads to a fresh computation at the next check.
  _cq_signature.reset();
  _cq_t = 99.0;
  if (!calque_actif) {
    _cq_prep.reset();
  }
  // If the unit of the last overlay still exists, its image shows again at once while the new one
  // is prepared.
  _sol_calque(calque_actif && calque_unite.valide());
}

void ChampVue::_etape_calque(double delta) {
  _cq_t += delta;
  if (!calque_actif) return;
  _cq_verif -= delta;
  // Nothing is checked while a preparation is running, so the unit and threats being swept stay
  // the same until it ends.
  if (!_cq_prep && _cq_verif <= 0.0) {
    _cq_verif = PERIODE_VERIF;
    Unite* u = unite_calque();
    if (!u) {
      if (calque_unite) {
        calque_unite = nullptr;
        _sol_calque(false);
      }
      calque_texte = "Choisissez une unité au sol";
    } else {
      std::vector<MenaceCalque> m = menaces(*u);
      std::vector<glm::ivec2> sig = signature(*u, m);
      // A different unit is handled at the next check, but the same unit waits 3 s between
      // preparations even if it or the threats keep moving.
      if (sig != _cq_signature && (u != calque_unite.get() || _cq_t >= CALQUE_PERIODE)) {
        _cq_signature = std::move(sig);
        _cq_t = 0.0;
        _preparer(*u, std::move(m));
      }
    }
  }
  if (!_cq_prep) return;
  // The limit is taken from the total after the field's step, so the overlay has its full budget
  // whatever the field used in this frame.
  const std::int64_t limite = mesures.echantillons + budget_calque;
  // Les balayages finis restent dans la préparation : leurs tampons disent quelle menace voit quoi.
  while (_cq_prep->suivante < _cq_prep->taches.size()) {
    if (mesures.echantillons >= limite) return;  // pas de nouveau balayage une fois le budget pris
    if (!_avancer(_cq_prep->taches[_cq_prep->suivante], limite)) return;
    ++_cq_prep->suivante;
  }
  _finir_calque();
}

void ChampVue::_preparer(Unite& u, std::vector<MenaceCalque> m) {
  PreparationCalque p;
  p.u = &u;
  p.centre = u.position();
  // Rays aim at the height where this unit would be targeted, so a cell counts as seen only if the
  // unit would be exposed there.
  const double hc = Terrain::point_vise(u).y - u.position().y;
  // 1.42 is just above the square root of 2: the 596.4 m circle contains the whole square of
  // half-side 420 m around the unit.
  const double R = 1.42 * CALQUE_RAYON;
  for (const MenaceCalque& q : m) {
    const double d = distance_sol(q.o, p.centre);
    double a0 = 0.0, a1 = 2.0 * moteur::PI;
    // From outside that circle, only the sector tangent to it is swept. At d = 1200, asin(596.4 /
    // 1200) gives about 30 degrees on each side of the axis. Closer in, the threat sweeps a full
    // turn, which also keeps the asin argument below 1.
    if (d > R + 1.0) {
      const double axe = std::atan2(p.centre.z - q.o.z, p.centre.x - q.o.x), demi = std::asin(R / d);
      a0 = axe - demi;
      a1 = axe + demi;
    }
    p.taches.push_back(_commencer(q.o, d + R, hc, a0, a1, true));
  }
  p.menaces = std::move(m);
  _cq_prep = std::move(p);
}

void ChampVue::_finir_calque() {
  PreparationCalque p = std::move(*_cq_prep);
  _cq_prep.reset();
  const std::vector<BalayageVue>& taches = p.taches;
  Unite* u = p.u.get();
  if (!u || !u->vivant) return;  // le calque montré reste tel quel
  const Terrain& t = *jeu->terrain();
  const int N = carte.G_N;
  std::vector<std::uint8_t>& px = _cq_img->pixels();
  // The whole image is cleared first, so the previous overlay disappears and cells skipped below
  // stay transparent.
  std::fill(px.begin(), px.end(), 0);
  StatsCalque st;
  const int rc = static_cast<int>(CALQUE_RAYON / carte.G_PAS) + 1;
  const int ci = Terrain::_borne((p.centre.x + carte.DEMI) / carte.G_PAS, N);
  const int cj = Terrain::_borne((p.centre.z + carte.DEMI) / carte.G_PAS, N);
  for (int j = std::max(0, cj - rc); j <= std::min(N - 1, cj + rc); ++j)
    for (int i = std::max(0, ci - rc); i <= std::min(N - 1, ci + rc); ++i) {
      const double x = -carte.DEMI + (i + 0.5) * carte.G_PAS, z = -carte.DEMI + (j + 0.5) * carte.G_PAS;
      const glm::vec3 q(static_cast<float>(x), t.hauteur_sol(x, z), static_cast<float>(z));
      const double dc = distance_sol(q, p.centre);
      if (dc > CALQUE_RAYON || !t.point_libre(q, u->genre_nav) || t.est_eau(x, z)) continue;
      const int c = j * N + i;
      // Sheltered until proven otherwise: one threat that sees the cell with no bank in between is
      // enough to clear abri, whatever the others find. For infantry, a nearby house counts as
      // shelter against every threat.
      bool vu = false, abri = true;
      for (std::size_t k = 0; k < taches.size(); ++k) {
        // A stamp equal to the sweep's number means threat k saw this cell. That is why each sweep
        // keeps its own array up to this point.
        if (taches[k].stamp[c] != taches[k].passe) continue;
        vu = true;
        const bool maison = u->est_infanterie() && t.pres_maison(x, z);
        if (!maison && !t.talus_entre(q, p.menaces[k].o)) abri = false;
      }
      glm::vec4 col;
      if (!vu || abri) {
        col = VERT;
        ++st.vert;
      } else if (t.dans_bois(x, z)) {
        col = VERT_CLAIR;
        ++st.vert_clair;
      } else {
        col = ROUGE;
        ++st.rouge;
      }
      // Only alpha is scaled; red, green and blue keep their full value, which couleur_calque
      // relies on to tell the classes apart.
      col.a *= static_cast<float>(Terrain::lissage(CALQUE_RAYON, CALQUE_RAYON - 50.0, dc));
      std::uint8_t* o = &px[static_cast<std::size_t>(c) * 4];
      o[0] = octet(col.r);
      o[1] = octet(col.g);
      o[2] = octet(col.b);
      o[3] = octet(col.a);
    }
  _cq_img->modifiee();
  calque_unite = u;
  calque_stats = st;
  ++calque_maj;
  // Fallback directions have no name, so they are left out of the number of spotted enemies.
  const int n = static_cast<int>(std::count_if(p.menaces.begin(), p.menaces.end(),
                                               [](const MenaceCalque& m) { return !m.nom.empty(); }));
  calque_texte = n == 0 ? "aucun ennemi repéré : face à la base ennemie"
                        : moteur::formater("face à %d ennemi%s repéré%s", n, n > 1 ? "s" : "", n > 1 ? "s" : "");
  _sol_calque(true);
}

std::string ChampVue::couleur_calque(const glm::vec3& p) const {
  if (!_cq_img) return "";
  const std::uint8_t* o = &_cq_img->pixels()[static_cast<std::size_t>(cellule(p.x, p.z)) * 4];
  // Alpha is tested first because cleared pixels have a red of 0 and would otherwise read as
  // green. The red thresholds separate ROUGE (0.96), VERT_CLAIR (0.55) and VERT (0.22), so
  // changing those colours means checking 0.8 and 0.4 again.
  if (o[3] / 255.0 < 0.05) return "";
  if (o[0] / 255.0 > 0.8) return "rouge";
  if (o[0] / 255.0 < 0.4) return "vert";
  return "vert_clair";
}

}  // namespace jeu
