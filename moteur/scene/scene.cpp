/*
 * Gives the scene nodes their working parts: instance parameter lookup, line strip points, camera
 * choice and projection, and the particle simulation. Cameras read one shared view size, from
 * which they derive the aspect and convert between world points and pixels. The current camera is
 * a flag on the nodes, found by walking the tree. For particles, avancer drives everything: it
 * moves and removes the old ones, then births new ones through emettre_une from a sorted list of
 * departure times, where an empty list means that a cycle is about to begin.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/noyau/arbre.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/particules.h"
#include "moteur/scene/scene.h"

namespace moteur {

namespace {
// Shared by all cameras. The setter keeps both sides at 1 or more, so the aspect never divides by
// zero.
glm::ivec2 taille_vue_partagee{1280, 720};

// Parent first, then children in order; courante_de relies on this for its meaning of "first". f
// must not add or remove children of the nodes being walked.
template <class F>
void parcourir(Noeud& n, F&& f) {
  f(n);
  for (const auto& e : n.enfants()) parcourir(*e, f);
}

glm::mat3 base_normee(const glm::mat4& m) {
  glm::mat3 b(m);
  for (int i = 0; i < 3; ++i) {
    const float l = glm::length(b[i]);
    // A column flattened to almost zero stays as it is rather than being divided by zero.
    if (l > 1e-12f) b[i] /= l;
  }
  return b;
}
}  // namespace

// --- InstanceMaillage ---

const ValeurParametre* InstanceMaillage::parametre_instance(std::string_view nom) const {
  auto it = _parametres.find(nom);
  return it == _parametres.end() ? nullptr : &it->second;
}

// --- LigneBande ---

void LigneBande::regler_points(std::vector<glm::vec3> points, std::vector<glm::vec4> couleurs) {
  _points = std::move(points);
  _couleurs = std::move(couleurs);
  // One colour per point: a short list repeats its last colour (3 points with colours a, b give a,
  // b, b), a long one is cut, an empty one stays empty.
  if (!_couleurs.empty()) _couleurs.resize(_points.size(), _couleurs.back());
  _bornes = Bornes{};
  for (const auto& p : _points) _bornes.etendre(p);
  ++_version;
}

// --- Camera3D ---

glm::ivec2 Camera3D::taille_vue() { return taille_vue_partagee; }
void Camera3D::regler_taille_vue(glm::ivec2 t) { taille_vue_partagee = glm::max(t, glm::ivec2(1)); }

// Clears the flag on every camera of the tree before setting its own. Outside a tree only its own
// flag is set, so two flagged cameras can later meet in one tree; courante_de then takes the
// first.
void Camera3D::regler_courante() {
  if (Arbre* a = arbre()) {
    parcourir(a->racine(), [](Noeud& n) {
      if (auto* c = dynamic_cast<Camera3D*>(&n)) c->_courante = false;
    });
  }
  _courante = true;
}

// A flagged camera wins even when hidden; otherwise the first visible one is taken. Null if the
// tree has neither.
Camera3D* Camera3D::courante_de(Arbre& arbre) {
  Camera3D* marquee = nullptr;
  Camera3D* premiere = nullptr;
  parcourir(arbre.racine(), [&](Noeud& n) {
    auto* c = dynamic_cast<Camera3D*>(&n);
    if (!c) return;
    if (c->_courante && !marquee) marquee = c;
    if (!premiere && c->visible_dans_arbre()) premiere = c;
  });
  return marquee ? marquee : premiere;
}

glm::mat4 Camera3D::matrice_vue() const {
  const glm::mat4 g = matrice_globale();
  // Vue sans échelle : base normée et position.
  glm::mat4 m(base_normee(g));
  // Building a mat4 from a mat3 leaves no translation, so the position is put back before
  // inverting.
  m[3] = g[3];
  return glm::inverse(m);
}

glm::mat4 Camera3D::matrice_projection(float aspect) const {
  return glm::perspective(glm::radians(fov), aspect, proche, loin);
}

glm::mat4 Camera3D::matrice_projection() const {
  const glm::ivec2 t = taille_vue();
  return matrice_projection(static_cast<float>(t.x) / static_cast<float>(t.y));
}

glm::vec3 Camera3D::droite() const { return base_normee(matrice_globale())[0]; }
glm::vec3 Camera3D::haut() const { return base_normee(matrice_globale())[1]; }

// Pixels from the top left, y downwards, hence the flipped sign: in a 1280x720 view, ndc (0.5,
// 0.5) gives (960, 180). A point behind the camera still yields coordinates, so test derriere
// first.
glm::vec2 Camera3D::projeter(const glm::vec3& monde) const {
  const glm::ivec2 t = taille_vue();
  const glm::vec4 clip = matrice_projection() * matrice_vue() * glm::vec4(monde, 1.0f);
  if (std::abs(clip.w) < 1e-12f) return glm::vec2(0.0f);
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * t.x, (0.5f - ndc.y * 0.5f) * t.y};
}

bool Camera3D::derriere(const glm::vec3& monde) const {
  return glm::dot(avant(), monde - position_globale()) < proche;
}

// Reverse of projeter. With fov 90 in a 1280x720 view, pixel (1280, 360) gives x = 1, y = 0 and
// d_cam = (1.78, 0, -1).
Rayon Camera3D::rayon(const glm::vec2& ecran) const {
  const glm::ivec2 t = taille_vue();
  const float x = 2.0f * ecran.x / t.x - 1.0f;
  const float y = 1.0f - 2.0f * ecran.y / t.y;
  const float th = std::tan(glm::radians(fov) * 0.5f);
  const float aspect = static_cast<float>(t.x) / static_cast<float>(t.y);
  const glm::vec3 d_cam(x * th * aspect, y * th, -1.0f);
  const glm::mat4 g = matrice_globale();
  const glm::mat3 b = base_normee(g);
  Rayon r;
  // d_cam has a depth of exactly 1, so scaling it by proche lands on the near plane; normalising
  // it earlier would break this.
  r.origine = glm::vec3(g[3]) + b * (d_cam * proche);
  r.direction = glm::normalize(b * d_cam);
  return r;
}

// --- Particules ---

void Particules::regler_emission(bool e) {
  // Only going from off to on restarts the cycle; particles still alive are kept, unlike in
  // redemarrer.
  if (e && !_emission) {
    _temps_cycle = 0.0;
    _emises_cycle = 0;
    _departs.clear();
  }
  _emission = e;
}

void Particules::redemarrer() {
  _particules.clear();
  _temps_cycle = 0.0;
  _emises_cycle = 0;
  _departs.clear();
  _emission = true;
}

glm::vec4 Particules::couleur_de(const Particule& p) const {
  if (rampe_couleurs.empty()) return glm::vec4(1.0f);
  if (rampe_couleurs.size() == 1) return rampe_couleurs[0];
  const float t = std::clamp(p.vie > 0 ? p.age / p.vie : 1.0f, 0.0f, 1.0f) * (rampe_couleurs.size() - 1);
  // The cap keeps i + 1 in range at the end of life: with 3 colours, t = 2 gives i = 1 and a
  // fraction of 1, hence the last colour.
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(t), rampe_couleurs.size() - 2);
  return glm::mix(rampe_couleurs[i], rampe_couleurs[i + 1], t - static_cast<float>(i));
}

float Particules::echelle_de(const Particule& p) const {
  float k = 1.0f;
  if (courbe_echelle.size() == 1) k = courbe_echelle[0];
  if (courbe_echelle.size() >= 2) {
    // Catmull-Rom entre valeurs également espacées : une courbe douce qui passe par chaque valeur.
    const auto& c = courbe_echelle;
    const int n = static_cast<int>(c.size());
    const float t = std::clamp(p.vie > 0 ? p.age / p.vie : 1.0f, 0.0f, 1.0f) * (n - 1);
    const int i = std::min(static_cast<int>(t), n - 2);
    const float f = t - static_cast<float>(i);
    // The end values stand in for their missing neighbours. The curve can overshoot the values
    // given.
    const float p0 = c[std::max(i - 1, 0)], p1 = c[i], p2 = c[i + 1], p3 = c[std::min(i + 2, n - 1)];
    k = 0.5f * ((2 * p1) + (-p0 + p2) * f + (2 * p0 - 5 * p1 + 4 * p2 - p3) * f * f +
                (-p0 + 3 * p1 - 3 * p2 + p3) * f * f * f);
  }
  return p.echelle * k;
}

void Particules::emettre_une(const glm::mat4& global) {
  Particule p{};
  // Direction dans un cône de demi-angle « dispersion » autour de « direction ».
  glm::vec3 axe = glm::length(direction) > 1e-6f ? glm::normalize(direction) : glm::vec3(0, 1, 0);
  const float demi = glm::radians(std::clamp(dispersion, 0.0f, 180.0f));
  // Drawing the cosine evenly, not the angle, spreads directions evenly over the cap instead of
  // crowding the axis. At 180 degrees it covers -1 to 1, the whole sphere.
  const float cos_t = 1.0f - alea(0.0f, 1.0f) * (1.0f - std::cos(demi));
  const float sin_t = std::sqrt(std::max(0.0f, 1.0f - cos_t * cos_t));
  const float phi = alea(0.0f, 6.2831853f);
  // Near the vertical, the cross product with y would vanish, so x serves instead.
  const glm::vec3 t1 = std::abs(axe.y) < 0.99f ? glm::normalize(glm::cross(axe, glm::vec3(0, 1, 0)))
                                                : glm::normalize(glm::cross(axe, glm::vec3(1, 0, 0)));
  const glm::vec3 t2 = glm::cross(axe, t1);
  glm::vec3 d = axe * cos_t + (t1 * std::cos(phi) + t2 * std::sin(phi)) * sin_t;
  // The bounds are put in order because the distribution requires a <= b.
  const float v = alea(std::min(vitesse_min, vitesse_max), std::max(vitesse_min, vitesse_max));
  if (dans_monde) {
    p.position = glm::vec3(global[3]);
    // Normalised again so that the node's scale does not alter the speed.
    d = glm::normalize(glm::mat3(global) * d);
  } else {
    p.position = glm::vec3(0.0f);
  }
  p.vitesse = d * v;
  p.age = 0.0f;
  p.vie = duree_vie;
  p.echelle = alea(std::min(echelle_min, echelle_max), std::max(echelle_min, echelle_max));
  p.amortissement = alea(std::min(amortissement_min, amortissement_max), std::max(amortissement_min, amortissement_max));
  _particules.push_back(p);
}

void Particules::avancer(double delta) {
  const float dt = static_cast<float>(delta);
  // Vieillissement et mouvement.
  for (auto& p : _particules) {
    p.age += dt;
    p.vitesse += gravite * dt;
    const float s = glm::length(p.vitesse);
    // Takes speed away without ever reversing it: speed 3, damping 10 and a step of 0.1 leave 2.
    if (p.amortissement > 0 && s > 0) p.vitesse *= std::max(0.0f, s - p.amortissement * dt) / s;
    p.position += p.vitesse * dt;
  }
  std::erase_if(_particules, [](const Particule& p) { return p.age >= p.vie; });
  // Living particles have already moved, so they finish their life with emission off. A zero
  // lifetime would also keep the cycle loop from ending.
  if (!_emission || nombre <= 0 || duree_vie <= 0) return;

  const glm::mat4 global = dans_monde ? matrice_globale() : glm::mat4(1.0f);
  _temps_cycle += delta;
  while (_emission) {
    if (_departs.empty()) {
      // Instants de départ du cycle : également espacés sur (1 - explosivité) de la vie, décalés au hasard.
      const float etendue = duree_vie * (1.0f - std::clamp(explosivite, 0.0f, 1.0f));
      for (int i = 0; i < nombre; ++i) {
        float t = etendue * static_cast<float>(i) / static_cast<float>(nombre);
        // Shifts only go earlier, by one interval at most. With 4 particles, a life of 2 and
        // explosivite 0.5, the base times are 0, 0.25, 0.5 and 0.75. The shifts can swap
        // neighbours, hence the sort.
        t -= std::clamp(aleatoire, 0.0f, 1.0f) * alea(0.0f, 1.0f) * (etendue / nombre);
        _departs.push_back(std::max(0.0f, t));
      }
      std::sort(_departs.begin(), _departs.end());
      _emises_cycle = 0;
    }
    while (_emises_cycle < nombre && _departs[_emises_cycle] <= _temps_cycle) {
      emettre_une(global);
      // La particule a déjà vécu le temps écoulé depuis son départ.
      Particule& p = _particules.back();
      // Spreads births within a long step instead of stacking them at the origin. Gravity and
      // damping act from the next call.
      const float deja = static_cast<float>(_temps_cycle - _departs[_emises_cycle]);
      p.age = std::min(deja, p.vie);
      p.position += p.vitesse * deja;
      ++_emises_cycle;
    }
    // A long step runs several cycles: 2.5 s with a life of 1 s completes two and leaves 0.5 s in
    // the third.
    if (_temps_cycle < duree_vie) break;
    // Fin du cycle.
    _temps_cycle -= duree_vie;
    _departs.clear();
    if (un_coup) _emission = false;
  }
  // Removes particles born and expired within this same call.
  std::erase_if(_particules, [](const Particule& p) { return p.age >= p.vie; });
}

}  // namespace moteur
