// Passes processeur d'une image : collecte de l'arbre, vue de la caméra, élimination hors du champ,
// bloc de la scène.
#include <algorithm>
#include <span>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/base/horloges.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/rendu_interne.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/particules.h"
#include "moteur/scene/scene.h"

namespace moteur {

using namespace rendu;

// Depth-first walk that carries the accumulated transform down. A hidden 3D node cuts off its
// whole subtree, lights included; a node that is not 3D hands its parent's matrix on unchanged.
void RenduGL::Interne::parcourir(Noeud& n, const glm::mat4& parent) {
  glm::mat4 g = parent;
  if (auto* n3 = dynamic_cast<Noeud3D*>(&n)) {
    if (!n3->visible()) return;
    g = parent * n3->matrice_locale();
    if (auto* d = dynamic_cast<InstanceDessinee*>(n3)) elements_bruts.emplace_back(d, g);
    else if (auto* p = dynamic_cast<Particules*>(n3)) {
      particules.push_back(p);
      matrices_particules.push_back(g);
    } else if (auto* l = dynamic_cast<LigneBande*>(n3)) bandes.emplace_back(l, g);
    else if (auto* lp = dynamic_cast<LumierePoint*>(n3)) points.emplace_back(lp, glm::vec3(g[3]));
    else if (auto* s = dynamic_cast<LumiereSoleil*>(n3)) {
      // The first visible sun in tree order wins, and its matrix is kept with it for the direction
      // computed in remplir_bloc_scene.
      if (!soleil) {
        soleil = s;
        soleil_global = g;
      }
    }
  } else if (auto* e = dynamic_cast<EnvironnementMonde*>(&n)) {
    if (!environnement && e->environnement) environnement = e->environnement.get();
  }
  for (const auto& enfant : n.enfants()) parcourir(*enfant, g);
}

// Starts the frame's processor work: it empties what the previous frame left, then refills it from
// the root. The lists hold raw pointers to nodes, so those nodes must outlive the passes that read
// them.
void RenduGL::Interne::collecter(Arbre& arbre) {
  opaques.clear();
  transparents.clear();
  particules.clear();
  matrices_particules.clear();
  bandes.clear();
  points.clear();
  elements_bruts.clear();
  tranches_image.clear();
  soleil = nullptr;
  environnement = nullptr;
  parcourir(arbre.racine(), glm::mat4(1.0f));
}

// Call after collecter, which resets the environment this method reads and may replace. The height
// must not be zero, since the aspect divides by it. Without a camera, the 70 degree projection set
// below stays in use.
Vue RenduGL::Interne::vue_de(Arbre& arbre, glm::ivec2 taille) {
  Vue v;
  v.taille = taille;
  v.camera = Camera3D::courante_de(arbre);
  v.aspect = static_cast<float>(taille.x) / static_cast<float>(taille.y);
  v.proj = glm::perspective(glm::radians(70.0f), v.aspect, 0.05f, 4000.0f);
  if (v.camera) {
    v.vue = v.camera->matrice_vue();
    v.proj = v.camera->matrice_projection(v.aspect);
    v.pos_camera = v.camera->position_globale();
    v.proche = v.camera->proche;
    v.loin = v.camera->loin;
    v.fov = v.camera->fov;
    // Zero or negative scales are ignored because retenir_visibles divides by this value.
    if (v.camera->echelle_detail > 0.0f) v.echelle_detail = v.camera->echelle_detail;
    // L'environnement propre à la caméra l'emporte sur celui du monde.
    if (v.camera->environnement) environnement = v.camera->environnement.get();
  }
  v.env = environnement ? environnement : &env_defaut;
  v.champ = Champ(v.proj * v.vue);
  return v;
}

// Sorts the raw elements into shadow casters, opaques and transparents. The order of the tests
// matters: distance range first, which also removes the shadow, then caster registration, then the
// view frustum.
void RenduGL::Interne::retenir_visibles(const Vue& v) {
  // Un noeud dessiné est une instance de maillage ou un multiple, vu une fois.
  ombreurs.clear();
  for (auto& [n, g] : elements_bruts) {
    const auto* im = dynamic_cast<const InstanceMaillage*>(n);
    const auto* mu = im ? nullptr : static_cast<const InstanceMulti*>(n);
    Bornes b;
    if (im) {
      if (!im->maillage) continue;
      b = im->maillage->bornes().transformees(g);
      if (im->distance_min > 0 || im->distance_max > 0) {
        const float dc = glm::length(b.centre() - v.pos_camera) * v.echelle_detail;
        // The minimum is included and the maximum excluded, so two levels of detail meeting at 50
        // never both show for the same centre. With a detail scale of 0.5, a mesh 100 away counts
        // as 50.
        if (dc < im->distance_min || (im->distance_max > 0 && dc >= im->distance_max)) continue;
      }
    } else {
      if (!mu->multi || !mu->multi->maillage() || mu->multi->nombre_visible() == 0) continue;
      b = mu->multi->bornes().transformees(g);
    }
    const bool ombre = n->projette_ombre;
    const Materiau* mat = n->materiau ? n->materiau.get() : &materiau_defaut;
    if (mat->panneau != FacePanneau::aucun) {
      // Un panneau tourne vers la caméra : boîte cubique qui le contient dans toute orientation.
      const float r = glm::length(b.taille()) * 0.5f;
      const glm::vec3 c = b.centre();
      b.min = c - glm::vec3(r);
      b.max = c + glm::vec3(r);
    }
    // Registered before the frustum test, because an object outside the view can still cast its
    // shadow into it. passe_ombre does its own culling on these bounds.
    if (ombre && !mat->transparent()) ombreurs.push_back({im, mu, g, b});
    if (!v.champ.contient(b)) {
      ++stats.noeuds_elimines;
      continue;
    }
    Element e;
    e.modele = g;
    e.materiau = mat;
    // Distance au point des bornes le plus proche de l'oeil : dans un rang, un grand ensemble (une forêt
    // instanciée) passe avant ce qu'il cache, qui échoue alors au test de profondeur.
    e.distance = distance_bornes(b, v.pos_camera);
    e.rang = n->rang_opaque;
    e.variante = &n->variante_programme;
    if (im) {
      e.instance = im;
      e.maillage = im->maillage.get();
      e.triangles = im->maillage->nombre_triangles();
    } else {
      e.maillage = mu->multi->maillage().get();
      e.multi = ressources.multi(*mu->multi);
      const bool avec_loin = mu->maillage_loin && mu->distance_loin > 0;
      if (avec_loin) e.maillage_loin = mu->maillage_loin.get();
      // The element keeps a start index and a count rather than a pointer, since tranches_image
      // goes on growing and may reallocate.
      e.premiere_tranche = tranches_image.size();
      // Here the thresholds are divided by the detail scale instead of multiplying the distance,
      // which gives the same comparison: 60 at scale 0.5 becomes 120.
      e.nombre_tranches = tranches_retenues(tranches_image, *e.multi, g, avec_loin, mu->distance_loin / v.echelle_detail,
                                            mu->distance_max / v.echelle_detail, v.pos_camera,
                                            [&](const Bornes& bg) {
                                              if (v.champ.contient(bg)) return true;
                                              ++stats.noeuds_elimines;
                                              return false;
                                            });
      if (e.nombre_tranches == 0) continue;
      for (const Tranche& t : std::span(tranches_image).subspan(e.premiere_tranche, e.nombre_tranches))
        e.triangles += (t.loin ? e.maillage_loin : e.maillage)->nombre_triangles() * static_cast<std::size_t>(t.nombre);
    }
    (mat->transparent() ? transparents : opaques).push_back(e);
  }
  // Lowest rank first, then nearest first. passe_opaques flushes its batches whenever the rank
  // changes, so elements of equal rank must stay contiguous.
  std::sort(opaques.begin(), opaques.end(), [](const Element& a, const Element& b) {
    return a.rang != b.rang ? a.rang < b.rang : a.distance < b.distance;
  });
  // Farthest first, as alpha blending needs what lies behind to be drawn already; the rank plays
  // no part here.
  std::sort(transparents.begin(), transparents.end(),
            [](const Element& a, const Element& b) { return a.distance > b.distance; });
}

// Rebuilds the block from scratch. It must run before passe_ombre, which reads the sun direction
// from it, and before envoyer_bloc_scene, which adds the shadow fields and uploads it.
void RenduGL::Interne::remplir_bloc_scene(const Vue& v) {
  const Environnement& env = *v.env;
  BlocScene& S = scene;
  S = BlocScene{};
  S.vue = v.vue;
  S.projection = v.proj;
  S.vue_inverse = glm::inverse(v.vue);
  // The modulo bounds the value so that a float keeps usable precision: the time restarts from
  // zero every 100 000 seconds, and 100 002 500 ms gives 2.5.
  S.camera_temps = glm::vec4(v.pos_camera, static_cast<float>(Horloges::monotone_ms() % 100000000) / 1000.0f);
  S.ciel_haut = glm::vec4(lin(env.ciel_haut), 0);
  S.ciel_horizon = glm::vec4(lin(env.ciel_horizon), 0);
  S.sol_horizon = glm::vec4(lin(env.sol_horizon), 0);
  S.sol_bas = glm::vec4(lin(env.sol_bas), env.energie_ambiante);
  S.brouillard = glm::vec4(lin(env.couleur_brouillard), env.brouillard ? std::max(env.densite_brouillard, 0.0f) : 0.0f);
  S.brouillard_reglages = glm::vec4(std::clamp(env.effet_ciel_brouillard, 0.0f, 1.0f), 0, 0, 0);
  S.tonalite = glm::vec4(env.exposition, env.tonalite_filmique ? 1.0f : 0.0f, 0, 0);
  S.ajustement = glm::vec4(env.luminosite, env.contraste, env.saturation, env.ajustement ? 1.0f : 0.0f);
  // Lumières ponctuelles : les plus proches de la caméra.
  auto ecart = [&](const std::pair<const LumierePoint*, glm::vec3>& l) {
    // Distance to the edge of the light's reach, negative when the camera is inside. A light 30
    // away with range 25 scores 5 and passes before one 10 away with range 2, which scores 8.
    return glm::length(l.second - v.pos_camera) - l.first->portee;
  };
  std::sort(points.begin(), points.end(), [&](const auto& a, const auto& b) { return ecart(a) < ecart(b); });
  int np = 0;
  for (auto& [l, p] : points) {
    if (np >= MAX_POINTS) break;
    // Unlit or rangeless lights are skipped without using up one of the MAX_POINTS slots.
    if (l->energie <= 0 || l->portee <= 0) continue;
    S.points_position[np] = glm::vec4(p, l->portee);
    S.points_couleur[np] = glm::vec4(lin(l->couleur) * l->energie, 0);
    ++np;
  }
  S.nombres = glm::vec4(static_cast<float>(np), 0, 0, 0);
  // Plain assignment clears the previous bits; envoyer_bloc_scene later adds 2 when the shadow map
  // is valid, and regler_materiau masks both for unlit materials.
  variante = np > 0 ? 1 : 0;
  // Soleil : direction (son -z) et couleur ; l'ombre se décide dans sa passe.
  if (soleil) {
    glm::vec3 dir = glm::vec3(soleil_global[2]);
    // The third column is the node's +z, hence the sign. A matrix scaled to zero has no direction
    // to normalise, so the light then falls straight down.
    dir = glm::length(dir) > 0 ? -glm::normalize(dir) : glm::vec3(0, -1, 0);
    S.soleil_direction = glm::vec4(dir, 1);
    // w stays 0 until envoyer_bloc_scene sets it to 1 for a valid shadow map.
    S.soleil_couleur = glm::vec4(lin(soleil->couleur) * soleil->energie, 0);
  }
}

}  // namespace moteur
