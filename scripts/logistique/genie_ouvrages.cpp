// Les ouvrages finis du génie et leurs effets : épaulements, fossés, barbelés, déminage, remparts de
// gabions, ponts du génie et postes avancés.
#include <algorithm>
#include <cmath>

#include "moteur/donnees/texte.h"
#include "moteur/maths/aleatoire.h"
#include "moteur/scene/scene.h"
#include "scripts/appui/capacites.h"
#include "scripts/combat/principal.h"
#include "scripts/combat/roles.h"
#include "scripts/combat/unite.h"
#include "scripts/combat/vision.h"
#include "scripts/commun/theme_jeu.h"
#include "scripts/logistique/genie.h"
#include "scripts/logistique/logistique.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/modeles.h"

namespace jeu {

namespace {


// Distances here ignore height, so slopes and the vertical offset of a unit never count against a
// radius.
double au_sol(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Point du monde d'un point local (x en travers, -z vers la face h) d'un ouvrage posé en p.
glm::vec3 vers_monde(const glm::vec3& p, double h, float x, float z) {
  // At heading h the local -z axis becomes (-sin h, -cos h) in world x and z. With h = π/2, the
  // local point (0, -5.2) lands at p.x - 5.2 with z unchanged. The result keeps p.y, so a caller
  // that needs the ground height must look it up itself.
  const float c = static_cast<float>(std::cos(h)), s = static_cast<float>(std::sin(h));
  return {p.x + x * c + z * s, p.y, p.z - x * s + z * c};
}

// Dessin d'un ouvrage : un noeud posé en p, tourné vers h, dont chaque boîte se tient sur le sol.
struct Dessin {
  const Terrain* t;
  glm::vec3 p;
  double h;
  // The boxes gather in this one mesh until poser turns it into a node, so every call to boite has
  // to come before poser.
  moteur::ConstructeurMaillage st = Modeles::_st();
  // Une boîte de taille s dont le bas est posé sur le sol sous son centre (x, z), relevée de `dessus`.
  void boite(float x, float z, glm::vec3 s, const moteur::Couleur& c, float dessus = 0.0f) {
    const glm::vec3 w = vers_monde(p, h, x, z);
    // The world point serves only to read the ground height; the box itself stays in local
    // coordinates because the node carries the rotation. Its centre is raised by half its height:
    // with ground 2 m above p.y, a box 1.6 m high is centred at 2.8. Without terrain the ground
    // counts as level with p.
    const float sol = t ? t->hauteur(w.x, w.z) - p.y : 0.0f;
    Geo::boite(st, {x, sol + dessus + s.y / 2.0f, z}, s, c);
  }
  // The scene takes ownership of the node. The returned pointer is only for a link, which the
  // works keep so that they can outlive their drawing.
  moteur::Noeud3D* poser(Principal& jeu, const std::string& nom) {
    auto n = std::make_unique<moteur::Noeud3D>(nom);
    n->regler_position(p);
    n->regler_rotation_y(h);
    auto mi = Modeles::_mi(st, nom + "Maillage");
    mi->projette_ombre = false;
    n->ajouter(std::move(mi));
    return jeu.ajouter(std::move(n));
  }
};

// The line runs along the local x axis, across the heading, in agreement with vers_monde. With
// heading 0, length 24 and p at (100, 50) in x and z, it goes from (88, 50) to (112, 50).
std::pair<glm::vec2, glm::vec2> ligne_ouvrage(const glm::vec3& p, double h, double l) {
  const glm::vec2 d{static_cast<float>(std::cos(h)), static_cast<float>(-std::sin(h))};
  const glm::vec2 c{p.x, p.z};
  return {c - d * static_cast<float>(l / 2.0), c + d * static_cast<float>(l / 2.0)};
}

// Le modèle d'une structure détruite disparaît (la vision règle la visibilité de l'unité elle-même).
void _cacher_modele(Unite& u) {
  if (RolePresentation* pr = u.presentation(); pr && pr->modele)
    if (auto* r = pr->modele->racine.get()) r->regler_visible(false);
}

// Only a living tracked ground unit that can move and has a weapon range above zero qualifies, so
// an unarmed tracked vehicle never takes a shelter.
bool est_char(const Unite& u) {
  return u.vivant && !u.aerien && !u.est_fixe() && u.genre_nav == Terrain::CHENILLES && u.donnees->portee > 0.0;
}

}  // namespace

// --- Épaulements ---

std::shared_ptr<Epaulement> Genie::creer_epaulement(const glm::vec3& p, double cap, int camp) {
  auto e = std::make_shared<Epaulement>();
  e->pos = p;
  e->cap = cap;
  e->camp = camp;
  // The builder's side knows its own shelter from the start. The side is used directly as an
  // index, so it must be 0 or 1.
  e->vue[static_cast<std::size_t>(camp)] = true;
  if (jeu) {
    Dessin d{_terrain(), p, cap};
    // A dark floor, a front bank towards the heading and two side banks. The rear stays open,
    // which matches the arc where facteur gives no protection.
    d.boite(0, 0, {7.0f, 0.05f, 9.0f}, TROU.eclaircie(0.08f));
    d.boite(0, -5.2f, {9.5f, 1.6f, 2.6f}, TERRE);
    for (float s : {-1.0f, 1.0f}) d.boite(s * 4.8f, 0, {2.2f, 1.3f, 8.5f}, TERRE);
    e->noeud = d.poser(*jeu, "Epaulement");
  }
  epaulements.push_back(e);
  return e;
}

// Each shelter goes through three cases in order: a broken link is cleared, a present occupant is
// kept or released, and only a shelter that began the step empty looks for a tank.
void Genie::_occuper_epaulements() {
  for (auto& e : epaulements) {
    // L'occupant disparu laisse l'épaulement, qui ne reprend personne à ce pas.
    if (e->occupant.rompu()) {
      e->occupant = nullptr;
      continue;
    }
    if (e->occupant.valide()) {
      Unite* o = e->occupant.get();
      // The occupant leaves as soon as it dies, receives a route or stands more than 3 m away. Its
      // model must be raised back here, since nothing else in this function restores the pivot.
      if (!o->vivant || !o->route.empty() || au_sol(o->position(), e->pos) > 3.0) {
        if (RolePresentation* pr = o->presentation()) {
          pr->abaisse = 0.0;
          if (pr->pivot) pr->pivot->regler_position(pr->decalage_vu);
        }
        // Both ends of the link are cleared together, because facteur, nom and discretion demand
        // that unit and shelter point at each other.
        o->epaulement.reset();
        e->occupant = nullptr;
      }
      continue;
    }
    for (Unite* u : jeu->liste_unites()) {
      // The first stationary tank within 7 m in list order is taken, not the nearest, and
      // whichever side it belongs to. Testing u->epaulement keeps a tank from holding two
      // shelters.
      if (!est_char(*u) || u->epaulement || !u->route.empty() || u->vitesse > 0.5) continue;
      if (au_sol(u->position(), e->pos) > 7.0) continue;
      e->occupant = u;
      e->vue[static_cast<std::size_t>(u->camp)] = true;
      u->epaulement = e;
      Terrain* t = _terrain();
      // Moving the tank to the exact centre is what lets the 7 m entry radius live with the 3 m
      // exit radius: a tank taken at 6 m would otherwise be released on the next step.
      u->regler_position({e->pos.x, t ? t->hauteur(e->pos.x, e->pos.z) : e->pos.y, e->pos.z});
      u->lacet = e->cap;
      // Le châssis montré 1,1 m plus bas, gardé par chaque image tant qu'il y reste.
      if (RolePresentation* pr = u->presentation()) {
        pr->abaisse = 1.1;
        if (pr->pivot) pr->pivot->regler_position(pr->decalage_vu - glm::vec3(0.0f, 1.1f, 0.0f));
      }
      if (u->camp == jeu->joueur())
        _annoncer(Annonce::char_en_epaulement, u->nom);
      break;
    }
  }
}

double Genie::facteur(const Unite& u, const glm::vec3& origine, bool direct) const {
  // Indirect fire gets no reduction, and neither does a unit whose shelter no longer names it as
  // occupant.
  if (!direct || !u.epaulement || u.epaulement->occupant.get() != &u) return 1.0;
  const Epaulement& e = *u.epaulement;
  const glm::vec2 f{static_cast<float>(-std::sin(e.cap)), static_cast<float>(-std::cos(e.cap))};
  glm::vec2 o{origine.x - e.pos.x, origine.z - e.pos.z};
  // A shot from the very centre has no direction to normalize, so it counts as protected.
  if (glm::length(o) < 1e-6f) return EPAULEMENT_F;
  o = glm::normalize(o);
  // The dot product is the cosine of the angle between the heading and the shooter. Below -0.55
  // the shooter is more than about 123° off the front, so the hit is at full damage. With heading
  // 0, a shooter straight behind gives -1 and 1.0; one on the flank gives 0 and 0.4.
  return glm::dot(f, o) < -0.55f ? 1.0 : EPAULEMENT_F;
}

std::string Genie::nom(const Unite& u) const {
  return u.epaulement && u.epaulement->occupant.get() == &u ? "épaulement" : "";
}

double Genie::discretion(const Unite& u) const {
  return u.epaulement && u.epaulement->occupant.get() == &u && u.a_tire_depuis > DISCRET_APRES_TIR
             ? EPAULEMENT_DISCRET
             : 0.0;
}

void Genie::_reperer_epaulements() {
  const int j = jeu->joueur();
  const Vision* v = jeu->vision().get();
  Terrain* t = _terrain();
  for (auto& e : epaulements) {
    // Discovery is permanent: once the player's side has seen a shelter, it is never tested again.
    if (e->vue[static_cast<std::size_t>(j)]) continue;
    const glm::vec3 vise = e->pos + glm::vec3(0.0f, 1.5f, 0.0f);
    for (const Unite* u : jeu->liste_unites()) {
      if (u->camp != j || !u->vivant || !u->capteur_actif || u->est_fixe()) continue;
      // Sensors are capped at 300 m for shelters, so a unit that sees 2000 m must still come
      // within 300 m.
      const double portee = std::min(v ? v->portee_capteurs(*u) : u->donnees->vision, EPAULEMENT_DISCRET);
      if (au_sol(u->position(), e->pos) > portee) continue;
      // Aircraft need range alone; ground units also need a clear line to a point 1.5 m above the
      // shelter.
      if (u->aerien || !t || t->ligne_de_vue(Terrain::oeil(*u), vise)) {
        e->vue[static_cast<std::size_t>(j)] = true;
        break;
      }
    }
  }
  // Visibility is set again for every shelter on each pass, so one hidden earlier shows up once it
  // is known or once the fog is off.
  const bool brouillard = v && v->actif;
  for (auto& e : epaulements)
    if (auto* n = e->noeud.get()) n->regler_visible(!brouillard || e->vue[static_cast<std::size_t>(j)]);
}

namespace {

// Un seul choix pour le génie lu et pour celui qu'on tient : la constance de `G` passe à l'épaulement.
template <class G>
auto premier_epaulement_libre(G& g, const glm::vec3& p, double rayon) {
  // A shelter whose occupant is dead but still linked already counts as free. The search stops at
  // the first match in building order, even if a later one is closer.
  for (auto& e : g.epaulements) {
    const Unite* o = e->occupant.get();
    if (o && o->vivant) continue;
    if (au_sol(e->pos, p) <= rayon) return e.partage();
  }
  // An empty pointer of the same type as the one returned above. The call inside decltype is not
  // evaluated, so an empty list is no problem.
  return decltype(g.epaulements.front().partage())();
}

}  // namespace

std::shared_ptr<const Epaulement> Genie::epaulement_libre(const glm::vec3& p, double rayon) const {
  return premier_epaulement_libre(*this, p, rayon);
}

std::shared_ptr<Epaulement> Genie::epaulement_libre(const glm::vec3& p, double rayon) {
  return premier_epaulement_libre(*this, p, rayon);
}

// Les grilles viennent de changer sous un ouvrage : une unité dont la route passe maintenant par une
// case fermée refait son chemin vers le même but.
void Genie::_replanifier() {
  Terrain* t = _terrain();
  if (!t || !jeu) return;
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->aerien || u->route.empty()) continue;
    // Logistics units are tested, and rerouted, on the foot grid whatever their own type.
    const int g = u->est_logistique() ? Terrain::PIED : u->genre_nav;
    glm::vec3 a = u->position();
    bool coupee = false;
    // Only what remains of the route matters: the first segment runs from the current position to
    // the current step, and the stages already passed are ignored.
    for (std::size_t k = static_cast<std::size_t>(std::max(u->etape, 0)); k < u->route.size() && !coupee; ++k) {
      coupee = !t->ligne_libre(a, u->route[k], g);
      a = u->route[k];
    }
    if (coupee) u->donner_route(t->chemin(u->position(), u->route.back(), g), u->vitesse_groupe);
  }
}

// --- Fossés, barbelés, déminage ---

std::shared_ptr<Fosse> Genie::creer_fosse(const glm::vec3& p, double cap) {
  auto f = std::make_shared<Fosse>();
  std::tie(f->a, f->b) = ligne_ouvrage(p, cap, LONG_FOSSE);
  // PIED is left out of the blocked grids, so infantry can still cross the ditch while wheels and
  // tracks cannot.
  if (Terrain* t = _terrain())
    f->cells = t->bloquer_segment(f->a, f->b, 2.5, {Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN});
  // This must follow the blocking, because the routes are tested against the updated grids.
  _replanifier();
  if (jeu) {
    Dessin d{_terrain(), p, cap};
    d.boite(0, 0, {static_cast<float>(LONG_FOSSE), 0.05f, 4.0f}, TROU);
    d.boite(0, 3.0f, {static_cast<float>(LONG_FOSSE), 0.9f, 2.0f}, TERRE);
    f->noeud = d.poser(*jeu, "Fosse");
  }
  fosses.push_back(f);
  return f;
}

std::shared_ptr<Barbeles> Genie::creer_barbeles(const glm::vec3& p, double cap) {
  // Wire closes no cell and so needs no replanning; its only effect on movement comes through
  // mult_vitesse.
  auto b = std::make_shared<Barbeles>();
  std::tie(b->a, b->b) = ligne_ouvrage(p, cap, LONG_BARBELES);
  if (jeu) {
    Dessin d{_terrain(), p, cap};
    const moteur::Couleur bois{0.35f, 0.27f, 0.18f}, fil{0.55f, 0.55f, 0.52f};
    // Nine posts 3 m apart run from -12 to +12, which is the 24 m of LONG_BARBELES. The last one
    // carries no wire, as no post follows it.
    for (int k = 0; k < 9; ++k) {
      const float x = -12.0f + 3.0f * k;
      d.boite(x, 0, {0.12f, 1.2f, 0.12f}, bois);
      if (k == 8) continue;
      // Trois fils tendus jusqu'au piquet suivant, et une spirale inclinée entre les deux.
      for (float y : {0.3f, 0.7f, 1.1f}) d.boite(x + 1.5f, 0, {3.0f, 0.03f, 0.03f}, fil, y);
      for (int q = 0; q < 4; ++q) d.boite(x + 0.5f + 0.7f * q, 0.25f * ((q % 2) ? 1.0f : -1.0f), {0.5f, 0.05f, 0.6f}, fil, 0.2f + 0.15f * q);
    }
    b->noeud = d.poser(*jeu, "Barbeles");
  }
  barbeles.push_back(b);
  return b;
}

double Genie::mult_vitesse(const Unite& u) const {
  // Only infantry is slowed, friend or foe alike. Overlapping lines do not add up, since the first
  // line closer than 3.5 m settles the factor.
  if (barbeles.empty() || !u.est_infanterie()) return 1.0;
  const glm::vec2 p = u.pos2d();
  for (auto& b : barbeles)
    if (Terrain::dist_segment(p, b->a, b->b) < 3.5) return BARBELES_V;
  return 1.0;
}

int Genie::deminer(const glm::vec3& p) {
  // Les mines à 40 m du chantier, qui qu'en soit le poseur, et leurs repères ; comptées comme levées.
  const int n = jeu && jeu->capacites() ? jeu->capacites()->lever_mines(p, 40.0) : 0;
  mines_levees += n;
  return n;
}

// --- Structures : remparts, ponts, postes ---

Unite* Genie::_structure(const std::string& type, int camp, const glm::vec3& p, double cap) {
  // Returns null without a battle or when the unit cannot be made; each creer_ method checks for
  // it before recording anything.
  if (!jeu) return nullptr;
  Unite* u = jeu->_nouvelle(type, camp, p, cap);
  if (!u) return nullptr;
  // Exactement au point demandé (la fabrique cherche une cellule libre).
  u->regler_position(p);
  u->lacet = cap;
  // This connection is what gives back the blocked cells or the bridge when the structure falls.
  u->detruite.connecter(this, [this](Unite* d) { _sur_structure_detruite(d); });
  return u;
}

Unite* Genie::creer_rempart(const glm::vec3& p, double cap, int camp) {
  Terrain* t = _terrain();
  const glm::vec3 q{p.x, t ? t->hauteur(p.x, p.z) : p.y, p.z};
  Unite* u = _structure("gabions", camp, q, cap);
  if (!u) return nullptr;
  ListeBlocs cells;
  if (t) {
    const auto [a, b] = ligne_ouvrage(q, cap, LONG_GABIONS);
    // Unlike the ditch, the wall also closes the foot grid, so nobody on the ground walks through
    // it.
    cells = t->bloquer_segment(a, b, 1.5, {Terrain::PIED, Terrain::ROUES, Terrain::CHENILLES, Terrain::COMMUN}, 3.0);
  }
  // The cells are kept by unit so that _sur_structure_detruite can release exactly those this wall
  // closed.
  _cellules_remparts.emplace_back(u, std::move(cells));
  _replanifier();
  remparts.emplace_back(u);
  return u;
}

Unite* Genie::creer_pont(const glm::vec3& c, int camp) {
  Terrain* t = _terrain();
  const double dx = t ? t->riviere_dx(c.z) : 0.0;
  // The axis is perpendicular to the direction (dx, 1). With dx = 0.5 it is about (0.894, -0.447),
  // whose dot product with (0.5, 1) is zero. The heading below is the one whose forward direction
  // equals this axis.
  const glm::vec2 axe = glm::normalize(glm::vec2(1.0f, static_cast<float>(-dx)));
  const double cap = std::atan2(-axe.x, -axe.y);
  Unite* u = _structure("pont_genie", camp, {c.x, static_cast<float>(HAUTEUR_PONT), c.z}, cap);
  if (!u) return nullptr;
  std::shared_ptr<Pont> pont;
  if (t) pont = t->ajouter_pont({c.x, c.z}, axe, DEMI_PONT, 4.0, HAUTEUR_PONT);
  // The terrain bridge is kept with its unit so that it can be withdrawn later. Adding one starts
  // no replanning; only its loss does.
  _ponts_terrain.emplace_back(u, pont);
  ponts.emplace_back(u);
  return u;
}

Unite* Genie::creer_poste(const glm::vec3& p, int camp) {
  Unite* u = _structure("poste", camp, p, _cap_menace(p, camp));
  if (!u) return nullptr;
  postes.emplace_back(u);
  Terrain* t = _terrain();
  // Four walls on the diagonals, 24 m out, each facing away from the post. At 45° the offset is
  // about (17, 17) and the heading -135°, which points outwards again. A wall that cannot be made
  // is skipped and the post still stands.
  for (double deg : {45.0, 135.0, 225.0, 315.0}) {
    const double a = deg * M_PI / 180.0;
    glm::vec3 c = p + glm::vec3(static_cast<float>(std::cos(a) * RAYON_REMPARTS_POSTE), 0.0f,
                                static_cast<float>(std::sin(a) * RAYON_REMPARTS_POSTE));
    if (t) c.y = t->hauteur(c.x, c.z);
    creer_rempart(c, std::atan2(-(c.x - p.x), -(c.z - p.z)), camp);
  }
  return u;
}

bool Genie::dans_poste(int camp, glm::vec2 p) const {
  // Destroyed posts remain in the list, hence the test on vivant.
  for (const Unite* q : unites_de(postes))
    if (q->vivant && q->camp == camp && glm::distance(q->pos2d(), p) <= RAYON_POSTE) return true;
  return false;
}

void Genie::_soigner(double dt) {
  if (postes.empty()) return;
  for (Unite* u : jeu->liste_unites()) {
    if (!u->vivant || u->est_fixe() || u->aerien || u->pv >= u->pv_max || u->abandonnee) continue;
    // A side without an active base heals nobody, even beside a living post.
    if (!jeu->logistique() || !jeu->logistique()->active(u->camp)) continue;
    if (!dans_poste(u->camp, u->pos2d())) continue;
    // The gain follows the elapsed time and stops at the maximum: over one second, 99 of 100
    // becomes 100, not 101.
    u->pv = std::min(u->pv_max, u->pv + SOINS_POSTE * dt);
  }
}

void Genie::_sur_structure_detruite(Unite* u) {
  if (!u || !jeu) return;
  Terrain* t = _terrain();
  if (u->type == "gabions") {
    // Emptying the list after release keeps the same cells from being released twice. No route is
    // recomputed, since opening cells cannot cut one.
    for (auto& [l, cells] : _cellules_remparts)
      if (l.get() == u) {
        if (t) t->debloquer(cells);
        cells.clear();
      }
    _cacher_modele(*u);
    // Un tas de gravats à la place du mur : sept blocs le long du mur, jetés au hasard.
    moteur::Aleatoire& a = *jeu->alea_presentation();
    Dessin d{t, u->position(), u->lacet};
    // Before the random shift, the blocks run from -5 to 4.6 along the wall, so the rubble stays
    // within its 12 m.
    for (int k = 0; k < 7; ++k) {
      const float x = -5.0f + 1.6f * k + static_cast<float>(a.reel(-0.4, 0.4));
      const float z = static_cast<float>(a.reel(-1.2, 1.2));
      d.boite(x, z, {1.3f, 1.2f, 0.6f}, moteur::Couleur{0.45f, 0.41f, 0.35f}.assombrie(static_cast<float>(a.reel(0.0, 0.2))));
    }
    d.poser(*jeu, "Gravats");
  } else if (u->type == "pont_genie") {
    for (auto& [l, pont] : _ponts_terrain)
      if (l.get() == u && pont) {
        if (t) t->retirer_pont(pont);
        pont.reset();
        // Routes that used the bridge are now cut, so they are recomputed once it has left the
        // terrain.
        _replanifier();
      }
    _cacher_modele(*u);
  }
  if (u->camp == jeu->joueur())
    _annoncer(Annonce::ouvrage_detruit, u->donnees->nom);
}

}  // namespace jeu
