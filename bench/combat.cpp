// Banc de la bataille : images par seconde à 1280×720 (pilote hors écran), vue de départ et vue
// d'ensemble de la petite carte, sol, eau, décor et arbres dessinés.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "moteur/noyau/arbre.h"
#include "moteur/noyau/arguments.h"
#include "moteur/rendu/fenetre.h"
#include "scripts/champ/camera_commandement.h"
#include "scripts/combat/principal.h"

namespace {

struct Partie {
  moteur::Fenetre fenetre;
  std::unique_ptr<moteur::Arbre> arbre;
  jeu::Principal* p = nullptr;
  bool ouvrir() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    moteur::OptionsFenetre o;
    o.synchro_verticale = false;
    if (!fenetre.ouvrir(o)) return false;
    moteur::Arguments::definir(std::vector<std::string>{"--partie-rapide"});
    arbre = std::make_unique<moteur::Arbre>();
    arbre->regler_affichage(&fenetre);
    jeu::installer_services(*arbre);
    jeu::enregistrer_ecrans(*arbre);
    arbre->changer_ecran("principal");
    arbre->executer_images(2, 1.0 / 60.0);
    p = dynamic_cast<jeu::Principal*>(arbre->ecran_courant());
    return p != nullptr;
  }
};

void mesurer(benchmark::State& etat, bool ensemble) {
  Partie partie;
  if (!partie.ouvrir()) {
    etat.SkipWithError("pas d'affichage hors écran");
    return;
  }
  if (ensemble) {
    partie.p->cam->distance = partie.p->cam->distance_voulue = jeu::CameraCommandement::DIST_MAX;
    partie.p->cam->centrer_sur({0.0f, 0.0f, 0.0f}, true);
  }
  partie.arbre->executer_images(5, 1.0 / 60.0);
  for (auto _ : etat) partie.arbre->image(1.0 / 60.0);
  etat.counters["images_par_s"] = benchmark::Counter(static_cast<double>(etat.iterations()), benchmark::Counter::kIsRate);
}

void BM_VueDeDepart(benchmark::State& etat) { mesurer(etat, false); }
void BM_VueDEnsemble(benchmark::State& etat) { mesurer(etat, true); }
BENCHMARK(BM_VueDeDepart)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_VueDEnsemble)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
