/*
 * Builds the visual effects of combat from particle emitters, point lights and small meshes moved
 * by the tree's animations. The constructor prepares the shared textures, materials and tracer
 * meshes in _r, and the debris meshes join them on first use. Shots, impacts and explosions
 * combine three bricks, a burst, a flash and a tracer, which become children of Effets and
 * schedule their own removal when a tree is available. Fire jets, wreck smoke and debris hang from
 * the unit instead and follow it. Random values come from the shared generator alea, so the order
 * of calls decides what each effect looks like.
 */
#include "scripts/modeles/effets.h"

#include <cmath>
#include <optional>

#include "moteur/maths/aleatoire.h"
#include "moteur/maths/maths.h"
#include "moteur/noyau/arbre.h"
#include "scripts/modeles/geo.h"
#include "scripts/modeles/sur_le_sol.h"

namespace jeu {

using moteur::Couleur;
using moteur::InstanceMaillage;
using moteur::Lien;
using moteur::MateriauPartage;
using moteur::Noeud3D;
using moteur::Particules;
using V = glm::vec3;
using C4 = glm::vec4;

namespace {

constexpr float PI_F = static_cast<float>(moteur::PI);

// A fixed seed, so the generator made by the constructor starts with the same sequence each time.
constexpr std::uint64_t GRAINE_SANS_BATAILLE = 0xEFFE75;

float hasard(moteur::Aleatoire& g, double a, double b) { return static_cast<float>(g.reel(a, b)); }
// Trois tirages dans l'ordre x, y, z (jamais dans les arguments d'un constructeur, dont l'ordre
// d'évaluation n'est pas fixé).
V hasard3(moteur::Aleatoire& g, V bas, V haut) {
  const float x = hasard(g, bas.x, haut.x);
  const float y = hasard(g, bas.y, haut.y);
  const float z = hasard(g, bas.z, haut.z);
  return V(x, y, z);
}

// Falls back on the current tree when the node is not attached to one. The result can still be
// null, which is why callers test it before scheduling anything.
moteur::Arbre* arbre_de(const moteur::Noeud* n) {
  return n->arbre() ? n->arbre() : moteur::Arbre::courant();
}

// Matériau des particules : sans lumière, couleur des particules × tache douce, face à la caméra.
MateriauPartage materiau_particules(const moteur::ImagePartagee& tache, moteur::Melange melange) {
  auto m = std::make_shared<moteur::Materiau>();
  m->sans_eclairage = true;
  m->couleur_sommets = true;
  m->texture = tache;
  m->melange = melange;
  m->panneau = moteur::FacePanneau::face_camera_echelle;
  m->sans_ombre_recue = true;
  return m;
}

moteur::MaillagePartage boite_trace(V taille) {
  moteur::ConstructeurMaillage st;
  Geo::boite(st, V(0.0f), taille, Couleur(1, 1, 1));
  return st.finir();
}

// Réglages communs des émetteurs : vers le haut dans la dispersion, sans ombre, graine variée.
void regler_emetteur(Particules& p, int nombre, float vie, const MateriauPartage& m, std::vector<C4> couleurs,
                     float carre, float dispersion, float v_min, float v_max, V gravite, std::uint32_t graine) {
  p.nombre = nombre;
  p.duree_vie = vie;
  p.materiau = m;
  p.rampe_couleurs = std::move(couleurs);
  p.taille_quad = carre;
  p.direction = {0, 1, 0};
  p.dispersion = dispersion;
  p.vitesse_min = v_min;
  p.vitesse_max = v_max;
  p.gravite = gravite;
  p.dans_monde = true;
  p.regler_graine(graine);
}

}  // namespace

Effets::Effets(std::string nom)
    : Noeud3D(std::move(nom)), alea(std::make_shared<moteur::Aleatoire>(GRAINE_SANS_BATAILLE)) {
  // Opacity falls from 1 at the centre to 0.75 at 45% of the radius and 0 at the rim, so the
  // square outline of a particle does not show.
  _r.tache = moteur::texture_degrade_radial(
      64, {{0.0f, C4(1, 1, 1, 1)}, {0.45f, C4(1, 1, 1, 0.75f)}, {1.0f, C4(1, 1, 1, 0)}});
  _r.fumee = materiau_particules(_r.tache, moteur::Melange::alpha);
  _r.feu = materiau_particules(_r.tache, moteur::Melange::additif);
  _r.poussiere = materiau_particules(_r.tache, moteur::Melange::alpha);
  auto trace = std::make_shared<moteur::Materiau>();
  trace->sans_eclairage = true;
  trace->albedo = {1.0f, 0.75f, 0.35f, 1.0f};
  trace->emission = {1.0f, 0.6f, 0.2f};
  trace->energie_emission = 6.0f;
  trace->sans_ombre_recue = true;
  _r.trace = trace;
  // A material of its own rather than _r.feu, because its albedo is changed just after; tinting
  // the shared one would recolour the flames too.
  auto eclair = materiau_particules(_r.tache, moteur::Melange::additif);
  eclair->albedo = {1.0f, 0.6f, 0.25f, 0.9f};
  _r.eclair = eclair;
  // The length lies on z, so that turning the node toward the impact lays the tracer along its
  // path.
  _r.trace_lourde = boite_trace({0.7f, 0.7f, 26.0f});
  _r.trace_legere = boite_trace({0.3f, 0.3f, 10.0f});
}

// Un nom neuf par effet : les frères de même nom coûteraient une recherche de suffixe à chaque tir.
std::string Effets::_nom_unique(const char* base) { return std::string(base) + std::to_string(++_numero); }

// Rounds a side to the nearest quarter: 6.8 / 0.25 = 27.2, rounded to 27, gives 6.75. A side under
// 0.125 would become 0.
float Effets::_carre(float cote) { return std::round(cote / 0.25f) * 0.25f; }

void Effets::retirer_apres(moteur::Noeud* n, double secondes) {
  // The closure keeps a Lien and not a raw pointer, since the node may be gone before the delay
  // ends. Without a tree nothing is scheduled and the node stays.
  Lien<moteur::Noeud> lien(n);
  if (moteur::Arbre* a = arbre_de(this))
    a->apres(secondes, n, [lien] {
      if (auto* x = lien.get()) x->liberer();
    });
}

// Keeps one material per hexadecimal colour, so the many pieces of a wreck share a few materials.
// The reference returned points into the cache.
const MateriauPartage& Effets::materiau_debris(const Couleur& c) {
  const std::string cle = c.en_hex();
  auto it = _materiaux_debris.find(cle);
  if (it != _materiaux_debris.end()) return it->second;
  auto m = std::make_shared<moteur::Materiau>();
  m->albedo = c.avec_alpha(1.0f).vec();
  m->couleur_sommets = true;
  m->rugosite = 0.9f;
  return _materiaux_debris.emplace(cle, std::move(m)).first->second;
}

// --- Briques ---

Particules* Effets::_gerbe(const ReglagesGerbe& r) {
  auto* p = creer<Particules>(_nom_unique("Gerbe"));
  // The side is the mean of the middle and final growth factors times the size: 4.0 with growth
  // 0.5, 1.4, 2.0 gives 4.0 * 3.4 / 2 = 6.8, then 6.75 once rounded.
  const float carre = _carre(r.taille * (r.croissance[1] + r.croissance[2]) / 2.0f);
  // Each burst takes one raw draw from alea, so adding or removing a burst shifts the draws of
  // whatever comes after it.
  const std::uint32_t graine = alea->brut();
  regler_emetteur(*p, r.nombre, r.vie, r.materiau, r.couleurs, carre, r.dispersion, r.vitesse_min, r.vitesse_max,
                  {0, r.gravite, 0}, graine);
  p->un_coup = true;
  p->explosivite = 0.92f;
  p->aleatoire = 0.5f;
  p->amortissement_min = 1.0f;
  p->amortissement_max = 3.0f;
  // La taille est déjà dans le côté du carré : l'échelle de départ n'est qu'un facteur 0,6 à 1,2.
  // (Multiplier encore par la taille faisait des fumées de plus de 100 m pour une explosion.)
  p->echelle_min = 0.6f;
  p->echelle_max = 1.2f;
  p->courbe_echelle = {r.croissance[0], r.croissance[1], r.croissance[2]};
  p->regler_position(r.position);
  // The extra half second lets the particles that leave a little late, explosivite being below 1,
  // fade out before the node is removed.
  retirer_apres(p, r.vie + 0.5);
  return p;
}

void Effets::_eclair(glm::vec3 point, float taille, double duree, bool lumiere) {
  // Une seule particule immobile : elle s'efface par la rampe de couleurs et grandit par son carré.
  auto* e = creer<Particules>(_nom_unique("Eclair"));
  const std::uint32_t graine = alea->brut();
  regler_emetteur(*e, 1, static_cast<float>(duree), _r.eclair, {C4(1, 1, 1, 1), C4(1, 1, 1, 0)}, taille, 0.0f, 0.0f,
                  0.0f, V(0.0f), graine);
  e->un_coup = true;
  e->explosivite = 1.0f;
  e->regler_position(point);
  moteur::Arbre* a = arbre_de(this);
  if (!a) return;
  Particules* ep = e;
  // The square grows from taille to 1.6 times taille: 16 ends at 25.6. The lambda holds a raw
  // pointer, so the animation must stay bound to e and not outlive it.
  a->animer(e)->valeur([ep, taille](double k) { ep->taille_quad = taille * static_cast<float>(1.0 + 0.6 * k); }, 0.0, 1.0,
                      duree);
  retirer_apres(e, duree);
  if (lumiere) {
    auto* l = creer<moteur::LumierePoint>(_nom_unique("LueurEclair"));
    l->couleur = {1.0f, 0.7f, 0.4f};
    l->energie = 6.0f;
    l->portee = 4.0f * taille;
    l->regler_position(point + V(0, 2, 0));
    moteur::LumierePoint* lp = l;
    // The light fades from 6 to 0 over one and a half times the flash: 0.35 s gives 0.525 s. Its
    // removal uses the same delay, so it goes once dark.
    a->animer(l)->valeur([lp](double v) { lp->energie = static_cast<float>(v); }, 6.0, 0.0, 1.5 * duree);
    retirer_apres(l, 1.5 * duree);
  }
}

InstanceMaillage* Effets::_trace(glm::vec3 depart, glm::vec3 impact, const moteur::MaillagePartage& maillage,
                                 double vitesse) {
  auto* t = creer<InstanceMaillage>(maillage, _r.trace, _nom_unique("Trace"));
  t->projette_ombre = false;
  t->regler_position(depart);
  const V d = impact - depart;
  const float dist = glm::length(d);
  // Below half a unit the direction is too short to be worth aiming, and a zero length would make
  // the division on the next line invalid.
  if (dist > 0.5f) {
    // For a nearly vertical shot the usual up vector would be almost parallel to the direction and
    // leave the orientation undefined, so the x axis replaces it.
    const V haut = std::abs(d.y / dist) >= 0.99f ? V(1, 0, 0) : V(0, 1, 0);
    t->regarder_vers(impact, haut);
  }
  // Constant speed: 500 units at 1000 per second take 0.5 s. A zero or negative speed gives a zero
  // duration instead of a division by zero.
  const double duree = vitesse > 0 ? dist / vitesse : 0.0;
  if (moteur::Arbre* a = arbre_de(this)) {
    InstanceMaillage* tp = t;
    Lien<moteur::Noeud> lien(t);
    // Position is interpolated from departure to impact, then the callback frees the tracer.
    // Callers therefore must not keep the returned pointer beyond the flight.
    a->animer(t)
        ->valeur([tp, depart, d](double f) { tp->regler_position(depart + d * static_cast<float>(f)); }, 0.0, 1.0, duree)
        .rappel([lien] {
          if (auto* x = lien.get()) x->liberer();
        });
  }
  return t;
}

// --- Opérations ---

void Effets::tir(glm::vec3 depart, glm::vec3 impact, bool lourd, bool) {
  const V ecart = impact - depart;
  const float l = glm::length(ecart);
  // When departure and impact coincide there is no direction to normalise, so -z stands in and the
  // flash and smoke offsets stay finite.
  const V d = l > 0 ? ecart / l : V(0, 0, -1);
  if (lourd) {
    _eclair(depart + 1.5f * d, 6.0f, 0.12);
    _gerbe({depart + 1.0f * d, 10, 2.2f, _r.fumee, {C4(0.75f, 0.72f, 0.66f, 0.6f), C4(0.6f, 0.58f, 0.55f, 0)}, 4.0f,
            2, 6, 0.6f, 40, {0.5f, 1.4f, 2.0f}});
    _gerbe({depart - V(0, 2, 0), 8, 1.6f, _r.poussiere, {C4(0.55f, 0.5f, 0.4f, 0.5f), C4(0.55f, 0.5f, 0.4f, 0)}, 5.0f,
            3, 8, 0, 90});
    _trace(depart, impact, _r.trace_lourde, 1000.0);
    return;
  }
  _eclair(depart + 0.5f * d, 1.6f, 0.06);
  // Trois traçantes fines à 70 ms d'écart, chacune un peu à côté du point visé.
  auto lancer = [this, depart, impact] {
    // The deviation is drawn at launch, not when tir is called. The two delayed tracers thus take
    // their draws from alea later, among those of other effects started meanwhile.
    const V vise = impact + hasard3(*alea, V(-2, -1, -2), V(2, 1, 2));
    _trace(depart, vise, _r.trace_legere, 800.0);
  };
  lancer();
  // The timers are bound to this because the lambda uses the object's generator and meshes.
  // Without a tree the first tracer alone is launched.
  if (moteur::Arbre* a = arbre_de(this))
    for (double t : {0.07, 0.14}) a->apres(t, this, lancer);
}

void Effets::impact_unite(glm::vec3 p, bool lourd, bool aerien) {
  if (lourd) {
    _eclair(p, 7.0f, 0.15, true);
    // The sparks shrink and fall under -9.8, while the smoke that follows widens and rises slowly,
    // outliving them by more than two seconds.
    _gerbe({p, 18, 0.6f, _r.feu, {C4(1, 0.9f, 0.6f, 1), C4(1, 0.4f, 0.1f, 0.8f), C4(0.3f, 0.1f, 0, 0)}, 1.0f, 8, 22, -9.8f,
            70, {1.0f, 0.6f, 0.2f}});
    _gerbe({p, 10, 3.0f, _r.fumee, {C4(0.2f, 0.19f, 0.18f, 0.75f), C4(0.25f, 0.24f, 0.23f, 0)}, 5.0f, 1, 4, 1.2f, 60,
            {0.4f, 1.3f, 2.2f}});
    return;
  }
  _gerbe({p, 6, 0.3f, _r.feu, {C4(1, 0.9f, 0.5f, 1), C4(1, 0.5f, 0.1f, 0)}, aerien ? 0.8f : 0.5f, 5, 12, -9.8f, 90,
          {1.0f, 0.5f, 0.1f}});
}

void Effets::impact_sol(glm::vec3 p, bool lourd) {
  if (lourd) {
    // Raised by one unit so that the ground hides less of the flash.
    _eclair(p + V(0, 1, 0), 5.0f, 0.12);
    _gerbe({p, 16, 1.6f, _r.poussiere, {C4(0.36f, 0.3f, 0.22f, 0.9f), C4(0.42f, 0.36f, 0.28f, 0)}, 3.5f, 6, 16, -9.8f,
            35, {0.5f, 1.2f, 1.6f}});
    _gerbe({p, 8, 3.0f, _r.fumee, {C4(0.45f, 0.42f, 0.38f, 0.5f), C4(0.5f, 0.48f, 0.45f, 0)}, 6.0f, 1, 3, 0.8f, 70,
            {0.5f, 1.4f, 2.2f}});
    return;
  }
  _gerbe({p, 5, 0.6f, _r.poussiere, {C4(0.4f, 0.35f, 0.27f, 0.8f), C4(0.4f, 0.35f, 0.27f, 0)}, 1.0f, 2, 5, -9.8f, 40});
}

void Effets::explosion(glm::vec3 p, bool gros) {
  // Scales sizes and particle counts, but not lifetimes or speeds. At 0.6 the counts 30, 26 and 16
  // become 18, 15 and 9, rounded down, and the flash goes from 16 to 9.6.
  const float k = gros ? 1.0f : 0.6f;
  _eclair(p, 16.0f * k, 0.35, true);
  _gerbe({p, static_cast<int>(std::floor(30 * k)), 1.0f, _r.feu,
          {C4(1, 0.95f, 0.7f, 1), C4(1, 0.5f, 0.12f, 0.9f), C4(0.4f, 0.12f, 0.02f, 0)}, 3.5f * k, 6, 20, 2.0f, 90,
          {0.6f, 1.3f, 1.6f}});
  _gerbe({p, static_cast<int>(std::floor(26 * k)), 5.0f, _r.fumee,
          {C4(0.12f, 0.11f, 0.1f, 0.9f), C4(0.2f, 0.19f, 0.18f, 0.6f), C4(0.3f, 0.29f, 0.28f, 0)}, 7.0f * k, 3, 10, 1.5f,
          80, {0.4f, 1.4f, 2.4f}});
  _gerbe({p, static_cast<int>(std::floor(16 * k)), 1.8f, _r.feu, {C4(1, 0.7f, 0.3f, 1), C4(0.8f, 0.3f, 0.05f, 0)}, 0.6f,
          14, 30, -14.0f, 60, {1.0f, 0.8f, 0.4f}});
}

Noeud3D* Effets::jet_feu(Noeud3D* unite, double duree) {
  if (!unite) return nullptr;
  // The jet is a child of the unit and moves with it, unlike the bursts, which are children of
  // Effets.
  auto* jet = unite->creer<Noeud3D>("JetFeu");
  jet->regler_position({0, 2.2f, 0});
  auto* p = jet->creer<Particules>("Flammes");
  const std::uint32_t graine = alea->brut();
  regler_emetteur(*p, 60, 1.1f, _r.feu, {C4(1, 0.95f, 0.7f, 1), C4(1, 0.55f, 0.12f, 0.9f), C4(0.5f, 0.15f, 0.02f, 0)},
                  _carre(2.6f), 7.0f, 16, 26, {0, -3.0f, 0}, graine);
  p->amortissement_min = 2.0f;
  p->amortissement_max = 4.0f;
  p->echelle_min = 1.6f;
  p->echelle_max = 2.8f;
  p->courbe_echelle = {0.8f, 1.3f, 0.4f};
  if (moteur::Arbre* a = arbre_de(this)) {
    Lien<Particules> lp(p);
    // Emission stops first and the node is freed two seconds later: flames live 1.1 s, so the last
    // ones burn out instead of vanishing at once.
    a->apres(duree, jet, [lp] {
      if (auto* x = lp.get()) x->regler_emission(false);
    });
    retirer_apres(jet, duree + 2.0);
  }
  return jet;
}

Noeud3D* Effets::fumee_epave(Noeud3D* unite) {
  if (!unite) return nullptr;
  auto* f = unite->creer<Noeud3D>("FumeeEpave");
  f->regler_position({0, 2.5f, 0});
  auto* fumee = f->creer<Particules>("Fumee");
  const std::uint32_t graine_fumee = alea->brut();
  // The first colour has zero alpha, so smoke fades in before fading out. Gravity is mostly
  // sideways, which bends the column as wind would.
  regler_emetteur(*fumee, 30, 9.0f, _r.fumee,
                  {C4(0.08f, 0.075f, 0.07f, 0), C4(0.1f, 0.095f, 0.09f, 0.85f), C4(0.28f, 0.27f, 0.26f, 0)}, 9.0f, 12, 3,
                  5, {2.2f, 0.6f, 0.8f}, graine_fumee);
  fumee->echelle_min = 4.5f;
  fumee->echelle_max = 7.5f;
  fumee->courbe_echelle = {0.4f, 1.4f, 2.6f};
  auto* feu = f->creer<Particules>("Feu");
  const std::uint32_t graine_feu = alea->brut();
  regler_emetteur(*feu, 10, 0.8f, _r.feu, {C4(1, 0.8f, 0.4f, 0.9f), C4(1, 0.35f, 0.08f, 0.6f), C4(0.3f, 0.1f, 0, 0)},
                  _carre(2.2f), 20, 1.5f, 3, {0, 2, 0}, graine_feu);
  feu->echelle_min = 1.2f;
  feu->echelle_max = 2.2f;
  feu->courbe_echelle = {1.0f, 0.8f, 0.2f};
  // Le petit feu s'éteint après 40 s ; la fumée dure autant que l'unité.
  if (moteur::Arbre* a = arbre_de(this)) {
    Lien<Particules> lf(feu);
    // Bound to f, with a Lien to the fire, so nothing is touched if the wreck disappears before
    // the delay ends.
    a->apres(40.0, f, [lf] {
      if (auto* x = lf.get()) x->regler_emission(false);
    });
  }
  return f;
}

Noeud3D* Effets::debris(Noeud3D* unite, const PaletteCamp& palette) {
  if (!unite) return nullptr;
  // The meshes are built once and shared by later wrecks. Box and wheel have unit dimensions, each
  // piece giving its real size by its scale. One builder serves all three, which relies on finir()
  // leaving it empty.
  if (!_r.boite_debris) {
    moteur::ConstructeurMaillage st;
    Geo::boite(st, V(0.0f), V(1.0f), Couleur(1, 1, 1));
    _r.boite_debris = st.finir();
    Geo::cylindre(st, V(0.0f), 0.5f, 1.0f, 1, Couleur(1, 1, 1), 10);
    _r.roue_debris = st.finir();
    Geo::cylindre(st, V(0.0f), 9.0f, 0.08f, 1, Couleur(1, 1, 1), 16);
    _r.brulure = st.finir();
  }
  auto* d = unite->creer<Noeud3D>("Debris");
  auto* brulure = d->creer<InstanceMaillage>(_r.brulure, materiau_debris({0.06f, 0.055f, 0.05f}), "Brulure");
  brulure->projette_ombre = false;
  // Lifted slightly so the burn mark does not flicker against flat ground at the same height.
  brulure->regler_position({0, 0.12f, 0});

  const Couleur teintes[5] = {palette.base, palette.fonce, palette.metal, palette.base.assombrie(0.55f),
                              Couleur(0.08f, 0.08f, 0.08f)};
  const glm::mat4 monde_unite = unite->matrice_globale();
  const float y_unite = monde_unite[3].y;
  // A unit that is not a SurLeSol has no ground height to give; its pieces then land at height 0
  // in the unit's own frame.
  const auto* porteur = dynamic_cast<const SurLeSol*>(unite);
  moteur::Arbre* a = arbre_de(this);
  moteur::Aleatoire& g = *alea;
  for (int i = 0; i < 30; ++i) {
    // Of the 30 pieces, 0, 7, 14, 21 and 28 are wheels and piece 1 is the single large box; the
    // other 24 are boxes of random size.
    const bool roue = i % 7 == 0, caisse = i == 1;
    V taille;
    Couleur c;
    if (roue) {
      taille = {1.3f, 0.45f, 1.3f};
      c = {0.12f, 0.12f, 0.12f};
    } else {
      taille = caisse ? V(2.6f, 0.9f, 2.4f) : hasard3(g, V(0.6f, 0.15f, 0.5f), V(2.4f, 0.6f, 2.0f));
      c = teintes[i % 5];
    }
    auto* piece = d->creer<InstanceMaillage>(roue ? _r.roue_debris : _r.boite_debris, materiau_debris(c), "Piece");
    piece->regler_echelle(taille);
    // Drawn into separate variables, like the values below, to fix the order of the draws. Wheels
    // and the large box skip some of them, so reordering pieces changes the whole scatter.
    const float depart_x = hasard(g, -1, 1);
    const float depart_z = hasard(g, -1, 1);
    const V depart(depart_x, 1.8f, depart_z);
    const float angle = hasard(g, 0, 2 * PI_F);
    const float dist = caisse ? hasard(g, 10, 16) : hasard(g, 5, 26);
    const float lx = std::cos(angle) * dist, lz = std::sin(angle) * dist;
    float sol = 0.0f;
    if (porteur) {
      // The landing point is taken to world space to ask for the ground height, then the unit's
      // height is subtracted: ground at 12.5 under a unit at 12.0 gives 0.5.
      const glm::vec4 w = monde_unite * glm::vec4(lx, 0, lz, 1);
      if (const std::optional<float> h = porteur->hauteur_sol(w.x, w.z)) sol = *h - y_unite;
    }
    // Half the thickness is added so the piece rests on the ground: with sol at 0.5, a wheel 0.45
    // thick has its centre at 0.725.
    const V arrivee(lx, sol + taille.y / 2, lz);
    const float arc = caisse ? 28.0f : hasard(g, 8, 22);
    const double duree = hasard(g, 1.1, 2.0);
    const V finale = hasard3(g, V(-0.5f, 0.0f, -0.5f), V(0.5f, 2 * PI_F, 0.5f));
    const V vrille = hasard3(g, V(-9.0f), V(9.0f));
    auto pose = [piece, depart, arrivee, arc, finale, vrille](double fd) {
      const float f = static_cast<float>(fd);
      V p = depart + (arrivee - depart) * f;
      // A parabola that is zero at both ends and equals arc halfway, since 4 * 0.5 * 0.5 = 1: the
      // large box rises 28 units above the straight line.
      p.y += 4.0f * arc * f * (1.0f - f);
      piece->regler_position(p);
      // The spin fades to nothing as f reaches 1, so the piece lands exactly in its final pose,
      // tilted by at most half a radian on x and z.
      piece->regler_rotation(finale + vrille * (1.0f - f));
    };
    // Sets the starting pose at once, so the piece is not left at the wreck's origin until the
    // animation's first step. Without a tree it goes straight to its landed pose.
    pose(0.0);
    if (a) a->animer(piece)->valeur(pose, 0.0, 1.0, duree);
    else pose(1.0);
  }
  // This burst belongs to Effets and not to the unit, hence the position taken from the world
  // matrix.
  _gerbe({V(monde_unite[3]) + V(0, 2, 0), 40, 1.6f, _r.feu,
          {C4(1, 0.8f, 0.4f, 1), C4(0.9f, 0.35f, 0.05f, 0.8f), C4(0.2f, 0.05f, 0, 0)}, 1.0f, 18, 40, -14.0f, 75,
          {1.0f, 0.7f, 0.3f}});
  // Replaces the default position to put the smoke beside the centre. The smoke hangs from the
  // unit and not from the returned node, so freeing the debris alone leaves it burning.
  if (Noeud3D* f = fumee_epave(unite)) f->regler_position({3, 1.0f, -2});
  return d;
}

}  // namespace jeu
