// Boîte à outils des scénarios de bataille : placer les unités, chercher des points, nettoyer l'écran.
#include <algorithm>
#include <cmath>

#include "moteur/base/journal.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "moteur/ui/conteneurs.h"
#include "moteur/ui/controle.h"
#include "scripts/champ/terrain.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/unite.h"
#include "scripts/appui/speciales.h"
#include "scripts/interface/interface.h"
#include "scripts/logistique/civils.h"
#include "scripts/robot/robot.h"

namespace jeu {

namespace {
// Le fil des messages vidé et l'aide cachée.
void nettoyer_interface(const Interface& i) {
  if (auto* m = i.messages.get())
    for (std::size_t k = 0; k < m->nombre_enfants(); ++k) m->enfant(k)->liberer();
  if (auto* a = i.aide.get()) a->regler_visible(false);
}
// A square around the origin, height ignored; a point exactly on the bound is still inside.
bool hors_bornes(const glm::vec3& p, double b) { return std::abs(p.x) > b || std::abs(p.z) > b; }
// Le terrain de la bataille, s'il y en a une : à la base arrière (ou entre deux écrans), aucun.
const Terrain* terrain_de(const Principal* p, const char* recherche) {
  // The warning names the search that failed, and the callers turn the nullptr into
  // Terrain::AUCUN_POINT.
  const Terrain* t = p ? p->terrain().get() : nullptr;
  if (!t) moteur::avertir(std::string("robot : ") + recherche + " sans champ de bataille, aucun point");
  return t;
}
}  // namespace

// With no shots the average would divide by zero, hence the early 0.0. The unit ends at full
// health even if it was wounded before the measure.
double RobotEssai::_degats_moyens(const Unite& u, glm::vec3 origine, const Unite* tireur, int n) {
  if (n <= 0) return 0.0;
  // Par la mise en scène, chaque coup puis la santé remise au plein ; les coups de la mesure ne comptent
  // pas pour le tireur (son expérience et son niveau restent).
  double somme = 0.0;
  for (int i = 0; i < n; ++i) {
    // Read again on each pass, because the first shot starts from whatever health the unit had.
    // Losses of 60 then 64 average 62. The reading after _frapper counts on the order having acted
    // before it returns.
    const double avant = u.pv;
    _frapper(u, 100.0, origine, tireur, false);
    somme += avant - u.pv;
    _scene(Scene::sante, {&u}, u.pv_max, false);
  }
  return somme / n;
}

// The missing battle is handled here once, so the helpers that end in _scene need no test of their
// own for it.
ReponseScene RobotEssai::_scene(Ordre o) {
  if (!jeu) return {"pas de bataille", {}};
  return mettre_en_scene(std::move(o));
}

// Null units are dropped from the order. The field rayon carries whatever number the scene needs:
// a health for Scene::sante, damage in _frapper, a heading in _poser.
ReponseScene RobotEssai::_scene(Scene s, const std::vector<const Unite*>& us, double valeur, bool oui) {
  Ordre o = Ordre::de_scene(s);
  for (const Unite* u : us)
    if (u) o.unites.emplace_back(u);
  o.rayon = valeur;
  o.oui = oui;
  return _scene(std::move(o));
}

// The order has no field of its own for these values: damage goes in rayon, the origin of the shot
// in points, the shooter in cible, and compte in oui.
void RobotEssai::_frapper(const Unite& u, double degats, glm::vec3 origine, const Unite* tireur, bool compte) {
  Ordre coup = Ordre::de_scene(Scene::coup, {&u});
  coup.rayon = degats;
  coup.points = {origine};
  coup.nom = "canon";
  coup.cible = tireur;
  coup.oui = compte;
  _scene(std::move(coup));
}

void RobotEssai::_teleporter(const Unite& u, glm::vec3 p) {
  Ordre o = Ordre::de_scene(Scene::placer, {&u});
  o.points = {p};
  _scene(std::move(o));
}

void RobotEssai::_civil(const Civil& c, bool fige, const std::string& etat, std::optional<glm::vec3> p, bool montre) {
  if (!jeu || !jeu->civils()) return;
  const auto& liste = jeu->civils()->civils;
  Ordre o = Ordre::de_scene(Scene::civil);
  // The order names the civilian by its index, found by comparing addresses: c must be the very
  // object held in the list, as a copy would match nothing and the call would do nothing.
  for (std::size_t i = 0; i < liste.size(); ++i)
    if (liste[i].get() == &c) o.civil = static_cast<int>(i);
  if (o.civil < 0) return;
  o.oui = fige;
  o.nom = etat;
  if (p) o.points = {*p};
  // oui already carries fige, so the second flag travels as 1.0 or 0.0.
  o.rayon = montre ? 1.0 : 0.0;
  _scene(std::move(o));
}

moteur::Tache<moteur::Lien<const Unite>> RobotEssai::_lancer_rodeuse(moteur::Lien<const Unite> lanceur, glm::vec3 zone) {
  moteur::Lien<const Principal> j = jeu;
  if (!j || !lanceur || !j->speciales()) co_return nullptr;
  // The launch counter is the proof that the order was accepted: if it has not moved after the
  // wait, the caller gets nullptr rather than an older unit.
  const int avant = j->speciales()->lancees;
  Ordre o = Ordre::de_barre(ActionBarre::rodeuse, lanceur->camp);
  o.unites = {lanceur};
  o.points = {zone};
  soumettre(std::move(o));
  co_await _jeu(0.05);
  // The battle may have closed during the wait, so every link is tested again before use.
  if (!j || !j->speciales() || j->speciales()->lancees == avant) co_return nullptr;
  // La dernière faite de la fabrique : celle que l'ordre vient de lancer.
  const Unite* faite = nullptr;
  for (const Unite* u : j->liste_unites())
    if (u->type == "rodeuse" && (!faite || u->numero > faite->numero)) faite = u;
  co_return faite;
}

// type is taken by value because it is read again after the co_await, when a reference to the
// caller's string might no longer hold.
moteur::Tache<moteur::Lien<const Unite>> RobotEssai::_faire_au_pas(std::string type, int camp, glm::vec3 p, double cap) {
  moteur::Lien<const Principal> j = jeu;
  if (!j) co_return nullptr;
  // The highest number before the order marks off what is new; -1 lets number 0 count as new when
  // the field is empty.
  int dernier = -1;
  for (const Unite* u : j->liste_unites()) dernier = std::max(dernier, u->numero);
  Ordre o = Ordre::de_scene(Scene::nouvelle);
  // Copied and not moved, since the search below still compares against type.
  o.nom = type;
  o.camp = camp;
  o.points = {p};
  o.rayon = cap;
  soumettre(std::move(o));
  co_await _jeu(0.05);
  if (!j) co_return nullptr;
  for (const Unite* u : j->liste_unites())
    if (u->numero > dernier && u->type == type && u->camp == camp) co_return u;
  co_return nullptr;
}

void RobotEssai::_poser(const Unite& u, glm::vec3 p, double cap) {
  Ordre o = Ordre::de_scene(Scene::poser, {&u});
  o.points = {p};
  o.rayon = cap;
  _scene(std::move(o));
}

void RobotEssai::_tous_dans_base(glm::vec3 bp, const std::vector<const Unite*>& sauf) {
  if (!jeu || !jeu->terrain()) return;
  int k = 0;
  for (const Unite* u : jeu->liste_unites()) {
    // Only living, crewed combat units of ARVEL's side are moved; logistics and abandoned vehicles
    // stay where they are.
    if (!u->vivant || u->camp != Unite::ARVEL || u->est_logistique() || u->abandonnee) continue;
    if (std::find(sauf.begin(), sauf.end(), u) != sauf.end()) continue;
    // Eight places 45 degrees apart on a circle of 38: k = 1 gives about (26.9, 26.9) from bp. The
    // ninth unit comes back to the first angle, and libre_proche then looks for room near it. k
    // grows only for units really moved, so skipped ones leave no gap.
    const double a = 2.0 * moteur::PI * (k % 8) / 8.0;
    ++k;
    const glm::vec3 q = bp + glm::vec3(std::cos(a), 0.0, std::sin(a)) * 38.0f;
    _teleporter(*u, jeu->terrain()->libre_proche(q));
  }
}

// Without a terrain the height received is kept.
glm::vec3 RobotEssai::_sol_vers(glm::vec3 p) const {
  if (jeu && jeu->terrain()) p.y = jeu->terrain()->hauteur(p.x, p.z);
  return p;
}

// Dead units can be returned too, unlike in _ennemi.
const Unite* RobotEssai::_unite_id(int id) const {
  if (!jeu) return nullptr;
  for (const Unite* u : jeu->liste_unites())
    if (u->id_campagne == id) return u;
  return nullptr;
}

const Unite* RobotEssai::_ennemi(const std::string& type) const {
  if (!jeu) return nullptr;
  for (const Unite* u : jeu->liste_unites())
    if (u->vivant && u->camp == Unite::KOSTRAVA && u->type == type) return u;
  return nullptr;
}

// Distance on the ground plane: the difference in height does not count.
double RobotEssai::_dist2(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// a is a copy that moves along the path. From (0, 0) through (3, 4) to (3, 10) the legs are 5 and
// 6, so 11; an empty path gives 0.
double RobotEssai::_longueur(glm::vec3 a, const std::vector<glm::vec3>& ch) {
  double l = 0.0;
  for (const glm::vec3& p : ch) {
    l += _dist2(a, p);
    a = p;
  }
  return l;
}

glm::vec3 RobotEssai::_point_en_vue(const Unite& u, double dist, glm::vec3 pref) const {
  const Terrain* tp = terrain_de(jeu.get(), "point en vue");
  if (!tp) return Terrain::AUCUN_POINT;
  const Terrain& t = *tp;
  const double a0 = std::atan2(pref.z, pref.x);
  const glm::vec3 o = u.position();
  for (int k = 0; k <= 36; ++k) {
    // The search opens like a fan around pref: k = 0 and 1 look straight along it, 2 at +10
    // degrees, 3 at -10, up to 36 at 180. The first point that fits is thus close to the wanted
    // direction.
    const double decalage = (k / 2) * moteur::PI / 18.0 * (k % 2 == 0 ? 1.0 : -1.0);
    const double a = a0 + decalage;
    // The exact distance is tried first, then nearer, then farther: 200, 160, 240 for a dist of
    // 200.
    for (double f : {1.0, 0.8, 1.2}) {
      glm::vec3 p = o + glm::vec3(std::cos(a), 0.0, std::sin(a)) * static_cast<float>(dist * f);
      if (!t.roulable(p, Terrain::CHENILLES) || t.dans_bois(p.x, p.z) || hors_bornes(p, 720.0)) continue;
      // The ground height must be set before the sight tests, which add their 2.2 and 3.0 to it.
      p = _sol_vers(p);
      // Sight is required both ways, because the eye and the aimed point are at different heights
      // and a crest may block just one of the two lines.
      if (t.ligne_de_vue(Terrain::oeil(u), p + glm::vec3(0.0f, 2.2f, 0.0f)) &&
          t.ligne_de_vue(p + glm::vec3(0.0f, 3.0f, 0.0f), Terrain::point_vise(u)))
        return p;
    }
  }
  // Last resort, with no promise of sight; here the length of pref counts, not dist.
  return t.libre_proche(o + pref);
}

glm::vec3 RobotEssai::_point_ouvert(glm::vec3 c, double rayon) const {
  const Terrain* tp = terrain_de(jeu.get(), "point ouvert");
  if (!tp) return Terrain::AUCUN_POINT;
  const Terrain& t = *tp;
  // Rings grow by 12 from the centre and stop before rayon: 0, 12, 24 for a radius of 30. The
  // nearest ring with a fitting point wins.
  for (int r = 0; r < rayon; r += 12) {
    for (int k = 0; k < 24; ++k) {
      const double a = 2.0 * moteur::PI * k / 24.0;
      const glm::vec3 p = c + glm::vec3(std::cos(a), 0.0, std::sin(a)) * static_cast<float>(r);
      if (hors_bornes(p, 700.0) || !t.point_libre(p, Terrain::CHENILLES) || t.est_eau(p.x, p.z) ||
          t.dans_bois(p.x, p.z) || t.pres_maison(p.x, p.z) || t.dans_gue(p.x, p.z) ||
          (t.drapeaux(p.x, p.z) & (Terrain::F_SENTIER | Terrain::F_ROUTE)) || t.pente(p.x, p.z) > 0.06)
        continue;
      // The table may be empty, so that is tested before indexing; a value of 0 or more rejects
      // the point.
      if (!t.talus_pres.empty() && t.talus_pres[t._idx(p.x, p.z)] >= 0) continue;
      return _sol_vers(p);
    }
  }
  // This fallback has not passed the tests above: it may lie on a road or a slope.
  return t.libre_proche(c);
}

glm::vec3 RobotEssai::_point_vue_loin_de(glm::vec3 centre, glm::vec3 cible, double dmin, double dmax,
                                         double a0) const {
  const Terrain* tp = terrain_de(jeu.get(), "point vu de loin");
  if (!tp) return Terrain::AUCUN_POINT;
  const Terrain& t = *tp;
  for (int k = 0; k < 72; ++k) {
    const double a = a0 + 2.0 * moteur::PI * k / 72.0;
    // The margin of 10 keeps the samples inside the range: 100 to 300 gives 110, 200 and 290. dmax
    // must exceed dmin by at least 10, or the samples fall outside it.
    for (double d : {dmin + 10.0, (dmin + dmax) / 2.0, dmax - 10.0}) {
      glm::vec3 p = centre + glm::vec3(std::cos(a), 0.0, std::sin(a)) * static_cast<float>(d);
      if (hors_bornes(p, 720.0) || !t.roulable(p, Terrain::ROUES) || t.dans_bois(p.x, p.z)) continue;
      p = _sol_vers(p);
      if (t.ligne_de_vue(p + glm::vec3(0.0f, 3.0f, 0.0f), cible)) return p;
    }
  }
  // No approximate answer here, unlike _point_en_vue and _point_ouvert: the caller must compare
  // the result with AUCUN_POINT.
  return Terrain::AUCUN_POINT;
}

glm::vec3 RobotEssai::_point_vue_loin(const Unite& u, double dmin, double dmax) const {
  return _point_vue_loin_de(u.position(), Terrain::point_vise(u), dmin, dmax);
}
// With no unit to aim at, the target is a spot 2.2 above the point given.
glm::vec3 RobotEssai::_point_vue_loin(glm::vec3 p, double dmin, double dmax) const {
  return _point_vue_loin_de(p, p + glm::vec3(0.0f, 2.2f, 0.0f), dmin, dmax);
}

void RobotEssai::_propre() {
  if (jeu && jeu->interface()) nettoyer_interface(*jeu->interface());
}

moteur::Tache<> RobotEssai::_taper(glm::vec2 p) {
  _toucher(0, p, true);
  // Press and release fall in separate frames, so the interface can see the finger down before it
  // lifts.
  co_await moteur::image_suivante();
  _toucher(0, p, false);
  co_await moteur::image_suivante();
  co_await moteur::attendre_reel(0.5);
}

moteur::Tache<> RobotEssai::_clic_bouton(moteur::Controle& b) {
  // The button may disappear during the scrolling wait; the link tells so afterwards, where the
  // reference b could not.
  moteur::Lien<moteur::Controle> lien = &b;
  for (moteur::Noeud* n = b.parent(); n; n = n->parent()) {
    auto* d = dynamic_cast<moteur::Defilement*>(n);
    if (!d) continue;
    const moteur::Rect2D r = d->rect_global(), c = b.rect_global();
    // The whole button must be inside the scrolling area; one that is partly cut off is scrolled
    // into view as well.
    const bool dedans = c.position.x >= r.position.x && c.position.y >= r.position.y && c.fin().x <= r.fin().x &&
                        c.fin().y <= r.fin().y;
    if (!dedans) {
      d->rendre_visible(&b);
      co_await moteur::attendre_reel(0.15);
    }
    // Only the nearest scrolling ancestor is handled.
    break;
  }
  if (!lien) co_return;
  // The centre is computed after any scrolling, as the earlier position would miss the button.
  co_await clic(moteur::BOUTON_GAUCHE, _centre_bouton(*lien));
}

}  // namespace jeu
