// Banc du rendu : images par seconde à 1280×720 sur le pilote hors écran pour une grille de hauteurs
// de 300×300 cases (couleur par sommet), 2000 boîtes en maillage multiple, ombres du soleil et
// brouillard. Deux dispositions du sol : un seul maillage, ou 10×10 blocs éliminés hors du champ.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "moteur/base/journal.h"
#include "moteur/noyau/arbre.h"
#include "moteur/rendu/fenetre.h"
#include "moteur/scene/camera.h"
#include "moteur/scene/environnement.h"
#include "moteur/scene/maillage.h"
#include "moteur/scene/scene.h"
#include "temps_processus.h"

using namespace moteur;

namespace {

constexpr int CASES = 300;
constexpr float PAS = 4.0f;  // mètres par case : 1200 m de côté

float hauteur(float x, float z) { return 18.0f * std::sin(x * 0.011f) * std::cos(z * 0.009f) + 4.0f * std::sin(x * 0.05f + z * 0.04f); }

// Bloc de la grille : cases [x0, x0 + n) × [z0, z0 + n), indexé, normales lisses, couleur par sommet.
MaillagePartage bloc_grille(int x0, int z0, int n, int pas) {
  const int nn = n / pas;
  ConstructeurMaillage c;
  for (int z = 0; z <= nn; ++z)
    for (int x = 0; x <= nn; ++x) {
      const float px = (x0 + x * pas - CASES / 2) * PAS, pz = (z0 + z * pas - CASES / 2) * PAS;
      const float h = hauteur(px, pz);
      c.regler_couleur(glm::mix(glm::vec4(0.3f, 0.4f, 0.2f, 1), glm::vec4(0.55f, 0.5f, 0.36f, 1), glm::clamp(h / 40 + 0.5f, 0.0f, 1.0f)));
      c.sommet({px, h, pz});
    }
  for (int z = 0; z < nn; ++z)
    for (int x = 0; x < nn; ++x) {
      const std::uint32_t a = z * (nn + 1) + x, b = a + 1, d = a + nn + 1, e = d + 1;
      c.triangle(a, b, e);
      c.triangle(a, e, d);
    }
  c.calculer_normales_lisses();
  return c.finir();
}

MaillagePartage boite(glm::vec3 t) {
  ConstructeurMaillage c;
  c.regler_couleur({0.7f, 0.7f, 0.7f, 1});
  const glm::vec3 h = t * 0.5f;
  auto face = [&](glm::vec3 centre, glm::vec3 u, glm::vec3 v) {
    c.regler_normale(glm::normalize(glm::cross(u, v)));
    const glm::vec3 p[4] = {centre - u + v, centre + u + v, centre + u - v, centre - u - v};
    for (int i : {0, 1, 2, 0, 2, 3}) c.sommet(p[i]);
  };
  const glm::vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
  face(z, x, y);
  face(-z, y, x);
  face(x, y, z);
  face(-x, z, y);
  face(y, z, x);
  face(-y, x, z);
  return c.finir();
}

struct Banc {
  Arbre arbre;
  Fenetre fenetre;
  bool pret = false;

  explicit Banc(int blocs, float detail, bool ombres = true, int taille_ombre = 2048) {
    // Sans affichage, le pilote hors écran donne un vrai contexte GL.
    if (!Fenetre::affichage_disponible()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    OptionsFenetre o;
    o.taille = {1280, 720};
    o.synchro_verticale = false;
    o.rendu_force = glm::ivec2(1280, 720);
    if (!fenetre.ouvrir(o)) {
      avertir("banc du rendu : " + fenetre.erreur());
      return;
    }
    arbre.regler_affichage(&fenetre);
    auto env = arbre.racine().creer<EnvironnementMonde>()->environnement;
    env->energie_ambiante = 0.55f;
    env->tonalite_filmique = true;
    env->brouillard = true;
    env->couleur_brouillard = {0.62f, 0.68f, 0.72f};
    env->densite_brouillard = 0.00018f;
    env->effet_ciel_brouillard = 0.3f;
    auto* soleil = arbre.racine().creer<LumiereSoleil>();
    soleil->regler_rotation({glm::radians(-40.0f), glm::radians(-35.0f), 0});
    soleil->energie = 1.7f;
    soleil->ombres = ombres;
    fenetre.rendu().regler_taille_ombre(taille_ombre);
    soleil->distance_ombre = 500;
    soleil->flou_ombre = 1.5f;
    const int n = CASES / blocs;
    for (int bz = 0; bz < blocs; ++bz)
      for (int bx = 0; bx < blocs; ++bx) {
        auto* fin = arbre.racine().creer<InstanceMaillage>(bloc_grille(bx * n, bz * n, n, 1));
        if (detail <= 0) continue;
        // Au-delà de « detail » mètres, le même bloc à une case sur deux.
        fin->distance_max = detail;
        arbre.racine().creer<InstanceMaillage>(bloc_grille(bx * n, bz * n, n, 2))->distance_min = detail;
      }
    auto multi = std::make_shared<MaillageMulti>(boite({3, 2.4f, 6}), 2000);
    for (int i = 0; i < 2000; ++i) {
      const float x = ((i * 7919) % 1000 - 500) * 0.9f, z = ((i * 104729) % 1000 - 500) * 0.9f;
      glm::mat4 m = glm::translate(glm::mat4(1.0f), {x, hauteur(x, z) + 1.2f, z});
      multi->regler_transformation(i, glm::rotate(m, i * 0.37f, glm::vec3(0, 1, 0)));
      multi->regler_couleur(i, i % 2 ? glm::vec4(0.3f, 0.35f, 0.25f, 1) : glm::vec4(0.45f, 0.42f, 0.35f, 1));
    }
    auto mat = std::make_shared<Materiau>();
    mat->couleur_sommets = true;
    arbre.racine().creer<InstanceMulti>(multi, mat);
    // Caméra de commandement : 330 m du point visé, inclinée vers le bas.
    auto* cam = arbre.racine().creer<Camera3D>();
    cam->regler_position({0, 230, 240});
    cam->regarder_vers({0, 0, 0});
    pret = true;
  }
};

void dessiner(benchmark::State& etat, int blocs, float detail = 0, bool ombres = true, int taille_ombre = 2048) {
  Banc b(blocs, detail, ombres, taille_ombre);
  if (!b.pret) {
    etat.SkipWithError("pas de contexte GL");
    return;
  }
  b.arbre.image(1.0 / 60);
  glFinish();
  const double cpu_avant = temps_processus_ms();
  for (auto _ : etat) {
    b.arbre.image(1.0 / 60);
    glFinish();
  }
  etat.counters["ms_cpu_total"] = (temps_processus_ms() - cpu_avant) / static_cast<double>(etat.iterations());
  const auto& s = b.fenetre.rendu().statistiques();
  etat.counters["images/s"] = benchmark::Counter(static_cast<double>(etat.iterations()), benchmark::Counter::kIsRate);
  etat.counters["triangles_scene"] = static_cast<double>(CASES * CASES * 2 + 2000 * 12);
  etat.counters["triangles_vus"] = static_cast<double>(s.triangles);
  etat.counters["triangles_ombre"] = static_cast<double>(s.triangles_ombre);
  etat.counters["appels"] = static_cast<double>(s.appels);
}

void BM_sol_un_maillage(benchmark::State& etat) { dessiner(etat, 1); }
void BM_sol_en_blocs(benchmark::State& etat) { dessiner(etat, 10); }
void BM_sol_en_blocs_et_detail(benchmark::State& etat) { dessiner(etat, 10, 400); }

}  // namespace

BENCHMARK(BM_sol_un_maillage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_sol_en_blocs)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_sol_en_blocs_et_detail)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_MAIN();
